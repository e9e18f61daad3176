#pragma once

// The page of the HTML popup dialog: portal pages that belong inside the client (profiles,
// account searches, guides, notices) in a web view filling the dialog. The page steers its
// dialog: its title becomes the caption, a hidden field "popup_size" ("width,height") sizes
// the page's area once it has loaded, and a script that closes its window closes the
// dialog. Links that would open a new window open in the user's browser instead, at the
// address the core completes, so that the user stays logged in.

#include "os/web/web_view.h"
#include "shell/frame_views.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CRZHtmlPopupView : public IRZHtmlPopupView, public os::WindowHandler, public os::WebViewClient {
public:
    // What the hidden field "popup_size" reads as when there is none.
    static constexpr char16_t kNoField[] = u"error";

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

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

    // os::WebViewClient, on the dialog's thread.
    os::NewWindowAnswer OnNewWindow(const std::u16string& url) override;
    void OnTitleChanged(const std::u16string& title) override;
    void OnCloseRequested() override;
    void OnLoadFinished(const std::u16string& url, bool succeeded) override;

protected:
    // Told when a page finished loading and its size field was applied (for tests).
    virtual void OnPageSettled() { }

private:
    os::WindowId Dialog() const;
    void OnCreate();
    void Place();
    void ApplySizeField(const std::u16string& value);

    std::u16string m_caption;
    std::u16string m_url;
    bool m_scroll { false };
    bool m_openOutside { true };
    std::function<void(int32_t)> m_answer; // the waiting caller of a synchronous popup
    os::WindowId m_window { 0 };
    std::unique_ptr<os::WebView> m_web;
};
