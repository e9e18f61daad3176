// The friend list of the main window end to end: the panel's slide, its height, its
// tabs and the online count, on the headless display against the demo world.
#include "core/test_controls.h"
#include "core/world.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/session_requests.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/drag_offset.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "stream/stream_writer.h"
#include "testing/test_support.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/group_state_store.h"
#include "views/main/my_status_ctrl.h"
#include "views/main/tests/main_window_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

using namespace mainwindowtest;

constexpr uint32_t kRacing = 0x17005;

class FriendListTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByGroup);
        ClearGroupStates();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByGroup);
        ClearGroupStates();
    }
    // The tree as the user reads it: each group's title and count, then its friends
    // (name and second text) in order.
    std::vector<std::string> Tree()
    {
        std::vector<std::string> lines;
        OnList([&](CRZMainPane&, CRZFriendListPane& list) {
            CSkinStackCtrl* stack = list.GetFriendStack();
            for (size_t g = 0; stack && g < stack->GetItemCount(); ++g) {
                auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(stack->GetItem(g));
                if (!header || !(header->GetFlags() & kSkinVisible))
                    continue;
                lines.push_back(os::Utf16ToUtf8(header->GetTitle() + u" " + header->GetCountText()));
                for (size_t i = 0; i < header->GetItemCount(); ++i) {
                    const CRZFriendGroupItemCtrl* item = header->GetFriendItem(i);
                    lines.push_back("  " + os::Utf16ToUtf8(item->GetItemName() + item->GetStatus()));
                }
            }
        });
        return lines;
    }
    // The core's events reach the windows.
    void Deliver()
    {
        zqcore::WaitIdle();
        Settle();
    }
    uint32_t Builds()
    {
        uint32_t builds = 0;
        OnList([&](CRZMainPane&, CRZFriendListPane& list) { builds = list.GetBuildCount(); });
        return builds;
    }
    uint32_t OnlineCount()
    {
        uint32_t count = 0;
        OnList([&](CRZMainPane& pane, CRZFriendListPane&) { count = pane.GetOnlineCount(); });
        return count;
    }
    // The friend's item in the tree (the first one), read on the main frame's thread.
    CRZFriendInfoRecord Record(const char16_t* name)
    {
        CRZFriendInfoRecord record;
        OnList([&](CRZMainPane&, CRZFriendListPane& list) {
            CSkinStackCtrl* stack = list.GetFriendStack();
            for (size_t g = 0; g < stack->GetItemCount(); ++g)
                if (auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(stack->GetItem(g)))
                    for (size_t i = 0; i < header->GetItemCount(); ++i)
                        if (header->GetFriendItem(i)->GetItemName() == name) {
                            record = header->GetFriendItem(i)->GetRecord();
                            return;
                        }
        });
        return record;
    }
    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        m_display.AdvanceTime(600); // the first build
        Settle();
    }
    // Runs on the main frame's thread with the friend list.
    void OnList(const std::function<void(CRZMainPane&, CRZFriendListPane&)>& work)
    {
        OnMain([&] {
            CRZMainPane* pane = MainView()->GetPane();
            ASSERT_NE(pane, nullptr);
            ASSERT_NE(pane->GetFriendList(), nullptr);
            work(*pane, *pane->GetFriendList());
        });
    }
    int WindowHeight() { return os::GetWindowRect(MainWindow()).Height(); }
    // Ticks of the slide until it is over; -1 when it does not end.
    int RunSlide()
    {
        for (int tick = 1; tick <= 100; ++tick) {
            m_display.AdvanceTime(CRZFriendListPane::kAnimationIntervalMs);
            Settle();
            int state = 0;
            OnList([&](CRZMainPane&, CRZFriendListPane& list) { state = list.GetAnimationState(); });
            if (state == CRZFriendListPane::kIdle)
                return tick;
        }
        return -1;
    }
    void SaveShot(const char* name)
    {
        std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
        EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / name));
    }
};

// A grip that reports a drag of its choosing.
class FakeGrip : public CSkinCtrl, public CSkinDragOffsetSource {
public:
    explicit FakeGrip(const char16_t* name) { SetName(name); }
    void GetDragOffset(int32_t& dx, int32_t& dy) override
    {
        dx = 0;
        dy = offset;
    }
    int32_t offset { 0 };
};

