#include "os/gfx/graphics.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using skintest::Screen;
using skintest::ViewWindow;

namespace {

using Log = std::vector<std::string>;

constexpr os::Argb kRankColor = 0xFFFF8000;
constexpr os::Argb kSelected = 0xFFE0F1FB;

// Arrow step k and check cell k each in a colour of their own.
os::Argb ArrowPixel(int x, int)
{
    return os::MakeArgb(255, static_cast<uint8_t>(40 + 40 * (x / 16)), 0, 200);
}
os::Argb CheckPixel(int x, int)
{
    return os::MakeArgb(255, 0, static_cast<uint8_t>(30 + 30 * (x / 16)), 0);
}

std::unique_ptr<CSkinGroupElement> GroupElement(std::u16string title, bool expanded, bool checkable = false)
{
    auto group = std::make_unique<CSkinGroupElement>();
    group->m_flags |= kSkinVisible;
    group->m_headerText = std::move(title);
    group->m_expanded = expanded ? 1 : 0;
    group->m_arrowImage = u"img_arrow";
    if (checkable)
        group->m_checkImage = u"img_check";
    return group;
}

std::unique_ptr<CSkinGroupItemElement> ItemElement(std::u16string name, bool checkable = false)
{
    auto item = std::make_unique<CSkinGroupItemElement>();
    item->m_flags |= kSkinVisible;
    item->m_nameText = std::move(name);
    if (checkable)
        item->m_checkImage = u"img_check";
    return item;
}

// A stack 200 wide at (0, 10) holding these groups.
std::unique_ptr<CSkinElement> StackElement(std::vector<std::unique_ptr<CSkinGroupElement>> groups)
{
    auto stack = std::make_unique<CSkinStackElement>();
    stack->m_name = u"stack";
    stack->m_flags = kSkinVisible;
    stack->m_leftAnchor = u"absolute:0";
    stack->m_topAnchor = u"absolute:10";
    stack->m_width = 200;
    for (auto& group : groups)
        stack->AddChild(std::move(group));
    return stack;
}

// An entry that counts how often it is drawn.
class CountedItem : public CSkinGroupItemCtrl {
public:
    explicit CountedItem(int* draws)
        : m_draws(draws)
    {
    }
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override
    {
        ++*m_draws;
        CSkinGroupItemCtrl::Draw(graphics, window, parent, clip);
    }

private:
    int* m_draws;
};

class StackCtrlTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"arrow.png", 80, 16, ArrowPixel }, { u"check.png", 112, 16, CheckPixel },
                        { u"rank.png", 21, 21, [](int, int) { return kRankColor; } } },
            { { u"img_arrow", u"arrow.png" }, { u"img_check", u"check.png" },
                { CSkinGroupItemCtrl::kSampleRankImage, u"rank.png" } });
    }

    static CSkinStackCtrl* BuildStack(CSkinCtrl& parent, std::unique_ptr<CSkinElement> element)
    {
        return CSkinCtrl::CreateFromElement(parent, std::make_unique<CSkinStackCtrl>(), element.get());
    }
};

