#include "platform/xml_http.h"

#include "os/http/http_client.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <algorithm>

CSXmlHttp::~CSXmlHttp() = default;

std::unique_ptr<CSimpleXmlParser> CSXmlHttp::CreateParser()
{
    return std::make_unique<CSimpleXmlParser>();
}

int CSXmlHttp::Request(const char16_t* url, const char16_t* headers, int skipToQuote)
{
    if (!m_parser)
        m_parser = CreateParser();

    os::HttpRequest request;
    request.url = url ? os::Utf16ToUtf8(url) : std::string();
    request.followRedirects = true;
    if (m_socketTimeoutMs) {
        request.connectTimeoutMs = m_socketTimeoutMs;
        request.totalTimeoutMs = m_socketTimeoutMs;
    }
    if (headers) {
        const std::string all = os::Utf16ToUtf8(headers);
        size_t start = 0;
        while (start < all.size()) {
            const size_t end = std::min(all.find("\r\n", start), all.size());
            if (end > start)
                request.headers.push_back(all.substr(start, end - start));
            start = end + 2;
        }
    }
    const os::HttpResponse response = os::HttpGet(request);
    if (!response.Ok() || response.status != 200) {
        m_errorText = os::Format(u"ErrorCode = %d, Status Code = %d", response.code, response.status);
        return 0;
    }

    std::string body = response.body;
    std::replace(body.begin(), body.end(), '\0', ' ');
    size_t start = 0;
    if (skipToQuote && !body.empty()) {
        const size_t quote = body.find('\'');
        start = quote == std::string::npos ? std::string::npos : quote + 1;
    }
    if (body.empty() || start == std::string::npos) {
        m_errorText = u"Can not find body";
        return 0;
    }
    if (!m_parser->Parse(std::string_view(body).substr(start))) {
        m_errorText = u"Parse Xml Failed";
        return 0;
    }
    return 1;
}
