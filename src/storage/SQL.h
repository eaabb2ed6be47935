#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"

/// The game's local store: one SQLite file "Type.fy" in the data folder with the key/value table
/// KeyDic and the one-row player table Userinfo. Every operation opens its own connection, runs
/// synchronously and calls its callback before it returns. Outside values are always bound
/// parameters. A failing statement is logged and reported by a false result; its callback is not
/// called.
class SQL : public engine::Component {
public:
    /// A result row: column name as the statement names it -> text form of the value (NULL: "").
    using Row = std::map<std::string, std::string>;
    using Rows = std::vector<Row>;
    /// A bound parameter: NULL, an integer or a text.
    using Value = std::variant<std::monostate, long long, std::string>;

    static constexpr const char* kFileName = "Type.fy";
    static constexpr const char* kCreateKeyDic =
        "CREATE TABLE KeyDic ( ID INTEGER PRIMARY KEY AUTOINCREMENT,Key VARCHAR(512),ValueA VARCHAR(512),ValueB "
        "VARCHAR(512));";
    static constexpr const char* kCreateUserinfo =
        "CREATE TABLE Userinfo ( UserSaveID INT PRIMARY KEY,UserID int,ShowAD int ,GameStar int, TakeStar int);";

    void Awake() override;

    /// Checks the file (quick check, the tables' columns) and creates the missing tables with the player
    /// row in one transaction; adds a missing player row. A file that is not a database, is damaged or
    /// has other columns is moved aside and a fresh one made. Waits longer once for a locked file.
    bool InitSQL();
    /// Calls `call(ValueA, ValueB)` of the first row with `key`, or ("", "") when there is none.
    bool GetValue(const std::string& key, const std::function<void(std::string, std::string)>& call);
    /// Stores value[0] as ValueA and, unless `value` has one element, value[1] as ValueB.
    bool SetValue(const std::string& key, const std::vector<std::string>& value);
    /// Calls `callBack(max(0, GameStar - TakeStar), ShowAD)`, or (100, 1) when the row is missing.
    bool GetPlayerStar(const std::function<void(int, int)>& callBack);
    /// Writes what a login reply granted.
    bool SaveServerStar(int Star, int ShowAD, int UserID);
    /// The star ledger: 0 resends pending spending, 1 spends `Star`, 2 applies an acknowledgement.
    bool ToHandleStar(int HandleCode, int Star);

    /// Sends a spend report to the game server (the server client plugs itself in here).
    std::function<void(int)> requestSpendStar;

    /// Runs one statement on a fresh connection; `callBack` gets every row (one empty row for none).
    bool ExeSQL(const std::string& sql, const std::vector<Value>& params = {},
                const std::function<void(Rows&)>& callBack = {});

    /// Runs the statements in one transaction on one connection: all of them take effect or none.
    bool ExeTransaction(const std::vector<std::string>& statements);

    /// How long a statement waits for another process's lock, in milliseconds.
    int busyTimeoutMs = 1000;
    /// The longer wait of a start-up that finds the file locked, in milliseconds.
    int patientBusyMs = 5000;
    /// The last failure was another process's lock (busy or locked), not a missing or bad record.
    bool BusyFailure() const;
    /// The file stayed locked through the start-up's longer wait.
    bool InitBusy() const { return initBusy_; }

    /// Full path of the database file.
    static std::string DatabasePath();
    /// The text of the last failure ("" after a success).
    const std::string& LastError() const { return lastError_; }

private:
    bool RunInit();
    bool Fail(int code, const std::string& why);
    bool initBusy_ = false;
    std::string lastError_;
    int lastCode_ = 0;
};
