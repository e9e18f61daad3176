// The scroll panels, lists and the stack of groups in the skin we ship, as a user sees
// them: each is built in a window on the headless display and written as PNG under the
// build tree (build/.../skin_snapshots) for review; a few pixels are checked.
#include "os/display/headless_display.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr os::Argb kThumb = 0xFFC3CAD2;
constexpr os::Argb kSelected = 0xFFE0F1FB;

class SkinListsLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    // The window's content over white, written as PNG; the picture.
    os::Bitmap Snapshot(const std::string& name)
    {
        const CSkinRect area = view.Host().GetRect();
        os::Bitmap shot(area.width, area.height);
        os::Graphics graphics(shot);
        graphics.Clear(0xFFFFFFFF);
        view.Host().Paint(graphics, area, area, area);
        EXPECT_TRUE(shot.SavePng(zqtest::BuildDir() / "skin_snapshots" / (name + ".png")));
        return shot;
    }

    // A scroll panel of the shipped bar at (x, y), margins 4 and 4; its content
    // element is added by the caller.
    static std::unique_ptr<CSkinScrollElement> Panel(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        auto scroll = std::make_unique<CSkinScrollElement>();
        scroll->m_name = u"panel";
        scroll->m_flags = kSkinVisible | kSkinClipOwnRegion;
        scroll->m_leftAnchor = os::Utf8ToUtf16("absolute:" + std::to_string(x));
        scroll->m_topAnchor = os::Utf8ToUtf16("absolute:" + std::to_string(y));
        scroll->m_width = width;
        scroll->m_height = height;
        scroll->m_topMargin = 4;
        scroll->m_bottomMargin = 4;
        scroll->m_trackImage = u"img_scroll_track";
        scroll->m_thumbImage = u"img_scroll_thumb";
        return scroll;
    }

    static std::unique_ptr<CSkinTextElement> Label(std::u16string text, int32_t left, int32_t width, int32_t height)
    {
        auto label = std::make_unique<CSkinTextElement>();
        label->m_flags = kSkinVisible;
        label->m_text = std::move(text);
        label->m_fontFace = u"돋움";
        label->m_fontSize = 12;
        label->m_textColor = 0xFF3B3B3B;
        label->m_lineAlignment = 1;
        label->m_formatFlags = os::StringFormatFlagsNoWrap;
        label->m_trimming = static_cast<uint32_t>(os::StringTrimming::EllipsisCharacter);
        label->m_insetX = 6;
        label->m_leftAnchor = os::Utf8ToUtf16("absolute:" + std::to_string(left));
        label->m_width = width;
        label->m_height = height;
        return label;
    }

    // Which thumb pixels the bar shows in its column.
    static int ThumbRows(const os::Bitmap& shot, int x)
    {
        int rows = 0;
        for (int y = 0; y < shot.Height(); ++y)
            rows += shot.ColorAt(x, y) == kThumb;
        return rows;
    }

    skintest::Screen screen;
    CSkinView view;
};

