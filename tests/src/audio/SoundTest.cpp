/*
 * Drives the Sound component on a null audio device and reads back the sources it made, so no test
 * needs real output. The fixture gives the player sixteen clips whose names are their ids, plus a
 * separate ready source for the button click. A test usually switches the sound on, starts
 * effects, steps the engine in fixed frames and then looks at the child sources, the key table
 * soundInPlay and the stored preference. The switch starts off, so a test that skips
 * SetSoudnState(true) hears nothing. The last tests cover the number ramp used for fading and the
 * loading of clips from files.
 */
#include <cmath>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "audio/ActionNumChange.h"
#include "audio/Sound.h"
#include "audio/SoundClipLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "engine/platform/Prefs.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace {

// One frame is 10 ms, the same as the difference between neighbouring clip lengths, so the times
// used below come to whole numbers of frames.
constexpr float kDt = 0.01f;

// Members are built in declaration order and destroyed in reverse, so the engine and the temporary
// folder live entirely inside the fresh context. Moving a member above it would break that.
class SoundTest : public ::testing::Test {
protected:
    testsupport::FreshContext fresh;  // first: everything below runs in it

    SoundTest() {
        // The null device, the data folder and the log setting are in place before the Sound
        // component and its sources are created.
        engine::AudioDevice::UseNull();
        engine::Device::SetDataFolder(dir.Path());
        engine::SetLogToStderr(false);
        player = engine.GetScene().CreateGameObject("Sound")->AddComponent<Sound>([](Sound& s) {
            // Sound id i lasts 0.1 + 0.01 i seconds, so a source tells which clip it plays.
            for (int i = 0; i < 16; ++i) s.gameClip.push_back(audiotest::Clip(0.1f + 0.01f * i, std::to_string(i)));
            s.BtnSource = s.gameObject().AddComponent<engine::AudioSource>();
            // The click has its own clip name and source, so it can never be mistaken for one of
            // the numbered effects.
            s.BtnSource->SetClip(audiotest::Clip(0.05f, "click"));
        });
    }

    // Rounding matters here: a quotient such as 0.3f / 0.01f may land just below 30, and plain
    // truncation would then drop a frame.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) engine.Frame(kDt);
    }
    /// The sources the effects made (the button's ready source left out).
    std::vector<engine::AudioSource*> Effects() const {
        // These are raw pointers, good only until a frame removes the source. Tests that look at a
        // source after it may have ended hold an engine::Ref instead.
        std::vector<engine::AudioSource*> out;
        for (auto* s : player->gameObject().GetComponentsInChildren<engine::AudioSource>()) {
            if (s != player->BtnSource.Get()) out.push_back(s);
        }
        return out;
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    Sound* player = nullptr;
};

TEST_F(SoundTest, SwitchStartsOffWhateverWasStoredAndIsRecorded) {
    EXPECT_FALSE(player->getSoundState());
    player->SetSoudnState(true);
    EXPECT_TRUE(player->getSoundState());
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(engine::Prefs::GetInt("SoundLastOpen", -1), 1);
    // A new player (a new run) starts off although the last run switched it on.
    Sound* again = engine.GetScene().CreateGameObject("Sound2")->AddComponent<Sound>();
    // The preference holds 1 at this moment, so a player that read it on creation would come up
    // switched on.
    EXPECT_FALSE(again->getSoundState());
    player->SetSoudnState(false);
    EXPECT_EQ(engine::Prefs::GetInt("SoundLastOpen", -1), 0);
}

TEST_F(SoundTest, RestoredSwitchFollowsTheLastChoiceAndIsOnForAFreshInstall) {
    struct Case {
        int stored;  ///< -1: nothing stored
        bool on;
    };
    // The switch is off at first and the wanted states run on, off, on, so every case needs a real
    // change. A restore that did nothing would fail all three.
    for (Case c : {Case{-1, true}, Case{0, false}, Case{1, true}}) {
        engine::Prefs::DeleteKey(Sound::kSoundLastOpenKey);
        if (c.stored >= 0) engine::Prefs::SetInt(Sound::kSoundLastOpenKey, c.stored);
        player->RestoreSoundState();
        EXPECT_EQ(player->getSoundState(), c.on) << "stored " << c.stored;
        EXPECT_EQ(engine::Prefs::HasKey(Sound::kSoundLastOpenKey), c.stored >= 0) << "restoring writes nothing";
    }
}

