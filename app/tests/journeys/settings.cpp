// Settings that hold: an option changed in the settings window and confirmed with OK
// changes the main window at once, and still holds after the program is ended from its
// menu and started again.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The settings window's first page: the check boxes "오프라인 친구 보기" (show offline
// friends) and "친구 목록을 위로 열기" (open the friend list upward), and the OK button.
const Box kShowOfflineBox { 148, 208, 16, 16 };
const Box kListUpwardBox { 148, 236, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;

bool Checked(const Picture& settings)
{
    // A ticked box is filled with the accent colour; an empty one under the pointer has
    // only its border in that colour.
    const Box inside { kShowOfflineBox.x + 4, kShowOfflineBox.y + 4, kShowOfflineBox.width - 8,
        kShowOfflineBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

// Where the friend list hangs: above the card when the online friend "하늘" shows above
// the card's link to the portal's home page, below it otherwise; nothing while either is
// not shown.
std::optional<bool> ListAbove(const Picture& main)
{
    const std::optional<Box> friendLine = main.Find(u"하늘", kOnlineFriendFont);
    const std::optional<Box> home = main.Find(u"젤보 메인페이지", kGameHomeFont);
    if (!friendLine || !home)
        return std::nullopt;
    return friendLine->y < home->y;
}

// The offline friend "도현" in the open friend list, once the list shows its online friends.
bool ShowsOfflineFriend(const Picture& main)
{
    return main.Find(u"도현", kOfflineFriendFont).has_value();
}

TEST_F(DemoJourney, SettingsHoldAcrossARestart)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_TRUE(WaitFor(main, "the offline friend, listed by default", ShowsOfflineFriend));

    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(Checked(Look(settings))) << "offline friends are shown by default";
    Click(settings, kShowOfflineBox.x + 8, kShowOfflineBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the option unchecked", [](const Picture& p) { return !Checked(p); }));
    Shot(settings, "option-changed");
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));
    EXPECT_TRUE(WaitFor(main, "the offline friend gone from the list",
        [](const Picture& p) { return !ShowsOfflineFriend(p) && p.Find(u"하늘", kOnlineFriendFont); }));
    Shot(main, "offline-friends-hidden");

    ASSERT_EQ(ExitFromMainMenu(main), 0);

    // Started again, the option holds: in the list and in the settings window.
    main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_FALSE(ShowsOfflineFriend(Settled(main))) << "offline friends stay hidden after a restart";
    Shot(main, "after-restart");
    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(Checked(Look(settings))) << "the option stays unchecked after a restart";
    Shot(settings, "settings-after-restart");
}

// The friend list turned to open upward in the settings, with the main window and its
// list up: the window rearranges itself at once (on its own thread), and opens the list
// upward again after a restart.
TEST_F(DemoJourney, TheFriendListOpensUpwardOnceTheSettingsSaySo)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_EQ(ListAbove(Settled(main)), false) << "the list opens downward by default";
    Shot(main, "list-below");

    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    Click(settings, kListUpwardBox.x + 8, kListUpwardBox.y + 8);
    Shot(settings, "list-upward-checked");
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));
    EXPECT_TRUE(WaitFor(main, "the list above the card", [](const Picture& p) { return ListAbove(p) == true; }));
    Shot(main, "list-above");

    // The card's blank place, now below the list: the main menu's exit.
    const std::optional<Box> home = Settled(main).Find(u"젤보 메인페이지", kGameHomeFont);
    ASSERT_TRUE(home);
    constexpr int kHomeLinkY = 60; // where the link's text stands on the card
    Click(main, kMainBlankX, home->y - kHomeLinkY + kMainBlankY, 3);
    ASSERT_TRUE(ChooseFromMenu(u"ZelvoQuil 종료"));
    ASSERT_EQ(WaitForProgramExit(), 0) << "the program ends well";
    main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_TRUE(WaitFor(
        main, "the list above the card after a restart", [](const Picture& p) { return ListAbove(p) == true; }));
    // The window grew upward, on the screen: the card is where it was, under the list.
    EXPECT_TRUE(Shot(main, "list-above-after-restart").Find(u"젤보 메인페이지", kGameHomeFont))
        << "the card under the list";
}

} // namespace
