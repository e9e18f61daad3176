// The chat window end to end: the program's views on the headless display under X, the
// shell's frame threads, the client and the stand-in
// core's demo world. The user logs in, opens a chat with a friend, writes, reads the
// answers and the friend's typing, sees the friend leave and closes the window.
#include "client/client.h"
#include "core/session_controls.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/tests/web/web_test_support.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "protocol/chat_session.h"
#include "protocol/game_catalogue.h"
#include "protocol/game_session.h"
#include "protocol/session_requests.h"
#include "shell/app_utilities.h"
#include "skin/controls/label_ctrl.h"
#include "stream/records/user_records.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/conversation/chat_view.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/input_ctrls.h"
#include "views/main/main_pane.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace mainwindowtest;

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

// What of the web engine this process holds: its libraries mapped, or a web process
// started by it; empty when nothing.
std::string WebEngineInUse()
{
    std::string found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library : { "webkit2gtk", "javascriptcoregtk", "zq_web_engine" })
            if (line.find(library) != std::string::npos && found.find(library) == std::string::npos)
                found += std::string(library) + " mapped; ";
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, parent;
        if (!(stat >> pid >> name >> state >> parent) || parent != self)
            continue;
        if (name.find("WebKit") != std::string::npos)
            found += name + " running; ";
    }
    return found;
}

// The main window's settings, made as the program starts: GTK's and the web engine's
// threads read the environment from the first window on (the fixture's own then change
// nothing).
[[maybe_unused]] const bool g_settings = [] {
    zqtest::SetEnv("ZQ_WEB_URL", mainwindowtest::kSilentWebHost);
    zqtest::SetEnv("BROWSER", mainwindowtest::kNeverStartedBrowser);
    return true;
}();

class ChatEndToEnd : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!webtest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        RegisterConversationControls();
        RegisterChatWindow();
    }

    void Pump()
    {
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    CRZFrame* ChatFrame()
    {
        const std::vector<CRZFrame*> frames = Manager().FramesOf(kChatFrames);
        return frames.empty() ? nullptr : frames.front();
    }
    // Runs on the chat window's thread with its pane, and waits; false without one.
    bool OnChat(const std::function<void(CRZChatView&, CRZChatPane&)>& work)
    {
        CRZFrame* frame = ChatFrame();
        auto* view = frame ? dynamic_cast<CRZChatView*>(static_cast<CRZChatFrame*>(frame)->GetView()) : nullptr;
        if (!view)
            return false;
        bool done = false;
        os::RunOnOwnerThread(frame->GetHandle(), [&] {
            if (CRZChatPane* pane = view->GetPane()) {
                work(*view, *pane);
                done = true;
            }
        });
        return done;
    }
    // Lets the window's thread and the web engine work until the condition holds.
    bool Until(const std::function<bool()>& done)
    {
        // The web engine works in real time, the windows' timers on the virtual clock
        // (which the helpers' waits would wait on): look again every few milliseconds.
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (std::chrono::steady_clock::now() < limit) {
            m_clock.Advance(10);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The history's rows, each as the text its cell shows, and their HTML.
    std::vector<std::string> HistoryRows(bool html = false)
    {
        std::vector<std::string> rows;
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            const CRZHtmlDocument* document = pane.GetHistory()->GetDocument();
            const CRZHtmlDocument::Table* table = document ? document->FindTable(u"tbl") : nullptr;
            for (size_t i = 0; table && i < table->rows.size(); ++i) {
                const std::u16string& cell = table->rows[i].cells.at(0).innerHtml;
                rows.push_back(U8(html ? cell : CRZHtmlDocument::VisibleText(cell)));
            }
        });
        return rows;
    }
    int RowCount() { return int(HistoryRows().size()); }
    std::string LastRowText()
    {
        const std::vector<std::string> rows = HistoryRows();
        return rows.empty() ? "<none>" : rows.back();
    }
    std::string TextOf(const char16_t* name)
    {
        std::string text = "<none>";
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            if (auto* control = pane.FindChild<CSkinTextCtrl>(name)) {
                std::u16string out;
                control->GetText(out);
                text = U8(out);
            }
        });
        return text;
    }
    // The chat window as the user sees it, written for review.
    void Shot(const std::string& name)
    {
        Pump();
        const os::Rect rect = os::GetWindowRect(ChatFrame()->GetHandle());
        const os::Bitmap screen = m_display.Snapshot();
        os::Bitmap shot(rect.Width(), rect.Height());
        {
            os::Graphics graphics(shot);
            graphics.DrawImage(screen, os::RectF(0, 0, rect.Width(), rect.Height()),
                os::RectF(rect.left, rect.top, rect.Width(), rect.Height()));
        }
        const std::filesystem::path folder = zqtest::BuildDir() / "conversation_snapshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shot.SavePng(folder / (name + ".png")));
    }
    // A click at the middle of the pane's control, through the screen.
    void Click(const char16_t* name)
    {
        CSkinRect at;
        ASSERT_TRUE(OnChat([&](CRZChatView&, CRZChatPane& pane) {
            if (CSkinCtrl* control = pane.FindChild(name))
                at = control->GetRect();
        }));
        const os::Point origin = os::ClientToScreen(ChatFrame()->GetViewHandle(), { 0, 0 });
        m_display.Click({ origin.x + at.x + at.width / 2, origin.y + at.y + at.height / 2 });
        Pump();
    }
};