TEST_F(SoundTest, EverySoundThatStartsIsReportedWithItsId) {
    std::vector<int> ids;
    // The listener writes into the local ids by reference, so it must not outlive this test.
    engine::Events::SetListener([&](const nlohmann::json& e) {
        if (e["event"] == "sound") ids.push_back(e["id"].get<int>());
    });
    player->GameWin();
    player->Sound_Btn();
    player->PlaySound(99, 1.0f);
    EXPECT_TRUE(ids.empty()) << "switched off, nothing starts and nothing is reported";
    player->SetSoudnState(true);
    player->GameWin();
    player->Sound_Btn();
    player->RoleKeepRun("run");
    player->RoleKeepRun("run");   // already playing under its key: not started again
    player->PlaySound(99, 1.0f);  // no such clip
    player->PlaySound(audiotest::Clip(0.1f, "other"), false, 1.0f, "", 1.0f);
    // An empty listener replaces the one that refers to ids before that vector goes out of scope.
    engine::Events::SetListener({});
    // Four entries from six calls: 14 for the win, the button's id, 11 for the first keyed run and
    // the shared id for a clip that has no place in the table. The repeated run and id 99 add
    // nothing.
    EXPECT_EQ(ids, (std::vector<int>{14, Sound::kButtonSoundId, 11, Sound::kOtherSoundId}));
}

TEST_F(SoundTest, SilentWhileSwitchedOff) {
    player->EnemyDeath();
    player->ThrowSpear();
    player->BloodSplater();
    player->SpearHit();
    player->HammerHit();
    player->LevelOneStart();
    player->RoleKeepRun("run");
    player->GetCoin();
    player->HeroDeath();
    player->GameWin();
    player->GameLose();
    player->PlaySound(3, 1.0f);
    player->PlaySound(player->getSoundClip(2), true, 1.0f, "k", 1.0f);
    player->Sound_Btn();
    EXPECT_TRUE(Effects().empty());
    // A refused sound must not claim its key either, otherwise "run" or "k" would stay blocked
    // after the switch is turned on.
    EXPECT_TRUE(player->soundInPlay.empty());
    EXPECT_EQ(player->BtnSource->PlayCount(), 0);
}

// Plays every effect twice in a row to show that a second play neither replaces nor restarts the
// first, then follows both sources to their removal.
TEST_F(SoundTest, EffectsPlayOnTheirOwnSourcesThatEndWithTheClip) {
    player->SetSoudnState(true);
    struct Case {
        void (*play)(Sound&);
        // Inclusive range of clip ids the effect may draw from; both ends are equal when the
        // effect has one fixed clip.
        int lowId, highId;
        float volume;
    };
    const Case cases[] = {
        {[](Sound& p) { p.EnemyDeath(); }, 0, 4, 0.8f},   {[](Sound& p) { p.ThrowSpear(); }, 5, 5, 1.0f},
        {[](Sound& p) { p.BloodSplater(); }, 6, 6, 1.0f}, {[](Sound& p) { p.SpearHit(); }, 7, 7, 1.0f},
        {[](Sound& p) { p.HammerHit(); }, 8, 9, 0.8f},    {[](Sound& p) { p.LevelOneStart(); }, 10, 10, 1.0f},
        {[](Sound& p) { p.GetCoin(); }, 12, 12, 1.0f},    {[](Sound& p) { p.HeroDeath(); }, 13, 13, 1.0f},
        {[](Sound& p) { p.GameWin(); }, 14, 14, 1.0f},    {[](Sound& p) { p.GameLose(); }, 15, 15, 1.0f},
    };
    for (const Case& c : cases) {
        c.play(*player);
        c.play(*player);
        auto effects = Effects();
        ASSERT_EQ(effects.size(), 2u) << "one source per play";
        for (auto* s : effects) {
            // The fixture names clip i with the text of i, so the name gives back the id that was
            // played.
            int id = std::stoi(s->Clip()->Name());
            EXPECT_GE(id, c.lowId);
            EXPECT_LE(id, c.highId);
            EXPECT_FLOAT_EQ(s->Volume(), c.volume);
            EXPECT_FLOAT_EQ(s->Pitch(), 1.0f);
            EXPECT_FALSE(s->Loop());
            EXPECT_TRUE(s->IsPlaying());
        }
        float length = effects[0]->Clip()->Length();
        Run(length - 0.03f);
        EXPECT_EQ(Effects().size(), 2u) << "kept while the clip plays";
        // The longest clip lasts 0.25 s, so 0.3 s more clears both sources whichever clips were
        // drawn. The count of two in the next case relies on starting from none.
        Run(0.3f);
        EXPECT_TRUE(Effects().empty()) << "removed at the clip's end";
    }
    // Effects played without a key never enter the key table, so they can overlap freely and
    // cannot be stopped by key.
    EXPECT_TRUE(player->soundInPlay.empty());
}

