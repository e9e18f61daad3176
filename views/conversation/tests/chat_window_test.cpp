// The chat window on its own frame thread, against the stand-in core's demo world: the
// pane's states, what it sends, what it shows of what it receives, its timers and keys.
// The history's page is held in process here (its web view has tests of its own).
#include "client/client.h"
#include "core/session_controls.h"
#include "core/test_controls.h"
#include "os/base/paths.h"
#include "os/shell/file_dialog.h"
#include "os/shell/font_dialog.h"
#include "os/text/encoding.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "portal/announcements.h"
#include "protocol/chat_session.h"
#include "protocol/game_catalogue.h"
#include "protocol/game_session.h"
#include "protocol/session_requests.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/local_settings.h"
#include "shell/message_box.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/tests/frame_test_support.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/member_panel.h"
#include "stream/stream_buffer.h"
#include "stream/wide_text.h"
#include "views/conversation/chat_view.h"
#include "views/conversation/chat_view_base.h"
#include "views/conversation/emoticons.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/input_ctrls.h"
#include "views/conversation/tests/conversation_fixture.h"
#include "views/main/friend_tree_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using conversationtest::kMySerial;
using conversationtest::U8;

constexpr uint64_t kHaneulSerial = 100002;
constexpr uint64_t kJiwooSerial = 100004;
constexpr uint64_t kYunaSerial = 100007; // no friend of the user

// A message of the partner "하늘" as the core delivers it.
CRZCSChatMessageReceivedEvent FromHaneul(
    uint32_t key, const char16_t* text, const char16_t* header = u"100002,idle", const char16_t* sender = u"하늘")
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, sender);
    RZCopyWide(message.m_chatHeader, header);
    RZCopyWide(message.m_text, text);
    return CRZCSChatMessageReceivedEvent(key, message);
}

// The game toasts the window asks for, with the chat's key a click on them acts on.
class ToastRecorder final : public IRZPortalServices, public IRZToastSink {
public:
    void EnqueueAdToast(std::unique_ptr<RZAdToastItem>) override { }
    bool HasHotClip() override { return false; }
    std::u16string GetHotClipLinkUrl() override { return {}; }
    std::u16string GetHotClipImageUrl() override { return {}; }
    std::u16string GetHotClipCloseLog() override { return {}; }
    std::u16string GetHotClipPauseLog() override { return {}; }
    std::shared_ptr<const RZUrlInfo> BuildProfileUrl(uint32_t, std::span<char16_t>, const char16_t*, int32_t) override
    {
        return nullptr;
    }
    bool HasServerList(uint32_t) override { return false; }
    bool HasGuild(uint32_t) override { return true; }
    int32_t GetServerCodeFromQualifiedName(uint32_t, std::u16string_view) override { return -1; }
    std::u16string StripServerPrefix(uint32_t, std::u16string_view name) override { return std::u16string(name); }
    void EnqueueGameToast(std::unique_ptr<RZGameToastItem> item) override
    {
        const std::optional<uint32_t> key = item->data.chatSerialKey;
        lines.push_back(std::to_string(item->kind) + " " + U8(item->name) + " " + U8(item->line1) + " "
            + U8(item->line2) + " key " + (key ? std::to_string(*key) : "none"));
    }
    std::vector<std::string> lines;
};

class ChatWindowTest : public conversationtest::ConversationTest {
protected:
    IRZPortalServices& Portal() override { return m_portal; }
    void SetUp() override
    {
        m_previousSink = SetToastSink(&m_portal);
        ConversationTest::SetUp();
    }
    void TearDown() override
    {
        ConversationTest::TearDown();
        SetToastSink(m_previousSink);
        os::SetFontDialogHandler(nullptr);
    }