TEST_F(FriendListTest, OpensAndClosesWithTheSlideAndTheWindowFollows)
{
    LogIn();
    const int closed = WindowHeight();
    int32_t listHeight = 0;
    int32_t listTop = 0;
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        EXPECT_FALSE(list.IsListShown());
        listHeight = list.GetListHeight();
        listTop = pane.GetListTop();
    });
    EXPECT_EQ(listHeight, 380) << "no stored height: the template's";

    // The list button (Space on the pane) opens it with the slide.
    os::Post(MainView()->GetHandle(), os::kMsgKeyDown, os::kVkSpace, 1);
    Settle();
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        EXPECT_EQ(list.GetAnimationState(), CRZFriendListPane::kOpening);
        EXPECT_EQ(list.ShowList(SkinVisibility::Hidden, RZListSlide::Animated), 0) << "refused while the slide runs";
        EXPECT_EQ(pane.GetMyStatus()->GetGameCode(), kRZHomePortalGameCode);
    });
    EXPECT_EQ(RunSlide(), 9 + 10) << "nine opening steps, then the bounce";
    EXPECT_EQ(WindowHeight(), listTop + listHeight);
    EXPECT_EQ(MainLook().nickname, "데모") << "the own line is the list's";
    SaveShot("main_window_friend_list.png");

    os::Post(MainView()->GetHandle(), os::kMsgKeyDown, os::kVkSpace, 1);
    Settle();
    EXPECT_EQ(RunSlide(), 10);
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        EXPECT_FALSE(list.IsListShown());
        EXPECT_EQ(pane.GetFriendListHeight(), 0);
    });
    EXPECT_EQ(WindowHeight(), closed);
}

// Opening upward the list stands above the pane, whose content moves below it; the
// window grows upward and the slide ends without the bounce.
TEST_F(FriendListTest, UpwardTheListOpensAboveWithoutTheBounce)
{
    LogIn();
    const os::Rect before = os::GetWindowRect(MainWindow());
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        pane.SetListUpward(true);
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Animated);
    });
    EXPECT_EQ(RunSlide(), 9 + 1);
    const os::Rect after = os::GetWindowRect(MainWindow());
    EXPECT_EQ(after.bottom, before.bottom) << "the bottom edge stays";
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        const CSkinRect rect = list.GetRect();
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(after.Height(), rect.height + pane.GetWindowHeight() - CRZMainPane::kListOverlap);
        EXPECT_GT(pane.FindChild(u"btn_play")->GetRect().y, rect.y + rect.height - CRZMainPane::kListOverlap)
            << "the pane's content moved below the list";
        EXPECT_TRUE(list.FindChild(u"grip_vert_top")->GetFlags() & kSkinVisible);
        EXPECT_FALSE(list.FindChild(u"grip_vert_bottom")->GetFlags() & kSkinVisible);
    });
    SaveShot("main_window_friend_list_upward.png");
}

// Opened near the edge it opens towards, the list stays on the screen: the window moves
// back from that edge, the control panel with it, and the list keeps its height. Closed,
// the window goes back where it was, unless it was moved while the list was open.
TEST_F(FriendListTest, AListOpenedNearTheScreensEdgeStaysOnTheScreen)
{
    const os::Rect work = os::MonitorFromRect({ 0, 0, 1, 1 }).work;
    LogIn();
    const struct {
        const char* what;
        bool upward;
        int panelTop;
        int movedWhileOpen;
    } cases[] = {
        { "downward, the panel near the bottom", false, work.bottom - 300, 0 },
        { "upward, the panel near the top", true, work.top + 20, 0 },
        { "downward, moved while open", false, work.bottom - 300, -40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t height = 0;
        int32_t panel = 0;
        OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
            pane.SetListUpward(c.upward);
            const os::Rect at = os::GetWindowRect(MainWindow());
            os::MoveWindow(MainWindow(), { at.left, c.panelTop, at.right, c.panelTop + at.Height() });
            pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
            height = c.upward ? list.GetListHeight() + pane.GetWindowHeight() - CRZMainPane::kListOverlap
                              : pane.GetListTop() + list.GetListHeight();
            panel = pane.GetWindowHeight();
        });
        const os::Rect open = os::GetWindowRect(MainWindow());
        EXPECT_EQ(open.Height(), height);
        EXPECT_TRUE(open.top >= work.top && open.bottom <= work.bottom)
            << "the window from " << open.top << " to " << open.bottom;
        EXPECT_NE(open.top, c.panelTop) << "moved back from the edge";
        if (c.movedWhileOpen)
            os::RunOnOwnerThread(MainWindow(), [&] { os::MoveWindow(MainWindow(), open.Offset(0, c.movedWhileOpen)); });
        OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
            pane.ShowFriendList(SkinVisibility::Hidden, RZListSlide::Instant);
        });
        const os::Rect closed = os::GetWindowRect(MainWindow());
        EXPECT_EQ(closed.Height(), panel);
        EXPECT_EQ(closed.top, c.movedWhileOpen ? open.top + c.movedWhileOpen : c.panelTop)
            << "the window back where it was, unless moved meanwhile";
    }
}

