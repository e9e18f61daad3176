// The friend list of the main window end to end: the panel's slide, its height, its
// tabs and the online count, on the headless display against the demo world.
#include "shell/local_settings.h"
#include "shell/options.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/drag_offset.h"
#include "testing/test_support.h"
#include "views/main/friend_list_pane.h"
#include "views/main/my_status_ctrl.h"
#include "views/main/tests/main_window_fixture.h"

#include <filesystem>

namespace {

using namespace mainwindowtest;

class FriendListTest : public MainWindowTest {
protected:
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
        EXPECT_EQ(list.ShowList(false, true), 0) << "refused while the slide runs";
        EXPECT_EQ(pane.GetMyStatus()->GetGameCode(), CRZFriendListPane::kPortalGameCode);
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
        pane.ShowFriendList(true, true);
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
            auto* made = CSkinCtrl::CreateFromTemplate(pane, std::make_unique<CRZFriendListPane>(&pane), u"friendlist");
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
        pane.ShowFriendList(true, false);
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
                auto* image = dynamic_cast<CSkinAniImageCtrl*>(pane.FindChild(name));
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
    LogIn();
    OnList([&](CRZMainPane& pane, CRZFriendListPane& list) {
        pane.ShowFriendList(true, false);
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

} // namespace
