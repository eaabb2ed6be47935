// The promotion controller in the real game, headless: the list restored, refreshed from the reference
// server on 127.0.0.1 over TLS and stored, the videos downloaded whole into the data folder, built-in
// clips never fetched, and malformed replies dropped without touching the stored list.
#include "ads/SelfADController.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "ads/SelfGameAD.h"
#include "apps/devserver/TestServer.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoFixtures.h"
#include "engine/video/VideoPlayer.h"
#include "game/GlobalHandle.h"
#include "storage/SQL.h"
#include "support/GameFixture.h"
#include "util/Tools.h"

namespace {

namespace fs = std::filesystem;

constexpr long long kNow = 1767000123;  // T mod 10000 = 123

// A file that cannot be opened reads as an empty string, so a comparison of two files proves
// something only when one is known to exist. Binary mode keeps the bytes as they are.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text is pasted in without JSON escaping, so neither argument may hold a quote or a
// backslash. The name also becomes part of PackageID.
std::string Element(const std::string& name, const std::string& url) {
    return R"({"GameName":")" + name + R"(","ADWord":"w )" + name + R"(","URL":")" + url +
           R"(","PackageID":"io.test.)" + name + R"(","iOSID":"0","iOSIDChina":"0"})";
}

// Returns the Base64 text that WebADBack takes, not the JSON. A state other than "0" gives a
// readable reply that yields no list, even with elements in it.
std::string List(const std::vector<std::string>& elements, const char* state = "0") {
    std::string json = std::string(R"({"State":")") + state + R"(","data":[)";
    for (std::size_t i = 0; i < elements.size(); ++i) json += (i ? "," : "") + elements[i];
    return Tools::Base64Encode(json + "]}");
}

class SelfADControllerTest : public testsupport::GameFixture {
protected:
    // Only prepares the settings and the video folder; no server runs yet. A test can therefore
    // change the settings, such as the clock, before it calls StartServer. The CA file lets the
    // client accept the certificates made for this test.
    SelfADControllerTest() {
        engine::net::HttpClient::SetCaFile(pki.files.caFile);
        settings = testsupport::TestSettings(serverData.Path(), pki);
        settings.videoDir = videos.Path();
        for (const char* name : {"alpha_run.mp4", "beta_jump.mp4"}) {
            fs::copy_file(videotest::Fixture("small.mp4"), videos.File(name));
        }
        settings.games = {{"Alpha Run", "Run alpha", "io.test.alpharun", "1", "2", "alpha_run.mp4"},
                          {"Beta Jump", "Jump beta", "io.test.betajump", "3", "4", "beta_jump.mp4"}};
    }

    // The servers stop at once when no connection is kept open for reuse.
    ~SelfADControllerTest() override { engine::net::HttpClient::CloseIdleConnections(); }

    // Call it before StartGame when the start-up request should reach the server, and after it
    // when the start should go without one.
    void StartServer() {
        server = testsupport::StartServer(settings);
        engine::BuildSettings::SetPromoServerUrl(server->BaseUrl() + "self/gameSelf.php");
    }
    // Looked up on every call because StartGame builds a new controller: don't keep the pointer
    // across a start. It is null when the handle holds another type.
    SelfADController* Controller() { return dynamic_cast<SelfADController*>(GlobalHandle::SelfADController()); }
    /// Frames until `done`, with wall time for the transfers (bounded: 15 s).
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            // Game time runs on by a frame per pass while the transfers need real time, which the
            // short sleep gives them.
            engine->Frame(kFrame);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look, for a result that came in during the final sleep.
        return done();
    }
    // Also true before a transfer has begun, so a wait usually joins it to a sign that the
    // transfer took place, such as a request count.
    static bool Idle() { return engine::net::HttpClient::ActiveCount() == 0; }
    // Matches the whole path and needs a running server; before StartServer the pointer is null.
    int RequestsTo(const std::string& path) const {
        int n = 0;
        for (auto& r : server->Requests()) n += r.path == path;
        return n;
    }
    int CountStarting(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        for (auto& l : logs) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& e : Controller()->adList) names.push_back(e.GameName);
        return names;
    }
    /// Files in the data folder whose names end in ".mp4" or hold ".part".
    std::vector<std::string> VideoFiles() const {
        std::vector<std::string> files;
        for (auto& f : fs::directory_iterator(dir.Path())) {
            const std::string name = f.path().filename().string();
            // The name may hold ".mp4" anywhere, so "half.mp4.part-..." is listed too and a
            // leftover temporary file shows up in the comparisons.
            if (name.find(".mp4") != std::string::npos) files.push_back(name);
        }
        // A directory is read in no fixed order; sorting lets the tests compare with a literal
        // list.
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string VideoUrl(const std::string& name) const { return server->BaseUrl() + "self/video/" + name; }

    // Members are destroyed in reverse order: the server goes first, while the certificates and
    // folders it was given still exist.
    testsupport::TestPki pki;
    testsupport::TempDir serverData;
    testsupport::TempDir videos;
    devserver::Settings settings;
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(SelfADControllerTest, AFreshInstallRefreshesStoresTheReplyAndDownloadsEveryVideoWhole) {
    StartServer();
    StartGame();
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Controller()->GameKey, "Fight");
    // The three conditions belong together: the list is there before its videos are, and the
    // client is also idle before the first transfer starts.
    ASSERT_TRUE(RunUntil([&] { return Names().size() == 2 && Idle() && VideoFiles().size() == 2; }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha Run", "Beta Jump"}));
    EXPECT_EQ(Controller()->adList[1].StoreApp, "io.test.betajump");
    EXPECT_EQ(Controller()->adList[1].ADWord, "Jump beta");
    // The local path is the data folder plus the file name from the address; the game's name plays
    // no part in it.
    EXPECT_EQ(Controller()->adList[0].ADVideo, dir.File("alpha_run.mp4"));
    EXPECT_EQ(RequestsTo("/self/gameSelf.php"), 1);
    // Stored exactly as received: the same text reads back as the same list at the next start.
    const std::string stored = engine::Prefs::GetString(SelfADController::kSelfGameDataKey);
    auto decoded = Tools::Base64Decode(stored);
    ASSERT_TRUE(decoded);
    EXPECT_NE(decoded->find("\"Alpha Run\""), std::string::npos);
    // Whole, byte for byte, with no temporary file left beside them.
    EXPECT_EQ(VideoFiles(), (std::vector<std::string>{"alpha_run.mp4", "beta_jump.mp4"}));
    EXPECT_EQ(ReadAll(dir.File("beta_jump.mp4")), ReadAll(videos.File("beta_jump.mp4")));
    EXPECT_EQ(CountStarting("DownLoadMp4:" + VideoUrl("alpha_run.mp4")), 1);
    // A path leaves this set when its transfer ends.
    EXPECT_TRUE(Controller()->Downloading().empty());
}

TEST_F(SelfADControllerTest, TheRequestIsASignedFormInOrderAndTheReplyOfAStaleOneIsStoredWithNoList) {
    // Must be set before the server starts. The controller still uses the real clock, which is
    // what makes its first request stale.
    settings.clock = [] { return kNow; };
    StartServer();
    StartGame();
    // The start-up request runs on the real clock, far from the server's: refused with "State" "1",
    // which is still stored and leaves the list empty.
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/self/gameSelf.php") == 1 && Idle(); }));
    EXPECT_TRUE(Controller()->adList.empty());
    auto refused = Tools::Base64Decode(engine::Prefs::GetString(SelfADController::kSelfGameDataKey));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, R"({"State":"1"})");

    // With both clocks at the same moment, the second request is accepted and the list arrives.
    Controller()->clock = [] { return kNow; };
    Controller()->RequestOnlineAD();
    ASSERT_TRUE(RunUntil([&] { return Names().size() == 2 && Idle(); }));
    const devserver::Recorded request = server->Requests().back();
    ASSERT_EQ(request.fields.size(), 3u);
    EXPECT_EQ(request.fields[0], (std::pair<std::string, std::string>{"CurrentTime", std::to_string(kNow)}));
    EXPECT_EQ(request.fields[1], (std::pair<std::string, std::string>{"GameID", "Fight"}));
    EXPECT_EQ(request.fields[2].first, "MD5");
    // The signature covers the time modulo 10000 as a plain number, followed by the suffix. For
    // 1767000123 that is "123", not "0123": a version padded to four digits would give another
    // hash.
    EXPECT_EQ(request.fields[2].second, Tools::MD5String(std::string("123") + engine::BuildSettings::kPromoSignSuffix));
}

// The first run is there only to write the flag to the database; the second one reads it. The
// server is up and its address is set, so a count of 0 requests comes from the flag and not from a
// missing server.
TEST_F(SelfADControllerTest, WithTheAdsFlagZeroNothingIsRequestedNoViewIsPlacedButTheStoredListIsRebuilt) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_TRUE(GlobalHandle::SQL()->SaveServerStar(100, 0, 7));
    StartServer();
    engine::Prefs::SetString(SelfADController::kSelfGameDataKey,
                             List({Element("gamma", VideoUrl("alpha_run.mp4")), Element("delta", "https://h/x.webm")}));
    StartGame();  // a new run of the app
    // The entry is called gamma but its file is alpha_run.mp4, after the address. The delta entry,
    // whose address ends in .webm, gets neither a file nor a place in the list.
    ASSERT_TRUE(RunUntil([&] { return VideoFiles() == std::vector<std::string>{"alpha_run.mp4"} && Idle(); }));
    EXPECT_EQ(RequestsTo("/self/gameSelf.php"), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"gamma"});
    EXPECT_FALSE(Controller()->currentAD);
    EXPECT_EQ(Scene().Find("SelfGameAD"), nullptr);
}

