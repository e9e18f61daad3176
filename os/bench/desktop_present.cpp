// Showing a 400 x 600 picture on the desktop: presented by a window through os/ (a
// layered window's UpdateLayeredWindow, an opaque window's paint), beside the same
// picture drawn straight into a GtkWindow on the GTK thread. Each frame counts once
// the X server has it.
//
// A part of a window drawn anew, counted once the X server has it: what the server was
// sent (put_pixels, put_bytes: the images every client put, read by the server's RECORD
// extension) and the processor time of all our threads (cpu_us), each for one present:
//   BM_PresentLayeredPart: a row of the main window's friend list (260 x 18) in the
//     280 x 644 layered main window, as a friend's status change presents it.
//   BM_PaintOpaquePart/N: in a 380 x 470 opaque window (a chat window), the caret's bar
//     (N=0, 2 x 15) or the input box a key typed draws again (N=1, 360 x 60).
//   BM_PresentNothing: the same way to the server with nothing presented (a round trip
//     through the GTK thread), the floor of the others' cpu_us.

#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"

#include "testing/server_images.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstring>
#include <ctime>

namespace {

constexpr int kWidth = 400, kHeight = 600;

os::DesktopDisplay* Desktop()
{
    static std::unique_ptr<os::DesktopDisplay> desktop = [] {
        os::gtk::DisableGl();
        return os::DesktopDisplay::Open();
    }();
    return desktop.get();
}

// A picture with some of everything: a gradient, partly transparent at the edges; the
// other one of a pair has another blue, so that every pixel of a frame is new (a picture
// presented again unchanged sends nothing).
const os::Bitmap& Picture(bool other = false)
{
    const auto make = [](uint32_t blue) {
        os::Bitmap bitmap(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t alpha = (x < 8 || y < 8) ? 0x80 : 0xFF;
                bitmap.Row(y)[x] = os::Premultiply(
                    (alpha << 24) | (uint32_t(x * 255 / kWidth) << 16) | (uint32_t(y * 255 / kHeight) << 8) | blue);
            }
        }
        return bitmap;
    };
    static const os::Bitmap pictures[] = { make(0x60), make(0x90) };
    return pictures[other ? 1 : 0];
}

class Painter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == os::kMsgPaint) {
            os::PaintContext paint(window);
            os::Graphics(paint.Surface()).DrawImage(Picture(other), 0, 0);
        }
        return 0;
    }
    bool other { false };
};

void Count(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PresentLayeredWindow(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    Painter painter;
    os::CreateParams params;
    params.layered = true;
    params.rect = { 40, 40, 40 + kWidth, 40 + kHeight };
    const os::WindowId window = os::CreateWindow(painter, params);
    os::UpdateLayeredWindow(window, Picture(), { 40, 40 });
    os::ShowWindow(window, os::ShowCommand::ShowNoActivate);
    Desktop()->Flush();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        os::UpdateLayeredWindow(window, Picture(other), { 40, 40 });
        Desktop()->Flush();
    }
    Count(state);
    os::DestroyWindow(window);
}
BENCHMARK(BM_PresentLayeredWindow)->UseRealTime();

void BM_PaintOpaqueWindow(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    Painter painter;
    os::CreateParams params;
    params.rect = { 40, 40, 40 + kWidth, 40 + kHeight };
    params.visible = true;
    const os::WindowId window = os::CreateWindow(painter, params);
    os::UpdateWindow(window);
    Desktop()->Flush();
    for (auto _ : state) {
        painter.other = !painter.other;
        os::InvalidateWindow(window);
        os::UpdateWindow(window);
        Desktop()->Flush();
    }
    Count(state);
    os::DestroyWindow(window);
}
BENCHMARK(BM_PaintOpaqueWindow)->UseRealTime();

// The reference: a GtkWindow of our own, drawn from the GTK thread.
void BM_DrawStraightIntoGtkWindow(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    const bool rgba = state.range(0) != 0;
    GtkWidget* widget = nullptr;
    os::gtk::CallOnGtkThread([&] {
        widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(widget), FALSE);
        gtk_widget_set_app_paintable(widget, TRUE);
        if (rgba)
            gtk_widget_set_visual(widget, gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)));
        gtk_window_move(GTK_WINDOW(widget), 40, 40);
        gtk_window_resize(GTK_WINDOW(widget), kWidth, kHeight);
        gtk_widget_show(widget);
        gdk_display_sync(gdk_display_get_default());
    });
    const os::Bitmap& picture = Picture();
    for (auto _ : state) {
        os::gtk::CallOnGtkThread([&] {
            GdkWindow* window = gtk_widget_get_window(widget);
            const cairo_rectangle_int_t whole { 0, 0, kWidth, kHeight };
            cairo_region_t* region = cairo_region_create_rectangle(&whole);
            GdkDrawingContext* context = gdk_window_begin_draw_frame(window, region);
            cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
            cairo_surface_t* surface = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.Pixels())), CAIRO_FORMAT_ARGB32, kWidth,
                kHeight, picture.Stride());
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(surface);
            gdk_window_end_draw_frame(window, context);
            cairo_region_destroy(region);
            gdk_display_sync(gdk_display_get_default());
        });
    }
    Count(state);
    os::gtk::CallOnGtkThread([&] { gtk_widget_destroy(widget); });
}
BENCHMARK(BM_DrawStraightIntoGtkWindow)->Arg(0)->Arg(1)->ArgName("rgba")->UseRealTime();

