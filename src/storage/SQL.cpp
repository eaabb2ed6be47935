/*
 * Keeps key/value pairs and the player's star row in an SQLite file, opening a connection of its
 * own for each statement or transaction. ExeSQL does the work for nearly all the rest: it collects
 * the rows as text, closes the connection and only then calls back, so a callback can run further
 * statements. Awake calls InitSQL, which checks the file, creates what is missing, and may move an
 * unusable file aside. lastCode_ and lastError_ describe the latest statement or check, and
 * InitSQL chooses its next step by them, so nothing may run SQL between a failure and that choice.
 */
#include "storage/SQL.h"

#include <algorithm>
#include <charconv>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Device.h"

namespace {

// Integers in the store are parsed strictly: a non-numeric text is a failure, not a zero.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // "12a" stops before the end, empty text has no digits and a number too big for int sets `ec`:
    // all three fail. from_chars leaves `out` as it was when it finds no number that fits.
    return ec == std::errc() && ptr == end && !text.empty();
}

// Closes on every way out. A failed open usually still hands back a handle, which has to be closed
// as well.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
};

// Declared after the Connection where it is used, so it is finalized before the connection closes.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() {
        if (stmt) sqlite3_finalize(stmt);
    }
};

}  // namespace

std::string SQL::DatabasePath() { return engine::Device::DataFolder() + "/" + kFileName; }

void SQL::Awake() { InitSQL(); }

bool SQL::ExeSQL(const std::string& sql, const std::vector<Value>& params, const std::function<void(Rows&)>& callBack) {
    lastError_.clear();
    lastCode_ = SQLITE_OK;
    Rows rows;
    {
        Connection conn;
        std::string path = DatabasePath();
        int rc = sqlite3_open_v2(path.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Statement st;
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(conn.db, busyTimeoutMs);
            // Compiles only the first statement in the text; several statements belong in
            // ExeTransaction.
            rc = sqlite3_prepare_v2(conn.db, sql.c_str(), -1, &st.stmt, nullptr);
        }
        // SQLite numbers parameters from 1, so params[0] binds to index 1. The first failed bind
        // ends the loop and also keeps the statement from being stepped.
        for (size_t i = 0; rc == SQLITE_OK && i < params.size(); ++i) {
            int index = static_cast<int>(i) + 1;
            const Value& v = params[i];
            if (std::holds_alternative<long long>(v)) {
                rc = sqlite3_bind_int64(st.stmt, index, std::get<long long>(v));
            } else if (std::holds_alternative<std::string>(v)) {
                const std::string& s = std::get<std::string>(v);
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
                rc = sqlite3_bind_text(st.stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(st.stmt, index);
            }
        }
        // Rows are read (or the statement stepped to its end) and the connection closed before the
        // callback runs, so the callback may issue statements of its own.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            // The loop is entered with SQLITE_OK from the binding, goes on while there are rows
            // and ends with SQLITE_DONE or an error. If opening, preparing or binding failed, it
            // is not entered at all.
            rc = sqlite3_step(st.stmt);
            if (rc == SQLITE_ROW && callBack) {
                Row row;
                int n = sqlite3_column_count(st.stmt);
                for (int c = 0; c < n; ++c) {
                    // The text must be fetched before its byte count, as the fetch may convert the
                    // value. A NULL column becomes "", so callers cannot tell it from empty text.
                    const unsigned char* text = sqlite3_column_text(st.stmt, c);
                    int bytes = sqlite3_column_bytes(st.stmt, c);
                    // Keyed by the column name as SQLite reports it, which is why callers look up
                    // "count(*)".
                    row[sqlite3_column_name(st.stmt, c)] =
                        text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)) : "";
                }
                rows.push_back(std::move(row));
            }
        }
        if (rc != SQLITE_DONE) {
            // Read while the connection is still open, since the message belongs to it. Without a
            // handle only the plain result code is left to describe.
            lastCode_ = conn.db ? sqlite3_extended_errcode(conn.db) : rc;
            lastError_ = conn.db ? sqlite3_errmsg(conn.db) : sqlite3_errstr(rc);
            engine::Log("SQL failed (" + lastError_ + "): " + sql);
            return false;
        }
    }
    if (callBack) {
        // A result without rows is passed on as one empty row, so callbacks can use rows[0]
        // without a check.
        if (rows.empty()) rows.emplace_back();
        // Statements run inside the callback overwrite lastCode_ and lastError_, and this call
        // returns true whatever became of them. Callers that write from a callback therefore keep
        // their own `ok`.
        callBack(rows);
    }
    return true;
}

