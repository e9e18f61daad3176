// A chat used with the keyboard, as a reader and a writer use it: after a click on the send
// button the next line is typed into the input at once; the history, once clicked, pages and
// jumps with the keys and selects all of its text, which reaches the clipboard with the
// desktop's line ends. A group chat shows its members over its history, which starts at its
// top, as a one-to-one chat's does.
#include "app/testing/journey_steps.h"
#include "os/text/encoding.h"

#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The chat window's parts, from its edges, as its template places them: the history (whose
// top moves down under the member list in a group chat), the input, the send button and
// the invite button.
constexpr int kHistoryLeft = 8, kHistoryBottomGap = 150;
constexpr int kPairHistoryTop = 75, kGroupHistoryTop = 115;
constexpr int kInputBottomGap = 50;
constexpr int kSendFromRight = 40, kSendFromBottom = 60;
constexpr int kInviteX = 200, kInviteBottomGap = 114;
// The page's own margin above its first line.
constexpr int kFirstLineSlack = 16;
const os::Font kHistoryFont { u"돋움", 12 };
const os::Font kPickFont { u"돋움", 11 }; // a friend's line in the friend picker

constexpr char kChatTitle[] = "하늘@젤보님과의 대화창";

Box History(const ShownWindow& chat, int top)
{
    return { kHistoryLeft, top, chat.rect.width - 2 * kHistoryLeft, chat.rect.height - top - kHistoryBottomGap };
}

class ChatKeysJourney : public DemoJourney {
protected:
    // The chat with the friend online, opened from the list, once painted.
    ShownWindow OpenChat()
    {
        const ShownWindow main = StartAndLogIn();
        if (!main || !TurnToPortal(main) || !OpenFriendList(main))
            return {};
        const std::optional<Box> friendRow = Settled(main).Find(u"하늘", kOnlineFriendFont);
        if (!friendRow)
            return {};
        DoubleClick(main, friendRow->x + friendRow->width / 2, friendRow->y + friendRow->height / 2);
        return WaitForPaintedWindow(kChatTitle);
    }

    // Says a line with Return and waits for the friend's answer.
    bool Say(const ShownWindow& chat, const std::string& line, const Box& history)
    {
        Type(line);
        Key("Return");
        const std::u16string answer = u"\"" + os::Utf8ToUtf16(line) + u"\" 잘 받았어요!";
        return WaitForText(chat, answer, kHistoryFont, "the friend's answer", history).has_value();
    }
};

TEST_F(ChatKeysJourney, TheInputKeepsTheKeysAfterTheSendButton)
{
    const ShownWindow chat = OpenChat();
    ASSERT_TRUE(chat);
    const Box history = History(chat, kPairHistoryTop);

    // Sent with the button, then the next line typed straight away and sent with Return.
    Click(chat, chat.rect.width / 3, chat.rect.height - kInputBottomGap);
    Type("first line");
    Click(chat, chat.rect.width - kSendFromRight, chat.rect.height - kSendFromBottom);
    EXPECT_TRUE(WaitForText(chat, u"first line", kHistoryFont, "the line sent with the button", history));
    EXPECT_TRUE(Say(chat, "typed after the button", history)) << "the input kept the keys after the button";
    Shot(chat, "after-the-button");
}

