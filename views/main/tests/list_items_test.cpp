// The rows of the block, receiver and rejected-sender lists with the shipped skin, in a
// list box on the headless display against the demo world: what each shows, its order,
// the block row's bubble and selection, the check boxes.
#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "protocol/game_catalogue.h"
#include "shell/local_settings.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/main/list_items.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The legend: users there are characters, and the demo account has characters 1 and 2.
constexpr uint32_t kLegend = 0x1200B;
// The farm: no character identity, though the account has a character there.
constexpr uint32_t kFarm = 0x12101;
constexpr uint32_t kRacing = 0x17005;

CRZFriendInfoRecord Friend(
    const char16_t* name, uint32_t gameCode, uint32_t ownerGame = kRZHomePortalGameCode, uint32_t ownerKey = 0)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_nickname, name);
    RZCopyWide(record.m_loginId, name);
    record.m_key.m_ownerGameCode = ownerGame;
    record.m_key.m_ownerCharacterKey = ownerKey;
    record.m_key.m_gameCode = gameCode;
    return record;
}

std::string CellText(CSkinCtrl& row, const char16_t* cell)
{
    auto* label = row.FindChild<CSkinTextCtrl>(cell);
    if (!label)
        return "<none>";
    std::u16string text;
    label->GetText(text);
    return os::Utf16ToUtf8(text);
}

class ListItemsTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    void SetUp() override
    {
        SetCoreApi(nullptr);
        zqcore::Reset();
        CRZClient::GetInstance().ResetCaches();
        ClearLocalSettings();
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        CRZClient& client = CRZClient::GetInstance();
        const RZWorld world = zqcore::GetWorld();
        ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
        ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
        m_list = MakeList();
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override
    {
        if (m_list)
            m_list->Destroy();
        CRZClient::GetInstance().LogoutMessenger();
        CRZClient::GetInstance().LogoutAuth();
        zqcore::WaitIdle();
        CRZClient::GetInstance().ResetCaches();
        CSkinResourceManager::GetInstance()->Clear();
        zqcore::StopEventThread();
    }

    // A list box filling the window: a scroll panel "list_scroll" over "inner_content".
    CSkinListCtrl* MakeList()
    {
        auto list = std::make_unique<CSkinListElement>();
        list->m_name = u"list_test";
        list->m_flags = kSkinVisible;
        list->m_leftAnchor = u"absolute:0";
        list->m_topAnchor = u"absolute:0";
        list->m_width = kWidth;
        list->m_height = kHeight;
        auto scroll = std::make_unique<CSkinScrollElement>();
        scroll->m_name = u"list_scroll";
        scroll->m_flags = kSkinVisible | kSkinClipOwnRegion;
        scroll->m_trackImage = u"img_scroll_track";
        scroll->m_thumbImage = u"img_scroll_thumb";
        auto content = std::make_unique<CSkinListContentElement>();
        content->m_name = u"inner_content";
        content->m_flags = kSkinVisible;
        content->m_rightAnchor = u"relative:-14";
        scroll->AddChild(std::move(content));
        list->AddChild(std::move(scroll));
        m_element = std::move(list);
        // White under the rows, as in the dialogs.
        m_window.screen.Add(&m_window.view.Host(), "paper", { 0, 0, kWidth, kHeight }, kSkinVisible, 0xFFFFFFFF);
        return CSkinCtrl::CreateFromElement(m_window.view.Host(), std::make_unique<CSkinListCtrl>(), m_element.get());
    }

    template <class Item, class Value> Item* Add(const Value& value)
    {
        auto item = std::make_unique<Item>();
        if (!item->Create(value))
            return nullptr;
        return static_cast<Item*>(m_list->AddItem(std::move(item)));
    }
    void Sort()
    {
        m_list->SortItems(SkinSortOrder::Ascending, SkinNotify::Quiet);
        m_list->UpdateScroll(SkinRelayout::Now);
        ASSERT_TRUE(m_window.screen.display.Settle());
    }
    // The middle of the row, in client coordinates.
    os::Point Middle(CSkinCtrl* row)
    {
        const CSkinRect r = row->GetRect();
        return { r.x + r.width / 2, r.y + r.height / 2 };
    }
    void Click(CSkinCtrl* row, bool ctrl = false)
    {
        const os::Point at = Middle(row);
        if (ctrl)
            m_window.screen.display.KeyDown(os::kVkControl);
        ASSERT_TRUE(m_window.Click(at.x, at.y));
        if (ctrl)
            m_window.screen.display.KeyUp(os::kVkControl);
        ASSERT_TRUE(m_window.screen.display.Settle());
    }
    std::vector<std::string> Order(const std::function<std::string(CSkinListItemCtrl*)>& text)
    {
        std::vector<std::string> order;
        for (size_t i = 0; i < m_list->GetItemCount(); ++i)
            order.push_back(text(m_list->GetItem(i)));
        return order;
    }
    std::vector<int> Active()
    {
        std::vector<int> active;
        for (size_t i = 0; i < m_list->GetItemCount(); ++i)
            active.push_back(m_list->GetItem(i)->IsActive());
        return active;
    }

    skintest::ViewScreen m_window { kWidth, kHeight };
    std::unique_ptr<CSkinElement> m_element;
    CSkinListCtrl* m_list { nullptr };
};