TEST_F(SoundTest, RandomEffectsUseEveryClipOfTheirSet) {
    player->SetSoudnState(true);
    std::set<std::string> seen;
    // No frame runs inside the loop, so all 120 sources are still there to be counted afterwards.
    // With an even draw the chance of 60 plays missing one given clip out of five is 0.8 to the
    // power 60, about 0.0000015.
    for (int i = 0; i < 60; ++i) {
        player->EnemyDeath();
        player->HammerHit();
    }
    for (auto* s : Effects()) seen.insert(s->Clip()->Name());
    EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2", "3", "4", "8", "9"}));
}

TEST_F(SoundTest, UnknownIdsPlayNothing) {
    player->SetSoudnState(true);
    // The table has 16 entries, so 15 is the last valid id and 16 the first one past the end. Both
    // ends of the range give null, not a wrapped or clamped clip.
    EXPECT_EQ(player->getSoundClip(16), nullptr);
    EXPECT_EQ(player->getSoundClip(-1), nullptr);
    EXPECT_NE(player->getSoundClip(15), nullptr);
    player->PlaySound(16, 1.0f);
    player->PlaySound(-3, 1.0f);
    player->PlaySound(nullptr, false, 1.0f, "x", 1.0f);
    EXPECT_TRUE(Effects().empty());
}

