// The login window and the main window end to end: the real views on the headless
// display, the frame threads of the shell, and the stand-in core's demo world.
#include "client/client.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/geometry.h"
#include "os/gfx/graphics.h"
#include "os/shell/file_dialog.h"
#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/helpers.h"
#include "platform/install_locations.h"
#include "portal/hot_clip_manager.h"
#include "portal/portal_services.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/game_log.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/session_requests.h"
#include "shell/frames.h"
#include "shell/local_settings.h"
#include "shell/message_box.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/shell_services.h"
#include "shell/tests/frame_test_support.h"
#include "shell/url_table.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/user_records.h"
#include "stream/stream_writer.h"
#include "stream/wide_text.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/main/login_view.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/main_view.h"
#include "views/main/main_window.h"
#include "views/main/my_status_ctrl.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

namespace {

using namespace mainwindowtest;

// The online count as a person sees it: the digits shown, and whether the mark before
// them shows in colour (its middle pixel on the screen, neither white nor grey).
struct OnlineFigures {
    std::string digits;
    bool markInColour { false };
};

TEST_F(MainWindowTest, LogInChangeStatusLogOutAndLogInAgain)
{
    const auto onlineFigures = [this] {
        OnlineFigures figures;
        os::Point middle;
        OnMain([&] {
            CRZMainPane* pane = MainView()->GetPane();
            for (const char16_t* name : CRZMainPane::kCountDigits)
                if (auto* image = pane->FindChild<CSkinAniImageCtrl>(name); image && image->IsShown())
                    figures.digits += static_cast<char>('0' + image->GetCurrentFrame());
            const CSkinRect mark = pane->FindChild(u"img_on")->GetRect();
            middle = os::ClientToScreen(
                pane->GetHost()->GetWindowHandle(), { mark.x + mark.width / 2, mark.y + mark.height / 2 });
        });
        const uint32_t pixel = m_display.Snapshot().PixelAt(middle.x, middle.y);
        const int red = os::RedOf(pixel), green = os::GreenOf(pixel), blue = os::BlueOf(pixel);
        figures.markInColour = std::max({ red, green, blue }) - std::min({ red, green, blue }) > 40;
        return figures;
    };

    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    Start();
    ASSERT_NE(MainView(), nullptr);
    EXPECT_TRUE(MainLook().loginShown) << "logged out, the main window offers the login";

    ASSERT_NE(WaitForLogin(), nullptr) << "the login window opens by itself after start-up";
    EXPECT_FALSE(os::IsWindowVisible(MainWindow())) << "the login window has the main window";
    EXPECT_FALSE(os::IsWindowEnabled(MainWindow()));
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
    EXPECT_TRUE(os::IsWindowEnabled(MainWindow()));
    // Five seconds after the login the pane counts the friends online.
    m_display.AdvanceTime(5100);
    Settle();
    uint32_t online = 0;
    OnMain([&] { online = MainView()->GetPane()->GetOnlineCount(); });
    EXPECT_EQ(online, 4u);
    OnlineFigures figures = onlineFigures();
    EXPECT_EQ(figures.digits, "004");
    EXPECT_TRUE(figures.markInColour);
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
    ASSERT_TRUE(os::IsWindowVisible(MainWindow()));
    figures = onlineFigures();
    EXPECT_EQ(figures.digits, "") << "logged out nobody is counted";
    EXPECT_FALSE(figures.markInColour) << "nor does the online mark show";
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "main_window_logged_out.png"));

    PostCommand(RZCMD_LOGIN);
    SubmitLogin(kDemoId, kDemoPassword);
    EXPECT_EQ(LoginView(), nullptr);
    EXPECT_EQ(MainLook().nickname, "데모");
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u) << "every core buffer went back";
}

// The settings asked for while the login window is open come up once it has gone, on the
// main view's thread, without holding that thread up meanwhile.
TEST_F(MainWindowTest, SettingsAskedWhileTheLoginWindowIsOpenComeUpOnceItHasGone)
{
    Start();
    ASSERT_NE(WaitForLogin(), nullptr);
    const os::WindowId login = Manager().GetLoginFrame()->GetHandle();
    PostCommand(RZCMD_SETTINGS, 2);
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (!Manager().GetConfigFrame() && std::chrono::steady_clock::now() < limit)
        Settle();
    CRZConfigFrame* settings = Manager().GetConfigFrame();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(os::IsWindow(login));
    EXPECT_EQ(LoginView(), nullptr);
    os::Post(settings->GetHandle(), os::kMsgClose);
    Settle();
}