TEST_F(SelfADControllerTest, AStoredListIsRestoredAtTheNextStartWithoutAServer) {
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Names().size() == 2 && Idle(); }));
    server.reset();
    // A free port with nothing listening, so the refresh is tried and fails instead of being
    // skipped.
    engine::BuildSettings::SetPromoServerUrl("https://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/x");
    engine::Prefs::Reload();
    StartGame();
    RunSeconds(0.1f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha Run", "Beta Jump"}));
    // The last run's view took turn 0 of the default list; this one's takes turn 1 of the stored list.
    ASSERT_TRUE(Controller()->currentAD);
    EXPECT_EQ(Controller()->currentAD->adName->text, "Beta Jump");
    // The turn wraps at the length of the list: this run used turn 1 of two entries, and 1 + 1 = 2
    // goes back to 0.
    EXPECT_EQ(engine::Prefs::GetInt(kSelfGameShowADKey), 0);
    // The refresh fails quietly and the list stays.
    ASSERT_TRUE(RunUntil([&] { return CountStarting("SelfADController: promotion refresh failed") == 1; }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha Run", "Beta Jump"}));
}

// The first run sets up the data folder; the bad text is written over its stored list and the
// second run has to cope with it.
TEST_F(SelfADControllerTest, UnreadableStoredDataGivesWayToTheBuiltInDefault) {
    StartGame();
    RunSeconds(0.1f);
    engine::Prefs::SetString(SelfADController::kSelfGameDataKey, "%%% not base64 %%%");
    StartGame();
    RunSeconds(0.1f);
    ASSERT_EQ(Controller()->adList.size(), 6u);
    EXPECT_EQ(Controller()->adList[0].GameName, "Tidal Tanks");
    // The unreadable text is replaced in the preferences as well, not merely passed over in
    // memory.
    EXPECT_NE(engine::Prefs::GetString(SelfADController::kSelfGameDataKey), "%%% not base64 %%%");
}

TEST_F(SelfADControllerTest, ABuiltInClipIsNeverDownloadedAndPlaysAtOnce) {
    // The server could deliver the clip, so only the client's own choice keeps it from being
    // fetched.
    fs::copy_file(videotest::Fixture("small.mp4"), videos.File("tidal_tanks.mp4"));
    StartGame();
    RunSeconds(0.1f);
    // The built-in default at start: all six are clips, nothing is fetched.
    EXPECT_EQ(CountStarting("DownLoadMp4:"), 0);
    StartServer();
    // Hands the reply straight to the controller, as if it had come from the server. One entry is
    // a built-in clip and the other is not.
    ASSERT_TRUE(Controller()->WebADBack(
        List({Element("tidal", VideoUrl("tidal_tanks.mp4")), Element("alpha", VideoUrl("alpha_run.mp4"))})));
    // Sets the turn back, since the earlier view has already moved it on.
    Controller()->currentShowAD = 0;
    Reload();  // the next level shows the first entry
    RunSeconds(0.05f);
    ASSERT_TRUE(Controller()->currentAD);
    EXPECT_EQ(Controller()->currentAD->adName->text, "tidal");
    EXPECT_TRUE(Controller()->currentAD->videoPlayer->isPlaying());
    ASSERT_TRUE(RunUntil([&] { return VideoFiles() == std::vector<std::string>{"alpha_run.mp4"} && Idle(); }));
    for (auto& r : server->Requests()) EXPECT_EQ(r.path.find("tidal_tanks"), std::string::npos) << r.path;
    // The one download is alpha_run.mp4.
    EXPECT_EQ(CountStarting("DownLoadMp4:"), 1);
}

TEST_F(SelfADControllerTest, AFilePresentIsKeptAndAFailedDownloadIsTriedAgainAtTheNextRebuild) {
    StartServer();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return Names().size() == 2 && Idle() && VideoFiles().size() == 2; }));
    // The log keeps growing through the test, so later counts are compared with this one.
    const int downloads = CountStarting("DownLoadMp4:");
    // A different video under a name already present is not fetched again.
    const std::string list =
        List({Element("alpha", VideoUrl("alpha_run.mp4")), Element("missing", VideoUrl("missing.mp4"))});
    ASSERT_TRUE(Controller()->WebADBack(list));
    ASSERT_TRUE(RunUntil([&] { return CountStarting("SelfADController: download failed") == 1 && Idle(); }));
    // Only missing.mp4 was tried; alpha_run.mp4 is already there and causes no transfer.
    EXPECT_EQ(CountStarting("DownLoadMp4:"), downloads + 1);
    // The failed download leaves nothing behind, and beta_jump.mp4 stays although the new list no
    // longer names it.
    EXPECT_EQ(VideoFiles(), (std::vector<std::string>{"alpha_run.mp4", "beta_jump.mp4"}));
    // The server has it now: the next rebuild fetches it.
    fs::copy_file(videotest::Fixture("small.mp4"), videos.File("missing.mp4"));
    // The same reply again still rebuilds the list, and each rebuild tries the files that are
    // absent.
    ASSERT_TRUE(Controller()->WebADBack(list));
    ASSERT_TRUE(RunUntil([&] { return VideoFiles().size() == 3 && Idle(); }));
    EXPECT_EQ(ReadAll(dir.File("missing.mp4")), ReadAll(videos.File("missing.mp4")));
}

