#include "os/http/cookie_jar.h"

#include "os/base/clock.h"
#include "os/http/http_client.h"

#include "os/http/http_text.h"
#include "os/text/ascii.h"

#include <algorithm>
#include <arpa/inet.h>

namespace os {

namespace {

struct UrlParts {
    std::string scheme;
    std::string host; // lower case
    std::string path; // starts with '/'
};

// "scheme://[user@]host[:port]/path?query#fragment"; false without a scheme or a host.
bool SplitUrl(std::string_view url, UrlParts& parts)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == 0 || schemeEnd == std::string_view::npos)
        return false;
    parts.scheme = AsciiLower(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    rest.remove_prefix(authority.size());
    std::string_view host = authority.substr(authority.rfind('@') + 1); // npos + 1 == 0
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    parts.host = AsciiLower(host);
    const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
    if (path.empty() || path[0] != '/')
        parts.path.assign(1, '/'); // not = "/": GCC 12 -O3 warns falsely (-Wrestrict) on that
    else
        parts.path.assign(path);
    return !parts.host.empty();
}

bool IsIpAddress(const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || host.find(':') != std::string::npos || host.front() == '[';
}

bool DomainMatches(const std::string& host, const std::string& domain)
{
    if (host == domain)
        return true;
    return !IsIpAddress(host) && host.size() > domain.size() && host.ends_with(domain)
        && host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& requestPath, const std::string& cookiePath)
{
    if (!requestPath.starts_with(cookiePath))
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string DefaultPath(const std::string& urlPath)
{
    const size_t slash = urlPath.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : urlPath.substr(0, slash);
}

} // namespace

bool CookieJar::Set(std::string_view url, std::string_view setCookie)
{
    UrlParts parts;
    if (!SplitUrl(url, parts))
        return false;
    std::string_view rest = setCookie;
    const size_t end = rest.find(';');
    const std::string_view pair = TrimHttpBlanks(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || TrimHttpBlanks(pair.substr(0, equals)).empty())
        return false;

    Cookie cookie;
    cookie.name = std::string(TrimHttpBlanks(pair.substr(0, equals)));
    cookie.value = std::string(TrimHttpBlanks(pair.substr(equals + 1)));
    cookie.domain = parts.host;
    cookie.path = DefaultPath(parts.path);
    bool haveMaxAge = false;
    const int64_t now = UnixMs();
    while (!rest.empty()) {
        const size_t next = rest.find(';');
        const std::string_view attribute = TrimHttpBlanks(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const size_t eq = attribute.find('=');
        const std::string key = AsciiLower(TrimHttpBlanks(attribute.substr(0, eq)));
        const std::string_view value
            = eq == std::string_view::npos ? std::string_view() : TrimHttpBlanks(attribute.substr(eq + 1));
        if (key == "domain" && !value.empty()) {
            std::string domain = AsciiLower(value);
            if (domain.front() == '.')
                domain.erase(0, 1);
            if (domain.empty() || !DomainMatches(parts.host, domain))
                return false;
            cookie.domain = domain;
            cookie.hostOnly = domain == parts.host;
        } else if (key == "path" && value.starts_with('/')) {
            cookie.path = std::string(value);
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "max-age" && !value.empty()) {
            char* endp = nullptr;
            const std::string text(value);
            const long long seconds = std::strtoll(text.c_str(), &endp, 10);
            if (*endp == 0) {
                haveMaxAge = true;
                cookie.expiresMs = seconds <= 0 ? 0 : now + std::min<long long>(seconds, 1LL << 40) * 1000;
            }
        } else if (key == "expires" && !haveMaxAge) {
            const int64_t seconds = ParseHttpDate(value);
            if (seconds >= 0)
                cookie.expiresMs = seconds * 1000;
        }
    }

    std::lock_guard<std::mutex> hold(m_lock);
    std::erase_if(m_cookies, [&](const Cookie& old) {
        return old.name == cookie.name && old.domain == cookie.domain && old.path == cookie.path;
    });
    if (cookie.expiresMs < 0 || cookie.expiresMs > now)
        m_cookies.push_back(std::move(cookie));
    return true;
}

std::string CookieJar::Get(std::string_view url, std::string_view name) const
{
    UrlParts parts;
    if (!SplitUrl(url, parts))
        return {};
    const int64_t now = UnixMs();
    std::vector<const Cookie*> matching;
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& cookie : m_cookies) {
        if (cookie.expiresMs >= 0 && cookie.expiresMs <= now)
            continue;
        if (!name.empty() && cookie.name != name)
            continue;
        const bool domainOk = cookie.hostOnly ? parts.host == cookie.domain : DomainMatches(parts.host, cookie.domain);
        if (!domainOk || !PathMatches(parts.path, cookie.path) || (cookie.secure && parts.scheme != "https"))
            continue;
        matching.push_back(&cookie);
    }
    std::stable_sort(matching.begin(), matching.end(),
        [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    std::string out;
    for (const Cookie* cookie : matching) {
        if (!out.empty())
            out += "; ";
        out += cookie->name + "=" + cookie->value;
    }
    return out;
}

void CookieJar::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_cookies.clear();
}

CookieJar& ProcessCookies()
{
    static CookieJar jar;
    return jar;
}

} // namespace os
