#include "platform/web_helpers.h"

#include "os/http/cookie_jar.h"
#include "os/http/http_client.h"
#include "os/text/encoding.h"

#include <algorithm>

void HitUrl(const char16_t* url)
{
    if (!url)
        return;
    os::HttpRequest request;
    request.url = os::Utf16ToUtf8(url);
    request.userAgent = "quil";
    request.followRedirects = true;
    request.useCookies = true;
    request.stopAfterHeaders = true;
    (void)os::HttpGet(request);
}

int GetInternetCookie(const char16_t* url, const char16_t* name, char16_t* buffer, uint32_t* size)
{
    if (!url || !size)
        return 0;
    const std::u16string cookies
        = os::Utf8ToUtf16(os::ProcessCookies().Get(os::Utf16ToUtf8(url), name ? os::Utf16ToUtf8(name) : std::string()));
    if (cookies.empty())
        return 0;
    const uint32_t needed = static_cast<uint32_t>(cookies.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return buffer ? 0 : 1;
    }
    std::copy(cookies.begin(), cookies.end(), buffer);
    buffer[cookies.size()] = 0;
    *size = needed - 1;
    return 1;
}

int SetInternetCookie(const char16_t* url, const char16_t* name, const char16_t* value)
{
    if (!url || !value)
        return 0;
    std::u16string line = value;
    if (name && *name)
        line = std::u16string(name) + u"=" + line;
    return os::ProcessCookies().Set(os::Utf16ToUtf8(url), os::Utf16ToUtf8(line)) ? 1 : 0;
}