TEST_F(SkinListsLook, ListWithHeader)
{
    skintest::ViewWindow window(view, { 100, 100, 100 + 380, 100 + 220 }, false);
    auto list = std::make_unique<CSkinListElement>();
    list->m_name = u"list_people";
    list->m_flags = kSkinVisible;
    list->m_leftAnchor = u"absolute:10";
    list->m_topAnchor = u"absolute:10";
    list->m_width = 360;
    list->m_height = 200;
    list->m_borderColor = 0xFFC9D0D7;
    list->m_borderWidth = 1;
    auto header = std::make_unique<CSkinListHeaderElement>();
    header->m_name = u"list_title";
    header->m_flags = kSkinVisible;
    header->m_leftAnchor = u"relative:1";
    header->m_topAnchor = u"relative:1";
    header->m_rightAnchor = u"relative:-1";
    header->m_height = 22;
    header->m_backgroundColor = 0xFFF4F6F8;
    const std::pair<const char16_t*, int32_t> columns[] = { { u"이름", 140 }, { u"상태", 100 }, { u"게임", 118 } };
    int32_t left = 11;
    for (const auto& [title, width] : columns) {
        header->AddChild(Label(title, left, width, 22));
        left += width;
    }
    list->AddChild(std::move(header));
    auto scroll = Panel(0, 0, -1, -1);
    scroll->m_name = u"list_scroll";
    scroll->m_leftAnchor = u"relative:1";
    scroll->m_topAnchor = u"relative:23";
    scroll->m_rightAnchor = u"relative:-1";
    scroll->m_bottomAnchor = u"relative:-1";
    scroll->m_topMargin = scroll->m_bottomMargin = 0;
    auto content = std::make_unique<CSkinListContentElement>();
    content->m_name = u"inner_content";
    content->m_flags = kSkinVisible;
    scroll->AddChild(std::move(content));
    list->AddChild(std::move(scroll));
    auto* built = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinListCtrl>(), list.get());
    ASSERT_NE(built, nullptr);

    // Rows as a dialog builds them, from a row template with three cells.
    CSkinListItemElement row;
    row.m_flags = kSkinVisible | kSkinActivatable;
    row.m_height = 24;
    row.m_separatorColor = 0xFFEDF0F3;
    for (int i = 0; i < 3; ++i) {
        auto cell = Label(u"", 0, 10, 24);
        cell->m_topAnchor = u"relative:0";
        row.AddChild(std::move(cell));
    }
    struct Person {
        const char16_t* name;
        const char16_t* state;
        const char16_t* game;
    };
    const Person people[] = { { u"하늘", u"온라인", u"별빛 레이싱" }, { u"민수", u"자리 비움", u"" },
        { u"지우", u"게임 중", u"바람의 전설" }, { u"서연", u"온라인", u"" }, { u"도현", u"다른 용무 중", u"" },
        { u"별빛", u"오프라인", u"" }, { u"태양", u"온라인", u"별빛 레이싱" }, { u"바다", u"게임 중", u"바람의 전설" },
        { u"누리", u"오프라인", u"" }, { u"유나", u"온라인", u"" } };
    for (const Person& p : people) {
        auto* item = CSkinCtrl::CreateFromElement(
            *built->GetContent(), std::make_unique<CSkinListItemCtrl>(), static_cast<CSkinElement*>(&row));
        ASSERT_NE(item, nullptr);
        for (size_t i = 0; i < 3; ++i)
            static_cast<CSkinTextCtrl*>(item->GetCell(i))
                ->SetText(i == 0 ? p.name
                        : i == 1 ? p.state
                                 : p.game,
                    SkinRepaint::Later);
    }
    built->UpdateScroll(SkinRelayout::Now);
    built->SortByColumn(0, SkinSortOrder::Ascending, SkinNotify::Tell);
    built->GetItem(2)->SetBackColor(kSelected);

    const os::Bitmap shot = Snapshot("list_with_header");
    // Ten rows of 24 in 176: the thumb covers about three quarters of the bar.
    auto* bar = built->FindChild<CSkinScrollCtrl>(u"list_scroll");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetThumbLength(), 176 * 176 / 240);
    EXPECT_GT(ThumbRows(shot, 10 + 360 - 2 - 5), 80);
    EXPECT_EQ(shot.ColorAt(300, 20), 0xFFF4F6F8u); // the header
}

