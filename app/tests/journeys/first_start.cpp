// A first start: the login window, a wrong password and the box that says so, the login
// with the right one, and the main window with the friends who are online.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::ShownWindow;

const os::Font kLoginTitleFont { u"돋움", 16, os::FontStyleBold };
const os::Font kLoginFieldFont { u"돋움", 13 };

TEST_F(DemoJourney, FirstStart)
{
    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    Shot(login, "login-window");
    EXPECT_TRUE(WaitForText(login, u"ZelvoQuil", kLoginTitleFont, "the program's name on the login card"));

    // A wrong password: the box says so, and its OK brings the login window back.
    EnterLogin(login, kDemoId, "wrongpassword");
    const ShownWindow box = WaitForPaintedWindow("ZelvoQuil 안내");
    ASSERT_TRUE(box);
    Shot(box, "wrong-password");
    EXPECT_TRUE(WaitForText(box, u"비밀번호가 정확하지 않습니다", kBoxTextFont, "the box's reason"));
    Click(box, box.rect.width / 2, box.rect.height - 41); // its OK
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil 안내"));

    // The id stays; the password is typed again.
    EXPECT_TRUE(WaitForText(login, u"demo", kLoginFieldFont, "the id kept in its field"));
    Click(login, kLoginPasswordX, kLoginPasswordY);
    ClearField();
    Type(kDemoPassword);
    Key("Return");
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    const ShownWindow main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main);
    Shot(main, "main-window");

    // The first login shows the first game, the farm: the friend list slides out with the
    // farmer's friend online, his name in bold.
    EXPECT_TRUE(OpenFriendList(main, u"햇살농부"));
    Shot(main, "friend-list");
    // The portal's own list: the friends who are online, one of them in a game.
    EXPECT_TRUE(TurnToPortal(main));
    EXPECT_TRUE(WaitForText(main, u"하늘", kOnlineFriendFont, "a friend online in the list"));
    EXPECT_TRUE(WaitForText(main, u"지우", kOnlineFriendFont, "the friend in a game in the list"));
    Shot(main, "portal-friend-list");
}

} // namespace