// The height: a stored one below the minimum is raised to it, one taller than the
// monitor leaves 50 pixels of it free; the grips never make it lower than 200.
TEST_F(FriendListTest, TheListHeightKeepsItsLimits)
{
    const struct {
        int32_t stored;
        int32_t expected;
    } cases[] = { { 150, 200 }, { 300, 300 }, { 5000, 1024 - 50 } };
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        for (const auto& c : cases) {
            SetLocalValue(c.stored);
            auto* made = CSkinCtrl::CreateFromTemplate(pane, std::make_unique<CRZFriendListPane>(), u"friendlist");
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetListHeight(), c.expected) << c.stored;
            made->Destroy();
            EXPECT_EQ(GetLocalValue(), c.expected) << "kept when the list goes";
        }
    });

    int32_t listTop = 0;
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        listTop = pane.GetListTop();
        FakeGrip bottom(u"grip_vert_bottom");
        list.OnNotify(kSkinNotifyGripBegin, &bottom, 0);
        bottom.offset = 300 - list.GetListHeight();
        list.OnNotify(kSkinNotifyGripEnd, &bottom, 0);
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        list.OnNotify(kSkinNotifyGripBegin, &bottom, 0);
        bottom.offset = 40;
        list.OnNotify(kSkinNotifyGripMove, &bottom, 0);
        EXPECT_EQ(list.GetRect().height, 340);
        EXPECT_EQ(list.GetListHeight(), 300) << "kept only when the drag ends";
        bottom.offset = -150;
        list.OnNotify(kSkinNotifyGripEnd, &bottom, 0);
        EXPECT_EQ(list.GetListHeight(), 200);
        FakeGrip top(u"grip_vert_top");
        list.OnNotify(kSkinNotifyGripBegin, &top, 0);
        top.offset = -60; // dragged up: the list grows
        list.OnNotify(kSkinNotifyGripEnd, &top, 0);
        EXPECT_EQ(list.GetListHeight(), 260);
    });
    EXPECT_EQ(WindowHeight(), listTop + 260) << "the window follows the grip";
}

// The online count shows every digit of counts of 1,000 and more, the mark before them.
TEST_F(FriendListTest, TheOnlineCountShowsLargeCountsWhole)
{
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        const auto digits = [&pane] {
            std::string shown;
            for (const char16_t* name : CRZMainPane::kCountDigits) {
                auto* image = pane.FindChild<CSkinAniImageCtrl>(name);
                if (image && (image->GetFlags() & kSkinVisible))
                    shown += static_cast<char>('0' + image->GetCurrentFrame());
            }
            return shown;
        };
        CSkinCtrl* mark = pane.FindChild(u"img_on");
        const struct {
            uint32_t count;
            const char* shown;
            const char16_t* first;
        } cases[] = { { 7, "007", u"img_num1" }, { 123, "123", u"img_num1" }, { 1000, "1000", u"img_num_k" },
            { 4321, "4321", u"img_num_k" }, { 54321, "54321", u"img_num_tk" }, { 123456, "99999", u"img_num_tk" } };
        for (const auto& c : cases) {
            pane.SetOnlineCount(c.count);
            EXPECT_EQ(digits(), c.shown) << c.count;
            EXPECT_LT(mark->GetRect().x, pane.FindChild(c.first)->GetRect().x) << c.count;
        }
    });
}

