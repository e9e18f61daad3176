// The guild chat room window on its own frame thread, against the stand-in core's demo
// world: the farm guild "새싹 농부회", online with the user, 하늘 and 보리 (콩이 offline).
#include "core/room_controls.h"
#include "os/base/paths.h"
#include "os/shell/file_dialog.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "protocol/chat_room.h"
#include "stream/wide_text.h"
#include "views/conversation/input_ctrls.h"
#include "views/conversation/tests/conversation_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using conversationtest::kMySerial;
using conversationtest::U8;

constexpr uint64_t kFarmGuild = uint64_t { 0x10000001 } << 32 | 0x4004;
constexpr uint32_t kFarm = 0x12101;
constexpr uint64_t kHaneulSerial = 100002;
constexpr uint64_t kBoriSerial = 200005;
constexpr char16_t kRoomName[] = u"새싹 농부회";

CRZChatMessageRecord Line(const char16_t* sender, const char16_t* header, const char16_t* text)
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, sender);
    RZCopyWide(message.m_chatHeader, header);
    RZCopyWide(message.m_text, text);
    return message;
}

class GuildChatTest : public conversationtest::ConversationTest {
protected:
    // The user enters the guild's room; the window opens as the main view opens it when
    // the core reports the room.
    void OpenRoom()
    {
        ASSERT_EQ(CRZClient::GetInstance().JoinToChatRoomEx(static_cast<uint32_t>(kFarmGuild),
                      static_cast<uint32_t>(kFarmGuild >> 32), 3, u"", kRoomName, 0, 0, 1),
            1u);
        m_key = zqcore::FindGuildRoom(kFarmGuild);
        ASSERT_NE(m_key, 0u);
        Manager().OpenGuildChat(m_key);
        Settle();
        Pump();
        ASSERT_NE(Frame(), nullptr);
    }
    CRZFrame* Frame() { return FirstFrame(kGuildChatFrames); }
    os::WindowId Window() { return Frame() ? Frame()->GetHandle() : 0; }
    void OnRoom(const std::function<void(CRZGuildChatView&, CRZGuildChatPane&)>& work)
    {
        ASSERT_TRUE(OnView<CRZGuildChatView>(kGuildChatFrames, [&](CRZGuildChatView& view) {
            ASSERT_NE(view.GetPane(), nullptr);
            work(view, *view.GetPane());
        }));
    }
    std::string Text(const char16_t* name)
    {
        std::string text;
        OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) { text = TextOf(&pane, name); });
        return text;
    }
    std::string Title() { return Text(u"txt_opponent"); }
    std::string Status() { return Text(u"txt_status"); }
    std::string Panel()
    {
        std::string text;
        OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) { text = PanelNames(&pane); });
        return text;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) { rows = RowsOf(pane.GetHistory()); });
        return rows;
    }
    std::vector<CRZChatMessageRecord> SentLines()
    {
        std::vector<CRZChatMessageRecord> sent;
        for (const CRZCRSendChatMessageFunc& func : Sent<CRZCRSendChatMessageFunc>())
            sent.push_back(func.m_message);
        return sent;
    }
    void Inject(const CRZEvent& event)
    {
        zqcore::InjectEvent(event, zqcore::RZScope::Room, m_key);
        Pump();
    }
    void Say(const char16_t* sender, const char16_t* header, const char16_t* text)
    {
        Inject(CRZCRChatRoomMessageReceivedEvent(m_key, Line(sender, header, text), 0, 0));
    }
    void PressEnter()
    {
        m_display.KeyDown(os::kVkReturn);
        m_display.Type(u"\r");
        m_display.KeyUp(os::kVkReturn);
    }
    // The room's members from now on: the request fails.
    static void FailMemberList() { zqcore::Script(CRZCRGetMemberListFunc::kCode, { .fail = true }); }

    uint32_t m_key { 0 };
};

