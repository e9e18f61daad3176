#include "os/ui/input.h"

#include "os/base/clock.h"
#include "os/gfx/bitmap.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input_trace.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/ui/thread_queue.h"
#include "os/ui/window_registry.h"

#include <array>
#include <cstdlib>
#include <set>
#include <utility>

namespace os {

namespace {

struct KeyState {
    bool down { false };
    bool toggled { false };
    bool pressedSinceAsked { false };
    // Released as let go elsewhere (KeyboardHolds): its own release, should it still come
    // from another window's queue, was told already.
    bool releaseTold { false };
};

struct LastClick {
    WindowId window { 0 };
    MouseButton button { MouseButton::Left };
    Point point;
    uint32_t tick { 0 };
    bool valid { false };
};

struct InputState {
    std::mutex lock;
    // Keys as the devices stand now (GetAsyncKeyState), and as of the last key message a
    // window took (GetKeyState): a handler asks about the modifiers of the key it handles,
    // which may have been released since, its message having waited in the queue.
    std::array<KeyState, 256> keys {};
    std::array<KeyState, 256> handled {};
    WindowId capture { 0 };
    WindowId hover { 0 };
    std::set<WindowId> trackingLeave;
    LastClick lastClick;
    Point cursor;
    // Before any input, the program has been idle since it started (not since the tick
    // count's origin, the machine's start).
    uint32_t lastInput { TickCount() };
    std::u16string composition;
    std::u16string result;
};

InputState& State()
{
    static InputState state;
    return state;
}

// A press toggles the key (caps lock counts its presses so).
void Press(KeyState& key, bool down)
{
    if (down && !key.down)
        key.toggled = !key.toggled;
    key.down = down;
}

uint32_t ButtonKey(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return kVkLButton;
    case MouseButton::Right: return kVkRButton;
    case MouseButton::Middle: break;
    }
    return kVkMButton;
}

// Down, up and double-click message of each button.
uint32_t ButtonMessage(MouseButton button, int kind)
{
    constexpr uint32_t kBase[] = { kMsgLButtonDown, kMsgRButtonDown, kMsgMButtonDown };
    return kBase[static_cast<int>(button)] + static_cast<uint32_t>(kind);
}

// Button and modifier flags of a mouse message; the input lock is held.
WParam MouseFlagsLocked(const InputState& state)
{
    WParam flags = 0;
    if (state.keys[kVkLButton].down)
        flags |= kMouseLButton;
    if (state.keys[kVkRButton].down)
        flags |= kMouseRButton;
    if (state.keys[kVkMButton].down)
        flags |= kMouseMButton;
    if (state.keys[kVkShift].down)
        flags |= kMouseShift;
    if (state.keys[kVkControl].down)
        flags |= kMouseControl;
    return flags;
}

// Where keyboard input goes: the focus, else the active window.
WindowId KeyTarget()
{
    const WindowId focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

void PostMouse(WindowId target, uint32_t message, WParam flags, Point screen)
{
    const Point client = ScreenToClient(target, screen);
    Post(target, message, flags, PackPoint(client.x, client.y));
}

} // namespace

namespace {

enum class Hit { Miss, Disabled, Found };

// Whether mouse input at the point lands in the top-level window, and on which of its
// windows. With the state lock held.
Hit HitTopLevelLocked(WindowId top, Point screen, WindowId& target)
{
    auto record = detail::FindWindow(top);
    if (!record || !record->visible || record->minimized || record->mouseTransparent || !record->rect.Contains(screen)
        || !detail::InRegion(record->region, { screen.x - record->rect.left, screen.y - record->rect.top }))
        return Hit::Miss;
    if (record->layered) {
        const uint32_t pixel
            = record->surface ? record->surface->PixelAt(screen.x - record->rect.left, screen.y - record->rect.top) : 0;
        if ((pixel >> 24) == 0)
            return Hit::Miss; // clear pixels let the mouse through
    }
    if (!record->enabled)
        return Hit::Disabled;
    Point local { screen.x - record->rect.left, screen.y - record->rect.top };
    target = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        const auto children = detail::ChildWindows(target);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto child = detail::FindWindow(*it);
            if (child && child->visible && child->enabled && child->rect.Contains(local)) {
                local = { local.x - child->rect.left, local.y - child->rect.top };
                target = child->id;
                deeper = true;
                break;
            }
        }
    }
    return Hit::Found;
}

