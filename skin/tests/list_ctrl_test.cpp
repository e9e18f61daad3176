#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr os::Argb kDivider1 = 0xFFB1B1B1;
constexpr os::Argb kDivider2 = 0xFFFFFFFF;

struct Column {
    int32_t left;
    int32_t width;
};

// A list box 400 x 200 at (0, 10): a header "list_title" 20 high with these columns
// (none: no header), and a scroll panel "list_scroll" without margins below it whose
// content holds the rows.
std::unique_ptr<CSkinElement> ListTemplate(const std::vector<Column>& columns, bool withScroll = true)
{
    auto list = std::make_unique<CSkinListElement>();
    list->m_name = u"list_friends";
    list->m_flags = kSkinVisible;
    list->m_leftAnchor = u"absolute:0";
    list->m_topAnchor = u"absolute:10";
    list->m_width = 400;
    list->m_height = 200;
    if (!columns.empty()) {
        auto header = std::make_unique<CSkinListHeaderElement>();
        header->m_name = u"list_title";
        header->m_flags = kSkinVisible;
        header->m_height = 20;
        for (const Column& c : columns) {
            auto label = std::make_unique<CSkinTextElement>();
            label->m_flags = kSkinVisible;
            label->m_text = u"열";
            label->m_leftAnchor = os::Utf8ToUtf16("absolute:" + std::to_string(c.left));
            label->m_width = c.width;
            header->AddChild(std::move(label));
        }
        list->AddChild(std::move(header));
    }
    if (withScroll) {
        auto scroll = std::make_unique<CSkinScrollElement>();
        scroll->m_name = u"list_scroll";
        scroll->m_flags = kSkinVisible | kSkinClipOwnRegion;
        scroll->m_topAnchor = columns.empty() ? u"" : u"relative:20";
        scroll->m_topMargin = 0;
        scroll->m_bottomMargin = 0;
        auto content = std::make_unique<CSkinListContentElement>();
        content->m_name = u"inner_content";
        content->m_flags = kSkinVisible;
        scroll->AddChild(std::move(content));
        list->AddChild(std::move(scroll));
    }
    return list;
}

// A row of that height, selectable, with a text cell per text (3 to 15 pixels below
// the row's top).
CSkinListItemCtrl* AddRow(CSkinListCtrl& list, int32_t height, const std::vector<std::u16string>& texts = {})
{
    auto item = std::make_unique<CSkinListItemCtrl>();
    item->SetFlag(kSkinActivatable, SkinFlagState::Set);
    item->BottomAnchor().SetRelative(height - 1, &item->TopAnchor());
    CSkinListItemCtrl* row = list.AddItem(std::move(item));
    if (!row)
        return nullptr;
    for (const std::u16string& text : texts) {
        auto* cell = CSkinCtrl::CreateAt(*row, std::make_unique<CSkinTextCtrl>(), 0, 0, 10, 10);
        cell->SetText(text.c_str(), SkinRepaint::Later);
        cell->TopAnchor().SetRelative(3, &row->TopAnchor());
        cell->BottomAnchor().SetRelative(15, &row->TopAnchor());
    }
    return row;
}

std::u16string TextOf(CSkinCtrl* cell)
{
    std::u16string text;
    if (auto* label = dynamic_cast<CSkinTextCtrl*>(cell))
        label->GetText(text);
    return text;
}

// The rows' texts of one column, top to bottom by where the rows are.
std::vector<std::u16string> ColumnTexts(CSkinListCtrl& list, size_t column)
{
    std::vector<std::pair<int32_t, std::u16string>> rows;
    for (size_t i = 0; i < list.GetItemCount(); ++i)
        rows.push_back({ list.GetItem(i)->GetRect().y, TextOf(list.GetItem(i)->GetCell(column)) });
    std::sort(rows.begin(), rows.end());
    std::vector<std::u16string> texts;
    for (auto& row : rows)
        texts.push_back(row.second);
    return texts;
}

