#pragma once

// The page of the HTML popup dialog: portal pages that belong inside the client (profiles,
// account searches, guides, notices) in a web view filling the dialog. The view draws the
// dialog's own frame around the page: a thin border and a caption strip that shows the
// dialog's name, moves the dialog when dragged and closes it from its box. The page steers its
// dialog: its title becomes the caption, a hidden field "popup_size" ("width,height") sizes
// the page's area once it has loaded, the page's own resize requests size it within the
// work area, and a script that closes its window closes the dialog. Links that would open a new window open in the
// user's browser instead, at the address the core completes, so that the user stays logged in.

#include "os/web/web_view.h"
#include "shell/frame_views.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CRZHtmlPopupView : public IRZHtmlPopupView, public os::WindowHandler, public os::WebViewClient {
public:
    // What the hidden field "popup_size" reads as when there is none.
    static constexpr char16_t kNoField[] = u"error";
    // The frame around the page: its border, and the caption strip above the page.
    static constexpr int32_t kBorder = 3;
    static constexpr int32_t kCaptionHeight = 19;
    static constexpr int32_t kFrameWidth = 2 * kBorder;
    static constexpr int32_t kFrameHeight = 2 * kBorder + kCaptionHeight;
    // Within the view (the dialog's client area) of that size.
    static os::Rect PageRect(const os::Rect& client);
    static os::Rect CloseBoxRect(const os::Rect& client);

    // Makes this the view of every HTML popup from now on.
    static void Register();

    CRZHtmlPopupView() = default;
    ~CRZHtmlPopupView() override;

    // IRZFrameView
    os::WindowHandler& ViewHandler() override { return *this; }
    bool PreTranslateMessage(os::Message& message) override;
    void Redraw() override;

    // IRZHtmlPopupView: before the window is made.
    void SetRequest(const RZHtmlPopupRequest& request) override;
    void SetSyncRequest(int32_t width, int32_t height, std::function<void(int32_t)> answer) override;

    // Gives the page that size: the dialog keeps its place and grows or shrinks around it.
    // Nothing before the window exists, or when the page has that size already.
    void ResizeClient(int32_t width, int32_t height);
    // The size a "popup_size" value asks for: width and height, each non-zero, else none.
    static bool ParseSize(std::u16string_view value, int32_t& width, int32_t& height);
    // Where the dialog (now at `outer`, its frame around the page `frame` wide and high)
    // goes when its page asks for a width or a height (none: that one stays): the page
    // gets the size asked for, and the dialog keeps its place while it fits the work
    // area; else it moves into it, and it is never larger than it.
    static os::Rect FitPageRequest(const os::Rect& outer, os::Point frame, std::optional<int32_t> width,
        std::optional<int32_t> height, const os::Rect& work);

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

    // os::WebViewClient, on the dialog's thread.
    os::NewWindowAnswer OnNewWindow(const std::u16string& url) override;
    void OnTitleChanged(const std::u16string& title) override;
    void OnCloseRequested() override;
    // The page's own resize requests (resizeTo, resizeBy).
    void OnWindowSetWidth(int width) override;
    void OnWindowSetHeight(int height) override;
    void OnLoadFinished(const std::u16string& url, bool succeeded) override;

protected:
    // Told when a page finished loading and its size field was applied (for tests).
    virtual void OnPageSettled() { }

private:
    os::WindowId Dialog() const;
    void OnCreate();
    void Place();
    void ApplySizeField(const std::u16string& value);
    // What the dialog adds around its page: the system's frame and ours.
    os::Point FrameSize() const;
    void ResizeForPage(std::optional<int32_t> width, std::optional<int32_t> height);
    void Paint();
    void OnMouse(uint32_t message, os::Point point);

    std::u16string m_caption;
    std::u16string m_url;
    bool m_scroll { false };
    bool m_openOutside { true };
    bool m_showingFailure { false }; // the page could not be had: our short word shows instead
    std::function<void(int32_t)> m_answer; // the waiting caller of a synchronous popup
    os::WindowId m_window { 0 };
    std::unique_ptr<os::WebView> m_web;
    // A drag of the caption: where it started on the screen, and where the dialog stood.
    bool m_dragging { false };
    os::Point m_dragFrom;
    os::Rect m_dragStart;
};
