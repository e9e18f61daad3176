// Where menus open, and their sizes and the size the window manager gives: the tray menu at
// the tray's icon (not where the pointer last was in a window of ours), the status menu just
// below the status line, the chat's emoticon picker at the click on its button; the main
// window's menu at its own size whichever menu showed before it; and a chat window resized
// from outside the program, which lays itself out at the new size, draws all of it and
// shows the mark of its corner grip, while the main window keeps its own size.
#include "app/testing/journey_steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

constexpr char kChatTitle[] = "하늘@젤보님과의 대화창";
// The chat window's emoticon button, from its edges, as its template places it.
constexpr int kEmoticonLeft = 62, kEmoticonWidth = 68, kEmoticonBottomGap = 126, kEmoticonHeight = 24;
// The send button, at the bottom right; the corner grip, in the last pixels.
constexpr int kSendFromRight = 80, kSendBottomGap = 99;
constexpr int kGripSize = 12;
// The chat window's size as its template gives it.
constexpr int kChatWidth = 380, kChatHeight = 470;
// The button that opens the status menu says "상태".
const os::Font kStatusButtonFont { u"돋움", 11 };

double Distance(int x0, int y0, int x1, int y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

class PlacementJourney : public DemoJourney {
protected:
    PlacementJourney()
        : DemoJourney(zqtest::JourneyDesktop::Options { .tray = true })
    {
    }

    // The popup menu showing the item (its first row, say): the window it shows in, once
    // its picture has settled; empty when none shows it.
    ShownWindow MenuShowing(std::u16string_view item)
    {
        ShownWindow menu;
        WaitUntil("a menu showing its item", [&] {
            for (const ShownWindow& window : WindowsTitled("zelvoquil")) {
                if (Look(window).Find(item, kMenuFont)) {
                    menu = window;
                    return true;
                }
            }
            return false;
        });
        if (menu)
            Settled(menu);
        return menu;
    }

    // Closes the menu with Escape: true once its window is gone.
    bool CloseMenu(const ShownWindow& menu)
    {
        Key("Escape");
        return WaitUntil("the menu closed", [&] { return !WhereIs(menu); });
    }
};

TEST_F(PlacementJourney, MenusOpenInTheirPlacesAndAResizedChatFillsItsNewSize)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);

    // The tray menu opens at the icon, however far from it the last click in a window of
    // ours was.
    const ShownWindow tray = WaitForWindow("panel");
    ASSERT_TRUE(tray);
    EXPECT_TRUE(
        WaitFor(tray, "the program's icon in the tray", [](const Picture& p) { return p.Coloured(p.Whole()) > 20; }));
    const Box mainAt = WhereIs(main).value_or(main.rect);
    Click(main, kMainBlankX, kMainBlankY);
    const Box trayAt = WhereIs(tray).value_or(tray.rect);
    const int iconX = trayAt.x + trayAt.width / 2, iconY = trayAt.y + trayAt.height / 2;
    OpenTrayMenu(iconX, iconY);
    const std::optional<Box> open = WaitForText(Screen(), u"열기", kMenuFont, "the tray menu");
    ASSERT_TRUE(open);
    SaveScreen("tray-menu");
    const int lastX = mainAt.x + kMainBlankX, lastY = mainAt.y + kMainBlankY;
    EXPECT_LT(Distance(open->x, open->y, iconX, iconY), 200)
        << "the menu's first item at " << open->x << "," << open->y << ", the icon at " << iconX << "," << iconY
        << ", the last click in the main window at " << lastX << "," << lastY;
    ClickOnScreen(open->x + open->width / 2, open->y + open->height / 2);

    // The status menu drops down below the status line.
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<Box> status = Look(main).Find(u"상태", kStatusButtonFont);
    ASSERT_TRUE(status) << "the status button";
    Click(main, status->x + status->width / 2, status->y + status->height / 2);
    // Looked for in the band under the button: the friend list shows states too.
    const Box listAt = WhereIs(main).value_or(main.rect);
    const int buttonBottom = listAt.y + status->Bottom();
    const Box band { listAt.x - 200, buttonBottom, listAt.width + 400, 120 };
    const std::optional<Box> away = WaitForText(Screen(), u"자리비움", kMenuFont, "the status menu", band);
    ASSERT_TRUE(away);
    SaveScreen("status-menu");
    EXPECT_TRUE(away->y > buttonBottom && away->y < buttonBottom + 100)
        << "the menu's item at y " << away->y << ", the status button's text ends at y " << buttonBottom;
    const std::optional<Box> online
        = Look(Screen()).Find(u"온라인", kMenuFont, { away->x - 40, buttonBottom, 200, away->y - buttonBottom });
    ASSERT_TRUE(online) << "the menu's first item";
    ClickOnScreen(online->x + online->width / 2, online->y + online->height / 2);

    // A chat, and its emoticon picker where its button was clicked.
    const std::optional<Box> friendRow = Settled(main).Find(u"하늘", kOnlineFriendFont);
    ASSERT_TRUE(friendRow);
    DoubleClick(main, friendRow->x + friendRow->width / 2, friendRow->y + friendRow->height / 2);
    const ShownWindow chat = WaitForPaintedWindow(kChatTitle);
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat.rect.width, kChatWidth);
    ASSERT_EQ(chat.rect.height, kChatHeight);
    const Box emoticon { chat.rect.x + kEmoticonLeft, chat.rect.y + chat.rect.height - kEmoticonBottomGap,
        kEmoticonWidth, kEmoticonHeight };
    Click(chat, kEmoticonLeft + kEmoticonWidth / 2, chat.rect.height - kEmoticonBottomGap + kEmoticonHeight / 2);
    const ShownWindow picker = WaitForPaintedWindow("zelvoquil");
    ASSERT_TRUE(picker);
    SaveScreen("emoticon-picker");
    const int clickX = emoticon.x + emoticon.width / 2, clickY = emoticon.y + emoticon.height / 2;
    EXPECT_TRUE(std::abs(picker.rect.x - clickX) <= 4 && std::abs(picker.rect.y - clickY) <= 4)
        << "the picker at " << picker.rect.x << "," << picker.rect.y << ", the click at " << clickX << "," << clickY;
    Click(chat, chat.rect.width / 2, 20); // elsewhere: the picker closes
    ASSERT_TRUE(WaitForWindowGone("zelvoquil"));

    // Resized from outside, the chat lays itself out at the new size: the send button at
    // the new corner, every pixel drawn, and the grip's mark there. The main window, whose
    // picture has a size of its own, refuses a size from outside (asked first: the window
    // manager has answered it once the chat has its size).
    Shot(chat, "chat-before");
    constexpr int kWider = 140, kTaller = 90;
    const Box mainBefore = WhereIs(main).value_or(main.rect);
    Resize(main, mainBefore.width + kWider, mainBefore.height + kTaller);
    Resize(chat, kChatWidth + kWider, kChatHeight + kTaller);
    ShownWindow bigger = chat;
    ASSERT_TRUE(WaitUntil("the chat window at its new size", [&] {
        bigger.rect = WhereIs(chat).value_or(chat.rect);
        return bigger.rect.width == kChatWidth + kWider && bigger.rect.height == kChatHeight + kTaller;
    }));
    const Box mainAfter = WhereIs(main).value_or(main.rect);
    EXPECT_TRUE(mainAfter.width == mainBefore.width && mainAfter.height == mainBefore.height)
        << "the main window at " << mainAfter.width << "x" << mainAfter.height << ", its picture " << mainBefore.width
        << "x" << mainBefore.height;
    // The send button (in the accent colour) fills its place at the new corner.
    const Box send { bigger.rect.width - kSendFromRight + 8, bigger.rect.height - kSendBottomGap + 8,
        kSendFromRight - 24, kSendBottomGap - 24 };
    EXPECT_TRUE(WaitFor(bigger, "the send button at the new corner",
        [&](const Picture& p) { return p.Coloured(send) > send.width * send.height / 2; }));
    const Picture grown = Shot(bigger, "chat-resized");
    // The strip the window grew by is the card's, as the same rows of the old part are.
    EXPECT_EQ(grown.Commonest({ kChatWidth, 10, kWider - 10, 50 }), grown.Commonest({ 10, 10, kChatWidth - 80, 50 }))
        << "the header's new strip";
    const Box grip { bigger.rect.width - kGripSize, bigger.rect.height - kGripSize, kGripSize, kGripSize };
    EXPECT_GT(grown.Ink(grip), 4) << "the corner grip's mark";
    Key("Escape");
    EXPECT_TRUE(WaitForWindowGone(kChatTitle));
}

