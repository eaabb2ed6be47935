/*
 * Runs the hub scene with its Web component over HTTPS against a server inside the test process,
 * covering login, spending reports, rank keys, retries and the reading of replies. A test adjusts
 * settings, starts a server, starts the game and then runs frames until a log line, a request or a
 * database row shows that a reply was handled. The client's side is read from Prefs, the local
 * Userinfo row and the captured logs, the server's side from its recorded requests and its store.
 * The server address has to be set before StartGame, because the first frame already sends a
 * login.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "apps/devserver/TestServer.h"
#include "content/HubTemplate.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "game/GlobalHandle.h"
#include "online/Web.h"
#include "platform/android/NativeCall.h"
#include "storage/SQL.h"
#include "support/FreshContext.h"
#include "support/TempDir.h"
#include "util/Tools.h"

namespace {

constexpr long long kNow = 1767000000;  // the clock of client and server in these tests
// Game seconds per frame: a retry delay of 5 s takes 100 frames.
constexpr float kFrame = 0.05f;

/// The real hub (its database and server client among its children) against a devserver on 127.0.0.1.
class WebTest : public ::testing::Test {
protected:
    WebTest() {
        engine::Device::SetDataFolder(data.Path());
        engine::AudioDevice::UseNull();
        engine::SetLogToStderr(false);
        // Each line is stored with the game time at which it was logged. The two vectors share
        // their indexes only while neither is cleared alone, which the retry test needs to measure
        // the gaps between failures.
        sink = engine::AddLogSink([this](std::string_view t) {
            logs.emplace_back(t);
            logTimes.push_back(engine::Time::GameTimeExact());
        });
        auto b = std::make_unique<DesktopBridge>();
        // The raw pointer is taken before ownership moves to NativeCall; tests read the recorded
        // plug-in calls through it.
        bridge = b.get();
        NativeCall::Instance().SetBridge(std::move(b));
        // The client accepts the test server's certificate because it is told to use the CA file
        // of the same test PKI.
        engine::net::HttpClient::SetCaFile(pki.files.caFile);
        settings = testsupport::TestSettings(serverData.Path(), pki);
        settings.clock = [] { return kNow; };
    }
    ~WebTest() override {
        // The game goes first, so lines logged during its shutdown still find the sink. The sink
        // captures this and must be gone before logs is destroyed.
        runtime.reset();
        engine::RemoveLogSink(sink);
    }

    void StartServer() {
        server = testsupport::StartServer(settings);
        // The port is known only once the server runs, so the address is published here and the
        // game has to start afterwards.
        engine::BuildSettings::SetGameServerUrl(server->BaseUrl());
    }
    /// Creates the hub; its first frame (the first resume) logs in.
    void StartGame(const std::function<void()>& beforeFirstFrame = {}) {
        runtime = std::make_unique<engine::Runtime>();
        runtime->GetScene().SetBuilder([](engine::Scene& scene) { scene.Instantiate(content::HubTemplate()); });
        runtime->GetScene().Load();
        // Both pointers belong to the scene. They dangle after runtime.reset() until the next
        // StartGame sets them again.
        web = GlobalHandle::Web();
        sql = GlobalHandle::SQL();
        // A failed assertion here leaves only this helper, not the calling test.
        ASSERT_NE(web, nullptr);
        ASSERT_NE(sql, nullptr);
        // Set after loading, when the component exists, but before the first frame signs a login
        // with the time.
        web->clock = [] { return kNow; };
        // The hook runs with the database ready and no login sent yet, which lets a test prepare
        // spending that is already pending when the login goes out.
        if (beforeFirstFrame) beforeFirstFrame();
    }
    /// Runs frames until `done` or a bound: `seconds` of game time, 15 s of wall time. Transfers take wall
    /// time while frames run faster than real time, so waits for a reply get a wide game-time bound.
    bool RunUntil(const std::function<bool()>& done, float seconds = 30.0f) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The default of 30 s allows 600 frames; the wall-clock deadline ends the loop earlier if
        // frames are slow.
        for (int frame = 0; frame * kFrame < seconds && std::chrono::steady_clock::now() < deadline; ++frame) {
            runtime->Frame(kFrame);
            if (done()) return true;
            // Gives a transfer real time to progress; without the pause the game-time bound could
            // run out before a reply arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look at the condition, which also gives an answer when no frame was run.
        return done();
    }
    // The line "A" means that a login reply was handled, not that it was accepted: refused and
    // malformed replies produce it too. Tests that need success also look at GameUserID or the
    // row.
    bool LoggedIn() { return Count("A") > 0; }
    /// No transfer in flight: every reply so far has been handled.
    static bool Idle() { return engine::net::HttpClient::ActiveCount() == 0; }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : logs) n += l == line;
        return n;
    }
    int CountStarting(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        for (auto& l : logs) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<devserver::Recorded> RequestsTo(const std::string& path) const {
        std::vector<devserver::Recorded> out;
        for (auto& r : server->Requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    /// The local player row: UserID, ShowAD, GameStar, TakeStar.
    std::vector<std::string> Row() {
        std::vector<std::string> row;
        // The callback has run by the time ExeSQL returns, so row can be returned directly. The
        // column order is fixed, and tests index it: [2] is GameStar and [3] is TakeStar.
        sql->ExeSQL("Select UserID,ShowAD,GameStar,TakeStar from Userinfo where UserSaveID = 1", {},
                    [&](SQL::Rows& rows) {
                        for (const char* c : {"UserID", "ShowAD", "GameStar", "TakeStar"}) row.push_back(rows[0][c]);
                    });
        return row;
    }
    // TakeStar is what was spent but not yet acknowledged by the server, so the available stars
    // are GameStar minus TakeStar. Writing it directly imitates spending left over from earlier.
    void SetTakeStar(int n) { sql->ExeSQL("Update Userinfo set TakeStar = ? where UserSaveID = 1", {(long long)n}); }
    static std::string Field(const devserver::Recorded& r, const std::string& name) {
        for (auto& [k, v] : r.fields) {
            if (k == name) return v;
        }
        // A marker instead of an empty text keeps an absent field apart from one sent without a
        // value.
        return "<missing>";
    }

    // Declared before the server, so the folder is removed only after the server has been
    // destroyed.
    testsupport::TempDir serverData;
    testsupport::TestPki pki;
    devserver::Settings settings;
    std::unique_ptr<devserver::DevServer> server;
    // After the server: the client's connections close before the server stops.
    testsupport::FreshContext fresh;
    testsupport::TempDir data;
    std::unique_ptr<engine::Runtime> runtime;
    Web* web = nullptr;
    SQL* sql = nullptr;
    DesktopBridge* bridge = nullptr;
    std::vector<std::string> logs;
    std::vector<double> logTimes;
    int sink = 0;
};

}  // namespace

TEST_F(WebTest, StartLogsInWithEveryFieldInOrder) {
    settings.grantStars = 120;
    StartServer();
    StartGame();
    EXPECT_EQ(web->GameTag, "Vesk");
    EXPECT_EQ(web->GameFrom, "TapTap");
    EXPECT_EQ(web->DeviceType, "2") << "no plug-in on the desktop: the initial value stays";
    EXPECT_EQ(web->webUrlOnLine, server->BaseUrl());
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    EXPECT_TRUE(web->gameOnline);

    auto logins = RequestsTo("/LoginGame.php");
    ASSERT_EQ(logins.size(), 1u) << "the start counts as the first resume";
    std::vector<std::string> names;
    // Names are collected in the order received, so the comparison catches a missing, extra or
    // moved field.
    for (auto& [k, v] : logins[0].fields) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"DeviceName", "GameTag", "GameFrom", "Age", "UID", "DeviceType",
                                               "Country", "CurrentTime", "MD5"}));
    EXPECT_EQ(Field(logins[0], "Age"), "-1");
    EXPECT_EQ(Field(logins[0], "UID"), engine::Device::UniqueIdentifier());
    EXPECT_EQ(Field(logins[0], "DeviceName"), Tools::Base64Encode(engine::Device::Name()));
    EXPECT_EQ(Field(logins[0], "CurrentTime"), std::to_string(kNow));

    auto player = server->GetStore().PlayerByUid(engine::Device::UniqueIdentifier());
    ASSERT_TRUE(player);
    EXPECT_EQ(engine::Prefs::GetString("GameUserID"), std::to_string(player->userId));
    EXPECT_EQ(Row(), (std::vector<std::string>{std::to_string(player->userId), "1", "120", "0"}));

    // The analytics user ID goes to the plug-in 0.1 s after the reply.
    auto registered = [&] {
        for (auto& c : bridge->calls) {
            if (c.method == "RegUMuserID") return c.args == std::vector<std::string>{std::to_string(player->userId)};
        }
        return false;
    };
    // RunUntil stopped at the frame that handled the reply, so the delay is still running. The 0.3
    // s allowed next are six frames, enough for a delay of 0.1 s.
    EXPECT_FALSE(registered());
    EXPECT_TRUE(RunUntil(registered, 0.3f));
}

// The signature uses the time modulo 10000 as a number, so a leading zero vanishes: 1767000123
// contributes "123", not "0123". The CurrentTime field still carries all ten digits. Both clocks
// are set to this time so that the login is not refused as stale.
TEST_F(WebTest, SignatureOfTimeEndingIn0123) {
    const long long T = 1767000123;
    ASSERT_EQ(T % 10000, 123);
    settings.clock = [] { return 1767000123LL; };
    StartServer();
    StartGame([&] { web->clock = [] { return 1767000123LL; }; });
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    auto logins = RequestsTo("/LoginGame.php");
    ASSERT_EQ(logins.size(), 1u);
    const std::string uid = engine::Device::UniqueIdentifier();
    EXPECT_EQ(Field(logins[0], "CurrentTime"), "1767000123") << "all digits of T";
    EXPECT_EQ(Field(logins[0], "MD5"), Tools::MD5String("123" + uid + engine::BuildSettings::kGameSignSuffix));
    EXPECT_NE(Field(logins[0], "MD5"), Tools::MD5String("0123" + uid + engine::BuildSettings::kGameSignSuffix));
    EXPECT_EQ(Web::Sign(T, uid, engine::BuildSettings::kGameSignSuffix), Field(logins[0], "MD5"));
    EXPECT_NE(engine::Prefs::GetString("GameUserID"), "") << "the server accepted the signature";
}

TEST_F(WebTest, NothingGrantedKeepsLocalStarsAndFlag) {
    settings.grantStars = 0;
    // Differs from the local flag of 1, so the check below would notice if the flag were applied
    // without a star grant.
    settings.showAD = 0;
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    const std::string userId = engine::Prefs::GetString("GameUserID");
    EXPECT_NE(userId, "");
    EXPECT_EQ(Row(), (std::vector<std::string>{userId, "1", "100", "0"}))
        << "the user ID is stored; stars and the ads flag stay local";
}

TEST_F(WebTest, GrantSetsStarsAndFlagWithPendingSpendingUntouched) {
    settings.grantStars = 250;
    settings.showAD = 1;
    StartServer();
    StartGame([&] {
        SetTakeStar(4);
        // Set to 0 so that the 1 seen later can only come from the server's reply.
        sql->ExeSQL("Update Userinfo set ShowAD = 0 where UserSaveID = 1");
    });
    // The callback runs after the reply is stored and before pending spending goes out.
    std::vector<std::string> atCallback;
    std::string stars;
    web->RequestLoginOnline(-1, [&](std::string s) {
        stars = s;
        // The row is copied inside the callback because the spending report that follows changes
        // both star columns once it is acknowledged.
        atCallback = Row();
    });
    ASSERT_TRUE(RunUntil([&] { return !stars.empty(); }));
    ASSERT_EQ(atCallback.size(), 4u);
    EXPECT_EQ(atCallback[1], "1") << "the server's ads flag";
    EXPECT_EQ(atCallback[2], "250");
    EXPECT_EQ(atCallback[3], "4") << "TakeStar unchanged by the grant";
    // 250 granted minus 4 pending.
    EXPECT_EQ(stars, "246") << "the callback gets the available stars";
}

TEST_F(WebTest, PendingSpendingIsReportedAfterLoginAndAcknowledged) {
    StartServer();
    StartGame([&] { SetTakeStar(4); });
    // The acknowledgement takes 4 from both columns: GameStar goes from 100 to 96 and TakeStar
    // from 4 to 0, so the available 96 stays the same throughout.
    ASSERT_TRUE(RunUntil([&] { return Row()[3] == "0"; }));
    EXPECT_EQ(Row()[2], "96") << "the acknowledged amount leaves both columns";
    auto spends = RequestsTo("/GameSpend.php");
    ASSERT_EQ(spends.size(), 1u) << "one report of the whole pending amount";
    std::vector<std::string> names;
    for (auto& [k, v] : spends[0].fields) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"UID", "DeviceType", "SpendStar", "CurrentTime", "MD5"}));
    EXPECT_EQ(Field(spends[0], "SpendStar"), "4");
    auto player = server->GetStore().PlayerByUid(engine::Device::UniqueIdentifier());
    EXPECT_EQ(player->stars, 96);
    EXPECT_EQ(player->spent, 4);
}

TEST_F(WebTest, SpendingThroughTheLedgerIsAcknowledged) {
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    // No new login is needed here: spending while the game runs sends its own report.
    ASSERT_TRUE(sql->ToHandleStar(1, 2));
    EXPECT_EQ(Row()[3], "2") << "spent at once, pending until acknowledged";
    ASSERT_TRUE(RunUntil([&] { return Row()[3] == "0"; }));
    EXPECT_EQ(Row()[2], "98");
    int star = -1;
    sql->GetPlayerStar([&](int s, int) { star = s; });
    // 100-2 before the acknowledgement and 98-0 after it both give 98.
    EXPECT_EQ(star, 98) << "the available count did not move at the acknowledgement";
    EXPECT_EQ(server->GetStore().PlayerByUid(engine::Device::UniqueIdentifier())->stars, 98);
}

TEST_F(WebTest, SpendReplyForUserZeroAcknowledgesNothing) {
    StartServer();
    testsupport::TempDir otherData;
    auto other = testsupport::StartServer(testsupport::TestSettings(otherData.Path(), pki));
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    // Switched only after the login, so the spending report alone goes to the second server, whose
    // certificate comes from the same PKI and is accepted.
    web->webUrl = other->BaseUrl();  // a server that never saw this device
    ASSERT_TRUE(sql->ToHandleStar(1, 3));
    // A recorded request does not yet mean a handled reply; Idle adds that, so the row is read
    // only when an acknowledgement would already have been written.
    ASSERT_TRUE(RunUntil([&] { return other->Requests().size() == 1 && Idle(); }));
    EXPECT_EQ(Row()[2], "100");
    EXPECT_EQ(Row()[3], "3") << "still pending";
}

TEST_F(WebTest, RefusedLoginStoresNothingButStillReportsAndAnswers) {
    struct Case {
        const char* what;
        std::function<void(devserver::Settings&)> change;
    };
    const Case cases[] = {
        {"forged: the server shares another suffix", [](devserver::Settings& s) { s.gameSuffix = "zz"; }},
        {"stale: the server's clock is an hour on",
         [](devserver::Settings& s) { s.clock = [] { return kNow + 3600; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old game must be gone before its preferences and server are replaced. The database
        // file stays between cases, which works because a refused login leaves the user ID and
        // stars as they were.
        runtime.reset();
        engine::Prefs::DeleteKey("GameUserID");
        logs.clear();
        testsupport::TempDir serverFolder;
        settings = testsupport::TestSettings(serverFolder.Path(), pki);
        settings.clock = [] { return kNow; };
        // Applied after the default clock is set, so the stale case can override it.
        c.change(settings);
        StartServer();
        StartGame([&] { SetTakeStar(4); });
        std::string stars;
        web->RequestLoginOnline(-1, [&](std::string s) { stars = s; });
        // Two logins run, the one of the first frame and this explicit one. Each is followed by a
        // report of the pending stars, hence at least two.
        ASSERT_TRUE(RunUntil([&] { return !stars.empty() && RequestsTo("/GameSpend.php").size() >= 2; }));
        EXPECT_EQ(stars, "96") << "the callback still answers";
        EXPECT_TRUE(web->gameOnline) << "a reply arrived";
        EXPECT_EQ(engine::Prefs::GetString("GameUserID"), "");
        EXPECT_EQ(Row(), (std::vector<std::string>{"-1", "1", "100", "4"}));
        EXPECT_EQ(Field(RequestsTo("/GameSpend.php")[0], "SpendStar"), "4") << "pending spending still reported";
        // serverFolder ends with this pass while the server object lives on in the fixture, so the
        // server is stopped before its folder disappears.
        server->Stop();
    }
}

TEST_F(WebTest, NonAsciiPlayerNameIsSentAsBase64OfUtf8) {
    // Mixes one-, two- and three-byte UTF-8 sequences. The Base64 text expected below contains a
    // plus sign and padding, so the check also shows that these characters survive the transfer.
    const std::string name = "J\xC3\xB6rg \xE3\x81\xAE \xE6\x89\x8B\xE6\x9C\xBA \xD0\x96";
    StartServer();
    engine::Prefs::SetString("GameUserName", name);
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    auto logins = RequestsTo("/LoginGame.php");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(Field(logins[0], "DeviceName"), "SsO2cmcg44GuIOaJi+acuiDQlg==");
    EXPECT_EQ(server->GetStore().PlayerByUid(engine::Device::UniqueIdentifier())->deviceName, name);
}

TEST_F(WebTest, RankKeyReplyIsKeptWhole) {
    StartServer();
    StartGame();
    // The rank request carries the user ID that the login stores in GameUserID, so the login has
    // to finish first.
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    web->RequestRankKey("round7");
    ASSERT_TRUE(RunUntil([&] { return !web->RandKeyBack.empty(); }));
    EXPECT_EQ(web->RandKeyBack.size(), 32u) << web->RandKeyBack;
    auto ranks = RequestsTo("/getRandKey.php");
    ASSERT_EQ(ranks.size(), 1u);
    EXPECT_EQ(Field(ranks[0], "UserID"), engine::Prefs::GetString("GameUserID"));
    EXPECT_EQ(Field(ranks[0], "RandWord"), "round7");
}

TEST_F(WebTest, LoginRetriesEveryFiveSecondsUntilTheServerIsUp) {
    // The port is chosen now but stays without a server until later, so the first attempts fail
    // and the address need not change when the server appears.
    const int port = testsupport::FreePort();
    engine::BuildSettings::SetGameServerUrl("https://127.0.0.1:" + std::to_string(port) + "/");
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return CountStarting("Web: login failed") >= 3; }, 60.0f));
    EXPECT_FALSE(web->gameOnline);
    std::vector<double> failures;
    for (size_t i = 0; i < logs.size(); ++i) {
        if (logs[i].rfind("Web: login failed", 0) == 0) failures.push_back(logTimes[i]);
    }
    ASSERT_EQ(failures.size(), 3u) << "one chain: one attempt at a time";
    // The tolerance of 0.3 s is six frames, room for the time a failed connection takes.
    EXPECT_NEAR(failures[1] - failures[0], 5.0, 0.3);
    EXPECT_NEAR(failures[2] - failures[1], 5.0, 0.3);

    settings.port = port;
    // Started directly rather than through StartServer, since the game already holds this address.
    server = testsupport::StartServer(settings);
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }, 60.0f));
    EXPECT_TRUE(web->gameOnline) << "the first reply turns it true";
    EXPECT_NE(engine::Prefs::GetString("GameUserID"), "");
    const int failed = CountStarting("Web: login failed");
    // The condition is never true, so this simply runs 220 frames, more than two retry delays, in
    // which a surviving chain would log or send again.
    RunUntil([] { return false; }, 11.0f);
    EXPECT_EQ(CountStarting("Web: login failed"), failed) << "the chain ends with the reply";
    EXPECT_EQ(RequestsTo("/LoginGame.php").size(), 1u);
}

TEST_F(WebTest, EveryResumeLogsInAgainAndPauseDoesNothing) {
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    runtime->GetEngine().SetPaused(true);
    EXPECT_EQ(RequestsTo("/LoginGame.php").size(), 1u);
    runtime->GetEngine().SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return Count("A") == 2; }));
    // A login sent on pausing would have added a third request.
    EXPECT_EQ(RequestsTo("/LoginGame.php").size(), 2u);
}

TEST_F(WebTest, HungServerTimesOutAndRetries) {
    testsupport::HungServer hung;
    // The timeout is wall time. At about 2 ms a frame, 0.3 s can cover some 150 frames or 7.5 s of
    // game time, so the wait below allows 60 s instead of the default 30.
    ASSERT_TRUE(engine::net::HttpClient::SetTimeoutSeconds(0.3));
    engine::BuildSettings::SetGameServerUrl(hung.BaseUrl());
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return CountStarting("Web: login failed") >= 2; }, 60.0f));
    EXPECT_FALSE(web->gameOnline);
    for (auto& l : logs) {
        if (l.rfind("Web: login failed", 0) == 0) {
            EXPECT_NE(l.find("time"), std::string::npos) << l;
        }
    }
}

TEST_F(WebTest, UntrustedCertificateIsRefusedLoggedAndRetried) {
    StartServer();
    testsupport::TestPki other;
    // Replaces the CA file set by the fixture with one from another PKI, which did not issue the
    // server's certificate.
    engine::net::HttpClient::SetCaFile(other.files.caFile);
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return CountStarting("Web: login failed") >= 2; }, 60.0f));
    EXPECT_FALSE(web->gameOnline);
    // The TLS handshake fails before any HTTP request is sent, so the server records none.
    EXPECT_TRUE(server->Requests().empty()) << "nothing reached the server's handlers";
    bool certificateNamed = false;
    for (auto& l : logs) certificateNamed |= l.find("certificate") != std::string::npos;
    EXPECT_TRUE(certificateNamed);
    EXPECT_EQ(engine::Prefs::GetString("GameUserID"), "");
}

TEST_F(WebTest, SigningSuffixIsNeverLogged) {
    settings.gameSuffix = "zz";  // every request refused: the most logging
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return LoggedIn(); }));
    web->RequestSpendStar(5);
    web->RequestRankKey("w");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    const std::string uid = engine::Device::UniqueIdentifier();
    for (auto& l : logs) {
        // First the text that goes into the hash, then the hash itself. The fixed clock makes the
        // signature computed here equal to the one the requests carried.
        EXPECT_EQ(l.find(uid + engine::BuildSettings::kGameSignSuffix), std::string::npos) << l;
        EXPECT_EQ(l.find(Web::Sign(kNow, uid, engine::BuildSettings::kGameSignSuffix)), std::string::npos) << l;
    }
}

TEST_F(WebTest, WithoutAServerAddressTheLoginFailsAndRetries) {
    engine::BuildSettings::SetGameServerUrl("");
    StartGame();
    // No transfer takes place, so only the retry delay counts: two failures 5 s apart fit into 11
    // s.
    ASSERT_TRUE(RunUntil([&] { return CountStarting("Web: login failed") >= 2; }, 11.0f));
    EXPECT_FALSE(web->gameOnline);
    EXPECT_NE(logs.back().find("no game server address"), std::string::npos) << logs.back();
    EXPECT_EQ(engine::net::HttpClient::ActiveCount(), 0) << "nothing goes out";
}

namespace {

/// An HTTPS server on 127.0.0.1 that answers every login and spend request with a fixed body.
class CannedServer {
public:
    CannedServer(const testsupport::TestPki& pki, std::string login, std::string spend)
        : server_(pki.files.certFile.c_str(), pki.files.keyFile.c_str()) {
        // Keeps an idle client connection from holding up the shutdown for long.
        server_.set_keep_alive_timeout(1);
        // The body is captured by value because the handler runs long after the constructor's
        // parameters are gone.
        server_.Post("/LoginGame.php", [login](const httplib::Request&, httplib::Response& res) {
            res.set_content(login, "application/json");
        });
        server_.Post("/GameSpend.php", [this, spend](const httplib::Request&, httplib::Response& res) {
            spends += 1;
            res.set_content(spend, "application/json");
        });
        // Binding happens before the thread starts, so BaseUrl has the real port as soon as the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to 200 times 5 ms, one second, so that requests and stop() meet a running
        // server.
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~CannedServer() {
        server_.stop();
        // stop() makes listen_after_bind return. The join must follow, since destroying a thread
        // that is still joinable ends the program.
        thread_.join();
    }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Atomic because the handler counts on a server thread while the test reads it.
    std::atomic<int> spends{0};

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace

TEST_F(WebTest, LoginRepliesAreReadByTextFormAndAMalformedOneStopsAtItsStep) {
    struct Case {
        const char* reply;
        const char* userIdPref;  // "GameUserID" afterwards
        const char* row;         // UserID,ShowAD,GameStar,TakeStar afterwards
        bool resendsSpending;    // the pending 4 stars go out again
    };
    // Numbers and numeric texts are read alike. The user ID goes to the preferences first, and the
    // row is written only after ID, stars and flag have all been read: "many" leaves 20 in the
    // preferences but the row untouched. A malformed reply also stops the spending report, while a
    // well-formed refusal with State 2 stores nothing and still sends it.
    const Case cases[] = {
        {R"({"State":0,"data":{"UserID":17,"HelpStar":"250","ShowAD":"1"}})", "17", "17,1,250,4", true},
        {R"({"State":"0","data":{"UserID":"18","HelpStar":30,"ShowAD":0}})", "18", "18,0,30,4", true},
        {R"({"State":"2","data":{"UserID":"19","HelpStar":30,"ShowAD":0}})", "", "-1,1,100,4", true},
        {R"(not json)", "", "-1,1,100,4", false},
        {R"([1,2])", "", "-1,1,100,4", false},
        {R"({"State":"0"})", "", "-1,1,100,4", false},
        {R"({"State":"0","data":{"HelpStar":5,"ShowAD":1}})", "", "-1,1,100,4", false},
        {R"({"State":"0","data":{"UserID":"20","HelpStar":"many","ShowAD":1}})", "20", "-1,1,100,4", false},
        {R"({"State":"0","data":{"UserID":"21","HelpStar":5}})", "21", "-1,1,100,4", false},
        {R"({"State":"0","data":{"UserID":"x7","HelpStar":5,"ShowAD":1}})", "x7", "-1,1,100,4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        runtime.reset();
        logs.clear();
        engine::Prefs::DeleteKey("GameUserID");
        // Possible only after the game has let go of the database. Each case then begins with a
        // new player row of 100 stars.
        std::filesystem::remove(SQL::DatabasePath());
        // The spend reply carries State 1, which acknowledges nothing, so the 4 pending stars
        // remain in the row whether or not they were reported.
        CannedServer canned(pki, c.reply, R"({"State":"1"})");
        engine::BuildSettings::SetGameServerUrl(canned.BaseUrl());
        StartGame([&] { SetTakeStar(4); });
        // A spending report may follow the login, so Idle is needed as well before the number of
        // spend requests is final.
        ASSERT_TRUE(RunUntil([&] { return LoggedIn() && Idle(); }));
        EXPECT_TRUE(web->gameOnline) << "a reply arrived";
        EXPECT_EQ(engine::Prefs::GetString("GameUserID"), c.userIdPref);
        std::string row;
        for (auto& v : Row()) row += (row.empty() ? "" : ",") + v;
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(canned.spends.load(), c.resendsSpending ? 1 : 0);
        if (!c.resendsSpending) {
            EXPECT_GT(CountStarting("Web: login reply"), 0) << "the failing step is logged";
        }
        runtime.reset();
        // With the game gone, the client's kept-alive connections are closed before the canned
        // server is destroyed at the end of the pass.
        EXPECT_TRUE(engine::net::HttpClient::CloseIdleConnections());
    }
}

TEST_F(WebTest, SpendRepliesAcknowledgeOnlyAValidAmountForAKnownUser) {
    struct Case {
        const char* reply;
        const char* takeStar;  // pending afterwards (3 spent)
        const char* gameStar;
    };
    // An acknowledged amount leaves both columns: 2 of 3 gives 98 and 1. The available count is 97
    // in every case, as 97-0, 98-1 or 100-3. User 0, another State, a missing amount and the text
    // "3.0" acknowledge nothing.
    const Case cases[] = {
        {R"({"State":"0","data":{"UserID":"5","SpendStar":3}})", "0", "97"},
        {R"({"State":0,"data":{"UserID":5,"SpendStar":"2"}})", "1", "98"},
        {R"({"State":"0","data":{"UserID":"0","SpendStar":3}})", "3", "100"},
        {R"({"State":"1","data":{"UserID":"5","SpendStar":3}})", "3", "100"},
        {R"({"State":"0","data":{"UserID":"5"}})", "3", "100"},
        {R"({"State":"0","data":{"UserID":"5","SpendStar":"3.0"}})", "3", "100"},
        {R"({"State":"0"})", "3", "100"},
        {R"(<html>)", "3", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        runtime.reset();
        std::filesystem::remove(SQL::DatabasePath());
        // A refused login leaves the new row at 100 stars, so changes in the row come from the
        // spend reply alone.
        CannedServer canned(pki, R"({"State":"1"})", c.reply);
        engine::BuildSettings::SetGameServerUrl(canned.BaseUrl());
        StartGame();
        // The login ends with nothing pending, so the one spend request awaited below comes from
        // ToHandleStar.
        ASSERT_TRUE(RunUntil([&] { return LoggedIn() && Idle(); }));
        ASSERT_TRUE(sql->ToHandleStar(1, 3));
        ASSERT_TRUE(RunUntil([&] { return canned.spends.load() == 1 && Idle(); }));
        EXPECT_EQ(Row()[3], c.takeStar);
        EXPECT_EQ(Row()[2], c.gameStar);
        runtime.reset();
        EXPECT_TRUE(engine::net::HttpClient::CloseIdleConnections());
    }
}
