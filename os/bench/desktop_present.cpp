// Showing a 400 x 600 picture on the desktop: presented by a window through os/ (a
// layered window's UpdateLayeredWindow, an opaque window's paint), beside the same
// picture drawn straight into a GtkWindow on the GTK thread. Each frame counts once
// the X server has it.

#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstring>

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

// A picture with some of everything: a gradient, partly transparent at the edges.
const os::Bitmap& Picture()
{
    static const os::Bitmap picture = [] {
        os::Bitmap bitmap(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t alpha = (x < 8 || y < 8) ? 0x80 : 0xFF;
                bitmap.Row(y)[x] = os::Premultiply(
                    (alpha << 24) | (uint32_t(x * 255 / kWidth) << 16) | (uint32_t(y * 255 / kHeight) << 8) | 0x60);
            }
        }
        return bitmap;
    }();
    return picture;
}

class Painter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == os::kMsgPaint) {
            os::PaintContext paint(window);
            os::Graphics(paint.Surface()).DrawImage(Picture(), 0, 0);
        }
        return 0;
    }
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
    for (auto _ : state) {
        os::UpdateLayeredWindow(window, Picture(), { 40, 40 });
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

} // namespace
