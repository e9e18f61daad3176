// A web view on the desktop: inside its top-level window's GTK window, at its place.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/gfx/graphics.h"
#include "os/sync/wait.h"
#include "os/web/web_view.h"
#include "testing/test_support.h"

#include <memory>

namespace {

using desktoptest::Desktop;
using desktoptest::ScreenPicture;

constexpr os::Argb kWindowColour = 0xFF40'6080;
constexpr os::Argb kPageColour = 0xFFFF'8000;

class Painter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == os::kMsgPaint) {
            os::PaintContext paint(window);
            os::Graphics(paint.Surface()).Clear(kWindowColour);
        }
        return 0;
    }
};

class Loads : public os::WebViewClient {
public:
    os::Event loaded { true };
    void OnLoadFinished(const std::u16string&, bool) override { loaded.Set(); }
};

// Waits until the screen shows the colours at the points.
bool Shows(std::initializer_list<std::pair<os::Point, os::Argb>> expected)
{
    for (int tries = 0; tries < 400; ++tries) {
        const os::Bitmap screen = ScreenPicture({ 0, 0, 600, 500 });
        bool all = true;
        for (const auto& [at, colour] : expected)
            all = all && screen.PixelAt(at.x, at.y) == colour;
        if (all)
            return true;
        Desktop()->Flush();
    }
    return false;
}

TEST(DesktopWebView, ShowsItsPageInItsPlaceAndMovesWithinItsWindow)
{
    SKIP_WITHOUT_DESKTOP();
    Painter painter;
    Loads client;
    desktoptest::UiThread thread;
    os::WindowId window = 0;
    std::unique_ptr<os::WebView> view;
    thread.Run([&] {
        window = os::CreateWindow(painter, { .rect = { 40, 40, 440, 340 }, .visible = true });
        os::UpdateWindow(window);
        view = os::WebView::Create(window, { 20, 30, 220, 180 }, &client);
        if (view)
            view->LoadHtml(u"<body style='margin:0;background:#ff8000'></body>");
    });
    ASSERT_TRUE(view);
    ASSERT_TRUE(client.loaded.Wait(std::chrono::milliseconds(zqtest::kHangCeiling).count()));

    // The window at (40, 40): the view from (60, 70) to (260, 220).
    EXPECT_TRUE(Shows({ { { 45, 45 }, kWindowColour }, { { 100, 100 }, kPageColour }, { { 255, 215 }, kPageColour },
        { { 265, 100 }, kWindowColour } }));
    thread.Run([&] { view->Move({ 200, 150, 380, 280 }); });
    EXPECT_TRUE(Shows({ { { 100, 100 }, kWindowColour }, { { 300, 250 }, kPageColour } }));
    thread.Run([&] { view->Hide(); });
    EXPECT_TRUE(Shows({ { { 300, 250 }, kWindowColour } }));
    thread.Run([&] {
        view.reset();
        os::DestroyWindow(window);
    });
}

// A view made and loaded while its window is still hidden shows once the window does.
TEST(DesktopWebView, AViewMadeBeforeItsWindowShowsIsDrawn)
{
    SKIP_WITHOUT_DESKTOP();
    Painter painter;
    Loads client;
    desktoptest::UiThread thread;
    os::WindowId window = 0;
    std::unique_ptr<os::WebView> view;
    thread.Run([&] {
        window = os::CreateWindow(painter, { .rect = { 40, 40, 440, 340 } });
        view = os::WebView::Create(window, { 20, 30, 220, 180 }, &client);
        if (view)
            view->LoadHtml(u"<body style='margin:0;background:#ff8000'></body>");
    });
    ASSERT_TRUE(view);
    ASSERT_TRUE(client.loaded.Wait(20'000));
    thread.Run([&] {
        os::ShowWindow(window, os::ShowCommand::Show);
        os::UpdateWindow(window);
    });
    EXPECT_TRUE(Shows({ { { 45, 45 }, kWindowColour }, { { 100, 100 }, kPageColour } }));
    thread.Run([&] {
        view.reset();
        os::DestroyWindow(window);
    });
}

} // namespace
