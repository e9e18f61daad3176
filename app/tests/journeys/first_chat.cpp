// The first chat window: a double click on a friend in the main window's list opens it
// beside the main window, level with its top, inside the screen, and stays there: the
// window manager's notices do not send it back and forth.
#include "app/testing/journey_steps.h"

#include <algorithm>
#include <cstdlib>

namespace {

using zqtest::ShownWindow;

TEST_F(DemoJourney, TheFirstChatWindowOpensBesideTheMainWindow)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<zqtest::Box> friendAt = WaitForFriendInList(main, u"지우", "the friend in the open list");
    ASSERT_TRUE(friendAt);
    DoubleClick(main, friendAt->x + friendAt->width / 2, friendAt->y + friendAt->height / 2);
    const ShownWindow chat = WaitForPaintedWindow("지우@젤보님과의 대화창");
    ASSERT_TRUE(chat) << "the chat window opens";
    Shot(Screen(), "beside-the-main-window");

    const std::optional<zqtest::Box> mainAt = WhereIs(main);
    ASSERT_TRUE(mainAt);
    const zqtest::Box& at = chat.rect;
    const int gap = std::min(std::abs(at.x - mainAt->Right()), std::abs(mainAt->x - at.Right()));
    EXPECT_LE(gap, 32) << "right next to it: chat " << at.x << ".." << at.Right() << ", main " << mainAt->x << ".."
                       << mainAt->Right();
    EXPECT_TRUE(at.x >= mainAt->Right() || at.Right() <= mainAt->x) << "not over it";
    EXPECT_NEAR(at.y, mainAt->y, 32) << "level with its top";
    const zqtest::Box screen = Screen().rect;
    EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.Right() <= screen.width && at.Bottom() <= screen.height)
        << "inside the screen";
}

} // namespace
