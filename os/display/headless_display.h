#pragma once

#include "os/display/display.h"
#include "os/gfx/bitmap.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace os {

class VirtualClock;

// A screen in memory, for tests and snapshots: configurable monitors, a compositor
// that blends the visible top-level windows into one picture, injected input, an
// in-memory clipboard and tray, and control of time.
class HeadlessDisplay final : public Display {
public:
    // One 1280 x 1024 monitor with a 40-pixel task bar at the bottom.
    static std::vector<MonitorInfo> DefaultMonitors();

    // Installs itself as the current display until destroyed (unless install is false).
    // AdvanceTime needs the virtual clock.
    explicit HeadlessDisplay(
        VirtualClock* clock = nullptr, std::vector<MonitorInfo> monitors = DefaultMonitors(), bool install = true);
    ~HeadlessDisplay() override;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    void SetMonitors(std::vector<MonitorInfo> monitors);

    // The screen (the area of every monitor) with the visible top-level windows
    // blended back to front over a black desktop.
    Bitmap Snapshot();
    bool SaveSnapshot(const std::filesystem::path& path);

    // Input, as a user would give it.
    void MouseMove(Point screen) { input::MouseMove(screen); }
    void MouseDown(Point screen, MouseButton button = MouseButton::Left);
    void MouseUp(Point screen, MouseButton button = MouseButton::Left);
    void Click(Point screen, MouseButton button = MouseButton::Left);
    void Wheel(Point screen, int notches) { input::Wheel(screen, notches * kWheelDelta); }
    void KeyDown(uint32_t key) { input::Key(key, true); }
    void KeyUp(uint32_t key) { input::Key(key, false); }
    void Type(std::u16string_view text) { input::Text(text); }
    void ImeStart() { input::ImeStart(); }
    void ImeCompose(std::u16string_view text, bool caretStays = true) { input::ImeCompose(text, caretStays); }
    void ImeCommit(std::u16string_view text) { input::ImeCommit(text); }
    // Files from another program: dragged over the point, taken away again, or dropped.
    void DragFiles(Point screen, const std::vector<std::u16string>& paths)
    {
        OutsideDragOver(NextOutsideDragStep(), screen, paths);
    }
    void DragFilesAway() { OutsideDragLeave(NextOutsideDragStep()); }
    bool DropFiles(Point screen, const std::vector<std::u16string>& paths) { return input::DropFiles(screen, paths); }
    // A mouse event on a tray icon (kMsgLButtonUp, kMsgRButtonUp, ...); false without the icon.
    bool TrayMouse(WindowId window, uint32_t id, uint32_t mouseMessage);
    // Input the screen has sent and not yet handed over, as a busy machine has it.
    void SetInputPending(bool pending) { m_inputPending = pending; }
    bool InputPending() override { return m_inputPending; }
    // A screen whose windows nobody blends, as a desktop without a compositor has it (the
    // snapshots still blend).
    void SetBlendsWindows(bool blends) { m_blends = blends; }
    bool BlendsWindows() override { return m_blends; }
    // The tray went away and came back: icons are gone, top-level windows hear of it.
    void RestartTray();
    std::vector<TrayIcon> TrayIcons();
    // A desktop without a system tray: icons are kept, but nothing shows them.
    void SetHasTray(bool has) { m_hasTray = has; }
    bool TrayShowsIcons() override { return m_hasTray; }
    CursorShape Cursor() const { return GetCursorShape(); }
    // The program's "show desktop" requests, in order (true: minimise every window). The
    // screen answers them itself, changing none of our windows, unless told it has no
    // such thing of its own: then os::ShowDesktop minimises and restores our windows.
    std::vector<bool> ShowDesktopRequests();
    void SetHasShowDesktop(bool has) { m_hasShowDesktop = has; }
    // The double-click time a person set (kDoubleClickMs unless told).
    void SetDoubleClickTime(uint32_t ms) { m_doubleClickMs = ms; }

    // Waits until every UI thread waits in its loop with nothing queued and no timer
    // due, handling the calling thread's own messages meanwhile. False when that does
    // not happen within two minutes of real time (a thread that never idles).
    bool Settle();
    // Moves the virtual clock on, stopping at each timer due on the way to settle.
    bool AdvanceTime(uint64_t ms);

    // Display
    std::vector<MonitorInfo> Monitors() override;
    void SetCursorShape(CursorShape) override { }
    bool SetClipboardText(std::u16string text) override;
    std::optional<std::u16string> ClipboardText() override;
    bool TrayAdd(const TrayIcon& icon) override;
    bool TrayChange(const TrayIcon& icon) override;
    bool TrayRemove(WindowId window, uint32_t id) override;
    void WindowChanged(WindowId) override { }
    bool ShowDesktop(bool minimise) override;
    uint32_t DoubleClickTime() override { return m_doubleClickMs; }

private:
    VirtualClock* m_clock;
    bool m_installed;
    Display* m_previous { nullptr };
    std::mutex m_lock;
    std::vector<MonitorInfo> m_monitors;
    std::optional<std::u16string> m_clipboard;
    std::vector<TrayIcon> m_tray;
    std::atomic<bool> m_inputPending { false };
    std::atomic<bool> m_blends { true };
    std::atomic<bool> m_hasTray { true };
    std::vector<bool> m_showDesktopRequests; // under m_lock
    std::atomic<bool> m_hasShowDesktop { true };
    std::atomic<uint32_t> m_doubleClickMs { kDoubleClickMs };
};

} // namespace os
