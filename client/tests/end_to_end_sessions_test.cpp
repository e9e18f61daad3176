// Sessions end to end: the client against the stand-in core library, each window's
// events decoded on its own thread, as the chat and file windows take them.
#include "client/session.h"
#include "client/tests/end_to_end_support.h"
#include "core/session_controls.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A window that takes the core's events as the program's windows do, and notes what
// arrived, in order, checking that each arrives on its own thread.
class EventWindow : public e2etest::EventWindow<CRZEventHandler> {
public:
    EventWindow()
        : m_window(os::CreateWindow(*this))
    {
    }
    ~EventWindow()
    {
        if (os::IsWindow(m_window))
            os::DestroyWindow(m_window);
    }

    os::WindowId Id() const { return m_window; }
    void DispatchEvent(CRZEvent& event) override
    {
        EXPECT_EQ(std::this_thread::get_id(), m_owner);
        codes.push_back(event.GetCode());
        CRZEventHandler::DispatchEvent(event);
    }
    void OnGSSessionCreatedEvent(CRZGSSessionCreatedEvent& event) override
    {
        created.push_back({ event.m_serialKey, event.m_info.m_sessionKind, event.m_byMsgRecv });
    }
    void OnGSNewMemberJoinedEvent(CRZGSNewMemberJoinedEvent& event) override
    {
        joined.emplace_back(event.m_member.m_displayName);
    }
    void OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent& event) override
    {
        senders.emplace_back(event.m_message.m_senderName);
        texts.emplace_back(event.m_message.m_text);
    }

    size_t Count(uint32_t code) const { return static_cast<size_t>(std::count(codes.begin(), codes.end(), code)); }

    std::vector<uint32_t> codes;
    struct Created {
        uint32_t key;
        uint32_t kind;
        uint32_t byMessage;
    };
    std::vector<Created> created;
    std::vector<std::u16string> joined;
    std::vector<std::u16string> senders;
    std::vector<std::u16string> texts;

private:
    std::thread::id m_owner { std::this_thread::get_id() };
    os::WindowId m_window;
};

using e2etest::PumpPostedEvents;

CRZUserKey KeyOf(const RZWorldFriend& f)
{
    CRZUserKey key;
    key.m_serial = CRZSerial64::FromValue(f.m_serial);
    return key;
}

class EndToEndSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2etest::LogIn(m_messenger.Id());
        m_world = zqcore::GetWorld();
        m_messenger.codes.clear();
    }
    // Logging out closes what is still open; windows that went gave back what was queued
    // for them, and no core buffer is left.
    void TearDown() override { e2etest::LogOut(m_messenger.Id()); }

    const RZWorldFriend& Friend(const char16_t* loginId) const
    {
        for (const RZWorldFriend& f : m_world.m_friends)
            if (f.m_loginId == loginId)
                return f;
        throw std::runtime_error("no such demo friend");
    }

    // The session of the last creation the messenger window heard of, registered for the
    // window as the chat and file windows do.
    template <class Session> void Attach(Session& session, EventWindow& window, uint32_t kind)
    {
        PumpPostedEvents();
        ASSERT_FALSE(m_messenger.created.empty());
        const EventWindow::Created& created = m_messenger.created.back();
        ASSERT_EQ(created.kind, kind);
        session.SetSerialKey(created.key);
        ASSERT_EQ(session.RegisterCallback(window.Id(), WM_RZ_EVENT), 1u);
        PumpPostedEvents();
    }

    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
    CRZClient& m_client { CRZClient::GetInstance() };
    RZWorld m_world;
    EventWindow m_messenger;
};