// Where input at the point goes: in the top-level window the display saw it in when it
// names one (what the screen shows on top there, which the desktop may have stacked
// differently from our order), else by our order.
WindowId InputTarget(Point screen, WindowId shownTop)
{
    if (shownTop) {
        std::lock_guard lock(detail::StateLock());
        WindowId target = 0;
        switch (HitTopLevelLocked(shownTop, screen, target)) {
        case Hit::Found: return target;
        case Hit::Disabled: return 0;
        case Hit::Miss: break; // outside it: held by the press that began there
        }
    }
    return WindowFromPoint(screen);
}

} // namespace

WindowId WindowFromPoint(Point screen)
{
    const auto order = detail::OrderedTopLevels();
    std::lock_guard lock(detail::StateLock());
    for (WindowId top : order) {
        WindowId target = 0;
        switch (HitTopLevelLocked(top, screen, target)) {
        case Hit::Found: return target;
        case Hit::Disabled: return 0;
        case Hit::Miss: break;
        }
    }
    return 0;
}

WindowId SetCapture(WindowId window)
{
    if (window && !IsWindow(window))
        return 0;
    WindowId old;
    {
        std::lock_guard lock(State().lock);
        old = State().capture;
        State().capture = window;
    }
    if (old && old != window)
        Send(old, kMsgCaptureChanged, 0, static_cast<LParam>(window));
    return old;
}

WindowId ReleaseCapture()
{
    return SetCapture(0);
}

WindowId GetCapture()
{
    std::lock_guard lock(State().lock);
    if (State().capture && !IsWindow(State().capture))
        State().capture = 0;
    return State().capture;
}

bool TrackMouseLeave(WindowId window)
{
    if (!IsWindow(window))
        return false;
    bool outside;
    {
        std::lock_guard lock(State().lock);
        outside = State().hover != window;
        if (!outside)
            State().trackingLeave.insert(window);
    }
    if (outside)
        Post(window, kMsgMouseLeave);
    return true;
}

int16_t GetKeyState(uint32_t key)
{
    std::lock_guard lock(State().lock);
    const KeyState& k = State().handled[key & 0xFF];
    return static_cast<int16_t>((k.down ? 0x8000 : 0) | (k.toggled ? 1 : 0));
}

int16_t GetAsyncKeyState(uint32_t key)
{
    std::lock_guard lock(State().lock);
    KeyState& k = State().keys[key & 0xFF];
    const int16_t result = static_cast<int16_t>((k.down ? 0x8000 : 0) | (k.pressedSinceAsked ? 1 : 0));
    k.pressedSinceAsked = false;
    return result;
}

uint32_t LastInputTick()
{
    std::lock_guard lock(State().lock);
    return State().lastInput;
}

bool DragAcceptFiles(WindowId window, bool accept)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    std::lock_guard lock(detail::StateLock());
    record->acceptsFiles = accept;
    return true;
}

WindowId DropTargetAt(Point screen)
{
    const WindowId dragTarget = DragTargetWindowAt(screen);
    WindowId target = WindowFromPoint(screen);
    for (; target && target != dragTarget; target = GetParent(target)) {
        auto record = detail::FindWindow(target);
        std::lock_guard lock(detail::StateLock());
        if (record && record->acceptsFiles)
            break;
    }
    return target;
}

Point GetCursorPos()
{
    std::lock_guard lock(State().lock);
    return State().cursor;
}

void SetCursorPos(Point point)
{
    std::lock_guard lock(State().lock);
    State().cursor = point;
}

std::u16string ImeCompositionString()
{
    std::lock_guard lock(State().lock);
    return State().composition;
}

std::u16string ImeResultString()
{
    std::lock_guard lock(State().lock);
    return State().result;
}