// In a, the escaped slashes would turn the name into a path that climbs out of its folder; in b,
// the name is "..mp4". In c, the query is cut off before the name is taken, so the slashes and
// dots in it do no harm and "c.mp4" remains.
TEST_F(SelfADControllerTest, AnEntryWithoutAPlainFileNameIsSkippedAndLogged) {
    StartGame();
    RunSeconds(0.1f);
    ASSERT_TRUE(Controller()->WebADBack(
        List({Element("a", "https://127.0.0.1:1/v/a%2F..%2Fb.mp4"), Element("b", "https://127.0.0.1:1/v/..mp4"),
              Element("c", "https://127.0.0.1:1/v/c.mp4?x=/../../d")})));
    EXPECT_EQ(Names(), std::vector<std::string>{"c"});
    EXPECT_EQ(Controller()->adList[0].ADVideo, dir.File("c.mp4"));
    EXPECT_TRUE(Logged("skipped an entry whose video address has no plain file name"));
}

/// An HTTPS server on 127.0.0.1 with one video that stops half-way: it sends the first half, then
/// either holds the connection until released or drops it.
class HalfVideoServer {
public:
    HalfVideoServer(const testsupport::TestPki& pki, bool drop)
        : server_(pki.files.certFile.c_str(), pki.files.keyFile.c_str()) {
        // The full length is announced to the client, so it can tell that 100000 of 200000 bytes
        // is not the whole video.
        bytes_ = std::string(200000, 'v');
        server_.Get("/v/half.mp4", [this, drop](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(bytes_.size(), "video/mp4",
                                     [this, drop](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The library calls the provider again with a higher
                                         // offset until everything is sent or it returns false.
                                         // The first call sends bytes 0 to 99999; the second comes
                                         // with offset 100000 and goes on to one of the two
                                         // endings below.
                                         if (offset == 0) return sink.write(bytes_.data(), bytes_.size() / 2);
                                         if (drop) return false;
                                         while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         // Even when released, the second half is not sent: the
                                         // transfer ends as a failure.
                                         return false;
                                     });
        });
        // Binding comes before the thread starts, so the port is known by the time Url() is
        // called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most 200 x 5 ms, one second, for the server to run.
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~HalfVideoServer() {
        // The order matters. A handler still waiting on the flag would hold up the shutdown, so it
        // is released first; idle connections are closed next, then the server stops, and only
        // then can its thread be joined.
        released_ = true;
        engine::net::HttpClient::CloseIdleConnections();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/v/half.mp4"; }

private:
    httplib::SSLServer server_;
    std::string bytes_;
    // Atomic because the test's thread sets it while a server thread polls it.
    std::atomic<bool> released_{false};
    std::thread thread_;
    int port_ = 0;
};

// Two ways to stop half-way: the server ends the transfer and the game goes on, or the game ends
// while the server still holds the connection. Neither may leave a complete-looking file or a
// temporary one.
TEST_F(SelfADControllerTest, ADownloadStoppedHalfWayLeavesNoFileUnderItsName) {
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "the server drops the connection" : "the game stops mid-transfer");
        HalfVideoServer half(pki, drop);
        StartGame();
        RunSeconds(0.1f);
        ASSERT_TRUE(Controller()->WebADBack(List({Element("half", half.Url())})));
        const std::string path = dir.File("half.mp4");
        // Part of the video has arrived, in a temporary file beside the final name.
        ASSERT_TRUE(RunUntil([&] {
            for (auto& f : VideoFiles()) {
                if (f.rfind("half.mp4.part", 0) == 0 && fs::file_size(dir.File(f)) > 0) return true;
            }
            // A dropped transfer can be over, and its temporary file gone, between two frames, so
            // being idle also ends the wait. While the server holds the connection, only a file
            // with bytes in it counts.
            return !drop ? false : Idle();
        }));
        if (drop) {
            ASSERT_TRUE(RunUntil([&] { return Idle(); }));
            EXPECT_TRUE(Logged("SelfADController: download failed"));
        } else {
            // Transfers in flight are listed under the final path, not under the temporary name.
            EXPECT_EQ(Controller()->Downloading().count(path), 1u);
            engine.reset();  // the run ends with the transfer in flight
        }
        EXPECT_FALSE(fs::exists(path));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(VideoFiles().empty()) << VideoFiles().front();
    }
}

