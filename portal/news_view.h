#pragma once

// The news popup ("NewsFrame UI", caption "젤보퀼 소식"): a small window that shows one
// page of the portal in a web view, usually the hot clip chosen at login, sometimes the
// event page that the main window opens once after login. The user minimises it, closes
// it, or closes it with "chk_no_remind" checked, which keeps it away until the next
// midnight; closing it is told to the portal's web log.
//
// Pages are outside input: the popup shows only the portal's own pages (its domain, the
// platform host and the event site). A link the user follows to any other site opens in
// the user's browser instead, and nothing else leaves the popup for another site. Pages
// that ask for a window of their own open in the user's browser.

#include "os/base/clock.h"
#include "os/gfx/graphics.h"
#include "os/web/web_view.h"
#include "shell/frame_views.h"
#include "skin/doc_host_ui_handler.h"
#include "skin/pane.h"
#include "skin/view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CSkinCheckCtrl;

// The news popup's settings: the event site's two pages (ZQ_EVENT_POPUP_URL and
// ZQ_EVENT_CHECK_URL, full addresses).
std::u16string NewsEventPopupUrl();
std::u16string NewsEventCheckUrl();
// Whether the popup shows that address itself: an http or https page of the portal's
// domain, of the platform host or of the event site.
bool IsNewsPage(std::u16string_view url);

// The date n days after the date (its time of day unchanged, the day of the week
// following).
os::CalendarTime AddDaysToDate(const os::CalendarTime& date, int days);
// The window region of a news frame whose client area is w x h pixels: the card inside
// the frame's shadow bands, its corners rounded.
os::Region NewsWindowRegion(int32_t width, int32_t height);

class CRZNewsPane : public CSkinPane, public CSkinDocHostUIHandler {
public:
    // Where the page sits in the frame's client area.
    static constexpr os::Rect kPageRect { 11, 36, 11 + 466, 36 + 188 };

    CRZNewsPane();
    ~CRZNewsPane() override;

    void SetRequest(
        int32_t value1, int32_t value2, std::u16string url, std::u16string closeLog, std::u16string pauseLog);

    // The pane, then the page's web view, which goes to the request's page at once.
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

    // The page's events, on the pane's thread.
    void OnDocumentComplete(const std::u16string& url);
    // True cancels the load.
    bool OnBeforeNavigate2(const std::u16string& url, bool linkClicked);

    // os::WebViewClient, through the UI handler.
    void OnLoadFinished(const std::u16string& url, bool succeeded) override;
    os::NavigationAnswer OnNavigation(const os::WebNavigation& navigation) override;
    os::NewWindowAnswer OnNewWindow(const std::u16string& url) override;

    const std::u16string& GetUrl() const { return m_url; }
    bool IsEventPage() const { return m_eventPage; }
    os::WebView* GetWebView() const { return m_web.get(); }

protected:
    // A page finished loading (for tests: the address, and whether it loaded).
    virtual void OnPageLoaded(const std::u16string&, bool) { }

private:
    void Close();
    // A web-log hit of the path with the parameter, on the portal's main web host.
    static void HitLog(std::u16string_view path, const std::u16string& parameter);

    std::unique_ptr<os::WebView> m_web;
    int32_t m_value1 { 0 };
    int32_t m_value2 { 0 };
    std::u16string m_url;
    std::u16string m_closeLog;
    std::u16string m_pauseLog;
    bool m_eventPage { false };
    CSkinCheckCtrl* m_noRemind { nullptr };
};

class CRZNewsView : public CRZSkinFrameView<IRZNewsView, CSkinView> {
public:
    CRZNewsView();
    ~CRZNewsView() override;

    // Makes this the view of every news popup from now on.
    static void Register();

    void SetRequest(int32_t value1, int32_t value2, const std::u16string& url, const std::u16string& closeLog,
        const std::u16string& pauseLog) override;
    CRZNewsPane* GetPane() const { return m_pane.Get(); }
    // The region last given to the frame (empty before the first size); the frame shows
    // and takes the mouse only there.
    const os::Region& GetWindowRegion() const { return m_region; }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    // The pane of the view (tests give one that tells them more).
    virtual std::unique_ptr<CRZNewsPane> MakePane() { return std::make_unique<CRZNewsPane>(); }

private:
    void SetWindowRegion();

    SkinWeakPtr<CRZNewsPane> m_pane; // the host owns it
    int32_t m_value1 { 0 };
    int32_t m_value2 { 0 };
    std::u16string m_url;
    std::u16string m_closeLog;
    std::u16string m_pauseLog;
    os::Region m_region;
};