TEST_F(MainWindowTest, TheNoticePanelShowsTheLoginPromptThenTheNoticesOfTheChosenGame)
{
    CRZInfoPanelEntry notice;
    notice.iconType = 1;
    notice.text = u"이번 주말 접속 이벤트: 출석하고 선물 받아 가세요!";
    notice.link = u"http://www.zelvo.invalid/event/weekend";
    CRZInfoPanelEntry update = notice;
    update.iconType = 2;
    update.text = u"젤보퀼 새 버전이 나왔습니다";
    RZInfoPanelCategories categories { { kRZHomePortalGameCode, { notice, update } } };
    m_notices.ReplaceEntries(categories);
    const auto shown = [this] {
        std::u16string text;
        OnMain([&] {
            if (auto* panel = MainView()->GetPane()->FindChild<CRZInfoPanelCtrl>(u"txt_panel"))
                text = panel->GetShownEntry().text;
        });
        return os::Utf16ToUtf8(text);
    };

    Start();
    ASSERT_NE(WaitForLogin(), nullptr);
    m_display.AdvanceTime(1000);
    Settle();
    EXPECT_EQ(shown(), "로그인을 해 주세요.") << "logged out, the panel asks for the login";

    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    // The login prompt leaves the rotation: the portal's notices take turns.
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        m_display.AdvanceTime(CRZInfoPanelCtrl::kRotationMs);
        Settle();
        seen.insert(shown());
    }
    EXPECT_EQ(seen, (std::set<std::string> { os::Utf16ToUtf8(notice.text), os::Utf16ToUtf8(update.text) }));
    for (int i = 0; i < 2 && shown() != os::Utf16ToUtf8(notice.text); ++i) {
        m_display.AdvanceTime(CRZInfoPanelCtrl::kRotationMs);
        Settle();
    }
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "main_window_notice_panel.png"));
    EXPECT_EQ(Exit(), 2);
}

// One click on the tray icon opens its menu once the double-click time is over; a second
// click that the busy screen has not handed over by then still makes a double click.
TEST_F(MainWindowTest, ATrayClickWaitsForASecondClickTheScreenStillHolds)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    const os::WindowId view = MainView()->GetHandle();
    ClickTrayIcon();
    m_display.SetInputPending(true);
    m_display.AdvanceTime(900);
    Settle();
    EXPECT_FALSE(TrayMenuShown()) << "the screen still holds input: no decision yet";
    ASSERT_TRUE(m_display.TrayMouse(view, kTrayIconUid, os::kMsgLButtonDblClk));
    m_display.SetInputPending(false);
    m_display.AdvanceTime(2000);
    Settle();
    EXPECT_FALSE(TrayMenuShown()) << "a double click opens no menu";

    ClickTrayIcon();
    m_display.AdvanceTime(600);
    Settle();
    EXPECT_TRUE(TrayMenuShown()) << "one click opens the menu";
    CRZShellServices::GetInstance().HidePopupMenus();
    Settle();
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

// On a desktop without a system tray, the close button and Escape minimise the main window
// (its taskbar entry brings it back), where they would hide it to a tray nobody shows.
TEST_F(MainWindowTest, WithoutATrayTheMainWindowIsMinimisedInsteadOfHidden)
{
    m_display.SetHasTray(false);
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    const os::WindowId view = MainView()->GetHandle();
    const auto minimisedAfterTheFade = [&] {
        for (int i = 0; i < 20 && !os::IsMinimized(MainWindow()); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
        return os::IsMinimized(MainWindow()) && os::IsWindowVisible(MainWindow());
    };

    OnMain([&] {
        CRZMainPane* pane = MainView()->GetPane();
        pane->OnNotify(kSkinNotifyClicked, pane->FindChild(u"btn_close"), 0);
    });
    EXPECT_TRUE(minimisedAfterTheFade()) << "the close button";

    ASSERT_TRUE(os::ShowWindow(MainWindow(), os::ShowCommand::Restore));
    m_display.AdvanceTime(500); // the show animation ends (a hide waits for it)
    Settle();
    os::Post(view, os::kMsgKeyDown, os::kVkEscape, 1);
    EXPECT_TRUE(minimisedAfterTheFade()) << "Escape";
}

// A command acts only on a payload it can read whole: no ticket, a ticket whose slot has
// been reused, and a cut record all leave the friend alone.
TEST_F(MainWindowTest, CommandsActOnlyOnPayloadsTheyCanRead)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);

    CRZFriendInfoRecord friendRecord;
    friendRecord.m_key.m_gameCode = kRZHomePortalGameCode;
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

    CRZShellServices::GetInstance().PostMainCommand(RZCMD_FRIEND_MOVE, { frame, size });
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
        auto* saveId = pane->FindChild<CSkinCheckCtrl>(u"chk_save_id");
        auto* autoLogin = pane->FindChild<CSkinCheckCtrl>(u"chk_auto_login");
        autoLogin->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
        pane->OnNotify(kSkinNotifyValueChanged, autoLogin, 1);
        EXPECT_TRUE(saveId->GetCheck()) << "the automatic login saves the id";
        saveId->SetCheck(SkinCheck::Unchecked, SkinRepaint::Later);
        pane->OnNotify(kSkinNotifyValueChanged, saveId, 0);
        EXPECT_FALSE(autoLogin->GetCheck()) << "no saved id, no automatic login";
        autoLogin->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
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