    CRZFrame* ChatFrame() { return FirstFrame(kChatFrames); }
    os::WindowId ChatWindow() { return ChatFrame() ? ChatFrame()->GetHandle() : 0; }
    // Runs on the chat window's thread with its view and pane, and waits.
    void OnChat(const std::function<void(CRZChatView&, CRZChatPane&)>& work)
    {
        CRZFrame* frame = ChatFrame();
        ASSERT_NE(frame, nullptr) << "no chat window";
        auto* view = dynamic_cast<CRZChatView*>(static_cast<CRZChatFrame*>(frame)->GetView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(os::RunOnOwnerThread(frame->GetHandle(), [&] {
            ASSERT_NE(view->GetPane(), nullptr);
            work(*view, *view->GetPane());
        }));
    }

    // A friend's first message opens a chat: the window comes up as the main view would
    // open it, minimised when `minimised`.
    uint32_t FriendOpensChat(const char16_t* loginId, const char16_t* text, bool minimised = false)
    {
        const uint32_t key = zqcore::FriendStartsChat(loginId, text);
        EXPECT_NE(key, 0u);
        Manager().OpenChat(key, minimised);
        Settle();
        Pump();
        return key;
    }
    // Enter as the desktop gives it: the key, then its character.
    void PressEnter()
    {
        m_display.KeyDown(os::kVkReturn);
        m_display.Type(u"\r");
        m_display.KeyUp(os::kVkReturn);
    }
    void Inject(const CRZEvent& event, uint32_t key)
    {
        zqcore::InjectEvent(event, zqcore::RZScope::Session, key);
        Pump();
    }

    // The history's rows, each as its cells' HTML joined.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        OnChat([&](CRZChatView&, CRZChatPane& pane) { rows = RowsOf(pane.GetHistory()); });
        return rows;
    }
    std::string Status()
    {
        std::string text;
        OnChat([&](CRZChatView&, CRZChatPane& pane) { text = U8(pane.GetStatusText()); });
        return text;
    }
    std::string Opponent()
    {
        std::string text = "<none>";
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            if (auto* opponent = pane.FindChild<CSkinTextCtrl>(u"txt_opponent")) {
                std::u16string out;
                opponent->GetText(out);
                text = U8(out);
            }
        });
        return text;
    }
    int32_t ReportState()
    {
        int32_t state = -1;
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            if (auto* report = pane.FindChild<CSkinButtonCtrl>(u"btn_report"))
                state = report->GetState();
        });
        return state;
    }
    std::string InputText()
    {
        std::string text;
        OnChat([&](CRZChatView&, CRZChatPane& pane) { text = U8(pane.GetInput()->GetText()); });
        return text;
    }
    // The chat messages (typing notices included) the client sent, oldest first.
    using ConversationTest::Sent;
    std::vector<CRZChatMessageRecord> Sent()
    {
        std::vector<CRZChatMessageRecord> sent;
        for (const CRZCSSendChatMessageFunc& func : ConversationTest::Sent<CRZCSSendChatMessageFunc>())
            sent.push_back(func.m_message);
        return sent;
    }
    // What the window's session answers from now on: this status and these members.
    static void ScriptSession(uint32_t status, const std::vector<uint64_t>& serials)
    {
        static const std::map<uint64_t, const char16_t*> kNames { { kMySerial, u"데모" }, { kHaneulSerial, u"하늘" },
            { kJiwooSerial, u"지우" }, { 100005, u"서연" }, { kYunaSerial, u"유나" } };
        auto info = std::make_shared<CRZGSGetSessionInfoFunc>();
        info->m_result = 1;
        info->m_info.m_sessionKind = 1;
        info->m_info.m_status = status;
        auto members = std::make_shared<CRZGSGetMemberListFunc>();
        members->m_result = 1;
        for (uint64_t serial : serials) {
            CRZSessionMemberRecord member;
            member.m_memberSerial = serial;
            RZCopyWide(member.m_displayName, kNames.at(serial));
            member.m_gameCode = kRZHomePortalGameCode;
            members->m_list.push_back(member);
        }
        zqcore::Script(CRZGSGetSessionInfoFunc::kCode, { .reply = info });
        zqcore::Script(CRZGSGetMemberListFunc::kCode, { .reply = members });
    }
    void Refresh()
    {
        OnChat([](CRZChatView&, CRZChatPane& pane) { pane.CheckAndRefreshChatStatus(); });
    }

    // Runs the pane's operation on its thread without waiting: it may wait for a box.
    void RunOnPane(void (CRZChatPane::*operation)())
    {
        OnChat([&](CRZChatView& view, CRZChatPane&) {
            os::PostToOwnerThread(view.GetHandle(), [&view, operation] {
                if (CRZChatPane* pane = view.GetPane())
                    (pane->*operation)();
            });
        });
    }

    ToastRecorder m_portal;
    IRZToastSink* m_previousSink { nullptr };
};

// A friend writes first: the window shows the partner, the message and the transcript;
// the user answers with Enter, and what he sent comes back from the core as a row, then
// the friend's answer; Escape closes the window and the session.
TEST_F(ChatWindowTest, ShowsThePartnerSendsWithEnterAndShowsWhatTheCoreDelivers)
{
    const uint32_t key = FriendOpensChat(u"haneul", u"안녕 <b>&");
    const std::string partner = "하늘@" + U8(GetGameShortName(kRZHomePortalGameCode));
    EXPECT_EQ(Opponent(), partner);
    EXPECT_EQ(U8(os::GetCaption(ChatWindow())), partner + "님과의 대화창");
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "<b><font color='#258BAA'>하늘</font>님의 말:</b>");
    EXPECT_NE(rows[1].find("안녕 &lt;b&gt;&amp;"), std::string::npos) << rows[1];
    EXPECT_EQ(ReportState(), CSkinButtonCtrl::kNormal) << "a message of the partner makes the chat reportable";
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        EXPECT_EQ(pane.GetTranscript().GetLineCount(), 2u);
        EXPECT_NE(pane.GetTranscript().GetRecentText(15000).find(u"] 하늘 : 안녕 <b>&\r\n"), std::u16string::npos);
    });

    m_display.Type(u"반가워");
    PressEnter();
    Pump();
    EXPECT_EQ(InputText(), "") << "the input is cleared, and Enter's character left out";
    std::vector<CRZChatMessageRecord> sent = Sent();
    ASSERT_FALSE(sent.empty());
    const CRZChatMessageRecord& mine = sent.back();
    EXPECT_EQ(U8(mine.m_text), "반가워");
    EXPECT_EQ(U8(mine.m_senderName), "데모@" + U8(GetGameShortName(kRZHomePortalGameCode)));
    EXPECT_EQ(U8(mine.m_chatHeader), "100001,idle");
    EXPECT_EQ(U8(mine.m_fontTag), "<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">");
    rows = Rows();
    ASSERT_EQ(rows.size(), 4u) << "the core's echo is shown, nothing before it";
    EXPECT_EQ(rows[2], "<b><font color='#258BAA'>데모</font>님의 말:</b>");
    Advance(1000);
    rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_NE(rows[5].find("반가워"), std::string::npos) << "the friend's answer";

    const os::WindowId chatWindow = ChatWindow();
    m_display.KeyDown(os::kVkEscape);
    m_display.KeyUp(os::kVkEscape);
    Pump();
    EXPECT_FALSE(os::IsWindow(chatWindow));
    EXPECT_EQ(CountRequests(CRZGSWantCloseFunc::kCode), 1u);
    EXPECT_FALSE(zqcore::IsSessionOpen(key));
}

