#include "shell/web_launcher.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/http/http_text.h"
#include "os/sync/wait.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "protocol/utility_requests.h"
#include "shell/url_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

namespace {

constexpr uint32_t kFindWindowMs = 2000;
constexpr uint32_t kFindWindowStepMs = 100;

std::mutex g_finderLock;
CRZWebLauncher::BrowserWindowFinder g_finder;

CRZWebLauncher::BrowserWindowFinder Finder()
{
    std::lock_guard<std::mutex> hold(g_finderLock);
    return g_finder;
}

} // namespace

CRZWebLauncher& CRZWebLauncher::GetInstance()
{
    static CRZWebLauncher* launcher = new CRZWebLauncher(); // kept for the life of the process
    return *launcher;
}

void CRZWebLauncher::SetBrowserWindowFinder(BrowserWindowFinder finder)
{
    std::lock_guard<std::mutex> hold(g_finderLock);
    g_finder = std::move(finder);
}

int FindBrowserWindowOfProcess(uint32_t processId)
{
    const CRZWebLauncher::BrowserWindowFinder finder = Finder();
    return finder && finder(processId) ? 1 : 0;
}

int CRZWebLauncher::Init()
{
    return os::FindBrowserCommand(m_preferExplorer != 0, m_command);
}

void CRZWebLauncher::SetPreferExplorer(int prefer)
{
    if (prefer != m_preferExplorer)
        m_preferExplorer = prefer;
}

bool CRZWebLauncher::Launch(std::u16string_view url, uint32_t* processId) const
{
    if (m_command.Empty() || url.empty() || url.size() > kMaxUrlLength || !os::IsWebAddress(url))
        return false;
    return os::SpawnDetached(m_command.With(os::Utf16ToUtf8(url)), processId);
}

void CRZWebLauncher::OpenUrl(const char16_t* url)
{
    if (url)
        Launch(url);
}

int CRZWebLauncher::OpenServiceUrl(int kind, uint32_t target, uint32_t value, uint32_t flag, const char16_t* text)
{
    char16_t completed[kMaxCompletedLength + 1] {};
    CRZClient& client = CRZClient::GetInstance();
    int done = 0;
    switch (kind) {
    case 2: done = client.GetUrlExById(target, flag, 0, 0, kRZUrlCompletionPortal, completed); break;
    case 3: return 0;
    case 4:
        if (!text)
            return 0;
        if (!flag)
            return Launch(text) ? 1 : 0;
        done = client.GetUrlExByUrl(text, 0, 0, kRZUrlCompletionPortal, completed);
        break;
    default: done = client.GetUrlExByIdText(target, value, text, flag, 0, 0, kRZUrlCompletionPortal, completed); break;
    }
    return done && Launch(completed) ? 1 : 0;
}

void CRZWebLauncher::OpenPopup(const char16_t* page, int width, int height, bool scroll)
{
    if (const auto popup = CRZUrlTable::GetInstance().GetUrlInfo(u"popup"))
        OpenPopupThrough(popup->url, page, width, height, scroll);
}

bool CRZWebLauncher::OpenPopupThrough(
    std::u16string_view launcherPattern, const char16_t* page, int width, int height, bool scroll)
{
    if (m_command.Empty() || !page || !os::IsWebAddress(page))
        return false;
    // The page travels as one query value of the launcher page.
    const std::u16string address
        = os::Format(launcherPattern, width, height, os::PercentEncode(page), scroll ? u"yes" : u"no");
    if (address.size() > kMaxCompletedLength)
        return false;
    uint32_t processId = 0;
    if (!Launch(address, &processId))
        return false;
    if (!Finder())
        return true;
    // The launcher page opens the popup; the window it was shown in is then hidden and
    // closed by whoever can reach it.
    const uint32_t start = os::TickCount();
    os::Event never;
    while (!FindBrowserWindowOfProcess(processId) && os::TickCount() - start <= kFindWindowMs)
        never.Wait(kFindWindowStepMs);
    return true;
}

namespace {

bool IsHostCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

} // namespace

bool IsPortalAddress(std::u16string_view url, std::u16string_view portalDomain)
{
    // Anything a browser would first strip or fold (blanks, control characters) makes
    // it another address than it seems: not the portal's.
    for (char16_t c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    const size_t colon = url.find(u':');
    if (colon == std::u16string_view::npos)
        return false;
    const std::u16string scheme = os::AsciiLower(url.substr(0, colon));
    if (scheme != u"http" && scheme != u"https")
        return false;
    // Web addresses take any run of slashes and backslashes before the host.
    size_t start = colon + 1;
    while (start < url.size() && (url[start] == u'/' || url[start] == u'\\'))
        ++start;
    std::u16string_view authority = url.substr(start);
    authority = authority.substr(0, std::min(authority.find_first_of(u"/\\?#"), authority.size()));
    if (const size_t user = authority.rfind(u'@'); user != std::u16string_view::npos)
        authority.remove_prefix(user + 1);
    std::u16string host = os::AsciiLower(authority.substr(0, std::min(authority.find(u':'), authority.size())));
    if (!host.empty() && host.back() == u'.')
        host.pop_back();
    for (char16_t c : host)
        if (!IsHostCharacter(c))
            return false;
    std::u16string domain = os::AsciiLower(portalDomain);
    if (!domain.empty() && domain.back() == u'.')
        domain.pop_back();
    if (host.empty() || domain.empty())
        return false;
    return host == domain
        || (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == u'.');
}

std::u16string PortalDomain()
{
    const char* value = std::getenv("ZQ_PORTAL_DOMAIN");
    return os::Utf8ToUtf16(value && *value ? value : "zelvo.invalid");
}

std::u16string CompletePortalLink(std::u16string_view url)
{
    if (!IsPortalAddress(url, PortalDomain()))
        return std::u16string(url);
    std::array<char16_t, CRZWebLauncher::kMaxCompletedLength + 1> completed {};
    if (!CRZClient::GetInstance().GetUrlExByUrl(std::u16string(url).c_str(), 0, 0, kRZUrlCompletionPortal, completed))
        return {};
    return completed.data();
}