// Stopping a keyed loop frees the key immediately while its source goes on fading, so for about a
// quarter of a second the old and the new loop exist side by side.
TEST_F(SoundTest, KeyedLoopPlaysOnceAndFadesOutWhileANewOneStarts) {
    player->SetSoudnState(true);
    player->RoleKeepRun("7");
    player->RoleKeepRun("7");
    ASSERT_EQ(Effects().size(), 1u) << "one looping sound per key";
    // The reference turns false once the source is removed, which lets the test ask about it after
    // the fade; a plain pointer would dangle.
    engine::Ref<engine::AudioSource> old = Effects()[0];
    EXPECT_TRUE(old->Loop());
    EXPECT_FLOAT_EQ(old->Volume(), 0.1f);
    EXPECT_EQ(old->Clip()->Name(), "11");
    Run(1.0f);
    EXPECT_TRUE(old) << "a loop stays until stopped";

    player->StopKeepRun("7");
    EXPECT_EQ(player->soundInPlay.count("7"), 0u) << "the key is free at once";
    player->RoleKeepRun("7");
    ASSERT_EQ(Effects().size(), 2u);
    engine::Ref<engine::AudioSource> fresh = player->soundInPlay.at("7");
    EXPECT_NE(fresh.Get(), old.Get());

    // The old one falls in steps of 0.01 toward 0 and is gone just after 0.25 s.
    float last = old->Volume();
    // Collects the distinct volumes seen, to prove a gradual fade and not one jump to silence.
    std::set<float> levels;
    // 24 frames make 0.24 s, just short of the 0.25 s at which the source goes, so it must still
    // exist after every one of them.
    for (int i = 0; i < 24; ++i) {
        engine.Frame(kDt);
        ASSERT_TRUE(old);
        EXPECT_LE(old->Volume(), last + 1e-6f);
        // From 0.1 the volume counts down 10, 9, 8 and so on in hundredths; the value times 100
        // must therefore be whole apart from float rounding.
        float hundredths = old->Volume() * 100.0f;
        EXPECT_NEAR(hundredths, std::round(hundredths), 1e-3f);
        levels.insert(old->Volume());
        last = old->Volume();
    }
    EXPECT_GE(levels.size(), 5u);
    // 0.24 s plus 0.03 s passes the 0.25 s limit.
    Run(0.03f);
    EXPECT_FALSE(old) << "removed after the fade";
    ASSERT_TRUE(fresh);
    // The fade must act on the source it was started for and not on whatever now sits under the
    // key, so the new loop keeps its full 0.1.
    EXPECT_FLOAT_EQ(fresh->Volume(), 0.1f);
    EXPECT_TRUE(fresh->IsPlaying());
    EXPECT_TRUE(player->gameObject().GetComponentsInChildren<ActionNumChange>().empty()) << "the ramp removed itself";
}

// A volume of 0.005 is only half of one 0.01 step, so there is no whole step to count down.
// Removal must therefore depend on time and not on the volume reaching 0: the source is present at
// 0.2 s and gone at 0.3 s.
TEST_F(SoundTest, TinyVolumeStaysUntilRemoved) {
    player->SetSoudnState(true);
    player->PlaySound(player->getSoundClip(11), true, 1.0f, "quiet", 0.005f);
    engine::Ref<engine::AudioSource> s = player->soundInPlay.at("quiet");
    player->ToStopAudio("quiet");
    Run(0.2f);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->Volume(), 0.005f) << "V = 0: no step changes it";
    Run(0.1f);
    EXPECT_FALSE(s);
}

TEST_F(SoundTest, KeyedOneShotHoldsItsKeyForTheClipsLength) {
    player->SetSoudnState(true);
    auto clip = player->getSoundClip(5);  // 0.15 s
    player->PlaySound(clip, false, 1.0f, "shot", 1.0f);
    Run(0.1f);
    player->PlaySound(clip, false, 1.0f, "shot", 1.0f);
    EXPECT_EQ(Effects().size(), 1u) << "ignored while the key plays";
    Run(0.1f);
    // At 0.2 s the 0.15 s clip is over. Had the ignored call at 0.1 s restarted it, it would run
    // to 0.25 s and the key would still be taken.
    EXPECT_EQ(player->soundInPlay.count("shot"), 0u);
    player->PlaySound(clip, false, 1.0f, "shot", 1.0f);
    EXPECT_EQ(Effects().size(), 1u);
    EXPECT_EQ(player->soundInPlay.count("shot"), 1u);
}

// The first sound would end at 0.2 s, but it is stopped at 0.05 s and a second one takes the key
// until 0.25 s. The check falls at 0.22 s, when the first sound's clean-up must not have erased an
// entry that now belongs to the second.
TEST_F(SoundTest, AnEndingOneShotLeavesANewSoundsKeyAlone) {
    player->SetSoudnState(true);
    auto clip = player->getSoundClip(10);  // 0.2 s
    player->PlaySound(clip, false, 1.0f, "k", 1.0f);
    Run(0.05f);
    player->ToStopAudio("k");
    player->PlaySound(clip, false, 1.0f, "k", 1.0f);
    engine::Ref<engine::AudioSource> second = player->soundInPlay.at("k");
    Run(0.17f);  // past the first sound's end, inside the second's
    ASSERT_TRUE(second);
    EXPECT_EQ(player->soundInPlay.count("k"), 1u);
    EXPECT_EQ(player->soundInPlay.at("k").Get(), second.Get());
}

