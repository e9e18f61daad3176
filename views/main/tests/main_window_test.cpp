// The login window and the main window end to end: the real views on the headless
// display, the frame threads of the shell, and the stand-in core's demo world.
#include "client/client.h"
#include "core/test_controls.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "shell/local_settings.h"
#include "shell/message_box.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/tests/frame_test_support.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "stream/records/user_records.h"
#include "stream/stream_writer.h"
#include "testing/test_support.h"
#include "views/main/login_view.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/main_view.h"
#include "views/main/main_window.h"
#include "views/main/my_status_ctrl.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace mainwindowtest;

TEST_F(MainWindowTest, LogInChangeStatusLogOutAndLogInAgain)
{
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    Start();
    ASSERT_NE(MainView(), nullptr);
    EXPECT_TRUE(MainLook().loginShown) << "logged out, the main window offers the login";

    ASSERT_NE(WaitForLogin(), nullptr) << "the login window opens by itself after start-up";
    m_display.AdvanceTime(500);
    Settle();
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "login_window.png"));
    SubmitLogin(kDemoId, u"wrong");
    EXPECT_EQ(AnswerBox(), "입력하신 아이디 또는 비밀번호가 정확하지 않습니다.\n확인 후 다시 시도해주세요");
    EXPECT_NE(LoginView(), nullptr) << "a refused login keeps the window open";
    EXPECT_FALSE(zqcore::IsAuthenticated());

    SubmitLogin(kDemoId, kDemoPassword);
    EXPECT_EQ(LoginView(), nullptr) << "the main view closed the login window";
    EXPECT_TRUE(zqcore::IsMessengerOnline());
    Look look = MainLook();
    EXPECT_EQ(look.nickname, "데모");
    EXPECT_EQ(look.status, "(온라인)");
    EXPECT_TRUE(look.playShown);
    EXPECT_FALSE(look.loginShown);
    EXPECT_EQ(MainView()->GetViewState(), 10u);
    ASSERT_TRUE(os::IsWindowVisible(MainWindow()));
    // Five seconds after the login the pane counts the friends online.
    m_display.AdvanceTime(5100);
    Settle();
    uint32_t online = 0;
    OnMain([&] { online = MainView()->GetPane()->GetOnlineCount(); });
    EXPECT_EQ(online, 4u);
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "main_window_logged_in.png"));

    // The status goes to the core and comes back from it.
    PostCommand(RZCMD_STATUS_BUSY);
    EXPECT_EQ(CRZClient::GetInstance().GetMyStatus(), 11u);
    EXPECT_EQ(MainLook().status, "(바쁨)");
    PostCommand(RZCMD_STATUS_ONLINE);
    EXPECT_EQ(MainLook().status, "(온라인)");

    PostCommand(RZCMD_LOGOUT);
    EXPECT_FALSE(zqcore::IsAuthenticated());
    look = MainLook();
    EXPECT_TRUE(look.loginShown);
    EXPECT_FALSE(look.listShown) << "logged out, the friend list is closed";
    EXPECT_EQ(MainView()->GetViewState(), 14u);

    PostCommand(RZCMD_LOGIN);
    SubmitLogin(kDemoId, kDemoPassword);
    EXPECT_EQ(LoginView(), nullptr);
    EXPECT_EQ(MainLook().nickname, "데모");
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u) << "every core buffer went back";
}

