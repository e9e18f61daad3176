// A chat with a friend: opened from the friend list beside the main window, lines typed in
// English and in Korean and sent, the friend's answers, an emoticon from the picker shown
// as a picture, a line selected with the mouse and copied, and Escape to close.
#include "app/testing/journey_steps.h"

#include <chrono>
#include <iostream>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The chat window's parts, from its edges, as its template places them: the history, the
// input and the emoticon button.
constexpr int kHistoryLeft = 8, kHistoryTop = 75, kHistoryBottomGap = 150;
constexpr int kInputBottomGap = 50;
constexpr int kEmoticonButtonX = 96, kEmoticonButtonBottomGap = 114;
const os::Font kHistoryFont { u"돋움", 12 }; // the chat's default font

constexpr char kChatTitle[] = "하늘@젤보님과의 대화창";

Box History(const ShownWindow& chat)
{
    return { kHistoryLeft, kHistoryTop, chat.rect.width - 2 * kHistoryLeft,
        chat.rect.height - kHistoryTop - kHistoryBottomGap };
}

TEST_F(DemoJourney, Chat)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    ASSERT_TRUE(OpenFriendList(main));
    // Where the friend is once the list has stopped sliding open.
    const std::optional<Box> friendRow = Shot(main, "friend-list").Find(u"하늘", kOnlineFriendFont);
    ASSERT_TRUE(friendRow);
    const auto asked = std::chrono::steady_clock::now();
    DoubleClick(main, friendRow->x + friendRow->width / 2, friendRow->y + friendRow->height / 2);
    const ShownWindow shown = WaitForWindow(kChatTitle);
    ASSERT_TRUE(shown) << "the chat window opens";
    const auto opened = std::chrono::steady_clock::now();
    std::cout << "the chat window showed "
              << std::chrono::duration_cast<std::chrono::milliseconds>(opened - asked).count()
              << " ms after the double click\n";
    const ShownWindow chat = WaitForPaint(shown);
    ASSERT_TRUE(chat);

    // Beside the main window, not over it nor at the screen's corner.
    const Box mainAt = WhereIs(main).value_or(main.rect);
    EXPECT_TRUE(chat.rect.x >= mainAt.Right() || chat.rect.Right() <= mainAt.x)
        << "the chat window at " << chat.rect.x << "," << chat.rect.y << ", the main window at " << mainAt.x << ","
        << mainAt.y;
    const Box history = History(chat);
    EXPECT_EQ(Look(chat).Ink(history), 0) << "a new chat's history is empty";

    // A line sent shows in the history, whole, then the friend's answer; a Korean line too.
    Click(chat, chat.rect.width / 3, chat.rect.height - kInputBottomGap);
    Type("hello there");
    Key("Return");
    const std::optional<Box> sent
        = WaitForText(chat, u"hello there", kHistoryFont, "the line sent, in the history", history);
    EXPECT_TRUE(WaitForText(
        chat, u"\"hello there\" 잘 받았어요!", kHistoryFont, "the friend's answer, in the history", history));
    Type("반가워요 하늘");
    Key("Return");
    EXPECT_TRUE(WaitForText(chat, u"반가워요 하늘", kHistoryFont, "the Korean line, in the history", history));
    EXPECT_TRUE(
        WaitForText(chat, u"\"반가워요 하늘\" 잘 받았어요!", kHistoryFont, "the answer to the Korean line", history));
    Shot(chat, "chat-answered");

    // An emoticon chosen in the picker shows as a picture.
    const int colouredBefore = Look(chat).Coloured(history);
    Click(chat, kEmoticonButtonX, chat.rect.height - kEmoticonButtonBottomGap);
    // The picker is a popup without a title of its own: the desktop names it after the program.
    const ShownWindow picker = WaitForPaintedWindow("zelvoquil");
    ASSERT_TRUE(picker);
    Shot(picker, "emoticon-picker");
    Click(picker, 15, 15); // the first emoticon: its code goes into the input
    ASSERT_TRUE(WaitForWindowGone("zelvoquil"));
    Key("Return");
    EXPECT_TRUE(WaitFor(chat, "the emoticon's picture in the history",
        [&](const Picture& p) { return p.Coloured(history) > colouredBefore + 20; }));
    Shot(chat, "emoticon-sent");

    // The first line selected with the mouse and copied.
    ASSERT_TRUE(sent);
    const int middle = sent->y + sent->height / 2;
    Drag(chat, sent->x - 2, middle, sent->Right() + 2, middle);
    Shot(chat, "line-selected");
    Key("ctrl+c");
    // The program takes the clipboard once it has handled the keys.
    std::optional<std::string> copied;
    EXPECT_TRUE(WaitUntil("the line on the clipboard",
        [&] {
            copied = Clipboard();
            return copied && copied->find("hello there") != std::string::npos;
        }))
        << "the clipboard holds: " << copied.value_or("nothing");

    Key("Escape");
    EXPECT_TRUE(WaitForWindowGone(kChatTitle));
}

} // namespace