TEST(SkinList, RowsStackByTheirHeightsWhenTheListIsLaidOutAgain)
{
    CSkinCtrl root;
    root.CreateAt(0, 0, 420, 240);
    auto element = ListTemplate({});
    auto* list = CSkinCtrl::CreateFromElement(root, std::make_unique<CSkinListCtrl>(), element.get());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetContent(), nullptr);
    CSkinListItemCtrl* a = AddRow(*list, 20, { u"a0", u"a1", u"a2", u"a3", u"a4" });
    CSkinListItemCtrl* b = AddRow(*list, 30);
    CSkinListItemCtrl* c = AddRow(*list, 20);
    EXPECT_EQ(list->GetItemCount(), 3u);
    EXPECT_EQ(list->GetItem(3), nullptr);
    // Added without relayout, nothing has its place yet.
    EXPECT_NE(c->GetRect().y, 60);

    list->UpdateScroll(SkinRelayout::Now);
    EXPECT_EQ(a->GetRect(), (CSkinRect { 0, 10, 400, 20 }));
    EXPECT_EQ(b->GetRect(), (CSkinRect { 0, 30, 400, 30 }));
    EXPECT_EQ(c->GetRect(), (CSkinRect { 0, 60, 400, 20 }));
    EXPECT_EQ(list->GetContent()->GetRect().height, 70);

    // Without a header, cells stand in default columns 98 wide, 2 apart, cut at the row's
    // right edge (x 399).
    const CSkinRect expected[]
        = { { 0, 13, 99, 13 }, { 100, 13, 99, 13 }, { 200, 13, 99, 13 }, { 300, 13, 99, 13 }, { 399, 13, 1, 13 } };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(a->GetCell(i)->GetRect(), expected[i]) << i;

    // Taken out without relayout, a row leaves its gap until the list is laid out again.
    std::unique_ptr<CSkinListItemCtrl> removed = list->RemoveItem(b);
    ASSERT_EQ(removed.get(), b);
    EXPECT_EQ(c->GetRect().y, 60);
    list->UpdateScroll(SkinRelayout::Now);
    EXPECT_EQ(c->GetRect().y, 30);

    // By the rows' own order (lower sorts later): descending reverses, ascending keeps.
    CSkinListItemCtrl* d = AddRow(*list, 10);
    list->UpdateScroll(SkinRelayout::Now);
    list->SortItems(SkinSortOrder::Descending, SkinNotify::Tell);
    EXPECT_EQ(list->GetItem(0), d);
    EXPECT_EQ(list->GetItem(1), c);
    EXPECT_EQ(list->GetItem(2), a);
    EXPECT_EQ(a->GetRect().y, 40);
    list->SortItems(SkinSortOrder::Ascending, SkinNotify::Tell);
    EXPECT_EQ(list->GetItem(0), d);
    EXPECT_EQ(list->GetItem(2), a);
    EXPECT_EQ(a->GetRect().y, 40);

    list->SetAllActive(SkinSelection::Selected);
    EXPECT_EQ(list->HasActiveItem(), 1);
    EXPECT_EQ(c->IsActive(), 1);
    list->SetAllActive(SkinSelection::Unselected);
    EXPECT_EQ(list->HasActiveItem(), 0);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0u);

    // A list whose template has no scroll panel has no rows to hold.
    auto bare = ListTemplate({ { 0, 100 } }, false);
    auto* empty = CSkinCtrl::CreateFromElement(root, std::make_unique<CSkinListCtrl>(), bare.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(AddRow(*empty, 20), nullptr);
    EXPECT_EQ(empty->GetItemCount(), 0u);
    EXPECT_EQ(empty->GetItem(0), nullptr);
    root.Destroy();
}

TEST(SkinList, CellsStandUnderTheHeaderColumnsAndTheHeaderDrawsItsDividers)
{
    CSkinCtrl root;
    root.CreateAt(0, 0, 420, 240);
    auto element = ListTemplate({ { 0, 120 }, { 120, 80 }, { 200, 250 } });
    auto* list = CSkinCtrl::CreateFromElement(root, std::make_unique<CSkinListCtrl>(), element.get());
    ASSERT_NE(list, nullptr);
    CSkinListHeaderCtrl* header = list->GetHeader();
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetColumnCount(), 3u);
    EXPECT_EQ(header->GetColumnWidth(1), 80);
    EXPECT_EQ(header->GetColumnWidth(3), 0);

    CSkinListItemCtrl* row = AddRow(*list, 20, { u"x", u"y", u"z" });
    list->UpdateScroll(SkinRelayout::Now);
    EXPECT_EQ(row->GetRect().y, 30);
    // The second column spans 120 to 199: its cell gets 120 to 200. The third runs past
    // the row and is cut at its right edge.
    EXPECT_EQ(row->GetCell(1)->LeftAnchor().GetValue(), 120);
    EXPECT_EQ(row->GetCell(1)->RightAnchor().GetValue(), 200);
    EXPECT_EQ(row->GetCell(2)->LeftAnchor().GetValue(), 200);
    EXPECT_EQ(row->GetCell(2)->RightAnchor().GetValue(), 399);

    // Each column after the first has a divider pair just left of it, 3 below the top,
    // 12 long.
    os::Bitmap shot(420, 240);
    os::Graphics graphics(shot);
    graphics.Clear(0xFF000000);
    const CSkinRect all { 0, 0, 420, 240 };
    header->Draw(graphics, all, all, all);
    std::vector<int> dividers;
    for (int x = 0; x < 400; ++x)
        if (shot.ColorAt(x, 10 + 8) == kDivider1 && shot.ColorAt(x + 1, 10 + 8) == kDivider2)
            dividers.push_back(x);
    EXPECT_EQ(dividers, (std::vector<int> { 118, 198 }));
    EXPECT_EQ(shot.ColorAt(118, 10 + 2), 0xFFEBEBEBu);
    EXPECT_EQ(shot.ColorAt(118, 10 + 3), kDivider1);
    EXPECT_EQ(shot.ColorAt(118, 10 + 14), kDivider1);
    EXPECT_EQ(shot.ColorAt(118, 10 + 15), 0xFFEBEBEBu);
    EXPECT_EQ(shot.ColorAt(50, 10 + 19), 0xFFC9C9C9u); // the bottom line

    // One column: no divider.
    header->RemoveColumn(header->GetColumn(2), SkinRepaint::Later);
    header->RemoveColumn(header->GetColumn(1), SkinRepaint::Later);
    graphics.Clear(0xFF000000);
    header->Draw(graphics, all, all, all);
    for (int x = 0; x < 400; ++x)
        EXPECT_NE(shot.ColorAt(x, 10 + 8), kDivider1) << x;
    root.Destroy();
}