TEST_F(MainWindowTest, TheTrayIconHidesAndBringsBackTheMainWindow)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    const os::WindowId view = MainView()->GetHandle();
    std::vector<os::TrayIcon> icons = m_display.TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].window, view);
    ASSERT_NE(icons[0].icon, nullptr);

    // The close button hides the window to the tray (after its hide animation).
    OnMain([&] {
        CRZMainPane* pane = MainView()->GetPane();
        pane->OnNotify(kSkinNotifyClicked, pane->FindChild(u"btn_close"), 0);
    });
    for (int i = 0; i < 20 && os::IsWindowVisible(MainWindow()); ++i) {
        m_display.AdvanceTime(50);
        Settle();
    }
    EXPECT_FALSE(os::IsWindowVisible(MainWindow()));

    ASSERT_TRUE(m_display.TrayMouse(view, kTrayIconUid, os::kMsgLButtonDblClk));
    for (int i = 0; i < 20 && !os::IsWindowVisible(MainWindow()); ++i) {
        m_display.AdvanceTime(50);
        Settle();
    }
    EXPECT_TRUE(os::IsWindowVisible(MainWindow()));
    m_display.AdvanceTime(500); // the show animation ends (a hide waits for it)
    Settle();

    // Escape (on the view, whose pane has the keys) hides it again; the tray shows the own
    // status and blinks only in its modes.
    os::Post(view, os::kMsgKeyDown, os::kVkEscape, 1);
    for (int i = 0; i < 20 && os::IsWindowVisible(MainWindow()); ++i) {
        m_display.AdvanceTime(50);
        Settle();
    }
    EXPECT_FALSE(os::IsWindowVisible(MainWindow()));
    OnMain([&] {
        CRZMainPane* pane = MainView()->GetPane();
        EXPECT_EQ(pane->GetTrayIconId(), static_cast<uint32_t>(kTrayIconOnline));
        pane->StartTrayAnimation(4);
        EXPECT_FALSE(pane->IsTrayAnimating()) << "mode 4 is not one of the four";
        pane->StartTrayAnimation(-1);
        EXPECT_FALSE(pane->IsTrayAnimating());
        pane->StartTrayAnimation(2);
        EXPECT_TRUE(pane->IsTrayAnimating());
    });
    m_display.AdvanceTime(200 * 16);
    Settle();
    OnMain([&] {
        CRZMainPane* pane = MainView()->GetPane();
        EXPECT_FALSE(pane->IsTrayAnimating());
        EXPECT_EQ(pane->GetTrayIconId(), static_cast<uint32_t>(kTrayIconOnline));
    });
}

// A command acts only on a payload it can read whole: no ticket, a ticket whose slot has
// been reused, and a cut record all leave the friend alone.
TEST_F(MainWindowTest, CommandsActOnlyOnPayloadsTheyCanRead)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);

    CRZFriendInfoRecord friendRecord;
    friendRecord.m_key.m_word3 = 0x10000;
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    friendRecord.Serialize(stream);
    writer.WriteU32(0); // from: no group
    writer.WriteU32(2); // to
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    const uint32_t size = stream.GetTotalSize();

    const auto adds = [] {
        size_t n = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            n += request.code == 0x4007 ? 1 : 0; // add a friend to a group
        return n;
    };
    PostCommand(RZCMD_FRIEND_MOVE, 0);
    const uint32_t stale = CRZMessagePool::GetInstance().StoreTicket(frame, size);
    for (uint32_t i = 0; i < CRZMessagePool::kSlotCount; ++i)
        CRZMessagePool::GetInstance().StoreTicket("x", 1);
    PostCommand(RZCMD_FRIEND_MOVE, static_cast<os::LParam>(stale));
    std::vector<uint8_t> cut(frame, frame + size);
    cut.resize(size / 2);
    PostCommand(RZCMD_FRIEND_MOVE,
        static_cast<os::LParam>(
            CRZMessagePool::GetInstance().StoreTicket(cut.data(), static_cast<uint32_t>(cut.size()))));
    EXPECT_EQ(adds(), 0u) << "no request reached the core";

    Manager().PostMainCommand(RZCMD_FRIEND_MOVE, { frame, size });
    Settle();
    EXPECT_EQ(adds(), 1u) << "the whole payload adds the friend to the group";
}

} // namespace