namespace {

using namespace mainwindowtest;

// A command's payload, written as the menus write it.
using Payload = CRZCommandData;

// The requests a main command may make of the core (others come from refreshes).
constexpr uint32_t kCommandRequests[] = { CRZDeleteCategoryFunc::kCode, CRZBlockFriendFunc::kCode,
    CRZAddFriendToCategoryFunc::kCode, CRZDeleteFriendFromCategoryFunc::kCode, CRZMoveFriendCategoryFunc::kCode,
    CRZRequestChatSessionExFunc::kCode, CRZRequestSessionToOtherFunc::kCode, CRZRequestFileUploadSessionExFunc::kCode };

// What one command did, as the test sees it: the requests the core received, the
// windows that opened (the modal one answered with OK or closed), what the stand-in
// views heard.
struct Effect {
    std::vector<uint32_t> requests; // of kCommandRequests, in order
    std::string modal; // "box: text", "extra N", "settings"; empty: none
    std::vector<std::string> journal;
};

class MainCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The settings window has tests of its own: here a stand-in hears which tab it opens on.
        CRZFrameViews::Register<IRZConfigView>([] { return std::make_unique<shelltest::ConfigView>(); });
        m_previousPortal = SetPortalServices(&m_portal);
        m_browser = std::make_unique<BrowserRecorder>();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        m_browser.reset();
        SetPortalServices(m_previousPortal);
    }

    // Sends the command as a window posts it (data through the message pool, or a value),
    // answers the modal window it opens and reports what happened once it has returned.
    Effect Run(uint32_t command, const std::vector<uint8_t>& data, os::LParam value = 0)
    {
        const size_t requestsBefore = zqcore::Requests().size();
        const size_t journalBefore = shelltest::TheJournal().Lines().size();
        if (!data.empty())
            value = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
        // From a thread of its own, which a modal window keeps waiting.
        os::Thread sender;
        const os::WindowId view = MainView()->GetHandle();
        EXPECT_TRUE(sender.Start([view, command, value] {
            os::Send(view, WM_RZ_MAINCOMMAND, command, value);
            return 0;
        }));
        // Until it has returned or waits for the modal window it opened.
        Effect effect;
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (!sender.IsFinished() && effect.modal.empty()) {
            SettleWithCore();
            effect.modal = AnswerModal();
            if (std::chrono::steady_clock::now() > limit) {
                ADD_FAILURE() << "command " << command << " never returned";
                return effect;
            }
        }
        sender.Join();
        SettleWithCore();
        const std::vector<zqcore::RZRecordedRequest> requests = zqcore::Requests();
        for (size_t i = requestsBefore; i < requests.size(); ++i) {
            if (std::ranges::find(kCommandRequests, requests[i].code) != std::end(kCommandRequests))
                effect.requests.push_back(requests[i].code);
        }
        const std::vector<std::string> lines = shelltest::TheJournal().Lines();
        effect.journal.assign(lines.begin() + static_cast<std::ptrdiff_t>(journalBefore), lines.end());
        return effect;
    }

    // Until what the core sends back has arrived and been handled.
    void SettleWithCore()
    {
        Settle();
        zqcore::WaitIdle();
        Settle();
    }

    // The modal window open now, answered: a box with OK, an extra dialog or the settings
    // closed.
    std::string AnswerModal()
    {
        for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames)) {
            const std::string text = BoxText(frame);
            if (text.empty() || text == "<none>")
                return {}; // not built yet: asked again
            os::Post(frame->GetHandle(), os::kMsgClose, kMessageBoxAnswerOk);
            return "box: " + text;
        }
        for (CRZFrame* frame : Manager().FramesOf(kExtraFrames)) {
            const uint32_t kind = static_cast<CRZExtraFrame*>(frame)->GetView()->GetKind();
            if (kind == RZEXTRA_ABOUT)
                continue; // not modal
            os::Post(frame->GetHandle(), os::kMsgClose);
            return "extra " + std::to_string(kind);
        }
        if (CRZConfigFrame* settings = Manager().GetConfigFrame()) {
            os::Post(settings->GetHandle(), os::kMsgClose);
            return "settings";
        }
        return {};
    }

    std::vector<std::string> Spawned() { return m_browser->Spawned(); }

    shelltest::StandInPortal m_portal;
    IRZPortalServices* m_previousPortal { nullptr };
    std::unique_ptr<BrowserRecorder> m_browser;
};

// The threads of the process: "id name".
std::set<std::string> Threads()
{
    std::set<std::string> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        threads.insert(entry.path().filename().string() + " " + name);
    }
    return threads;
}

