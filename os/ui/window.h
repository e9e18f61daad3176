#pragma once

#include "os/ui/messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace os {

class Bitmap;

// Receives the messages of a window, on the window's thread. It must outlive the
// window: the last message it receives is kMsgNcDestroy.
class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    virtual LResult OnMessage(WindowId window, uint32_t message, WParam wParam, LParam lParam) = 0;
};

struct Point {
    int x { 0 };
    int y { 0 };
    bool operator==(const Point&) const = default;
};

// Edges, right and bottom excluded.
struct Rect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect Offset(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const; // the smallest rectangle holding both; an empty one counts for nothing
    bool operator==(const Rect&) const = default;
};

enum class ZBand { Normal, Topmost };

struct CreateParams {
    WindowId parent { 0 }; // a child: placed in the parent's coordinates, drawn and destroyed with it
    WindowId owner { 0 }; // a top-level window kept above its owner and destroyed with it
    LParam createData { 0 }; // for the handler's create message
    Rect rect; // parent coordinates for a child, screen coordinates otherwise
    bool visible { false };
    ZBand band { ZBand::Normal };
    bool layered { false }; // shows what UpdateLayeredWindow presents
    bool doubleClicks { true }; // a second click in time comes as a double click
    bool mouseTransparent { false }; // the mouse passes through it (a drag image)
    std::u16string caption;
};

// Flags of WindowPos.
constexpr uint32_t kPosNoMove = 0x0002;
constexpr uint32_t kPosNoSize = 0x0001;

// What kMsgWindowPosChanging and kMsgWindowPosChanged carry.
struct WindowPos {
    WindowId window { 0 };
    Rect oldRect; // parent coordinates
    Rect rect; // the new one; a handler of kMsgWindowPosChanging may change it
    uint32_t flags { 0 }; // kPosNoMove, kPosNoSize
};

// Creates a window owned by the calling thread. The handler receives kMsgCreate
// (lParam: the params) before this returns; when it answers -1 the window is
// destroyed again and the result is 0.
WindowId CreateWindow(WindowHandler& handler, const CreateParams& params = {});

// On the owner thread only: kMsgDestroy, then the children go, then the messages
// still queued for the window go to the drop hooks, its timers stop, and the
// handler receives kMsgNcDestroy. Windows left when their thread ends are
// destroyed the same way.
bool DestroyWindow(WindowId window);

bool IsWindow(WindowId window);
// 0 when there is no such window.
uint32_t WindowThreadId(WindowId window);
WindowId GetParent(WindowId window);
WindowId GetOwner(WindowId window);

// Runs the function on the window's thread and returns once it has run: a direct
// call on that thread, a blocking send from others. False when the window is gone.
bool RunOnOwnerThread(WindowId window, const std::function<void()>& function);
// Runs the function later on the window's thread, in turn with the messages posted
// to it; for threads that must never wait for a UI thread. False when the window is
// gone; a function still queued when the window goes is dropped unrun.
bool PostToOwnerThread(WindowId window, std::function<void()> function);

// Geometry. Calls from another thread run on the owner's thread. A change delivers
// kMsgWindowPosChanging (with the old and the new rectangle), kMsgWindowPosChanged,
// then kMsgMove when it moved and kMsgSize when its size changed.
Rect GetWindowRect(WindowId window); // screen coordinates
Rect GetClientRect(WindowId window); // (0, 0, width, height)
bool MoveWindow(WindowId window, const Rect& rect); // parent coordinates for a child
Point ClientToScreen(WindowId window, Point point);
Point ScreenToClient(WindowId window, Point point);

// Show states. Showing without kShowNoActivate activates a top-level window.
enum class ShowCommand { Hide, Show, ShowNoActivate, Minimize, Restore, Maximize };
bool ShowWindow(WindowId window, ShowCommand command);
bool IsWindowVisible(WindowId window); // shown, and so are its parents
bool IsMinimized(WindowId window);
bool IsMaximized(WindowId window);

// The part of a top-level window that is shown and takes the mouse, as rectangles in
// window coordinates; none: the whole window again. Pixels outside it are neither drawn
// nor hit, so that the mouse reaches what lies below.
bool SetWindowRegion(WindowId window, std::optional<std::vector<Rect>> region);