// The tabs: the guild tab without a guild shows its empty page; the friends tab comes back.
TEST_F(FriendListTest, TheTabsSwitchTheContent)
{
    RZWorld world = zqcore::GetWorld();
    world.m_guilds.clear(); // an account in no guild
    zqcore::SetWorld(world);
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        list.OnNotify(kSkinNotifyClicked, list.FindChild(u"btn_tab_guild"), 0);
        EXPECT_EQ(list.GetCurrentTab(), 1);
        EXPECT_TRUE(Shown(&list, u"content_noguild_pane"));
        EXPECT_FALSE(Shown(&list, u"content_friend_pane"));
        EXPECT_EQ(static_cast<CSkinButtonCtrl*>(list.FindChild(u"btn_adduser"))->GetState(), 0);
        list.OnNotify(kSkinNotifyClicked, list.FindChild(u"btn_tab_friends"), 0);
        EXPECT_EQ(list.GetCurrentTab(), 0);
        EXPECT_TRUE(Shown(&list, u"content_friend_pane"));
        EXPECT_FALSE(Shown(&list, u"content_noguild_pane"));
        EXPECT_EQ(static_cast<CSkinButtonCtrl*>(list.FindChild(u"btn_adduser"))->GetState(), 1);
    });
}

// The demo account's friends in their groups, online first, with the groups' counts and
// the number online in the main pane.
TEST_F(FriendListTest, TheDemoFriendsShowInTheirGroups)
{
    LogIn();
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (2/2)", "  서연(바쁨)", "  지우", "친구 (2/3)", "  민수(자리비움)", "  하늘", "  도현" }));
    EXPECT_EQ(OnlineCount(), 4u);
    // With offline friends hidden a group counts only those online.
    SetOptionFlag(kOptionShowOffline, 0);
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        pane.Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
    });
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (2)", "  서연(바쁨)", "  지우", "친구 (2)", "  민수(자리비움)", "  하늘" }));
    EXPECT_EQ(OnlineCount(), 4u);
}

// The main window takes drops: a friend dragged with the mouse onto another group moves
// there, and files dropped on an online friend start a sending to him.
TEST_F(FriendListTest, AFriendDraggedOntoAGroupMovesThereAndDroppedFilesGoToAFriend)
{
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
    });
    Settle();
    // The screen point of a friend's line or of a group's title.
    const auto at = [&](const std::u16string& name) {
        os::Point point {};
        OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
            CSkinStackCtrl* stack = list.GetFriendStack();
            for (size_t g = 0; g < stack->GetItemCount(); ++g) {
                auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(stack->GetItem(g));
                CSkinCtrl* found = header->GetTitle() == name ? header : nullptr;
                for (size_t i = 0; !found && i < header->GetItemCount(); ++i)
                    if (header->GetFriendItem(i)->GetItemName() == name)
                        found = header->GetFriendItem(i);
                if (found) {
                    const CSkinRect r = found->GetRect();
                    point = os::ClientToScreen(pane.GetHost()->GetWindowHandle(), { r.x + 40, r.y + 8 });
                }
            }
        });
        return point;
    };
    const os::Point from = at(u"하늘");
    const os::Point to = at(u"게임 친구");
    ASSERT_NE(from.x, 0);
    ASSERT_NE(to.x, 0);
    // Step by step, as a hand moves: the drag takes the pointer once it has started.
    m_display.MouseDown(from);
    Settle();
    for (const os::Point& point : { os::Point { from.x + 4, from.y + 6 }, os::Point { to.x, to.y + 2 }, to }) {
        m_display.MouseMove(point);
        Settle();
    }
    m_display.MouseUp(to);
    Settle();
    Deliver();
    EXPECT_NE(zqcore::LastRequest(CRZMoveFriendCategoryFunc::kCode), nullptr);
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (3/3)", "  서연(바쁨)", "  지우", "  하늘", "친구 (1/2)", "  민수(자리비움)", "  도현" }));

    const std::filesystem::path file = m_home.Path() / "photo.png";
    std::ofstream(file) << "png";
    EXPECT_TRUE(m_display.DropFiles(at(u"지우"), { os::Utf8ToUtf16(file.string()) }));
    Settle();
    auto sent = zqcore::LastRequest(CRZRequestFileUploadSessionExFunc::kCode);
    auto* request = dynamic_cast<CRZRequestFileUploadSessionExFunc*>(sent.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_target, Record(u"지우").m_key);
    // The send window that the core's answer opens is listed before the test ends: the
    // fixture's end closes the windows listed then, and one listed later would stay.
    Deliver();
}

