/*
 * Keeps players, their spending and their rank keys in one SQLite connection. Every operation from
 * Open to SpendCount holds mutex_ for its whole length, so a read and the writes that depend on it
 * can't interleave with another thread's. Parameterised statements pass through Prepare, which
 * binds the values to a statement used once and then finalised. Login and Spend look players up
 * with PlayerByUidLocked, because calling PlayerByUid would lock the non-recursive mutex a second
 * time. Open has to succeed before the other operations are used.
 */
#include "apps/devserver/Store.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <memory>
#include <variant>
#include <vector>

namespace devserver {
namespace {

using Value = std::variant<long long, std::string>;

// Finalises a statement on every way out of a function, early returns included; sqlite3_close
// refuses a connection that still has unfinalised statements.
struct StmtFree {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFree>;

// Gives null when the SQL doesn't compile, so callers test the result before stepping it.
// Parameters match the question marks by position, and the variant's type picks an integer or a
// text binding.
Stmt Prepare(sqlite3* db, const char* sql, const std::vector<Value>& params) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return nullptr;
    Stmt s(raw);
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] is bound at 1.
        const int at = static_cast<int>(i) + 1;
        if (auto* n = std::get_if<long long>(&params[i])) {
            sqlite3_bind_int64(raw, at, *n);
        } else {
            const std::string& t = std::get<std::string>(params[i]);
            // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporary vectors that are
            // gone by the time the statement is stepped.
            sqlite3_bind_text(raw, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    return s;
}

// For statements that yield no rows: a returned row counts as failure. An UPDATE that matches
// nothing still ends in SQLITE_DONE and gives true.
bool Run(sqlite3* db, const char* sql, const std::vector<Value>& params) {
    Stmt s = Prepare(db, sql, params);
    return s && sqlite3_step(s.get()) == SQLITE_DONE;
}

// A NULL column reads as an empty string. The byte count is asked for after the text, so it
// measures the UTF-8 form just fetched.
std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, column))) : "";
}

}  // namespace

Store::~Store() {
    // A failed sqlite3_open can still leave a handle, which has to be closed as well.
    if (db_) sqlite3_close(db_);
}

// Takes no lock itself; both callers, Open and Spend, already hold mutex_.
bool Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Store::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    // Waits up to two seconds for a lock held by another connection to the file before a statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Existing tables and their rows stay as they are. The chain stops at the first failure, so
    // the message below belongs to that statement. Login's ON CONFLICT(UID) depends on the UNIQUE
    // constraint here.
    const bool ok =
        Exec(
            "CREATE TABLE IF NOT EXISTS players (UserID INTEGER PRIMARY KEY AUTOINCREMENT, UID TEXT UNIQUE NOT NULL, "
            "DeviceName TEXT, GameTag TEXT, GameFrom TEXT, Age INTEGER, DeviceType TEXT, Country TEXT, "
            "Stars INTEGER NOT NULL, ShowAD INTEGER NOT NULL, LastLogin INTEGER);") &&
        Exec(
            "CREATE TABLE IF NOT EXISTS spending (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER NOT NULL, "
            "Amount INTEGER NOT NULL, Time INTEGER);") &&
        Exec(
            "CREATE TABLE IF NOT EXISTS rankkeys (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserID INTEGER NOT NULL, "
            "RandWord TEXT, RankKey TEXT NOT NULL);");
    if (!ok) error = std::string("cannot create the tables: ") + sqlite3_errmsg(db_);
    return ok;
}

// The caller must hold mutex_. The sum over no spending rows is NULL, which coalesce turns into 0.
std::optional<Player> Store::PlayerByUidLocked(const std::string& uid) {
    Stmt s = Prepare(db_,
                     "SELECT UserID, UID, DeviceName, GameTag, GameFrom, Age, DeviceType, Country, Stars, ShowAD, "
                     "(SELECT coalesce(sum(Amount), 0) FROM spending WHERE spending.UserID = players.UserID) "
                     "FROM players WHERE UID = ?",
                     {uid});
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
    Player p;
    // Column numbers follow the order of the SELECT list, so the two must change together.
    p.userId = sqlite3_column_int64(s.get(), 0);
    p.uid = Text(s.get(), 1);
    p.deviceName = Text(s.get(), 2);
    p.gameTag = Text(s.get(), 3);
    p.gameFrom = Text(s.get(), 4);
    p.age = sqlite3_column_int(s.get(), 5);
    p.deviceType = Text(s.get(), 6);
    p.country = Text(s.get(), 7);
    p.stars = sqlite3_column_int64(s.get(), 8);
    p.showAD = sqlite3_column_int(s.get(), 9);
    p.spent = sqlite3_column_int64(s.get(), 10);
    return p;
}

