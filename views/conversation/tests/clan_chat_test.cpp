// The clan chat window on its own frame thread, against the stand-in core's demo world:
// the clan "푸른 늑대", online with the user, 서연 and 누리.
#include "core/room_controls.h"
#include "os/shell/file_dialog.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "protocol/guild_requests.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "stream/wide_text.h"
#include "views/conversation/input_ctrls.h"
#include "views/conversation/tests/conversation_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using conversationtest::U8;

constexpr uint64_t kClan = uint64_t { 0x10000003 } << 32 | 0x3003;
constexpr uint64_t kOtherGuild = uint64_t { 0x10000000 } << 32 | 0x1001;

CRZGuildChatMessageEvent Line(uint64_t guild, const char16_t* sender, const char16_t* header, const char16_t* text)
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, sender);
    RZCopyWide(message.m_chatHeader, header);
    RZCopyWide(message.m_text, text);
    return CRZGuildChatMessageEvent(guild, 0, 0, message);
}

class ClanChatTest : public conversationtest::ConversationTest {
protected:
    // The guild tab has the clan under watch before the user asks for its chat: the
    // client's cache knows who of it is online.
    void OpenClan()
    {
        CRZGuildOnlineInfoExRecord info;
        info.m_guildSerial = CRZSerial64::FromValue(kClan);
        for (const auto& [serial, name] : { std::pair { conversationtest::kMySerial, u"데모" },
                 std::pair { uint64_t { 100005 }, u"서연" }, std::pair { uint64_t { 200004 }, u"누리" } }) {
            CRZGuildMemberRecord member;
            member.m_memberSerial = CRZSerial64::FromValue(serial);
            RZCopyWide(member.m_memberName, name);
            info.m_members.push_back(member);
        }
        CRZClient::GetInstance().StoreGuildOnlineInfo(info);
        Manager().OpenClanChat(static_cast<uint32_t>(kClan), static_cast<uint32_t>(kClan >> 32));
        Settle();
        Pump();
        ASSERT_NE(Frame(), nullptr);
        // From now on the core reports the clan to the window, which hears the messenger.
        ASSERT_EQ(CRZClient::GetInstance().MonitorGuildOnlineInfoEx(
                      static_cast<uint32_t>(kClan), static_cast<uint32_t>(kClan >> 32), 1),
            1u);
        Pump();
    }
    CRZFrame* Frame() { return FirstFrame(kClanChatFrames); }
    void OnClan(const std::function<void(CRZClanChatView&, CRZClanChatPane&)>& work)
    {
        ASSERT_TRUE(OnView<CRZClanChatView>(kClanChatFrames, [&](CRZClanChatView& view) {
            ASSERT_NE(view.GetPane(), nullptr);
            work(view, *view.GetPane());
        }));
    }
    std::string Title()
    {
        std::string text;
        OnClan([&](CRZClanChatView&, CRZClanChatPane& pane) { text = TextOf(&pane, u"txt_opponent"); });
        return text;
    }
    std::string Panel()
    {
        std::string text;
        OnClan([&](CRZClanChatView&, CRZClanChatPane& pane) { text = PanelNames(&pane); });
        return text;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        OnClan([&](CRZClanChatView&, CRZClanChatPane& pane) { rows = RowsOf(pane.GetHistory()); });
        return rows;
    }
    void Inject(const CRZEvent& event)
    {
        zqcore::InjectEvent(event);
        Pump();
    }
};

