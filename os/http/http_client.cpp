#include "os/http/http_client.h"

#include "os/base/process.h"
#include "os/http/cookie_jar.h"
#include "os/http/fetch_wire.h"
#include "os/http/http_text.h"
#include "os/text/ascii.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

using Clock = std::chrono::steady_clock;

// The helper keeps its own time-outs; this much later it is stopped from here.
constexpr auto kHelperGrace = std::chrono::seconds(2);
// Room for the status, the headers and the framing beside the body.
constexpr size_t kOutcomeOverhead = 1u << 20;

// The helper lies beside this library, wherever the program runs from: a path of our own,
// never one the environment names.
const std::string& HelperPath()
{
    static const std::string path = [] {
        const std::filesystem::path folder = OsLibraryFolder();
        return folder.empty() ? std::string() : (folder / ZQ_HTTP_FETCH_HELPER).string();
    }();
    return path;
}

// Starts the helper on one end of a socket pair (its standard input and output); the
// other end is returned, -1 on failure.
int StartHelper(pid_t& child)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The calling thread may block signals or have SIGPIPE ignored: the helper starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = HelperPath();
    // Our process id, so that the helper can tell whether we are still there to serve.
    std::string parent = std::to_string(getpid());
    char* argv[] = { program.data(), parent.data(), nullptr };
    const bool started
        = !program.empty() && posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return -1;
    }
    return ends[0];
}

// A started helper: its process and our end of its socket.
struct Helper {
    pid_t pid { 0 };
    int socket { -1 };
};

// Lets a helper go: with its socket closed it ends by itself; then it is reaped.
void Release(const Helper& helper, bool kill)
{
    if (kill)
        ::kill(helper.pid, SIGKILL);
    close(helper.socket);
    int status = 0;
    while (waitpid(helper.pid, &status, 0) < 0 && errno == EINTR) { }
}

// The standby helper, while no hop has it.
std::mutex g_standbyLock;
std::optional<Helper> g_standby;

std::optional<Helper> TakeStandby()
{
    std::lock_guard<std::mutex> hold(g_standbyLock);
    std::optional<Helper> taken = g_standby;
    g_standby.reset();
    return taken;
}

} // namespace

void StartStandbyHttpHelper()
{
    std::lock_guard<std::mutex> hold(g_standbyLock);
    if (g_standby)
        return;
    Helper helper;
    helper.socket = StartHelper(helper.pid);
    if (helper.socket >= 0)
        g_standby = helper;
}

std::string HttpResponse::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (AsciiEqualNoCase(key, name))
            return value;
    return {};
}

void HttpTransfer::Abort()
{
    m_aborted = true;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_child > 0)
        kill(m_child, SIGKILL); // not reaped before m_child is cleared: never another process
}

// One hop through the standby helper when it is free, else through a helper of its own.
// Empty when no helper could be started or it ended without an answer (stopped by Abort,
// the deadline, or a crash).
std::optional<FetchOutcome> HttpTransfer::RunHop(const FetchHop& hop, Clock::time_point deadline)
{
    const std::string request = FrameFetchMessage(EncodeFetchHop(hop));
    const size_t limit = hop.maxBodyBytes + kOutcomeOverhead;
    // A standby helper may have ended while it waited (killed from outside, or with the
    // thread that started it): then the hop runs again on a helper of its own.
    for (bool standby : { true, false }) {
        Helper helper;
        if (standby) {
            const std::optional<Helper> taken = TakeStandby();
            if (!taken)
                continue;
            helper = *taken;
        } else {
            helper.socket = StartHelper(helper.pid);
            if (helper.socket < 0)
                return std::nullopt;
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_child = helper.pid;
        }
        if (m_aborted)
            kill(helper.pid, SIGKILL); // Abort came between the check in Get and the start

        std::string answer;
        std::optional<size_t> frame;
        // A helper of its own is told that this is its only hop.
        bool complete = SendWhole(helper.socket, request) && (standby || shutdown(helper.socket, SHUT_WR) == 0);
        while (complete && !(frame && answer.size() >= *frame)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                complete = false;
                break;
            }
            pollfd wait { helper.socket, POLLIN, 0 };
            const int ready = poll(&wait, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                complete = false;
            if (ready <= 0)
                continue;
            char buffer[65536];
            const ssize_t n = recv(helper.socket, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                complete = false;
                break;
            }
            answer.append(buffer, static_cast<size_t>(n));
            frame = FetchFrameSize(answer);
            complete = answer.size() <= limit && (!frame || *frame <= limit);
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_child = 0;
        }
        // Whole and exact: a standby helper goes back to wait for the next hop.
        complete = complete && answer.size() == *frame;
        bool kept = false;
        if (complete && standby) {
            std::lock_guard<std::mutex> hold(g_standbyLock);
            if (!g_standby) {
                g_standby = helper;
                kept = true;
            }
        }
        if (!kept)
            Release(helper, !complete);
        if (complete)
            return DecodeFetchOutcome(std::string_view(answer).substr(kFetchFrameHeaderBytes));
        if (!standby || !answer.empty() || m_aborted || Clock::now() >= deadline)
            return std::nullopt;
    }
    return std::nullopt;
}