TEST(SkinList, TheHeaderSortsByAClickedColumnAndResizesByItsEdge)
{
    skintest::ViewScreen s(420, 240);
    CSkinHostCtrl& host = s.view.Host();
    auto element = ListTemplate({ { 0, 120 }, { 120, 80 }, { 200, 150 } });
    auto* list = CSkinCtrl::CreateFromElement(host, std::make_unique<CSkinListCtrl>(), element.get());
    ASSERT_NE(list, nullptr);
    AddRow(*list, 20, { u"다현", u"b", u"3" });
    AddRow(*list, 20, { u"가람", u"C", u"1" });
    AddRow(*list, 20, { u"나래", u"a", u"2" });
    list->UpdateScroll(SkinRelayout::Now);
    auto& d = s.screen.display;
    ASSERT_TRUE(d.Settle());
    const auto at = &skintest::ViewScreen::At;

    // A click on a column sorts by it in the user's order; again, the other way round.
    ASSERT_TRUE(s.Click(60, 20));
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string> { u"가람", u"나래", u"다현" }));
    EXPECT_EQ(list->GetHeader()->GetSortColumn(), 0);
    ASSERT_TRUE(s.Click(60, 20));
    EXPECT_EQ(ColumnTexts(*list, 0), (std::vector<std::u16string> { u"다현", u"나래", u"가람" }));
    EXPECT_EQ(list->GetHeader()->GetSortOrder(), SkinSortOrder::Descending);
    ASSERT_TRUE(s.Click(160, 20));
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::u16string> { u"a", u"b", u"C" }));

    // The first column's right edge (x 119) shows the sizing cursor and drags: the
    // columns after it and every row's cells follow.
    d.MouseMove(at(119, 20));
    ASSERT_TRUE(d.Settle());
    os::Send(s.window.view, kSkinMsgSetCursor, s.window.view, 0);
    EXPECT_EQ(os::GetCursorShape(), os::CursorShape::SizeWE);
    d.MouseDown(at(119, 20));
    d.MouseMove(at(149, 25));
    d.MouseUp(at(149, 25));
    d.AdvanceTime(1000);
    ASSERT_TRUE(d.Settle());
    CSkinListHeaderCtrl* header = list->GetHeader();
    EXPECT_EQ(header->GetColumnWidth(0), 150);
    EXPECT_EQ(header->GetColumn(1)->GetRect().x, 150);
    EXPECT_EQ(header->GetColumn(2)->GetRect().x, 230);
    for (size_t i = 0; i < list->GetItemCount(); ++i) {
        EXPECT_EQ(list->GetItem(i)->GetCell(1)->LeftAnchor().GetValue(), 150);
        EXPECT_EQ(list->GetItem(i)->GetCell(2)->LeftAnchor().GetValue(), 230);
    }
    // The resize was no click: the order stays.
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::u16string> { u"a", u"b", u"C" }));
    // No narrower than the narrowest column.
    d.MouseDown(at(149, 20));
    d.MouseMove(at(0, 20));
    d.MouseUp(at(0, 20));
    d.AdvanceTime(1000);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(header->GetColumnWidth(0), CSkinListHeaderCtrl::kMinColumnWidth);

    // A click on a row selects it, one at a time; scrolled, the click still finds the
    // row under it.
    for (int i = 0; i < 17; ++i)
        AddRow(*list, 20, { u"행" });
    list->UpdateScroll(SkinRelayout::Now);
    ASSERT_TRUE(s.Click(300, 35));
    CSkinListItemCtrl* first = list->GetItem(0);
    EXPECT_EQ(host.GetActiveCtrl(), first);
    EXPECT_EQ(first->IsActive(), 1);
    auto* scroll = list->FindChild<CSkinScrollCtrl>(u"list_scroll");
    ASSERT_NE(scroll, nullptr);
    for (int i = 0; i < 3; ++i)
        d.Wheel(at(300, 100), -1);
    ASSERT_TRUE(d.Settle());
    ASSERT_EQ(scroll->GetScrollPos(), 30);
    const int32_t offset = scroll->GetContentOffset();
    ASSERT_GT(offset, 0);
    ASSERT_TRUE(s.Click(300, 100));
    const size_t under = static_cast<size_t>((100 - 30 + offset) / 20);
    EXPECT_EQ(host.GetActiveCtrl(), list->GetItem(under));
    EXPECT_EQ(first->IsActive(), 0);
    EXPECT_EQ(list->HasActiveItem(), 1);
}

} // namespace
