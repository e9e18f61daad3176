#include "portal/news_view.h"

#include "client/client.h"
#include "client/region_table.h"
#include "os/http/http_text.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "platform/web_helpers.h"
#include "protocol/utility_requests.h"
#include "shell/options.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "skin/controls/button_ctrl.h"
#include "skin/host_ctrl.h"

#include <array>
#include <cstdlib>

namespace {

constexpr size_t kCompletedUnits = 1024;
constexpr char16_t kPauseLogPath[] = u"/quil/viviroz/addlog_2.aspx?ST=zelvo&PS=quil&BN=";
constexpr char16_t kCloseLogPath[] = u"/quil/viviroz/addlog_1.aspx?ST=zelvo&PS=quil&BN=";
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

std::u16string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return os::Utf8ToUtf16(value && *value ? value : fallback);
}

// The host of a full address ("http://host:port/path"), empty when it has none.
std::u16string HostOf(std::u16string_view url)
{
    const size_t scheme = url.find(u"://");
    if (scheme == std::u16string_view::npos)
        return {};
    std::u16string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, std::min(rest.find_first_of(u"/?#"), rest.size()));
    if (const size_t user = rest.rfind(u'@'); user != std::u16string_view::npos)
        rest.remove_prefix(user + 1);
    return std::u16string(rest.substr(0, std::min(rest.find(u':'), rest.size())));
}

} // namespace

std::u16string NewsEventPopupUrl()
{
    return Setting("ZQ_EVENT_POPUP_URL", "http://event.zelvo.invalid/quil/eventpopup.aspx");
}

std::u16string NewsEventCheckUrl()
{
    return Setting("ZQ_EVENT_CHECK_URL", "http://event.zelvo.invalid/quil/eventcheck.aspx");
}

bool IsNewsPage(std::u16string_view url)
{
    const std::u16string hosts[] = { PortalDomain(), HostOf(CRZRegionTable::GetInstance().GetPlatformBaseUrl()),
        HostOf(NewsEventPopupUrl()), HostOf(NewsEventCheckUrl()) };
    for (const std::u16string& host : hosts)
        if (!host.empty() && IsPortalAddress(url, host))
            return true;
    return false;
}

os::CalendarTime AddDaysToDate(const os::CalendarTime& date, int days)
{
    // The calendar arithmetic of the os clock: months and leap years as the calendar has them.
    const std::optional<int64_t> at = os::FromCalendar(date);
    if (!at)
        return date;
    return os::ToCalendar(*at + days * kDayMs, 0);
}

os::Region NewsWindowRegion(int32_t w, int32_t h)
{
    return SkinCardWindowRegion(w, h, 3);
}

// ---- CRZNewsPane ----

CRZNewsPane::CRZNewsPane()
{
    SetContextMenuMode(kMenuModeNone);
}

CRZNewsPane::~CRZNewsPane() = default;

void CRZNewsPane::SetRequest(
    int32_t value1, int32_t value2, std::u16string url, std::u16string closeLog, std::u16string pauseLog)
{
    m_value1 = value1;
    m_value2 = value2;
    m_url = std::move(url);
    m_closeLog = std::move(closeLog);
    m_pauseLog = std::move(pauseLog);
}

void CRZNewsPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    m_noRemind = FindChild<CSkinCheckCtrl>(u"chk_no_remind");
    CSkinHostCtrl* host = GetHost();
    const os::WindowId view = host ? host->GetWindowHandle() : 0;
    if (!view)
        return;
    if (!IsNewsPage(m_url)) {
        // Nothing but the portal's pages is shown here.
        Close();
        return;
    }
    os::WebViewOptions options;
    // The portal's pages run their own scripts; every load is ours to allow.
    options.pageScripts = true;
    options.askNavigations = true;
    options.menus = MenuPolicy();
    m_web = os::WebView::Create(view, kPageRect, this, options);
    if (!m_web)
        return;
    CSkinDocHostUIHandler::Attach(*m_web);
    m_web->Navigate(m_url);
}

void CRZNewsPane::OnDestroy()
{
    // Nothing of the page reaches the pane once it goes.
    m_web.reset();
    m_noRemind = nullptr;
    CSkinPane::OnDestroy();
}

void CRZNewsPane::OnWindowSized()
{
    if (m_web)
        m_web->Move(kPageRect);
}

void CRZNewsPane::Close()
{
    if (const os::WindowId frame = GetFrameWindow())
        os::Post(frame, os::kMsgClose);
}

