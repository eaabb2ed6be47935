#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/devserver/Store.h"

namespace devserver {

/// One promoted game in the promotion list.
struct PromoGame {
    std::string GameName, ADWord, PackageID, iOSID, iOSIDChina;
    std::string video;  ///< file name in the video folder
};

/// What the server is told to be.
struct Settings {
    std::string host = "127.0.0.1";  ///< address to bind; local only unless told otherwise
    int port = 8765;                 ///< 0: a free port (see DevServer::Port)
    std::string dataDir;             ///< database "devserver.db" and, unless given, the certificates
    std::string certFile, keyFile;   ///< server certificate and key; when both are empty, dataDir's (made when missing)
    std::string videoDir;            ///< mp4 files served under "/self/video/"
    std::string gameSuffix;          ///< signing suffix of the game protocol
    std::string promoSuffix;         ///< signing suffix of the promotion protocol
    long long grantStars = 100;      ///< stars a new player is granted
    int showAD = 1;                  ///< ads flag every login reports
    long long windowSeconds = 300;   ///< how far "CurrentTime" may lie from the server's clock
    std::function<long long()> clock;  ///< the local wall clock in seconds; empty: the system's
    std::vector<PromoGame> games;      ///< the promotion list; empty: one entry per video in videoDir
};

/// One request as it arrived: its path and its form fields in the order sent.
struct Recorded {
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
};

/// The reference server for local play and tests: the game protocol ("LoginGame.php", "GameSpend.php",
/// "getRandKey.php" at the root) and the promotion protocol ("/self/gameSelf.php" and the videos under
/// "/self/video/") over HTTPS. Every signed request is checked (signature and time window); a forged or
/// stale one gets "State" "1". Runs on its own threads (cpp-httplib's) between Start and Stop.
class DevServer {
public:
    explicit DevServer(Settings settings);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    /// Binds and starts serving; false with `error` (certificate, database or address trouble).
    bool Start(std::string& error);
    void Stop();
    int Port() const { return port_; }
    /// "https://HOST:PORT/".
    std::string BaseUrl() const;
    const Settings& GetSettings() const { return settings_; }
    Store& GetStore() { return store_; }
    /// The requests received so far, the latest 1000 (copy).
    std::vector<Recorded> Requests() const;
    /// The promotion list: the settings' games, else one per video in the video folder (sorted).
    std::vector<PromoGame> PromoGames() const;

    /// The MD5 of the text, 32 lowercase hexadecimal digits.
    static std::string Md5Hex(const std::string& text);
    /// Decodes padded standard Base64; false when it is not.
    static bool DecodeBase64(const std::string& text, std::string& out);
    static std::string EncodeBase64(const std::string& bytes);
    /// Splits a URL-encoded form into its fields, in order.
    static std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);

    struct Impl;

private:
    Settings settings_;
    Store store_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex recordMutex_;
    std::vector<Recorded> requests_;
};

}  // namespace devserver
