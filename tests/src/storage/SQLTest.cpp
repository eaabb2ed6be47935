/*
 * Runs the SQL component against a real SQLite file, Type.fy, in a temporary data folder, and
 * checks what it stores, what it reports on failure and how it recovers a file it can't use. A
 * test prepares the file if it needs to, calls Open to start the component on it, then reads back
 * through the component's own callbacks. Opening again within a test plays the part of a second
 * program start on the same file. Log lines are collected as they are written, because several
 * recoveries show their cause only there. Damage and locks are made through separate SQLite
 * connections or plain file streams.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "storage/SQL.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"

namespace {

struct SQLTest : ::testing::Test {
    testsupport::FreshContext fresh;  // first: everything below runs in it
    testsupport::TempDir dir;
    engine::Engine engine;
    // Filled by the log sink while a test runs. Tests that look for one message clear it first, so
    // that lines from an earlier Open can't satisfy the check.
    std::vector<std::string> logs;
    int sink = 0;
    // The component opened last. Get and PlayerRow read through it without a null check, so Open
    // has to come first.
    SQL* sql = nullptr;

    SQLTest() {
        // Must be set before Open, since the component creates or looks for Type.fy in this
        // folder.
        engine::Device::SetDataFolder(dir.Path());
        engine::SetLogToStderr(false);
        sink = engine::AddLogSink([this](std::string_view t) { logs.emplace_back(t); });
    }
    // The sink writes into logs, and logs is destroyed before engine because members go in reverse
    // order. Removing the sink here keeps a message logged during the engine's teardown from
    // reaching a dead vector.
    ~SQLTest() override { engine::RemoveLogSink(sink); }
    // Adds a further component on a new object and leaves earlier ones in the scene; only the sql
    // pointer moves on.
    SQL* Open() { return sql = engine.GetScene().CreateGameObject("SQL")->AddComponent<SQL>(); }

    std::pair<std::string, std::string> Get(const std::string& key) {
        std::pair<std::string, std::string> out{"<none>", "<none>"};
        EXPECT_TRUE(sql->GetValue(key, [&](std::string a, std::string b) { out = {a, b}; }));
        return out;
    }
    std::vector<std::string> PlayerRow() {
        std::vector<std::string> row;
        // If the callback doesn't run, the row stays empty and the caller's comparison fails as
        // well. Values arrive as text, whatever the column's type.
        EXPECT_TRUE(
            sql->ExeSQL("Select UserSaveID,UserID,ShowAD,GameStar,TakeStar from Userinfo", {}, [&](SQL::Rows& rows) {
                for (const char* c : {"UserSaveID", "UserID", "ShowAD", "GameStar", "TakeStar"})
                    row.push_back(rows[0][c]);
            }));
        return row;
    }
};

}  // namespace

TEST_F(SQLTest, FreshInstallCreatesBothTablesAndThePlayerRowOnce) {
    Open();
    EXPECT_TRUE(std::filesystem::exists(dir.File("Type.fy")));
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "100", "0"}));
    std::string schema;
    // The AUTOINCREMENT column makes SQLite add its own sqlite_sequence table, so that one is left
    // out of the joined text.
    sql->ExeSQL(
        "Select group_concat(sql, '|') as s from sqlite_master where type = 'table' and name != "
        "'sqlite_sequence'",
        {}, [&](SQL::Rows& rows) { schema = rows[0]["s"]; });
    // SQLite keeps the column list as it was written, so spacing and letter case are part of this
    // comparison.
    EXPECT_NE(schema.find("CREATE TABLE Userinfo ( UserSaveID INT PRIMARY KEY,UserID int,ShowAD int ,GameStar int, "
                          "TakeStar int)"),
              std::string::npos);
    EXPECT_NE(schema.find("CREATE TABLE KeyDic ( ID INTEGER PRIMARY KEY AUTOINCREMENT,Key VARCHAR(512),ValueA "
                          "VARCHAR(512),ValueB VARCHAR(512))"),
              std::string::npos);
    int star = -1, showAD = -1;
    EXPECT_TRUE(sql->GetPlayerStar([&](int s, int a) { star = s, showAD = a; }));
    EXPECT_EQ(star, 100);
    EXPECT_EQ(showAD, 1);

    // A second start finds everything and creates or inserts nothing.
    sql->SaveServerStar(7, 11, 42);
    Open();
    // SaveServerStar(7, 11, 42) filled GameStar with 7, ShowAD with 11 and UserID with 42. The
    // default values 100, 1 and -1 would be back here if the second start had written the row
    // again.
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "42", "11", "7", "0"}));
    int rows = 0;
    sql->ExeSQL("Select count(*) from Userinfo", {}, [&](SQL::Rows& r) { rows = std::stoi(r[0]["count(*)"]); });
    EXPECT_EQ(rows, 1);
}

TEST_F(SQLTest, KeyValueRecords) {
    Open();
    // An unknown key is not a failure: the call returns true and the callback still runs, with
    // empty texts.
    EXPECT_EQ(Get("never"), (std::pair<std::string, std::string>{"", ""}));
    sql->SetValue("one", {"a"});
    EXPECT_EQ(Get("one"), (std::pair<std::string, std::string>{"a", ""}));
    sql->SetValue("k", {"a", "b"});
    sql->SetValue("k", {"c"});
    EXPECT_EQ(Get("k"), (std::pair<std::string, std::string>{"c", "b"})) << "one value keeps the stored B";
    sql->SetValue("three", {"a", "b", "c"});
    // The record has two value columns, so a third value is dropped without an error.
    EXPECT_EQ(Get("three"), (std::pair<std::string, std::string>{"a", "b"}));
    // Outside texts are data, never SQL.
    const std::string evil = "x'); DROP TABLE KeyDic; --\" ünï 视频";
    // The text serves as key and as value, so both paths have to bind it. Pasted into a statement,
    // its first quote would end the literal and the rest would run.
    sql->SetValue(evil, {evil, "' OR '1'='1"});
    EXPECT_EQ(Get(evil), (std::pair<std::string, std::string>{evil, "' OR '1'='1"}));
    // An older record still being readable shows that KeyDic was not dropped.
    EXPECT_EQ(Get("k"), (std::pair<std::string, std::string>{"c", "b"}));
    // Longer than the declared 512 characters comes back whole.
    std::string longText(3000, '7');
    sql->SetValue("LevelInfo", {longText, "-1"});
    EXPECT_EQ(Get("LevelInfo").first, longText);
    int rows = 0;
    // "k" was written twice above, so a count of 2 would mean that the second write inserted
    // instead of updating.
    sql->ExeSQL("Select count(*) from KeyDic where Key = ?", {std::string("k")},
                [&](SQL::Rows& r) { rows = std::stoi(r[0]["count(*)"]); });
    EXPECT_EQ(rows, 1) << "one row per key";
}

TEST_F(SQLTest, StarLedger) {
    Open();
    std::vector<int> requests;
    // Stands in for the request to spend stars and just records the amounts, so the tests see when
    // a request goes out and for how many.
    sql->requestSpendStar = [&](int n) { requests.push_back(n); };
    auto stars = [&] {
        int s = -1;
        sql->GetPlayerStar([&](int star, int) { s = star; });
        return s;
    };
    EXPECT_TRUE(sql->ToHandleStar(0, 0));
    EXPECT_TRUE(requests.empty()) << "nothing pending, nothing sent";
    // Operation 1 adds the amount to TakeStar and asks for it to be spent. The player sees
    // GameStar minus TakeStar, here 100 - 2 = 98, before anything is confirmed.
    sql->ToHandleStar(1, 2);
    EXPECT_EQ(requests, (std::vector<int>{2}));
    EXPECT_EQ(stars(), 98);
    // Operation 2 settles the amount: GameStar drops from 100 to 98 and TakeStar returns to 0. The
    // visible count stays 98, since the two changes cancel out.
    sql->ToHandleStar(2, 2);
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "98", "0"}));
    EXPECT_EQ(stars(), 98);
    // Writes a pending amount directly, as if the program had ended before it was settled;
    // operation 0 then has something to send again.
    sql->ExeSQL("Update Userinfo set TakeStar = 4");
    sql->ToHandleStar(0, 0);
    EXPECT_EQ(requests, (std::vector<int>{2, 4})) << "the whole pending amount is sent again";
    sql->ExeSQL("Update Userinfo set GameStar = 3, TakeStar = 5");
    // 3 - 5 would be -2; the reported count stops at 0.
    EXPECT_EQ(stars(), 0);
    // An operation other than 0, 1 and 2 returns true but sends nothing, so the two earlier
    // requests remain the only ones.
    EXPECT_TRUE(sql->ToHandleStar(9, 1));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(SQLTest, FailuresAreReportedAndLoggedNotFatal) {
    Open();
    bool called = false;
    EXPECT_FALSE(sql->ExeSQL("Select nothing from nowhere", {}, [&](SQL::Rows&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(sql->LastError().empty());
    // Has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs.back().find("SQL failed"), std::string::npos);

    // A missing player row: reading falls back to a fresh install's values; the ledger refuses.
    sql->ExeSQL("Delete from Userinfo");
    int star = -1;
    EXPECT_TRUE(sql->GetPlayerStar([&](int s, int) { star = s; }));
    EXPECT_EQ(star, 100);
    EXPECT_FALSE(sql->ToHandleStar(1, 5));

    // A read-only file: writes fail, reads work.
    sql->SetValue("k", {"v"});
    ::chmod(dir.File("Type.fy").c_str(), 0444);
    if (::geteuid() != 0) {  // root ignores file modes
        EXPECT_FALSE(sql->SetValue("k", {"w"}));
        // The refused write leaves the earlier value in place.
        EXPECT_EQ(Get("k").first, "v");
    }
    ::chmod(dir.File("Type.fy").c_str(), 0644);
}

TEST_F(SQLTest, AFileThatIsNotADatabaseIsMovedAsideAndReplaced) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Open looks at the file.
    std::ofstream(dir.File("Type.fy")) << "this is not a database, just some text that fills a page or two......";
    Open();
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "100", "0"}));
    bool kept = false;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        // A match at position 0 makes this a prefix test; the rest of the name is left open.
        if (e.path().filename().string().rfind("Type.fy.broken-", 0) == 0) kept = true;
    }
    EXPECT_TRUE(kept) << "the old file is kept, not deleted";
    bool logged = false;
    for (auto& l : logs) logged |= l.find("not a usable database") != std::string::npos;
    EXPECT_TRUE(logged);
}

namespace {

// Runs statements on a connection of the test's own, as another program would.
void Outside(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    // ASSERT returns from this helper only, not from the calling test. Opening a path that doesn't
    // exist creates the file, which the column test relies on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Counts the databases that were moved aside. A journal file carrying the same prefix is skipped,
// or one database could count twice.
int BrokenCopies(const std::string& dir) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Type.fy.broken-", 0) == 0 && name.find("-journal") == std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST_F(SQLTest, TablesWhoseColumnsDoNotMatchAreKeptAsideAndReplaced) {
    struct Case {
        const char* schema;
        // The text expected in the log, naming the table and its first missing column.
        const char* column;
    };
    // In each case one table is right and the other is short of columns, so checking only one of
    // them would miss a case.
    for (Case c : {Case{"CREATE TABLE KeyDic (ID INTEGER PRIMARY KEY, Key VARCHAR(512));"
                        "CREATE TABLE Userinfo ( UserSaveID INT PRIMARY KEY,UserID int,ShowAD int ,GameStar int, "
                        "TakeStar int); INSERT INTO Userinfo VALUES (1,5,1,9,0);",
                        "KeyDic has no column ValueA"},
                   Case{"CREATE TABLE KeyDic ( ID INTEGER PRIMARY KEY AUTOINCREMENT,Key VARCHAR(512),ValueA "
                        "VARCHAR(512),ValueB VARCHAR(512)); CREATE TABLE Userinfo (UserSaveID INT PRIMARY KEY, "
                        "UserID int);",
                        "Userinfo has no column ShowAD"}}) {
        // Removes the previous case's database and its moved copy, so the count of 1 below belongs
        // to this case alone.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        Outside(dir.File("Type.fy"), c.schema);
        logs.clear();
        Open();
        // The first case stored UserID 5 and GameStar 9. Getting the defaults shows that rows are
        // not carried over, even from the table whose columns matched.
        EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "100", "0"})) << c.column;
        EXPECT_TRUE(sql->SetValue("k", {"a", "b"}));
        EXPECT_EQ(Get("k"), (std::pair<std::string, std::string>{"a", "b"})) << "saves work again";
        EXPECT_EQ(BrokenCopies(dir.Path()), 1) << c.column;
        bool logged = false;
        // Both texts must stand in the same log line, so the reason is tied to the move.
        for (auto& l : logs) logged |= l.find(c.column) != std::string::npos && l.find("moved to") != std::string::npos;
        EXPECT_TRUE(logged) << c.column;
    }
}

TEST_F(SQLTest, ADamagedPageFoundByTheQuickCheckIsKeptAsideAndReplaced) {
    Open();
    // Enough rows for an index over several pages; then two pages in the middle are overwritten.
    std::string many = "BEGIN; CREATE INDEX KeyIndex ON KeyDic(Key);";
    // All 400 inserts share the transaction opened above, which spares a commit for each row.
    for (int i = 0; i < 400; ++i)
        many += "INSERT INTO KeyDic (Key,ValueA) VALUES ('key" + std::to_string(i) + "','v');";
    Outside(dir.File("Type.fy"), many + "COMMIT;");
    {
        // Opening for both reading and writing keeps the existing contents; out alone would empty
        // the file. The enclosing block closes the stream before Open runs.
        std::fstream f(dir.File("Type.fy"), std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so with 4096-byte pages offset 8192 is the start of page 3. Page 1
        // with the file header stays intact, so the file still looks like a database and only a
        // check of its pages finds the damage.
        f.seekp(4096 * 2);  // pages 3 and 4: tables' and the index's pages
        f << std::string(4096 * 2, '\x5a');
    }
    logs.clear();
    Open();
    EXPECT_EQ(BrokenCopies(dir.Path()), 1);
    EXPECT_EQ(Get("key3"), (std::pair<std::string, std::string>{"", ""})) << "a fresh file";
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "100", "0"}));
    bool logged = false;
    for (auto& l : logs) logged |= l.find("not a usable database") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SQLTest, AMissingPlayerRowIsAddedAtTheNextStartAndGoodFilesAreLeftAlone) {
    Open();
    sql->SetValue("LevelInfo", {"1000,2000", "1"});
    // Leaves the table in place but empty, a state that is repaired in the file itself and not by
    // replacing it.
    sql->ExeSQL("Delete from Userinfo");
    logs.clear();
    Open();
    EXPECT_EQ(PlayerRow(), (std::vector<std::string>{"1", "-1", "1", "100", "0"}));
    EXPECT_EQ(Get("LevelInfo"), (std::pair<std::string, std::string>{"1000,2000", "1"}));
    EXPECT_EQ(BrokenCopies(dir.Path()), 0);
    bool logged = false;
    for (auto& l : logs) logged |= l.find("player row is missing") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SQLTest, ATransactionTakesEffectWholeOrNotAtAll) {
    Open();
    // The insert is valid by itself; only the second statement fails. The empty record read next
    // shows that the insert was undone with it.
    EXPECT_FALSE(
        sql->ExeTransaction({"Insert into KeyDic (Key,ValueA) values ('t','1')", "Select nothing from nowhere"}));
    EXPECT_EQ(Get("t"), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_TRUE(sql->ExeTransaction(
        {"Insert into KeyDic (Key,ValueA) values ('t','1')", "Update KeyDic set ValueB = '2' where Key = 't'"}));
    EXPECT_EQ(Get("t"), (std::pair<std::string, std::string>{"1", "2"}));
}

TEST_F(SQLTest, AFileLockedByAnotherProcessIsWaitedForAndNeverTakenForMissing) {
    Open();
    sql->SetValue("LevelInfo", {"1000", "0"});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("Type.fy").c_str(), &other), SQLITE_OK);
    // An exclusive lock shuts out readers too, so the component can't even inspect the tables
    // while it is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    logs.clear();
    // The short waits are given in the setup function, so they already apply to the first attempt
    // to open the file, whose result is checked right after this call.
    SQL* locked = engine.GetScene().CreateGameObject("SQL")->AddComponent<SQL>([](SQL& s) {
        s.busyTimeoutMs = 10;
        s.patientBusyMs = 30;
    });
    EXPECT_TRUE(locked->InitBusy());
    EXPECT_TRUE(locked->BusyFailure());
    bool called = false;
    EXPECT_FALSE(locked->GetValue("LevelInfo", [&](std::string, std::string) { called = true; }));
    EXPECT_FALSE(called) << "a read that failed is no empty record";
    EXPECT_TRUE(locked->BusyFailure());
    EXPECT_EQ(BrokenCopies(dir.Path()), 0) << "a locked file is not a broken one";
    bool waited = false;
    for (auto& l : logs) waited |= l.find("locked by another process; waiting") != std::string::npos;
    EXPECT_TRUE(waited);
    // Ends the lock. The same component can then be initialised again, and the record saved before
    // the lock must still be there.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    sql = locked;
    EXPECT_TRUE(sql->InitSQL());
    EXPECT_FALSE(sql->InitBusy());
    EXPECT_EQ(Get("LevelInfo"), (std::pair<std::string, std::string>{"1000", "0"}));
}
