// What the player hears and feels of the fight: the sounds at the game's events, the sound toggle, the
// impact of each decisive contact and the counter's progress; none of it changes the fight.
#include "ScenarioFixture.h"

#include <cmath>

#include "audio/Sound.h"
#include "content/PlayScene.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "game/FightFeedback.h"

namespace {

using scenario::ScenarioFixture;

// Sound ids of the clip table (and the click's own).
constexpr int kLevelStart = 10;
constexpr int kWin = 14;
constexpr int kClick = Sound::kButtonSoundId;

// The seed under which the introductory punch is blocked by the held hand, lands untouched and is
// countered by the aimed drag (see FightTest.cpp).
constexpr unsigned long long kCounterSeed = 3;

// On the next attack the foot is picked and left where it stands: the hand no longer guards (a limb
// stays picked once chosen), and the punch lands.
constexpr const char* kLetItHit = "wait-for touch_open\ntap @foot\nwait-for attack_resolved\n";

class Feedback : public ScenarioFixture {
protected:
    Feedback() : ScenarioFixture(kCounterSeed) {}

    FightFeedback* Feel() {
        engine::GameObject* go = Scene().Find("FightFeedback");
        return go ? go->GetComponent<FightFeedback>() : nullptr;
    }
    /// The ids of the "sound" events in frame `frame` (every frame when negative).
    std::vector<int> SoundsAt(long frame = -1) const {
        std::vector<int> ids;
        for (auto& e : Of("sound")) {
            if (frame < 0 || e["frame"].get<long>() == frame) ids.push_back(e["id"].get<int>());
        }
        return ids;
    }
    static long FrameOf(const nlohmann::json& e) { return e["frame"].get<long>(); }

    /// The counter on the next attack, as FightTest plays it, then the win.
    void PlayCounterAndWin() {
        std::string error;
        ASSERT_TRUE(RunCounterDrag(error)) << error;
        ASSERT_EQ(Outcomes().back(), "counter");
        ASSERT_TRUE(RunText("wait-for win\nwait 0.5\n", error)) << error;
    }
};

// --- sound -------------------------------------------------------------------------------------------

TEST_F(Feedback, AFreshInstallHearsTheLevelStartTheHelpClickTheBlockAndNothingElse) {
    ASSERT_TRUE(FightPresent());
    EXPECT_FALSE(engine::Prefs::HasKey(Sound::kSoundLastOpenKey)) << "a fresh install has stored no choice";
    ASSERT_NE(GlobalHandle::Sound(), nullptr);
    EXPECT_TRUE(GlobalHandle::Sound()->getSoundState());
    std::string error;
    ASSERT_TRUE(RunScript("block.txt", error)) << error;
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"block"});
    const auto help = Of("help").at(0);
    const auto resolved = Of("attack_resolved").at(0);
    EXPECT_EQ(SoundsAt(FrameOf(help)), std::vector<int>{kClick}) << "the help button clicks";
    const auto atBlock = SoundsAt(FrameOf(resolved));
    ASSERT_EQ(atBlock.size(), 1u);
    EXPECT_TRUE(atBlock[0] == 8 || atBlock[0] == 9) << "a block clanks (HammerHit), not " << atBlock[0];
    // The level start came first, and nothing but these three was heard.
    auto all = SoundsAt();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], kLevelStart);
    EXPECT_LT(FrameOf(Of("sound")[0]), FrameOf(help));
}

TEST_F(Feedback, TheCounterTheFallAndTheWinAreHeard) {
    ASSERT_TRUE(FightPresent());
    std::string error;
    ASSERT_TRUE(RunText("tap @help\n", error)) << error;
    PlayCounterAndWin();
    const long counterFrame = FrameOf(Of("attack_resolved").back());
    EXPECT_EQ(SoundsAt(counterFrame), std::vector<int>{7}) << "the counter strikes home (SpearHit)";
    EXPECT_EQ(SoundsAt(FrameOf(Of("win").at(0))), std::vector<int>{kWin});
    // The attacker's fall, after the counter and before the win.
    int falls = 0;
    for (auto& e : Of("sound")) {
        const int id = e["id"].get<int>();
        if (id >= 0 && id <= 4) {
            ++falls;
            EXPECT_GT(FrameOf(e), counterFrame);
            EXPECT_LE(FrameOf(e), FrameOf(Of("win").at(0)));
        }
    }
    EXPECT_EQ(falls, 1) << "one EnemyDeath for the one fall";
}