// A group whose friends are all offline shows empty while offline friends are hidden, yet
// it holds them: only a group without friends offers its deletion.
TEST_F(FriendListTest, OnlyAGroupWithoutFriendsOffersItsDeletion)
{
    RZWorld world = zqcore::GetWorld();
    world.m_categories.push_back({ 3, u"옛 친구" });
    world.m_categories.push_back({ 4, u"빈 그룹" });
    for (RZWorldFriend& f : world.m_friends)
        if (f.m_loginId == u"dohyun")
            f.m_categoryId = 3;
    zqcore::SetWorld(world);
    SetOptionFlag(kOptionShowOffline, 0);
    LogIn();
    EXPECT_EQ(Tree(),
        (std::vector<std::string> { "게임 친구 (2)", "  서연(바쁨)", "  지우", "빈 그룹 (0)", "옛 친구 (0)", "친구 (2)",
            "  민수(자리비움)", "  하늘" }));
    std::map<std::string, bool> deletable;
    OnList([&](CRZMainPane&, CRZFriendListPane& list) {
        CSkinStackCtrl* stack = list.GetFriendStack();
        for (size_t g = 0; g < stack->GetItemCount(); ++g) {
            auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(stack->GetItem(g));
            CSkinPopupMenu menu;
            header->OnMenuPopup(kFriendGroupMenu, &menu);
            for (CSkinMenuItemCtrl* item : menu.Items())
                if (item->GetId() == RZCMD_GROUP_DELETE)
                    deletable[os::Utf16ToUtf8(header->GetTitle())] = !item->IsDisabled();
            menu.Destroy();
        }
    });
    EXPECT_EQ(deletable,
        (std::map<std::string, bool> {
            { "게임 친구", false }, { "빈 그룹", true }, { "옛 친구", false }, { "친구", false } }));
}

// A friend who comes online, goes away, starts a game and leaves it, or goes offline
// changes his line and his group's count where he is: no rebuild.
TEST_F(FriendListTest, FriendChangesUpdateTheTreeInPlace)
{
    LogIn();
    const uint32_t builds = Builds();
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 10));
    Deliver();
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (2/2)", "  서연(바쁨)", "  지우", "친구 (3/3)", "  도현", "  민수(자리비움)", "  하늘" }));
    EXPECT_EQ(OnlineCount(), 5u) << "the count follows the refreshed friend";
    ASSERT_TRUE(zqcore::SetFriendStatus(u"haneul", 12));
    Deliver();
    EXPECT_EQ(Tree()[6], "  하늘(자리비움)");
    ASSERT_TRUE(zqcore::SetFriendGame(u"minsu", kRacing));
    Deliver();
    EXPECT_EQ(Record(u"민수").m_inGame, 1u) << "in a game";
    ASSERT_TRUE(zqcore::SetFriendGame(u"minsu", 0));
    Deliver();
    EXPECT_EQ(Record(u"민수").m_inGame, 0u) << "out of it";
    ASSERT_TRUE(zqcore::SetFriendStatus(u"jiwoo", 13));
    Deliver();
    EXPECT_EQ(Tree()[0], "게임 친구 (1/2)");
    EXPECT_EQ(Tree()[2], "  지우");
    EXPECT_EQ(OnlineCount(), 4u);
    EXPECT_EQ(Builds(), builds) << "every change was made in place";
}