// The room opens with its name, member count and members; what the user writes goes out
// under his name in the room and shows once the core delivers it, then a member answers;
// members coming and going follow; Escape closes the window and leaves the room.
TEST_F(GuildChatTest, ShowsTheRoomSendsAndFollowsItsMembers)
{
    OpenRoom();
    EXPECT_EQ(Title(), "새싹 농부회(3명)");
    EXPECT_EQ(Panel(), "데모 | 하늘 | 보리");
    EXPECT_EQ(U8(os::GetCaption(Window())), "길드 대화창");
    OnRoom([](CRZGuildChatView& view, CRZGuildChatPane& pane) {
        EXPECT_EQ(view.GetChatRoomKey(), pane.GetChatRoomKey());
        EXPECT_EQ(view.GetGameCode(), kFarm);
        EXPECT_FALSE(pane.IsConnecting());
    });

    m_display.Type(u"안녕하세요");
    PressEnter();
    Pump();
    const std::vector<CRZChatMessageRecord> sent = SentLines();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(U8(sent.back().m_senderName), "데모");
    EXPECT_EQ(U8(sent.back().m_chatHeader), "100001,idle");
    EXPECT_EQ(U8(sent.back().m_text), "안녕하세요");
    EXPECT_EQ(U8(sent.back().m_fontTag), "<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">");
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u) << "the core's echo, nothing before it";
    EXPECT_EQ(rows[0], "<b><font color='#258BAA'>데모</font>님의 말:</b>");
    Advance(1000);
    rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[2].find("하늘"), std::string::npos) << "a member answers";
    EXPECT_NE(rows[3].find("안녕하세요"), std::string::npos);
    Shot(Window(), "guildchat_window");
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) {
        EXPECT_EQ(pane.GetTranscript().GetLineCount(), 3u);
        EXPECT_NE(pane.GetTranscript().GetRecentText(15000).find(u"] 데모 : 안녕하세요\r\n"), std::u16string::npos);
    });

    ASSERT_TRUE(zqcore::SetGuildMemberState(u"kongi", 10, 0));
    Pump();
    EXPECT_EQ(Title(), "새싹 농부회(4명)");
    EXPECT_EQ(Panel(), "데모 | 하늘 | 보리 | 콩이");
    ASSERT_TRUE(zqcore::SetGuildMemberState(u"bori", 13, 0));
    Pump();
    EXPECT_EQ(Title(), "새싹 농부회(3명)");
    EXPECT_EQ(Panel(), "데모 | 하늘 | 콩이");

    // A text longer than a message holds goes as its first 1023 characters.
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) {
        pane.GetInput()->SetText(std::u16string(2000, u'가'));
        pane.OnSendChatMessage();
    });
    EXPECT_EQ(std::u16string(SentLines().back().m_text), std::u16string(1023, u'가'));

    const os::WindowId window = Window();
    m_display.KeyDown(os::kVkEscape);
    m_display.KeyUp(os::kVkEscape);
    Pump();
    EXPECT_FALSE(os::IsWindow(window));
    EXPECT_EQ(CountRequests(CRZCRCloseFunc::kCode), 1u);
    EXPECT_EQ(zqcore::FindGuildRoom(kFarmGuild), 0u) << "the user left the room";
}

// The room's state as the core reports it, each state word after the open room.
TEST_F(GuildChatTest, ShowsEachRoomState)
{
    OpenRoom();
    struct Case {
        uint32_t state;
        std::string title;
        bool connecting;
        int32_t lastConnecting;
    };
    const Case cases[] = {
        { 0, "연결중...", true, 0 }, { 1, "연결중...", true, 1 }, { 2, "새싹 농부회(3명)", false, 1 },
        { 3, "상대없음", false, 1 }, { 4, "상대없음", false, 1 }, { 5, "상대없음", false, 1 }, // no change of text
        { 1, "연결중...", true, 1 }, { 9, "연결중...", true, 1 }, // no change at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(zqcore::SetRoomState(m_key, c.state));
        Pump();
        EXPECT_EQ(Title(), c.title);
        OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) {
            EXPECT_EQ(pane.IsConnecting(), c.connecting);
            EXPECT_EQ(pane.GetLastConnectingStatus(), c.lastConnecting);
            EXPECT_EQ(pane.GetMembers().size(), 3u);
        });
    }

    // A room whose information cannot be read counts as connecting, of no game.
    zqcore::Script(CRZCRGetRoomInfoExFunc::kCode, { .fail = true });
    ASSERT_TRUE(zqcore::SetRoomState(m_key, std::nullopt));
    Pump();
    EXPECT_EQ(Title(), "연결중...");
    OnRoom([](CRZGuildChatView& view, CRZGuildChatPane& pane) {
        EXPECT_TRUE(pane.IsConnecting());
        EXPECT_EQ(pane.GetLastConnectingStatus(), 0);
        EXPECT_EQ(view.GetGameCode(), 0u);
    });
}

