#pragma once

#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace devserver {

/// One player as the server keeps it.
struct Player {
    long long userId = 0;  ///< 1 and up; 0 never names a player
    std::string uid;       ///< the device's identifier
    std::string deviceName;
    std::string gameTag;
    std::string gameFrom;
    std::string deviceType;
    std::string country;
    int age = 0;
    long long stars = 0;  ///< balance: granted minus acknowledged spending
    int showAD = 0;
    long long spent = 0;  ///< sum of acknowledged spending
};

/// What a login brings in about the device.
struct LoginInfo {
    std::string uid, deviceName, gameTag, gameFrom, deviceType, country;
    int age = 0;
};

/// The server's SQLite file: players, their spending and the rank keys handed out. Safe to call from
/// the server's worker threads (one lock around the one connection).
class Store {
public:
    ~Store();
    /// Opens (and on first use creates) the database at `path`; false with `error` when it cannot.
    bool Open(const std::string& path, std::string& error);

    /// The player with `uid`, made with `grantStars` and `showAD` when new; the device facts are updated.
    std::optional<Player> Login(const LoginInfo& info, long long grantStars, int showAD, long long now);
    /// Records `amount` spent by the player with `uid`: its userId, or nothing for an unknown device.
    std::optional<long long> Spend(const std::string& uid, long long amount, long long now);
    /// A new rank key for `userId` and `word`, or nothing for an unknown player.
    std::optional<std::string> RankKey(long long userId, const std::string& word);

    std::optional<Player> PlayerByUid(const std::string& uid);
    /// Spending rows recorded for the player.
    int SpendCount(long long userId);

private:
    bool Exec(const char* sql);
    std::optional<Player> PlayerByUidLocked(const std::string& uid);
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace devserver
