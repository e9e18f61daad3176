// A friend asked with "+친구": once the dialog is confirmed the user asked shows in the
// friend list at once, marked as waiting for his answer, and still waits after the program
// is ended and started again (nobody answers for him).
#include "app/testing/journey_steps.h"

#include <optional>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// The list's sort choice "그룹별", on the row of the add buttons; "+친구" stands this far
// from the list's right edge.
const os::Font kSortFont { u"돋움", 11 };
constexpr int kAddFriendFromRight = 84;
// The add-friend dialog's id field.
constexpr int kIdFieldX = 180, kIdFieldY = 98;

class FriendRequestJourney : public KeptWorldJourney {
protected:
    // The user asked, in the list, with the mark of a request waiting for its answer.
    bool ShowsWaiting(const ShownWindow& main, const std::string& what)
    {
        const std::optional<Box> asked = WaitForText(main, u"유나", kOnlineFriendFont, what);
        return asked
            && WaitForText(main, u"(등록 대기중)", kOfflineFriendFont, what + ": not yet confirmed",
                Box { asked->Right(), asked->y - 4, main.rect.width, asked->height + 8 });
    }
};

TEST_F(FriendRequestJourney, AFriendAskedShowsAsWaitingForHisAnswer)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<Box> sortRow = WaitForText(main, u"그룹별", kSortFont, "the row of the add buttons");
    ASSERT_TRUE(sortRow);
    Click(main, main.rect.width - kAddFriendFromRight, sortRow->y + sortRow->height / 2);

    const ShownWindow dialog = WaitForPaintedWindow("친구 추가 요청");
    ASSERT_TRUE(dialog);
    Click(dialog, kIdFieldX, kIdFieldY);
    Type("yuna");
    Shot(dialog, "asked");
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