TEST_F(EndToEndSessions, AFriendJoinsTheChatAndBothAnswer)
{
    ASSERT_EQ(m_client.RequestChatSessionEx(KeyOf(Friend(u"haneul"))), 1u);
    EventWindow chatWindow;
    CRZChatSession chat;
    Attach(chat, chatWindow, RZSessionChat);
    EXPECT_EQ(chatWindow.Count(CRZGSSessionEstablishedEvent::kCode), 1u);
    ASSERT_EQ(chat.RefreshSessionInfo(), 1);
    EXPECT_EQ(chat.GetCachedInfo().m_status, 3u) << "connected";
    EXPECT_EQ(std::u16string(chat.GetPartnerName(false)), Friend(u"haneul").m_nickname);

    // The chat window's invitation: an online friend from the candidates.
    std::vector<CRZFriendInfoRecord> candidates;
    ASSERT_EQ(chat.GetInviteCandidateList(candidates), 1);
    const auto jiwoo = std::find_if(candidates.begin(), candidates.end(),
        [](const CRZFriendInfoRecord& f) { return std::u16string(f.m_loginId) == u"jiwoo"; });
    ASSERT_NE(jiwoo, candidates.end());
    ASSERT_EQ(chat.InviteUserEx(jiwoo->m_key), 1u);
    PumpPostedEvents();
    EXPECT_EQ(chatWindow.joined, (std::vector<std::u16string> { Friend(u"jiwoo").m_nickname }));
    std::vector<CRZSessionMemberRecord> members;
    ASSERT_EQ(chat.GetMemberList(members), 1);
    EXPECT_EQ(members.size(), 3u);
    EXPECT_EQ(std::u16string(chat.GetPartnerName(false)), u"없음") << "no single partner in a group";

    CRZChatMessageRecord message;
    RZCopyWide(message.m_text, u"다 모였네");
    ASSERT_EQ(chat.SendChatMessage(message), 1u);
    m_clock.Advance(800);
    PumpPostedEvents();
    EXPECT_EQ(chatWindow.senders,
        (std::vector<std::u16string> {
            m_world.m_nickname, Friend(u"haneul").m_nickname, Friend(u"jiwoo").m_nickname }));

    // The messenger goes offline with the chat open: its window hears that it closed.
    EXPECT_EQ(m_client.LogoutMessenger(), 1u);
    PumpPostedEvents();
    EXPECT_EQ(chatWindow.Count(CRZGSSessionClosedEvent::kCode), 1u);
    EXPECT_EQ(chat.SendChatMessage(message), 0u);
    EXPECT_EQ(chat.WantClose(), 0u) << "nothing is left to close";
}

TEST_F(EndToEndSessions, AChatAFriendStartsOpensItsWindowWithTheMessage)
{
    const uint32_t key = zqcore::FriendStartsChat(u"jiwoo", u"지금 게임해?");
    ASSERT_NE(key, 0u);
    EventWindow chatWindow;
    CRZChatSession chat;
    Attach(chat, chatWindow, RZSessionChat);
    EXPECT_EQ(m_messenger.created.back().byMessage, 1u) << "opened by a message";
    ASSERT_EQ(chatWindow.codes.size(), 2u);
    EXPECT_EQ(chatWindow.codes[0], CRZGSSessionEstablishedEvent::kCode);
    EXPECT_EQ(chatWindow.codes[1], CRZCSChatMessageReceivedEvent::kCode);
    EXPECT_EQ(chatWindow.senders, (std::vector<std::u16string> { Friend(u"jiwoo").m_nickname }));
    EXPECT_EQ(chatWindow.texts, (std::vector<std::u16string> { u"지금 게임해?" }));

    // The user answers in the same session, and the window closes it.
    CRZChatMessageRecord message;
    RZCopyWide(message.m_text, u"응");
    ASSERT_EQ(chat.SendChatMessage(message), 1u);
    PumpPostedEvents();
    EXPECT_EQ(chatWindow.texts.back(), u"응");
    EXPECT_EQ(chat.WantClose(), 1u);
    EXPECT_FALSE(zqcore::IsSessionOpen(key));
}