// Every main command reaches its effect, posted as the menus post it, with its data read
// from the message pool; 102 ends the run. Not here: 101 and 111 (the login test changes
// the status and logs out and in), payloads that cannot be read (their own test), 107 and
// 108 (the toast windows are not built yet), 120, 134 and 135 (the refreshed friend list,
// the chosen character and guild show once the pane has its friend list, game selector
// and guild tab) and 133 and unknown ids (nothing to see).
TEST_F(MainCommandTest, EveryMainCommandReachesItsEffect)
{
    const std::set<std::string> threadsBefore = Threads();
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    CRZClient& client = CRZClient::GetInstance();
    std::vector<CRZCategoryFriendsRecord> groups;
    std::vector<CRZFriendInfoRecord> friends;
    ASSERT_EQ(client.GetFriendList(true, groups, friends), 1);
    for (const CRZCategoryFriendsRecord& group : groups)
        friends.insert(friends.end(), group.m_friends.begin(), group.m_friends.end());
    ASSERT_GE(friends.size(), 2u);
    CRZFriendInfoRecord& pal = friends[0];
    CRZFriendInfoRecord blocked = friends[1];
    blocked.m_stateFlags |= 1; // the state flags' blocked bit
    const uint32_t palGame = pal.m_key.m_gameCode;

    CRZGuildMemberRecord member;
    member.m_memberSerial = CRZSerial64(0x55, 0x66);
    RZCopyWide(member.m_memberName, u"길드원");
    CRZGuildMemberRecord self = member;
    self.m_memberSerial = CRZSerial64::FromValue(client.GetMySerial());
    constexpr uint32_t kGuildGame = 0x1200B;
    constexpr uint64_t kGuild = 0x0000'0007'0000'0003;
    const auto memberPayload
        = [&](CRZGuildMemberRecord& who) { return Payload().Record(who).U32(kGuildGame).U32(9).U64(kGuild).Bytes(); };
    CRZUserRefRecord sender;
    RZCopyWide(sender.m_loginId, u"sender");
    RZCopyWide(sender.m_nickname, u"보낸이");
    sender.m_serial = CRZSerial64(4, kRZHomePortalGameCode);
    CRZUserRefRecord second;
    const auto userPayload = [&] { return Payload().Record(sender).Record(second).Record(pal).Bytes(); };
    CRZGameCodeRecord game;
    game.m_gameCode = 0x12101;

    // Inside this test's own home: runs in other checkouts share the temporary folder.
    const std::filesystem::path picked = m_home.Path() / "zq_main_command_file.txt";
    std::ofstream(picked) << "for a friend";
    int pickedFiles = 0;
    struct ForgetDialog {
        ~ForgetDialog() { os::SetFileDialogHandler({}); }
    } forgetDialog;

    const std::string deleteQuestion = "box: 친구를 삭제하면 친구에게는\n내 상태가 오프라인으로 보여지며,\n 더 이상 "
                                       "대화를 할 수 없습니다.\n삭제하시겠습니까?";
    using Check = std::function<void(const Effect&)>;
    const auto requests = [](std::vector<uint32_t> codes) -> Check {
        return [codes](const Effect& e) { EXPECT_EQ(e.requests, codes); };
    };
    // A stand-in view heard a line that starts so.
    const auto heard = [](std::string start) -> Check {
        return [start](const Effect& e) {
            EXPECT_TRUE(
                std::ranges::any_of(e.journal, [&](const std::string& line) { return line.starts_with(start); }))
                << "heard: " << ::testing::PrintToString(e.journal);
        };
    };
    const auto nothing = [](const Effect& e) {
        EXPECT_TRUE(e.requests.empty());
        EXPECT_TRUE(e.journal.empty()) << ::testing::PrintToString(e.journal);
    };
    // What the last block request asked: 1 block, 0 unblock; -1 when there was none.
    const auto lastBlock = [] {
        const std::unique_ptr<CRZFunc> request = zqcore::LastRequest(CRZBlockFriendFunc::kCode);
        const auto* block = dynamic_cast<const CRZBlockFriendFunc*>(request.get());
        return block ? static_cast<int>(block->m_block) : -1;
    };
    struct Row {
        uint32_t command;
        std::vector<uint8_t> data;
        os::LParam value;
        std::string modal; // the window it opened and that was answered
        Check check;
        std::function<void()> before {};
    };
    const Row rows[] = {
        { RZCMD_LOGIN, {}, 0, "",
            [&](const Effect& e) {
                nothing(e);
                EXPECT_EQ(LoginView(), nullptr) << "logged in, no login window";
            } },
        { RZCMD_SETTINGS, {}, 3, "settings", heard("tab 3") },
        { RZCMD_HELP, {}, 0, "",
            [&](const Effect&) {
                ASSERT_FALSE(Spawned().empty());
                EXPECT_NE(Spawned().back().find("/help/page/zv.aspx"), std::string::npos) << Spawned().back();
            } },
        { RZCMD_ABOUT, {}, 0, "",
            [&](const Effect&) {
                const std::vector<CRZFrame*> extras = Manager().FramesOf(kExtraFrames);
                ASSERT_EQ(extras.size(), 1u);
                EXPECT_EQ(
                    static_cast<CRZExtraFrame*>(extras[0])->GetView()->GetKind(), static_cast<uint32_t>(RZEXTRA_ABOUT));
                os::Post(extras[0]->GetHandle(), os::kMsgClose);
            } },
        { RZCMD_STATUS_AWAY, {}, 0, "", [&](const Effect&) { EXPECT_EQ(client.GetMyStatus(), 12u); } },
        { RZCMD_STATUS_OFFLINE, {}, 0,
            "box: 오프라인으로 표시하면, 친구와 대화를 하실 수 없습니다.\n그래도 상태를 바꾸시겠습니까?\n열려있는 "
            "쪽지, "
            "대화, 파일창이 모두 닫힙니다.",
            [&](const Effect&) { EXPECT_EQ(client.GetMyStatus(), 13u); } },
        { RZCMD_STATUS_ONLINE, {}, 0, "",
            [&](const Effect&) {
                EXPECT_EQ(client.GetMyStatus(), 10u);
                EXPECT_TRUE(os::IsWindowEnabled(MainView()->GetHandle()));
            } },
        { RZCMD_GROUP_RENAME, Payload().U32(2).Bytes(), 0, "extra 4", nothing },
        { RZCMD_GROUP_RENAME, Payload().U32(0).Bytes(), 0, "", nothing },
        { RZCMD_GROUP_DELETE, Payload().U32(2).Bytes(), 0, "", requests({ CRZDeleteCategoryFunc::kCode }) },
        { RZCMD_GROUP_ADD, Payload().U32(0).Bytes(), 0, "extra 3", nothing },
        { RZCMD_SORT_BY_STATUS, {}, 0, "", [&](const Effect&) { EXPECT_EQ(GetLocalInt(kLocalIntSortMode), 1); } },
        { RZCMD_SORT_BY_GROUP, {}, 0, "", [&](const Effect&) { EXPECT_EQ(GetLocalInt(kLocalIntSortMode), 2); } },
        { RZCMD_FRIEND_BLOCK, Payload().Record(blocked).Bytes(), 0, "",
            [&](const Effect& e) {
                EXPECT_EQ(e.requests, std::vector<uint32_t> { CRZBlockFriendFunc::kCode });
                EXPECT_EQ(lastBlock(), 0) << "a blocked friend is unblocked at once";
            } },
        // Not blocked and no window open with the friend: blocked without a question.
        { RZCMD_FRIEND_BLOCK, Payload().Record(pal).Bytes(), 0, "",
            [&](const Effect& e) {
                EXPECT_EQ(e.requests, std::vector<uint32_t> { CRZBlockFriendFunc::kCode });
                EXPECT_EQ(lastBlock(), 1);
            } },
        { RZCMD_FRIEND_CHAT, Payload().Record(pal).Bytes(), 0, "",
            [&](const Effect& e) {
                EXPECT_EQ(e.requests.front(), CRZRequestChatSessionExFunc::kCode);
                EXPECT_EQ(Manager().FramesOf(kChatFrames).size(), 1u) << "the core's new session opened a chat";
            } },
        // With a chat open the user is asked first, and the chat closes.
        { RZCMD_FRIEND_BLOCK, Payload().Record(pal).Bytes(), 0,
            "box: 차단된 친구와 더 이상 대화 또는 파일전송을 하실 수 없습니다. 차단 하시겠습니까?\n열려있는 대화창, "
            "파일창이 모두 닫힙니다.",
            [&](const Effect& e) {
                EXPECT_EQ(e.requests, std::vector<uint32_t> { CRZBlockFriendFunc::kCode });
                EXPECT_EQ(lastBlock(), 1);
                EXPECT_TRUE(Manager().FramesOf(kChatFrames).empty());
            } },
        // The files the user picks are offered to the friend.
        { RZCMD_FRIEND_SENDFILE, Payload().Record(pal).Bytes(), 0, "",
            [&](const Effect& e) {
                EXPECT_EQ(e.requests, std::vector<uint32_t> { CRZRequestFileUploadSessionExFunc::kCode });
                EXPECT_EQ(pickedFiles, 1);
            },
            [&] {
                os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
                    ++pickedFiles;
                    EXPECT_TRUE(request.multiple);
                    return std::vector<std::u16string> { os::Utf8ToUtf16(picked.string()) };
                });
            } },
        { RZCMD_FRIEND_SENDNOTE, Payload().Record(pal).Bytes(), 0, "",
            heard("note receiver " + std::to_string(palGame) + " 1") },
        { RZCMD_FRIEND_INFO, Payload().Record(pal).Bytes(), 0, "",
            heard("html popup profile http://profile.test/" + std::to_string(palGame) + "/") },
        { RZCMD_FRIEND_DELETE, Payload().Record(pal).U32(2).Bytes(), 0, deleteQuestion,
            requests({ CRZDeleteFriendFromCategoryFunc::kCode }) },
        { RZCMD_FRIEND_MOVE, Payload().Record(pal).U32(1).U32(2).Bytes(), 0, "",
            requests({ CRZMoveFriendCategoryFunc::kCode }) },
        { RZCMD_FRIEND_MOVE, Payload().Record(pal).U32(0).U32(2).Bytes(), 0, "",
            requests({ CRZAddFriendToCategoryFunc::kCode }) },
        { RZCMD_FRIEND_COPY, Payload().Record(pal).U32(1).U32(2).Bytes(), 0, "",
            requests({ CRZAddFriendToCategoryFunc::kCode }) },
        { RZCMD_GUILDMEMBER_CHAT, memberPayload(member), 0, "", requests({ CRZRequestSessionToOtherFunc::kCode }) },
        { RZCMD_GUILDMEMBER_CHAT, memberPayload(self), 0, "", nothing },
        { RZCMD_GUILDMEMBER_SENDNOTE, memberPayload(member), 0, "", heard("note receiver 73739 9") },
        { RZCMD_GUILDMEMBER_SENDNOTE, memberPayload(self), 0, "", nothing },
        { RZCMD_GUILDMEMBER_INFO, memberPayload(self), 0, "",
            [&](const Effect& e) {
                ASSERT_FALSE(e.journal.empty());
                EXPECT_TRUE(e.journal.back().starts_with("html popup 내 정보 보기 ")) << e.journal.back();
            } },
        { RZCMD_GUILDMEMBER_ADDFRIEND, memberPayload(member), 0, "extra 1", nothing },
        { RZCMD_GUILDMEMBER_ADDFRIEND, memberPayload(self), 0, "", nothing },
        { RZCMD_USER_INFO, userPayload(), 0, "", heard("html popup profile http://profile.test/65536/") },
        { RZCMD_USER_SENDNOTE, userPayload(), 0, "", heard("note receiver 65536 4") },
        { RZCMD_USER_CHAT, userPayload(), 0, "", requests({ CRZRequestChatSessionExFunc::kCode }) },
        { RZCMD_USER_ADDFRIEND, userPayload(), 0, "extra 1", nothing },
        { RZCMD_NOTEBOX_GAME, Payload().Record(game).Bytes(), 0, "", heard("filter 73985"),
            [&] {
                Manager().OpenNoteBox();
                Settle();
            } },
        // Without its data a command does nothing.
        { RZCMD_GROUP_DELETE, {}, 0, "", nothing },
        { RZCMD_FRIEND_CHAT, {}, 0, "", nothing },
        { RZCMD_NOTEBOX_GAME, {}, 0, "", nothing },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.command));
        if (row.before)
            row.before();
        const Effect effect = Run(row.command, row.data, row.value);
        EXPECT_EQ(effect.modal, row.modal);
        row.check(effect);
    }

    // Exit asks while windows are open, closes them, takes the tray icon away and ends the
    // run with no thread and no core buffer left behind.
    ASSERT_FALSE(Manager().FramesOf(kNoteFrames).empty());
    const Effect exit = Run(RZCMD_EXIT, {});
    EXPECT_EQ(exit.modal, "box: 쪽지, 대화 또는 파일 창을 사용 중 입니다.\n그래도 종료 하시겠습니까?");
    m_run.Join();
    m_running = false;
    EXPECT_TRUE(m_display.TrayIcons().empty());
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    // The core's own thread lives as long as the core.
    std::vector<std::string> left;
    std::ranges::set_difference(Threads(), threadsBefore, std::back_inserter(left));
    std::erase_if(left, [](const std::string& thread) { return thread.ends_with(zqcore::kRZEventThreadName); });
    EXPECT_TRUE(left.empty()) << "threads left: " << ::testing::PrintToString(left);
}

