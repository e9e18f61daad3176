// The pickers: their checkable friend trees against a scripted friend list, and the four
// dialogs end to end on the headless display against the demo world, opened through the
// window manager as the program's windows open them.
#include "core/test_controls.h"
#include "os/text/encoding.h"
#include "os/ui/window.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/guild_requests.h"
#include "shell/frames.h"
#include "shell/shell_services.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu_view.h"
#include "stream/records/category_records.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/main/extra_view.h"
#include "views/main/friend_tree_items.h"
#include "views/main/list_items.h"
#include "views/main/pick_items.h"
#include "views/main/picker_panes.h"
#include "views/main/tests/main_window_fixture.h"

#include <chrono>
#include <filesystem>
#include <future>

namespace {

using namespace mainwindowtest;

constexpr uint32_t kLegend = 0x1200B;
constexpr uint32_t kFarm = 0x12101;
// Guilds (it has a launcher code), servers, and one character of the demo account.
constexpr uint32_t kRacing = 0x17005;
constexpr uint32_t kRacingLauncher = 0x10000003;

CRZFriendInfoRecord Friend(
    const char16_t* name, uint32_t status, uint32_t flags = 0, uint32_t ownerGame = kRZHomePortalGameCode)
{
    static uint64_t serial = 500;
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_nickname, name);
    RZCopyWide(record.m_loginId, name);
    record.m_status = status;
    record.m_serial = CRZSerial64::FromValue(++serial);
    record.m_key.m_serial = record.m_serial;
    record.m_key.m_ownerGameCode = ownerGame;
    record.m_key.m_gameCode = kRZHomePortalGameCode;
    record.m_stateFlags = flags;
    return record;
}

CRZCategoryFriendsRecord Category(uint32_t id, const char16_t* name, std::vector<CRZFriendInfoRecord> friends,
    uint32_t ownerGame = kRZHomePortalGameCode)
{
    CRZCategoryFriendsRecord category;
    category.m_categoryId = id;
    RZCopyWide(category.m_name, name);
    category.m_ownerGameCode = ownerGame;
    category.m_friends = std::move(friends);
    return category;
}

// The tree as the user reads it: "title (count)", then "  name second-text" per line.
std::vector<std::string> TreeOf(CSkinStackCtrl* stack)
{
    std::vector<std::string> lines;
    for (size_t g = 0; stack && g < stack->GetItemCount(); ++g) {
        auto* group = dynamic_cast<CRZPickHeaderCtrl*>(stack->GetItem(g));
        if (!group)
            continue;
        lines.push_back(os::Utf16ToUtf8(group->GetTitle() + u" " + group->GetCountText()));
        for (size_t i = 0; i < group->GetItemCount(); ++i)
            lines.push_back("  " + os::Utf16ToUtf8(group->GetItem(i)->GetItemName() + group->GetItem(i)->GetStatus()));
    }
    return lines;
}

class PickersTest : public MainWindowTest {
protected:
    void LogIn(const std::function<void(RZWorld&)>& change = {})
    {
        if (change) {
            RZWorld world = zqcore::GetWorld();
            change(world);
            zqcore::SetWorld(world);
        }
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        m_display.AdvanceTime(600);
        Settle();
    }

