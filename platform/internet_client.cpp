#include "platform/internet_client.h"

#include "os/text/ascii.h"
#include "os/text/encoding.h"

#include <algorithm>
#include <cstring>

namespace {

// The error, response and agent texts are fixed buffers of 1024 characters.
constexpr size_t kTextCapacity = 1024;

std::u16string Cut(std::u16string text)
{
    if (text.size() > kTextCapacity - 1)
        text.resize(kTextCapacity - 1);
    return text;
}

std::u16string Text(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

CSInternetClient::CSInternetClient(const char16_t* agent, uint16_t defaultPort)
    : m_agent(Cut(Text(agent)))
    , m_defaultPort(defaultPort)
{
}

CSInternetClient::~CSInternetClient()
{
    Close();
}

void CSInternetClient::SetError(uint32_t code, const std::string& text)
{
    m_lastErrorCode = code;
    m_errorText = Cut(os::Utf8ToUtf16(text));
}

void CSInternetClient::SetTimeouts(uint32_t connectMs, uint32_t totalMs)
{
    m_connectTimeoutMs = connectMs;
    m_totalTimeoutMs = totalMs;
}

int CSInternetClient::Open()
{
    m_session = true;
    return 1;
}

int CSInternetClient::Close()
{
    CloseRequest();
    Disconnect();
    m_session = false;
    return 1;
}

int CSInternetClient::Connect(const char16_t* text, const char16_t*, const char16_t*, uint16_t port, int)
{
    if (!m_session) {
        m_errorText = u"Session not initialized!";
        return 0;
    }
    const std::u16string whole = Text(text);
    const size_t slash = whole.find(u'/');
    std::u16string host = whole.substr(0, slash);
    m_prefix = slash == std::u16string::npos ? std::u16string() : whole.substr(slash + 1);
    m_port = port ? port : m_defaultPort;
    const size_t colon = host.rfind(u':');
    if (colon != std::u16string::npos && host.find(u']', colon) == std::u16string::npos) {
        const int32_t named = os::ParseLong(std::u16string_view(host).substr(colon + 1));
        if (!port && named > 0 && named <= 0xFFFF)
            m_port = static_cast<uint16_t>(named);
        host.resize(colon);
    }
    if (host.empty()) {
        SetError(0, "No host name");
        return 0;
    }
    m_host = host;
    m_connected = true;
    return 1;
}

int CSInternetClient::Disconnect()
{
    m_connected = false;
    return 1;
}

int CSInternetClient::CloseRequest()
{
    m_request.reset();
    return 1;
}

int CSInternetClient::Fetch(const std::u16string& name, const char16_t* referrer)
{
    CloseRequest();
    if (!m_connected) {
        SetError(0, "Not connected");
        return 0;
    }
    std::u16string path = m_prefix.empty() ? u"/" + name : u"/" + m_prefix + u"/" + name;
    os::HttpRequest request;
    request.url = "http://" + os::Utf16ToUtf8(m_host) + (m_port == 80 ? "" : ":" + std::to_string(m_port))
        + os::Utf16ToUtf8(path);
    request.userAgent = os::Utf16ToUtf8(m_agent);
    if (referrer)
        request.referrer = os::Utf16ToUtf8(referrer);
    request.followRedirects = true;
    request.useCookies = true;
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;
    request.maxBodyBytes = m_maxBodyBytes;
    auto fetched = std::make_unique<Request>();
    fetched->response = os::HttpGet(request);
    if (!fetched->response.Ok()) {
        SetError(static_cast<uint32_t>(fetched->response.code), fetched->response.errorText);
        return 0;
    }
    m_request = std::move(fetched);
    return 1;
}

bool CSInternetClient::Seek(uint64_t offset)
{
    if (!m_request || offset > m_request->response.body.size())
        return false;
    m_request->position = static_cast<size_t>(offset);
    return true;
}

int CSInternetClient::Read(void* buffer, uint32_t size)
{
    if (!m_request || (!buffer && size)) {
        SetError(0, "No request");
        m_responseText = m_errorText;
        return -1;
    }
    const std::string& body = m_request->response.body;
    const size_t count = std::min<size_t>(size, body.size() - m_request->position);
    if (count)
        std::memcpy(buffer, body.data() + m_request->position, count);
    m_request->position += count;
    return static_cast<int>(count);
}

int64_t CSInternetClient::GetSize()
{
    if (!m_request)
        return -1;
    m_request->position = 0;
    return static_cast<int64_t>(m_request->response.body.size());
}

int CSInternetClient::GetLastModified(os::CalendarTime* time)
{
    if (time)
        *time = os::CalendarTime { 0, 0, 0, 0, 0, 0, 0, 0 };
    return 0;
}

// ---- CSHttpClient ----

CSHttpClient::CSHttpClient()
    : CSInternetClient(u"ZelvoHttpClient", 80)
{
}

int CSHttpClient::SendRequest(const char16_t* name, int64_t offset, const char16_t* referrer, int)
{
    if (!Fetch(Text(name), referrer))
        return 0;
    if (offset != -1 && (offset < 0 || !Seek(static_cast<uint64_t>(offset)))) {
        SetError(0, "Offset " + std::to_string(offset) + " is beyond the end of the body");
        CloseRequest();
        return 0;
    }
    return 1;
}

int CSHttpClient::GetStatusCode() const
{
    const os::HttpResponse* response = Response();
    return response ? response->status : 0;
}

int CSHttpClient::GetLastModified(os::CalendarTime* time)
{
    const os::HttpResponse* response = Response();
    if (!response || response->lastModified < 0)
        return CSInternetClient::GetLastModified(time);
    if (time)
        *time = os::ToCalendar(response->lastModified * 1000, 0);
    return 1;
}