TEST_F(SoundTest, StopAllLoopRemovesEveryKeyAtOnce) {
    player->SetSoudnState(true);
    player->RoleKeepRun("a");
    player->RoleKeepRun("b");
    player->PlaySound(3, 1.0f);
    player->StopAllLoop();
    // The table is empty before any frame runs; the sources themselves are counted only after the
    // next frame.
    EXPECT_TRUE(player->soundInPlay.empty());
    engine.Frame(kDt);
    // Clip 3 lasts 0.13 s, so after one frame of 0.01 s it is still playing.
    EXPECT_EQ(Effects().size(), 1u) << "the unkeyed effect plays on";
    player->ToStopAudio("a");  // nothing left under the key: nothing happens
    // Stopping a key normally adds a ramp to this object, so finding none shows that the unknown
    // key was ignored altogether.
    EXPECT_TRUE(player->gameObject().GetComponentsInChildren<ActionNumChange>().empty());
}

TEST_F(SoundTest, ButtonSoundOnlyWhenSwitchedOn) {
    player->Sound_Btn();
    EXPECT_EQ(player->BtnSource->PlayCount(), 0);
    player->SetSoudnState(true);
    player->Sound_Btn();
    EXPECT_EQ(player->BtnSource->PlayCount(), 1);
    EXPECT_TRUE(Effects().empty()) << "the click plays on its ready source";
}

// Checks the ramp on its own, counting from 0 to 10 over 0.25 s. The callback gets the whole
// number reached and a flag that is true only on the last report.
TEST_F(SoundTest, RampCountsToItsEndAndRemovesItself) {
    std::vector<std::pair<int, bool>> calls;
    auto* ramp = player->gameObject().AddComponent<ActionNumChange>();
    ramp->RegChangeNum([&](int v, bool done) { calls.emplace_back(v, done); }, 0.0f, 10.0f, 0.25f);
    engine::Ref<ActionNumChange> ref(ramp);
    Run(0.3f);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(10, true));
    // Stops before the last report, which may repeat the previous value in order to deliver the
    // done flag. Writing i + 1 < size also keeps the unsigned arithmetic from wrapping on an empty
    // list.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_FALSE(calls[i].second);
        if (i > 0) {
            EXPECT_GT(calls[i].first, calls[i - 1].first) << "only changes are reported";
        }
    }
    EXPECT_FALSE(ref);
}

TEST_F(SoundTest, LoaderFillsTheTableAndTheClickFromFiles) {
    const char* root = std::getenv("CP_SOURCE_DIR");
    // An assertion and not an expectation, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(root, nullptr);
    std::string sounds = std::string(root) + "/assets/sounds/";
    Sound* loaded = engine.GetScene().CreateGameObject("Loaded")->AddComponent<Sound>([&](Sound& s) {
        LoadSoundClips(s, {sounds + "throw_spear.wav", sounds + "missing.wav"}, sounds + "button_click.wav");
    });
    // A clip's id is its position in the path list, so a missing file has to keep its slot or
    // every later id would shift.
    ASSERT_EQ(loaded->gameClip.size(), 2u);
    EXPECT_NE(loaded->gameClip[0], nullptr);
    EXPECT_EQ(loaded->gameClip[1], nullptr) << "a missing file leaves its entry empty";
    ASSERT_TRUE(loaded->BtnSource);
    EXPECT_NE(loaded->BtnSource->Clip(), nullptr);
    EXPECT_FALSE(loaded->BtnSource->IsPlaying());
    loaded->SetSoudnState(true);
    loaded->PlaySound(1, 1.0f);  // the empty entry plays as nothing
    // The one source found is the click's own; Effects() looks only at the fixture's player and
    // cannot be used here.
    EXPECT_EQ(loaded->gameObject().GetComponentsInChildren<engine::AudioSource>().size(), 1u);
}

}  // namespace