// An exit asked from outside (the desktop's session ends) closes the main window at
// once: no fade runs first, so the window goes while the clock stands still.
TEST_F(MainWindowTest, AnExitAskedFromOutsideEndsWithoutTheFade)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    m_display.AdvanceTime(1'000); // the window's own fade in is over
    Settle();
    ASSERT_TRUE(os::IsWindowVisible(MainWindow()));
    Manager().EndRun();
    EXPECT_TRUE(AdvanceUntil([&] { return Manager().GetMainFrame() == nullptr; }, 0));
    m_run.Join();
    m_running = false;
}

// After the messenger login the news show once: the hot clip chosen at the login, or the
// event site's page when no clip suits the user; nothing when the portal could not be
// reached. A later success of the messenger login (a reconnection) shows nothing more.
// The portal's web host is the test's server, or the fixture's that cannot be reached, for
// the whole test: the login's workers read it.
class MainWindowNewsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetEnvForTest("ZQ_EVENT_POPUP_URL", "http://event.zelvo.invalid/quil/eventpopup.aspx");
        // The window manager finds the hot clip through the portal's services.
        m_previousPortal = SetPortalServices(&m_portal);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetPortalServices(m_previousPortal);
    }

    // The portal's web host answers the hot clips' list with one clip so described.
    void ServeClip(const std::string& clip)
    {
        SetEnvForTest("ZQ_WEB_URL", m_port.HostPort());
        m_web.emplace(m_port);
        m_web->Route("/quil/app/QuilHotClipPromotionPanelForApp.aspx",
            zqtest::HttpReply { .body = "<zelvoquil Category=\"Promotion_Hotclip\"><hotclip " + clip
                    + " dtExposeStartDate=\"2000-01-01 00:00:00\" dtExposeEndDate=\"2099-12-31 23:59:59\"/>"
                      "</zelvoquil>" });
    }

    // Logs in, and then the messenger login succeeds again: the news shown for it all, the
    // page's (or none, for a null page).
    void ExpectNewsOfALogin(const char* page)
    {
        const auto news = [] {
            std::vector<std::string> lines;
            for (const std::string& line : shelltest::TheJournal().Lines())
                if (line.starts_with("news "))
                    lines.push_back(line);
            return lines;
        };
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        CRZHotClipManager::GetInstance().WaitForLoad();
        for (int i = 0; i < 20 && news().empty(); ++i) {
            m_display.AdvanceTime(100);
            Settle();
        }
        zqcore::InjectEvent(CRZMessengerReplyEvent(0));
        zqcore::WaitIdle();
        m_display.AdvanceTime(2000);
        Settle();
        const std::vector<std::string> lines = news();
        ASSERT_EQ(lines.size(), page ? 1u : 0u);
        if (page) {
            EXPECT_TRUE(lines.back().starts_with(std::string("news 65536 0 ") + page)) << lines.back();
        }
    }

    CRZPortalServices m_portal;
    IRZPortalServices* m_previousPortal { nullptr };
    zqtest::LoopbackPort m_port;
    std::optional<zqtest::HttpServer> m_web;
};