// A killed process cannot clean up after itself, so this needs a real child process; ending the
// engine inside the test would run its destructors.
TEST_F(SelfADControllerTest, AGameKilledMidDownloadLeavesNoFileUnderItsNameAndTheNextRunFetchesItWhole) {
    HalfVideoServer half(pki, false);
    StartGame();
    RunSeconds(0.1f);
    engine::Prefs::SetString(SelfADController::kSelfGameDataKey, List({Element("half", half.Url())}));
    // Ends this process's game before the child opens the same data folder.
    engine.reset();
    // The game itself, restoring that list, killed while the video is half-way.
    const std::string dataDir = dir.Path();
    const std::string ca = pki.files.caFile;
    std::vector<std::string> args = {COUNTERPOSE_BIN, "--headless", "--autoplay", "--seconds", "600", "--seed", "1",
                                     "--data-dir",    dataDir,      "--ca-file",  ca};
    // argv points into the strings of args, which must stay unchanged until the spawn. The null
    // pointer at the end marks where the list stops.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = serverData.File("game.log");
    // Standard output goes to the file first and standard error is then made a copy of it. In the
    // other order, errors would go to the old output and be absent from the failure message.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, COUNTERPOSE_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool partial = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // No frames are run here: the child has its own loop, and this side only watches the folder.
    while (!partial && std::chrono::steady_clock::now() < deadline) {
        for (auto& f : VideoFiles()) {
            std::error_code ec;
            partial = partial || (f.rfind("half.mp4.part-", 0) == 0 && fs::file_size(dir.File(f), ec) > 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    // Waiting for the child reaps it and makes sure it is gone before the folder is examined. Both
    // steps come before the assertion, so a failed check leaves no game running.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(partial) << "no partial download appeared; the game said:\n" << ReadAll(output).substr(0, 4000);
    EXPECT_FALSE(fs::exists(dir.File("half.mp4")));

    // The next run gets the whole video and clears what the killed one left.
    fs::copy_file(videotest::Fixture("small.mp4"), videos.File("half.mp4"));
    StartServer();
    engine::BuildSettings::SetPromoServerUrl("");  // only the stored list this time
    // The child has used this data folder since the preferences were last read here.
    engine::Prefs::Reload();
    // The same file name as before but a working server, so the new download meets the leftover of
    // the killed one.
    engine::Prefs::SetString(SelfADController::kSelfGameDataKey, List({Element("half", VideoUrl("half.mp4"))}));
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return fs::exists(dir.File("half.mp4")) && Idle(); }));
    EXPECT_EQ(ReadAll(dir.File("half.mp4")), ReadAll(videos.File("half.mp4")));
    // The exact list also proves that the old "half.mp4.part-" file has been removed.
    EXPECT_EQ(VideoFiles(), std::vector<std::string>{"half.mp4"});
}

