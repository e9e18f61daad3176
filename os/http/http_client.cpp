#include "os/http/http_client.h"

#include "os/http/cookie_jar.h"

#include "os/http/http_text.h"
#include "os/text/ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace os {

namespace {

void EnsureCurl()
{
    // curl_global_init is not thread-safe in every build; a function-local static is.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct TransferState {
    const HttpRequest* request { nullptr };
    HttpResponse* response { nullptr };
    CURL* easy { nullptr };
    bool tooLarge { false };
    bool stoppedAfterHeaders { false };
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    const std::string_view line = TrimHttpBlanks(std::string_view(data, length));
    if (line.substr(0, 5) == "HTTP/") {
        state.response->headers.clear(); // a new response (after 100 Continue)
        return length;
    }
    if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
        const bool willFollow = state.request->followRedirects && IsRedirect(static_cast<int>(status));
        if (state.request->stopAfterHeaders && status >= 200 && !willFollow) {
            state.stoppedAfterHeaders = true;
            return 0; // ends the transfer; reported as success
        }
        return length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    std::string name(TrimHttpBlanks(line.substr(0, colon)));
    std::string value(TrimHttpBlanks(line.substr(colon + 1)));
    if (state.request->useCookies && AsciiEqualNoCase(name, "Set-Cookie")) {
        const char* url = nullptr;
        curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &url);
        if (url)
            ProcessCookies().Set(url, value);
    }
    state.response->headers.emplace_back(std::move(name), std::move(value));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    if (state.response->body.size() + length > state.request->maxBodyBytes) {
        state.tooLarge = true;
        return 0;
    }
    state.response->body.append(data, length);
    return length;
}

HttpError ErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return HttpError::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return HttpError::Connect;
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
    case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
    default: return HttpError::Other;
    }
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

std::string HttpResponse::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (AsciiEqualNoCase(key, name))
            return value;
    return {};
}

int64_t ParseHttpDate(std::string_view text)
{
    const std::string copy(TrimHttpBlanks(text));
    if (copy.empty())
        return -1;
    const time_t parsed = curl_getdate(copy.c_str(), nullptr);
    return parsed == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(parsed);
}

void HttpTransfer::Abort()
{
    m_aborted = true;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running)
        curl_multi_wakeup(static_cast<CURLM*>(m_running));
}

HttpResponse HttpTransfer::Get(const HttpRequest& request)
{
    EnsureCurl();
    HttpResponse response;
    const auto fail = [&](HttpError error, int code, std::string text) {
        response.error = error;
        response.code = code;
        response.errorText = std::move(text);
        return response;
    };
    if (m_aborted)
        return fail(HttpError::Aborted, CURLE_ABORTED_BY_CALLBACK, "Transfer aborted");

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return fail(HttpError::Other, CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.totalTimeoutMs);
    std::string url = request.url;
    char errorBuffer[CURL_ERROR_SIZE] {};
    // Redirects are followed here rather than by libcurl, so that each hop carries
    // only its own cookies and an https page never falls back to plain http.
    for (int hop = 0;; ++hop) {
        response.headers.clear();
        response.body.clear();
        TransferState state { &request, &response, easy.get() };
        curl_easy_reset(easy.get());
        CURL* e = easy.get();
        const long remainingMs = std::max<long>(1,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remainingMs);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &state);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
        if (!request.userAgent.empty())
            curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
        if (!request.referrer.empty())
            curl_easy_setopt(e, CURLOPT_REFERER, request.referrer.c_str());
        curl_slist* list = nullptr;
        for (const auto& header : request.headers)
            list = curl_slist_append(list, header.c_str());
        if (request.useCookies) {
            const std::string cookies = ProcessCookies().Get(url);
            if (!cookies.empty())
                list = curl_slist_append(list, ("Cookie: " + cookies).c_str());
        }
        std::unique_ptr<curl_slist, ListDeleter> headers(list);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

        errorBuffer[0] = 0;
        curl_multi_add_handle(multi.get(), e);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = multi.get();
        }
        int running = 1;
        while (running && !m_aborted) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
                break;
            if (running)
                curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = nullptr;
        }
        CURLcode code = running ? CURLE_ABORTED_BY_CALLBACK : CURLE_OK;
        int pending = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending))
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        curl_multi_remove_handle(multi.get(), e);

        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        if (m_aborted)
            return fail(HttpError::Aborted, CURLE_ABORTED_BY_CALLBACK, "Transfer aborted");
        if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return fail(HttpError::TooLarge, CURLE_FILESIZE_EXCEEDED,
                "Body larger than " + std::to_string(request.maxBodyBytes) + " bytes");
        if (code == CURLE_WRITE_ERROR && state.stoppedAfterHeaders)
            code = CURLE_OK;
        if (code != CURLE_OK)
            return fail(ErrorOf(code), code, errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));

        response.lastModified = ParseHttpDate(response.Header("Last-Modified"));
        if (!request.followRedirects || !IsRedirect(response.status))
            return response;
        char* next = nullptr;
        curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &next);
        const bool downgrade = url.rfind("https:", 0) == 0 && next && std::string_view(next).rfind("https:", 0) != 0;
        if (!next || downgrade || hop >= 10)
            return response; // the redirect itself is the answer
        url = next;
    }
}

} // namespace os