    // Opens a dialog from the main window's thread, as its windows do; the answer arrives
    // in `answer` once it closes.
    void Open(std::function<int()> ask)
    {
        auto answer = std::make_shared<std::promise<int>>();
        m_answer = answer->get_future();
        os::PostToOwnerThread(MainView()->GetHandle(), [answer, ask] { answer->set_value(ask()); });
        ASSERT_TRUE(AdvanceUntil([&] { return Pane() != nullptr; }, 2'500));
        // The pane fades in.
        m_display.AdvanceTime(500);
        Settle();
    }
    // Read under the registry's lock: a closing dialog's frame may end meanwhile.
    os::WindowId DialogWindow()
    {
        const std::vector<os::WindowId> windows = CRZFrameRegistry::GetInstance().WindowsOf(kExtraFrames);
        return windows.empty() ? 0 : windows.front();
    }
    CSkinPane* Pane()
    {
        const std::vector<CRZFrame*> frames = Manager().FramesOf(kExtraFrames);
        if (frames.empty())
            return nullptr;
        CSkinPane* pane = nullptr;
        os::RunOnOwnerThread(frames.front()->GetHandle(), [&] {
            if (auto* view = dynamic_cast<CRZExtraView*>(static_cast<CRZExtraFrame*>(frames.front())->GetView()))
                pane = view->GetPane();
        });
        return pane;
    }
    template <class P> void OnPane(const std::function<void(P&)>& work)
    {
        auto* pane = dynamic_cast<P*>(Pane());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(os::RunOnOwnerThread(DialogWindow(), [&] { work(*pane); }));
    }
    // A click on the middle of the pane's control (a path "a.b"), through the screen.
    void ClickOn(const char16_t* path)
    {
        os::Point at {};
        os::WindowId view = 0;
        const os::WindowId dialog = DialogWindow();
        ASSERT_NE(dialog, 0u);
        OnPane<CSkinPane>([&](CSkinPane& pane) {
            CSkinCtrl* control = &pane;
            std::u16string_view rest = path;
            while (control && !rest.empty()) {
                const size_t dot = std::min(rest.find(u'.'), rest.size());
                control = control->FindChild(rest.substr(0, dot));
                rest.remove_prefix(std::min(dot + 1, rest.size()));
            }
            ASSERT_NE(control, nullptr) << os::Utf16ToUtf8(path);
            const CSkinRect r = control->GetRect();
            at = os::ClientToScreen(pane.GetHost()->GetWindowHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
            view = pane.GetHost()->GetWindowHandle();
        });
        EXPECT_EQ(os::WindowFromPoint(at), view) << os::Utf16ToUtf8(path) << " is under another window";
        m_display.Click(at);
        m_display.AdvanceTime(1000);
        Settle();
    }
    void ClickLine(CSkinStackCtrl* (*stackOf)(CSkinPane&), const char16_t* name)
    {
        os::Point at {};
        OnPane<CSkinPane>([&](CSkinPane& pane) {
            CSkinStackCtrl* stack = stackOf(pane);
            for (size_t g = 0; stack && g < stack->GetItemCount(); ++g)
                for (size_t i = 0; i < stack->GetItem(g)->GetItemCount(); ++i)
                    if (CSkinGroupItemCtrl* line = stack->GetItem(g)->GetItem(i); line->GetItemName() == name) {
                        const CSkinRect r = line->GetRect();
                        at = os::ClientToScreen(pane.GetHost()->GetWindowHandle(), { r.x + 40, r.y + r.height / 2 });
                    }
        });
        ASSERT_NE(at.x, 0) << os::Utf16ToUtf8(name);
        m_display.Click(at);
        m_display.AdvanceTime(1000);
        Settle();
    }
    // Waits for the dialog to go; its answer.
    int Answer()
    {
        for (int i = 0; i < 50 && DialogWindow(); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
        // The dialog's thread hands the answer over as it ends.
        if (m_answer.wait_for(zqtest::kHangCeiling) != std::future_status::ready)
            return kNoAnswer;
        return m_answer.get();
    }
    // Answers the open box with OK; its text once the dialog under it takes input again
    // (the box's thread ends a little after its window).
    std::string AnswerNotice()
    {
        const std::string text = AnswerBox();
        EXPECT_TRUE(AdvanceUntil([&] { return os::IsWindowEnabled(DialogWindow()); }, 1'000, 10));
        return text;
    }
    void SaveShot(const char* name)
    {
        std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
        EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / name));
    }

    static constexpr int kNoAnswer = -100;
    std::future<int> m_answer;
};

CSkinStackCtrl* FriendPickerStack(CSkinPane& pane)
{
    return static_cast<CRZSelectFriendPane&>(pane).GetStack();
}
CSkinStackCtrl* ReceiverFriendStack(CSkinPane& pane)
{
    return static_cast<CRZSelectReceiverPane&>(pane).GetFriendStack();
}
CSkinStackCtrl* ReceiverGuildStack(CSkinPane& pane)
{
    return static_cast<CRZSelectReceiverPane&>(pane).GetGuildStack();
}

// Who of a game key's friends each picker shows: the friend picker never shows a blocked
// friend in the default group, and online-only none at all; the receiver picker shows
// them. Groups of other game keys stay out; the default group comes first.
TEST_F(PickersTest, FriendTreesFollowTheFiltersOfTheirPicker)
{
    LogIn();
    auto reply = std::make_shared<CRZGetFriendListFunc>();
    reply->m_result = 1;
    reply->m_friends = { Friend(u"가람", 10), Friend(u"나래", 13), Friend(u"다솜", 10, kFriendBlocked),
        Friend(u"남의친구", 10, 0, kFarm) };
    reply->m_categories = { Category(3, u"가족",
                                { Friend(u"라온", 11), Friend(u"마루", 14, kFriendBlocked),
                                    Friend(u"바다", 12, kFriendBlocked | kFriendUnconfirmed) }),
        Category(4, u"농장 친구", { Friend(u"사랑", 10, 0, kFarm) }, kFarm) };
    struct Case {
        const char* what;
        RZPickFriendFilter filter;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        { "friend picker", { .onlineOnly = false, .dropBlocked = true },
            { "기본 친구 (2)", "  가람", "  나래", "가족 (3)", "  라온(바쁨)", "  바다(자리비움)(등록 대기중)(차단됨)",
                "  마루(차단됨)" } },
        { "friend picker, online only", { .onlineOnly = true, .dropBlocked = true },
            { "기본 친구 (1)", "  가람", "가족 (1)", "  라온(바쁨)" } },
        { "receiver picker", { .onlineOnly = false, .dropBlocked = false },
            { "기본 친구 (3)", "  가람", "  다솜(차단됨)", "  나래", "가족 (3)", "  라온(바쁨)",
                "  바다(자리비움)(등록 대기중)(차단됨)", "  마루(차단됨)" } },
        { "receiver picker, online only", { .onlineOnly = true, .dropBlocked = false },
            { "기본 친구 (2)", "  가람", "  다솜(차단됨)", "가족 (2)", "  라온(바쁨)",
                "  바다(자리비움)(등록 대기중)(차단됨)" } },
        { "friend picker, the chat's members left out",
            { .onlineOnly = false,
                .dropBlocked = true,
                .leaveOut = { reply->m_friends[0].GetSerial(), reply->m_categories[0].m_friends[0].GetSerial() } },
            { "기본 친구 (1)", "  나래", "가족 (2)", "  바다(자리비움)(등록 대기중)(차단됨)", "  마루(차단됨)" } },
    };
    OnMain([&] {
        CSkinStackCtrl stack;
        ASSERT_EQ(stack.CreateAt(0, 0, 200, 10), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            zqcore::Script(CRZGetFriendListFunc::kCode, { .reply = reply, .times = 1 });
            FillPickFriendTree(stack, kRZHomePortalGameCode, 0, c.filter);
            EXPECT_EQ(TreeOf(&stack), c.tree);
        }
        stack.Destroy();
    });
}

// The friend picker: the checked friends, group by group, go to the caller on OK; a group's
// box checks its friends, and a friend unchecked clears his group's box.
TEST_F(PickersTest, FriendPickerHandsTheCheckedFriendsBack)
{
    LogIn();
    std::vector<CRZFriendInfoRecord> picked(1);
    Open([&] {
        return Manager().AskSelectFriend(kRZHomePortalGameCode, 1, true, MainWindow(),
            [&](std::vector<CRZFriendInfoRecord> chosen) { picked = std::move(chosen); });
    });
    OnPane<CRZSelectFriendPane>([&](CRZSelectFriendPane& pane) {
        EXPECT_EQ(TextOf(&pane, u"txt_gamename"), "젤보");
        const CSkinRect name = pane.FindChild(u"txt_gamename")->GetRect();
        EXPECT_LT(name.width, 60) << "as wide as the name and 2 pixels";
        EXPECT_EQ(TreeOf(pane.GetStack()),
            (std::vector<std::string> {
                "게임 친구 (2)", "  서연(바쁨)", "  지우", "친구 (2)", "  민수(자리비움)", "  하늘" }))
            << "online only: 도현 is offline";
    });
    ClickLine(FriendPickerStack, u"하늘");
    ClickLine(FriendPickerStack, u"서연");
    // The first group's box checks both its friends; 지우 unchecked again clears the box.
    OnPane<CRZSelectFriendPane>([&](CRZSelectFriendPane& pane) {
        CSkinGroupCtrl* games = pane.GetStack()->GetItem(0);
        games->SetCheck(SkinCheck::Checked);
        games->Notify(kSkinNotifyValueChanged, 1);
        EXPECT_EQ(games->GetItem(0)->GetCheck() + games->GetItem(1)->GetCheck(), 2);
    });
    ClickLine(FriendPickerStack, u"지우");
    OnPane<CRZSelectFriendPane>([&](CRZSelectFriendPane& pane) {
        EXPECT_EQ(pane.GetStack()->GetItem(0)->GetCheck(), 0);
        EXPECT_EQ(pane.GetStack()->GetItem(0)->GetItem(0)->GetCheck(), 1) << "서연 stays checked";
    });
    SaveShot("selectfriend_pane_checked.png");
    ClickOn(u"btn_ok");
    EXPECT_EQ(Answer(), 1);
    std::vector<std::string> names;
    for (const CRZFriendInfoRecord& f : picked)
        names.push_back(os::Utf16ToUtf8(RZWideString(f.m_nickname)));
    EXPECT_EQ(names, (std::vector<std::string> { "서연", "하늘" })) << "group by group, in the tree's order";

    // Cancel leaves the caller's list alone.
    Open([&] {
        return Manager().AskSelectFriend(kRZHomePortalGameCode, 1, false, MainWindow(),
            [&](std::vector<CRZFriendInfoRecord> chosen) { picked = std::move(chosen); });
    });
    OnPane<CRZSelectFriendPane>(
        [&](CRZSelectFriendPane& pane) { EXPECT_EQ(TreeOf(pane.GetStack()).size(), 7u) << "every friend, 도현 too"; });
    ClickOn(u"btn_cancel");
    EXPECT_EQ(Answer(), 0) << "the window manager reads -1 as not confirmed";
    EXPECT_EQ(picked.size(), 2u);

    // Asked for a chat with 하늘, the picker does not offer her.
    const RZWorld world = zqcore::GetWorld();
    const auto haneul = std::find_if(world.m_friends.begin(), world.m_friends.end(),
        [](const RZWorldFriend& f) { return f.m_loginId == u"haneul"; });
    ASSERT_NE(haneul, world.m_friends.end());
    Open([&] {
        return Manager().AskSelectFriend(
            kRZHomePortalGameCode, 1, true, MainWindow(), {}, { world.m_serial, haneul->m_serial });
    });
    OnPane<CRZSelectFriendPane>([&](CRZSelectFriendPane& pane) {
        EXPECT_EQ(TreeOf(pane.GetStack()),
            (std::vector<std::string> { "게임 친구 (2)", "  서연(바쁨)", "  지우", "친구 (1)", "  민수(자리비움)" }));
    });
    ClickOn(u"btn_cancel");
    EXPECT_EQ(Answer(), 0);
}

// The receiver picker's list: the caller's first ten texts, sorted; at most ten; a text
// already listed is not added twice; the checked ones and all can be deleted; OK hands the
// list back in its order.
TEST_F(PickersTest, ReceiverPickerKeepsTenReceiversAtMost)
{
    LogIn();
    std::vector<std::u16string> receivers;
    for (int i = 12; i >= 1; --i)
        receivers.push_back(os::Format(u"친구%02d", i));
    Open([&] {
        return Manager().AskSelectReceivers(kRZHomePortalGameCode, 1, false, receivers, MainWindow(),
            [&](std::vector<std::u16string> listed) { receivers = std::move(listed); });
    });
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        const std::vector<std::u16string> listed = pane.GetReceivers();
        ASSERT_EQ(listed.size(), 10u);
        EXPECT_EQ(listed.front(), u"친구03");
        EXPECT_EQ(listed.back(), u"친구12");
        EXPECT_EQ(receivers.size(), 12u) << "the caller's list stays as it is until OK";
        EXPECT_FALSE(Shown(&pane, u"txt_servername")) << "the portal has no servers";
        EXPECT_EQ(pane.FindChild(u"edit_nickname")->GetRect().x, pane.GetRect().x + 26);
        EXPECT_EQ(os::Utf16ToUtf8([&] {
            std::u16string text;
            pane.GetHelpText()->GetText(text);
            return text;
        }()),
            "길드를 지원하지 않습니다.");
    });
    SaveShot("selectreceiver_pane_full.png");

    // Ten listed: both add buttons refuse with the box, and the list stays at ten.
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane&) {});
    ClickLine(ReceiverFriendStack, u"하늘");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        static_cast<CSkinEditCtrl*>(pane.FindChild(u"edit_nickname"))->SetText(u"새친구");
    });
    os::PostToOwnerThread(DialogWindow(), [this] {
        if (auto* pane = dynamic_cast<CRZSelectReceiverPane*>(Pane()))
            pane->AddFromInput();
    });
    Settle();
    EXPECT_EQ(AnswerNotice(), "10명까지만 선택 가능합니다.");
    os::PostToOwnerThread(DialogWindow(), [this] {
        if (auto* pane = dynamic_cast<CRZSelectReceiverPane*>(Pane()))
            pane->AddChecked();
    });
    Settle();
    EXPECT_EQ(AnswerNotice(), "10명까지만 선택 가능합니다.");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        EXPECT_EQ(pane.GetReceivers().size(), 10u);
        EXPECT_EQ(static_cast<CSkinEditCtrl*>(pane.FindChild(u"edit_nickname"))->GetText(), u"") << "emptied";
        // Two checked rows go; then a listed name typed again adds nothing and empties the edit.
        auto* list = pane.GetSelectedList();
        static_cast<CRZReceiverItemCtrl*>(list->GetItem(0))->SetCheck(SkinCheck::Checked);
        static_cast<CRZReceiverItemCtrl*>(list->GetItem(9))->SetCheck(SkinCheck::Checked);
    });
    ClickOn(u"btn_delete_selected");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        EXPECT_EQ(pane.GetReceivers().size(), 8u);
        auto* edit = static_cast<CSkinEditCtrl*>(pane.FindChild(u"edit_nickname"));
        edit->SetText(u"  친구05 ");
        pane.AddFromInput();
        EXPECT_EQ(pane.GetReceivers().size(), 8u);
        EXPECT_EQ(edit->GetText(), u"");
        edit->SetText(u"새친구");
        pane.AddFromInput();
        EXPECT_EQ(pane.GetReceivers().size(), 9u);
        EXPECT_EQ(pane.GetReceivers().back(), u"새친구");
        edit->SetText(u"   ");
        pane.AddFromInput();
        EXPECT_EQ(pane.GetReceivers().size(), 9u);
    });
    // The checked friend joins (the list sorts), and his box clears.
    ClickOn(u"btn_add_selected");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        const std::vector<std::u16string> listed = pane.GetReceivers();
        ASSERT_EQ(listed.size(), 10u);
        EXPECT_EQ(listed.back(), u"하늘");
        EXPECT_EQ(TreeOf(pane.GetFriendStack()).size(), 7u) << "two groups, five friends: offline ones too";
        for (size_t g = 0; g < 2; ++g)
            for (size_t i = 0; i < pane.GetFriendStack()->GetItem(g)->GetItemCount(); ++i)
                EXPECT_EQ(pane.GetFriendStack()->GetItem(g)->GetItem(i)->GetCheck(), 0);
    });
    ClickOn(u"btn_ok");
    EXPECT_EQ(Answer(), 1);
    ASSERT_EQ(receivers.size(), 10u);
    EXPECT_EQ(receivers.front(), u"새친구");

    Open([&] {
        return Manager().AskSelectReceivers(kRZHomePortalGameCode, 1, false, receivers, MainWindow(),
            [&](std::vector<std::u16string> listed) { receivers = std::move(listed); });
    });
    ClickOn(u"btn_delete_all");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) { EXPECT_TRUE(pane.GetReceivers().empty()); });
    ClickOn(u"btn_close");
    EXPECT_EQ(Answer(), 0);
    ASSERT_EQ(receivers.size(), 10u) << "a cancel leaves the caller's list as it was";
    EXPECT_EQ(receivers.front(), u"새친구");
}

