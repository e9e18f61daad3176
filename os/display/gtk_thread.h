#pragma once

// The one thread that owns every GTK and GDK object and runs the GTK main loop. Other
// threads never call GTK themselves: they hand it functions to run. Code that lives
// in GTK (the desktop display, web views) reaches it through these calls.

#include "os/ui/messages.h"

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace os::gtk {

// We draw with cairo into pictures of our own and need no GL. GDK would otherwise probe
// the server's GL visuals when it opens the display, which maps the GL libraries and
// their drivers (tens of megabytes, hundreds of milliseconds). Call it before any other
// thread starts (the environment is not safe to change beside its readers): it switches
// GDK's GL off, and the GTK thread takes the switch out again once GDK has read it.
void DisableGl();

// GTK's theme (its style sheet: tens of milliseconds to read and megabytes of rules) draws
// none of our windows, which we paint ourselves. Call it beside DisableGl, before any thread
// starts: GTK starts with a plain theme of ours, and loads the desktop's own theme (as the
// desktop's settings name it) when the first widget that draws with it is realised: a
// dialog, a menu, a web view, the tray icon once a tray shows it.
void DeferTheme();
// On the GTK thread: loads the desktop's theme now if it is still deferred, for widgets
// about to be drawn that were realised before (the tray icon, as a tray takes it).
void UseDesktopTheme();

// GTK's accessibility bridge asks the session bus for the accessibility bus as GTK starts;
// with no session bus known, the D-Bus library forks to start one (or to fail to), on the
// way to the first window. Call it beside DisableGl, before any thread starts: when neither
// bus can be found without starting a process, GTK starts without the bridge, and the bridge
// starts right after GTK if the X display names an accessibility bus. A desktop with a
// session bus keeps the bridge as GTK starts it.
void DeferAccessibilityBridge();

// On the GTK thread: a widget of ours that draws nothing with the theme, so that realising
// it leaves the theme deferred.
void SetUnthemed(GtkWidget* widget);

// Starts the thread and opens the X display on it, once per process; later calls
// give the first answer. False, with a one-line reason, when there is no display.
bool StartGtkThread(std::string* error = nullptr);
bool GtkThreadRunning();
bool IsGtkThread();

// Runs the function on the GTK thread later, in the order posted. False when the
// thread is not running (the function is dropped).
bool RunOnGtkThread(std::function<void()> function);
// Runs it and waits for it to have run (on the GTK thread itself: at once). False when
// it did not run: the thread is not running, or stopped at exit with it still queued.
// Never call it while the GTK thread could be waiting for the caller: it never does.
bool CallOnGtkThread(const std::function<void()>& function);

// On the GTK thread, while the desktop display is open: the GtkWindow that shows a
// top-level window (made on first asking), and the GtkFixed filling it, where native
// children such as web views go. Null for a window that is not a top-level one.
GtkWidget* TopLevelWidget(WindowId window);
GtkWidget* TopLevelContainer(WindowId window);

} // namespace os::gtk