void CRZNewsPane::HitLog(std::u16string_view path, const std::u16string& parameter)
{
    // The parameter comes from the promotion list: one query value, whatever it holds.
    const std::u16string url
        = u"http://" + CRZUrlTable::GetWebHost() + std::u16string(path) + os::PercentEncode(parameter);
    HitUrl(url.c_str());
}

void CRZNewsPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    if (sender->GetName() == u"btn_minimize") {
        if (const os::WindowId frame = GetFrameWindow())
            os::ShowWindow(frame, os::ShowCommand::Minimize);
        return;
    }
    if (sender->GetName() != u"btn_close")
        return;
    if (m_noRemind && m_noRemind->GetCheck()) {
        // Not again until the next midnight.
        SetOptionFlag(kOptionShowNews, 0);
        const os::CalendarTime tomorrow = AddDaysToDate(os::LocalTime(), 1);
        SetOptionString(kOptionNewsPauseDate,
            os::Format(u"%4d-%02d-%02d 00:00:00", tomorrow.year, tomorrow.month, tomorrow.day).c_str());
        if (!m_pauseLog.empty())
            HitLog(kPauseLogPath, m_pauseLog);
    }
    if (!m_closeLog.empty())
        HitLog(kCloseLogPath, m_closeLog);
    Close();
}

void CRZNewsPane::OnDocumentComplete(const std::u16string& url)
{
    if (!url.empty() && url == NewsEventPopupUrl())
        m_eventPage = true;
}

bool CRZNewsPane::OnBeforeNavigate2(const std::u16string& url, bool linkClicked)
{
    if (m_eventPage) {
        // Past the event page, every way on leads to its check page, in the user's browser.
        std::array<char16_t, kCompletedUnits> completed {};
        if (CRZClient::GetInstance().GetUrlExByUrl(
                NewsEventCheckUrl().c_str(), 0, 0, kRZUrlCompletionPortal, completed)) {
            CRZWebLauncher::GetInstance().OpenUrl(completed.data());
            Close();
        }
        return true;
    }
    if (IsNewsPage(url) || url == u"about:blank")
        return false;
    // Another site: never in the popup; a link the user followed opens in the browser.
    if (linkClicked)
        CRZWebLauncher::GetInstance().OpenUrl(url.c_str());
    return true;
}

void CRZNewsPane::OnLoadFinished(const std::u16string& url, bool succeeded)
{
    if (succeeded)
        OnDocumentComplete(url);
    OnPageLoaded(url, succeeded);
}

os::NavigationAnswer CRZNewsPane::OnNavigation(const os::WebNavigation& navigation)
{
    return OnBeforeNavigate2(navigation.url, navigation.linkClicked) ? os::NavigationAnswer::Cancel
                                                                     : os::NavigationAnswer::Allow;
}

os::NewWindowAnswer CRZNewsPane::OnNewWindow(const std::u16string& url)
{
    // New windows open outside, in the user's browser (http and https only).
    CRZWebLauncher::GetInstance().OpenUrl(url.c_str());
    return os::NewWindowAnswer::Cancel;
}

// ---- CRZNewsView ----

CRZNewsView::CRZNewsView() = default;

CRZNewsView::~CRZNewsView()
{
    if (CRZNewsPane* pane = m_pane.Get())
        pane->Destroy();
}

void CRZNewsView::Register()
{
    CRZFrameViews::Register<IRZNewsView>([] { return std::make_unique<CRZNewsView>(); });
}

void CRZNewsView::SetRequest(int32_t value1, int32_t value2, const std::u16string& url, const std::u16string& closeLog,
    const std::u16string& pauseLog)
{
    m_value1 = value1;
    m_value2 = value2;
    m_url = url;
    m_closeLog = closeLog;
    m_pauseLog = pauseLog;
}

os::LResult CRZNewsView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    if (m_pane.Get())
        return 0;
    std::unique_ptr<CRZNewsPane> pane = MakePane();
    pane->SetRequest(m_value1, m_value2, m_url, m_closeLog, m_pauseLog);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::move(pane), u"news_pane");
    FillFrame();
    if (CRZNewsPane* created = m_pane.Get())
        created->SetFlag(kSkinVisible, SkinFlagState::Set);
    return 0;
}

os::LResult CRZNewsView::OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    const os::LResult result = CSkinView::OnSize(message, wParam, lParam, handled);
    SetWindowRegion();
    return result;
}

void CRZNewsView::SetWindowRegion()
{
    const os::WindowId frame = os::GetParent(m_hWnd);
    if (!frame)
        return;
    const os::Rect client = os::GetClientRect(frame);
    m_region = NewsWindowRegion(client.Width(), client.Height());
    SetFrameRegion(m_region);
}
