#pragma once

// What the files of the desktop display share among themselves: the open screen, the
// handlers each file attaches to a new mirror, and the steps of mirroring a window. All
// of it belongs to the GTK thread.

#include "os/display/desktop_screen_gtk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace os {

// The screen of the open desktop display; touched on the GTK thread only.
extern DesktopDisplay::Screen* g_open;

// Runs the function on the thread that owns the mirror's window.
void ToOwner(const Mirror& mirror, std::function<void()> function);

// What os/ says a top-level window looks like, read under its lock.
struct WindowView {
    bool exists { false };
    Rect rect;
    bool visible { false };
    bool minimized { false };
    bool enabled { true };
    bool layered { false };
    ZBand band { ZBand::Normal };
    WindowId owner { 0 };
    std::u16string caption;
    std::shared_ptr<const Bitmap> smallIcon;
    std::shared_ptr<const Bitmap> bigIcon;
    bool flashing { false };
    std::vector<detail::Layer> layers;
    std::shared_ptr<const std::vector<Rect>> region;
};

WindowView ReadWindow(WindowId window);
Mirror* MakeMirror(DesktopDisplay::Screen& screen, WindowId window, bool layered);

// desktop_events_gtk.cpp: the pointer, the focus and the window manager's notices.
void ConnectWindowEvents(GtkWidget* widget, Mirror* mirror);
// desktop_keyboard_gtk.cpp: keys, and the input method once the window is realized.
void ConnectKeys(GtkWidget* widget, Mirror* mirror);
// Tells os/ which keys the keyboard holds now, on the thread of the mirror's window as its
// key news are: the keys come to one of our windows, and those let go while none of ours
// had them are up again.
void TellKeysHeld(const Mirror& mirror);
void MakeInputMethod(DesktopDisplay::Screen& screen, Mirror* mirror);
// desktop_drop_gtk.cpp: files dragged from other programs.
void ConnectDropTarget(GtkWidget* widget, Mirror* mirror);

// desktop_paint_gtk.cpp
// How opaque a pixel of a layered window must be to stay when no compositor blends it.
constexpr uint32_t kOpaqueEnough = 0x80;
void ConnectDraw(GtkWidget* widget, Mirror* mirror);
bool SameLayers(const std::vector<detail::Layer>& a, const std::vector<detail::Layer>& b);
// What of a window shows otherwise from the layers before to the layers after (window
// coordinates of a window at `place`): the parts of the pictures that changed, or all of
// it when the layers moved, came or went.
detail::Damage ChangedArea(
    const std::vector<detail::Layer>& before, const std::vector<detail::Layer>& after, const Rect& place);
// Draws that area of the window now.
void DrawNow(Mirror& mirror, const detail::Damage& area);
// Lets go of the surface DrawNow keeps for the window's X window (before it goes).
void ForgetDirectSurface(Mirror& mirror);
void ReleaseMemorySoon();

// desktop_shape_gtk.cpp: `changed`, the parts of the picture that changed since the
// window was last shaped (its own coordinates).
void UpdateShape(Mirror& mirror, bool mapped, const detail::Damage& changed);
void UpdateRegion(Mirror& mirror, const std::shared_ptr<const std::vector<Rect>>& region, bool mapped);

} // namespace os
