// A note written to friends from the friend list: the friend's row stays lit while his
// menu is open; "쪽지보내기" addresses him by the name the list shows; a second friend
// picked with the receiver picker joins him, and the text is typed straight after the
// picker closes, then sent.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The compose window, from its edges: the receivers' pick button, the text and the send
// button; the receiver picker's add and OK buttons.
constexpr int kPickReceiversFromRight = 40, kPickReceiversY = 84;
constexpr int kSendFromRight = 98, kSendFromBottom = 22;
constexpr int kPickerAddX = 240, kPickerAddY = 212;
const os::Font kReceiverFont { u"돋움", 12 };
const os::Font kLengthFont { u"돋움", 11 };
const os::Font kPickFont { u"돋움", 11 }; // a friend's line in the picker

// The friend list's lit row: the light blue a chosen row is drawn on.
bool Lit(uint32_t pixel)
{
    return pixel == 0xFFE0F1FB;
}

TEST_F(DemoJourney, ANoteToFriendsFromTheList)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<Box> friendName = Settled(main).Find(u"하늘", kOnlineFriendFont);
    ASSERT_TRUE(friendName);
    // The row: the list's width at the name's height.
    const Box row { 30, friendName->y, main.rect.width - 60, friendName->height };
    EXPECT_LT(Look(main).Count(row, Lit), row.width * row.height / 4) << "no row is lit before the click";

    Click(main, friendName->x + friendName->width / 2, friendName->y + friendName->height / 2, 3);
    // The menu's first item and its fourth: "쪽지보내기" is the third, a third of the way up
    // from the fourth (told apart by place: "파일보내기" above it looks much the same).
    const std::optional<Box> first = WaitForText(Screen(), u"대화하기", kMenuFont, "the friend's menu");
    const std::optional<Box> fourth = WaitForText(Screen(), u"친구정보보기", kMenuFont, "the friend's menu");
    ASSERT_TRUE(first && fourth);
    EXPECT_TRUE(WaitFor(main, "the right-clicked row lit while its menu is open",
        [&](const Picture& p) { return p.Count(row, Lit) > row.width * row.height / 4; }));
    SaveScreen("friend-menu");
    const int third = fourth->y + fourth->height / 2 - (fourth->y - first->y) / 3;
    ClickOnScreen(first->x + first->width / 2, third);

    const ShownWindow compose = WaitForPaintedWindow("쪽지 보내기");
    ASSERT_TRUE(compose);
    EXPECT_TRUE(WaitForText(compose, u"haneul@젤보", kReceiverFont, "the friend by his id, as the menu addresses him"));
    Shot(compose, "addressed");

    // A second receiver from the picker.
    Click(compose, compose.rect.width - kPickReceiversFromRight, kPickReceiversY);
    const ShownWindow picker = WaitForPaintedWindow("친구 선택 하기");
    ASSERT_TRUE(picker);
    const std::optional<Box> minsu = WaitForText(picker, u"민수", kPickFont, "the second friend in the picker");
    ASSERT_TRUE(minsu);
    Click(picker, minsu->x + minsu->width / 2, minsu->y + minsu->height / 2);
    Click(picker, kPickerAddX, kPickerAddY); // 추가
    Shot(picker, "receivers-picked");
    Click(picker, picker.rect.width / 2 - 25, picker.rect.height - 40); // 확인
    ASSERT_TRUE(WaitForWindowGone("친구 선택 하기"));
    // The friend the menu addressed, then the one the picker added.
    EXPECT_TRUE(WaitForText(compose, u"haneul@젤보;민수@젤보;", kReceiverFont, "both receivers"));

    // Typed at once: the text has the keys again.
    Type("둘 다 안녕");
    EXPECT_TRUE(WaitForText(compose, u"6/300", kLengthFont, "the length of the text typed after the picker"));
    Shot(compose, "written");
    Click(compose, compose.rect.width - kSendFromRight, compose.rect.height - kSendFromBottom);
    EXPECT_TRUE(WaitForWindowGone("쪽지 보내기")) << "sent, not refused for an empty text";
}

} // namespace