// The chat frames' corners are cut in five-pixel steps: on the screen, the pixels cut
// neither show nor take the mouse.
TEST(ChatWindowShape, CornersAreCutInSteps)
{
    const os::Region region = ChatWindowRegion(300, 400);
    struct Case {
        int x, y;
        bool inside;
    } const cases[] = {
        { 0, 0, false },
        { 4, 0, false },
        { 5, 0, true },
        { 0, 4, false },
        { 1, 4, true },
        { 0, 5, true },
        { 299, 399, false },
        { 298, 396, true },
        { 299, 395, false },
        { 294, 399, true },
        { 295, 399, false },
        { 299, 0, false },
        { 294, 0, true },
        { 0, 399, false },
        { 150, 200, true },
        { 300, 200, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST_F(ChatWindowTest, TheFrameIsCutToItsShape)
{
    FriendOpensChat(u"haneul", u"하이");
    const os::Rect rect = os::GetWindowRect(ChatWindow());
    const auto ours = [&](int x, int y) {
        for (os::WindowId at = os::WindowFromPoint({ rect.left + x, rect.top + y }); at; at = os::GetParent(at))
            if (at == ChatWindow())
                return true;
        return false;
    };
    EXPECT_FALSE(ours(0, 0));
    EXPECT_FALSE(ours(rect.Width() - 1, rect.Height() - 1));
    EXPECT_TRUE(ours(5, 0));
    EXPECT_TRUE(ours(rect.Width() / 2, rect.Height() / 2));
}

// Keys: Enter with the right Ctrl key sends, with the left one it makes a new line and
// counts as typing; the first key after a pause sends one typing notice, five quiet
// seconds the idle one, and a sent message ends the typing state without a notice.
TEST_F(ChatWindowTest, KeysSendTypingNoticesOnceAndCtrlEnterByItsSide)
{
    FriendOpensChat(u"haneul", u"하이");
    const size_t before = Sent().size();
    m_display.KeyDown('A');
    m_display.KeyUp('A');
    m_display.KeyDown('B');
    m_display.KeyUp('B');
    Pump();
    std::vector<CRZChatMessageRecord> sent = Sent();
    ASSERT_EQ(sent.size(), before + 1) << "one typing notice for a run of keys";
    EXPECT_EQ(U8(sent.back().m_senderName), "_NOTICE_");
    EXPECT_EQ(U8(sent.back().m_chatHeader), "100001,typing");
    EXPECT_EQ(U8(sent.back().m_text), "");
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), CRZChatMemberRecord::kTyping); });
    EXPECT_EQ(Rows().size(), 2u) << "the core's echo of a typing notice adds no row";

    Advance(5000);
    EXPECT_EQ(Sent().size(), before + 1) << "not yet more than five seconds";
    Advance(1100);
    sent = Sent();
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(U8(sent.back().m_chatHeader), "100001,idle");
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), 0u); });

    m_display.Type(u"한 줄");
    // The window reads the Ctrl keys as its key-down is handled: they stay down till then.
    m_display.KeyDown(os::kVkLControl);
    PressEnter();
    Settle();
    m_display.KeyUp(os::kVkLControl);
    m_display.Type(u"두 줄");
    Pump();
    EXPECT_EQ(InputText(), "한 줄\r\n두 줄") << "left Ctrl+Enter starts a new line";
    sent = Sent();
    ASSERT_EQ(sent.size(), before + 3) << "and counts as typing";
    EXPECT_EQ(U8(sent.back().m_chatHeader), "100001,typing");

    m_display.KeyDown(os::kVkRControl);
    PressEnter();
    Settle();
    m_display.KeyUp(os::kVkRControl);
    Pump();
    sent = Sent();
    ASSERT_GE(sent.size(), before + 4);
    EXPECT_EQ(U8(sent.back().m_text), "한 줄\r\n두 줄") << "right Ctrl+Enter sends";
    EXPECT_EQ(InputText(), "");
    EXPECT_EQ(U8(sent.back().m_chatHeader), "100001,idle");
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), 0u) << "the message ended typing"; });

    // A text longer than a message holds goes as its first 1023 characters.
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        pane.GetInput()->SetText(std::u16string(2000, u'가'));
        pane.OnSendChatMessage();
    });
    EXPECT_EQ(std::u16string(Sent().back().m_text), std::u16string(1023, u'가'));
}