// Each of the room's events shows the room again, whatever it carries: here the member
// list the core answers changes in between.
TEST_F(GuildChatTest, RoomEventsRefreshTheRoom)
{
    OpenRoom();
    CRZChatRoomInfoExRecord info;
    CRZChatRoomMemberRecord member;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRZEvent>()> make;
    };
    const Case cases[] = {
        { "established (0x9008)",
            [&] { return std::make_unique<CRZCRChatRoomEstablishedExEvent>(m_key, info, member); } },
        { "member (0x9004)",
            [&] {
                return std::make_unique<CRZCRChatRoomMemberEvent>(m_key, CRZCRChatRoomMemberEvent::kKindPair, member);
            } },
        { "information (0x9009)", [&] { return std::make_unique<CRZCRChatRoomInfoExEvent>(m_key, info, member); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the user is listed now, with a typing mark that the refresh drops.
        auto alone = std::make_shared<CRZCRGetMemberListFunc>();
        alone->m_result = 1;
        alone->m_members.resize(1);
        alone->m_members[0].m_serial = CRZSerial64::FromValue(kMySerial);
        RZCopyWide(alone->m_members[0].m_name, u"데모");
        zqcore::Script(CRZCRGetMemberListFunc::kCode, { .reply = alone, .times = 1 });
        Inject(*c.make());
        EXPECT_EQ(Title(), "새싹 농부회(1명)");
        EXPECT_EQ(Panel(), "데모");
        // And the world's list again.
        Inject(*c.make());
        EXPECT_EQ(Title(), "새싹 농부회(3명)");
    }

    // A message adds its row and nothing else.
    Say(u"보리", u"200005,idle", u"반가워요");
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Title(), "새싹 농부회(3명)");
}

// A room the core could not set up says so; once the box is answered the window closes
// and the room is left.
TEST_F(GuildChatTest, ARoomErrorIsToldAndClosesTheWindow)
{
    OpenRoom();
    const os::WindowId window = Window();
    ASSERT_TRUE(zqcore::FailRoom(m_key));
    zqcore::WaitIdle();
    EXPECT_EQ(AnswerBox(), "채팅방 생성에 실패하였습니다.\n잠시 후에 다시 참여해주세요.");
    EXPECT_TRUE(Eventually([&] { return !os::IsWindow(window); }));
    EXPECT_EQ(zqcore::FindGuildRoom(kFarmGuild), 0u);
}

// A room that falls from connecting to nobody is checked once, five seconds later: with
// no members the failure is reported, and the check's timer is gone for good; a room that
// was open checks nothing.
TEST_F(GuildChatTest, AFailedRoomIsCheckedOnceAndItsTimerGoes)
{
    OpenRoom();
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 3));
    Pump();
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) { EXPECT_EQ(pane.GetReportTimer(), 0u) << "it was open"; });

    ASSERT_TRUE(zqcore::SetRoomState(m_key, 1));
    Pump();
    FailMemberList();
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 4));
    Pump();
    uint32_t timer = 0;
    OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) {
        timer = pane.GetReportTimer();
        EXPECT_NE(timer, 0u);
        EXPECT_TRUE(pane.GetMembers().empty());
    });
    Advance(4900);
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) { EXPECT_FALSE(pane.IsReported()); });
    const size_t asked = CountRequests(CRZCRGetRoomInfoExFunc::kCode);
    Advance(200);
    OnRoom([&](CRZGuildChatView& view, CRZGuildChatPane& pane) {
        EXPECT_TRUE(pane.IsReported());
        EXPECT_EQ(pane.GetReportTimer(), 0u);
        EXPECT_FALSE(os::KillTimer(view.GetHandle(), timer)) << "the check's timer is gone once it ran";
    });
    EXPECT_EQ(CountRequests(CRZCRGetRoomInfoExFunc::kCode), asked + 1);
    Advance(20000);
    EXPECT_EQ(CountRequests(CRZCRGetRoomInfoExFunc::kCode), asked + 1) << "and never runs again";

    // Reported once: a second fall arms nothing.
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 0));
    Pump();
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 3));
    Pump();
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) { EXPECT_EQ(pane.GetReportTimer(), 0u); });
}

// Typing notices of the others show in the status line; the user's own, and a header
// marked with U+00CC, do not; a refresh drops the marks and leaves the text.
TEST_F(GuildChatTest, ShowsWhoIsTyping)
{
    OpenRoom();
    struct Case {
        const char16_t* header;
        std::string status;
    };
    const std::u16string marked = std::u16string(1, char16_t(0x00CC)) + u"100002,typing";
    const Case cases[] = {
        { u"100001,typing", "" },
        { u"100002,typing", "하늘 님이 글을 쓰고 있습니다." },
        { u"200005,typing", "하늘,보리 님이 글을 쓰고 있습니다." },
        { u"100002,idle", "보리 님이 글을 쓰고 있습니다." },
        { u"999999,typing", "보리 님이 글을 쓰고 있습니다." }, // nobody of the room
        { marked.c_str(), "보리 님이 글을 쓰고 있습니다." },
        { u"200005,idle", "" },
        { marked.c_str(), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.header));
        Say(u"_NOTICE_", c.header, u"");
        EXPECT_EQ(Status(), c.status);
    }
    EXPECT_TRUE(Rows().empty()) << "typing notices add no rows";

    Say(u"_NOTICE_", u"100002,typing", u"");
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 2));
    Pump();
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) {
        for (const CRZGuildChatMemberRecord& member : pane.GetMembers())
            EXPECT_EQ(member.state, 0u);
    });
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.") << "the text stays until a notice rewrites it";
    Say(u"_NOTICE_", u"200005,idle", u"");
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.") << "a notice that changes nothing";
    Say(u"_NOTICE_", u"100002,idle", u"");
    EXPECT_EQ(Status(), "하늘 님이 글을 쓰고 있습니다.") << "his mark was dropped already";
}