// A friend's change repaints what shows him, no more: his row, or the rows between his
// old place and his new one; his group's title when its count changed; the digits of the
// online count that changed. What the window then shows is what a whole redraw paints.
TEST_F(FriendListTest, AFriendsChangeRepaintsHisRowsAndTheCountsOnly)
{
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
    });
    Settle();
    const auto order = [](const CSkinRect& a, const CSkinRect& b) {
        return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
    };
    // The main window's part of the screen.
    const auto window = [&] {
        const os::Rect place = os::GetWindowRect(MainWindow());
        const os::Bitmap screen = m_display.Snapshot();
        std::vector<uint32_t> pixels;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x)
                pixels.push_back(screen.PixelAt(x, y));
        return pixels;
    };
    struct Case {
        const char16_t* id;
        uint32_t status;
        const char16_t* group;
        // His rows repainted, first to last, in the group as it is after the change.
        size_t firstRow, lastRow;
        bool countChanges;
        const char16_t* digit; // the online count's digit that changes, or none
    };
    const Case cases[] = {
        { u"haneul", 12, u"친구", 1, 1, false, nullptr }, // away: his line alone
        { u"dohyun", 10, u"친구", 0, 2, true, u"img_num3" }, // online: before the two others
        { u"jiwoo", 13, u"게임 친구", 1, 1, true, u"img_num3" }, // offline, last already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.id));
        const std::vector<uint32_t> before = window();
        ASSERT_TRUE(zqcore::SetFriendStatus(c.id, c.status));
        Deliver();
        std::vector<CSkinRect> repainted;
        std::vector<CSkinRect> expected;
        OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
            repainted = pane.GetHost()->GetLastRepaint();
            CSkinStackCtrl* stack = list.GetFriendStack();
            for (size_t g = 0; g < stack->GetItemCount(); ++g) {
                auto* header = stack->GetItem<CRZFriendGroupHeaderCtrl>(g);
                if (header->GetTitle() != c.group)
                    continue;
                const CSkinRect group = header->GetRect();
                const int32_t top = header->GetFriendItem(c.firstRow)->GetRect().y;
                const CSkinRect last = header->GetFriendItem(c.lastRow)->GetRect();
                expected.push_back({ group.x, top, group.width, last.y + last.height - top });
                if (c.countChanges)
                    expected.push_back({ group.x, group.y, group.width, header->GetHeaderHeight() });
            }
            if (c.digit)
                expected.push_back(pane.FindChild(c.digit)->GetRect());
        });
        std::sort(repainted.begin(), repainted.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(repainted, expected);
        const std::vector<uint32_t> shown = window();
        EXPECT_NE(shown, before) << "the change shows";
        OnMain([&] { MainView()->GetPane()->GetHost()->Redraw(); });
        Settle();
        EXPECT_TRUE(shown == window()) << "a whole redraw paints another picture";
    }
}

// The row a click chooses lights as the button goes down, the right one as its menu
// opens, and the row chosen before goes dark at the same time: nothing else needs to be
// painted for either to show.
TEST_F(FriendListTest, AClickedRowLightsAsTheButtonGoesDown)
{
    constexpr uint32_t kLit = 0xFFE0F1FB;
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane&) {
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
    });
    Settle();
    // A point in a friend's row, left of what it draws, on the screen.
    const auto rowPoint = [&](const char16_t* name) {
        os::Point at;
        OnList([&](CRZMainPane&, CRZFriendListPane& list) {
            CSkinStackCtrl* stack = list.GetFriendStack();
            for (size_t g = 0; g < stack->GetItemCount(); ++g) {
                auto* header = stack->GetItem<CRZFriendGroupHeaderCtrl>(g);
                for (size_t i = 0; i < header->GetItemCount(); ++i)
                    if (header->GetFriendItem(i)->GetItemName() == name) {
                        const CSkinRect row = header->GetFriendItem(i)->GetRect();
                        at = { row.x + 8, row.y + row.height / 2 };
                    }
            }
        });
        const os::Rect window = os::GetWindowRect(MainWindow());
        return os::Point { window.left + at.x, window.top + at.y };
    };
    const auto lit = [&](const char16_t* name) {
        const os::Point at = rowPoint(name);
        return m_display.Snapshot().PixelAt(at.x, at.y) == kLit;
    };
    ASSERT_FALSE(lit(u"민수"));
    m_display.Click(rowPoint(u"민수"));
    Settle();
    EXPECT_TRUE(lit(u"민수")) << "a left click";
    m_display.AdvanceTime(1'000); // no double click next

    m_display.MouseDown(rowPoint(u"하늘"), os::MouseButton::Right);
    Settle();
    EXPECT_TRUE(lit(u"하늘")) << "as the right button goes down";
    EXPECT_FALSE(lit(u"민수")) << "the row chosen before";
    m_display.MouseUp(rowPoint(u"하늘"), os::MouseButton::Right);
    Settle();
    EXPECT_TRUE(lit(u"하늘")) << "while its menu is open";
}