// The partner's typing notices show in the status line, the user's own echo does not;
// ten seconds after the last message the status line gives its time, and only while
// nothing else shows there.
TEST_F(ChatWindowTest, ShowsThePartnersTypingAndTheLastChatTime)
{
    // 2009-03-04 14:05:06 local time.
    m_clock.SetLocalOffsetMinutes(0);
    m_clock.SetUnixMs(1236175506000);
    const uint32_t key = FriendOpensChat(u"haneul", u"하이");
    EXPECT_EQ(Status(), "");
    Inject(FromHaneul(key, u"", u"100002,typing", u"_NOTICE_"), key);
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.");
    EXPECT_EQ(Rows().size(), 2u) << "a typing notice adds no row";
    Inject(FromHaneul(key, u"", u"100001,typing", u"_NOTICE_"), key);
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        for (const CRZChatMemberRecord& member : pane.GetMembers())
            EXPECT_EQ(member.state != 0, member.member.m_memberSerial == kHaneulSerial) << "the own serial is ignored";
    });
    Inject(FromHaneul(key, u"", u"100002,idle", u"_NOTICE_"), key);
    EXPECT_EQ(Status(), "");

    Advance(10000);
    EXPECT_EQ(Status(), "") << "not yet more than ten seconds";
    Advance(1000);
    EXPECT_EQ(Status(), "마지막 대화 시간 : 2009-03-04 오후 02:05:06");
    // A typing text takes the line; once it goes, the same time shows again.
    Inject(FromHaneul(key, u"", u"100002,typing", u"_NOTICE_"), key);
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.");
    Advance(1000);
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.") << "the time waits for an empty line";
    Inject(FromHaneul(key, u"", u"100002,idle", u"_NOTICE_"), key);
    Advance(1000);
    EXPECT_EQ(Status(), "마지막 대화 시간 : 2009-03-04 오후 02:05:06");
}

// Notices show as notice rows without counting as messages; a message with no text adds
// no row.
TEST_F(ChatWindowTest, NoticeRowsNeitherEnableTheReportNorEnterTheTranscript)
{
    const uint32_t key = FriendOpensChat(u"haneul", u"하이");
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        if (auto* report = pane.FindChild<CSkinButtonCtrl>(u"btn_report"))
            report->SetState(CSkinButtonCtrl::kDisabled, SkinRepaint::Later);
    });
    Inject(FromHaneul(key, u"공지 <입니다>", u"", u"_notice_"), key);
    Inject(FromHaneul(key, u"시스템", u"", u"_SYSTEM_"), key);
    Inject(FromHaneul(key, u""), key);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], "공지 &lt;입니다&gt;");
    EXPECT_EQ(rows[3], "시스템");
    EXPECT_EQ(ReportState(), CSkinButtonCtrl::kDisabled);
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetTranscript().GetLineCount(), 2u); });
}

// The connection's state as the session's status and members give it.
TEST_F(ChatWindowTest, ShowsEachConnectionState)
{
    FriendOpensChat(u"haneul", u"하이");
    const std::string pair = "하늘@" + U8(GetGameShortName(kRZHomePortalGameCode));
    struct Case {
        uint32_t status;
        std::vector<uint64_t> members;
        std::string opponent;
        bool memberList;
        std::string panel;
        int32_t historyTop;
    };
    const Case cases[] = {
        { 0, { kMySerial }, "연결중...", false, "", 75 },
        { 1, { kMySerial }, "연결중...", false, "", 75 },
        { 2, { kMySerial }, "기다리는 중...", false, "", 75 },
        { 3, { kMySerial, kHaneulSerial }, pair, false, "", 75 },
        { 4, { kMySerial, kHaneulSerial, kJiwooSerial }, "참가자 3명", true, "데모 | 하늘 | 지우", 115 },
        { 5, { kMySerial }, "상대없음", false, "", 115 },
        { 6, { kMySerial, kHaneulSerial }, "상대없음", false, "", 115 },
        { 7, { kMySerial }, "상대없음", false, "", 115 }, // no change of text
        { 9, { kMySerial }, "상대없음", false, "", 115 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ScriptSession(c.status, c.members);
        Refresh();
        EXPECT_EQ(Opponent(), c.opponent);
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            EXPECT_EQ(pane.GetMembers().size(), c.members.size());
            CSkinCtrl* region = pane.FindChild(u"rgn_member");
            auto* panel = pane.FindChild<CSkinMemberPanelCtrl>(u"member_panel");
            ASSERT_NE(region, nullptr);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ((region->GetFlags() & kSkinVisible) != 0, c.memberList);
            EXPECT_EQ((panel->GetFlags() & kSkinVisible) != 0, c.memberList);
            if (c.memberList) {
                std::u16string names;
                panel->GetTextCtrl()->GetText(names);
                EXPECT_EQ(U8(names), c.panel);
            }
            EXPECT_EQ(pane.GetHistory()->GetRect().y, c.historyTop);
        });
    }
    EXPECT_EQ(U8(os::GetCaption(ChatWindow())), "대화창") << "the group's caption stays";
    EXPECT_EQ(ReportState(), CSkinButtonCtrl::kDisabled);
}

// A chat that falls from connecting to nobody reports the failure once, five seconds
// later, unless the partner came meanwhile; a chat that was connected reports nothing.
TEST_F(ChatWindowTest, AFailedConnectionIsReportedOnceAfterFiveSeconds)
{
    FriendOpensChat(u"haneul", u"하이");
    ScriptSession(3, { kMySerial, kHaneulSerial });
    Refresh();
    ScriptSession(6, { kMySerial });
    Refresh();
    Advance(6000);
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_FALSE(pane.IsReported()) << "it was connected"; });

    ScriptSession(1, { kMySerial });
    Refresh();
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        EXPECT_TRUE(pane.IsConnecting());
        EXPECT_EQ(pane.GetLastConnectingStatus(), 1);
    });
    ScriptSession(6, { kMySerial });
    Refresh();
    Advance(4900);
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_FALSE(pane.IsReported()); });
    Advance(200);
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        EXPECT_TRUE(pane.IsReported());
        EXPECT_FALSE(pane.IsConnecting());
    });

    // Connecting and failing again sends nothing more.
    ScriptSession(0, { kMySerial });
    Refresh();
    ScriptSession(6, { kMySerial });
    Refresh();
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_FALSE(pane.IsConnecting()); });
}