TEST_F(StackCtrlTest, GroupsStackByTheirHeightsWithTheirEntriesBelowTheirHeaders)
{
    std::vector<std::unique_ptr<CSkinGroupElement>> groups;
    groups.push_back(GroupElement(u"가", false));
    groups.back()->AddChild(ItemElement(u"숨음"));
    groups.push_back(GroupElement(u"나", false));
    groups.push_back(GroupElement(u"다", true));
    groups.back()->AddChild(ItemElement(u"하늘"));
    groups.back()->AddChild(ItemElement(u"민수"));
    groups.push_back(GroupElement(u"라", true));
    CSkinCtrl root;
    root.CreateAt(0, 0, 300, 300);
    CSkinStackCtrl* stack = BuildStack(root, StackElement(std::move(groups)));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetItemCount(), 4u);

    // Two collapsed headers (20 each), an open group: header 20, its entries 22 + 22,
    // padding 10; an open group without entries: 50.
    const int32_t heights[] = { 20, 20, 74, 50 };
    int32_t top = 10;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stack->GetItem(i)->GetRect(), (CSkinRect { 0, top, 200, heights[i] })) << i;
        top += heights[i];
    }
    EXPECT_EQ(stack->GetRect().height, 164);
    CSkinGroupCtrl* open = stack->GetItem(2);
    EXPECT_EQ(open->GetItem(0)->GetRect(), (CSkinRect { 0, 50 + 21, 200, 22 }));
    EXPECT_EQ(open->GetItem(1)->GetRect().y, 50 + 21 + 22);
    // Entries of a collapsed group are out of sight.
    EXPECT_EQ(stack->GetItem(0)->GetItem(0)->GetFlags() & kSkinVisible, 0u);
    EXPECT_NE(open->GetItem(0)->GetFlags() & kSkinVisible, 0u);
    EXPECT_EQ(root.HitTest(100, 50 + 21 + 30, 0), open->GetItem(1));

    os::Bitmap shot(300, 300);
    os::Graphics graphics(shot);
    graphics.Clear(0xFFFFFFFF);
    const CSkinRect all { 0, 0, 300, 300 };
    root.Paint(graphics, all, all, all);
    // An entry made from a template shows the sample status and rank picture, its line
    // under it.
    EXPECT_EQ(open->GetItem(0)->GetStatus(), CSkinGroupItemCtrl::kSampleStatus);
    EXPECT_EQ(shot.ColorAt(17 + 10, 71 + 10), kRankColor);
    EXPECT_EQ(shot.ColorAt(150, 71 + 21), 0xFFF4F4F4u);
    // The arrows: the open group shows step 0, a closed one the last step.
    EXPECT_EQ(shot.ColorAt(3 + 8, 50 + 8), ArrowPixel(0, 0));
    EXPECT_EQ(shot.ColorAt(3 + 8, 30 + 8), ArrowPixel(4 * 16, 0));
    // The open groups draw their two lines under the header; the empty one says so.
    EXPECT_EQ(shot.ColorAt(150, 50 + 18), 0xFFA8E3F2u);
    EXPECT_EQ(shot.ColorAt(150, 50 + 19), 0xFFDDF4FBu);
    int placeholder = 0;
    for (int y = 124 + 26; y < 124 + 38; ++y)
        for (int x = 21; x < 171; ++x)
            placeholder += os::RedOf(shot.ColorAt(x, y)) < 0xC0;
    EXPECT_GT(placeholder, 20);

    // An entry only takes its place in a group: elsewhere it stays out of sight.
    auto stray = ItemElement(u"길 잃은");
    CSkinCtrl* lost = CSkinCtrl::Attach(stray->CreateControl(), root, stray.get());
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetFlags() & kSkinVisible, 0u);
    root.Destroy();
}

// A header's title shows whole: the parts of its glyphs that reach down below the
// layout's text height are drawn too, as the same text drawn freely shows them.
TEST_F(StackCtrlTest, AHeaderTitleIsNotCutAtItsBottom)
{
    const std::u16string title = u"게임중 (2)";
    std::vector<std::unique_ptr<CSkinGroupElement>> groups;
    groups.push_back(GroupElement(title, false));
    CSkinCtrl root;
    root.CreateAt(0, 0, 300, 100);
    ASSERT_NE(BuildStack(root, StackElement(std::move(groups))), nullptr);
    os::Bitmap shot(300, 100), free(300, 100);
    {
        os::Graphics graphics(shot);
        graphics.Clear(0xFFFFFFFF);
        const CSkinRect all { 0, 0, 300, 100 };
        root.Paint(graphics, all, all, all);
        os::Graphics reference(free);
        reference.Clear(0xFFFFFFFF);
        os::StringFormat format;
        format.flags = os::StringFormatFlagsNoClip;
        reference.DrawString(title, os::Font(u"돋움", 12, os::FontStyleBold), os::RectF(21, 10 + 3, 182, 12), format,
            os::Brush(0xFF757575));
    }
    int differing = 0, ink = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 21; x < 200; ++x) {
            differing += shot.ColorAt(x, y) != free.ColorAt(x, y);
            ink += free.ColorAt(x, y) != 0xFFFFFFFF;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differing, 0);
    root.Destroy();
}