TEST_F(MainWindowNewsTest, NothingShowsWhenThePortalCannotBeReached)
{
    ExpectNewsOfALogin(nullptr);
}

TEST_F(MainWindowNewsTest, TheHotClipForTheUserShowsOnce)
{
    ServeClip("strLinkUrl=\"http://www.zelvo.invalid/clip/7\"");
    ExpectNewsOfALogin("http://www.zelvo.invalid/clip/7");
}

TEST_F(MainWindowNewsTest, TheEventPageShowsOnceWhenNoClipSuitsTheUser)
{
    ServeClip("strLinkUrl=\"http://www.zelvo.invalid/clip/8\" age_range_from=\"40\"");
    ExpectNewsOfALogin("http://event.zelvo.invalid/quil/eventpopup.aspx");
}

// The news wait for the main window: one kept in the tray at the start (the settings'
// "시작할 때 창 숨기기"), or minimised where there is no tray, has nothing for them to stand
// beside, and a box asking over it (what the core has to tell at the login) stays in front
// and readable until it is answered. Once the window shows and nothing asks over it, the
// news come.
TEST_F(MainWindowTest, TheNewsWaitForTheMainWindowAndForABoxOverIt)
{
    zqtest::LoopbackPort port;
    SetEnvForTest("ZQ_WEB_URL", port.HostPort());
    zqtest::HttpServer web(port);
    web.Route("/quil/app/QuilHotClipPromotionPanelForApp.aspx",
        zqtest::HttpReply { .body = "<zelvoquil Category=\"Promotion_Hotclip\"><hotclip "
                                    "strLinkUrl=\"http://www.zelvo.invalid/clip/7\" dtExposeStartDate=\"2000-01-01 "
                                    "00:00:00\" dtExposeEndDate=\"2099-12-31 23:59:59\"/></zelvoquil>" });
    const auto news = [] {
        size_t count = 0;
        for (const std::string& line : shelltest::TheJournal().Lines())
            count += line.starts_with("news ") ? 1 : 0;
        return count;
    };
    CRZPortalServices portal;
    IRZPortalServices* previousPortal = SetPortalServices(&portal);
    struct Restore {
        IRZPortalServices* previous;
        ~Restore() { SetPortalServices(previous); }
    } restore { previousPortal };
    struct Case {
        const char* what;
        bool tray;
        std::function<void()> hold;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        { "kept in the tray", true, [&] { OnMain([&] { Manager().HideMainFrame(true); }); },
            [&] { OnMain([&] { MainView()->ShowMainWindow(); }); } },
        { "minimised without a tray", false, [&] { OnMain([&] { Manager().HideMainFrame(true); }); },
            [&] { OnMain([&] { os::ShowWindow(MainWindow(), os::ShowCommand::Restore); }); } },
        { "a box over it", true,
            [&] {
                zqcore::InjectEvent(CRZServerMessageEvent(CRZServerMessageRecord(1, u"손상된 파일을 보관했습니다.")));
                zqcore::WaitIdle();
                ASSERT_TRUE(AdvanceUntil([&] { return !Manager().FramesOf(kMessageBoxFrames).empty(); }, 1'000));
            },
            [&] { EXPECT_EQ(AnswerBox(), "손상된 파일을 보관했습니다."); } },
    };
    Start();
    ASSERT_NE(WaitForLogin(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_display.SetHasTray(c.tray);
        const size_t before = news();
        if (!LoginView())
            PostCommand(RZCMD_LOGIN);
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        c.hold();
        CRZHotClipManager::GetInstance().WaitForLoad();
        zqcore::InjectEvent(CRZMessengerReplyEvent(0));
        zqcore::WaitIdle();
        for (int i = 0; i < 30; ++i) {
            m_display.AdvanceTime(100);
            Settle();
        }
        EXPECT_EQ(news(), before) << "no news yet";
        c.letGo();
        EXPECT_TRUE(AdvanceUntil([&] { return news() == before + 1; }, 3'000)) << "the news once the window shows";
        PostCommand(RZCMD_LOGOUT);
    }
}

// An attendance of 0x10000 switches the usage statistics on and sends the snapshot of the
// settings (the window's place, the list's height, the sort mode, every option); from then
// on the buttons' statistics go to the core too. Another attendance word does nothing.
TEST_F(MainWindowTest, TheAttendanceSwitchesTheStatisticsOnWithASnapshotOfTheSettings)
{
    struct StatisticsOff {
        ~StatisticsOff() { SetStatInfoEnabled(0); }
    } off;
    SetLocalRect(kLocalRectMain, 120, 80, 400, 330);
    // A world whose core sends no attendance of its own at the login.
    RZWorld world = zqcore::GetWorld();
    world.m_statistics = false;
    zqcore::SetWorld(world);
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    const auto statistics = [] {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == CRZSetStatInfoFunc::kCode ? 1 : 0;
        return count;
    };
    const auto space = [&] {
        os::Post(MainView()->GetHandle(), os::kMsgKeyDown, os::kVkSpace, 1);
        Settle();
        zqcore::WaitIdle();
    };
    space();
    EXPECT_EQ(statistics(), 0u) << "switched off at start-up";
    zqcore::InjectEvent(CRZAttendanceEventEvent(1, 0));
    zqcore::WaitIdle();
    Settle();
    EXPECT_EQ(statistics(), 0u);

    zqcore::InjectEvent(CRZAttendanceEventEvent(CRZAttendanceEventEvent::kStatisticsOn, 0));
    zqcore::WaitIdle();
    Settle();
    zqcore::WaitIdle();
    EXPECT_EQ(statistics(), 3u + kOptionFlagCount + kOptionIntCount);
    const std::unique_ptr<CRZFunc> last = zqcore::LastRequest(CRZSetStatInfoFunc::kCode);
    const auto* lastOption = dynamic_cast<const CRZSetStatInfoFunc*>(last.get());
    ASSERT_NE(lastOption, nullptr);
    // Category, game code (twice), value, second value.
    EXPECT_EQ(lastOption->m_words[0], 90u) << "the options' category";
    EXPECT_EQ(lastOption->m_words[1], 0x10002u);
    EXPECT_EQ(lastOption->m_words[3], static_cast<uint32_t>(kOptionFlagCount + kOptionIntCount - 1));
    EXPECT_EQ(lastOption->m_words[4], 30000u) << "the last int option's value";
    space();
    EXPECT_EQ(statistics(), 4u + kOptionFlagCount + kOptionIntCount) << "the list key's statistic";
}

// A start with "-domain:" signs on with its value as a ticket; a start without one asks
// nothing.
TEST_F(MainWindowTest, ADomainArgumentSignsOnWithItsValue)
{
    Start();
    const size_t before = zqcore::Requests().size();
    OnMain([] {
        CRZMainPane pane;
        pane.LoginWithDomainArgument(u"zelvoquil -x");
    });
    EXPECT_EQ(zqcore::Requests().size(), before);
    OnMain([] {
        CRZMainPane pane;
        pane.LoginWithDomainArgument(u"zelvoquil -domain:T0K3N -x");
    });
    const std::unique_ptr<CRZFunc> request = zqcore::LastRequest(CRZLoginAuthFunc::kCode);
    const auto* login = dynamic_cast<const CRZLoginAuthFunc*>(request.get());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->m_loginMode, 1u) << "a ticket";
    EXPECT_EQ(os::Utf16ToUtf8(login->m_loginText), "T0K3N");
}

// The messenger's "new version" answer, confirmed, ends the program and, the game manager
// being installed, opens the portal's download page in the browser; nothing is downloaded
// or run.
TEST_F(MainWindowTest, ANewVersionAnswerEndsTheProgramAndOpensTheDownloadPage)
{
    BrowserRecorder browser;
    std::u16string shared;
    ASSERT_TRUE(GetSharedFolder(shared, true));
    for (const std::filesystem::path& manager :
        { std::filesystem::path(shared) / "QRT.exe", std::filesystem::path(shared) / "QRT" / "QRT.exe" }) {
        std::filesystem::create_directories(manager.parent_path());
        std::ofstream(manager) << "installed";
    }
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    zqcore::InjectEvent(CRZMessengerReplyEvent(-5));
    zqcore::WaitIdle();
    EXPECT_EQ(AnswerBox(), "새로운 버전이 존재합니다.\n\n 패치를 시작합니다.");
    m_run.Join();
    m_running = false;
    const std::vector<std::string> pages = browser.Spawned();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], os::Utf16ToUtf8(PlatformUrl(kClientDownloadPath)));
}

} // namespace
