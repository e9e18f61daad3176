// Many windows on many UI threads while the GTK thread is busy.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/system.h"

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using desktoptest::Desktop;
using desktoptest::UiThread;

// Paints itself in one colour.
class Painter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == os::kMsgPaint) {
            os::PaintContext paint(window);
            os::Graphics(paint.Surface()).Clear(0xFF20'80C0);
        }
        return 0;
    }
};

int GtkTopLevelCount()
{
    int count = 0;
    os::gtk::CallOnGtkThread([&] {
        GList* windows = gtk_window_list_toplevels();
        count = static_cast<int>(g_list_length(windows));
        g_list_free(windows);
    });
    return count;
}

// Keeps the GTK thread at work: each job spins a moment and queues the next.
void BusyChain(std::shared_ptr<std::atomic<bool>> stop)
{
    if (*stop)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    while (std::chrono::steady_clock::now() < until) { }
    os::gtk::RunOnGtkThread([stop] { BusyChain(stop); });
}

TEST(DesktopStress, FiftyWindowsOnTenThreadsWhileGtkIsBusy)
{
    SKIP_WITHOUT_DESKTOP();
    constexpr int kThreads = 10, kWindowsEach = 5, kMoves = 8;
    Desktop()->Flush();
    const int mirrorsBefore = Desktop()->MirroredWindowCount();
    const int gtkWindowsBefore = GtkTopLevelCount();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    for (int chain = 0; chain < 4; ++chain)
        os::gtk::RunOnGtkThread([stop] { BusyChain(stop); });

    auto work = std::async(std::launch::async, [&] {
        std::vector<std::unique_ptr<UiThread>> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<UiThread>());
        std::vector<std::thread> drivers;
        for (int t = 0; t < kThreads; ++t) {
            drivers.emplace_back([&, t] {
                threads[t]->Run([t] {
                    Painter painter;
                    std::vector<os::WindowId> windows;
                    const os::Bitmap picture = desktoptest::Filled(64, 48, 0xC040'2010);
                    for (int w = 0; w < kWindowsEach; ++w) {
                        os::CreateParams params;
                        params.rect = { 20 + 90 * t, 20 + 60 * w, 84 + 90 * t, 68 + 60 * w };
                        params.layered = w % 2 == 1;
                        params.band = w == 4 ? os::ZBand::Topmost : os::ZBand::Normal;
                        params.visible = true;
                        windows.push_back(os::CreateWindow(painter, params));
                    }
                    for (int move = 0; move < kMoves; ++move) {
                        for (size_t w = 0; w < windows.size(); ++w) {
                            const os::Point at { 20 + 90 * t + move * 3, 20 + 60 * int(w) + move * 2 };
                            if (w % 2 == 1)
                                os::UpdateLayeredWindow(windows[w], picture, at);
                            else
                                os::MoveWindow(windows[w], { at.x, at.y, at.x + 64, at.y + 48 });
                            os::UpdateWindow(windows[w]);
                        }
                        // What waits for the GTK thread: the clipboard and the tray.
                        if (move == t % kMoves) {
                            os::SetClipboardText(u"창 " + std::u16string(1, char16_t(u'0' + t)));
                            static_cast<void>(os::GetClipboardText());
                            os::TrayAdd({ windows[0], 1, os::kMsgUser + 1, u"tip", nullptr });
                            os::SetForegroundWindow(windows[move % windows.size()]);
                        }
                    }
                    for (os::WindowId window : windows)
                        os::DestroyWindow(window); // the tray icon goes with its window's thread below
                    os::TrayRemove(windows[0], 1);
                });
            });
        }
        for (auto& driver : drivers)
            driver.join();
        threads.clear();
    });
    if (work.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        std::fprintf(stderr, "the windows' threads and the GTK thread are stuck\n");
        std::abort();
    }
    *stop = true;
    Desktop()->Flush();
    EXPECT_EQ(Desktop()->MirroredWindowCount(), mirrorsBefore);
    EXPECT_LE(GtkTopLevelCount(), gtkWindowsBefore); // a dialog of an earlier test may have gone since
}

} // namespace