HttpResponse HttpTransfer::Get(const HttpRequest& request)
{
    HttpResponse response;
    const auto fail = [&](HttpError error, int code, std::string text) {
        response.error = error;
        response.code = code;
        response.errorText = std::move(text);
        return response;
    };
    // libcurl's code for a transfer stopped by its caller.
    constexpr int kAbortedCode = 42;
    const auto aborted = [&] { return fail(HttpError::Aborted, kAbortedCode, "Transfer aborted"); };

    const auto deadline = Clock::now() + std::chrono::milliseconds(request.totalTimeoutMs);
    std::string url = request.url;
    // Redirects are followed here rather than by libcurl, so that each hop carries
    // only its own cookies and an https page never falls back to plain http.
    for (int hop = 0;; ++hop) {
        if (m_aborted)
            return aborted();
        FetchHop fetch;
        fetch.url = url;
        fetch.headers = request.headers;
        if (request.useCookies) {
            const std::string cookies = ProcessCookies().Get(url);
            if (!cookies.empty())
                fetch.headers.push_back("Cookie: " + cookies);
        }
        fetch.userAgent = request.userAgent;
        fetch.referrer = request.referrer;
        fetch.stopAfterHeaders = request.stopAfterHeaders;
        fetch.followsRedirects = request.followRedirects;
        fetch.connectTimeoutMs = request.connectTimeoutMs;
        fetch.totalTimeoutMs = static_cast<uint32_t>(std::max<int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        fetch.maxBodyBytes = request.maxBodyBytes;

        std::optional<FetchOutcome> outcome = RunHop(fetch, deadline + kHelperGrace);
        if (m_aborted)
            return aborted();
        if (!outcome) {
            if (Clock::now() >= deadline)
                return fail(HttpError::Timeout, 28, "The transfer took too long");
            return fail(HttpError::Other, 2, "The transfer helper could not run");
        }
        response.status = outcome->status;
        response.headers = std::move(outcome->headers);
        response.body = std::move(outcome->body);
        if (outcome->error != static_cast<uint32_t>(HttpError::None)) {
            const auto error = static_cast<HttpError>(std::min<uint32_t>(outcome->error, uint32_t(HttpError::Other)));
            return fail(error, outcome->code, std::move(outcome->errorText));
        }
        if (request.useCookies)
            for (const auto& [name, value] : response.headers)
                if (AsciiEqualNoCase(name, "Set-Cookie"))
                    ProcessCookies().Set(url, value);

        response.lastModified = ParseHttpDate(response.Header("Last-Modified"));
        if (!request.followRedirects || !IsHttpRedirect(response.status))
            return response;
        const std::string& next = outcome->redirectUrl;
        const bool downgrade = url.rfind("https:", 0) == 0 && next.rfind("https:", 0) != 0;
        if (next.empty() || downgrade || hop >= 10)
            return response; // the redirect itself is the answer
        url = next;
    }
}

} // namespace os
