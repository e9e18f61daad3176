// A new friend group, named as a person names it: he clicks the field's label, "그룹 이름",
// as if it were the field, and types; the name goes into the field, and the group he adds
// shows in the friend list instead of a box calling the name blank.
#include "app/testing/journey_steps.h"

#include <algorithm>
#include <optional>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

// "+그룹" stands this far from the friend list's right edge, on the row of the sort label
// "그룹별". In the dialog: the field's label, and the font of the field and the list's
// group titles.
constexpr int kAddGroupFromRight = 42;
constexpr int kGroupLabelX = 60, kGroupLabelY = 69;
const os::Font kFieldFont { u"돋움", 12 };
const os::Font kGroupTitleFont { u"돋움", 12, os::FontStyleBold };

TEST_F(DemoJourney, ANewGroupNamedAfterAClickOnTheFieldsLabel)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<Box> sortRow = WaitForText(main, u"그룹별", kListLabelFont, "the row of the add buttons");
    ASSERT_TRUE(sortRow);
    Click(main, main.rect.width - kAddGroupFromRight, sortRow->y + sortRow->height / 2);
    const ShownWindow dialog = WaitForPaintedWindow("그룹 추가");
    ASSERT_TRUE(dialog);

    Click(dialog, kGroupLabelX, kGroupLabelY);
    Type("주말 파티");
    EXPECT_TRUE(WaitForText(dialog, u"주말 파티", kFieldFont, "the name typed after the click on the label"));
    Shot(dialog, "named-after-the-label");
    Key("Return");
    ASSERT_TRUE(WaitForWindowGone("그룹 추가"));
    const std::vector<std::string> titles = Titles();
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "ZelvoQuil 안내"), titles.end()) << "no box: the name was there";
    EXPECT_TRUE(WaitForText(main, u"주말 파티", kGroupTitleFont, "the new group in the list"));
    Shot(main, "group-added");
}

} // namespace
