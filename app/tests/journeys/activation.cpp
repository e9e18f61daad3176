// A window the person opens with a click comes up in front with the focus, also when the
// click was on one of our windows that did not have the focus (the window manager moves
// the focus to the clicked window while the program opens the new one): "답장" in the note
// box, pressed while the main window has the focus, opens the compose window in front,
// ready for typing; again and again.
#include "app/testing/journey_steps.h"

#include <algorithm>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// The note box's reply button, from its bottom right corner; the compose window's close
// button, from its right edge.
constexpr int kReplyFromRight = 172, kReplyFromBottom = 38;
constexpr int kComposeCloseFromRight = 22, kComposeCloseY = 18;
constexpr int kTries = 4;
constexpr char kCompose[] = "쪽지 보내기";

const os::Font kHeaderFont { u"돋움", 12, os::FontStyleBold };

TEST_F(DemoJourney, AWindowOpenedByAClickComesUpInFrontWithTheFocus)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    const auto [box, row] = OpenNoteBox(main);
    ASSERT_TRUE(box);
    ASSERT_TRUE(row);
    Click(box, row->x + 10, row->y + row->height / 2);
    EXPECT_TRUE(WaitForText(box, u"보낸 사람 : 도현@젤보", kHeaderFont, "the note read, with its reply button"));

    const auto inFront = [&](const ShownWindow& window) {
        const std::vector<std::string> titles = Titles();
        const auto first
            = std::find_if(titles.begin(), titles.end(), [](const std::string& title) { return title != "Openbox"; });
        return IsActive(window) && first != titles.end() && *first == window.title;
    };
    for (int i = 0; i < kTries; ++i) {
        SCOPED_TRACE("try " + std::to_string(i + 1));
        // The main window takes the focus from the box (from its taskbar entry: the box,
        // in the middle of the screen, covers it).
        ActivateFromTaskbar(main);
        const Box boxAt = WhereIs(box).value_or(box.rect);
        ASSERT_TRUE(WaitUntil("the main window active", [&] { return IsActive(main); }));
        Click(box, boxAt.width - kReplyFromRight, boxAt.height - kReplyFromBottom);
        const ShownWindow compose = WaitForPaintedWindow(kCompose);
        ASSERT_TRUE(compose);
        EXPECT_TRUE(WaitUntil("the compose window in front with the focus", [&] { return inFront(compose); }));
        if (i == 0)
            Shot(Screen(), "compose-in-front");
        Click(compose, compose.rect.width - kComposeCloseFromRight, kComposeCloseY);
        ASSERT_TRUE(WaitForWindowGone(kCompose));
    }
}

} // namespace
