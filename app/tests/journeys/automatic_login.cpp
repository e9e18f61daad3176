// "자동 로그인" (log in automatically) ticked in the settings, after a login whose window
// kept nothing: the next start logs in by itself, with the id and password of that login
// (kept sealed, as the login window keeps them), and the main window shows the friends
// without the user typing anything.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The settings window's first page: the box "자동 로그인", and the OK button.
const Box kAutoLoginBox { 148, 124, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;

bool Ticked(const Picture& settings)
{
    const Box inside { kAutoLoginBox.x + 4, kAutoLoginBox.y + 4, kAutoLoginBox.width - 8, kAutoLoginBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

TEST_F(DemoJourney, TheAutomaticLoginTickedInTheSettingsLogsInAtTheNextStart)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(Ticked(Look(settings))) << "off by default";
    Click(settings, kAutoLoginBox.x + 8, kAutoLoginBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the box ticked", Ticked));
    Shot(settings, "automatic-login-ticked");
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));
    ASSERT_EQ(ExitFromMainMenu(main), 0);

    // Started again: logged in without a key pressed.
    StartProgram();
    main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main) << "the main window, logged in by itself";
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main)) << "the friends of the login";
    Shot(main, "logged-in-by-itself");
    EXPECT_EQ(ExitFromMainMenu(main), 0);
}

} // namespace