// The window shows the clan's name and members, sends under the user's name in it
// through the guild chat, and shows the core's echo and a member's answer; a guild's
// online information, any guild's, shows the members again.
TEST_F(ClanChatTest, ShowsTheClanSendsAndFollowsItsMembers)
{
    OpenClan();
    EXPECT_EQ(Title(), "푸른 늑대(3명)");
    EXPECT_EQ(Panel(), "데모 | 서연 | 누리");
    OnClan([](CRZClanChatView& view, CRZClanChatPane& pane) {
        EXPECT_EQ(view.GetClanKey(), kClan);
        EXPECT_EQ(U8(pane.GetGuildName()), "푸른 늑대");
        EXPECT_EQ(U8(pane.GetOwnNickname()), "데모");
        EXPECT_EQ(pane.GetHistory()->GetRect().y, CRZClanChatPane::kHistoryTop);
        pane.GetInput()->SetText(u"늑대들 모여라");
        pane.OnSendChatMessage();
    });
    Pump();
    const std::vector<CRZSendGuildChatMessageFunc> sent = Sent<CRZSendGuildChatMessageFunc>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_guildSerial, kClan);
    EXPECT_EQ(U8(sent[0].m_message.m_senderName), "데모");
    EXPECT_EQ(U8(sent[0].m_message.m_chatHeader), "") << "no typing state in a clan";
    EXPECT_EQ(U8(sent[0].m_message.m_text), "늑대들 모여라");
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "<b><font color='#258BAA'>데모</font>님의 말:</b>");
    Advance(1000);
    rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[2].find("서연"), std::string::npos);
    Shot(Frame()->GetHandle(), "clanchat_window");

    ASSERT_TRUE(zqcore::SetGuildMemberState(u"nuri", 13, 0));
    Pump();
    EXPECT_EQ(Title(), "푸른 늑대(2명)");
    EXPECT_EQ(Panel(), "데모 | 서연");

    CRZGuildOnlineInfoExRecord other;
    other.m_guildSerial = CRZSerial64::FromValue(kOtherGuild);
    CRZGuildOnlineInfoExRecord changed;
    CRZClient::GetInstance().FindGuildOnlineInfo(
        static_cast<uint32_t>(kClan), static_cast<uint32_t>(kClan >> 32), changed);
    changed.m_members.pop_back();
    CRZClient::GetInstance().StoreGuildOnlineInfo(changed);
    Inject(CRZGuildOnlineInfoExEvent(other));
    EXPECT_EQ(Title(), "푸른 늑대(1명)") << "another guild's report shows the cache again";
}

// Only the clan's own lines show; in a clan the header marks the core's notices, not the
// sender; keys send no typing notices.
TEST_F(ClanChatTest, ShowsOnlyItsClansLinesAndTellsNoticesByTheirHeader)
{
    OpenClan();
    struct Case {
        uint64_t guild;
        const char16_t* sender;
        const char16_t* header;
        const char16_t* text;
        std::vector<std::string> rows; // the rows it adds
        bool transcript;
    };
    const Case cases[] = {
        { kOtherGuild, u"누리", u"", u"다른 길드", {}, false },
        { kClan, u"누리", u"_notice_", u"공지 <입니다>", { "공지 &lt;입니다&gt;" }, false },
        { kClan, u"누리", u"_SYSTEM_", u"점검", { "점검" }, false },
        { kClan, u"_NOTICE_", u"", u"사람의 말", { "<b><font color='#258BAA'>_NOTICE_</font>님의 말:</b>", "*" },
            true },
        { kClan, u"누리", u"", u"", {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        const std::vector<std::string> before = Rows();
        size_t lines = 0;
        OnClan([&](CRZClanChatView&, CRZClanChatPane& pane) { lines = pane.GetTranscript().GetLineCount(); });
        Inject(Line(c.guild, c.sender, c.header, c.text));
        const std::vector<std::string> after = Rows();
        ASSERT_EQ(after.size(), before.size() + c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (c.rows[i] != "*") {
                EXPECT_EQ(after[before.size() + i], c.rows[i]);
            }
        }
        OnClan([&](CRZClanChatView&, CRZClanChatPane& pane) {
            EXPECT_EQ(pane.GetTranscript().GetLineCount(), lines + (c.transcript ? 1 : 0));
        });
    }

    m_display.KeyDown('A');
    m_display.KeyUp('A');
    Pump();
    EXPECT_TRUE(Sent<CRZSendGuildChatMessageFunc>().empty()) << "no typing notice";
    OnClan([](CRZClanChatView&, CRZClanChatPane& pane) { EXPECT_EQ(pane.GetOwnState(), 0u); });
}

// Saving offers the clan's name; closing stops the messenger's events to the window.
TEST_F(ClanChatTest, SavesUnderTheClansNameAndClosingEndsItsEvents)
{
    m_clock.SetLocalOffsetMinutes(0);
    m_clock.SetUnixMs(1236175506000); // 2009-03-04
    OpenClan();
    std::vector<os::FileDialogRequest> asked;
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        asked.push_back(request);
        return std::vector<std::u16string> {};
    });
    OnClan([](CRZClanChatView&, CRZClanChatPane& pane) {
        pane.OnNotify(kSkinNotifyClicked, pane.FindChild(u"btn_save"), 0);
    });
    os::SetFileDialogHandler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(U8(asked[0].fileName), "푸른 늑대_20090304");

    const os::WindowId window = Frame()->GetHandle();
    const os::WindowId view = Frame()->GetViewHandle();
    m_display.KeyDown(os::kVkEscape);
    m_display.KeyUp(os::kVkEscape);
    Pump();
    EXPECT_FALSE(os::IsWindow(window));
    const std::vector<CRZResetCallbackFunc> resets = Sent<CRZResetCallbackFunc>();
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].m_window, view) << "the core stops telling the window";
}

} // namespace
