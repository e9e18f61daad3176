// The transfer helper: reads hops (fetch_wire.h) on its standard input, one frame at a
// time, makes each with libcurl and writes its outcome on its standard output, until the
// program closes its end. The transfer libraries thus never load into the program, and a
// transfer that hangs or breaks on what a server sends ends with the helper alone. The
// program may start a helper before it has anything to fetch, so that the libraries load
// while it starts: the helper gets ready first and then waits for its first hop.

#include "os/http/fetch_wire.h"
#include "os/http/http_client.h"
#include "os/http/http_text.h"

#include <curl/curl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A hop is a URL and a few headers: far below this.
constexpr size_t kMaxHopBytes = 1u << 20;

struct TransferState {
    const os::FetchHop* hop { nullptr };
    os::FetchOutcome* outcome { nullptr };
    CURL* easy { nullptr };
    bool tooLarge { false };
    bool stoppedAfterHeaders { false };
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    const std::string_view line = os::TrimHttpBlanks(std::string_view(data, length));
    if (line.substr(0, 5) == "HTTP/") {
        state.outcome->headers.clear(); // a new response (after 100 Continue)
        return length;
    }
    if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
        const bool willFollow = state.hop->followsRedirects && os::IsHttpRedirect(static_cast<int>(status));
        if (state.hop->stopAfterHeaders && status >= 200 && !willFollow) {
            state.stoppedAfterHeaders = true;
            return 0; // ends the transfer; reported as success
        }
        return length;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos)
        state.outcome->headers.emplace_back(
            os::TrimHttpBlanks(line.substr(0, colon)), os::TrimHttpBlanks(line.substr(colon + 1)));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    if (state.outcome->body.size() + length > state.hop->maxBodyBytes) {
        state.tooLarge = true;
        return 0;
    }
    state.outcome->body.append(data, length);
    return length;
}

os::HttpError ErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return os::HttpError::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return os::HttpError::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return os::HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT: return os::HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED: return os::HttpError::TooLarge;
    default: return os::HttpError::Other;
    }
}

void Fail(os::FetchOutcome& outcome, os::HttpError error, CURLcode code, std::string text)
{
    outcome.error = static_cast<uint32_t>(error);
    outcome.code = code;
    outcome.errorText = std::move(text);
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

os::FetchOutcome Fetch(const os::FetchHop& hop, bool ready)
{
    os::FetchOutcome outcome;
    if (!ready) {
        Fail(outcome, os::HttpError::Other, CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
        return outcome;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        Fail(outcome, os::HttpError::Other, CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        return outcome;
    }
    CURL* e = easy.get();
    TransferState state { &hop, &outcome, e };
    char errorBuffer[CURL_ERROR_SIZE] {};
    curl_easy_setopt(e, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(hop.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<uint32_t>(1, hop.totalTimeoutMs)));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(hop.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
    if (!hop.userAgent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, hop.userAgent.c_str());
    if (!hop.referrer.empty())
        curl_easy_setopt(e, CURLOPT_REFERER, hop.referrer.c_str());
    curl_slist* list = nullptr;
    for (const std::string& header : hop.headers)
        list = curl_slist_append(list, header.c_str());
    std::unique_ptr<curl_slist, ListDeleter> headers(list);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = static_cast<int32_t>(status);
    if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        Fail(outcome, os::HttpError::TooLarge, CURLE_FILESIZE_EXCEEDED,
            "Body larger than " + std::to_string(hop.maxBodyBytes) + " bytes");
        return outcome;
    }
    if (code == CURLE_WRITE_ERROR && state.stoppedAfterHeaders)
        code = CURLE_OK;
    if (code != CURLE_OK) {
        Fail(outcome, ErrorOf(code), code, errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        return outcome;
    }
    char* next = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
        outcome.redirectUrl = next;
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    // A helper serves the program that started it and no one else: when that program
    // ends, however it ends, the system ends the helper too. The program's id comes as
    // the argument, for a program that ended before we could ask.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return 2;
    if (argc < 2 || getppid() != static_cast<pid_t>(std::strtol(argv[1], nullptr, 10)))
        return 2;
    const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::string received;
    char buffer[16384];
    for (;;) {
        // The next frame; the program's end closed at a frame's boundary ends us well.
        std::optional<size_t> frame;
        while (!(frame = os::FetchFrameSize(received)) || received.size() < *frame) {
            if (frame && *frame > kMaxHopBytes)
                return 2;
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return 2;
            if (n == 0)
                return received.empty() ? 0 : 2;
            received.append(buffer, static_cast<size_t>(n));
        }
        const std::optional<os::FetchHop> hop = os::DecodeFetchHop(
            std::string_view(received).substr(os::kFetchFrameHeaderBytes, *frame - os::kFetchFrameHeaderBytes));
        received.erase(0, *frame);
        if (!hop)
            return 2;
        if (!os::SendWhole(STDOUT_FILENO, os::FrameFetchMessage(os::EncodeFetchOutcome(Fetch(*hop, ready)))))
            return 1;
    }
}
