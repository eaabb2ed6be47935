/*
 * Answers a game's login, star-spending, rank-key and promotion requests over HTTPS, and serves
 * the video files the promotions link to. Each POST passes through a shared wrapper that parses,
 * records and size-checks the form; the route's handler then checks signature and time before it
 * touches the store. Start prepares certificates and store, registers the routes, binds the port
 * and leaves listening to a thread, which Stop ends and joins. The list of recorded requests is
 * shared between handler threads and callers under recordMutex_.
 */
#include "apps/devserver/DevServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include "apps/devserver/Certificates.h"

namespace devserver {
namespace {

using json = nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr size_t kMaxField = 2048;               // longer field values are refused
constexpr size_t kMaxBody = 64 * 1024;           // a form larger than this is refused
constexpr std::uintmax_t kMaxVideo = 64u << 20;  // a video file larger than this is not served
constexpr size_t kMaxRecorded = 1000;            // requests kept for Requests()

// Seconds since 1970 shifted by the local UTC offset: at UTC+2 the result is 7200 more than
// time(). With this default clock a client has to send its local wall time as CurrentTime, or the
// time window refuses it.
long long SystemLocalClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<long long>(now) + local.tm_gmtoff;
}

// Returns null for an absent field, which is not the same as an empty one; of duplicates the first
// wins. The pointer reaches into `fields` and lives no longer than they do.
const std::string* Field(const Fields& fields, const char* name) {
    for (const auto& [k, v] : fields) {
        if (k == name) return &v;
    }
    return nullptr;
}

// The whole text must be a number: "12x", "+5", " 5" and values that overflow are refused. `out`
// may have changed even then ("12x" leaves 12), so use it only after true.
bool ParseLong(const std::string& text, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// Keeps a name to a single path component: no slash passes, nor a leading dot, nor ".." anywhere,
// so even "a..mp4" is refused.
bool SafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

void Reply(httplib::Response& res, const json& body) { res.set_content(body.dump(), "application/json"); }

// The HTTP status is left alone; a client learns of the refusal from State "1".
void Refuse(httplib::Response& res, const std::string& why) { Reply(res, json{{"State", "1"}, {"msg", why}}); }

}  // namespace

// `server` stays null until Start gets as far as making it, so Stop has to test for that.
struct DevServer::Impl {
    std::unique_ptr<httplib::SSLServer> server;
};

DevServer::DevServer(Settings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    if (!settings_.clock) settings_.clock = SystemLocalClock;
}

// Stop must run before the members go: destroying a thread that is still joinable ends the
// process, and the handlers use `this`.
DevServer::~DevServer() { Stop(); }

std::string DevServer::BaseUrl() const {
    const std::string host = settings_.host == "0.0.0.0" ? "127.0.0.1" : settings_.host;
    return "https://" + host + ":" + std::to_string(port_) + "/";
}

// Hands out a copy made under the lock, so the caller can read it while handlers go on recording.
std::vector<Recorded> DevServer::Requests() const {
    std::lock_guard lock(recordMutex_);
    return requests_;
}

// Gives 32 lower-case digits, high half of each byte first (0x3f becomes "3f"). The signature
// check compares exact characters, so a client must send lower case too.
std::string DevServer::Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// Strict decoding: the length must be a multiple of four and `out` is untouched on failure. The
// characters are checked here because EVP_DecodeBlock itself trims white space at the ends, which
// would upset the length arithmetic below.
bool DevServer::DecodeBase64(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // Padding may fill only the last two places, and the first of them only if another '='
        // follows: "QQ==" passes, "QQ=A" and "Q=Q=" do not.
        const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alpha && !pad) return false;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives n = 3, two of them padding, so
    // one byte, "A", remains. The empty test guards back(), which needs at least one character.
    size_t padding = text.empty() ? 0 : (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    bytes.resize(static_cast<size_t>(n) - padding);
    out = std::move(bytes);
    return true;
}

std::string DevServer::EncodeBase64(const std::string& bytes) {
    // Every started group of three bytes becomes four characters, and EVP_EncodeBlock adds a
    // terminating zero: one byte needs 4 + 1 places, and the resize below drops the last.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Keeps the fields in order, duplicates included. "a=1&b" gives a = "1" and b = ""; "k=x=y" splits
// at the first '=' only. A trailing '&' adds a field with an empty name, and an empty body gives
// no fields.
Fields DevServer::ParseForm(const std::string& body) {
    Fields fields;
    size_t at = 0;
    while (at <= body.size() && !body.empty()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(at, end - at);
        const size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        // Decoding follows splitting, so an escaped "%26" in a value does not cut it in two. A
        // bare '+' turns into a space, so Base64 text must send its '+' as "%2B".
        fields.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
        at = end + 1;
    }
    return fields;
}

// Returns true only after the port is bound; on false `error` says which step failed. The routes
// are registered before listening starts, so no request meets a half-built server.
bool DevServer::Start(std::string& error) {
    // A client that hangs up mid-reply must not end the process that hosts the server (TLS writes use write()).
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code ec;
    if (settings_.dataDir.empty()) {
        error = "no data folder";
        return false;
    }
    std::filesystem::create_directories(settings_.dataDir, ec);
    std::string certFile = settings_.certFile, keyFile = settings_.keyFile;
    // Setting either path turns generation off, so a caller with its own certificate gives both.
    if (certFile.empty() && keyFile.empty()) {
        const CertificateFiles files = CertificatesIn(settings_.dataDir);
        certFile = files.certFile;
        keyFile = files.keyFile;
        // First run: a certificate authority of our own and a certificate for 127.0.0.1.
        if (!std::filesystem::exists(certFile) || !std::filesystem::exists(keyFile)) {
            // Existing files are reused from run to run, so clients can keep trusting the same
            // ca.pem; if either file is missing, all three are made anew.
            if (!MakeCertificates(settings_.dataDir, error)) return false;
        }
    }
    if (!store_.Open(settings_.dataDir + "/devserver.db", error)) return false;
    impl_->server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    httplib::SSLServer& server = *impl_->server;
    // The constructor cannot return an error; a certificate or key that fails to load shows up
    // here.
    if (!server.is_valid()) {
        error = "cannot use the certificate " + certFile + " with the key " + keyFile;
        return false;
    }
    server.set_payload_max_length(kMaxBody);
    // Idle connections close soon, so that stopping never waits long for a client that keeps one open.
    server.set_keep_alive_timeout(1);

    // Every form request: recorded, its fields checked for size, then handled.
    auto form = [this](auto handle) {
        // `handle` is captured by value because the routes outlive this call of Start.
        return [this, handle](const httplib::Request& req, httplib::Response& res) {
            Fields fields = ParseForm(req.body);
            {
                // Requests are handled on several threads. The lock covers only the recording and
                // is released before the handler runs, so requests do not wait for each other's
                // work.
                std::lock_guard lock(recordMutex_);
                // A long local session keeps the latest requests only.
                if (requests_.size() >= kMaxRecorded) requests_.erase(requests_.begin());
                // Recorded before any check, so refused requests appear in Requests() as well.
                requests_.push_back({req.path, fields});
            }
            for (const auto& [k, v] : fields) {
                if (k.size() > 64 || v.size() > kMaxField) return Refuse(res, "field too long");
            }
            handle(fields, res);
        };
    };
    // The signature and the time window of a request whose key is `key`.
    auto signedOk = [this](const Fields& fields, const std::string& key, const std::string& suffix,
                           httplib::Response& res) {
        // On failure this lambda has already written the refusal into `res`, so a handler just
        // returns.
        const std::string* timeText = Field(fields, "CurrentTime");
        const std::string* md5 = Field(fields, "MD5");
        long long T = 0;
        if (!timeText || !md5 || !ParseLong(*timeText, T) || T < 0) {
            Refuse(res, "unsigned");
            return false;
        }
        // The remainder is written without leading zeros: T = 1700000123 gives 123, so for key
        // "abc" the hashed text is "123abc" followed by the suffix.
        const std::string expected = Md5Hex(std::to_string(T % 10000) + key + suffix);
        // The sizes are compared first because CRYPTO_memcmp reads the given number of bytes from
        // both sides; its running time does not depend on where they differ.
        if (md5->size() != expected.size() || CRYPTO_memcmp(md5->data(), expected.data(), expected.size()) != 0) {
            Refuse(res, "forged");
            return false;
        }
        // Both ends are included: with now = 1000 and a window of 300, times from 700 to 1300
        // pass. "stale" therefore means a correctly signed request with the wrong time.
        const long long now = settings_.clock();
        if (T < now - settings_.windowSeconds || T > now + settings_.windowSeconds) {
            Refuse(res, "stale");
            return false;
        }
        return true;
    };

    server.Post("/LoginGame.php", form([this, signedOk](const Fields& f, httplib::Response& res) {
                    const char* names[] = {"DeviceName", "GameTag", "GameFrom", "Age", "UID", "DeviceType", "Country"};
                    // This loop has to come first: the code below dereferences Field() for these
                    // names without testing for null.
                    for (const char* n : names) {
                        if (!Field(f, n)) return Refuse(res, std::string("missing ") + n);
                    }
                    LoginInfo info;
                    info.uid = *Field(f, "UID");
                    if (info.uid.empty()) return Refuse(res, "empty UID");
                    if (!signedOk(f, info.uid, settings_.gameSuffix, res)) return;
                    long long age = 0;
                    if (!ParseLong(*Field(f, "Age"), age) || age < -1 || age > 200) return Refuse(res, "bad Age");
                    if (!DecodeBase64(*Field(f, "DeviceName"), info.deviceName)) return Refuse(res, "bad DeviceName");
                    info.age = static_cast<int>(age);
                    info.gameTag = *Field(f, "GameTag");
                    info.gameFrom = *Field(f, "GameFrom");
                    info.deviceType = *Field(f, "DeviceType");
                    info.country = *Field(f, "Country");
                    auto player = store_.Login(info, settings_.grantStars, settings_.showAD, settings_.clock());
                    if (!player) return Refuse(res, "database");
                    Reply(res, json{{"State", "0"},
                                    {"data",
                                     {{"UserID", std::to_string(player->userId)},
                                      {"HelpStar", player->stars},
                                      {"ShowAD", player->showAD}}}});
                }));

    server.Post(
        "/GameSpend.php", form([this, signedOk](const Fields& f, httplib::Response& res) {
            const std::string* uid = Field(f, "UID");
            const std::string* amountText = Field(f, "SpendStar");
            if (!uid || !amountText || !Field(f, "DeviceType")) return Refuse(res, "missing field");
            // The amount is signed as the text that was sent, not as the parsed number, so "007"
            // must be signed as "007".
            if (!signedOk(f, *uid + *amountText, settings_.gameSuffix, res)) return;
            long long amount = 0;
            // Zero and negative amounts never reach the store.
            if (!ParseLong(*amountText, amount) || amount < 1 || amount > 1000000) return Refuse(res, "bad SpendStar");
            auto userId = store_.Spend(*uid, amount, settings_.clock());
            // An unknown device is acknowledged as user "0": nothing is taken.
            Reply(res,
                  json{{"State", "0"},
                       {"data", {{"UserID", std::to_string(userId.value_or(0))}, {"SpendStar", userId ? amount : 0}}}});
        }));

    server.Post("/getRandKey.php", form([this, signedOk](const Fields& f, httplib::Response& res) {
                    const std::string* userText = Field(f, "UserID");
                    const std::string* word = Field(f, "RandWord");
                    if (!userText || !word || !Field(f, "DeviceType")) return Refuse(res, "missing field");
                    if (!signedOk(f, *userText + *word, settings_.gameSuffix, res)) return;
                    long long userId = 0;
                    if (!ParseLong(*userText, userId)) return Refuse(res, "bad UserID");
                    auto key = store_.RankKey(userId, *word);
                    if (!key) return Refuse(res, "unknown player");
                    // Success is the bare key as plain text, while a refusal is JSON.
                    res.set_content(*key, "text/plain");
                }));

    server.Post("/self/gameSelf.php", form([this, signedOk](const Fields& f, httplib::Response& res) {
                    // Takes signedOk's plain JSON refusal and is then dropped, so the client gets
                    // the Base64 answer without the reason.
                    httplib::Response check;
                    if (!Field(f, "GameID") || !signedOk(f, "", settings_.promoSuffix, check)) {
                        // The promotion protocol answers in Base64 even when it refuses.
                        res.set_content(EncodeBase64(json{{"State", "1"}}.dump()), "text/plain");
                        return;
                    }
                    // Made an array explicitly, so that having no games gives [] and not null.
                    json data = json::array();
                    // The list is built anew for each request, so a video added to the folder
                    // shows up without a restart.
                    for (const PromoGame& g : PromoGames()) {
                        data.push_back({{"GameName", g.GameName},
                                        {"ADWord", g.ADWord},
                                        {"URL", BaseUrl() + "self/video/" + g.video},
                                        {"PackageID", g.PackageID},
                                        {"iOSID", g.iOSID},
                                        {"iOSIDChina", g.iOSIDChina}});
                    }
                    res.set_content(EncodeBase64(json{{"State", "0"}, {"data", data}}.dump()), "text/plain");
                }));

    server.Get(R"(/self/video/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const std::string path = settings_.videoDir + "/" + name;
        std::error_code fileError;
        const bool mp4 = name.size() > 4 && name.compare(name.size() - 4, 4, ".mp4") == 0;
        // The name is checked before the disk is touched. The error_code overloads do not throw,
        // and a failing file_size returns the largest value, which counts as too big; every
        // failure ends in the same 404.
        if (settings_.videoDir.empty() || !SafeFileName(name) || !mp4 ||
            !std::filesystem::is_regular_file(path, fileError) ||
            std::filesystem::file_size(path, fileError) > kMaxVideo) {
            res.status = 404;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // The whole file is held in memory for the reply, which is what kMaxVideo bounds.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.set_content(std::move(bytes), "video/mp4");
    });

    if (settings_.port == 0) {
        // Port 0 lets the system pick a free port; it is kept for BaseUrl.
        port_ = server.bind_to_any_port(settings_.host);
        if (port_ <= 0) {
            error = "cannot bind " + settings_.host;
            return false;
        }
    } else if (!server.bind_to_port(settings_.host, settings_.port)) {
        error = "cannot bind " + settings_.host + ":" + std::to_string(settings_.port);
        return false;
    } else {
        port_ = settings_.port;
    }
    // Binding was done on the caller's thread so that Start can report its failure; only the
    // accept loop runs here. The thread refers to the server held by impl_, so it must be joined
    // before that goes.
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // Waits up to 200 × 10 ms = 2 s for the loop to come up, so that a Stop right after Start
    // finds a running server.
    for (int i = 0; i < 200 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

// Configured games win outright; otherwise one entry is made up per video file. No folder, or one
// that cannot be read, gives an empty list.
std::vector<PromoGame> DevServer::PromoGames() const {
    if (!settings_.games.empty()) return settings_.games;
    std::vector<PromoGame> games;
    std::error_code ec;
    if (settings_.videoDir.empty()) return games;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settings_.videoDir, ec)) {
        const std::string name = entry.path().filename().string();
        // Applies the name rules of the video route, so a listed file is not refused there for its
        // name.
        if (entry.is_regular_file() && SafeFileName(name) && entry.path().extension() == ".mp4") names.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the answer the same from call to call.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Cuts at the first dot and keeps only letters and digits, lower-cased, for the package:
        // "Star-Run2.v1.mp4" has the stem "Star-Run2" and a package ending in "starrun2". The full
        // file name is kept for the link.
        const std::string stem = name.substr(0, name.find('.'));
        std::string package = "com.counterpose.demo.";
        for (char c : stem) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) package += c;
            if (c >= 'A' && c <= 'Z') package += static_cast<char>(c - 'A' + 'a');
        }
        games.push_back({stem, "Play " + stem, package, "", "", name});
    }
    return games;
}

// Stopping makes the accept loop return, which the join then waits for; the other order would wait
// forever. Before Start, or on a second call, there is no thread to join.
void DevServer::Stop() {
    if (impl_ && impl_->server) impl_->server->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace devserver