// A game with guilds and servers: the guild tab waits for the guilds' online members and
// shows them once the core told them; typed names carry the server of the user's
// character.
TEST_F(PickersTest, ReceiverPickerGuildTabWaitsForTheGuildsAndNamesCarryTheServer)
{
    LogIn([](RZWorld& world) {
        world.m_guilds.push_back({ (uint64_t { kRacingLauncher } << 32) | 0x5005, kRacing, 1, u"speed", u"질주 클럽",
            { { u"jiwoo", 100004, u"지우", 10, kRacing }, { u"byeol", 200001, u"별빛", 10, kRacing } } });
    });
    std::vector<std::u16string> receivers;
    Open([&] {
        return Manager().AskSelectReceivers(kRacing, 1, false, receivers, MainWindow(),
            [&](std::vector<std::u16string> listed) { receivers = std::move(listed); });
    });
    const auto help = [](CRZSelectReceiverPane& pane) {
        std::u16string text;
        pane.GetHelpText()->GetText(text);
        return os::Utf16ToUtf8(text);
    };
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        EXPECT_EQ(TextOf(&pane, u"txt_servername"), "[해오름]");
        EXPECT_TRUE(pane.IsGuildRetryRunning());
        EXPECT_EQ(help(pane), "길드 정보를 가져오는 중..");
    });
    ClickOn(u"btn_tab_guild");
    // The core answers the watch; the next retry shows the guild.
    zqcore::WaitIdle();
    m_display.AdvanceTime(CRZSelectReceiverPane::kGuildRetryMs);
    Settle();
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        EXPECT_FALSE(pane.IsFriendTabActive());
        EXPECT_EQ(
            TreeOf(pane.GetGuildStack()), (std::vector<std::string> { "질주 클럽 (3)", "  데모", "  별빛", "  지우" }))
            << "every online member, the user too";
        EXPECT_FALSE(pane.IsGuildRetryRunning());
        EXPECT_FALSE(pane.GetHelpText()->GetFlags() & kSkinVisible);
        EXPECT_TRUE(Shown(&pane, u"content_guild_pane"));
        EXPECT_FALSE(Shown(&pane, u"content_friend_pane"));
    });
    ClickLine(ReceiverGuildStack, u"별빛");
    ClickOn(u"btn_add_selected");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        auto* edit = static_cast<CSkinEditCtrl*>(pane.FindChild(u"edit_nickname"));
        edit->SetText(u"레이서");
        pane.AddFromInput();
        EXPECT_EQ(pane.GetReceivers(), (std::vector<std::u16string> { u"별빛", u"[해오름]레이서" }));
        // Longer than the edit takes with its server: refused with the box, kept in the edit.
    });
    SaveShot("selectreceiver_pane_guild.png");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        static_cast<CSkinEditCtrl*>(pane.FindChild(u"edit_nickname"))->SetText(std::u16string(26, u'가'));
    });
    os::PostToOwnerThread(DialogWindow(), [this] {
        if (auto* pane = dynamic_cast<CRZSelectReceiverPane*>(Pane()))
            pane->AddFromInput();
    });
    Settle();
    EXPECT_EQ(AnswerNotice(), "닉네임을 정확히 입력해 주세요.");
    ClickOn(u"btn_tab_friend");
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        EXPECT_TRUE(pane.IsFriendTabActive());
        EXPECT_EQ(pane.GetReceivers().size(), 2u);
    });
    ClickOn(u"btn_cancel");
    EXPECT_EQ(Answer(), 0);
}