/// An HTTPS promotion endpoint on 127.0.0.1 that answers with a fixed body and status.
class CannedPromo {
public:
    CannedPromo(const testsupport::TestPki& pki, std::string body, int status)
        : server_(pki.files.certFile.c_str(), pki.files.keyFile.c_str()) {
        // Body and status are captured by value, because the handler runs later, on a server
        // thread.
        server_.Post("/self/gameSelf.php", [this, body, status](const httplib::Request&, httplib::Response& res) {
            requests += 1;
            res.status = status;
            res.set_content(body, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 200 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~CannedPromo() {
        engine::net::HttpClient::CloseIdleConnections();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/self/gameSelf.php"; }
    // Raised on a server thread and read by the test. It goes up before the reply is sent, so a
    // wait must also see the client idle before the reply can have arrived.
    std::atomic<int> requests{0};

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

// Replies that must not replace the stored list, and those that must.
struct ReplyCase {
    const char* name;
    std::string body;
    int status;
    bool stored;      // the reply becomes "SelfGameData"
    int entries;      // the list afterwards (3: the list in use stays)
    const char* log;  // a line that starts so; nullptr: nothing is dropped
    // Prints the name alone in test output; the bodies can be very long or hold NUL bytes.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class SelfADControllerReplies : public SelfADControllerTest, public ::testing::WithParamInterface<ReplyCase> {};

// Each reply is met twice: at start-up, and again over a known list of three. The second meeting
// tells a dropped reply, which leaves 3 entries, from one that is stored and empties the list.
TEST_P(SelfADControllerReplies, AreTakenOrDroppedAsTheyRead) {
    const ReplyCase& c = GetParam();
    CannedPromo promo(pki, c.body, c.status);
    engine::BuildSettings::SetPromoServerUrl(promo.Url());
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return promo.requests == 1 && Idle(); }));
    // A few more frames let the controller act on a reply that has arrived.
    RunSeconds(0.05f);
    // A known list in use, then the same reply once more over it.
    const std::string inUse =
        List({Element("a", "https://127.0.0.1:1/a.mp4"), Element("b", "https://127.0.0.1:1/b.mp4"),
              Element("c", "https://127.0.0.1:1/c.mp4")});
    // The addresses in the known list lead nowhere; without this, failed downloads would mix with
    // the transfers the test waits for.
    Controller()->fetchVideos = false;
    ASSERT_TRUE(Controller()->WebADBack(inUse));
    Controller()->RequestOnlineAD();
    ASSERT_TRUE(RunUntil([&] { return promo.requests == 2 && Idle(); }));
    RunSeconds(0.05f);
    const std::string stored = engine::Prefs::GetString(SelfADController::kSelfGameDataKey);
    EXPECT_EQ(stored == c.body, c.stored);
    if (!c.stored) {
        // Not merely different from the reply: the earlier text must be intact.
        EXPECT_EQ(stored, inUse);
    }
    EXPECT_EQ(static_cast<int>(Controller()->adList.size()), c.entries);
    if (c.log) {
        // At least one line, because the same reply comes twice and can be logged each time.
        EXPECT_GE(CountStarting(c.log), 1) << c.log;
    } else {
        EXPECT_EQ(CountStarting("SelfADController: dropped"), 0);
    }
}

// Each case breaks one layer. TruncatedBase64 keeps 41 characters, and 41 mod 4 = 1 is no whole
// group. NulBytes passes its length of 7, so the zeros are part of the body. Oversized is four
// characters over the limit. ServerError carries a valid list, so only its status of 500 can
// reject it. The last two decode to a JSON object and are therefore stored, though they hold no
// usable list.
INSTANTIATE_TEST_SUITE_P(
    Malformed, SelfADControllerReplies,
    ::testing::Values(
        ReplyCase{"PlainJson", R"({"State":"0","data":[]})", 200, false, 3, "SelfADController: dropped"},
        ReplyCase{"Html", "<html><body>502 Bad Gateway</body></html>", 200, false, 3, "SelfADController: dropped"},
        ReplyCase{"Base64OfHtml", Tools::Base64Encode("<html>oops</html>"), 200, false, 3, "SelfADController: dropped"},
        ReplyCase{"Base64OfArray", Tools::Base64Encode(R"([{"State":"0"}])"), 200, false, 3,
                  "SelfADController: dropped"},
        ReplyCase{"Base64OfTruncatedJson", Tools::Base64Encode(R"({"State":"0","data":[{"GameName":"x")"), 200, false,
                  3, "SelfADController: dropped"},
        ReplyCase{"TruncatedBase64", List({Element("x", "https://h/x.mp4")}).substr(0, 41), 200, false, 3,
                  "SelfADController: dropped"},
        ReplyCase{"Empty", "", 200, false, 3, "SelfADController: dropped"},
        ReplyCase{"NulBytes", std::string("eyJT\0\0\0", 7), 200, false, 3, "SelfADController: dropped"},
        ReplyCase{"Oversized", std::string(kMaxPromoDataBytes + 4, 'A'), 200, false, 3, "promotion data: over"},
        ReplyCase{"ServerError", List({Element("x", "https://h/x.mp4")}), 500, false, 3,
                  "SelfADController: promotion refresh failed"},
        // Read as promotion data without a list: stored, and the list is empty until a valid one comes.
        ReplyCase{"StateOne", List({Element("x", "https://h/x.mp4")}, "1"), 200, true, 0, nullptr},
        ReplyCase{"DataNotArray", Tools::Base64Encode(R"({"State":"0","data":{"a":1}})"), 200, true, 0, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
