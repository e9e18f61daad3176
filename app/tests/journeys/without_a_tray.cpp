// A desktop without a system tray (a bare window manager, a desktop that shows no tray
// icons): the main window's close button and Escape, which hide it to the tray where there
// is one, minimise it instead, and its entry in the taskbar brings it back.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::ShownWindow;

TEST_F(DemoJourney, WithoutATrayTheMainWindowGoesToTheTaskbar)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    for (const bool byEscape : { false, true }) {
        SCOPED_TRACE(byEscape ? "Escape" : "the close button");
        ASSERT_TRUE(CloseMainWindow(main, byEscape));
        EXPECT_TRUE(WaitUntil("the main window minimised, not hidden", [&] { return IsMinimised(main); }));
        ActivateFromTaskbar(main);
        const ShownWindow back = WaitForPaintedWindow("ZelvoQuil");
        ASSERT_TRUE(back) << "brought back from the taskbar";
        EXPECT_TRUE(WaitUntil("the main window active again", [&] { return IsActive(back); }));
        Shot(back, byEscape ? "back-after-escape" : "back-after-close");
    }
}

} // namespace
