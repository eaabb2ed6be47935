/*
 * Checks how the sequence of attack codes is generated, decoded, extended, stored and recovered.
 * The batch tests call static functions and need no running game. The fixture tests call StartGame
 * first, because the hub, its database and its GameDefine are reached through GlobalHandle; a
 * second StartGame plays the next run of the app over the same stored data. Most of them compare
 * GameDefine's state in memory with the LevelInfo record, a pair of texts holding the
 * comma-separated codes and the current index.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <set>
#include <string>

#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "support/GameFixture.h"
#include "util/Tools.h"

namespace {

// Fixture for tests that need a started game and its stored record. Both helpers work on the
// record's text form, so a test can compare it exactly with the codes in memory.
class GameDefineTest : public testsupport::GameFixture {
protected:
    // Reads the pair through a callback that fills a local, so it relies on GetValue calling back
    // before it returns. If the callback is not called, two empty strings come back. StartGame
    // must have run, or there is no SQL service to ask.
    std::pair<std::string, std::string> Record() {
        std::pair<std::string, std::string> r;
        GlobalHandle::SQL()->GetValue("LevelInfo", [&](std::string a, std::string b) { r = {a, b}; });
        return r;
    }
    // Builds the stored text form, with a comma between codes and none at the end: {1000, 2000}
    // gives "1000,2000", and an empty list gives an empty string.
    static std::string Join(const std::vector<int>& codes) {
        std::string s;
        for (size_t i = 0; i < codes.size(); ++i) s += (i ? "," : "") + std::to_string(codes[i]);
        return s;
    }
};

}  // namespace

TEST(GameDefineBatch, HoldsEveryAttackOnceInPassesOfDistinctTypes) {
    const std::vector<int> counts = GameDefine::GetLevelCount();
    ASSERT_EQ(counts, (std::vector<int>{2, 2, 6, 30, 9, 0, 6, 13, 16, 16, 10}));
    // Pass n draws one attack from each type that still has more than n: all ten non-empty types
    // for two passes, then eight once the two types with 2 attacks run out, and so on. The 16
    // sizes add up to 96. As a type appears at most once in a pass, type 3 gives 16 of its 30
    // attacks, while the other types must be used up completely to reach 96.
    const std::vector<int> passSizes = {10, 10, 8, 8, 8, 8, 6, 6, 6, 5, 4, 4, 4, 3, 3, 3};
    std::set<int> scenes;
    for (int round = 0; round < 20; ++round) {
        std::vector<int> batch = GameDefine::MakeRandeLevel();
        ASSERT_EQ(batch.size(), 96u);
        std::set<std::pair<int, int>> seen;
        size_t at = 0;
        for (int size : passSizes) {
            std::set<int> typesInPass;
            for (int i = 0; i < size; ++i, ++at) {
                int code = batch[at];
                int type = GameDefine::TypeOf(code), action = GameDefine::ActionOf(code),
                    scene = GameDefine::SceneOf(code);
                ASSERT_GE(type, 0);
                ASSERT_LE(type, 10);
                // Type 5 has a count of 0, so a batch has nothing to take from it.
                EXPECT_NE(type, 5);
                EXPECT_LT(action, counts[static_cast<size_t>(type)]);
                EXPECT_GE(scene, 0);
                EXPECT_LE(scene, 6);
                scenes.insert(scene);
                EXPECT_TRUE(seen.insert({type, action}).second) << "attack repeated in a batch: " << code;
                EXPECT_TRUE(typesInPass.insert(type).second) << "type repeated in a pass";
            }
        }
        EXPECT_EQ(seen.size(), 96u);
    }
    // Scenes are gathered over all 20 batches, 1920 codes, and checked once here, because the test
    // does not demand that a single batch contains all seven.
    EXPECT_EQ(scenes.size(), 7u);
}

TEST(GameDefineBatch, ASeedMakesTheSequenceReproducible) {
    Tools::SetRandomSeed(1234);
    auto a = GameDefine::MakeRandeLevel();
    Tools::SetRandomSeed(1234);
    auto b = GameDefine::MakeRandeLevel();
    // Without clearing the seed, the two batches compared below would not show that unseeded
    // generation varies.
    Tools::ClearRandomSeed();
    EXPECT_EQ(a, b);
    EXPECT_NE(GameDefine::MakeRandeLevel(), GameDefine::MakeRandeLevel());
}

TEST(GameDefineBatch, DecodesCodes) {
    struct Case {
        int code, type, action, scene;
    };
    // A code is type * 1000 + action * 10 + scene, so 3127 splits into type 3, action 12, scene 7.
    // Decoding does no range check: scene 7 comes out although batches stop at 6. The introductory
    // level's -1000 must give type -1 with action and scene 0.
    for (Case c : {Case{-1000, -1, 0, 0}, Case{3127, 3, 12, 7}, Case{10096, 10, 9, 6}, Case{5, 0, 0, 5}}) {
        EXPECT_EQ(GameDefine::TypeOf(c.code), c.type) << c.code;
        EXPECT_EQ(GameDefine::ActionOf(c.code), c.action) << c.code;
        EXPECT_EQ(GameDefine::SceneOf(c.code), c.scene) << c.code;
    }
}

TEST_F(GameDefineTest, FreshInstallThenAdvanceAndContinueInTheNextRun) {
    StartGame();
    GameDefine* gd = GlobalHandle::GameDefine();
    EXPECT_EQ(gd->GetCurrentLevel(), -1000);
    EXPECT_EQ(gd->GameLevel, -1);
    ASSERT_EQ(gd->levelSet.size(), 96u);
    // Index -1 means the introductory level, which stands before the first code and is not part of
    // levelSet. The new batch is already stored at this point, before any level is won.
    EXPECT_EQ(Record(), (std::pair<std::string, std::string>{Join(gd->levelSet), "-1"}));

    gd->LevelUpgrade();
    EXPECT_EQ(gd->GameLevel, 0);
    EXPECT_EQ(gd->GetCurrentLevel(), gd->levelSet[0]);
    EXPECT_EQ(Record().second, "0");
    std::vector<int> before = gd->levelSet;

    StartGame();  // a new run of the app
    gd = GlobalHandle::GameDefine();
    EXPECT_EQ(gd->levelSet, before);
    EXPECT_EQ(gd->GameLevel, 0);
}

TEST_F(GameDefineTest, ExtendsOnlyWhenNineOrFewerRemain) {
    StartGame();
    GameDefine* gd = GlobalHandle::GameDefine();
    std::vector<int> first = gd->levelSet;
    while (gd->GameLevel < 86) gd->LevelUpgrade();
    // Index 86 is the current level, so codes 86 to 95 remain, which is ten. The next step leaves
    // nine and appends a second batch of 96.
    EXPECT_EQ(gd->levelSet.size(), 96u) << "10 codes remain at 86";
    gd->LevelUpgrade();
    EXPECT_EQ(gd->GameLevel, 87);
    ASSERT_EQ(gd->levelSet.size(), 192u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), gd->levelSet.begin())) << "codes never change";
    EXPECT_GT(Record().first.size(), 512u);
    StartGame();
    EXPECT_EQ(GlobalHandle::GameDefine()->levelSet.size(), 192u) << "stored whole past 512 characters";
    EXPECT_EQ(GlobalHandle::GameDefine()->GameLevel, 87);
}

TEST_F(GameDefineTest, ABrokenRecordRegeneratesOneBatchAndRestartsAtTheIntro) {
    struct Case {
        const char* a;
        const char* b;
        const char* why;
    };
    // Each pair breaks one rule: a code that is not a number, an index that is empty or has
    // trailing characters, an index outside -1 to 1 for two codes, or a code whose type or action
    // does not exist. For example, 2080 asks for action 8 of type 2, which has 6 actions. In the
    // "1x" pair the index is the fault, not the empty piece.
    for (Case c : {Case{"1000,x,2000", "0", "not a number"}, Case{"1000,2000", "", "not a number"},
                   Case{"1000,2000", "2", "outside"}, Case{"1000,2000", "-2", "outside"},
                   Case{"1000,,2000", "1x", "not a number"}, Case{"1000,3990,2000", "1", "3990 (type 3, action 99)"},
                   Case{"1000,2080", "0", "outside the catalogue"}, Case{"-3990,1000", "1", "outside the catalogue"}}) {
        StartGame();
        GlobalHandle::SQL()->SetValue("LevelInfo", {c.a, c.b});
        // Drops the lines logged so far, so that the checks below look at the start that reads the
        // broken record.
        logs.clear();
        StartGame();
        GameDefine* gd = GlobalHandle::GameDefine();
        EXPECT_EQ(gd->levelSet.size(), 96u) << c.a << " / " << c.b;
        EXPECT_EQ(gd->GameLevel, -1);
        EXPECT_TRUE(Logged("LevelInfo record is broken")) << c.a;
        EXPECT_TRUE(Logged(c.why)) << c.a;
        EXPECT_TRUE(Logged(std::string("\"") + c.a + "\" | \"" + c.b + "\"")) << "logged whole: " << c.a;
        EXPECT_EQ(Record().second, "-1");
        // The broken text is kept under a key of its own before the new batch replaces it.
        std::string kept;
        for (const std::string& line : logs) {
            if (auto at = line.find("kept as \""); at != std::string::npos) {
                // The marker text is 9 characters long including its opening quote, so the key
                // starts at at + 9 and ends before the next quote.
                kept = line.substr(at + 9, line.find('"', at + 9) - at - 9);
            }
        }
        ASSERT_FALSE(kept.empty()) << c.a;
        // The dash marks a value that was not read. With empty strings here, the case whose index
        // is "" would pass even if the kept copy were missing.
        std::string ka = "-", kb = "-";
        GlobalHandle::SQL()->GetValue(kept, [&](std::string va, std::string vb) {
            ka = std::move(va);
            kb = std::move(vb);
        });
        EXPECT_EQ(ka, c.a);
        EXPECT_EQ(kb, c.b);
    }
    // Empty pieces are skipped, as the game's own writes never make them.
    StartGame();
    GlobalHandle::SQL()->SetValue("LevelInfo", {"1000,,2000,", "1"});
    StartGame();
    EXPECT_EQ(GlobalHandle::GameDefine()->levelSet, (std::vector<int>{1000, 2000}));
    // The index counts only the codes that were kept, so index 1 is 2000, not the empty piece.
    EXPECT_EQ(GlobalHandle::GameDefine()->GetCurrentLevel(), 2000);
}

TEST_F(GameDefineTest, ARecordThatCannotBeReadIsNeverWrittenOverAndTheNextStartContinuesIt) {
    StartGame();
    GameDefine* gd = GlobalHandle::GameDefine();
    gd->LevelUpgrade();
    gd->LevelUpgrade();
    const auto stored = Record();
    ASSERT_EQ(stored.second, "1");

    // Another process holds the file through the read and its longer wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SQL::DatabasePath().c_str(), &other), SQLITE_OK);
    // Outside WAL mode, an exclusive transaction in SQLite keeps other connections from reading as
    // well as writing, so the game's read fails rather than finding an empty record.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SQL* sql = GlobalHandle::SQL();
    // Both waits have to run out while this same thread still holds the lock, so they are cut to
    // 10 and 30 ms.
    sql->busyTimeoutMs = 10;
    sql->patientBusyMs = 30;
    logs.clear();
    gd->ReadyGameData();
    EXPECT_TRUE(Logged("LevelInfo is locked by another process; waiting"));
    EXPECT_TRUE(Logged("LevelInfo could not be read"));
    EXPECT_TRUE(Logged("writing nothing over the stored record"));
    EXPECT_TRUE(gd->StoreLocked());
    EXPECT_EQ(gd->GameLevel, -1);
    EXPECT_EQ(gd->levelSet.size(), 96u) << "a sequence to play in memory";
    // The lock must go before Record is called, since that helper reads the same database.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    gd->LevelUpgrade();  // a win while the lock has gone: still nothing is written this run
    EXPECT_EQ(Record(), stored);

    StartGame();
    gd = GlobalHandle::GameDefine();
    EXPECT_FALSE(gd->StoreLocked());
    EXPECT_EQ(gd->GameLevel, 1);
    EXPECT_EQ(Record(), stored);
}

TEST_F(GameDefineTest, AStagedLevelMustBePlayableAndLeavesTheStoredSequenceAlone) {
    StartGame();
    GameDefine* gd = GlobalHandle::GameDefine();
    gd->LevelUpgrade();
    const auto stored = Record();
    // The refused codes lie just or far outside the catalogue: 10110 is action 11 where type 10
    // ends at 9, and 11000 is a type past 10.
    for (int code : {3990, 2080, -1, -3990, 11000, 10110}) {
        logs.clear();
        EXPECT_FALSE(gd->Playable(code)) << code;
        EXPECT_FALSE(gd->StageLevel(code)) << code;
        EXPECT_TRUE(Logged("not playable")) << code;
    }
    EXPECT_EQ(gd->GameLevel, 0) << "a refused code changes nothing";
    // 3296 and 10096 are the last actions of their types, 29 and 9. 5016 is accepted even though
    // type 5 has a count of 0 and stays out of batches, so being playable is wider than being
    // drawn.
    for (int code : {-1000, 0, 3296, 10096, 2056, 5016}) EXPECT_TRUE(gd->Playable(code)) << code;
    ASSERT_TRUE(gd->StageLevel(3296));
    EXPECT_EQ(gd->GetCurrentLevel(), 3296);
    // Winning after staging moves on in memory only, so the next run resumes at index 0 as stored.
    gd->LevelUpgrade();
    gd->LevelUpgrade();
    EXPECT_EQ(Record(), stored) << "the staged run stores nothing";
    StartGame();
    EXPECT_EQ(GlobalHandle::GameDefine()->GameLevel, 0);
}
