// The main window turned to a game and played, and a friend moved to another group with
// the mouse: the demo account's lists as a person sees them.
#include "app/testing/journey_steps.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// A friend group's title in the list, and the caption of a small dialog.
const os::Font kTitleFont { u"돋움", 12, os::FontStyleBold };
// The list's sorting choices ("상태별", "그룹별") beside their check boxes.
const os::Font kSortFont { u"돋움", 11 };

// The band of a window's picture between two heights (to its bottom by default): the
// window grows while its list opens, so no width or height is taken from where it was.
Box Band(int top, int bottom = 1 << 16)
{
    return Box { 0, top, 1 << 16, bottom - top };
}

// After the first login the window shows the farm; the keys and the next-game arrow turn
// it to the legend, whose list holds its friends and those in the game; the play button
// asks for the legend's edition and starts the game with its server, through the core's
// launcher.
TEST_F(DemoJourney, TheWindowTurnsToTheLegendAndPlaysIt)
{
    const std::filesystem::path launches = Home() / "launches.txt";
    SetProgramSetting("ZQ_CORE_LAUNCH_LOG", launches.string());
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, the first game"));
    Shot(main, "farm");

    // Back past the portal to the last game and the one before it, then on with the arrow.
    Click(main, kMainBlankX, kMainBlankY);
    for (const char16_t* home : { u"젤보 메인페이지", u"바람 홈페이지", u"기사 홈페이지" }) {
        Key("Left");
        ASSERT_TRUE(WaitForText(main, home, kGameHomeFont, "the previous game's home link"));
    }
    Click(main, kMainNextGameX, kMainNextGameY);
    ASSERT_TRUE(WaitForText(main, u"바람 홈페이지", kGameHomeFont, "the legend's home link"));

    // The swordsman's friends; sorted by their state, the two in the game stand in the
    // in-game group, above the group of those only online.
    ASSERT_TRUE(OpenFriendList(main, u"바람검사"));
    const std::optional<Box> byState = WaitForText(main, u"상태별", kSortFont, "the sort-by-state choice");
    ASSERT_TRUE(byState);
    Click(main, byState->x - 10, byState->y + byState->height / 2); // its check box
    // The in-game group's title, the two friends in the game under it, above the one only
    // online.
    const std::optional<Box> inGame = WaitForText(main, u"게임중", kTitleFont, "the in-game group");
    ASSERT_TRUE(inGame);
    const std::optional<Box> away = WaitForText(
        main, u"새벽궁수", kOnlineFriendFont, "the friend online, not in the game", Band(inGame->Bottom()));
    ASSERT_TRUE(away);
    for (const char16_t* name : { u"바람검사", u"구름전사" })
        EXPECT_TRUE(WaitForText(
            main, name, kOnlineFriendFont, "a friend in the game in its group", Band(inGame->Bottom(), away->y)));
    Shot(main, "legend-friends");

    // Play: the edition dialog, its first edition.
    Click(main, kMainPlayX, kMainPlayY);
    const std::optional<Box> caption
        = WaitForText(Screen(), u"바람의 전설 서버 선택", kTitleFont, "the edition dialog's caption");
    ASSERT_TRUE(caption);
    SaveScreen("edition-dialog");
    // The caption stands at (30, 26) in the dialog, the first edition's button at (38, 142),
    // 116 x 32.
    ClickOnScreen(caption->x - 30 + 38 + 58, caption->y - 26 + 142 + 16);
    EXPECT_TRUE(WaitUntil("the launch log", [&] { return !FileLines(launches).empty(); }));
    EXPECT_EQ(FileLines(launches), (std::vector<std::string> { "1200B +server_name 청룡" }))
        << "the legend started on the first edition's server";
}

// A friend dragged with the mouse onto another group of the portal's list moves there:
// he shows under that group's title, no longer under the one he left. The list is built
// again now and then while the hand works (the refresh after login), between the press
// and the pull or under the resting pointer.
TEST_F(DemoJourney, AFriendDraggedOntoAnotherGroupMovesThere)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main, u"하늘"));
    // "게임 친구" sorts before "친구": the first group's title stands above the second's.
    const std::optional<Box> games = WaitForText(main, u"게임 친구", kTitleFont, "the other group");
    ASSERT_TRUE(games);
    const std::optional<Box> friends
        = WaitForText(main, u"친구", kTitleFont, "the friend's group", Band(games->Bottom()));
    ASSERT_TRUE(friends);
    const std::optional<Box> friendLine
        = WaitForText(main, u"하늘", kOnlineFriendFont, "the friend to move", Band(friends->Bottom()));
    ASSERT_TRUE(friendLine);
    const zqtest::Picture before = Shot(main, "before-the-drag");
    // Let go once the group's title shows the friend over it.
    EXPECT_TRUE(DragOnto(main, friendLine->x + friendLine->width / 2, friendLine->y + friendLine->height / 2,
        games->x + games->width / 2, games->y + games->height / 2, "the group lit under the friend dragged",
        [&](const zqtest::Picture& p) { return !p.SameAs(before, *games); }));
    // Now between the two titles (the second moves down a line).
    EXPECT_TRUE(WaitFor(main, "the friend under the group he was dropped on", [&](const zqtest::Picture& p) {
        const std::optional<Box> second = p.Find(u"친구", kTitleFont, Band(games->Bottom()));
        return second && p.Find(u"하늘", kOnlineFriendFont, Band(games->Bottom(), second->y));
    }));
    Shot(main, "after-the-drag");
}

} // namespace