// In a chat without a partner no typing notice goes out.
TEST_F(ChatWindowTest, AChatWithoutAPartnerSendsNoTypingNotice)
{
    const uint32_t key = FriendOpensChat(u"haneul", u"하이");
    ASSERT_TRUE(zqcore::FriendLeavesSession(key, u"haneul"));
    Pump();
    EXPECT_EQ(Opponent(), "상대없음");
    const size_t before = Sent().size();
    m_display.KeyDown('A');
    m_display.KeyUp('A');
    Pump();
    EXPECT_EQ(Sent().size(), before);
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), 0u); });
}

// Emoticon picks append their code; a blank cell or one outside the picker adds nothing.
TEST_F(ChatWindowTest, EmoticonPicksAppendTheirCode)
{
    FriendOpensChat(u"haneul", u"하이");
    struct Pick {
        int full;
        int cell;
        std::string input;
    };
    const Pick picks[] = {
        { 0, 0, "/하하" },
        { 0, 35, "/하하" }, // the small picker's way to the full one
        { 1, 26, "/하하" }, // a blank cell
        { 1, 117, "/하하" },
        { 0, -1, "/하하" },
        { 1, 27, "/하하/식사중" },
    };
    for (const Pick& pick : picks) {
        os::Post(ChatFrame()->GetViewHandle(), WM_RZ_INSERTEMOTICON, static_cast<os::WParam>(pick.full),
            static_cast<os::LParam>(pick.cell));
        Settle();
        EXPECT_EQ(InputText(), pick.input) << pick.full << " " << pick.cell;
    }
}