// No answer for the guild tab in ten seconds: the retries stop with the failure text.
TEST_F(PickersTest, ReceiverPickerGivesUpOnSilentGuilds)
{
    LogIn([](RZWorld& world) {
        world.m_guilds.push_back({ (uint64_t { kRacingLauncher } << 32) | 0x5005, kRacing, 1, u"speed", u"질주 클럽",
            { { u"byeol", 200001, u"별빛", 10, kRacing } } });
    });
    zqcore::Script(CRZMonitorGuildOnlineInfoExFunc::kCode, { .fail = true });
    zqcore::Script(CRZMonitorGuildOnlineInfoFunc::kCode, { .fail = true });
    std::vector<std::u16string> receivers;
    Open([&] {
        return Manager().AskSelectReceivers(kRacing, 1, false, receivers, MainWindow(),
            [&](std::vector<std::u16string> listed) { receivers = std::move(listed); });
    });
    for (int second = 0; second < 11; ++second) {
        m_display.AdvanceTime(CRZSelectReceiverPane::kGuildRetryMs);
        Settle();
    }
    OnPane<CRZSelectReceiverPane>([&](CRZSelectReceiverPane& pane) {
        std::u16string text;
        pane.GetHelpText()->GetText(text);
        EXPECT_EQ(os::Utf16ToUtf8(text), "길드 정보 획득 실패");
        EXPECT_FALSE(pane.IsGuildRetryRunning());
        EXPECT_EQ(pane.GetGuildStack()->GetItemCount(), 0u);
    });
    ClickOn(u"btn_close");
    EXPECT_EQ(Answer(), 0);
}

