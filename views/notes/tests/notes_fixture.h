#pragma once

// The note windows end to end: the real main and note views on the headless display, the
// shell's frame threads and the stand-in core's demo world.
#include "os/text/encoding.h"
#include "os/ui/window.h"
#include "testing/test_support.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/tests/main_window_fixture.h"
#include "views/notes/note_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace notestest {

// The option that opens a received note at once (on by default).
constexpr int kOptionOpenNoteOnArrival = 9;

class NotesFixture : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterConversationControls();
        RegisterNoteWindows();
    }
    void TearDown() override { MainWindowTest::TearDown(); }

    void LogIn()
    {
        Start();
        SubmitLogin(mainwindowtest::kDemoId, mainwindowtest::kDemoPassword);
        ASSERT_TRUE(zqcore::IsMessengerOnline());
    }
    // Lets the windows' threads run until the condition holds: a window's thread ends, or
    // a thread that waited for a box goes on, only some (real) time after the screen
    // settled. It looks again after each settling, for at most kPatience.
    static constexpr std::chrono::seconds kPatience { zqtest::kHangCeiling };
    bool Eventually(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            m_display.AdvanceTime(20);
            Settle();
            std::this_thread::yield();
        }
        return true;
    }
    // Waits for a window's view (found by `find`, null until it is there), then for its
    // fade-in.
    template <class View> View* WaitFor(const std::function<View*()>& find)
    {
        for (int i = 0; i < 50; ++i) {
            if (View* view = find(); view && view->GetHandle()) {
                m_display.AdvanceTime(1000);
                Settle();
                return view;
            }
            m_display.AdvanceTime(100);
            Settle();
        }
        return nullptr;
    }
    // A click as the user makes it, on the middle of the control that `find` gives on the
    // view's thread (client coordinates of the view); then time enough for a poll, and for
    // the next click to be no double click.
    void ClickOn(os::WindowId view, const std::function<CSkinCtrl*()>& find, const std::string& what)
    {
        // A window that showed a box takes the mouse again only once its thread went on.
        EXPECT_TRUE(Eventually([view] { return os::IsWindowEnabled(os::GetParent(view)); })) << what;
        std::optional<os::Point> point;
        ASSERT_TRUE(os::RunOnOwnerThread(view, [&] {
            if (CSkinCtrl* control = find()) {
                const CSkinRect r = control->GetRect();
                point = os::ClientToScreen(view, { r.x + r.width / 2, r.y + r.height / 2 });
            }
        }));
        ASSERT_TRUE(point.has_value()) << what;
        m_display.Click(*point);
        m_display.AdvanceTime(1000);
        Settle();
    }
};

} // namespace notestest
