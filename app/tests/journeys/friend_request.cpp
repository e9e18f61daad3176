// A friend asked with "+친구": a typo, an id nobody has, is refused in a box and listed
// nowhere, and the dialog stays with the id as typed, to be put right there; the user asked
// then shows in the friend list at once, marked as waiting for his answer and drawn as a
// friend who is not on (he tells only his friends), and still waits after the program is
// ended and started again (nobody answers for him).
#include "app/testing/journey_steps.h"

#include <optional>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The list's sort choice "그룹별", on the row of the add buttons; "+친구" stands this far
// from the list's right edge.
const os::Font kSortFont { u"돋움", 11 };
constexpr int kAddFriendFromRight = 84;
// The add-friend dialog's id field, and the font it shows the id in.
constexpr int kIdFieldX = 180, kIdFieldY = 98;
const os::Font kFieldFont { u"돋움", 12 };

class FriendRequestJourney : public KeptWorldJourney {
protected:
    // Opens "+친구", types the id and presses Return: the dialog, painted.
    ShownWindow Ask(const ShownWindow& main, const std::string& id)
    {
        const std::optional<Box> sortRow = WaitForText(main, u"그룹별", kSortFont, "the row of the add buttons");
        if (!sortRow)
            return {};
        Click(main, main.rect.width - kAddFriendFromRight, sortRow->y + sortRow->height / 2);
        const ShownWindow dialog = WaitForPaintedWindow("친구 추가 요청");
        if (!dialog)
            return {};
        Click(dialog, kIdFieldX, kIdFieldY);
        Type(id);
        Shot(dialog, "asked-" + id);
        Key("Return");
        return dialog;
    }

    // The user asked, in the list, with the mark of a request waiting for its answer, his
    // name in the plain grey of a friend who is not on; all of it in one picture, since the
    // list may still be laid out again after a login.
    bool ShowsWaiting(const ShownWindow& main, const std::string& what)
    {
        return WaitFor(main, what, [](const Picture& shown) {
            const std::optional<Box> asked = shown.Find(u"유나", kOfflineFriendFont);
            return asked && shown.Coloured(*asked) == 0 && !shown.Find(u"유나", kOnlineFriendFont)
                && shown.Find(u"(등록 대기중)", kOfflineFriendFont,
                    Box { asked->Right(), asked->y - 4, shown.Width(), asked->height + 8 });
        });
    }
};

TEST_F(FriendRequestJourney, AFriendAskedShowsAsWaitingForHisAnswer)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));

    // A typo nobody has: a box says so, nobody new is listed, and the dialog stays with
    // what was typed and the keys, for the typo to be put right.
    const ShownWindow dialog = Ask(main, "yunaa");
    ASSERT_TRUE(dialog);
    const ShownWindow box = WaitForPaintedWindow("ZelvoQuil 안내");
    ASSERT_TRUE(box) << "the answer to an unknown id";
    EXPECT_TRUE(WaitForText(box, u"존재하지 않는 아이디입니다.", kBoxTextFont, "the box's reason"));
    Shot(box, "unknown-id");
    Click(box, box.rect.width / 2, box.rect.height - 41); // its OK
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil 안내"));
    EXPECT_FALSE(Look(main).Find(u"yunaa", kOfflineFriendFont)) << "the unknown id is listed nowhere";
    EXPECT_TRUE(WhereIs(dialog)) << "the dialog stays";
    EXPECT_TRUE(WaitForText(dialog, u"yunaa", kFieldFont, "the id as typed, in the dialog"));
    EXPECT_TRUE(WaitUntil("the dialog has the keys again", [&] { return IsActive(dialog); }));
    Shot(dialog, "kept-after-the-box");

    Key("BackSpace");
    EXPECT_TRUE(WaitFor(dialog, "the id put right",
        [](const Picture& shown) { return shown.Find(u"yuna", kFieldFont) && !shown.Find(u"yunaa", kFieldFont); }));
    Key("Return");
    ASSERT_TRUE(WaitForWindowGone("친구 추가 요청"));
    EXPECT_TRUE(ShowsWaiting(main, "the user asked, in the list"));
    Shot(main, "waiting-for-the-answer");

    ASSERT_EQ(ExitFromMainMenu(main), 0);
    main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_TRUE(ShowsWaiting(main, "the user asked, after a restart"));
    Shot(main, "still-waiting");
}

} // namespace
