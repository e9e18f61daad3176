#pragma once

#include "os/display/display.h"

#include <memory>
#include <string>

typedef struct _GtkIMContext GtkIMContext;

namespace os {

// The real screen, through GTK 3 and GDK on X11. Every GTK object lives on the GTK
// thread (gtk_thread.h); this object, called from any thread, hands work to it, and
// what the GTK thread learns (input, focus, close requests, drops, the input method)
// goes into the queue of the window it concerns. The windows' own state in os/ stays
// the truth: each visible top-level window is mirrored by an undecorated GtkWindow
// showing the picture the window painted or presented.
class DesktopDisplay final : public Display {
public:
    struct Options {
        // Makes the input method context of each top-level window; null: GTK's own
        // (the desktop's input method: ibus, fcitx, ...).
        GtkIMContext* (*makeImContext)() { nullptr };
    };

    // Opens the desktop and installs it as the current display until destroyed; null,
    // with a one-line reason, when no X display can be opened.
    static std::unique_ptr<DesktopDisplay> Open(Options options, std::string* error = nullptr);
    static std::unique_ptr<DesktopDisplay> Open(std::string* error = nullptr) { return Open(Options {}, error); }
    ~DesktopDisplay() override;
    DesktopDisplay(const DesktopDisplay&) = delete;
    DesktopDisplay& operator=(const DesktopDisplay&) = delete;

    // Returns once everything handed to the GTK thread so far has been done and the X
    // server has seen it.
    void Flush();
    // How many top-level windows are mirrored on the screen now.
    int MirroredWindowCount();

    // Display
    std::vector<MonitorInfo> Monitors() override;
    void SetCursorShape(CursorShape shape) override;
    bool SetClipboardText(std::u16string text) override;
    std::optional<std::u16string> ClipboardText() override;
    bool TrayAdd(const TrayIcon& icon) override;
    bool TrayChange(const TrayIcon& icon) override;
    bool TrayRemove(WindowId window, uint32_t id) override;
    bool TrayShowsIcons() override;
    bool InputPending() override;
    bool BlendsWindows() override;
    void WindowChanged(WindowId window) override;
    void ImeModeChanged(bool native) override;
    void ImeCaretMoved(WindowId window, const Rect& screen) override;
    bool ShowDesktop(bool minimise) override;
    uint32_t DoubleClickTime() override;

    struct Screen; // the part that lives on the GTK thread

private:
    explicit DesktopDisplay(std::shared_ptr<Screen> screen);

    std::shared_ptr<Screen> m_screen;
    Display* m_previous { nullptr };
};

} // namespace os