// The user's keys send one typing notice, the idle one after five quiet seconds; in a room
// where he is alone none goes out.
TEST_F(GuildChatTest, KeysSendTypingNoticesOnlyWithOthersInTheRoom)
{
    OpenRoom();
    const auto notices = [&] {
        size_t count = 0;
        for (const CRZChatMessageRecord& m : SentLines())
            count += std::u16string_view(m.m_senderName) == u"_NOTICE_";
        return count;
    };
    m_display.KeyDown('A');
    m_display.KeyUp('A');
    m_display.KeyDown('B');
    m_display.KeyUp('B');
    Pump();
    ASSERT_EQ(notices(), 1u);
    EXPECT_EQ(U8(SentLines().back().m_chatHeader), "100001,typing");
    Advance(6100);
    ASSERT_EQ(notices(), 2u);
    EXPECT_EQ(U8(SentLines().back().m_chatHeader), "100001,idle");

    FailMemberList();
    ASSERT_TRUE(zqcore::SetRoomState(m_key, 3));
    Pump();
    m_display.KeyDown('C');
    m_display.KeyUp('C');
    Pump();
    EXPECT_EQ(notices(), 2u);
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), 0u); });
}

// The eraser empties the history and the transcript; saving offers the room's name and
// the last message's date in the documents' folder for transcripts, writes the transcript
// there, and says so when the file cannot be written.
TEST_F(GuildChatTest, ClearsAndSavesTheTranscript)
{
    // 2009-03-04 14:05:06 local time.
    m_clock.SetLocalOffsetMinutes(0);
    m_clock.SetUnixMs(1236175506000);
    OpenRoom();
    Say(u"보리", u"200005,idle", u"씨앗 심었어요");
    Say(u"_SYSTEM_", u"", u"공지");
    EXPECT_EQ(Rows().size(), 3u);

    std::vector<os::FileDialogRequest> asked;
    std::vector<std::u16string> answer;
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    const auto click = [&](const char16_t* name) {
        OnRoom([&](CRZGuildChatView&, CRZGuildChatPane& pane) {
            pane.OnNotify(kSkinNotifyClicked, pane.FindChild(name), 0);
        });
    };
    const std::filesystem::path folder = os::UserFolderPath(os::UserFolder::Documents) / "젤보 퀼";
    click(u"btn_save");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, os::FileDialogKind::Save);
    EXPECT_EQ(U8(asked[0].fileName), "새싹 농부회_20090304");
    EXPECT_EQ(U8(asked[0].defaultExtension), "txt");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(U8(asked[0].filters[0].name), "Text File(*.txt)");
    EXPECT_TRUE(asked[0].overwritePrompt);
    EXPECT_EQ(std::filesystem::path(os::Utf16ToUtf8(asked[0].folder)), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "made for the chooser to open in";

    const std::filesystem::path file = folder / "새싹 농부회_20090304.txt";
    answer = { os::Utf8ToUtf16(file.string()) };
    click(u"btn_save");
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string expected = u"젤보퀼 - 대화 내용\r\n\r\n[2009/03/04 14:05:06] 보리 : 씨앗 심었어요\r\n";
    ASSERT_EQ(bytes.size(), expected.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), expected.size()), expected);

    answer = { os::Utf8ToUtf16((folder / "없는 폴더" / "대화.txt").string()) };
    OnRoom([&](CRZGuildChatView& view, CRZGuildChatPane&) {
        os::PostToOwnerThread(view.GetHandle(), [&view] {
            if (CRZGuildChatPane* pane = view.GetPane())
                pane->SaveChat();
        });
    });
    EXPECT_EQ(AnswerBox(), "대화 내용을 저장할 수 없습니다.");

    click(u"btn_eraser");
    EXPECT_TRUE(Rows().empty());
    OnRoom([](CRZGuildChatView&, CRZGuildChatPane& pane) { EXPECT_EQ(pane.GetTranscript().GetLineCount(), 1u); });
    os::SetFileDialogHandler(nullptr);
}

} // namespace