namespace {

// The own line: the status text and badge, the name's width, and the character button
// that shows only when the game holds more than one of the user's characters.
TEST_F(MainWindowTest, TheMyStatusLineShowsStatusNameAndCharacters)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    OnMain([&] {
        CRZMyStatusCtrl* line = MainView()->GetPane()->GetMyStatus();
        ASSERT_NE(line, nullptr);
        struct Case {
            uint32_t status;
            const char* text;
            bool badge;
        };
        for (const Case& c : { Case { 0, "()", false }, Case { 10, "(온라인)", false }, Case { 11, "(바쁨)", true },
                 Case { 12, "(자리비움)", true }, Case { 13, "(오프라인)", true }, Case { 14, "(오프라인)", true } }) {
            line->SetStatus(c.status);
            EXPECT_EQ(TextOf(line, u"txt_status"), c.text) << c.status;
            EXPECT_EQ(line->GetBadge() != nullptr, c.badge) << c.status;
        }

        CSkinCtrl* name = line->FindChild(u"txt_nickname");
        line->SetNickname(u"가");
        const int32_t narrow = name->GetRect().width;
        EXPECT_GT(narrow, 1);
        EXPECT_LT(narrow, 30);
        line->SetNickname(u"아주아주아주아주아주아주아주긴이름입니다");
        EXPECT_EQ(name->RightAnchor().GetValue() - name->LeftAnchor().GetValue(), CRZMyStatusCtrl::kNicknameMaxWidth);

        constexpr uint32_t kLegend = 0x1200B; // two characters in the demo world
        constexpr uint32_t kFarm = 0x12101; // one
        line->SetGame(kLegend, 1);
        EXPECT_TRUE(line->FindChild(u"btn_character")->GetFlags() & kSkinVisible);
        line->SetGame(kFarm, 1);
        EXPECT_FALSE(line->FindChild(u"btn_character")->GetFlags() & kSkinVisible);
    });
}

// The login window's two choices hang together, and what the user chose is kept even
// when the login fails: the password only sealed and only for the automatic login.
TEST_F(MainWindowTest, TheLoginChoicesAreKeptWhateverTheResult)
{
    Start();
    CRZLoginView* view = WaitForLogin();
    ASSERT_NE(view, nullptr);
    os::RunOnOwnerThread(view->GetHandle(), [&] {
        CRZLoginPane* pane = view->GetPane();
        auto* saveId = dynamic_cast<CSkinCheckCtrl*>(pane->FindChild(u"chk_save_id"));
        auto* autoLogin = dynamic_cast<CSkinCheckCtrl*>(pane->FindChild(u"chk_auto_login"));
        autoLogin->SetCheck(1, 0);
        pane->OnNotify(kSkinNotifyValueChanged, autoLogin, 1);
        EXPECT_TRUE(saveId->GetCheck()) << "the automatic login saves the id";
        saveId->SetCheck(0, 0);
        pane->OnNotify(kSkinNotifyValueChanged, saveId, 0);
        EXPECT_FALSE(autoLogin->GetCheck()) << "no saved id, no automatic login";
        autoLogin->SetCheck(1, 0);
        pane->OnNotify(kSkinNotifyValueChanged, autoLogin, 1);
    });
    SubmitLogin(kDemoId, u"wrong");
    EXPECT_NE(AnswerBox(), "<no box>");
    EXPECT_TRUE(GetOptionFlag(kOptionAutoLogin));
    EXPECT_EQ(GetLocalFlag(0), 1u);
    std::u16string id;
    std::u16string password;
    GetLocalString(id, kLocalStringLoginId);
    GetLocalString(password, kLocalStringPassword);
    EXPECT_EQ(id, kDemoId);
    EXPECT_EQ(password, u"wrong");
}

// With the automatic login chosen, the login window that opens after start-up logs in by
// itself and hands over to the main window; one the user opens waits for him.
TEST_F(MainWindowTest, TheAutomaticLoginNeedsNoUserOnlyAfterStartUp)
{
    SetOptionFlag(kOptionAutoLogin, 1);
    SetLocalFlag(0, 1);
    SetLocalString(kLocalStringLoginId, kDemoId);
    SetLocalString(kLocalStringPassword, kDemoPassword);
    Start();
    for (int i = 0; i < 20 && !zqcore::IsMessengerOnline(); ++i) {
        m_display.AdvanceTime(100);
        Settle();
    }
    EXPECT_TRUE(zqcore::IsMessengerOnline());
    EXPECT_EQ(LoginView(), nullptr) << "the login window closed after its login";
    EXPECT_EQ(MainLook().nickname, "데모");
    EXPECT_TRUE(os::IsWindowVisible(MainWindow()));

    PostCommand(RZCMD_LOGOUT);
    Manager().OpenLogin(0);
    CRZLoginView* view = WaitForLogin();
    ASSERT_NE(view, nullptr);
    m_display.AdvanceTime(500);
    Settle();
    EXPECT_NE(LoginView(), nullptr) << "a login window the user opened waits for him";
    EXPECT_FALSE(zqcore::IsAuthenticated());
}

} // namespace
