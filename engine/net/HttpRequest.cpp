/*
 * Carries one HTTP transfer from request to result and encodes the form bodies it posts. The
 * static methods create a shared Transfer, fill in what their kind of request needs and hand it to
 * Start. Data then moves only while the client is polled, and Finish settles the outcome once.
 * Dropping the request destroys the Transfer, which aborts it if it is still running.
 */
#include "engine/net/HttpRequest.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include <curl/curl.h>

#include "engine/net/HttpClient.h"
#include "engine/net/Transfer.h"

namespace engine::net {
namespace detail {

void Transfer::Finish(int code) {
    // The first outcome stands; later calls change nothing.
    if (done) return;
    if (active) {
        curl_multi_remove_handle(multi->handle, easy);
        active = false;
        multi->active -= 1;
    }
    // Must follow the removal above: this may be the last reference, and the destructor of Multi
    // cleans up the handle.
    multi.reset();  // an ended transfer keeps no connection cache alive
    done = true;
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    result.ok = code == CURLE_OK;
    // A text set beforehand, such as "aborted", wins. The two flags come next because libcurl
    // reports both cases as the same write error.
    if (!result.ok && result.error.empty()) {
        if (tooLarge) {
            result.error = "reply larger than " + std::to_string(maxBytes) + " bytes";
        } else if (writeFailed) {
            result.error = "cannot write " + tempPath;
        } else if (errorBuffer[0]) {
            result.error = errorBuffer;
        } else {
            result.error = code >= 0 ? curl_easy_strerror(static_cast<CURLcode>(code)) : "transfer failed";
        }
    }
    // Closing flushes buffered bytes, so a full disk may show only here and fail a transfer that
    // libcurl counted as complete.
    if (file) {
        // The file appears under its own name only when it is whole.
        bool closed = std::fclose(file) == 0;
        file = nullptr;
        std::error_code ec;
        if (result.ok && closed) {
            std::filesystem::rename(tempPath, path, ec);
            if (ec) {
                result.ok = false;
                result.error = "cannot rename to " + path + ": " + ec.message();
            }
        } else if (result.ok) {
            result.ok = false;
            result.error = "cannot write " + tempPath;
        }
        // Also covers a failed rename. The error_code overload keeps a failed removal from
        // throwing, which matters when the destructor calls Finish.
        if (!result.ok) std::filesystem::remove(tempPath, ec);
    }
}

Transfer::~Transfer() {
    if (!done) {
        result.error = "aborted";
        Finish(-1);
    }
    // Comes last because Finish still needs the easy handle to detach it and read its status.
    if (easy) curl_easy_cleanup(easy);
}

}  // namespace detail

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

void AppendEncoded(std::string& out, const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    // Unsigned, so bytes above 127 stay positive for the shift and the table index. A space (32)
    // gives 2 and 0, hence %20.
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

}  // namespace

std::string EncodeForm(const Form& form) {
    std::string out;
    for (const FormField& f : form) {
        if (!out.empty()) out += '&';
        AppendEncoded(out, f.name);
        out += '=';
        AppendEncoded(out, f.value);
    }
    return out;
}

HttpRequest::HttpRequest(HttpRequest&&) noexcept = default;
// Assigning over a running request drops its Transfer and so aborts it.
HttpRequest& HttpRequest::operator=(HttpRequest&&) noexcept = default;
HttpRequest::~HttpRequest() = default;

HttpRequest HttpRequest::PostForm(const std::string& url, const Form& form) {
    auto t = std::make_shared<detail::Transfer>();
    // Makes Start send a POST even when the form is empty.
    t->isPost = true;
    t->postBody = EncodeForm(form);
    detail::Start(*t, url, 0);
    return HttpRequest(std::move(t));
}

HttpRequest HttpRequest::Get(const std::string& url, double timeoutSeconds) {
    auto t = std::make_shared<detail::Transfer>();
    detail::Start(*t, url, timeoutSeconds);
    return HttpRequest(std::move(t));
}

HttpRequest HttpRequest::GetToFile(const std::string& url, const std::string& path, double timeoutSeconds) {
    auto t = std::make_shared<detail::Transfer>();
    t->path = path;
    // A temporary name beside the final one, so the rename stays on one file system.
    std::string pattern = path + ".part-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0 || !(t->file = ::fdopen(fd, "wb"))) {
        if (fd >= 0) ::close(fd);
        t->result.error = "cannot create a file beside " + path;
        t->done = true;
        return HttpRequest(std::move(t));
    }
    // mkstemp has replaced the X characters in pattern, so the real name is known only now. The
    // file must be open before Start, which picks the write callback by it.
    t->tempPath = pattern;
    detail::Start(*t, url, timeoutSeconds);
    return HttpRequest(std::move(t));
}

bool HttpRequest::Done() const { return !transfer_ || transfer_->done; }

const HttpResult& HttpRequest::Result() const {
    static const HttpResult kNone{false, 0, {}, "no transfer"};
    return transfer_ ? transfer_->result : kNone;
}

WaitUntil HttpRequest::Finished() const {
    // A weak reference, so a waiting routine does not keep the transfer alive; once the request is
    // destroyed, the wait simply ends.
    std::weak_ptr<detail::Transfer> weak = transfer_;
    return WaitUntil{[weak] {
        auto t = weak.lock();
        if (!t || t->done) return true;
        HttpClient::Poll();
        return t->done;
    }};
}

}  // namespace engine::net