// The menus share their windows: the main window's menu shows at its own size each time,
// its last row ("ZelvoQuil 종료") whole, after the status menu and after a friend's menu as
// before either.
TEST_F(PlacementJourney, TheMainMenuKeepsItsOwnSizeAfterOtherMenus)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const auto openMainMenu = [&](const std::string& when) {
        Click(main, kMainBlankX, kMainBlankY, 3);
        const ShownWindow menu = MenuShowing(u"로그아웃");
        if (menu)
            SaveScreen("main-menu-" + when);
        return menu;
    };
    const ShownWindow first = openMainMenu("first");
    ASSERT_TRUE(first);
    const Picture firstLook = Settled(first);
    EXPECT_TRUE(firstLook.Find(u"ZelvoQuil 종료", kMenuFont)) << "the exit row in the menu";
    ASSERT_TRUE(CloseMenu(first));

    struct Before {
        const char* name;
        std::function<bool()> openAndClose;
    };
    const Before befores[] = {
        { "after-the-status-menu",
            [&] {
                const std::optional<Box> status = Look(main).Find(u"상태", kStatusButtonFont);
                if (!status)
                    return false;
                Click(main, status->x + status->width / 2, status->y + status->height / 2);
                const ShownWindow menu = MenuShowing(u"자리비움");
                return menu && CloseMenu(menu);
            } },
        { "after-a-friends-menu",
            [&] {
                const std::optional<Box> row = WaitForFriendInList(main, u"하늘", "the friend in the open list");
                if (!row)
                    return false;
                Click(main, row->x + row->width / 2, row->y + row->height / 2, 3);
                const ShownWindow menu = MenuShowing(u"파일보내기");
                return menu && CloseMenu(menu);
            } },
    };
    for (const Before& before : befores) {
        SCOPED_TRACE(before.name);
        ASSERT_TRUE(before.openAndClose());
        const ShownWindow again = openMainMenu(before.name);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again.rect.width == first.rect.width && again.rect.height == first.rect.height)
            << "the menu at " << again.rect.width << "x" << again.rect.height << ", first " << first.rect.width << "x"
            << first.rect.height;
        EXPECT_TRUE(Settled(again).Find(u"ZelvoQuil 종료", kMenuFont)) << "the exit row in the menu";
        ASSERT_TRUE(CloseMenu(again));
    }
}

} // namespace
