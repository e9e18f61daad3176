#pragma once

// The process-wide table of windows, for os/ui's own use: the public calls live
// in window.h. Geometry, show state, z-band and input state of a window join its
// record here as they arrive.

#include "os/ui/messages.h"
#include "os/ui/window.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace os {

namespace detail {

class MessageQueue;

// Parts of a window's picture (client coordinates): a few rectangles, or all of it. Past
// a handful of rectangles it becomes all of it, so that a picture nobody takes the parts
// of (the headless screen's) keeps no growing list.
struct Damage {
    static constexpr size_t kMostRects = 16;
    bool whole { false };
    std::vector<Rect> rects;

    bool IsEmpty() const { return !whole && rects.empty(); }
    void Add(const Rect& rect);
    void AddAll()
    {
        whole = true;
        rects.clear();
    }
    void Clear()
    {
        whole = false;
        rects.clear();
    }
};

struct WindowRecord {
    WindowId id { 0 };
    uint32_t threadId { 0 };
    std::shared_ptr<MessageQueue> queue; // the owner thread's
    WindowHandler* handler { nullptr };
    WindowId parent { 0 };
    WindowId owner { 0 };
    bool layered { false };
    bool doubleClicks { true };
    bool mouseTransparent { false };

    // Guarded by StateLock(): read by other threads (hit tests, the compositor).
    Rect rect; // parent coordinates
    bool visible { false };
    bool minimized { false };
    bool maximized { false };
    bool enabled { true };
    bool acceptsFiles { false };
    ZBand band { ZBand::Normal };
    WindowId keptAbove { 0 }; // the window it stays above (KeepAbove)
    std::u16string caption;
    std::shared_ptr<const Bitmap> smallIcon;
    std::shared_ptr<const Bitmap> bigIcon;
    bool flashing { false }; // asks for attention until it comes to the foreground
    Rect restoreRect; // where a maximised window goes back to
    Rect dirty; // client coordinates, empty when valid
    std::shared_ptr<Bitmap> surface; // what it painted, or what a layered window presents
    // The picture before the last paint, kept for the next paint to draw into once the
    // compositor no longer reads it (a window's size of pixels, not made anew each time),
    // and where the two differ: only those parts are brought up to date then.
    std::shared_ptr<Bitmap> spare;
    Damage spareDiffers;
    // What changed in `surface` since the display last took it (TakeDamage): the parts it
    // sends to the screen again. All of it at first.
    Damage unseen { .whole = true };
    // The part of a top-level window that shows and takes the mouse, in window
    // coordinates; null: all of it.
    std::shared_ptr<const std::vector<Rect>> region;
    // Set and read on the owner thread only.
    bool destroying { false };
    // False once the window is destroyed; guarded by the queue's lock, so that
    // nothing is posted for it after its messages were dropped.
    bool alive { true };
};

// Guards the window state shared across threads, and the z-order. Never held across
// a call to a handler.
std::mutex& StateLock();

// Lets go of every window's spare picture (the display, once the drawing has gone quiet):
// the next paint of a window makes a new one. Any thread.
void ReleaseSparePictures();

// Whether the window-relative point lies in the region (a null region holds every point).
bool InRegion(const std::shared_ptr<const std::vector<Rect>>& region, Point point);

std::shared_ptr<WindowRecord> FindWindow(WindowId id);
// The windows of a thread, or the children of a window.
std::vector<WindowId> WindowsOfThread(uint32_t threadId);
std::vector<WindowId> ChildWindows(WindowId parent); // in creation order, the last one in front
std::vector<WindowId> OwnedWindows(WindowId owner);

// Runs the std::function<void()> that lParam points at, on the window's thread.
constexpr uint32_t kMsgRunFunction = 0x03F0;
// Runs and then deletes the std::function<void()> that lParam owns; a dropped one is
// deleted unrun.
constexpr uint32_t kMsgRunPosted = 0x03F1;
// Delivers kMsgPaint; validates the window unless the handler took a PaintContext.
LResult CallPaintHandler(const WindowRecord& window);

// Calls the window's handler (on its thread).
// The window's state changed in a way that the display shows.
void WindowChanged(WindowId window);
// The window is going: it leaves the z-order, the focus, the capture and activation.
void ForgetWindow(WindowId window);
// The window itself when it has no parent, else its farthest parent.
WindowId TopLevelOf(WindowId window);
// Top-level windows, the front one first, shown or not.
std::vector<WindowId> OrderedTopLevels();
// Adds a new top-level window to the z-order.
void AddToZOrder(WindowRecord& record);
// How many times the activation changed so far: a mark to tell later news from older.
uint64_t ActivationCount();
// The desktop activated the window (0: another program): os/ follows, with the
// activation and focus notices, unless the program activated a window since the count
// `seen` (its newer choice is on its way to the desktop and wins). On a UI thread, since
// the notices are sent.
void ActivateFromDesktop(WindowId window, std::optional<uint64_t> seen = std::nullopt);
// The desktop (its window manager, or another program) moved or sized a top-level
// window from `seen` to `rect`: os/ takes the rectangle as its own, with the position
// notices, unless the window moved since the desktop saw it at `seen` (its newer place
// is on its way to the desktop and wins). On the window's thread.
void MovedByDesktop(WindowId window, const Rect& seen, const Rect& rect);

LResult CallHandler(const WindowRecord& window, uint32_t message, WParam wParam, LParam lParam);

} // namespace detail
} // namespace os