bool SQL::BusyFailure() const {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int code = lastCode_ & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool SQL::InitSQL() {
    initBusy_ = false;
    bool ok = RunInit();
    if (!ok && BusyFailure()) {
        // Another process holds the file (a backup, a second copy of the game): wait longer once.
        engine::Log("database " + DatabasePath() + " is locked by another process; waiting up to " +
                    std::to_string(patientBusyMs) + " ms");
        // The longer wait is for this one attempt; later statements get the usual timeout back.
        const int saved = busyTimeoutMs;
        busyTimeoutMs = patientBusyMs;
        ok = RunInit();
        busyTimeoutMs = saved;
        if (!ok && BusyFailure()) {
            initBusy_ = true;
            engine::Log("database " + DatabasePath() + " is still locked; nothing is created or changed this run");
            // Returns before the part that moves files: a locked database is in use, not damaged.
            return false;
        }
    }
    if (ok) return true;
    const int code = lastCode_ & 0xff;
    // Only these codes speak against the file itself. Other failures, such as a full disk or a
    // missing permission, leave it in place.
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT && code != SQLITE_SCHEMA) return false;
    // A file that is not a database, is damaged or has other columns would stop every save: keep it
    // aside, never delete it, and begin a fresh one.
    std::string path = DatabasePath();
    std::string aside = engine::MoveAside(path);
    engine::Log("database file " + path + " is not a usable database (" + lastError_ + "); moved to " +
                (aside.empty() ? "(failed)" : aside) + "; creating a new one");
    // With the old file still there, another attempt would only meet it again.
    if (aside.empty()) return false;
    return RunInit();
}

// Lets a check of our own fail the way a statement does, so that InitSQL can treat both alike.
bool SQL::Fail(int code, const std::string& why) {
    lastCode_ = code;
    lastError_ = why;
    return false;
}

bool SQL::RunInit() {
    // A damaged page found now is handled like a file that is not a database.
    std::string check;
    // A healthy file answers with the single row "ok"; otherwise the first row names a problem. A
    // file that is no database already fails inside ExeSQL.
    if (!ExeSQL("PRAGMA quick_check", {}, [&](Rows& rows) { check = rows[0]["quick_check"]; })) return false;
    if (check != "ok") return Fail(SQLITE_CORRUPT, "quick check: " + check.substr(0, 200));

    bool hasUserinfo = false, hasKeyDic = false;
    bool ran = ExeSQL("Select count(*) from sqlite_master where type = 'table' and name = 'Userinfo' ", {},
                      [&](Rows& rows) { hasUserinfo = rows[0]["count(*)"] != "0"; }) &&
               ExeSQL("Select count(*) from sqlite_master where type = 'table' and name = 'KeyDic' ", {},
                      [&](Rows& rows) { hasKeyDic = rows[0]["count(*)"] != "0"; });
    if (!ran) return false;
    if (!hasUserinfo || !hasKeyDic) {
        // The tables and the player row come in one transaction: an interrupted first start leaves all
        // of them or none.
        std::vector<std::string> batch;
        if (!hasUserinfo) {
            batch.push_back(kCreateUserinfo);
            // 100 stars with none taken is also what GetPlayerStar reports when there is no row.
            // UserSaveID 1 is the row the other queries ask for, so it must not change here alone.
            batch.push_back("Insert into Userinfo (UserSaveID,UserID,ShowAD,GameStar,TakeStar) values (1,-1,1,100,0)");
        }
        if (!hasKeyDic) batch.push_back(kCreateKeyDic);
        if (!ExeTransaction(batch)) return false;
    }

    // Extra columns are accepted. A missing one is reported as SQLITE_SCHEMA, which makes InitSQL
    // move the file aside and start afresh.
    for (const auto& [table, wanted] :
         {std::pair<std::string, std::vector<std::string>>{"KeyDic", {"ID", "Key", "ValueA", "ValueB"}},
          {"Userinfo", {"UserSaveID", "UserID", "ShowAD", "GameStar", "TakeStar"}}}) {
        std::vector<std::string> columns;
        if (!ExeSQL("Select name from pragma_table_info(?)", {table}, [&](Rows& rows) {
                for (Row& r : rows) columns.push_back(r["name"]);
            }))
            return false;
        for (const std::string& c : wanted) {
            if (std::find(columns.begin(), columns.end(), c) == columns.end())
                return Fail(SQLITE_SCHEMA, "table " + table + " has no column " + c);
        }
    }

    // A start interrupted before the transaction above existed left the table without its row.
    std::string players;
    if (!ExeSQL("Select count(*) from Userinfo", {}, [&](Rows& rows) { players = rows[0]["count(*)"]; })) return false;
    if (players == "0") {
        engine::Log("database player row is missing; adding a fresh install's row");
        // The arguments are stars, ShowAD and user ID, and give the same row as the batch above.
        return SaveServerStar(100, 1, -1);
    }
    return true;
}

