#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine::net {

/// One field of a URL-encoded form, sent in the order given.
struct FormField {
    std::string name;
    std::string value;
};
using Form = std::vector<FormField>;

/// What one transfer ended with.
struct HttpResult {
    bool ok = false;    ///< completed without a network or HTTP error (and, for a file, written whole)
    long status = 0;    ///< HTTP status, 0 when no reply came
    std::string body;   ///< the reply's bytes (empty for a transfer to a file)
    std::string error;  ///< the transfer layer's error text when !ok
};

namespace detail {
struct Transfer;
}

/// One HTTP(S) transfer in flight on the run's client. Move-only; destroying it before it ends aborts
/// the transfer (and removes a half-written file). Progress happens only when the client is polled,
/// which the routine waiting on Finished() does once a frame: no threads.
class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&&) noexcept;
    HttpRequest& operator=(HttpRequest&&) noexcept;
    ~HttpRequest();

    /// POST of `form` as application/x-www-form-urlencoded (UTF-8).
    static HttpRequest PostForm(const std::string& url, const Form& form);
    /// GET of `url`; the body stays in memory. `timeoutSeconds` <= 0: the client's time-out.
    static HttpRequest Get(const std::string& url, double timeoutSeconds = 0);
    /// GET of `url` into `path`: written to a temporary file beside it and renamed when whole, so a
    /// broken transfer never leaves a file under `path`.
    static HttpRequest GetToFile(const std::string& url, const std::string& path, double timeoutSeconds = 0);

    /// True once the transfer ended (always true for an empty request).
    bool Done() const;
    /// The outcome; valid once Done().
    const HttpResult& Result() const;
    /// A wait for a routine, awaited by name (`WaitUntil done = request.Finished(); co_await done;`):
    /// it resumes in the first frame after the transfer ended.
    WaitUntil Finished() const;

private:
    explicit HttpRequest(std::shared_ptr<detail::Transfer> t) : transfer_(std::move(t)) {}
    std::shared_ptr<detail::Transfer> transfer_;
};

/// URL-encodes `form` as name=value pairs joined with '&' (RFC 3986 unreserved characters kept).
std::string EncodeForm(const Form& form);

}  // namespace engine::net
