#include "engine/net/HttpClient.h"

#include <cmath>
#include <csignal>
#include <mutex>

#include <curl/curl.h>

#include "engine/core/Context.h"
#include "engine/core/Time.h"
#include "engine/net/Transfer.h"

namespace engine::net {
namespace {

// The client of one run: its settings and the multi handle every transfer joins.
struct ClientState {
    std::shared_ptr<detail::Multi> multi;
    std::string caFile;
    double timeoutSeconds = HttpClient::kDefaultTimeoutSeconds;
    std::size_t maxBytes = HttpClient::kDefaultMaxBytes;
    int lastPolledFrame = -1;
};

ClientState& State() { return Context::Current().Get<ClientState>(); }

std::shared_ptr<detail::Multi> MultiOfRun() {
    ClientState& s = State();
    if (!s.multi) s.multi = std::make_shared<detail::Multi>();
    return s.multi;
}

size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<detail::Transfer*>(user);
    const size_t n = size * count;
    if (t->result.body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t->result.body.append(data, n);
    return n;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<detail::Transfer*>(user);
    const size_t n = size * count;
    t->received += n;
    if (t->received > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
        t->writeFailed = true;
        return 0;
    }
    return n;
}

}  // namespace

namespace detail {

Multi::Multi() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // A peer that hangs up mid-write must not kill the game. Ignore SIGPIPE once, unless someone (a
        // JVM hosting the game) already handles it; libcurl then never touches signal handlers.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    });
    handle = curl_multi_init();
}

Multi::~Multi() {
    if (handle) curl_multi_cleanup(handle);
}

void Start(Transfer& t, const std::string& url, double timeoutSeconds) {
    ClientState& s = State();
    t.multi = MultiOfRun();
    t.maxBytes = s.maxBytes;
    t.easy = curl_easy_init();
    // Only http(s) addresses: libcurl would guess a scheme for anything else and reach the network.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        t.result.error = "not an http(s) address: \"" + url.substr(0, 200) + "\"";
        t.Finish(-1);
        return;
    }
    if (!t.easy || !t.multi->handle) {
        t.result.error = "cannot create a transfer";
        t.Finish(-1);
        return;
    }
    if (!(timeoutSeconds > 0) || !std::isfinite(timeoutSeconds)) timeoutSeconds = s.timeoutSeconds;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // No signal handling by libcurl: SIGPIPE is dealt with once above, and a host JVM checks that
    // nobody changes its handlers (names resolve on libcurl's own thread, never through alarm()).
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");  // straight to the address given, whatever the environment says
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);  // an HTTP error status is a failed transfer
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::lround(timeoutSeconds * 1000.0)));
    // Certificate and host checks stay on: only the trusted roots may change.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
    if (t.file) {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteToFile);
    } else {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteToMemory);
    }
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    if (!t.postBody.empty() || t.isPost) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
    }
    if (curl_multi_add_handle(t.multi->handle, e) != CURLM_OK) {
        t.result.error = "cannot start a transfer";
        t.Finish(-1);
        return;
    }
    t.active = true;
    t.multi->active += 1;
}

}  // namespace detail

namespace HttpClient {

void SetCaFile(const std::string& path) { State().caFile = path; }
const std::string& CaFile() { return State().caFile; }

bool SetTimeoutSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 24 * 3600) return false;
    State().timeoutSeconds = seconds;
    return true;
}
double TimeoutSeconds() { return State().timeoutSeconds; }

void SetMaxBytes(std::size_t bytes) {
    if (bytes > 0) State().maxBytes = bytes;
}
std::size_t MaxBytes() { return State().maxBytes; }

void Poll(bool force) {
    ClientState& s = State();
    if (!s.multi || !s.multi->handle) return;
    const int frame = Time::FrameCount();
    // Every routine waiting on a transfer polls; the first one in a frame does the work.
    if (!force && frame != 0 && frame == s.lastPolledFrame) return;
    s.lastPolledFrame = frame;
    int running = 0;
    curl_multi_perform(s.multi->handle, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi->handle, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        detail::Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (t) t->Finish(static_cast<int>(msg->data.result));
    }
}

int ActiveCount() {
    ClientState& s = State();
    return s.multi ? s.multi->active : 0;
}

bool CloseIdleConnections() {
    ClientState& s = State();
    if (s.multi && s.multi->active > 0) return false;
    s.multi.reset();  // the connection cache goes with the multi handle; the next transfer makes a new one
    return true;
}

}  // namespace HttpClient
}  // namespace engine::net
