/*
 * Runs the real devserver executable as a child process and judges it from outside, by its exit
 * code, its first output line and its HTTPS replies. DevServerProcess forks and executes the
 * binary with its standard output on a pipe. FirstLine reads that pipe, Wait reaps the child, and
 * the destructor kills a child that has not been reaped.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

// The devserver binary as `make devserver` runs it, in a process of its own.
class DevServerProcess {
public:
    // The parent closes its copy of the write end after the fork. Otherwise the pipe would never
    // report its end when the server exits, and FirstLine would sit out its whole deadline.
    explicit DevServerProcess(std::vector<std::string> args) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);  // the usage text of refused command lines
            ::close(out[0]);
            // The pointers refer to the buffers of bin and args, which must stay alive until execv
            // replaces the process. If execv fails, the child leaves with 127, which cannot be
            // confused with the 2 expected for a refused command line.
            std::vector<char*> argv;
            std::string bin = DEVSERVER_BIN;
            argv.push_back(bin.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~DevServerProcess() {
        // Once Wait has reaped the child, the system may give its pid to another process, so it
        // must not be signalled again.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }
    /// The first line it prints, waiting at most `seconds`.
    std::string FirstLine(double seconds = 10) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            // Polling in slices of 100 ms keeps the deadline in force, since a bare read would
            // block for as long as the server prints nothing.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        // Without a newline, find gives npos and substr returns everything gathered so far.
        return line.substr(0, line.find('\n'));
    }
    /// Its exit code once it ends, waiting at most `seconds` (-1 if it does not).
    int Wait(double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // Death by a signal also gives -1, but exited_ is already set, so the destructor
                // leaves the pid alone.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        return -1;
    }
    void Terminate() { ::kill(pid_, SIGTERM); }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

}  // namespace

TEST(DevServerMain, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"},  {"--port", "x"},    {"--stars", "-1"}, {"--window", "0"},
        {"--show-ad", "1e3"}, {"--unknown", "1"}, {"--port"},
    };
    for (const auto& args : bad) {
        DevServerProcess p(args);
        EXPECT_EQ(p.Wait(), 2) << args[0];
    }
}

TEST(DevServerMain, ServesOnAFreePortWithACertificateMadeOnFirstRunAndStopsOnTerm) {
    testsupport::TempDir dir;
    // Port 0 lets the system choose a free port, so the test has to learn the real one from the
    // printed address.
    DevServerProcess server({"--data-dir", dir.Path(), "--port", "0", "--stars", "42"});
    const std::string line = server.FirstLine();
    std::smatch m;
    // The match refers to characters inside line, so line has to be a named string that outlives
    // m.
    ASSERT_TRUE(std::regex_search(line, m, std::regex("serving https://127\\.0\\.0\\.1:(\\d+)/"))) << line;
    const int port = std::stoi(m[1]);
    ASSERT_TRUE(std::filesystem::exists(dir.File("ca.pem")));

    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(dir.File("ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    auto res = client.Post("/getRandKey.php", "UserID=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(nlohmann::json::parse(res->body)["State"], "1") << "unsigned: refused";

    server.Terminate();
    // A server simply killed by SIGTERM would give -1 here, so 0 shows that it handles the signal
    // and ends normally.
    EXPECT_EQ(server.Wait(), 0);
}
