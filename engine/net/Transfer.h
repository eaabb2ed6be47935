#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/net/HttpRequest.h"

typedef void CURL;
typedef void CURLM;

namespace engine::net::detail {

/// The multi handle, shared by the client slot and every transfer (a transfer may outlive its run's slot).
struct Multi {
    Multi();
    ~Multi();
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;
    CURLM* handle = nullptr;
    int active = 0;  // transfers added and not finished
};

/// One easy handle and what it collects. Lives while its HttpRequest does.
struct Transfer {
    ~Transfer();
    /// Ends the transfer with `code` (a CURLcode) and the easy handle's status.
    void Finish(int code);

    std::shared_ptr<Multi> multi;
    CURL* easy = nullptr;
    bool active = false;  // added to the multi handle and not finished
    bool done = false;
    HttpResult result;
    bool isPost = false;
    std::string postBody;  // kept alive for the transfer (libcurl does not copy it)
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    char errorBuffer[256] = {};
    // A transfer to a file: the final path, the temporary file and its handle.
    std::string path;
    std::string tempPath;
    std::FILE* file = nullptr;
    std::size_t received = 0;
    bool writeFailed = false;
};

/// Starts `t` on the current run's client (sets every option, adds it to the multi handle); on a set-up
/// failure `t` ends at once as a failed transfer.
void Start(Transfer& t, const std::string& url, double timeoutSeconds);

}  // namespace engine::net::detail