// "name@game", and the bubble only where the list's game knows the user as one of his
// characters.
TEST_F(ListItemsTest, BlockRowShowsTheFriendAndWhoseFriendHeIs)
{
    struct Case {
        const char* what;
        uint32_t game;
        uint32_t ownerGame;
        uint32_t ownerKey;
        const char* text;
        const char* bubble;
    };
    const Case cases[] = {
        { "a portal friend", kRZHomePortalGameCode, kRZHomePortalGameCode, 0, "하늘@젤보", "" },
        { "a character's friend", kLegend, kLegend, 1, "하늘@바람", "청룡검객@바람의 친구" },
        { "the second character's", kLegend, kLegend, 2, "하늘@바람", "백호궁수@바람의 친구" },
        { "a character the user lacks", kLegend, kLegend, 9, "하늘@바람", "" },
        { "a game without characters", kFarm, kFarm, 1, "하늘@농장", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRZBlockItemCtrl* row = Add<CRZBlockItemCtrl>(Friend(u"하늘", c.game, c.ownerGame, c.ownerKey));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(CellText(*row, u"column0"), c.text);
        EXPECT_EQ(os::Utf16ToUtf8(row->GetBubbleText()), c.bubble);
        EXPECT_EQ(row->GetHeight(), 16);
    }
}

TEST_F(ListItemsTest, BlockRowBubbleFollowsTheMouseAndGoesWithTheRow)
{
    CRZBlockItemCtrl* plain = Add<CRZBlockItemCtrl>(Friend(u"민수", kRZHomePortalGameCode));
    CRZBlockItemCtrl* character = Add<CRZBlockItemCtrl>(Friend(u"서연", kLegend, kLegend, 1));
    Sort();
    auto& calls = m_window.screen.shell.calls;
    auto& display = m_window.screen.display;

    const os::Point over = Middle(character);
    display.MouseMove(skintest::ViewScreen::At(over.x, over.y));
    ASSERT_TRUE(display.Settle());
    const os::Point at = skintest::ViewScreen::At(over.x, over.y);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("show ", 0), 0u);
    EXPECT_NE(calls[0].find(" " + std::to_string(at.x) + " " + std::to_string(at.y + 10) + " "), std::string::npos)
        << calls[0] << ": at the cursor, 10 pixels down";

    // Onto the row without a bubble: the shown one goes, none comes.
    const os::Point plainAt = Middle(plain);
    display.MouseMove(skintest::ViewScreen::At(plainAt.x, plainAt.y));
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(calls, (std::vector<std::string> { calls[0], "hide" }));

    // A row destroyed under its shown bubble takes it along.
    display.MouseMove(skintest::ViewScreen::At(over.x, over.y));
    ASSERT_TRUE(display.Settle());
    ASSERT_EQ(m_window.screen.shell.visible, 1);
    m_list->DeleteAllItems();
    EXPECT_EQ(m_window.screen.shell.visible, 0);
    EXPECT_EQ(calls.back(), "hide");
}

// Ctrl-clicks gather rows; a plain click leaves only its row, and a second one clears it.
TEST_F(ListItemsTest, BlockRowsSelectByClickAndCtrlClick)
{
    for (const char16_t* name : { u"가", u"나", u"다" })
        ASSERT_NE(Add<CRZBlockItemCtrl>(Friend(name, kRZHomePortalGameCode)), nullptr);
    Sort();
    Click(m_list->GetItem(0), true);
    Click(m_list->GetItem(1), true);
    EXPECT_EQ(Active(), (std::vector<int> { 1, 1, 0 }));
    Click(m_list->GetItem(1), true);
    EXPECT_EQ(Active(), (std::vector<int> { 1, 0, 0 })) << "Ctrl takes a row out again";
    Click(m_list->GetItem(2));
    EXPECT_EQ(Active(), (std::vector<int> { 0, 0, 1 }));
    Click(m_list->GetItem(2));
    EXPECT_EQ(Active(), (std::vector<int> { 0, 0, 0 }));

    // A selected row is painted grey.
    Click(m_list->GetItem(1));
    const os::Bitmap shot = m_window.screen.display.Snapshot();
    const CSkinRect selected = m_list->GetItem(1)->GetRect();
    const CSkinRect other = m_list->GetItem(0)->GetRect();
    const os::Point inset = skintest::ViewScreen::At(selected.x + selected.width - 20, selected.y + 2);
    EXPECT_EQ(shot.ColorAt(inset.x, inset.y), CRZBlockItemCtrl::kActiveColor);
    const os::Point plain = skintest::ViewScreen::At(other.x + other.width - 20, other.y + 2);
    EXPECT_NE(shot.ColorAt(plain.x, plain.y), CRZBlockItemCtrl::kActiveColor);
}

