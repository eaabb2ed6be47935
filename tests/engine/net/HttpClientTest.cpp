/*
 * Exercises the HTTP client end to end against a local test server, plus a server that never
 * answers. The fixture prepares certificates, a served video file and an empty download directory;
 * a test that needs the real server calls Start before it uses the server's address. Requests
 * advance while WaitDone polls, and the outcome is then read from the request's result. Timeout,
 * size cap and certificate file are set on the client as a whole, not per request, so they apply
 * to the requests a test makes afterwards.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "apps/devserver/TestServer.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "support/FreshContext.h"

namespace {

using engine::net::HttpRequest;
using engine::net::HttpClient::Poll;

// Polls until the request ends; bounded by `seconds` of wall time and a count of polls.
bool WaitDone(const HttpRequest& request, double seconds = 10) {
    // A steady clock keeps the limit right if the system time changes. With at least 2 ms of sleep
    // per round, 20000 polls take 40 s or more, so the default 10 s deadline ends the loop first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int polls = 0; !request.Done() && polls < 20000 && std::chrono::steady_clock::now() < deadline; ++polls) {
        Poll(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // False means the wait ran out while the request was still going, so callers assert on it
    // before they read the result.
    return request.Done();
}

// No file under `dir` but the ones named.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no specified order; sorting lets callers compare the list with a
    // fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture whose members are destroyed in reverse order of declaration, so the server goes before
// the directory that holds the videos it serves. The server pointer stays null until Start is
// called; tests that talk only to a hung server leave it so.
class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        settings = testsupport::TestSettings(data.Path(), pki);
        settings.videoDir = data.File("videos");
        std::filesystem::create_directories(settings.videoDir);
        // The temporary stream is closed at the end of this statement, so all 200000 bytes are on
        // disk before a server can serve them.
        std::ofstream(settings.videoDir + "/clip.mp4") << std::string(200000, 'v');
        // Makes the client accept the certificates of this fixture's own test authority; without
        // it the requests to the server would fail as untrusted.
        engine::net::HttpClient::SetCaFile(pki.files.caFile);
    }
    void Start() { server = testsupport::StartServer(settings); }

    testsupport::TestPki pki;
    testsupport::TempDir data;
    testsupport::TempDir downloads;
    devserver::Settings settings;
    std::unique_ptr<devserver::DevServer> server;
    // After the server: the client's connections close before the server stops.
    testsupport::FreshContext fresh;
};

}  // namespace

TEST(HttpFormTest, EncodesUtf8AndReservedCharacters) {
    struct Case {
        engine::net::Form form;
        const char* encoded;
    };
    // Fields keep their given order, b before a, and a space becomes %20 rather than a plus sign.
    // Non-ASCII text is escaped byte by byte, so the two UTF-8 bytes C3 B6 give %C3%B6, while - _
    // . ~ pass unchanged.
    const Case cases[] = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        {{{"b", "x y"}, {"a", "&=+/%"}}, "b=x%20y&a=%26%3D%2B%2F%25"},
        {{{"Name", "J\xC3\xB6rg"}}, "Name=J%C3%B6rg"},
        {{{"k", "-_.~"}}, "k=-_.~"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::net::EncodeForm(c.form), c.encoded);
}

TEST_F(HttpClientTest, PostsAFormInOrderAndReadsTheBody) {
    Start();
    HttpRequest request =
        HttpRequest::PostForm(server->BaseUrl() + "getRandKey.php", {{"Z", "last?"}, {"A", "\xE6\x89\x8B"}});
    ASSERT_TRUE(WaitDone(request));
    ASSERT_TRUE(request.Result().ok) << request.Result().error;
    EXPECT_EQ(request.Result().status, 200);
    EXPECT_NE(request.Result().body.find("\"State\":\"1\""), std::string::npos) << request.Result().body;
    auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].fields.size(), 2u);
    // Z was given before A, so a client that sorted the fields would fail here. The question mark
    // and the three UTF-8 bytes must also survive encoding and decoding.
    EXPECT_EQ(seen[0].fields[0], std::make_pair(std::string("Z"), std::string("last?")));
    EXPECT_EQ(seen[0].fields[1], std::make_pair(std::string("A"), std::string("\xE6\x89\x8B")));
    // The request object is still alive here: a finished request no longer counts as active.
    EXPECT_EQ(engine::net::HttpClient::ActiveCount(), 0);
}

TEST_F(HttpClientTest, DownloadsToAFileWrittenWhole) {
    Start();
    const std::string path = downloads.File("clip.mp4");
    HttpRequest request = HttpRequest::GetToFile(server->BaseUrl() + "self/video/clip.mp4", path, 5);
    ASSERT_TRUE(WaitDone(request));
    ASSERT_TRUE(request.Result().ok) << request.Result().error;
    EXPECT_EQ(std::filesystem::file_size(path), 200000u);
    EXPECT_EQ(FilesIn(downloads.Path()), std::vector<std::string>{"clip.mp4"}) << "no temporary file left";
}

TEST_F(HttpClientTest, FailedTransfersLeaveNoFile) {
    Start();
    testsupport::HungServer hung;
    engine::net::HttpClient::SetTimeoutSeconds(0.5);
    struct Case {
        const char* what;
        std::string url;
        const char* errorPart;
    };
    // The error parts are fragments on purpose broad enough for varied wording: "onnect" matches
    // both "Connect" and "connect".
    const Case cases[] = {
        {"HTTP 404", server->BaseUrl() + "self/video/missing.mp4", "404"},
        {"nothing listens", "https://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/x.mp4", "onnect"},
        {"the server never answers", hung.BaseUrl() + "x.mp4", "time"},
        {"not http", "file:///etc/hostname", "not an http(s) address"},
        {"no address at all", "clip.mp4", "not an http(s) address"},
    };
    for (const Case& c : cases) {
        const std::string path = downloads.File("out.mp4");
        HttpRequest request = HttpRequest::GetToFile(c.url, path);
        // The 0.5 s timeout set above ends the unanswered case well within the 10 s wait.
        ASSERT_TRUE(WaitDone(request)) << c.what;
        EXPECT_FALSE(request.Result().ok) << c.what;
        EXPECT_NE(request.Result().error.find(c.errorPart), std::string::npos)
            << c.what << ": " << request.Result().error;
        // Checked while the request still exists, so the clean-up must have happened by the time
        // it is done, not in its destructor. An empty directory also means the next case starts
        // without leftovers.
        EXPECT_TRUE(FilesIn(downloads.Path()).empty()) << c.what;
    }
}

TEST_F(HttpClientTest, AnAbortedDownloadLeavesNoFile) {
    testsupport::HungServer hung;
    const std::string path = downloads.File("half.mp4");
    {
        // The inner scope ends the request's life early. Its destructor has to cancel the
        // transfer, which the checks after the block confirm by the active count and the empty
        // directory.
        HttpRequest request = HttpRequest::GetToFile(hung.BaseUrl() + "half.mp4", path, 30);
        for (int i = 0; i < 20; ++i) Poll(true);
        EXPECT_FALSE(request.Done());
        EXPECT_EQ(engine::net::HttpClient::ActiveCount(), 1);
    }
    EXPECT_EQ(engine::net::HttpClient::ActiveCount(), 0);
    EXPECT_TRUE(FilesIn(downloads.Path()).empty());
}

TEST_F(HttpClientTest, HungServerFailsAtTheTimeOut) {
    testsupport::HungServer hung;
    ASSERT_TRUE(engine::net::HttpClient::SetTimeoutSeconds(0.4));
    const auto start = std::chrono::steady_clock::now();
    HttpRequest request = HttpRequest::PostForm(hung.BaseUrl() + "LoginGame.php", {{"a", "b"}});
    ASSERT_TRUE(WaitDone(request, 10));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(request.Result().ok);
    EXPECT_NE(request.Result().error.find("time"), std::string::npos) << request.Result().error;
    // The lower bound shows that the request waited for the timeout instead of failing at once;
    // 0.35 leaves a little slack below 0.4.
    EXPECT_GE(took, 0.35);
    EXPECT_EQ(engine::net::HttpClient::TimeoutSeconds(), 0.4);
    EXPECT_DOUBLE_EQ(engine::net::HttpClient::kDefaultTimeoutSeconds, 30.0);
}

TEST_F(HttpClientTest, TimeOutSettingRefusesNonsense) {
    // NaN compares false with everything, so a plain "not positive" check would let it through.
    // The last value is finite and positive, so there must be an upper limit too.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e9}) {
        EXPECT_FALSE(engine::net::HttpClient::SetTimeoutSeconds(bad)) << bad;
    }
    // Other tests set 0.5 and 0.4, so this one relies on starting from the default.
    EXPECT_EQ(engine::net::HttpClient::TimeoutSeconds(), 30.0) << "unchanged by a refused value";
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused) {
    Start();
    // A second, unrelated authority: the server still presents a certificate from the fixture's
    // pki, which this one did not sign.
    testsupport::TestPki other;
    engine::net::HttpClient::SetCaFile(other.files.caFile);
    HttpRequest request = HttpRequest::PostForm(server->BaseUrl() + "LoginGame.php", {{"a", "b"}});
    ASSERT_TRUE(WaitDone(request));
    EXPECT_FALSE(request.Result().ok);
    EXPECT_NE(request.Result().error.find("certificate"), std::string::npos) << request.Result().error;
    EXPECT_TRUE(server->Requests().empty()) << "nothing reached the handlers";

    engine::net::HttpClient::SetCaFile("");
    HttpRequest system = HttpRequest::PostForm(server->BaseUrl() + "LoginGame.php", {{"a", "b"}});
    ASSERT_TRUE(WaitDone(system));
    EXPECT_FALSE(system.Result().ok) << "the system's roots do not know the test authority";
}

TEST_F(HttpClientTest, ReplyLargerThanTheCapFails) {
    Start();
    // The clip has 200000 bytes, far over this cap. The transfer must fail, and whatever part of
    // the body is kept must stay within the 1000 bytes.
    engine::net::HttpClient::SetMaxBytes(1000);
    HttpRequest request = HttpRequest::Get(server->BaseUrl() + "self/video/clip.mp4");
    ASSERT_TRUE(WaitDone(request));
    EXPECT_FALSE(request.Result().ok);
    EXPECT_NE(request.Result().error.find("larger than 1000"), std::string::npos) << request.Result().error;
    EXPECT_LE(request.Result().body.size(), 1000u);
}

TEST_F(HttpClientTest, IdleConnectionsCloseOnlyWhenNothingIsInFlight) {
    Start();
    HttpRequest first = HttpRequest::Get(server->BaseUrl() + "self/video/clip.mp4");
    // Asked right after the request is made, before this test polls at all. The refusal must leave
    // the transfer unharmed, since it has to succeed below.
    EXPECT_FALSE(engine::net::HttpClient::CloseIdleConnections()) << "a transfer is in flight";
    ASSERT_TRUE(WaitDone(first));
    EXPECT_TRUE(first.Result().ok) << first.Result().error;
    EXPECT_TRUE(engine::net::HttpClient::CloseIdleConnections());
    HttpRequest second = HttpRequest::Get(server->BaseUrl() + "self/video/clip.mp4");
    ASSERT_TRUE(WaitDone(second));
    EXPECT_TRUE(second.Result().ok) << "the next transfer opens a new connection: " << second.Result().error;
    EXPECT_TRUE(engine::net::HttpClient::CloseIdleConnections()) << "ended requests hold no connection";
}