TEST_F(SkinListsLook, StackWithOpenAndClosedGroups)
{
    skintest::ViewWindow window(view, { 100, 100, 100 + 240, 100 + 320 }, false);
    auto scroll = Panel(10, 10, 220, 300);
    auto stack = std::make_unique<CSkinStackElement>();
    stack->m_name = u"inner_content";
    stack->m_flags = kSkinVisible;
    stack->m_rightAnchor = u"relative:-12";
    struct Group {
        const char16_t* title;
        bool open;
        bool checkable;
        std::vector<const char16_t*> names;
    };
    const Group groups[] = { { u"온라인 (3)", true, false, { u"하늘", u"민수", u"지우" } },
        { u"게임 친구", true, true, { u"서연", u"도현" } }, { u"오프라인 (4)", false, false, { u"별빛", u"태양" } },
        { u"차단한 친구", true, false, {} } };
    for (const Group& g : groups) {
        auto group = std::make_unique<CSkinGroupElement>();
        group->m_flags |= kSkinVisible;
        group->m_headerText = g.title;
        group->m_expanded = g.open;
        group->m_arrowImage = u"img_group_arrow";
        if (g.checkable)
            group->m_checkImage = u"img_check";
        for (const char16_t* name : g.names) {
            auto item = std::make_unique<CSkinGroupItemElement>();
            item->m_flags = kSkinVisible | kSkinActivatable;
            item->m_nameText = name;
            if (g.checkable)
                item->m_checkImage = u"img_check";
            group->AddChild(std::move(item));
        }
        stack->AddChild(std::move(group));
    }
    scroll->AddChild(std::move(stack));
    auto* panel = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinScrollCtrl>(), scroll.get());
    ASSERT_NE(panel, nullptr);
    auto* built = panel->FindChild<CSkinStackCtrl>(u"inner_content");
    ASSERT_NE(built, nullptr);
    built->GetItem(1)->GetItem(0)->SetCheck(SkinCheck::Checked);
    ASSERT_TRUE(screen.display.Settle());
    // A friend picked with the mouse shows as selected.
    CSkinGroupItemCtrl* picked = built->GetItem(0)->GetItem(1);
    const CSkinRect at = picked->GetRect();
    screen.display.Click({ 100 + at.x + 150, 100 + at.y + 10 });
    ASSERT_TRUE(screen.display.Settle());
    ASSERT_EQ(view.Host().GetActiveCtrl(), picked);

    const os::Bitmap shot = Snapshot("stack_groups");
    EXPECT_EQ(shot.ColorAt(at.x + 180, at.y + 3), kSelected);
    // Everything fits: no thumb shorter than the bar.
    EXPECT_EQ(panel->GetThumbLength(), 300);
}

TEST_F(SkinListsLook, ScrollPanel)
{
    skintest::ViewWindow window(view, { 100, 100, 100 + 240, 100 + 180 }, false);
    auto scroll = Panel(10, 10, 220, 160);
    auto content = std::make_unique<CSkinElement>();
    content->m_typeId = kSkinTypeCtrl;
    content->m_name = u"inner_content";
    content->m_flags = kSkinVisible;
    content->m_rightAnchor = u"relative:-12";
    for (int line = 0; line < 24; ++line) {
        auto label = Label(os::Utf8ToUtf16(std::to_string(line + 1) + "번째 줄, 패널 안에서 움직입니다"), 0, -1, 20);
        label->m_leftAnchor.clear();
        label->m_topAnchor = os::Utf8ToUtf16("relative:" + std::to_string(line * 20));
        label->m_backgroundColor = line % 2 ? 0xFFFFFFFF : 0xFFF4F6F8;
        content->AddChild(std::move(label));
    }
    scroll->AddChild(std::move(content));
    auto* panel = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinScrollCtrl>(), scroll.get());
    ASSERT_NE(panel, nullptr);
    panel->UpdateThumb();
    panel->ScrollBy(60, SkinRepaint::Later);
    ASSERT_GT(panel->GetContentOffset(), 0);

    const os::Bitmap shot = Snapshot("scroll_panel");
    // 152 of 480 rows show: a thumb of about a third of the bar, 60 rows down.
    const int thumb = ThumbRows(shot, 10 + 220 - 5);
    EXPECT_GT(thumb, 40);
    EXPECT_LT(thumb, 60);
    EXPECT_EQ(shot.ColorAt(10 + 220 - 5, 10 + 60 + 10), kThumb);
}

} // namespace
