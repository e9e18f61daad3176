#pragma once

#include "os/http/fetch_wire.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace os {

// One HTTP GET, made on libcurl by a helper process (module/http_fetch.cpp), so that the
// program never loads the transfer and TLS libraries. A hop takes the standby helper when
// it is free (StartStandbyHttpHelper) and starts a helper of its own otherwise. Every transfer is bounded: a connection
// time-out, a total time-out and a body size cap, so that a server that never answers cannot hold a caller (start-up
// included) for long. No proxy is used, and only http and https.
struct HttpRequest {
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string userAgent;
    std::string referrer;
    bool followRedirects { false };
    bool useCookies { false }; // send and keep cookies of the process jar (cookie_jar.h)
    bool stopAfterHeaders { false }; // the status and headers are all that is wanted
    uint32_t connectTimeoutMs { 10'000 };
    uint32_t totalTimeoutMs { 30'000 };
    size_t maxBodyBytes { 32u << 20 };
};

enum class HttpError {
    None,
    BadUrl,
    Connect, // name lookup or connection failed
    Timeout,
    TooLarge, // the body passed maxBodyBytes
    Aborted,
    Other,
};

struct HttpResponse {
    HttpError error { HttpError::None };
    int code { 0 }; // libcurl's code, 0 when the transfer succeeded
    std::string errorText; // libcurl's message, empty on success
    int status { 0 }; // 0 when no status line arrived
    std::vector<std::pair<std::string, std::string>> headers; // of the final response
    std::string body;
    int64_t lastModified { -1 }; // Unix seconds of Last-Modified, -1 when absent or unreadable

    bool Ok() const { return error == HttpError::None; }
    // The first header of that name (any case), else empty.
    std::string Header(std::string_view name) const;
};

// A transfer that another thread may abort. One Get at a time per object.
class HttpTransfer {
public:
    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    HttpResponse Get(const HttpRequest& request);
    // From any thread: the running Get ends at once with HttpError::Aborted, and so
    // does every later one until Reset.
    void Abort();
    void Reset() { m_aborted = false; }

private:
    std::optional<FetchOutcome> RunHop(const FetchHop& hop, std::chrono::steady_clock::time_point deadline);

    std::atomic<bool> m_aborted { false };
    std::mutex m_lock; // guards m_child
    pid_t m_child { 0 }; // the helper of the running hop, until it is reaped
};

// Starts the standby helper, unless it runs: it loads the transfer libraries while the
// caller goes on, and then serves one hop after another, each when it is free. Call it from
// a thread that lives as long as the process (the system ends a helper with the thread that
// started it).
void StartStandbyHttpHelper();

inline HttpResponse HttpGet(const HttpRequest& request)
{
    HttpTransfer transfer;
    return transfer.Get(request);
}

// Seconds since 1970 of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and the
// older forms), -1 when it cannot be read.
int64_t ParseHttpDate(std::string_view text);

} // namespace os