TEST_F(StackCtrlTest, AClickAnimatesTheArrowAndTheHeightChangesOnceAtTheEnd)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 400, 400 }, false);
    CSkinHostCtrl& host = view.Host();
    skintest::Swatch* pane = screen.Add(&host, "pane", { 0, 0, 300, 300 }, kSkinVisible);
    std::vector<std::unique_ptr<CSkinGroupElement>> groups;
    groups.push_back(GroupElement(u"가", false));
    groups.back()->AddChild(ItemElement(u"하나"));
    groups.back()->AddChild(ItemElement(u"둘"));
    groups.push_back(GroupElement(u"나", true));
    groups.back()->AddChild(ItemElement(u"셋"));
    CSkinStackCtrl* stack = BuildStack(*pane, StackElement(std::move(groups)));
    CSkinGroupCtrl* group = stack->GetItem(0);
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());
    const auto sizeNotices = [&] { return std::count(screen.log.begin(), screen.log.end(), "pane notify 2 0"); };

    for (const bool expanding : { true, false }) {
        SCOPED_TRACE(expanding ? "expanding" : "collapsing");
        screen.log.clear();
        d.Click({ 150, 115 });
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(host.GetActiveCtrl(), group);
        EXPECT_EQ(group->GetState(), expanding ? CSkinGroupCtrl::kExpanding : CSkinGroupCtrl::kCollapsing);
        // The arrow steps on each 50 ms tick: 3, 2, 1, 0 while opening, 1, 2, 3, 4 while
        // closing; the fourth tick ends it with the only size notice.
        std::vector<int32_t> steps { group->GetArrowStep() };
        for (int tick = 1; tick <= 4; ++tick) {
            EXPECT_EQ(sizeNotices(), 0) << tick;
            ASSERT_TRUE(d.AdvanceTime(50));
            steps.push_back(group->GetArrowStep());
            if (tick == 1) {
                // A click meanwhile changes nothing.
                d.Click({ 150, 115 });
                ASSERT_TRUE(d.Settle());
            }
        }
        EXPECT_EQ(
            steps, expanding ? (std::vector<int32_t> { 3, 2, 1, 0, 0 }) : (std::vector<int32_t> { 1, 2, 3, 4, 4 }));
        EXPECT_EQ(sizeNotices(), 1);
        EXPECT_EQ(group->GetState(), expanding ? CSkinGroupCtrl::kExpanded : CSkinGroupCtrl::kCollapsed);
        EXPECT_EQ(group->GetItem(1)->GetFlags() & kSkinVisible, expanding ? kSkinVisible : 0u);
        EXPECT_EQ(stack->GetItem(1)->GetRect().y, expanding ? 10 + 74 : 10 + 20);
        ASSERT_TRUE(d.AdvanceTime(1000));
        EXPECT_EQ(sizeNotices(), 1);
    }
}