// A run of friends' changes, applied in place, leaves the counts a count of the tree
// finds: each group's online friends and the list's online friends, a friend in two
// groups once. By state, a friend who changes groups brings a build.
TEST_F(FriendListTest, TheCountsKeptThroughFriendsChangesAreThoseOfACount)
{
    constexpr size_t kFriends = 60;
    std::string text = "account bench 1 벤치\npassword bench\ncategory 0 영\ncategory 1 하나\ncategory 2 둘\n";
    const char* const names[] = { "가람", "나래", "다온", "하늘" };
    for (size_t i = 0; i < kFriends; ++i) {
        const std::string rest = " friend" + std::to_string(i) + " " + std::to_string(1'000 + i) + " "
            + (i % 3 ? "13" : "10") + " 0 " + names[i % std::size(names)] + "\n";
        text += "friend " + std::to_string(i % 3) + rest;
        if (i % 5 == 0)
            text += "friend " + std::to_string(1 + i % 2) + rest; // in a second group too
    }
    RZWorld world;
    std::string error;
    ASSERT_TRUE(ParseRZWorld(text, world, error)) << error;
    zqcore::SetWorld(world);
    Start();
    SubmitLogin(u"bench", u"bench");
    ASSERT_EQ(LoginView(), nullptr);
    m_display.AdvanceTime(600); // the first build
    Settle();

    constexpr uint32_t statuses[] = { 10, 11, 12, 13 };
    std::mt19937 random(7);
    for (const int mode : { CRZFriendSortOption::kByGroup, CRZFriendSortOption::kByState }) {
        CRZFriendSortOption::GetInstance().Set(mode);
        OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
            const CRZFriendModel* model = pane.GetFriendModel();
            ASSERT_NE(model, nullptr);
            list.BuildFriendTree(model->GetGameCode(), model->GetCharacterKey());
        });
        for (int change = 0; change < 120; ++change) {
            OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
                CRZFriendModel* model = pane.GetFriendModel();
                ASSERT_FALSE(model->GetCategories().empty());
                ASSERT_FALSE(model->GetCategories().front().friends.empty());
                // Any friend of the list, by his serial.
                CRZUserKey key = model->GetCategories().front().friends.front()->m_key;
                key.m_serial = CRZSerial64::FromValue(1'000 + random() % kFriends);
                const RZFriendPtr found = model->Find(key);
                ASSERT_NE(found, nullptr);
                CRZFriendInfoRecord record = *found;
                record.m_status = statuses[random() % std::size(statuses)];
                model->ApplyFriendChange(record);

                std::set<uint64_t> online;
                CSkinStackCtrl* stack = list.GetFriendStack();
                for (size_t g = 0; g < stack->GetItemCount(); ++g) {
                    auto* header = stack->GetItem<CRZFriendGroupHeaderCtrl>(g);
                    size_t rows = 0;
                    for (size_t i = 0; i < header->GetItemCount(); ++i)
                        if (IsOnlineStatus(header->GetFriendRecord(i)->m_status)) {
                            ++rows;
                            online.insert(header->GetFriendRecord(i)->m_key.m_serial.GetValue());
                        }
                    ASSERT_EQ(header->GetOnlineItemCount(), rows) << "mode " << mode << ", change " << change;
                }
                ASSERT_EQ(list.GetOnlineCount(), online.size()) << "mode " << mode << ", change " << change;
            });
            if (HasFatalFailure())
                return;
        }
    }
}

// By state the friends stand in the online and offline groups (no in-game group for the
// portal's list); one who comes online moves between them. The checked box stays checked.
TEST_F(FriendListTest, ByStateFriendsMoveBetweenTheStateGroups)
{
    LogIn();
    OnList([&](CRZMainPane&, CRZFriendListPane& list) {
        auto* byState = list.FindChild<CSkinCheckCtrl>(u"chk_sortstatus");
        byState->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
        list.OnNotify(kSkinNotifyValueChanged, byState, 1);
        EXPECT_EQ(CRZFriendSortOption::GetInstance().Get(), CRZFriendSortOption::kByState);
        byState->SetCheck(SkinCheck::Unchecked, SkinRepaint::Later);
        list.OnNotify(kSkinNotifyValueChanged, byState, 0);
        EXPECT_TRUE(byState->GetCheck()) << "unchecking is refused";
        EXPECT_FALSE(list.FindChild<CSkinCheckCtrl>(u"chk_sortgroup")->GetCheck());
    });
    EXPECT_EQ(CRZFriendSortOption::GetInstance().Get(), CRZFriendSortOption::kByState);
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "온라인 (4)", "  민수(자리비움)", "  서연(바쁨)", "  지우", "  하늘", "오프라인 (1)", "  도현" }));
    ASSERT_TRUE(zqcore::SetFriendStatus(u"dohyun", 11));
    Deliver();
    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "온라인 (5)", "  도현(바쁨)", "  민수(자리비움)", "  서연(바쁨)", "  지우", "  하늘", "오프라인 (0)" }));
    EXPECT_EQ(OnlineCount(), 5u);
}

