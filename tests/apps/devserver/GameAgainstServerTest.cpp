/*
 * Checks the game's server options, then runs the real game binary against a devserver living in
 * the test process. RunGame blocks until the game exits; afterwards the tests read the log and
 * preferences it wrote and the requests the server recorded. One run trusts the server's authority
 * and logs in, the other trusts a different one and must carry on without a login.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/counterpose/Options.h"
#include "apps/devserver/TestServer.h"

namespace {

// A file that cannot be opened reads as empty text, so the check on its contents fails instead of
// the read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares whole lines, so a short text such as "A" is not found inside a longer message.
bool HasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l == line) return true;
    }
    return false;
}

// Runs the game headless for `seconds` of game time with `args`; its exit code.
int RunGame(const std::string& dataDir, double seconds, const std::string& args) {
    // The command passes through the shell, which splits args into separate options. Paths handed
    // in must therefore contain no spaces or shell characters.
    const std::string cmd = std::string(COUNTERPOSE_BIN) + " --headless --seconds " + std::to_string(seconds) +
                            " --data-dir " + dataDir + " " + args + " >/dev/null 2>&1";
    // std::system returns a wait status, from which the exit code has to be extracted.
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(GameServerOptions, TakeHttpsAddressesAndAReadableCaFile) {
    testsupport::TempDir dir;
    // A lone BEGIN line is enough here: option parsing accepts this file without a complete
    // certificate in it, but refuses an empty one.
    std::ofstream(dir.File("ca.pem")) << "-----BEGIN CERTIFICATE-----\n";
    std::ofstream(dir.File("empty.pem"));
    std::string error;
    auto o = app::ParseOptions({"--server", "https://127.0.0.1:9000/", "--promo-server",
                                "https://127.0.0.1:9000/self/gameSelf.php", "--ca-file", dir.File("ca.pem")},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->server, "https://127.0.0.1:9000/");
    EXPECT_EQ(o->promoServer, "https://127.0.0.1:9000/self/gameSelf.php");
    EXPECT_EQ(o->caFile, dir.File("ca.pem"));

    // The second address lacks only its final slash, the third has no host, and the fifth has a
    // host of 3000 characters. The last case names a folder where a file is needed.
    const std::vector<std::vector<std::string>> bad = {
        {"--server", "http://127.0.0.1:9000/"},
        {"--server", "https://127.0.0.1:9000"},
        {"--server", "https:///"},
        {"--server", "https://a b/"},
        {"--server", "https://" + std::string(3000, 'a') + "/"},
        {"--server"},
        {"--promo-server", "ftp://x/y"},
        {"--ca-file", dir.File("missing.pem")},
        {"--ca-file", dir.File("empty.pem")},
        {"--ca-file", dir.Path()},
    };
    for (const auto& args : bad) {
        error.clear();
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(GameAgainstServer, HeadlessGameLogsInWithTheDevserversCertificate) {
    testsupport::TestPki pki;
    testsupport::TempDir serverData, game;
    auto server = testsupport::StartServer(testsupport::TestSettings(serverData.Path(), pki));
    // This thread waits inside RunGame while the server answers in the background. An exit code of
    // 0 is required before the files are worth reading.
    ASSERT_EQ(RunGame(game.File("data"), 120, "--server " + server->BaseUrl() + " --ca-file " + pki.files.caFile), 0);
    const std::string log = ReadFile(game.File("data") + "/counterpose.log");
    EXPECT_TRUE(HasLine(log, "A")) << log;
    ASSERT_FALSE(server->Requests().empty());
    // The login has to be the first request the server sees.
    EXPECT_EQ(server->Requests()[0].path, "/LoginGame.php");
    EXPECT_NE(ReadFile(game.File("data") + "/prefs.json").find("GameUserID"), std::string::npos);
}

TEST(GameAgainstServer, AnotherAuthorityIsRefusedAndTheGameKeepsPlaying) {
    // The server's certificate comes from pki, while the game is told to trust only the authority
    // in other.
    testsupport::TestPki pki, other;
    testsupport::TempDir serverData, game;
    auto server = testsupport::StartServer(testsupport::TestSettings(serverData.Path(), pki));
    ASSERT_EQ(RunGame(game.File("data"), 12, "--server " + server->BaseUrl() + " --ca-file " + other.files.caFile), 0);
    const std::string log = ReadFile(game.File("data") + "/counterpose.log");
    EXPECT_NE(log.find("Web: login failed: SSL certificate problem"), std::string::npos) << log;
    EXPECT_FALSE(HasLine(log, "A"));
    // Verification fails during the handshake, before any HTTP request is sent, so the server has
    // recorded none.
    EXPECT_TRUE(server->Requests().empty());
}