TEST_F(StackCtrlTest, TheGroupMarkChecksEveryEntryAndAnUncheckedEntryClearsIt)
{
    std::vector<std::unique_ptr<CSkinGroupElement>> groups;
    groups.push_back(GroupElement(u"가", true, true));
    for (const char16_t* name : { u"하나", u"둘", u"셋" })
        groups.back()->AddChild(ItemElement(name, true));
    CSkinCtrl root;
    root.CreateAt(0, 0, 300, 300);
    CSkinStackCtrl* stack = BuildStack(root, StackElement(std::move(groups)));
    CSkinGroupCtrl* group = stack->GetItem(0);
    ASSERT_TRUE(group->IsCheckable());

    // Press and release on the box (x 4 to 16, y 3 to 15).
    group->OnMouseLButtonDown(0, 6, 6);
    EXPECT_EQ(group->GetCheckVisual(), CSkinGroupCtrl::kUncheckedPressed);
    group->OnMouseLButtonUp(0, 6, 6);
    EXPECT_EQ(group->GetCheck(), 1);
    EXPECT_EQ(group->GetCheckVisual(), CSkinGroupCtrl::kChecked);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(group->GetItem(i)->GetCheck(), 1) << i;
        EXPECT_EQ(group->GetItem(i)->GetVisualState(), 4) << i;
    }

    // One entry clicked off: the group's mark clears, the other entries stay checked.
    CSkinGroupItemCtrl* second = group->GetItem(1);
    second->OnMouseEnter();
    EXPECT_EQ(second->GetVisualState(), 5);
    second->OnMouseLButtonDown(0, 5, 5);
    EXPECT_EQ(second->GetVisualState(), 6);
    second->OnMouseLButtonUp(0, 5, 5);
    EXPECT_EQ(second->GetCheck(), 0);
    EXPECT_EQ(second->GetVisualState(), 2);
    EXPECT_EQ(group->GetCheck(), 0);
    EXPECT_EQ(group->GetCheckVisual(), CSkinGroupCtrl::kUnchecked);
    EXPECT_EQ(group->GetItem(0)->GetCheck(), 1);
    EXPECT_EQ(group->GetItem(2)->GetCheck(), 1);

    // A press on the box released beside it checks nothing and leaves the box up.
    group->OnMouseLButtonDown(0, 6, 6);
    group->OnMouseLButtonUp(0, 60, 6);
    EXPECT_EQ(group->GetCheck(), 0);
    EXPECT_EQ(group->GetCheckVisual(), CSkinGroupCtrl::kUnchecked);

    // With a mark, the arrow and the title move right by 16; the mark shows its cell.
    os::Bitmap shot(300, 300);
    os::Graphics graphics(shot);
    graphics.Clear(0xFFFFFFFF);
    const CSkinRect all { 0, 0, 300, 300 };
    root.Paint(graphics, all, all, all);
    EXPECT_EQ(shot.ColorAt(19 + 8, 10 + 8), ArrowPixel(0, 0));
    EXPECT_EQ(shot.ColorAt(4 + 6, 10 + 3 + 6), CheckPixel(0, 0));
    root.Destroy();
}

TEST_F(StackCtrlTest, SortingFollowsTheUserCollationAndAnEmptyGroupCanCollapse)
{
    CSkinCtrl root;
    root.CreateAt(0, 0, 300, 600);
    std::vector<std::unique_ptr<CSkinGroupElement>> groups;
    for (const char16_t* title : { u"친구", u"게임 친구", u"가족", u"동료" })
        groups.push_back(GroupElement(title, true));
    CSkinStackCtrl* stack = BuildStack(root, StackElement(std::move(groups)));
    CSkinGroupCtrl* family = stack->GetItem(2);
    struct Entry {
        const char16_t* name;
        const char16_t* status;
    };
    for (const Entry& e :
        { Entry { u"하늘", u"" }, Entry { u"가람", u"(b)" }, Entry { u"나래", u"" }, Entry { u"가람", u"(a)" } }) {
        auto item = std::make_unique<CSkinGroupItemCtrl>();
        item->SetItemName(e.name);
        item->SetStatus(e.status);
        family->AddItem(std::move(item), SkinRelayout::Later);
    }
    const auto names = [&] {
        std::vector<std::u16string> out;
        for (size_t i = 0; i < family->GetItemCount(); ++i)
            out.push_back(family->GetItem(i)->GetItemName() + family->GetItem(i)->GetStatus());
        return out;
    };
    family->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Tell);
    EXPECT_EQ(names(), (std::vector<std::u16string> { u"가람(a)", u"가람(b)", u"나래", u"하늘" }));
    family->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Descending, SkinNotify::Tell);
    EXPECT_EQ(names(), (std::vector<std::u16string> { u"하늘", u"나래", u"가람(b)", u"가람(a)" }));
    // The entries take their new places.
    EXPECT_EQ(family->GetItem(1)->GetRect().y, family->GetRect().y + 21 + 22);

    stack->Sort(SkinSortOrder::Ascending, SkinNotify::Tell);
    std::vector<std::u16string> titles;
    for (size_t i = 0; i < stack->GetItemCount(); ++i)
        titles.push_back(stack->GetItem(i)->GetTitle());
    EXPECT_EQ(titles, (std::vector<std::u16string> { u"가족", u"게임 친구", u"동료", u"친구" }));
    EXPECT_EQ(stack->GetItem(1)->GetRect().y, 10 + family->GetHeight());

    // An empty group collapses when asked to, and keeps its state otherwise.
    CSkinGroupCtrl* empty = stack->GetItem(2);
    empty->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Tell);
    EXPECT_EQ(empty->GetState(), CSkinGroupCtrl::kExpanded);
    empty->Sort(CSkinGroupCtrl::EmptyGroup::Collapse, SkinSortOrder::Ascending, SkinNotify::Tell);
    EXPECT_EQ(empty->GetState(), CSkinGroupCtrl::kCollapsed);
    EXPECT_EQ(empty->GetArrowStep(), 4);
    root.Destroy();
}