TEST_F(Feedback, SwitchedOffNothingIsHeardAndTheChoiceSurvivesARestart) {
    ASSERT_TRUE(FightPresent());
    GamePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->soundBtn && panel->soundImg[0] && panel->soundImg[1]);
    EXPECT_TRUE(panel->soundImg[0]->gameObject().activeInHierarchy()) << "the icon for sound on";
    events.clear();
    std::string error;
    ASSERT_TRUE(RunText("tap @sound\n", error)) << error;
    EXPECT_EQ(engine::Prefs::GetInt(Sound::kSoundLastOpenKey, -1), 0);
    EXPECT_FALSE(GlobalHandle::Sound()->getSoundState());
    EXPECT_TRUE(panel->soundImg[1]->gameObject().activeInHierarchy()) << "the icon for sound off";
    EXPECT_FALSE(panel->soundImg[0]->gameObject().activeInHierarchy());
    ASSERT_TRUE(RunScript("block.txt", error)) << error;
    ASSERT_EQ(Outcomes(), std::vector<std::string>{"block"});
    EXPECT_TRUE(Of("sound").empty()) << "switched off: not the toggle, the help click nor the block";
    EXPECT_EQ(Of("impact").size(), 1u) << "the block is still felt";

    // A new run of the app over the same data: still off, from the level start on.
    events.clear();
    Launch();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_FALSE(GlobalHandle::Sound()->getSoundState());
    EXPECT_TRUE(Panel()->soundImg[1]->gameObject().activeInHierarchy());
    ASSERT_TRUE(RunText("wait 0.2\n", error)) << error;
    EXPECT_TRUE(Of("sound").empty());
    // Switched on again: the click confirms it, and it is stored.
    ASSERT_TRUE(RunText("tap @sound\n", error)) << error;
    EXPECT_EQ(SoundsAt(), std::vector<int>{kClick});
    EXPECT_EQ(engine::Prefs::GetInt(Sound::kSoundLastOpenKey, -1), 1);
}

// --- impact ------------------------------------------------------------------------------------------

// Each decisive contact is felt once, in its own frame, at a point between the fighters.
void ExpectOneImpactEach(const std::vector<nlohmann::json>& resolved, const std::vector<nlohmann::json>& impacts) {
    ASSERT_EQ(impacts.size(), resolved.size());
    for (size_t i = 0; i < impacts.size(); ++i) {
        const auto& impact = impacts[i];
        EXPECT_EQ(impact["kind"], resolved[i]["outcome"]);
        EXPECT_EQ(impact["frame"], resolved[i]["frame"]);
        const float x = impact["x"], y = impact["y"], z = impact["z"];
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
        // The defender stands at the origin, the attacker 1.5 in front of it.
        EXPECT_LT(std::abs(x), 0.8f) << impact.dump();
        EXPECT_GT(y, 0.0f) << impact.dump();
        EXPECT_LT(y, 2.2f) << impact.dump();
        EXPECT_GT(z, -0.6f) << impact.dump();
        EXPECT_LT(z, 1.8f) << impact.dump();
        EXPECT_GE(impact["strength"].get<float>(), 0.0f);
    }
}

TEST_F(Feedback, ABlockAHitAndACounterAreEachFeltAtTheirContact) {
    ASSERT_TRUE(FightPresent());
    std::string error;
    // The held hand blocks; then, with the foot picked instead, the punch lands; then the aimed drag counters.
    ASSERT_TRUE(RunScript("block.txt", error)) << error;
    ASSERT_TRUE(RunText(kLetItHit, error)) << error;
    PlayCounterAndWin();
    ASSERT_EQ(Outcomes(), (std::vector<std::string>{"block", "hit", "counter"}));
    ExpectOneImpactEach(Of("attack_resolved"), Of("impact"));
}

TEST_F(Feedback, TheKickMovesTheDrawnCameraOnlyAndComesHome) {
    ASSERT_TRUE(FightPresent());
    MainCamera* camera = MainCamera::Main();
    ASSERT_NE(camera, nullptr);
    std::string error;
    glm::vec3 atImpact{0.0f};
    size_t impactsSeen = 0;
    ASSERT_TRUE(RunScript("block.txt", error, [&] {
        if (Of("impact").size() > impactsSeen) {
            impactsSeen = Of("impact").size();
            atImpact = camera->drawOffset;
            // What the game projects with is the rig's pose alone.
            const glm::vec3 p = camera->WorldToScreenPoint(BoneAt("Defense", engine::HumanoidBone::LeftHand));
            const glm::vec3 drawn = camera->DrawnScreenPoint(BoneAt("Defense", engine::HumanoidBone::LeftHand));
            EXPECT_GT(glm::length(glm::vec2(p - drawn)), 1.0f) << "the picture is kicked, the projection is not";
        }
    })) << error;
    ASSERT_EQ(impactsSeen, 1u);
    EXPECT_GT(glm::length(atImpact), 0.01f) << "the impact frame shows the kick at its peak";
    ASSERT_TRUE(RunText("wait 0.4\n", error)) << error;
    EXPECT_EQ(camera->drawOffset, glm::vec3(0.0f)) << "a block's kick dies out; the drawn camera is home";
}