// Names compare by their code units (not the user's collation); equal names by the
// friend's game code, unsigned.
TEST_F(ListItemsTest, BlockRowsSortByNameThenGameCode)
{
    ASSERT_NE(Add<CRZBlockItemCtrl>(Friend(u"b", kRacing)), nullptr);
    ASSERT_NE(Add<CRZBlockItemCtrl>(Friend(u"같은", 0x80010001)), nullptr);
    ASSERT_NE(Add<CRZBlockItemCtrl>(Friend(u"같은", kLegend)), nullptr);
    ASSERT_NE(Add<CRZBlockItemCtrl>(Friend(u"B", kRacing)), nullptr);
    Sort();
    const auto key = [](CSkinListItemCtrl* item) {
        const CRZFriendInfoRecord& r = static_cast<CRZBlockItemCtrl*>(item)->GetRecord();
        return os::Utf16ToUtf8(RZWideString(r.m_nickname)) + "/" + std::to_string(r.m_key.m_gameCode);
    };
    EXPECT_EQ(Order(key),
        (std::vector<std::string> { "B/" + std::to_string(kRacing), "b/" + std::to_string(kRacing),
            "같은/" + std::to_string(kLegend), "같은/" + std::to_string(0x80010001u) }));
    auto* first = static_cast<CRZBlockItemCtrl*>(m_list->GetItem(2));
    EXPECT_EQ(first->Compare(first), 0) << "equal keys are neither before nor after";
}

TEST_F(ListItemsTest, ReceiverRowKeepsSixtyThreeCharactersAndItsCheck)
{
    const std::u16string eighty(80, u'가');
    CRZReceiverItemCtrl* longRow = Add<CRZReceiverItemCtrl>(std::u16string_view(eighty));
    ASSERT_NE(longRow, nullptr);
    EXPECT_EQ(longRow->GetText(), eighty.substr(0, 63));
    EXPECT_EQ(CellText(*longRow, u"column1"), os::Utf16ToUtf8(eighty.substr(0, 63)));
    EXPECT_EQ(longRow->GetHeight(), 17);

    CRZReceiverItemCtrl* row = Add<CRZReceiverItemCtrl>(std::u16string_view(u"Abc"));
    ASSERT_NE(Add<CRZReceiverItemCtrl>(std::u16string_view(u"abc")), nullptr);
    Sort();
    EXPECT_EQ(Order([](CSkinListItemCtrl* item) {
        return os::Utf16ToUtf8(static_cast<CRZReceiverItemCtrl*>(item)->GetText().substr(0, 3));
    }),
        (std::vector<std::string> { "Abc", "abc", os::Utf16ToUtf8(eighty.substr(0, 3)) }));

    EXPECT_EQ(row->GetCheck(), 0);
    row->SetCheck(SkinCheck::Checked);
    EXPECT_EQ(row->GetCheck(), 1);
    // The user's click on the box checks it as well.
    auto* box = row->FindChild(u"column0");
    const CSkinRect r = box->GetRect();
    ASSERT_TRUE(m_window.Click(r.x + r.width / 2, r.y + r.height / 2));
    EXPECT_EQ(row->GetCheck(), 0);
}

TEST_F(ListItemsTest, RejectedRowShowsNicknameGameAndMemo)
{
    const CRZRejectedUserRecord record(CRZUserRefRecord(kRacing, u"광고봇", u"spam", 0), u"광고 쪽지");
    CRZRejectListItem2Ctrl* row = Add<CRZRejectListItem2Ctrl>(record);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CellText(*row, u"column1"), "광고봇");
    EXPECT_EQ(CellText(*row, u"column2"), "별빛 레이싱");
    EXPECT_EQ(CellText(*row, u"column3"), "광고 쪽지");
    EXPECT_EQ(row->GetHeight(), 22);
    row->SetChecked(SkinCheck::Checked);
    EXPECT_EQ(row->GetCheck(), 1);

    ASSERT_NE(Add<CRZRejectListItem2Ctrl>(
                  CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"Zed", u"", 0), u"")),
        nullptr);
    Sort();
    EXPECT_EQ(Order([](CSkinListItemCtrl* item) {
        return os::Utf16ToUtf8(RZWideString(static_cast<CRZRejectListItem2Ctrl*>(item)->GetRecord().m_user.m_nickname));
    }),
        (std::vector<std::string> { "Zed", "광고봇" }));

    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_window.screen.display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "rejectlist_rows.png"));
}

// Without its template no row is made, and the caller drops it.
TEST_F(ListItemsTest, RowsWithoutTheirTemplateAreNotMade)
{
    m_list->Destroy();
    m_list = nullptr;
    CSkinResourceManager::GetInstance()->Clear();
    EXPECT_EQ(CRZBlockItemCtrl().Create(Friend(u"하늘", kRZHomePortalGameCode)), 0);
    EXPECT_EQ(CRZReceiverItemCtrl().Create(u"하늘"), 0);
    EXPECT_EQ(CRZRejectListItem2Ctrl().Create(CRZRejectedUserRecord()), 0);
}

} // namespace