// The character picker: a game from its drop-down, then the character; without one the
// confirmation asks for it.
TEST_F(PickersTest, CharacterPickerTakesAGameAndOneOfItsCharacters)
{
    LogIn();
    CRZUserRefRecord chosen;
    Open([&] {
        return Manager().AskSelectCharacter(
            MainWindow(), [&](const CRZUserRefRecord& character) { chosen = character; });
    });
    const auto choose = [&](uint32_t menuId, const std::string& row) {
        ClickOn(menuId == CRZSelectMyCharacterPane::kGameMenu ? u"btn_down_game" : u"btn_down_character");
        CRZPopupMenuFrame* menu = CRZShellServices::GetInstance().GetPopupMenuFrame(1);
        ASSERT_NE(menu, nullptr);
        bool found = false;
        std::string rows;
        os::RunOnOwnerThread(menu->GetHandle(), [&] {
            // Drop-downs (ids above the root menus') show in the submenu pane.
            CSkinPopupMenu* pane = menu->GetView()->GetSubmenuPane();
            ASSERT_NE(pane, nullptr);
            for (CSkinMenuItemCtrl* item : pane->Items())
                rows += os::Utf16ToUtf8(item->GetText()) + ",";
            for (CSkinMenuItemCtrl* item : pane->Items())
                if (os::Utf16ToUtf8(item->GetText()) == row) {
                    item->Choose();
                    found = true;
                    break;
                }
        });
        ASSERT_TRUE(found) << row << " " << rows;
        m_display.AdvanceTime(CRZSelectMyCharacterPane::kPollMs);
        Settle();
        // The pointer leaves the buttons, which show their states again.
        OnPane<CRZSelectMyCharacterPane>([&](CRZSelectMyCharacterPane& pane) {
            const CSkinRect r = pane.FindChild(u"txt_caption")->GetRect();
            m_display.MouseMove(os::ClientToScreen(pane.GetHost()->GetWindowHandle(), { r.x + 2, r.y + 2 }));
        });
        Settle();
    };
    // What the dialog holds for its caller so far.
    const auto held = [&] {
        std::u16string nickname;
        OnPane<CRZSelectMyCharacterPane>([&](CRZSelectMyCharacterPane& pane) {
            if (const CRZUserRefRecord* record = pane.GetResultRecord())
                nickname = record->m_nickname;
        });
        return nickname;
    };
    const auto look = [&] {
        std::string text;
        int state = -1;
        OnPane<CRZSelectMyCharacterPane>([&](CRZSelectMyCharacterPane& pane) {
            text = TextOf(&pane, u"txt_game") + " / " + TextOf(&pane, u"txt_character");
            state = static_cast<CSkinButtonCtrl*>(pane.FindChild(u"btn_down_character"))->GetState();
        });
        return text + " / " + std::to_string(state);
    };

    ClickOn(u"btn_confirm");
    EXPECT_EQ(AnswerNotice(), "게임을 선택하세요.");
    ClickOn(u"btn_down_character");
    EXPECT_EQ(AnswerNotice(), "게임을 먼저 선택하세요.");

    choose(CRZSelectMyCharacterPane::kGameMenu, "별빛 레이싱");
    EXPECT_EQ(look(), "별빛 레이싱 / 별빛질주 / 0") << "one character: taken";
    EXPECT_EQ(held(), u"별빛질주");
    EXPECT_EQ(chosen.m_nickname[0], 0) << "the caller hears of it once confirmed";

    choose(CRZSelectMyCharacterPane::kGameMenu, "꼬마 요리사");
    EXPECT_EQ(look(), "꼬마 요리사 / 게임 아이디가 없습니다. / 0");
    EXPECT_EQ(held(), u"") << "emptied";
    ClickOn(u"btn_confirm");
    EXPECT_EQ(AnswerNotice(), "캐릭터를 선택하세요.");

    choose(CRZSelectMyCharacterPane::kGameMenu, "바람의 전설");
    EXPECT_EQ(look(), "바람의 전설 / 캐릭터를 선택하세요. / 1");
    SaveShot("selectmycharacter_pane.png");
    choose(CRZSelectMyCharacterPane::kCharacterMenu, "백호궁수");
    EXPECT_EQ(look().rfind("바람의 전설 / 백호궁수 / ", 0), 0u) << look();
    ClickOn(u"btn_confirm");
    EXPECT_EQ(Answer(), 1);
    EXPECT_EQ(std::u16string(chosen.m_nickname), u"백호궁수");
    EXPECT_EQ(std::u16string(chosen.m_loginId), u"demo");
    EXPECT_EQ(chosen.m_serial.GetLow(), kLegend);
    EXPECT_EQ(chosen.m_serial.GetHigh(), 2u);

    Open([&] {
        return Manager().AskSelectCharacter(
            MainWindow(), [&](const CRZUserRefRecord& character) { chosen = character; });
    });
    ClickOn(u"btn_close2");
    EXPECT_EQ(Answer(), 0) << "closed with 0";
    EXPECT_EQ(std::u16string(chosen.m_nickname), u"백호궁수") << "a close hands nothing back";
}