TEST_F(ChatEndToEnd, ChatWithAFriendFromOpeningToClosing)
{
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);

    // The user asks for a chat with 하늘 (as the friend menu does); the core's new session
    // opens the window through the main view.
    OnMain([] {
        std::vector<CRZCategoryFriendsRecord> categories;
        std::vector<CRZFriendInfoRecord> friends;
        CRZClient& client = CRZClient::GetInstance();
        ASSERT_TRUE(client.GetFriendList(true, categories, friends));
        for (const CRZCategoryFriendsRecord& category : categories)
            friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
        for (const CRZFriendInfoRecord& f : friends) {
            if (std::u16string_view(f.m_loginId) == u"haneul") {
                client.RequestChatSessionEx(f.m_key);
                return;
            }
        }
        FAIL() << "no friend haneul";
    });
    ASSERT_TRUE(Until([&] { return ChatFrame() != nullptr; }));
    // The window shows "connecting" until the core has put the friend in the session.
    ASSERT_TRUE(Until([&] { return os::GetCaption(ChatFrame()->GetHandle()).ends_with(u"님과의 대화창"); }));
    const std::string partner = "하늘@" + U8(GetGameShortName(kRZHomePortalGameCode));
    EXPECT_EQ(TextOf(u"txt_opponent"), partner);
    EXPECT_EQ(U8(os::GetCaption(ChatFrame()->GetHandle())), partner + "님과의 대화창");
    EXPECT_EQ(RowCount(), 0);

    // The user writes, once the new window has the keyboard; the core delivers his message
    // back, and the friend answers.
    ASSERT_TRUE(Until([&] {
        bool focused = false;
        OnChat([&](CRZChatView& view, CRZChatPane&) { focused = os::GetFocus() == view.GetHandle(); });
        return focused;
    }));
    m_display.Type(u"안녕하세요 /하하 http://zelvo.invalid/event");
    m_display.KeyDown(os::kVkReturn);
    m_display.Type(u"\r");
    m_display.KeyUp(os::kVkReturn);
    ASSERT_TRUE(Until([&] { return RowCount() == 2; }));
    EXPECT_NE(LastRowText().find("안녕하세요"), std::string::npos) << LastRowText();
    const std::string sent = HistoryRows(true).back();
    EXPECT_NE(sent.find("<img src=\"/ZelvoQuil/Emoticon/"), std::string::npos) << "the emoticon's picture";
    EXPECT_NE(sent.find("<a href=\"http://zelvo.invalid/event\""), std::string::npos) << sent;
    ASSERT_TRUE(m_display.AdvanceTime(1000));
    ASSERT_TRUE(Until([&] { return RowCount() == 4; }));
    EXPECT_NE(LastRowText().find("잘 받았어요!"), std::string::npos);

    // The friend writes by himself, then starts typing.
    const uint32_t key = zqcore::FriendStartsChat(u"haneul", u"오늘 저녁에 같이 한 판 할래?");
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(Until([&] { return RowCount() == 6; }));
    EXPECT_EQ(Manager().FramesOf(kChatFrames).size(), 1u) << "the open chat took the message";
    // A chat shows no web page: nothing of the web engine is loaded for it.
    EXPECT_EQ(WebEngineInUse(), "");
    CRZChatMessageRecord typing;
    RZCopyWide(typing.m_senderName, u"_NOTICE_");
    RZCopyWide(typing.m_chatHeader, u"100002,typing");
    zqcore::InjectEvent(CRZCSChatMessageReceivedEvent(key, typing), zqcore::RZScope::Session, key);
    ASSERT_TRUE(Until([&] { return TextOf(u"txt_status") == "하늘 님이 글을 쓰고 있습니다."; }));
    m_display.Type(u"좋아!");
    Shot("chat_window");

    // The friend leaves: the window says so.
    ASSERT_TRUE(zqcore::FriendLeavesSession(key, u"haneul"));
    ASSERT_TRUE(Until([&] { return TextOf(u"txt_opponent") == "상대없음"; }));
    EXPECT_EQ(TextOf(u"txt_status"), "") << "who left types no more";
    Shot("chat_window_partner_left");

    // The close button closes the window and the session.
    const os::WindowId chat = ChatFrame()->GetHandle();
    Click(u"btn_close");
    ASSERT_TRUE(Until([&] { return !os::IsWindow(chat); }));
    EXPECT_NE(zqcore::LastRequest(CRZGSWantCloseFunc::kCode), nullptr);
    EXPECT_FALSE(zqcore::IsSessionOpen(key));
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u) << "every core buffer went back";
}

// A friend's first message opens his chat minimised, on a thread of its own; from there
// the chat starts the main window's tray blink, which runs on the main window's thread.
TEST_F(ChatEndToEnd, AFriendsFirstMessageBlinksTheTrayFromTheChatsThread)
{
    SetOptionFlag(kOptionChatMessage, 0);
    SetOptionFlag(kOptionChatSound, 0);
    Start();
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    const std::vector<uint32_t> blink(std::begin(kTrayAnimation[0]), std::end(kTrayAnimation[0]));
    const auto trayIcon = [&] {
        uint32_t icon = 0;
        OnMain([&] { icon = MainView()->GetPane()->GetTrayIconId(); });
        return icon;
    };
    ASSERT_EQ(std::ranges::count(blink, trayIcon()), 0) << "no blink before the message";

    const uint32_t key = zqcore::FriendStartsChat(u"haneul", u"거기 있어?");
    ASSERT_NE(key, 0u);
    ASSERT_TRUE(Until([&] { return ChatFrame() && os::IsMinimized(ChatFrame()->GetHandle()); }));
    EXPECT_NE(os::WindowThreadId(ChatFrame()->GetHandle()), os::WindowThreadId(MainWindow()));
    EXPECT_TRUE(Until([&] { return std::ranges::count(blink, trayIcon()) > 0; })) << "the tray blinks";
    // The blink runs its course and the tray shows the own status again.
    EXPECT_TRUE(Until([&] { return trayIcon() == static_cast<uint32_t>(kTrayIconOnline); }));
    EXPECT_EQ(Exit(), 2);
}

} // namespace