namespace input {

void MouseMove(Point screen, WindowId shownTop)
{
    const WindowId capture = GetCapture();
    const WindowId target = capture ? capture : InputTarget(screen, shownTop);
    WParam flags;
    WindowId left = 0;
    {
        InputState& state = State();
        std::lock_guard lock(state.lock);
        state.cursor = screen;
        state.lastInput = TickCount();
        flags = MouseFlagsLocked(state);
        if (!capture && state.hover != target) {
            if (state.trackingLeave.erase(state.hover))
                left = state.hover;
            state.hover = target;
        }
    }
    if (left)
        Post(left, kMsgMouseLeave);
    ZQ_INPUT_TRACE("move at %d,%d shown in %u -> %u%s", screen.x, screen.y, shownTop, target, left ? " (left)" : "");
    if (target)
        PostMouse(target, kMsgMouseMove, flags, screen);
}

void MouseButtonEvent(MouseButton button, bool down, Point screen, uint32_t when, WindowId shownTop)
{
    WindowId capture = GetCapture();
    const WindowId target = capture ? capture : InputTarget(screen, shownTop);
    if (down && !capture && target && GetActiveWindow() != detail::TopLevelOf(target))
        SetForegroundWindow(target);
    // A press on the desktop, or on another program's window, takes the activation
    // from ours, as the desktop display reports it.
    if (down && !capture && !target && GetActiveWindow())
        detail::ActivateFromDesktop(0);
    capture = GetCapture();
    int kind = down ? 0 : 1;
    WParam flags;
    const uint32_t doubleClickMs = down ? DoubleClickTime() : 0;
    {
        InputState& state = State();
        std::lock_guard lock(state.lock);
        KeyState& key = state.keys[ButtonKey(button)];
        if (down && !key.down)
            key.pressedSinceAsked = true;
        key.down = down;
        Press(state.handled[ButtonKey(button)], down); // no key message carries the buttons
        state.cursor = screen;
        const uint32_t now = TickCount();
        state.lastInput = now;
        const uint32_t pressed = when ? when : now;
        flags = MouseFlagsLocked(state);
        if (down) {
            LastClick& last = state.lastClick;
            auto record = detail::FindWindow(target);
            const bool doubled = last.valid && last.window == target && last.button == button
                && pressed - last.tick <= doubleClickMs && std::abs(screen.x - last.point.x) <= kDoubleClickBox / 2
                && std::abs(screen.y - last.point.y) <= kDoubleClickBox / 2 && record && record->doubleClicks;
            if (doubled) {
                kind = 2;
                last.valid = false; // a third click starts again
            } else {
                last = LastClick { target, button, screen, pressed, true };
            }
        }
    }
    static constexpr const char* kKinds[] = { "down", "up", "double" };
    ZQ_INPUT_TRACE("button %d %s at %d,%d shown in %u -> %u (capture %u, active %u)", static_cast<int>(button),
        kKinds[kind], screen.x, screen.y, shownTop, target, capture, GetActiveWindow());
    if (target)
        PostMouse(target, ButtonMessage(button, kind), flags, screen);
}

void Wheel(Point screen, int delta, WindowId shownTop)
{
    const WindowId capture = GetCapture();
    const WindowId target = capture ? capture : InputTarget(screen, shownTop);
    WParam flags;
    {
        std::lock_guard lock(State().lock);
        State().lastInput = TickCount();
        flags = MouseFlagsLocked(State());
    }
    if (target)
        Post(target, kMsgMouseWheel, (static_cast<WParam>(static_cast<uint16_t>(delta)) << 16) | flags,
            PackPoint(screen.x, screen.y));
}

namespace {

// A key's news; `letGoElsewhere` for the release of a key the keyboard no longer holds.
void TellKey(uint32_t key, bool down, bool letGoElsewhere)
{
    bool wasDown;
    {
        std::lock_guard lock(State().lock);
        KeyState& k = State().keys[key & 0xFF];
        if (letGoElsewhere) {
            if (!k.down)
                return; // its own release came meanwhile
            k.releaseTold = true;
        } else if (std::exchange(k.releaseTold, false) && !down && !k.down) {
            return; // told as let go elsewhere
        }
        wasDown = k.down;
        if (down && !wasDown)
            k.pressedSinceAsked = true;
        Press(k, down);
        State().lastInput = TickCount();
    }
    // Repeat count 1; bit 30: the key was down before; bit 31: it is being released.
    const LParam lParam = 1 | (wasDown ? (1 << 30) : 0) | (down ? 0 : static_cast<LParam>(0x8000'0000u));
    const Message message { KeyTarget(), down ? kMsgKeyDown : kMsgKeyUp, key, lParam, 0 };
    if (IsTracedKey(key))
        ZQ_INPUT_TRACE("key %u %s -> %u", key, down ? "down" : "up", message.window);
    // A key no window takes counts at once.
    if (!message.window || !Post(message.window, message.message, message.wParam, message.lParam))
        detail::KeyMessageTaken(message);
}

} // namespace

void Key(uint32_t key, bool down)
{
    TellKey(key, down, false);
}

void KeyboardHolds(const std::bitset<256>& held)
{
    std::vector<uint32_t> released;
    {
        std::lock_guard lock(State().lock);
        for (uint32_t key = 0; key < State().keys.size(); ++key) {
            const bool button = key == kVkLButton || key == kVkRButton || key == kVkMButton;
            if (State().keys[key].down && !held[key] && !button)
                released.push_back(key);
        }
    }
    for (uint32_t key : released) {
        if (IsTracedKey(key))
            ZQ_INPUT_TRACE("key %u let go elsewhere", key);
        TellKey(key, false, true);
    }
}

void Text(std::u16string_view text)
{
    {
        std::lock_guard lock(State().lock);
        State().lastInput = TickCount();
    }
    const WindowId target = KeyTarget();
    for (char16_t unit : text) {
        if (target)
            Post(target, kMsgChar, unit);
    }
}

void ImeStart()
{
    {
        std::lock_guard lock(State().lock);
        State().composition.clear();
        State().result.clear();
        State().lastInput = TickCount();
    }
    if (const WindowId target = KeyTarget())
        Send(target, kMsgImeStartComposition);
}

void ImeCompose(std::u16string_view text, bool caretStays)
{
    {
        std::lock_guard lock(State().lock);
        State().composition = text;
        State().lastInput = TickCount();
    }
    const LParam flags = kImeCompositionString | (caretStays ? kImeInsertChar | kImeCaretStays : 0);
    if (const WindowId target = KeyTarget())
        Send(target, kMsgImeComposition, text.empty() ? 0 : text.back(), flags);
}

void ImeCommit(std::u16string_view text)
{
    {
        std::lock_guard lock(State().lock);
        State().composition.clear();
        State().result = text;
        State().lastInput = TickCount();
    }
    const WindowId target = KeyTarget();
    if (target)
        Send(target, kMsgImeComposition, text.empty() ? 0 : text.back(), kImeResultString);
    {
        std::lock_guard lock(State().lock);
        State().result.clear();
    }
    if (target)
        Send(target, kMsgImeEndComposition);
}

void MouseGone(WindowId from)
{
    InputState& state = State();
    WindowId hover;
    {
        std::lock_guard lock(state.lock);
        hover = state.hover;
    }
    // The pointer left `from` straight for another of our windows, whose thread took the
    // move there first: it is not gone.
    if (hover && detail::TopLevelOf(hover) != from) {
        ZQ_INPUT_TRACE("mouse gone from %u, but now in %u", from, hover);
        return;
    }
    WindowId left = 0;
    {
        std::lock_guard lock(state.lock);
        if (state.hover != hover)
            return;
        if (state.trackingLeave.erase(hover))
            left = hover;
        state.hover = 0;
    }
    ZQ_INPUT_TRACE("mouse gone, leave to %u", left);
    if (left)
        Post(left, kMsgMouseLeave);
}

void ImeEnd()
{
    {
        std::lock_guard lock(State().lock);
        State().composition.clear();
        State().result.clear();
        State().lastInput = TickCount();
    }
    if (const WindowId target = KeyTarget())
        Send(target, kMsgImeEndComposition);
}

bool DropFiles(Point screen, const std::vector<std::u16string>& paths)
{
    const WindowId target = DropTargetAt(screen);
    if (target && target == DragTargetWindowAt(screen)) {
        // A window that takes drags takes the files as a drag of a file list.
        OutsideDrop(NextOutsideDragStep(), screen, paths);
        return true;
    }
    // A window the files passed over on their way hears them go.
    OutsideDragLeave(NextOutsideDragStep());
    if (!target)
        return false;
    const DroppedFiles files { ScreenToClient(target, screen), paths };
    Send(target, kMsgDropFiles, reinterpret_cast<WParam>(&files));
    return true;
}

} // namespace input

namespace detail {

void KeyMessageTaken(const Message& message)
{
    if (message.message != kMsgKeyDown && message.message != kMsgKeyUp)
        return;
    std::lock_guard lock(State().lock);
    Press(State().handled[message.wParam & 0xFF], message.message == kMsgKeyDown);
}

} // namespace detail

} // namespace os