int64_t ProcessCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return int64_t { now.tv_sec } * 1'000'000'000 + now.tv_nsec;
}

// Presents one part per iteration (the changed picture given each time, by turns) and
// reports the figures of one present.
template <class Present> void MeasureParts(benchmark::State& state, int windowPixels, Present present)
{
    zqtest::ServerImages images;
    if (!images.Works()) {
        state.SkipWithError("the X server offers no RECORD extension");
        return;
    }
    Desktop()->Flush();
    images.Take();
    int64_t cpuNs = 0, pixels = 0, bytes = 0;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        const int64_t start = ProcessCpuNs();
        present(odd);
        Desktop()->Flush(); // the server has it
        cpuNs += ProcessCpuNs() - start;
        state.PauseTiming();
        const zqtest::ServerImages::Sent sent = images.Take();
        pixels += sent.pixels;
        bytes += sent.bytes;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["cpu_us"] = double(cpuNs) / n / 1e3;
    state.counters["put_pixels"] = double(pixels) / n;
    state.counters["put_bytes"] = double(bytes) / n;
    state.counters["window_pixels"] = windowPixels;
}

void BM_PresentNothing(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    MeasureParts(state, 0, [](bool) {});
}
BENCHMARK(BM_PresentNothing)->UseRealTime();

os::Bitmap Solid(int width, int height, uint32_t colour)
{
    os::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        std::fill(bitmap.Row(y), bitmap.Row(y) + width, colour);
    return bitmap;
}

void BM_PresentLayeredPart(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    constexpr int kMainWidth = 280, kMainHeight = 644;
    Painter painter;
    os::CreateParams params;
    params.layered = true;
    params.rect = { 40, 40, 40 + kMainWidth, 40 + kMainHeight };
    const os::WindowId window = os::CreateWindow(painter, params);
    os::UpdateLayeredWindow(window, Solid(kMainWidth, kMainHeight, 0xFFF0'F0F0), { 40, 40 });
    os::ShowWindow(window, os::ShowCommand::ShowNoActivate);
    const os::Bitmap rows[] = { Solid(260, 18, 0xFF30'A050), Solid(260, 18, 0xFFA0'A0A0) };
    MeasureParts(state, kMainWidth * kMainHeight, [&](bool odd) {
        const os::LayeredPart part[] = { { { 10, 300 }, &rows[odd ? 0 : 1] } };
        os::UpdateLayeredWindowParts(window, part);
    });
    os::DestroyWindow(window);
}
BENCHMARK(BM_PresentLayeredPart)->UseRealTime();

// Paints what the test's rectangle asks for, by turns in two colours.
class PartPainter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == os::kMsgPaint) {
            os::PaintContext paint(window);
            const os::Rect dirty = paint.Dirty();
            os::Graphics(paint.Surface())
                .FillRectangle(os::Brush(odd ? 0xFF20'2020 : 0xFFFF'FFFF),
                    os::RectF(dirty.left, dirty.top, dirty.Width(), dirty.Height()));
        }
        return 0;
    }
    bool odd { false };
};

void BM_PaintOpaquePart(benchmark::State& state)
{
    if (!Desktop()) {
        state.SkipWithError("no X display");
        return;
    }
    constexpr int kChatWidth = 380, kChatHeight = 470;
    const os::Rect part = state.range(0) == 0 ? os::Rect { 20, 400, 22, 415 } : os::Rect { 10, 380, 370, 440 };
    PartPainter painter;
    os::CreateParams params;
    params.rect = { 40, 40, 40 + kChatWidth, 40 + kChatHeight };
    params.visible = true;
    const os::WindowId window = os::CreateWindow(painter, params);
    os::UpdateWindow(window);
    MeasureParts(state, kChatWidth * kChatHeight, [&](bool odd) {
        painter.odd = odd;
        os::InvalidateRect(window, part);
        os::UpdateWindow(window);
    });
    os::DestroyWindow(window);
}
BENCHMARK(BM_PaintOpaquePart)->Arg(0)->Arg(1)->UseRealTime();

} // namespace
