// The note box: a received note read (its body shown), a reply written in Korean and
// sent, and the sent box listing it.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// The note box: its tabs, the shown note's header and body, and its reply button, which
// stands at a fixed distance from the window's right edge.
constexpr int kSentTabX = 87, kSentTabY = 102;
constexpr int kNoteLeft = 169, kHeaderTop = 254, kBodyTop = 318, kBodyBottomGap = 68;
constexpr int kReplyFromRight = 172, kReplyFromBottom = 38;
// The compose window's send button, from its bottom right corner.
constexpr int kSendFromRight = 98, kSendFromBottom = 22;

const os::Font kRowFont { u"돋움", 12 };
const os::Font kHeaderFont { u"돋움", 12, os::FontStyleBold };
const os::Font kLengthFont { u"돋움", 11 };

constexpr char kReply[] = "좋아, 내일 보자!";

TEST_F(DemoJourney, Notes)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    const auto [box, row] = OpenNoteBox(main);
    ASSERT_TRUE(box);
    ASSERT_TRUE(row);
    Shot(box, "note-box");

    // The note read: who sent it, and its body.
    const Box body { kNoteLeft, kBodyTop, box.rect.width - kNoteLeft - 12,
        box.rect.height - kBodyTop - kBodyBottomGap };
    EXPECT_EQ(Look(box).Ink(body), 0) << "no body before a note is chosen";
    Click(box, row->x + 10, row->y + row->height / 2);
    EXPECT_TRUE(WaitForText(
        box, u"보낸 사람 : 도현@젤보", kHeaderFont, "the shown note's sender", Box { kNoteLeft, kHeaderTop, 300, 24 }));
    EXPECT_TRUE(WaitFor(box, "the note's body", [&](const zqtest::Picture& p) { return p.Ink(body) > 100; }));
    Shot(box, "note-read");

    // The reply goes to the sender.
    Click(box, box.rect.width - kReplyFromRight, box.rect.height - kReplyFromBottom);
    const ShownWindow compose = WaitForPaintedWindow("쪽지 보내기");
    ASSERT_TRUE(compose);
    EXPECT_TRUE(WaitForText(compose, u"도현@젤보", kRowFont, "the receiver of the reply"));
    Type(kReply);
    EXPECT_TRUE(WaitForText(compose, u"10/300", kLengthFont, "the length of the reply"));
    Shot(compose, "reply-written");
    Click(compose, compose.rect.width - kSendFromRight, compose.rect.height - kSendFromBottom);
    ASSERT_TRUE(WaitForWindowGone("쪽지 보내기"));

    // The sent box lists it.
    Click(box, kSentTabX, kSentTabY);
    EXPECT_TRUE(WaitForText(box, u"좋아, 내일 보자!", kRowFont, "the reply in the sent box"));
    Shot(box, "sent-box");
}

} // namespace
