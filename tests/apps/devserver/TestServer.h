#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/devserver/Certificates.h"
#include "apps/devserver/DevServer.h"
#include "engine/platform/BuildSettings.h"
#include "support/TempDir.h"

namespace testsupport {

/// A certificate authority and a server certificate for 127.0.0.1, made for this test only.
struct TestPki {
    TempDir dir;
    devserver::CertificateFiles files;
    TestPki() {
        std::string error;
        EXPECT_TRUE(devserver::MakeCertificates(dir.Path(), error)) << error;
        files = devserver::CertificatesIn(dir.Path());
    }
};

/// Settings for a devserver on a free port of 127.0.0.1 with the build's signing suffixes.
inline devserver::Settings TestSettings(const std::string& dataDir, const TestPki& pki) {
    devserver::Settings s;
    s.port = 0;
    s.dataDir = dataDir;
    s.certFile = pki.files.certFile;
    s.keyFile = pki.files.keyFile;
    s.gameSuffix = engine::BuildSettings::kGameSignSuffix;
    s.promoSuffix = engine::BuildSettings::kPromoSignSuffix;
    return s;
}

/// A devserver started for a test (fails the test when it does not start).
inline std::unique_ptr<devserver::DevServer> StartServer(const devserver::Settings& settings) {
    auto server = std::make_unique<devserver::DevServer>(settings);
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
}

/// A socket on 127.0.0.1 that takes connections into its backlog and never answers: a hung server.
class HungServer {
public:
    HungServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd_, 16), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~HungServer() { ::close(fd_); }
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    int Port() const { return port_; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// A port of 127.0.0.1 that nothing listens on right now.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace testsupport
