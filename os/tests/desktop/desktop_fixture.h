#pragma once

// What the desktop display's tests share: the display opened once per process on the
// X server DISPLAY names, a handler that waits for its messages, and an X client of
// our own that sends input through XTest like a user and acts as other programs do.

#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/sync/wait.h"
#include "os/ui/window.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct _XDisplay; // Xlib's Display, whose macros must not meet our headers

namespace desktoptest {

// The display every test uses; null when there is no X server (the tests skip).
os::DesktopDisplay* Desktop();
// Where the input method was last told the caret is (top-level window coordinates).
os::Rect LastImeCaret();
// The X server is a virtual one started for these tests, which may change it.
bool OwnServer();

// A handler that records its messages with the thread they came on, and lets the
// test wait for one.
class Watcher : public os::WindowHandler {
public:
    struct Seen {
        os::WindowId window { 0 };
        uint32_t message { 0 };
        os::WParam wParam { 0 };
        os::LParam lParam { 0 };
        uint32_t thread { 0 };
        std::u16string text; // the composition or the result, for input method messages
    };
    using Reply = std::function<os::LResult(const Seen&)>;
    explicit Watcher(Reply reply = {})
        : m_reply(std::move(reply))
    {
    }
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

    // Waits (a few seconds at most) for a message of the number matching the test.
    bool WaitFor(uint32_t message, const std::function<bool(const Seen&)>& match = {});
    std::vector<Seen> Only(std::vector<uint32_t> messages) const;
    void Clear();

private:
    Reply m_reply;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

// A thread with a message loop running the setup first; Run executes on it.
class UiThread {
public:
    UiThread();
    ~UiThread();
    uint32_t Id() const { return m_id; }
    void Run(const std::function<void()>& function);

private:
    struct State;
    std::unique_ptr<State> m_state;
    uint32_t m_id { 0 };
};

// A top-level window on a UI thread of its own, shown at the rectangle.
struct TestWindow {
    explicit TestWindow(
        os::Rect rect, bool layered = false, os::ZBand band = os::ZBand::Normal, Watcher::Reply reply = {});
    ~TestWindow();
    Watcher watcher;
    UiThread thread;
    os::WindowId id { 0 };
};

// An opaque picture of one colour, or one with a transparent square hole.
os::Bitmap Filled(int width, int height, uint32_t premultiplied);

// Our own connection to the X server, as another program.
class XClient {
public:
    XClient();
    ~XClient();
    _XDisplay* X() const { return m_display; }
    void MoveTo(int x, int y);
    void Click(int x, int y, unsigned button = 1);
    void Key(unsigned long keysym); // pressed and released
    void KeyAlone(unsigned long keysym, bool down); // only pressed, or only released
    // The top-level X window under the point, as the pointer finds it.
    unsigned long TopWindowAt(int x, int y);
    // Top-level X windows from the back to the front.
    std::vector<unsigned long> Stacking();
    // Drags the files' URIs from a window of ours onto the X window at the point,
    // as a file manager does, and drops them there, or (`drop` false) takes them away
    // again. True when the target took them.
    bool DropUris(unsigned long target, int x, int y, const std::string& uriList, bool drop = true);

private:
    _XDisplay* m_display { nullptr };
};

// Waits, with a ceiling only a hang reaches, until the condition holds on the server
// (what this process sent it flushed before each look).
bool Eventually(const std::function<bool()>& condition);

// Through GDK on the GTK thread: the X window showing a top-level window, and its
// place on the server.
unsigned long XWindowOf(os::WindowId window);
// What the X server shows in the rectangle (screen coordinates), read through GDK.
os::Bitmap ScreenPicture(const os::Rect& area);
os::Rect ServerRect(os::WindowId window);

} // namespace desktoptest

#define SKIP_WITHOUT_DESKTOP()                                                                                         \
    do {                                                                                                               \
        if (!desktoptest::Desktop())                                                                                   \
            GTEST_SKIP() << "no X server";                                                                             \
    } while (0)
