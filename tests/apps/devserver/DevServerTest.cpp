/*
 * Tests the devserver in-process, over real HTTPS connections, through its login, spending, rank
 * key, promotion list and video paths. The fixture prepares settings with a fixed clock; a test
 * adjusts them, calls Start, then posts forms signed by Sign. A refused form still arrives as a
 * normal HTTP 200 reply whose State is "1", so tests look at the body and, where records matter,
 * at the server's store. Because the clock stands still, the age of a request is decided by the
 * CurrentTime it carries.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "apps/devserver/TestServer.h"
#include "engine/net/HttpRequest.h"

namespace {

using json = nlohmann::json;
using testsupport::TestPki;

constexpr long long kNow = 1767000000;  // the server's clock in these tests

// Builds the digest the server expects: the time modulo 10000, then the request's key, then the
// suffix. For T = 1767000000 the remainder is 0, so a login for dev-1 signs "0dev-1" plus the
// suffix; 299 s earlier it is 9701. The key differs by request: the UID for a login, UID and
// amount for spending, user and word for a rank key.
std::string Sign(long long T, const std::string& key, const std::string& suffix) {
    return devserver::DevServer::Md5Hex(std::to_string(T % 10000) + key + suffix);
}

class DevServerTest : public ::testing::Test {
protected:
    // The server is not started here, so that each test can still change the settings first.
    DevServerTest() {
        settings = testsupport::TestSettings(data.Path(), pki);
        settings.clock = [] { return kNow; };
        settings.videoDir = data.File("videos");
        std::filesystem::create_directories(settings.videoDir);
    }
    // A second call builds the new server before the assignment destroys the old one, so a test
    // that restarts must stop the old one itself.
    void Start() { server = testsupport::StartServer(settings); }

    /// POSTs `form` URL-encoded; the reply body, or nothing when the transfer failed.
    std::optional<std::string> Post(const std::string& path, const engine::net::Form& form,
                                    const std::string& caFile = "") {
        // Each call opens its own connection and verifies the server's certificate, by default
        // against the authority in pki. A failed transfer and a status other than 200 both give
        // nullopt.
        httplib::SSLClient client("127.0.0.1", server->Port());
        client.set_ca_cert_path((caFile.empty() ? pki.files.caFile : caFile).c_str());
        client.enable_server_certificate_verification(true);
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        auto res = client.Post(path.c_str(), engine::net::EncodeForm(form), "application/x-www-form-urlencoded");
        if (!res || res->status != 200) return std::nullopt;
        return res->body;
    }
    json PostJson(const std::string& path, const engine::net::Form& form) {
        auto body = Post(path, form);
        EXPECT_TRUE(body);
        // Parsing with exceptions off turns malformed text into a discarded value. A missing body
        // has already been recorded as a failure and gives a null value.
        return body ? json::parse(*body, nullptr, false) : json();
    }
    // The order of the fields matters: LoginChecksSignatureAndTimeWindow changes them by position,
    // with DeviceName at 0, GameTag at 1, Country at 6, CurrentTime at 7 and MD5 last.
    engine::net::Form LoginForm(const std::string& uid, long long T, const std::string& name = "Test phone") {
        std::string encoded = devserver::DevServer::EncodeBase64(name);
        return {{"DeviceName", encoded},
                {"GameTag", "Vesk"},
                {"GameFrom", "TapTap"},
                {"Age", "-1"},
                {"UID", uid},
                {"DeviceType", "2"},
                {"Country", "DE"},
                {"CurrentTime", std::to_string(T)},
                {"MD5", Sign(T, uid, settings.gameSuffix)}};
    }
    // The amount is part of the signed key, so changing it afterwards invalidates MD5. Bad amounts
    // are signed correctly too, so their refusal comes from the amount itself.
    engine::net::Form SpendForm(const std::string& uid, const std::string& amount, long long T) {
        return {{"UID", uid},
                {"DeviceType", "2"},
                {"SpendStar", amount},
                {"CurrentTime", std::to_string(T)},
                {"MD5", Sign(T, uid + amount, settings.gameSuffix)}};
    }

    // Members are destroyed in reverse order, so the server goes before the folder and
    // certificates it was started with. The constructor also needs pki and data before it can fill
    // settings.
    TestPki pki;
    testsupport::TempDir data;
    devserver::Settings settings;
    std::unique_ptr<devserver::DevServer> server;
};

}  // namespace

TEST_F(DevServerTest, BindsLoopbackAndMakesItsCertificateOnFirstRun) {
    // Uses settings of its own with a new data folder, because those of the fixture are built from
    // the certificates in pki and would not exercise the first run.
    devserver::Settings s;
    s.port = 0;
    s.dataDir = data.File("fresh");
    s.gameSuffix = "kt";
    EXPECT_EQ(s.host, "127.0.0.1") << "local only unless told otherwise";
    auto fresh = testsupport::StartServer(s);
    const devserver::CertificateFiles files = devserver::CertificatesIn(s.dataDir);
    ASSERT_TRUE(std::filesystem::exists(files.caFile));
    ASSERT_TRUE(std::filesystem::exists(files.keyFile));
    EXPECT_EQ(std::filesystem::status(files.keyFile).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    // Keeps the certificate's bytes in memory, to be compared with the file after the restart.
    const std::string firstCert = [&] {
        std::ifstream in(files.certFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    httplib::SSLClient trusting("127.0.0.1", fresh->Port());
    trusting.set_ca_cert_path(files.caFile.c_str());
    trusting.enable_server_certificate_verification(true);
    auto ok = trusting.Post("/getRandKey.php", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(ok) << "a client that trusts ca.pem gets through";
    EXPECT_EQ(json::parse(ok->body)["State"], "1");

    httplib::SSLClient other("127.0.0.1", fresh->Port());
    other.set_ca_cert_path(pki.files.caFile.c_str());
    other.enable_server_certificate_verification(true);
    // The client rejects the certificate during the handshake, so there is no HTTP reply at all
    // and the result is false.
    EXPECT_FALSE(other.Post("/getRandKey.php", "", "application/x-www-form-urlencoded"))
        << "a client trusting another authority is refused";

    // A second run keeps the certificate it made.
    fresh->Stop();
    // The data folder is the same as before, so the server finds the files of its first run there.
    fresh = testsupport::StartServer(s);
    std::ifstream in(files.certFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), firstCert);
}

TEST_F(DevServerTest, LoginChecksSignatureAndTimeWindow) {
    Start();
    struct Case {
        const char* what;
        long long T;
        // Edits the form after it has been signed. An empty function means the form is sent as
        // built; calling one would throw, hence the check in the loop.
        std::function<void(engine::net::Form&)> change;
        const char* state;
    };
    // The 299 s and 301 s cases pin the window on both sides of the clock; exactly 300 s is left
    // open. Cases with a shifted T are signed for that T, so only their age can get them refused.
    // The forged digest flips the lowest bit of its first character, which always makes it a
    // different character.
    const Case cases[] = {
        {"signed now", kNow, {}, "0"},
        {"299 s late, inside the window", kNow - 299, {}, "0"},
        {"299 s early", kNow + 299, {}, "0"},
        {"301 s late: stale", kNow - 301, {}, "1"},
        {"301 s early", kNow + 301, {}, "1"},
        {"forged digest", kNow, [](engine::net::Form& f) { f.back().value[0] ^= 1; }, "1"},
        {"digest over another key", kNow,
         [&](engine::net::Form& f) { f.back().value = Sign(kNow, "someone-else", settings.gameSuffix); }, "1"},
        {"digest with another suffix", kNow, [&](engine::net::Form& f) { f.back().value = Sign(kNow, "dev-1", "zz"); },
         "1"},
        {"no MD5", kNow, [](engine::net::Form& f) { f.pop_back(); }, "1"},
        {"time not a number", kNow, [](engine::net::Form& f) { f[7].value = "12ab"; }, "1"},
        {"no Country", kNow, [](engine::net::Form& f) { f.erase(f.begin() + 6); }, "1"},
        {"name not Base64", kNow, [](engine::net::Form& f) { f[0].value = "**"; }, "1"},
        {"field too long", kNow, [](engine::net::Form& f) { f[1].value = std::string(5000, 'x'); }, "1"},
    };
    for (const Case& c : cases) {
        engine::net::Form form = LoginForm("dev-1", c.T);
        if (c.change) c.change(form);
        json reply = PostJson("/LoginGame.php", form);
        EXPECT_EQ(reply["State"], c.state) << c.what;
    }
    auto player = server->GetStore().PlayerByUid("dev-1");
    ASSERT_TRUE(player);
    // Three of the cases log in successfully, yet the balance is 100: repeated logins do not add
    // to it.
    EXPECT_EQ(player->stars, 100);
}

TEST_F(DevServerTest, SignatureUsesTheTimeModuloWithoutLeadingZeros) {
    // This time leaves 123 modulo 10000, so the signed text starts "123dev-1". Padding to four
    // digits would give "0123dev-1", which the second request signs and is refused for.
    settings.clock = [] { return 1767000123LL; };
    Start();
    const long long T = 1767000123;
    engine::net::Form form = LoginForm("dev-1", T);
    EXPECT_EQ(PostJson("/LoginGame.php", form)["State"], "0");
    form.back().value = devserver::DevServer::Md5Hex("0123dev-1" + settings.gameSuffix);
    EXPECT_EQ(PostJson("/LoginGame.php", form)["State"], "1") << "\"0123\" is not the signed text";
}

TEST_F(DevServerTest, LoginGrantsFromSettingsAndKeepsPlayersAcrossRuns) {
    settings.grantStars = 250;
    settings.showAD = 1;
    Start();
    // The name goes out as Base64 inside the form, and the store must give back the same non-ASCII
    // text.
    json first = PostJson("/LoginGame.php", LoginForm("dev-1", kNow, "Jörg の 手机"));
    ASSERT_EQ(first["State"], "0");
    EXPECT_EQ(first["data"]["HelpStar"], 250);
    EXPECT_EQ(first["data"]["ShowAD"], 1);
    const std::string userId = first["data"]["UserID"];
    EXPECT_NE(userId, "0");
    EXPECT_EQ(server->GetStore().PlayerByUid("dev-1")->deviceName, "Jörg の 手机");

    json other = PostJson("/LoginGame.php", LoginForm("dev-2", kNow));
    EXPECT_NE(other["data"]["UserID"], userId) << "one user per device";

    // Stopping and starting on the same settings shows what is persistent: user and stars come
    // from the database, while ShowAD changes with the new setting.
    server->Stop();
    settings.showAD = 0;
    Start();
    json again = PostJson("/LoginGame.php", LoginForm("dev-1", kNow));
    EXPECT_EQ(again["data"]["UserID"], userId) << "kept in the database";
    EXPECT_EQ(again["data"]["HelpStar"], 250);
    EXPECT_EQ(again["data"]["ShowAD"], 0) << "the flag follows the server's settings";
}

TEST_F(DevServerTest, SpendingIsAcknowledgedForKnownDevicesOnly) {
    Start();
    const std::string userId = PostJson("/LoginGame.php", LoginForm("dev-1", kNow))["data"]["UserID"];

    json ack = PostJson("/GameSpend.php", SpendForm("dev-1", "7", kNow));
    EXPECT_EQ(ack["State"], "0");
    EXPECT_EQ(ack["data"]["UserID"], userId);
    EXPECT_EQ(ack["data"]["SpendStar"], 7);
    auto player = server->GetStore().PlayerByUid("dev-1");
    // 100 stars less the 7 spent leaves 93. The next login reports this balance and does not grant
    // the stars again.
    EXPECT_EQ(player->stars, 93);
    EXPECT_EQ(player->spent, 7);
    EXPECT_EQ(PostJson("/LoginGame.php", LoginForm("dev-1", kNow))["data"]["HelpStar"], 93);

    // State is "0" even for an unknown device, so only the UserID of "0" tells the caller that
    // nothing was booked.
    json unknown = PostJson("/GameSpend.php", SpendForm("nobody", "5", kNow));
    EXPECT_EQ(unknown["State"], "0");
    EXPECT_EQ(unknown["data"]["UserID"], "0") << "an unknown device acknowledges nothing";

    // Zero, a negative number, text, and a value too large for 32 bits.
    for (const char* bad : {"0", "-3", "x", "99999999999"}) {
        EXPECT_EQ(PostJson("/GameSpend.php", SpendForm("dev-1", bad, kNow))["State"], "1") << bad;
    }
    engine::net::Form forged = SpendForm("dev-1", "5", kNow);
    // Index 2 is SpendStar. MD5 still covers "dev-15", while the server now has to check
    // "dev-150".
    forged[2].value = "50";  // the amount changed after signing
    EXPECT_EQ(PostJson("/GameSpend.php", forged)["State"], "1");
    EXPECT_EQ(PostJson("/GameSpend.php", SpendForm("dev-1", "5", kNow - 3600))["State"], "1") << "stale";
    // Only the first spend of 7 counts. The unknown device, the four bad amounts, the forged form
    // and the stale one leave no record for this player.
    EXPECT_EQ(server->GetStore().SpendCount(std::stoll(userId)), 1) << "refused requests record nothing";
    EXPECT_EQ(server->GetStore().PlayerByUid("dev-1")->stars, 93);
}

TEST_F(DevServerTest, RankKeyIsPlainTextForKnownPlayers) {
    Start();
    const std::string userId = PostJson("/LoginGame.php", LoginForm("dev-1", kNow))["data"]["UserID"];
    // Returns the raw body because the two outcomes differ in format: a granted key is bare text,
    // a refusal is JSON.
    auto rank = [&](const std::string& user, const std::string& word, const std::string& suffix) {
        return Post("/getRandKey.php", {{"UserID", user},
                                        {"DeviceType", "2"},
                                        {"RandWord", word},
                                        {"CurrentTime", std::to_string(kNow)},
                                        {"MD5", Sign(kNow, user + word, suffix)}});
    };
    auto key = rank(userId, "hello", settings.gameSuffix);
    ASSERT_TRUE(key);
    // The key is 32 lower-case hexadecimal digits.
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos) << *key;
    EXPECT_NE(rank(userId, "hello", settings.gameSuffix), key) << "a new key each time";
    EXPECT_EQ(json::parse(*rank("424242", "hello", settings.gameSuffix))["State"], "1") << "unknown player";
    EXPECT_EQ(json::parse(*rank(userId, "hello", "zz"))["State"], "1") << "forged";
}

TEST_F(DevServerTest, PromotionListIsBase64JsonOfTheVideos) {
    // Four files go in and two come out: notes.txt has the wrong extension and .hidden.mp4 starts
    // with a dot. The list must begin with alpha although beta is written first.
    for (const char* name : {"beta.mp4", "alpha.mp4", "notes.txt", ".hidden.mp4"}) {
        std::ofstream(settings.videoDir + "/" + name) << "video " << name;
    }
    Start();
    // Decodes before parsing, for refusals as well as lists, since this path wraps both in Base64.
    auto promo = [&](long long T, const std::string& suffix) {
        auto body = Post("/self/gameSelf.php",
                         {{"CurrentTime", std::to_string(T)}, {"GameID", "Fight"}, {"MD5", Sign(T, "", suffix)}});
        EXPECT_TRUE(body);
        std::string decoded;
        EXPECT_TRUE(body && devserver::DevServer::DecodeBase64(*body, decoded)) << "always Base64";
        return json::parse(decoded, nullptr, false);
    };
    json list = promo(kNow, settings.promoSuffix);
    ASSERT_EQ(list["State"], "0");
    ASSERT_EQ(list["data"].size(), 2u) << "mp4 files with plain names only";
    EXPECT_EQ(list["data"][0]["GameName"], "alpha");
    for (const char* member : {"ADWord", "PackageID", "iOSID", "iOSIDChina"}) {
        EXPECT_TRUE(list["data"][0].contains(member)) << member;
    }
    const std::string url = list["data"][1]["URL"];
    // BaseUrl already ends in a slash, so the path is appended without one.
    EXPECT_EQ(url, server->BaseUrl() + "self/video/beta.mp4");

    EXPECT_EQ(promo(kNow, settings.gameSuffix)["State"], "1") << "the game's suffix does not sign promotion requests";
    EXPECT_EQ(promo(kNow - 1000, settings.promoSuffix)["State"], "1") << "stale";
}

TEST_F(DevServerTest, ServesVideoFilesByPlainNameOnly) {
    std::ofstream(settings.videoDir + "/clip.mp4") << "mp4 bytes";
    // This file really exists one level above the video folder, so a 404 for the paths that climb
    // to it cannot be put down to a missing file.
    std::ofstream(data.File("secret.mp4")) << "outside the folder";
    Start();
    httplib::SSLClient client("127.0.0.1", server->Port());
    client.set_ca_cert_path(pki.files.caFile.c_str());
    client.enable_server_certificate_verification(true);
    auto ok = client.Get("/self/video/clip.mp4");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "mp4 bytes");
    for (const char* path : {"/self/video/missing.mp4", "/self/video/..%2Fsecret.mp4", "/self/video/../secret.mp4",
                             "/self/video/.hidden", "/self/video/a%20b.mp4"}) {
        auto res = client.Get(path);
        // The server has to answer each bad path with a proper 404; a dropped connection would
        // fail here.
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}
