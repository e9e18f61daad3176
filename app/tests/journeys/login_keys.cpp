// The keyboard in the small windows: the login window's Tab passes over the login button
// while it cannot be pressed, and the legend's server picker takes Return for its first
// edition, as it takes Escape for cancel.
#include "app/testing/journey_steps.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// The login window's id field, and the font it shows its text in.
const Box kIdField { 40, 168, 220, 30 };
const os::Font kFieldFont { u"돋움", 13 };
// The controls Tab stops at in the login window besides the id field, the login button
// left out: the password, the two check boxes and the three links at the bottom.
constexpr int kOtherTabStops = 6;

TEST_F(DemoJourney, TheLoginWindowsTabPassesOverTheButtonItCannotPress)
{
    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    Shot(login, "login");

    // Nothing typed: the login button cannot be pressed, and Tab goes round without it,
    // back to the id field.
    Click(login, kIdField.x + kIdField.width / 2, kIdField.y + kIdField.height / 2);
    for (int i = 0; i <= kOtherTabStops; ++i)
        Key("Tab");
    Type(kDemoId);
    EXPECT_TRUE(WaitForText(login, u"demo", kFieldFont, "the id, typed after Tab went round", kIdField));
    Shot(login, "tab-went-round");
    Key("Tab");
    Type(kDemoPassword);
    Key("Return");
    EXPECT_TRUE(WaitForWindowGone("QUIL LOGIN")) << "logged in with what was typed";
}

// Back from the farm past the portal to the legend, and play: Return in the server picker
// starts its first edition.
TEST_F(DemoJourney, TheServerPickerTakesReturn)
{
    const std::filesystem::path launches = Home() / "launches.txt";
    SetProgramSetting("ZQ_CORE_LAUNCH_LOG", launches.string());
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, the first game"));
    Click(main, kMainBlankX, kMainBlankY);
    for (const char16_t* home : { u"젤보 메인페이지", u"바람 홈페이지" }) {
        Key("Left");
        ASSERT_TRUE(WaitForText(main, home, kGameHomeFont, "the previous game's home link"));
    }
    Click(main, kMainPlayX, kMainPlayY);
    const ShownWindow picker = WaitForPaintedWindow("서버 선택");
    ASSERT_TRUE(picker);
    Shot(picker, "server-picker");
    Key("Return");
    EXPECT_TRUE(WaitForWindowGone("서버 선택")) << "Return answers the server picker";
    EXPECT_TRUE(WaitUntil("the launch log", [&] { return !FileLines(launches).empty(); }));
    EXPECT_EQ(FileLines(launches), (std::vector<std::string> { "1200B +server_name 청룡" }))
        << "the legend started on the first edition's server";
}

} // namespace