// Adding, renaming and deleting groups, moving and deleting friends: each request reaches
// the core, and the core's refresh brings the tree up to date.
TEST_F(FriendListTest, GroupAndFriendChangesReachTheCoreAndTheTree)
{
    LogIn();
    CRZClient& client = CRZClient::GetInstance();
    // As the add-group and rename dialogs ask.
    ASSERT_NE(client.AddCategory(kRZHomePortalGameCode, 1, u"모험단", 0, 0), 0u);
    Deliver();
    EXPECT_EQ(Tree()[3], "모험단 (0/0)");
    ASSERT_NE(client.ChangeCategoryName(3, u"모험 친구", 0), 0u);
    Deliver();
    EXPECT_EQ(Tree()[0], "게임 친구 (2/2)");
    EXPECT_EQ(Tree()[3], "모험 친구 (0/0)");

    // The tree's menus post their commands with the friend and the groups.
    const auto post = [&](uint32_t command, CRZFriendInfoRecord* record, std::vector<uint32_t> words) {
        CRZCommandData data;
        if (record)
            data.Record(*record);
        for (uint32_t word : words)
            data.U32(word);
        const std::vector<uint8_t> bytes = data.Bytes();
        CRZShellServices::GetInstance().PostMainCommand(command, bytes);
        Settle();
    };
    CRZFriendInfoRecord haneul = Record(u"하늘");
    post(RZCMD_FRIEND_MOVE, &haneul, { 1, 3 });
    Deliver();
    EXPECT_EQ(Tree(),
        (std::vector<std::string> { "게임 친구 (2/2)", "  서연(바쁨)", "  지우", "모험 친구 (1/1)", "  하늘",
            "친구 (1/2)", "  민수(자리비움)", "  도현" }));
    post(RZCMD_GROUP_DELETE, nullptr, { 3 });
    Deliver();

    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (2/2)", "  서연(바쁨)", "  지우", "친구 (2/3)", "  민수(자리비움)", "  하늘", "  도현" }))
        << "the group's friends went back to the first group";
    CRZFriendInfoRecord dohyun = Record(u"도현");
    post(RZCMD_FRIEND_DELETE, &dohyun, { 1 });
    EXPECT_NE(AnswerBox(), "<no box>") << "deleting a friend is asked first";
    // The box goes, and the command goes on after it.
    for (int i = 0; i < 100 && !zqcore::LastRequest(CRZDeleteFriendFromCategoryFunc::kCode); ++i) {
        m_display.AdvanceTime(50);
        Settle();
    }
    Deliver();

    EXPECT_EQ(Tree(),
        (std::vector<std::string> {
            "게임 친구 (2/2)", "  서연(바쁨)", "  지우", "친구 (2/2)", "  민수(자리비움)", "  하늘" }));
    for (uint32_t code : { CRZAddCategoryFunc::kCode, CRZChangeCategoryNameFunc::kCode,
             CRZMoveFriendCategoryFunc::kCode, CRZDeleteCategoryFunc::kCode, CRZDeleteFriendFromCategoryFunc::kCode })
        EXPECT_NE(zqcore::LastRequest(code), nullptr) << std::hex << code;
}

// A group closed in the tree stays closed in the next build after the states were saved
// and loaded again, as across a restart.
TEST_F(FriendListTest, AClosedGroupStaysClosedAcrossARestart)
{
    LogIn();
    os::Point click {};
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        pane.ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(list.GetFriendStack()->GetItem(1));
        ASSERT_NE(header, nullptr);
        const CSkinRect rect = header->GetRect();
        click = os::ClientToScreen(MainView()->GetHandle(), { rect.x + 40, rect.y + 8 });
    });
    Settle();
    m_display.Click(click);
    m_display.AdvanceTime(1000); // the arrow turns
    Settle();
    OnList([&](CRZMainPane&, CRZFriendListPane& list) {
        EXPECT_FALSE(dynamic_cast<CSkinGroupCtrl*>(list.GetFriendStack()->GetItem(1))->IsExpanded()) << "closed";
    });
    SaveGroupStates();
    ClearGroupStates();
    LoadGroupStates();
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        pane.Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(list.GetFriendStack()->GetItem(1));
        EXPECT_EQ(header->GetTitle(), u"친구");
        EXPECT_FALSE(header->IsExpanded());
        EXPECT_TRUE(dynamic_cast<CSkinGroupCtrl*>(list.GetFriendStack()->GetItem(0))->IsExpanded());
    });
}

} // namespace