TEST_F(ChatKeysJourney, TheHistoryTakesTheReadersKeys)
{
    const ShownWindow chat = OpenChat();
    ASSERT_TRUE(chat);
    const Box history = History(chat, kPairHistoryTop);

    // More than the history shows: the first line scrolls out of view. The lines differ in
    // more than one letter, so that an answer is never taken for the one before it (text is
    // found where most, not all, of its pixels agree).
    Click(chat, chat.rect.width / 3, chat.rect.height - kInputBottomGap);
    ASSERT_TRUE(Say(chat, "first line", history));
    for (const char* line : { "second", "a third one", "fourth", "and a fifth", "last of all" })
        ASSERT_TRUE(Say(chat, line, history));
    const auto shows
        = [&](const Picture& p, std::u16string_view text) { return p.Find(text, kHistoryFont, history).has_value(); };
    ASSERT_FALSE(shows(Settled(chat), u"first line")) << "the history is taller than its view";

    // A click on the history, then the reader's keys.
    Click(chat, chat.rect.width / 2, history.y + history.height / 2);
    const Picture atEnd = Settled(chat);
    Key("Prior");
    EXPECT_TRUE(WaitForChange(chat, atEnd, history, "the history a page up"));
    Key("Home");
    EXPECT_TRUE(
        WaitFor(chat, "the history's first line, at Home", [&](const Picture& p) { return shows(p, u"first line"); }));
    Shot(chat, "history-home");
    Key("End");
    EXPECT_TRUE(WaitFor(chat, "the history's last line, at End",
        [&](const Picture& p) { return shows(p, u"\"last of all\" 잘 받았어요!") && !shows(p, u"first line"); }));
    Key("Next");
    Key("Up");
    EXPECT_TRUE(WaitForChange(chat, atEnd, history, "the history a line up"));

    // All of it selected and copied: lines end as this desktop's clipboard ends them.
    Key("ctrl+a");
    Shot(chat, "history-all-selected");
    Key("ctrl+c");
    std::optional<std::string> copied;
    EXPECT_TRUE(WaitUntil("the whole history on the clipboard",
        [&] {
            copied = Clipboard();
            return copied && copied->find("first line") != std::string::npos
                && copied->find("\"last of all\"") != std::string::npos;
        }))
        << "the clipboard holds: " << copied.value_or("nothing");
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->find('\n'), std::string::npos) << "one line a message";
    EXPECT_EQ(copied->find('\r'), std::string::npos) << "line feeds alone, as the desktop's programs expect";
}

TEST_F(ChatKeysJourney, AGroupChatsFirstLineStandsAtTheTopOfItsHistory)
{
    const ShownWindow pair = OpenChat();
    ASSERT_TRUE(pair);
    // A second friend invited from the chat: it becomes a group chat.
    Click(pair, kInviteX, pair.rect.height - kInviteBottomGap);
    const ShownWindow picker = WaitForPaintedWindow("친구 목록");
    ASSERT_TRUE(picker);
    const std::optional<Box> minsu = WaitForText(picker, u"민수", kPickFont, "the friend to invite");
    ASSERT_TRUE(minsu);
    EXPECT_FALSE(Settled(picker).Find(u"하늘", kPickFont)) << "the friend in the chat already is not offered";
    Click(picker, minsu->x + minsu->width / 2, minsu->y + minsu->height / 2);
    Shot(picker, "friend-ticked");
    Click(picker, picker.rect.width / 2 - 25, picker.rect.height - 40); // 확인
    ASSERT_TRUE(WaitForWindowGone("친구 목록"));
    const ShownWindow chat = WaitForPaintedWindow("대화창");
    ASSERT_TRUE(chat) << "the chat became a group chat";

    const Box history = History(chat, kGroupHistoryTop);
    // Between the header and the history, the member list on its light blue band.
    const Box band { kHistoryLeft + 2, kPairHistoryTop + 2, chat.rect.width - 2 * kHistoryLeft - 4,
        kGroupHistoryTop - kPairHistoryTop - 8 };
    EXPECT_TRUE(WaitFor(chat, "the member list over the history", [&](const Picture& p) {
        return p.Count(band, [](uint32_t pixel) { return pixel == 0xFFE2F1FA; }) > band.width * band.height / 2
            && p.Ink(band) > 0;
    }));
    Click(chat, chat.rect.width / 3, chat.rect.height - kInputBottomGap);
    Type("hello both");
    Key("Return");
    const std::optional<Box> line = WaitForText(chat, u"hello both", kHistoryFont, "the line in the group", history);
    ASSERT_TRUE(line);
    Shot(chat, "group-chat");
    // Its sender's line stands above it, at the history's top: no blank band over them.
    const Box above { history.x, history.y, history.width, line->y - history.y };
    EXPECT_LT(line->y - history.y, 2 * kFirstLineSlack + line->height)
        << "the first message at " << line->y - history.y << " pixels below the history's top";
    EXPECT_GT(Look(chat).Ink(above), 0) << "the sender's line above the message";
}

} // namespace
