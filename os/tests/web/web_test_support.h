#pragma once

// What the web view tests share: an X display check, a home of their own for the
// engine's data, waiting on the calling thread's messages, an owner that records what
// its view tells it, and a window with a view in it.

#include "os/display/headless_display.h"
#include "os/ui/window.h"
#include "os/web/web_view.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace webtest {

bool HaveDisplay();

// Handles the calling thread's messages until the condition holds; false when it does
// not within the limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = zqtest::kHangCeiling);
// The same for what changes without a message to this thread (the engine's windows and
// menus, the page's state): it looks again every few milliseconds.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = zqtest::kHangCeiling);

// Runs the script in the view's page and waits for its result.
os::WebScriptResult RunScript(os::WebView& view, std::u16string_view script);

// A page with a paragraph to select and a link, each in a known place (see RightClick).
inline constexpr char16_t kMenuPage[]
    = u"<body style='margin:0;font:20px sans-serif'>"
      u"<p id=s style='margin:0;height:40px'>Select me</p>"
      u"<p style='margin:0;height:40px'><a id=l href='http://127.0.0.1:9/x'>a link</a></p>"
      u"<p style='margin:0;height:200px'>plain</p></body>";
// Run once kMenuPage has loaded: the page counts its context-menu events, so that a
// test knows when a click was handled.
inline constexpr char16_t kCountMenus[]
    = u"window.menus = 0; addEventListener('contextmenu', () => ++window.menus, true)";

// Right-clicks kMenuPage where `what` is (the page: an empty spot), after selecting the
// paragraph for a selection, and returns once the page has handled the click: whatever
// the view asked of its owner is queued by then.
void RightClick(os::HeadlessDisplay& display, os::WebView& view, os::WebMenuContext what);

// An owner that records what its view tells it, with the threads it was told on.
class Recorder : public os::WebViewClient {
public:
    os::NewWindowAnswer answer { os::NewWindowAnswer::Cancel };
    std::vector<std::u16string> newWindows;
    std::vector<std::pair<os::WebMenuContext, os::Point>> menus;
    std::vector<std::u16string> titles;
    int closeRequests { 0 };
    // The window sizes asked for: 'w' or 'h' and the value, in order.
    std::vector<std::pair<char, int>> sizes;
    std::vector<std::pair<std::u16string, bool>> loads;
    // Loads asked about (views that ask), and the addresses refused.
    std::vector<os::WebNavigation> navigations;
    std::set<std::u16string> refused;
    std::set<uint32_t> threads;

    os::NewWindowAnswer OnNewWindow(const std::u16string& url) override;
    void OnContextMenu(os::WebMenuContext context, os::Point screen) override;
    void OnTitleChanged(const std::u16string& title) override;
    void OnCloseRequested() override;
    void OnWindowSetWidth(int width) override;
    void OnWindowSetHeight(int height) override;
    void OnLoadFinished(const std::u16string& url, bool succeeded) override;
    os::NavigationAnswer OnNavigation(const os::WebNavigation& navigation) override;
};

// The window colour around the view.
inline constexpr uint32_t kWindowColour = 0xFF40'6080;

// Paints its windows in the window colour.
class Painter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override;
};

// A top-level window of one colour on the calling thread with a web view in it.
class Page {
public:
    static constexpr os::Rect kWindow { 100, 100, 520, 440 };
    static constexpr os::Rect kView { 10, 20, 410, 320 }; // in the window

    explicit Page(const os::WebViewOptions& options = {}, os::Rect window = kWindow, os::Rect view = kView);
    ~Page();

    // Loads the page and waits until it finished loading.
    bool Load(std::u16string_view html);
    // Runs the script and waits for its result.
    os::WebScriptResult Run(std::u16string_view script);
    // Waits until the view drew what it was asked to so far, and its window painted it.
    bool Drawn();
    // The view's point in screen coordinates.
    os::Point Screen(int x, int y) const;

    Recorder client;
    os::WindowId window { 0 };
    std::unique_ptr<os::WebView> view;

private:
    Painter m_painter;
};

// The running processes under this one (the web engine's), and how many of them show
// web content.
std::vector<int> ProcessesUnderUs();
int WebContentProcesses();

} // namespace webtest

#define SKIP_WITHOUT_X()                                                                                               \
    do {                                                                                                               \
        if (!webtest::HaveDisplay())                                                                                   \
            GTEST_SKIP() << "no X display";                                                                            \
    } while (0)