// Z-order of top-level windows: topmost windows stay above normal ones, owned windows
// above their owner. BringToTop raises within the band.
bool SetZBand(WindowId window, ZBand band);
ZBand GetZBand(WindowId window);
bool BringToTop(WindowId window);
// Puts a top-level window just above another now and keeps it there: it is raised with
// it, within its own band (give both the same band). Unlike ownership, neither is
// destroyed with the other; the link ends when the anchor goes, or with anchor 0.
bool KeepAbove(WindowId window, WindowId anchor);
// Visible top-level windows, the front one first.
std::vector<WindowId> TopLevelWindowsInZOrder();

bool EnableWindow(WindowId window, bool enable); // kMsgEnable on a change
bool IsWindowEnabled(WindowId window);

bool SetCaption(WindowId window, std::u16string caption);
std::u16string GetCaption(WindowId window);
// The pictures the desktop shows for a top-level window: the small one (its title and
// lists) and the big one (task bar, switcher); null: none.
enum class IconSize { Small, Big };
bool SetWindowIcon(WindowId window, IconSize size, std::shared_ptr<const Bitmap> icon);
// Asks for the user's attention (the desktop flashes the window's taskbar entry) until
// the window comes to the foreground.
bool FlashWindow(WindowId window);
bool IsFlashing(WindowId window);
std::shared_ptr<const Bitmap> GetWindowIcon(WindowId window, IconSize size);

// One window is active at a time, across threads: it is the foreground window. The
// one losing it receives kMsgActivate(kInactive, new) first, then the new one
// kMsgActivate(kActive, old), and the focus moves into it.
bool SetForegroundWindow(WindowId window);
WindowId GetForegroundWindow();
WindowId GetActiveWindow();

// The focus: key and text input go to this window. kMsgKillFocus(new) goes to the old
// one, kMsgSetFocus(old) to the new one. Returns the previous focus.
WindowId SetFocus(WindowId window);
WindowId GetFocus();

// Asks for a kMsgPaint, delivered once nothing else is queued for the thread; the
// rectangles collect (client coordinates) until the window paints.
bool InvalidateWindow(WindowId window);
bool InvalidateRect(WindowId window, const Rect& rect);
// Paints now, on the owner thread, when anything is invalid.
bool UpdateWindow(WindowId window);
// The part waiting to be painted (client coordinates); empty when the window is valid.
Rect GetUpdateRect(WindowId window);

// What a kMsgPaint handler draws with: the part to draw and a surface the window's
// size. Taking one validates the window.
class PaintContext {
public:
    explicit PaintContext(WindowId window);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    const Rect& Dirty() const { return m_dirty; }
    Bitmap& Surface() { return *m_surface; }

private:
    WindowId m_window;
    Rect m_dirty;
    std::shared_ptr<Bitmap> m_surface;
};

// A layered window shows this premultiplied picture at the position, its size taken
// from the picture, in one step. Pixels of alpha 0 let the mouse through.
bool UpdateLayeredWindow(WindowId window, const Bitmap& picture, Point position);
// The same with a picture the window takes over instead of copying it: nobody draws
// into it any more, since the display may be showing it meanwhile.
bool UpdateLayeredWindow(WindowId window, std::unique_ptr<Bitmap> picture, Point position);
// A piece of a layered window's picture: `picture` with its top-left corner at `at`.
struct LayeredPart {
    Point at;
    const Bitmap* picture { nullptr };
};
// Part of what a layered window shows drawn anew, in one step: the picture it shows
// with the parts put over it (their pixels replace those beneath) becomes the one it
// shows, a new picture, since the display may be showing the old one. Its place and
// size stay. False, with nothing changed, while it shows no picture or one of another
// size than the window's, or when a part does not lie wholly inside it.
bool UpdateLayeredWindowParts(WindowId window, std::span<const LayeredPart> parts);

// A timer delivers kMsgTimer (wParam: id) each interval while nothing else is
// queued; a late timer fires once, not once per missed interval. Setting an id
// again restarts it with the new interval.
bool SetTimer(WindowId window, uint32_t id, uint32_t intervalMs);
bool KillTimer(WindowId window, uint32_t id);

} // namespace os