TEST_F(EndToEndSessions, AFileSentArrivesInTheDownloadFolder)
{
    const fs::path sent = m_home.Path() / "Documents/보낼 파일.txt";
    fs::create_directories(sent.parent_path());
    std::ofstream(sent, std::ios::binary) << "file body";

    // The user sends the file to a friend.
    CRZFilePathRecord path;
    RZCopyWide(path.m_path, os::Utf8ToUtf16(sent.string()).c_str());
    ASSERT_EQ(m_client.RequestFileUploadSessionEx(KeyOf(Friend(u"haneul")), { path }), 1u);
    EventWindow sendWindow;
    CRZFileUploadSession upload;
    Attach(upload, sendWindow, RZSessionFileUpload);
    std::vector<CRZFileEventRecord> files;
    ASSERT_EQ(upload.GetFileEvents(files), 1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].m_transferState, 1u) << "waiting for the friend";
    m_clock.Advance(1000);
    PumpPostedEvents();
    m_clock.Advance(1000);
    PumpPostedEvents();
    EXPECT_EQ(sendWindow.Count(CRZFUSFileUploadEventReceivedEvent::kCode), 3u);
    ASSERT_EQ(upload.GetFileEvents(files), 1);
    EXPECT_EQ(files[0].m_transferState, 3u) << "sent";

    // The friend sends it back; the receive window sets its folder and takes the file.
    EventWindow receiveWindow;
    CRZFileDownloadSession download;
    Attach(download, receiveWindow, RZSessionFileDownload);
    const fs::path folder = m_home.Path() / "받은 파일";
    fs::create_directories(folder);
    ASSERT_EQ(download.SetDownloadDir(os::Utf8ToUtf16(folder.string()).c_str()), 1u);
    char16_t shown[260] {};
    ASSERT_EQ(download.GetDownloadDir(shown), 1);
    EXPECT_EQ(fs::path(os::Utf16ToUtf8(shown)), folder);
    ASSERT_EQ(download.GetFileEvents(files), 1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].m_transferState, 4u) << "waiting for the user";
    EXPECT_EQ(std::u16string(files[0].m_fileName), u"보낼 파일.txt");
    ASSERT_EQ(download.AcceptFile(files[0].m_fileId), 1u);
    m_clock.Advance(1000);
    PumpPostedEvents();
    EXPECT_GE(receiveWindow.Count(CRZFDSFileDownloadEventReceivedEvent::kCode), 2u);
    ASSERT_EQ(download.GetFileEvents(files), 1);
    EXPECT_EQ(files[0].m_transferState, 6u) << "received";
    EXPECT_EQ(files[0].m_bytesTransferred, 9u);
    std::stringstream arrived;
    arrived << std::ifstream(folder / "보낼 파일.txt", std::ios::binary).rdbuf();
    EXPECT_EQ(arrived.str(), "file body");

    ASSERT_EQ(download.RemoveFile(files[0].m_fileId), 1u);
    EXPECT_EQ(download.WantClose(), 1u);
    EXPECT_EQ(upload.WantClose(), 1u);
}

TEST_F(EndToEndSessions, AChatWindowThatGoesWithEventsQueuedLeavesNoBuffer)
{
    ASSERT_NE(zqcore::FriendStartsChat(u"haneul", u"안녕"), 0u);
    ASSERT_EQ(m_client.RequestChatSessionEx(KeyOf(Friend(u"jiwoo"))), 1u);
    {
        EventWindow chatWindow;
        CRZChatSession chat;
        Attach(chat, chatWindow, RZSessionChat);
        CRZChatMessageRecord message;
        RZCopyWide(message.m_text, u"곧 닫을게");
        ASSERT_EQ(chat.SendChatMessage(message), 1u);
        zqcore::WaitIdle();
        // The window goes with events still queued for it and the friend's answer to come.
    }
    m_clock.Advance(800);
    zqcore::WaitIdle();
}

} // namespace