// The font dialog's choice becomes the input's font, the font tag of what is sent and
// the user's chat font; cancelling changes nothing.
TEST_F(ChatWindowTest, TheFontDialogSetsTheFontTagAndTheStoredChatFont)
{
    FriendOpensChat(u"haneul", u"하이");
    std::vector<os::FontDialogRequest> asked;
    std::optional<os::FontChoice> answer;
    os::SetFontDialogHandler([&](const os::FontDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    auto click = [&] {
        OnChat(
            [](CRZChatView&, CRZChatPane& pane) { pane.OnNotify(kSkinNotifyClicked, pane.FindChild(u"btn_font"), 0); });
    };
    click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initial, (os::FontChoice { u"돋움", 12, false, false, false, false, 0xFF000000 }));
    EXPECT_EQ(asked[0].owner, ChatWindow());
    OnChat([](CRZChatView&, CRZChatPane& pane) {
        EXPECT_EQ(U8(pane.GetFontTag()), "<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">");
    });

    answer = os::FontChoice { u"굴림", 15, true, true, true, false, 0xFF336699 };
    click();
    const std::string tag = "<font face=\"굴림\" color=#336699 "
                            "style=\"font-size:15px;font-weight:bold;font-style:italic;text-decoration:underline;\">";
    OnChat([&](CRZChatView&, CRZChatPane& pane) {
        EXPECT_EQ(U8(pane.GetFontTag()), tag);
        EXPECT_EQ(U8(pane.GetInput()->GetFont().Face()), "굴림");
    });
    RZLogFontW stored;
    GetChatFont(0, stored);
    EXPECT_EQ(U8(stored.faceName), "굴림");
    EXPECT_EQ(stored.height, 15);
    EXPECT_EQ(stored.weight, 700);
    EXPECT_EQ(GetLocalInt(kLocalIntChatFontColour), 0x996633) << "stored as a COLORREF";
    m_display.Type(u"글");
    PressEnter();
    Pump();
    EXPECT_EQ(U8(Sent().back().m_fontTag), tag);

    answer.reset();
    click();
    OnChat([&](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(U8(pane.GetFontTag()), tag); });

    // A size typed past what the dialog lists is its largest.
    answer = os::FontChoice { u"굴림", 300, false, false, false, false, 0xFF000000 };
    click();
    OnChat([&](CRZChatView&, CRZChatPane& pane) {
        EXPECT_EQ(U8(pane.GetFontTag()), "<font face=\"굴림\" color=#000000 style=\"font-size:96px;\">");
    });
    GetChatFont(0, stored);
    EXPECT_EQ(stored.height, 96);
}

// A chat opened minimised by a message alerts the user on an ordinary message: the tray
// blinks each time until a sound or a toast was given once.
TEST_F(ChatWindowTest, AMinimisedChatAlertsUntilASoundOrAToastWasGiven)
{
    const std::string blink = "tray 0";
    auto blinks = [&] {
        const std::vector<std::string> lines = shelltest::TheJournal().Lines();
        return std::count(lines.begin(), lines.end(), blink);
    };
    SetOptionFlag(kOptionChatMessage, 0);
    SetOptionFlag(kOptionChatSound, 0);
    const uint32_t key = FriendOpensChat(u"haneul", u"하이", true);
    EXPECT_TRUE(os::IsMinimized(ChatWindow()));
    EXPECT_EQ(blinks(), 1);
    Inject(FromHaneul(key, u"둘"), key);
    EXPECT_EQ(blinks(), 2) << "with neither option the flag stays";
    EXPECT_TRUE(os::IsFlashing(ChatWindow())) << "the window asks for attention";

    SetOptionFlag(kOptionChatSound, 1);
    Inject(FromHaneul(key, u"셋"), key);
    EXPECT_EQ(blinks(), 3);
    Inject(FromHaneul(key, u"넷"), key);
    EXPECT_EQ(blinks(), 3) << "the sound was given: no more alerts";
    EXPECT_TRUE(m_portal.lines.empty());
    Inject(FromHaneul(key, u"", u"100002,typing", u"_NOTICE_"), key);
    EXPECT_EQ(blinks(), 3);
}

TEST_F(ChatWindowTest, AMinimisedChatShowsAToastOfTheFirstMessage)
{
    SetOptionFlag(kOptionChatMessage, 1);
    SetOptionFlag(kOptionChatSound, 0);
    const uint32_t key = FriendOpensChat(u"haneul", u"처음", true);
    Inject(FromHaneul(key, u"다음"), key);
    ASSERT_EQ(m_portal.lines.size(), 1u);
    EXPECT_EQ(m_portal.lines[0], "2 하늘 님의 말: 처음 key " + std::to_string(key));
    OnChat([](CRZChatView& view, CRZChatPane&) { EXPECT_FALSE(view.IsNotifyOnFirstMessage()); });
}

// The dialogs the chat asks for: the friend choice answers with the friends offered,
// the report form reads what it was given and is cancelled.
std::mutex g_dialogLock;
std::vector<CRZFriendInfoRecord> g_offered;
std::optional<std::vector<uint64_t>> g_leftOut; // the serials the friend choice does not offer
std::optional<CRZAccuseRequestStrings> g_report;
class DialogView final : public shelltest::StandIn<IRZExtraView> {
public:
    void SetRequest(RZExtraDialogRequest& request) override
    {
        m_kind = request.Kind();
        std::lock_guard hold(g_dialogLock);
        if (const auto* report = request.As<RZAbuseReportRequest>(); report && report->reportKind == kRZReportChat)
            g_report = report->strings;
        if (auto* pick = request.As<RZSelectFriendRequest>(); pick && pick->onlineOnly) {
            pick->chosen = g_offered;
            g_leftOut = pick->leaveOut;
        }
    }
    uint32_t GetKind() override { return m_kind; }

private:
    std::atomic<uint32_t> m_kind { 0 };
};

class ChatActionsTest : public ChatWindowTest {
protected:
    static bool HasReport()
    {
        std::lock_guard hold(g_dialogLock);
        return g_report.has_value();
    }
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        CRZFrameViews::Register<IRZExtraView>([] { return std::make_unique<DialogView>(); });
        shelltest::Hooks()[RZViewKind::kExtra].onCreate = [](os::WindowId view) {
            std::lock_guard hold(g_dialogLock);
            os::Post(
                os::GetParent(view), os::kMsgClose, g_offered.empty() ? kMessageBoxAnswerCancel : kMessageBoxAnswerOk);
        };
        {
            std::lock_guard hold(g_dialogLock);
            g_offered.clear();
            g_leftOut.reset();
            g_report.reset();
        }
    }
};

// The invitation offers the user's friends but those in the chat; each one chosen joins
// the chat.
TEST_F(ChatActionsTest, InvitedFriendsJoinTheChat)
{
    FriendOpensChat(u"haneul", u"하이");
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    ASSERT_TRUE(CRZClient::GetInstance().GetFriendList(true, categories, friends));
    for (const CRZCategoryFriendsRecord& category : categories)
        friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
    {
        std::lock_guard hold(g_dialogLock);
        for (const CRZFriendInfoRecord& f : friends)
            if (std::u16string_view(f.m_loginId) == u"jiwoo")
                g_offered.push_back(f);
        ASSERT_EQ(g_offered.size(), 1u);
    }
    RunOnPane(&CRZChatPane::InviteFriends);
    // The choice is a window of its own, answered on its thread.
    for (int i = 0; i < 50 && CountRequests(CRZGSInviteUserExFunc::kCode) == 0; ++i)
        Advance(50);
    Pump();
    EXPECT_EQ(CountRequests(CRZGSInviteUserExFunc::kCode), 1u);
    EXPECT_EQ(Opponent(), "참가자 3명");
    OnChat([](CRZChatView&, CRZChatPane& pane) { EXPECT_EQ(pane.GetMembers().size(), 3u); });
    std::lock_guard hold(g_dialogLock);
    ASSERT_TRUE(g_leftOut.has_value());
    std::sort(g_leftOut->begin(), g_leftOut->end());
    EXPECT_EQ(*g_leftOut, (std::vector<uint64_t> { 100001, 100002 })) << "the user and 하늘, in the chat already";
}

// The report carries both sides and the recent conversation; without members it is
// refused with a box, and a group chat reports nobody.
TEST_F(ChatActionsTest, TheReportCarriesThePartnerAndTheRecentChat)
{
    FriendOpensChat(u"haneul", u"나쁜 말");
    RunOnPane(&CRZChatPane::ReportUser);
    for (int i = 0; i < 50 && Manager().FramesOf(kExtraFrames).empty() && !HasReport(); ++i)
        Advance(50);
    Pump();
    {
        std::lock_guard hold(g_dialogLock);
        ASSERT_TRUE(g_report.has_value());
        EXPECT_EQ(U8(g_report->reporterId), "demo");
        EXPECT_EQ(U8(g_report->reporterName), "데모");
        EXPECT_EQ(U8(g_report->reportedId), "haneul");
        EXPECT_EQ(U8(g_report->reportedName), "하늘");
        EXPECT_EQ(g_report->gameCode, kRZHomePortalGameCode);
        EXPECT_EQ(g_report->evidence.find(u"젤보퀼 - 대화 내용"), 0u);
        EXPECT_NE(g_report->evidence.find(u"] 하늘 : 나쁜 말\r\n"), std::u16string::npos);
        g_report.reset();
    }
    ScriptSession(4, { kMySerial, kHaneulSerial, kJiwooSerial });
    Refresh();
    RunOnPane(&CRZChatPane::ReportUser);
    Pump();
    {
        std::lock_guard hold(g_dialogLock);
        EXPECT_FALSE(g_report.has_value());
    }
    ScriptSession(3, {});
    Refresh();
    RunOnPane(&CRZChatPane::ReportUser);
    EXPECT_EQ(AnswerBox(), "온라인에 있는 유저만 신고할 수 있습니다.");
}

// Files for the partner: the user picks them and a transfer is asked for, of a friend by
// his key and of anybody else by his name in the session's game; a file that cannot be
// sent stops it all with its reason; a chat of three sends none.
class ChatFilesTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        m_folder = os::UserFolderPath(os::UserFolder::Documents) / "보낼 파일";
        std::filesystem::create_directories(m_folder / "폴더");
        for (const char* name : { "a.txt", "b.txt" })
            std::ofstream(m_folder / name) << name;
        os::SetFileDialogHandler([this](const os::FileDialogRequest& request) {
            std::lock_guard hold(m_dialogLock);
            m_asked.push_back(request);
            return m_answer;
        });
    }
    void TearDown() override
    {
        os::SetFileDialogHandler(nullptr);
        ChatWindowTest::TearDown();
    }
    std::u16string Path(const char* name) { return os::Utf8ToUtf16((m_folder / name).string()); }
    void Answer(std::vector<std::u16string> paths)
    {
        std::lock_guard hold(m_dialogLock);
        m_answer = std::move(paths);
    }
    size_t Asked()
    {
        std::lock_guard hold(m_dialogLock);
        return m_asked.size();
    }
    std::vector<std::string> Uploads()
    {
        std::vector<std::string> lines;
        for (const auto& f : Sent<CRZRequestFileUploadSessionExFunc>()) {
            std::string line = "key " + std::to_string(f.m_target.m_serial.GetValue()) + " "
                + std::to_string(f.m_target.m_gameCode) + ":";
            for (const CRZFilePathRecord& file : f.m_files)
                line += " " + std::filesystem::path(U8(file.m_path)).filename().string();
            lines.push_back(line);
        }
        for (const auto& f : Sent<CRZRequestSessionToOtherFunc>()) {
            std::string line = "name " + U8(f.m_targetId) + " " + std::to_string(f.m_gameCode) + ":";
            for (const CRZFilePathRecord& file : f.m_files)
                line += " " + std::filesystem::path(U8(file.m_path)).filename().string();
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path m_folder;
    std::mutex m_dialogLock;
    std::vector<os::FileDialogRequest> m_asked;
    std::vector<std::u16string> m_answer;
};

TEST_F(ChatFilesTest, FilesGoToAFriendByKeyAndToAnybodyElseByName)
{
    FriendOpensChat(u"haneul", u"하이");
    struct Case {
        const char* name;
        std::vector<uint64_t> members; // empty: the world's own
        std::vector<std::u16string> chosen;
        std::string box;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        { "cancelled", {}, {}, "<no box>", {} },
        { "a friend", {}, { Path("a.txt"), Path("b.txt") }, "<no box>", { "key 100002 65536: a.txt b.txt" } },
        { "a folder among them", {}, { Path("a.txt"), Path("폴더") }, "폴더는 전송할 수 없습니다.", {} },
        { "a file that is gone", {}, { Path("없음.txt"), Path("a.txt") }, "존재하지 않는 파일입니다.", {} },
        { "no friend", { kMySerial, kYunaSerial }, { Path("a.txt") }, "<no box>", { "name 유나 0: a.txt" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.members.empty()) {
            ScriptSession(3, c.members);
            Refresh();
        }
        Answer(c.chosen);
        const size_t asked = Asked();
        const std::vector<std::string> before = Uploads();
        RunOnPane(&CRZChatPane::SendFiles);
        Pump();
        EXPECT_EQ(AnswerBox(), c.box);
        EXPECT_EQ(Asked(), asked + 1);
        const std::vector<std::string> after = Uploads();
        EXPECT_EQ(
            std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()), c.sent);
    }
}

TEST_F(ChatFilesTest, AChatOfThreeSendsNoFiles)
{
    FriendOpensChat(u"haneul", u"하이");
    ScriptSession(4, { kMySerial, kHaneulSerial, kJiwooSerial });
    Refresh();
    Answer({ Path("a.txt") });
    RunOnPane(&CRZChatPane::SendFiles);
    EXPECT_EQ(AnswerBox(), "3명 이상 대화 시에는 파일을 전송할 수 없습니다.");
    EXPECT_EQ(Asked(), 0u) << "no chooser";
    EXPECT_TRUE(Uploads().empty());
}

// What the chat takes while something is dragged over it, and what a drop does: files only
// in a chat of two and a connected session, at most 128 of them; a friend only when the
// core would let him in, and he is invited only when he plays the session's game.
TEST_F(ChatFilesTest, DropsOfFilesAndFriends)
{
    FriendOpensChat(u"haneul", u"하이");
    const SkinDataFormat files { os::kFormatFileList };
    const SkinDataFormat friendItem { FriendItemFormat() };
    std::vector<CRZFriendInfoRecord> candidates;
    OnChat([&](CRZChatView&, CRZChatPane& pane) { pane.GetSession().GetInviteCandidateList(candidates); });
    ASSERT_FALSE(candidates.empty()) << "the demo world's friends who may join";
    const auto payload = [](const CRZUserKey& key) {
        const auto bytes = EncodeFriendItemPayload({ 0, key });
        return SkinDataMedium { std::vector<uint8_t>(bytes.begin(), bytes.end()) };
    };
    CRZUserKey stranger = candidates[0].m_key;
    stranger.m_serial = CRZSerial64::FromValue(999999);

    struct Case {
        const char* name;
        uint32_t status;
        std::vector<uint64_t> members;
        SkinDataFormat format;
        SkinDataMedium medium;
        bool hit;
        bool entered;
    };
    const Case cases[] = {
        { "files, two members", 3, { kMySerial, kHaneulSerial }, files, {}, true, true },
        { "files, three members", 3, { kMySerial, kHaneulSerial, kJiwooSerial }, files, {}, false, false },
        { "files, not connected", 4, { kMySerial, kHaneulSerial }, files, {}, false, false },
        { "a candidate", 3, { kMySerial, kHaneulSerial, kJiwooSerial }, friendItem, payload(candidates[0].m_key), true,
            true },
        { "somebody else", 3, { kMySerial, kHaneulSerial }, friendItem, payload(stranger), true, false },
        { "a friend, not connected", 5, { kMySerial, kHaneulSerial }, friendItem, payload(candidates[0].m_key), false,
            false },
        { "text", 3, { kMySerial, kHaneulSerial }, { os::kFormatText }, {}, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSession(c.status, c.members);
        Refresh();
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            const CSkinRect r = pane.GetRect();
            CSkinCtrl* hit = pane.HitTestDrop(c.format, r.x + r.width / 2, r.y + r.height - 20);
            EXPECT_EQ(hit == &pane, c.hit);
            uint32_t effect = os::kDropCopy;
            if (hit) {
                EXPECT_EQ(pane.OnDragEnter(c.format, c.medium, effect) != 0, c.entered);
            }
        });
    }

    // 130 files dropped: the first 128 go, each checked.
    ScriptSession(3, { kMySerial, kHaneulSerial });
    Refresh();
    std::vector<std::u16string> many;
    for (int i = 0; i < 130; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        std::ofstream(m_folder / name) << i;
        many.push_back(Path(name.c_str()));
    }
    OnChat([&](CRZChatView&, CRZChatPane& pane) {
        uint32_t effect = os::kDropCopy;
        EXPECT_EQ(pane.OnDrop(files, { os::EncodeFileList(many) }, effect), 1);
    });
    const std::vector<CRZRequestFileUploadSessionExFunc> uploads = Sent<CRZRequestFileUploadSessionExFunc>();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].m_target.m_serial.GetValue(), kHaneulSerial);
    ASSERT_EQ(uploads[0].m_files.size(), 128u);
    EXPECT_EQ(std::u16string(uploads[0].m_files[127].m_path), many[127]);

    // Friends: one of the session's game is invited; one of another game, or without a
    // serial, is not.
    CRZUserKey otherGame = candidates[0].m_key;
    otherGame.m_gameCode += 1;
    CRZUserKey noSerial = candidates[0].m_key;
    noSerial.m_serial = CRZSerial64::FromValue(0);
    uint32_t sessionGame = 0;
    uint32_t sessionWord = 0;
    OnChat([&](CRZChatView&, CRZChatPane& pane) { pane.GetSession().GetSessionInfoGame(sessionGame, sessionWord); });
    CRZUserKey sameGame = candidates[0].m_key;
    sameGame.m_gameCode = sessionGame;
    for (const CRZUserKey& key : { otherGame, noSerial, sameGame }) {
        OnChat([&](CRZChatView&, CRZChatPane& pane) {
            uint32_t effect = os::kDropCopy;
            EXPECT_EQ(pane.OnDrop(friendItem, payload(key), effect), 1);
        });
    }
    const std::vector<CRZGSInviteUserExFunc> invited = Sent<CRZGSInviteUserExFunc>();
    ASSERT_EQ(invited.size(), 1u);
    EXPECT_EQ(invited[0].m_invited, sameGame);
}

// Files dragged from the desktop onto the chat window reach the pane: they are offered to
// the partner.
TEST_F(ChatFilesTest, FilesDroppedOnTheWindowAreOffered)
{
    FriendOpensChat(u"haneul", u"하이");
    const os::Rect rect = os::GetWindowRect(ChatWindow());
    const os::Point middle { rect.left + rect.Width() / 2, rect.top + rect.Height() / 2 };
    m_display.DragFiles(middle, { Path("a.txt") });
    Settle();
    EXPECT_TRUE(m_display.DropFiles(middle, { Path("a.txt") }));
    Pump();
    EXPECT_EQ(Uploads(), (std::vector<std::string> { "key 100002 65536: a.txt" }));
}

} // namespace