// An entry keeps its texts laid out between draws: drawn again after its name or status
// changed, or after it moved, it shows what an entry made that way from the start shows.
TEST_F(StackCtrlTest, AnEntryDrawnAgainAfterAChangeShowsWhatANewOneWould)
{
    struct Look {
        const char16_t* name;
        const char16_t* status;
        bool movedDown; // an entry sorted in above it
    };
    const Look first { u"하늘", u"(a)", false };
    // A list with the entry, drawn; then the entry given the look, and drawn again.
    const auto draw = [&](const Look* before, const Look& look) {
        CSkinCtrl root;
        root.CreateAt(0, 0, 300, 100);
        std::vector<std::unique_ptr<CSkinGroupElement>> groups;
        groups.push_back(GroupElement(u"친구", true));
        CSkinGroupCtrl* group = BuildStack(root, StackElement(std::move(groups)))->GetItem(0);
        auto made = std::make_unique<CSkinGroupItemCtrl>();
        CSkinGroupItemCtrl* entry = made.get();
        group->AddItem(std::move(made), SkinRelayout::Now);
        os::Bitmap shot(300, 100);
        os::Graphics graphics(shot);
        const CSkinRect all { 0, 0, 300, 100 };
        for (const Look* l : { before, &look }) {
            if (!l)
                continue;
            entry->SetItemName(l->name);
            entry->SetStatus(l->status);
            if (l->movedDown && group->GetItemCount() == 1) {
                auto above = std::make_unique<CSkinGroupItemCtrl>();
                above->SetItemName(u"가");
                group->AddItem(std::move(above), SkinRelayout::Now);
                group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Tell);
            }
            graphics.Clear(0xFFFFFFFF);
            root.Paint(graphics, all, all, all);
        }
        root.Destroy();
        return shot;
    };
    for (const Look& look :
        { Look { u"하늘", u"(게임중)", false }, Look { u"가람누리", u"(a)", false }, Look { u"하늘", u"(a)", true } }) {
        SCOPED_TRACE(std::string(look.movedDown ? "moved" : "changed"));
        const os::Bitmap again = draw(&first, look), fresh = draw(nullptr, look);
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 300; ++x)
                differing += again.ColorAt(x, y) != fresh.ColorAt(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// The friend list's case: thousands of entries in a scroll panel.
TEST_F(StackCtrlTest, ThousandsOfEntriesDrawOnlyWhatShowsAndKeepTheSelection)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 300, 400 }, false);
    CSkinHostCtrl& host = view.Host();
    CSkinScrollElement scrollElement;
    scrollElement.m_flags = kSkinVisible | kSkinClipOwnRegion;
    scrollElement.m_width = 200;
    scrollElement.m_height = 300;
    scrollElement.m_topMargin = 0;
    scrollElement.m_bottomMargin = 0;
    auto stackElement = StackElement({});
    stackElement->m_name = u"inner_content";
    stackElement->m_topAnchor.clear();
    stackElement->m_leftAnchor.clear();
    stackElement->m_width = -1;
    scrollElement.AddChild(std::move(stackElement));
    auto* scroll = CSkinCtrl::CreateFromElement(host, std::make_unique<CSkinScrollCtrl>(), &scrollElement);
    ASSERT_NE(scroll, nullptr);
    auto* stack = scroll->FindChild<CSkinStackCtrl>(u"inner_content");
    ASSERT_NE(stack, nullptr);

    int draws = 0;
    for (const char16_t* title : { u"가", u"나", u"다" }) {
        auto group = std::make_unique<CSkinGroupCtrl>();
        group->SetTitle(title);
        group->SetExpanded(CSkinGroupCtrl::Expansion::Expanded);
        CSkinGroupCtrl* added = stack->AddItem(std::move(group), SkinRelayout::Later);
        for (int i = 0; i < 400; ++i) {
            auto item = std::make_unique<CountedItem>(&draws);
            item->SetItemName(u"친구 " + std::u16string(1, static_cast<char16_t>(u'가' + i)));
            item->SetFlag(kSkinActivatable, SkinFlagState::Set);
            CSkinCtrl::Attach(std::move(item), *added, nullptr);
        }
        added->RelayoutItems(SkinNotify::Quiet);
    }
    stack->Relayout(SkinNotify::Tell);
    ASSERT_EQ(stack->GetRect().height, 3 * (20 + 10 + 400 * 22));
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());
    draws = 0;
    os::Bitmap buffer(200, 300);
    os::Graphics graphics(buffer);
    const CSkinRect all { 0, 0, 200, 300 };
    host.Paint(graphics, all, all, all);
    // A panel 300 high shows at most 14 entries of 22 under a header.
    EXPECT_GT(draws, 10);
    EXPECT_LE(draws, 14);
    // A group far below the screen repaints nothing when laid out again.
    draws = 0;
    stack->GetItem(2)->RelayoutItems(SkinNotify::Tell);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(draws, 0);

    // An entry of the second group, scrolled to and clicked.
    scroll->ScrollTo(scroll->GetMaxPos() / 2, SkinRepaint::Now);
    ASSERT_TRUE(d.Settle());
    CSkinCtrl* picked = host.HitTest(100, 150, kSkinActivatable);
    auto* entry = dynamic_cast<CSkinGroupItemCtrl*>(picked);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetParent(), stack->GetItem(1));
    d.Click({ 200, 250 });
    ASSERT_TRUE(d.Settle());
    ASSERT_EQ(host.GetActiveCtrl(), entry);

    // The first group folds, the groups are sorted the other way round: the entry moves
    // and stays selected, drawn so and found where it now is.
    const int32_t before = entry->GetRect().y;
    CSkinGroupCtrl* first = stack->GetItem(0);
    first->SetExpanded(CSkinGroupCtrl::Expansion::Collapsed);
    first->ShowItems(SkinVisibility::Hidden);
    stack->Relayout(SkinNotify::Tell);
    stack->Sort(SkinSortOrder::Descending, SkinNotify::Tell);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(host.GetActiveCtrl(), entry);
    EXPECT_NE(entry->GetRect().y, before);
    // Scrolled to: the position that brings the entry's place in the stack to the top.
    const int64_t place = entry->GetRect().y - stack->GetRect().y;
    const int64_t range = stack->GetRect().height - 300;
    scroll->ScrollTo(static_cast<int32_t>(place * scroll->GetMaxPos() / range), SkinRepaint::Now);
    ASSERT_TRUE(d.Settle());
    const CSkinRect shown = entry->GetRect();
    ASSERT_GE(shown.y, 0);
    ASSERT_LE(shown.y + shown.height, 300);
    EXPECT_EQ(d.Snapshot().ColorAt(100 + 180, 100 + shown.y + 3), kSelected);
    EXPECT_EQ(host.HitTest(100, shown.y + 5, kSkinActivatable), entry);
}

} // namespace