std::optional<Player> Store::PlayerByUid(const std::string& uid) {
    std::lock_guard lock(mutex_);
    return PlayerByUidLocked(uid);
}

// The insert acts only for a new UID, and the update then fills in the device facts for new and
// known players alike. It leaves Stars out: with a grant of 100, a player who is down to 40 still
// has 40 after logging in again.
std::optional<Player> Store::Login(const LoginInfo& info, long long grantStars, int showAD, long long now) {
    std::lock_guard lock(mutex_);
    // A new device gets the grant; a known one keeps its balance. The ads flag follows the settings.
    bool ok = Run(db_, "INSERT INTO players (UID, Stars, ShowAD) VALUES (?, ?, ?) ON CONFLICT(UID) DO NOTHING",
                  {info.uid, grantStars, static_cast<long long>(showAD)}) &&
              Run(db_,
                  "UPDATE players SET DeviceName = ?, GameTag = ?, GameFrom = ?, Age = ?, DeviceType = ?, Country = ?, "
                  "ShowAD = ?, LastLogin = ? WHERE UID = ?",
                  {info.deviceName, info.gameTag, info.gameFrom, static_cast<long long>(info.age), info.deviceType,
                   info.country, static_cast<long long>(showAD), now, info.uid});
    if (!ok) return std::nullopt;
    return PlayerByUidLocked(info.uid);
}

std::optional<long long> Store::Spend(const std::string& uid, long long amount, long long now) {
    std::lock_guard lock(mutex_);
    std::optional<Player> p = PlayerByUidLocked(uid);
    if (!p) return std::nullopt;
    // The spending row and the new balance belong together, so a failed update rolls the row back
    // too.
    if (!Exec("BEGIN")) return std::nullopt;
    // The full amount is recorded although the balance stops at 0: spending 50 with 30 stars left
    // leaves Stars at 0 and raises the spent total by 50.
    bool ok = Run(db_, "INSERT INTO spending (UserID, Amount, Time) VALUES (?, ?, ?)", {p->userId, amount, now}) &&
              Run(db_, "UPDATE players SET Stars = max(0, Stars - ?) WHERE UserID = ?", {amount, p->userId});
    Exec(ok ? "COMMIT" : "ROLLBACK");
    if (!ok) return std::nullopt;
    return p->userId;
}

std::optional<std::string> Store::RankKey(long long userId, const std::string& word) {
    std::lock_guard lock(mutex_);
    Stmt s = Prepare(db_, "SELECT count(*) FROM players WHERE UserID = ?", {userId});
    // count(*) yields a row even for an unknown player, so the zero is what has to be tested.
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_int(s.get(), 0) == 0) return std::nullopt;
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
    static const char* kHex = "0123456789abcdef";
    std::string key;
    // High half first, two digits a byte: 0xA7 becomes "a7", and 16 bytes make a key of 32 digits.
    // The word doesn't enter into the key; it is stored beside it, and asking again with the same
    // word adds another row with a fresh key.
    for (unsigned char b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    if (!Run(db_, "INSERT INTO rankkeys (UserID, RandWord, RankKey) VALUES (?, ?, ?)", {userId, word, key}))
        return std::nullopt;
    return key;
}

// An unknown player, one without spending and a failed query all give 0.
int Store::SpendCount(long long userId) {
    std::lock_guard lock(mutex_);
    Stmt s = Prepare(db_, "SELECT count(*) FROM spending WHERE UserID = ?", {userId});
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
}

}  // namespace devserver