// The legend asks for one of its editions: the first answers 2, the second 1, and each
// hands back its server (the legend's first and second); other games have no server
// dialog.
TEST_F(PickersTest, ServerPickerAnswersTheEditionAndItsServer)
{
    LogIn();
    struct Edition {
        const char16_t* button;
        int answer;
        int32_t server;
    };
    for (const Edition& edition : { Edition { u"btn_edition1", 2, 1 }, Edition { u"btn_edition2", 1, 0x0B } }) {
        int32_t server = -1;
        Open(
            [&] { return Manager().AskSelectServer(kLegend, MainWindow(), [&](int32_t chosen) { server = chosen; }); });
        if (edition.answer == 2)
            SaveShot("selectserver_legend_pane.png");
        ClickOn(edition.button);
        EXPECT_EQ(Answer(), edition.answer);
        EXPECT_EQ(server, edition.server);
    }
    int32_t server = -1;
    Open([&] { return Manager().AskSelectServer(kLegend, MainWindow(), [&](int32_t chosen) { server = chosen; }); });
    ClickOn(u"btn_close");
    EXPECT_EQ(Answer(), -1);
    EXPECT_EQ(server, -1) << "no server chosen";

    // A game without a server dialog answers at once.
    auto answer = std::make_shared<std::promise<int>>();
    m_answer = answer->get_future();
    os::PostToOwnerThread(MainView()->GetHandle(),
        [this, answer] { answer->set_value(Manager().AskSelectServer(kRacing, MainWindow())); });
    EXPECT_EQ(Answer(), -1);
}

} // namespace