bool SQL::ExeTransaction(const std::vector<std::string>& statements) {
    lastError_.clear();
    lastCode_ = SQLITE_OK;
    Connection conn;
    std::string path = DatabasePath();
    int rc = sqlite3_open_v2(path.c_str(), &conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(conn.db, busyTimeoutMs);
        // IMMEDIATE takes the write lock at once, so a file locked by another process fails here,
        // before any statement has run.
        rc = sqlite3_exec(conn.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    for (size_t i = 0; rc == SQLITE_OK && i < statements.size(); ++i)
        rc = sqlite3_exec(conn.db, statements[i].c_str(), nullptr, nullptr, nullptr);
    // Reached with SQLITE_OK only if every statement succeeded; the first failure skips the rest
    // and the commit.
    if (rc == SQLITE_OK) rc = sqlite3_exec(conn.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    // Taken before the rollback, which would replace the connection's error with its own result.
    lastCode_ = conn.db ? sqlite3_extended_errcode(conn.db) : rc;
    lastError_ = conn.db ? sqlite3_errmsg(conn.db) : sqlite3_errstr(rc);
    // Autocommit is on when no transaction is open: BEGIN failed, or SQLite has already rolled
    // back by itself.
    if (conn.db && !sqlite3_get_autocommit(conn.db)) sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    engine::Log("SQL transaction failed (" + lastError_ + ")");
    return false;
}

bool SQL::GetValue(const std::string& key, const std::function<void(std::string, std::string)>& call) {
    std::string a, b;
    bool ran = ExeSQL("Select ValueA,ValueB from KeyDic where Key = ?", {key}, [&](Rows& rows) {
        a = rows[0]["ValueA"];
        b = rows[0]["ValueB"];
    });
    if (!ran) return false;
    // An unknown key also gets here, with two empty strings, and counts as success.
    if (call) call(a, b);
    return true;
}

bool SQL::SetValue(const std::string& key, const std::vector<std::string>& value) {
    if (value.empty()) {
        engine::Log("SQL SetValue without a value: " + key);
        return false;
    }
    bool ok = true;
    // With one value only ValueA is written, so an existing ValueB stays as it was. Values after
    // the second are ignored.
    bool one = value.size() == 1;
    bool ran = ExeSQL("Select count(*) from KeyDic where Key = ?", {key}, [&](Rows& rows) {
        if (rows[0]["count(*)"] == "0") {
            ok = one ? ExeSQL("Insert into KeyDic (Key,ValueA) values (?,?)", {key, value[0]})
                     : ExeSQL("Insert into KeyDic (Key,ValueA,ValueB) values (?,?,?)", {key, value[0], value[1]});
        } else {
            ok = one ? ExeSQL("Update KeyDic set ValueA = ? where Key = ?", {value[0], key})
                     : ExeSQL("Update KeyDic set ValueA = ?,ValueB = ? where Key = ?", {value[0], value[1], key});
        }
    });
    return ran && ok;
}

bool SQL::GetPlayerStar(const std::function<void(int, int)>& callBack) {
    int star = 100, showAD = 1;
    bool parsed = true;
    bool ran = ExeSQL("Select ShowAD,GameStar,TakeStar from Userinfo where UserSaveID = 1", {}, [&](Rows& rows) {
        Row& r = rows[0];
        if (r.empty()) return;  // no row: a fresh install's values
        int gameStar = 0, takeStar = 0;
        parsed =
            ParseInt(r["ShowAD"], showAD) && ParseInt(r["GameStar"], gameStar) && ParseInt(r["TakeStar"], takeStar);
        // What can be spent is GameStar less TakeStar, but not below zero: 100 and 30 give 70, 20
        // and 30 give 0.
        star = std::max(0, gameStar - takeStar);
    });
    if (!ran) return false;
    if (!parsed) {
        engine::Log("SQL player row holds a value that is not a number");
        return false;
    }
    if (callBack) callBack(star, showAD);
    return true;
}

bool SQL::SaveServerStar(int Star, int ShowAD, int UserID) {
    bool ok = true;
    bool ran = ExeSQL("Select count(*) from Userinfo", {}, [&](Rows& rows) {
        if (rows[0]["count(*)"] == "0") {
            ok = ExeSQL("Insert into Userinfo (UserSaveID,UserID,ShowAD,GameStar,TakeStar) values (1,?,?,?,0)",
                        {static_cast<long long>(UserID), static_cast<long long>(ShowAD), static_cast<long long>(Star)});
        } else {
            // TakeStar is left alone, so stars already taken still count against the new total.
            // The parameters run in the opposite order to those of the insert above.
            ok = ExeSQL("Update Userinfo set GameStar = ?,ShowAD = ?,UserID = ? where UserSaveID = 1",
                        {static_cast<long long>(Star), static_cast<long long>(ShowAD), static_cast<long long>(UserID)});
        }
    });
    return ran && ok;
}

// Keeps the star ledger in two steps. From GameStar 100 and TakeStar 0, code 1 with 30 stars makes
// TakeStar 30, so 70 can be spent; code 2 with 30 makes them 70 and 0, still 70. Code 0 asks again
// for the whole amount in TakeStar.
bool SQL::ToHandleStar(int HandleCode, int Star) {
    int takeStar = 0, gameStar = 0;
    bool found = false;
    bool ran = ExeSQL("Select TakeStar,GameStar from Userinfo where UserSaveID = 1", {}, [&](Rows& rows) {
        Row& r = rows[0];
        // A missing row gives empty texts, which ParseInt refuses, so `found` covers both cases.
        found = ParseInt(r["TakeStar"], takeStar) && ParseInt(r["GameStar"], gameStar);
    });
    if (!ran) return false;
    if (!found) {
        engine::Log("SQL player row missing or not numeric; star ledger unchanged");
        return false;
    }
    switch (HandleCode) {
        case 0:
            if (takeStar != 0 && requestSpendStar) requestSpendStar(takeStar);
            return true;
        case 1: {
            // Stored before the request goes out, so a failed write asks for nothing. Widening to
            // long long first keeps the sum from overflowing an int.
            if (!ExeSQL("Update Userinfo set TakeStar = ? where UserSaveID = 1",
                        {static_cast<long long>(takeStar) + Star}))
                return false;
            if (requestSpendStar) requestSpendStar(Star);
            return true;
        }
        case 2:
            // Both columns change in one statement, so their difference holds even if the write is
            // interrupted.
            return ExeSQL("Update Userinfo set GameStar = ?,TakeStar = ? where UserSaveID = 1",
                          {static_cast<long long>(gameStar) - Star, static_cast<long long>(takeStar) - Star});
        default:
            return true;
    }
}