// --- the counter's progress --------------------------------------------------------------------------

TEST_F(Feedback, TheRingFillsWhilePressingAndEmptiesAtTheCounter) {
    ASSERT_TRUE(FightPresent());
    FightFeedback* feel = Feel();
    ASSERT_NE(feel, nullptr);
    std::string error;
    // Hits never fill it: a striking bone on the defender is no counter.
    ASSERT_TRUE(RunScript("let_it_hit.txt", error, [&] { EXPECT_EQ(Control()->CounterProgress(), 0.0f); })) << error;
    ASSERT_EQ(Control()->needPushTime, 7);

    std::vector<float> seen;
    bool ringWhilePressing = true;
    const size_t before = Of("attack_resolved").size();
    ASSERT_TRUE(RunCounterDrag(error, [&] {
        if (Of("attack_resolved").size() > before) return;
        const float p = Control()->CounterProgress();
        seen.push_back(p);
        EXPECT_EQ(feel->RingProgress(), p);
        if (p > 0.0f) ringWhilePressing = ringWhilePressing && feel->counterRing->gameObject().activeInHierarchy();
    })) << error;
    ASSERT_EQ(Outcomes().back(), "counter");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the count only rises until the counter";
    EXPECT_FLOAT_EQ(seen.back(), 6.0f / 7.0f) << "one push short of the halved threshold";
    EXPECT_TRUE(ringWhilePressing) << "the ring is shown whenever there is progress";
    EXPECT_EQ(Control()->CounterProgress(), 0.0f) << "resolution clears the counts";
    EXPECT_FALSE(feel->counterRing->gameObject().activeInHierarchy());
}

// --- none of it changes the fight ---------------------------------------------------------------------

class FeedbackOnAndOff : public Feedback {
protected:
    struct Run {
        std::vector<nlohmann::json> events;  ///< without "sound" and "impact", without memory figures
        std::vector<glm::vec3> cameraPositions;
        std::vector<glm::vec2> handMarker;
    };
    Run PlayWinningLevel() {
        Run run;
        auto each = [&] {
            run.cameraPositions.push_back(MainCamera::Main() ? MainCamera::Main()->transform().Position()
                                                             : glm::vec3(-1));
            run.handMarker.push_back(Panel() && Panel()->touchHandImg ? Panel()->touchHandImg->anchorMin
                                                                      : glm::vec2(-1));
        };
        std::string error;
        EXPECT_TRUE(RunScript("block.txt", error, each)) << error;
        EXPECT_TRUE(RunText(kLetItHit, error, each)) << error;
        EXPECT_TRUE(RunCounterDrag(error, each)) << error;
        EXPECT_TRUE(RunText("wait-for win\nwait 1.5\n", error, each)) << error;
        for (auto e : events) {
            if (e["event"] == "sound" || e["event"] == "impact") continue;
            e.erase("rss_kb");
            e.erase("heap_kb");
            run.events.push_back(e);
        }
        return run;
    }
};

TEST_F(FeedbackOnAndOff, AScriptedLevelGoesTheSameWayWithAndWithoutIt) {
    ASSERT_TRUE(FightPresent());
    Run on = PlayWinningLevel();
    ASSERT_FALSE(Of("impact").empty());
    ASSERT_FALSE(Of("sound").empty());

    // The same app on fresh data, without the feedback and with the sound switched off.
    testsupport::TempDir other;
    engine::Device::SetDataFolder(other.Path());
    engine::Prefs::SetInt(Sound::kSoundLastOpenKey, 0);
    sceneBuilder = content::BuildPlaySceneWithoutFeedback;
    events.clear();
    Launch();
    ASSERT_TRUE(FightPresent());
    ASSERT_EQ(Feel(), nullptr);
    Run off = PlayWinningLevel();
    EXPECT_TRUE(Of("impact").empty());
    EXPECT_TRUE(Of("sound").empty());

    auto outcomes = [](const Run& r) {
        std::vector<std::string> out;
        for (auto& e : r.events) {
            if (e["event"] == "attack_resolved") out.push_back(e["outcome"]);
        }
        return out;
    };
    EXPECT_EQ(outcomes(on), (std::vector<std::string>{"block", "hit", "counter"}));
    EXPECT_EQ(on.events, off.events) << "every event at the same frame and game time";
    EXPECT_EQ(on.cameraPositions, off.cameraPositions) << "the game's camera never sees a kick or a follow";
    EXPECT_EQ(on.handMarker, off.handMarker) << "markers sit where they would without the feedback";
    // The run ends before its data folder goes.
    runner.reset();
    engine.reset();
    engine::Device::SetDataFolder(dir.Path());
}

}  // namespace
