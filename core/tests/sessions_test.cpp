// Sessions of the stand-in core: chats one-to-one and in groups, chats and files that
// friends start, file transfers into the download folder, whiteboards and logout.
#include "core/chat_history.h"
#include "core/session_controls.h"
#include "core/stand_in.h"
#include "core/tests/core_calls.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/p2p.h"
#include "protocol/session_requests.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zqcoretest::Call;
using zqcoretest::kEventMessage;

constexpr uint32_t kConnected = 3;

CRZUserKey KeyOf(const RZWorldFriend& f)
{
    CRZUserKey key;
    key.m_serial = CRZSerial64::FromValue(f.m_serial);
    return key;
}

CRZShortUserKey ShortKeyOf(const RZWorldFriend& f)
{
    return CRZShortUserKey { CRZSerial64::FromValue(f.m_serial) };
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SessionsTest : public zqcoretest::CoreCallTest {
protected:
    void SetUp() override
    {
        CoreCallTest::SetUp();
        m_world = zqcore::GetWorld();
    }

    const RZWorldFriend& Friend(const char16_t* loginId) const
    {
        for (const RZWorldFriend& f : m_world.m_friends)
            if (f.m_loginId == loginId)
                return f;
        throw std::runtime_error("no such demo friend");
    }

    // The key of the last session the messenger window heard of, with this window
    // registered for its events.
    uint32_t JoinCreatedSession()
    {
        m_recorder.Pump();
        const auto created = m_recorder.Of<CRZGSSessionCreatedEvent>();
        if (created.empty())
            return 0;
        const uint32_t key = created.back()->m_serialKey;
        CRZGSRegisterCallbackFunc registration(key, m_window, kEventMessage);
        EXPECT_EQ(Call(registration).answer, 1);
        EXPECT_EQ(registration.GetResult(), 1u);
        m_recorder.Pump();
        return key;
    }

    uint32_t SendText(uint32_t key, const char16_t* sender, const char16_t* text, const char16_t* header = u"")
    {
        CRZChatMessageRecord message;
        RZCopyWide(message.m_senderName, sender);
        RZCopyWide(message.m_chatHeader, header);
        RZCopyWide(message.m_text, text);
        CRZCSSendChatMessageFunc send(key, message);
        EXPECT_EQ(Call(send).answer, 1);
        return send.GetResult();
    }

    std::vector<CRZFileEventRecord> Files(uint32_t key)
    {
        CRZFUDSGetFileEventFunc files(key);
        EXPECT_EQ(Call(files).answer, 1);
        EXPECT_EQ(files.GetResult(), 1u);
        return files.m_files;
    }

    uint32_t Control(uint32_t key, bool download, uint32_t operation, uint32_t fileId)
    {
        if (download) {
            CRZFDSControlFunc control(key, operation, fileId);
            EXPECT_EQ(Call(control).answer, 1);
            return control.GetResult();
        }
        CRZFUSControlFunc control(key, operation, fileId);
        EXPECT_EQ(Call(control).answer, 1);
        return control.GetResult();
    }

    fs::path WriteFile(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
    RZWorld m_world;
};

TEST_F(SessionsTest, GroupChatEchoesAnswersInvitesAndLosesMembers)
{
    LogIn();
    const RZWorldFriend& haneul = Friend(u"haneul");
    const RZWorldFriend& jiwoo = Friend(u"jiwoo");
    // Offline friends, strangers, the user and repeats are left out.
    const CRZShortUserKey self { CRZSerial64::FromValue(m_world.m_serial) };
    const CRZShortUserKey stranger { CRZSerial64::FromValue(999) };
    CRZRequestMultiChatSessionFunc open(0, 0,
        { ShortKeyOf(haneul), ShortKeyOf(Friend(u"dohyun")), self, stranger, ShortKeyOf(jiwoo), ShortKeyOf(haneul) },
        0);
    ASSERT_EQ(Call(open).answer, 1);
    ASSERT_EQ(open.GetResult(), 1u);
    const uint32_t key = JoinCreatedSession();
    ASSERT_NE(key, 0u);
    ASSERT_EQ(m_recorder.Of<CRZGSSessionEstablishedEvent>().size(), 1u);
    const auto& members = m_recorder.Of<CRZGSSessionEstablishedEvent>()[0]->m_members;
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].m_memberSerial, m_world.m_serial);
    EXPECT_EQ(members[1].m_memberSerial, haneul.m_serial);
    EXPECT_EQ(members[2].m_memberSerial, jiwoo.m_serial);
    EXPECT_EQ(members[2].m_gameCode, kRZHomePortalGameCode) << "members chat under their portal identity";
    EXPECT_EQ(members[2].m_characterKey, kRZPortalCharacterKey);
    CRZGSGetSessionInfoFunc info(key);
    ASSERT_EQ(Call(info).answer, 1);
    EXPECT_EQ(info.m_info.m_sessionKind, static_cast<uint32_t>(RZSessionChat));
    EXPECT_EQ(info.m_info.m_status, kConnected);
    EXPECT_EQ(info.m_info.GetUserKey(), CRZUserKey {}) << "a group chat is nobody's one-to-one window";
    m_recorder.events.clear();

    // Whatever sender and state the request names, the echo is the user's.
    EXPECT_EQ(SendText(key, u"_SYSTEM_", u"안녕", u"100002,typing"), 1u);
    m_recorder.Pump();
    auto messages = m_recorder.Of<CRZCSChatMessageReceivedEvent>();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::u16string(messages[0]->m_message.m_senderName), m_world.m_nickname);
    EXPECT_EQ(std::u16string(messages[0]->m_message.m_chatHeader), u"100001,idle");
    // A typing notice keeps its mark, under the user's serial; nobody answers it.
    EXPECT_EQ(SendText(key, u"_notice_", u"", u"100002,typing"), 1u);
    m_clock.Advance(799);
    m_recorder.Pump();
    messages = m_recorder.Of<CRZCSChatMessageReceivedEvent>();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::u16string(messages[1]->m_message.m_senderName), u"_NOTICE_");
    EXPECT_EQ(std::u16string(messages[1]->m_message.m_chatHeader), u"100001,typing");
    m_clock.Advance(1);
    m_recorder.Pump();
    messages = m_recorder.Of<CRZCSChatMessageReceivedEvent>();
    ASSERT_EQ(messages.size(), 4u) << "each friend answers the message once";
    EXPECT_EQ(std::u16string(messages[2]->m_message.m_senderName), haneul.m_nickname);
    EXPECT_EQ(std::u16string(messages[3]->m_message.m_senderName), jiwoo.m_nickname);
    EXPECT_NE(std::u16string(messages[3]->m_message.m_text).find(u"안녕"), std::u16string::npos);

    // Online friends outside the chat may be invited, each once.
    CRZGSGetInviteCandidateListFunc candidates(key);
    ASSERT_EQ(Call(candidates).answer, 1);
    std::vector<std::u16string> ids;
    for (const CRZFriendInfoRecord& f : candidates.m_list)
        ids.emplace_back(f.m_loginId);
    EXPECT_EQ(ids, (std::vector<std::u16string> { u"minsu", u"seoyeon" }));
    const struct {
        const char16_t* loginId;
        uint32_t result;
    } invitations[] = { { u"minsu", 1 }, { u"minsu", 0 }, { u"dohyun", 0 }, { u"jiwoo", 0 } };
    for (const auto& invitation : invitations) {
        CRZGSInviteUserExFunc invite(key, KeyOf(Friend(invitation.loginId)));
        ASSERT_EQ(Call(invite).answer, 1);
        EXPECT_EQ(invite.GetResult(), invitation.result) << os::Utf16ToUtf8(invitation.loginId);
    }
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.Of<CRZGSNewMemberJoinedEvent>().size(), 1u);
    EXPECT_EQ(std::u16string(m_recorder.Of<CRZGSNewMemberJoinedEvent>()[0]->m_member.m_loginId), u"minsu");
    CRZGSGetMemberListFunc list(key);
    ASSERT_EQ(Call(list).answer, 1);
    EXPECT_EQ(list.m_list.size(), 4u);

    // Friends leave one by one; the last one closes the session.
    EXPECT_FALSE(zqcore::FriendLeavesSession(key, u"dohyun"));
    for (const char16_t* id : { u"jiwoo", u"HANEUL", u"minsu" })
        EXPECT_TRUE(zqcore::FriendLeavesSession(key, id));
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZGSMemberLeavedEvent>().size(), 3u);
    ASSERT_EQ(m_recorder.Of<CRZGSSessionClosedEvent>().size(), 1u);
    EXPECT_EQ(m_recorder.Of<CRZGSSessionClosedEvent>()[0]->m_info.m_status, 6u);
    EXPECT_EQ(SendText(key, u"", u"아무도 없나요"), 0u);

    CRZGSWantCloseFunc close(key, 0);
    ASSERT_EQ(Call(close).answer, 1);
    EXPECT_EQ(close.GetResult(), 1u);
    EXPECT_FALSE(zqcore::IsSessionOpen(key));
    CRZGSGetSessionInfoFunc gone(key);
    ASSERT_EQ(Call(gone).answer, 1);
    EXPECT_EQ(gone.GetResult(), 0u);
}

TEST_F(SessionsTest, SessionsOpenOnlyWithOnlineFriendsWhileOnline)
{
    CRZRequestChatSessionExFunc beforeLogin(KeyOf(Friend(u"haneul")), 0);
    EXPECT_EQ(Call(beforeLogin).answer, 0);
    EXPECT_EQ(zqcore::FriendStartsChat(u"haneul", u"안녕"), 0u);
    LogIn();
    const CRZUserKey dohyun = KeyOf(Friend(u"dohyun")); // offline
    CRZRequestChatSessionExFunc offline(dohyun, 0);
    CRZRequestMultiChatSessionFunc nobody(0, 0, { ShortKeyOf(Friend(u"dohyun")) }, 0);
    CRZRequestFileUploadSessionExFunc files(dohyun, 0, {});
    CRZRequestWBSessionFunc board(ShortKeyOf(Friend(u"dohyun")), 0, 0);
    CRZRequestSessionToOtherFunc unknown(1, 1, 0, 0, u"nobody", 0, 0);
    CRZRequestSessionToOtherFunc badKind(4, 1, 0, 0, u"haneul", 0, 0);
    for (CRZFunc* request : std::initializer_list<CRZFunc*> { &offline, &nobody, &files, &board, &unknown, &badKind }) {
        ASSERT_EQ(Call(*request).answer, 1);
        EXPECT_EQ(request->GetResult(), 0u) << os::Utf16ToUtf8(request->GetClassName());
    }
    EXPECT_EQ(zqcore::FriendStartsChat(u"dohyun", u"안녕"), 0u);
    EXPECT_EQ(zqcore::FriendStartsChat(u"haneul", u""), 0u);
    m_recorder.Pump();
    EXPECT_TRUE(m_recorder.events.empty());

    // A user named by the name a chat shows him under is found as by his login id.
    CRZRequestSessionToOtherFunc byName(1, 1, 0, 0, Friend(u"haneul").m_nickname.c_str(), 0, 0);
    ASSERT_EQ(Call(byName).answer, 1);
    EXPECT_EQ(byName.GetResult(), 1u);
    // A friend known by login id, in any case.
    CRZRequestSessionToOtherFunc byId(1, 1, 0, 0, u"HaNeul", 0, 0);
    ASSERT_EQ(Call(byId).answer, 1);
    EXPECT_EQ(byId.GetResult(), 1u);
    const uint32_t key = JoinCreatedSession();
    CRZGSGetMemberListFunc list(key);
    ASSERT_EQ(Call(list).answer, 1);
    ASSERT_EQ(list.m_list.size(), 2u);
    EXPECT_EQ(std::u16string(list.m_list[1].m_displayName), Friend(u"haneul").m_nickname);
    // Requests of another kind of session, or of no session, are refused.
    CRZFUSSendFileFunc notAnUpload(key, u"/etc/hostname");
    CRZGSGetMemberListFunc noSession(key + 100);
    for (CRZFunc* request : std::initializer_list<CRZFunc*> { &notAnUpload, &noSession }) {
        ASSERT_EQ(Call(*request).answer, 1);
        EXPECT_EQ(request->GetResult(), 0u) << os::Utf16ToUtf8(request->GetClassName());
    }
}

TEST_F(SessionsTest, AFriendStartsAChatThatWaitsForItsWindow)
{
    LogIn();
    const RZWorldFriend& haneul = Friend(u"haneul");
    const uint32_t key = zqcore::FriendStartsChat(u"haneul", u"뭐 해?");
    ASSERT_NE(key, 0u);
    zqcore::WaitIdle();
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Session, key), 2u);
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.Of<CRZGSSessionCreatedEvent>().size(), 1u);
    const CRZGSSessionCreatedEvent& created = *m_recorder.Of<CRZGSSessionCreatedEvent>()[0];
    EXPECT_EQ(created.m_serialKey, key);
    EXPECT_EQ(created.m_byMsgRecv, 1u);
    // Read the way the window manager reads it (the client's session-info words).
    EXPECT_EQ(created.m_info.GetUserKey(), zqcore::FriendRecord(haneul).m_key)
        << "the chat window is found by the friend's key";
    m_recorder.events.clear();

    EXPECT_EQ(JoinCreatedSession(), 0u) << "no second creation";
    CRZGSRegisterCallbackFunc registration(key, m_window, kEventMessage);
    ASSERT_EQ(Call(registration).answer, 1);
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.events.size(), 2u);
    EXPECT_EQ(m_recorder.events[0]->GetCode(), CRZGSSessionEstablishedEvent::kCode);
    ASSERT_EQ(m_recorder.events[1]->GetCode(), CRZCSChatMessageReceivedEvent::kCode);
    const auto& message = static_cast<CRZCSChatMessageReceivedEvent&>(*m_recorder.events[1]).m_message;
    EXPECT_EQ(std::u16string(message.m_senderName), haneul.m_nickname);
    EXPECT_EQ(std::u16string(message.m_chatHeader), u"100002,idle");
    EXPECT_EQ(std::u16string(message.m_text), u"뭐 해?");

    // The open chat takes the friend's next message.
    EXPECT_EQ(zqcore::FriendStartsChat(u"haneul", u"있어?"), key);
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZGSSessionCreatedEvent>().size(), 0u);
    EXPECT_EQ(m_recorder.Of<CRZCSChatMessageReceivedEvent>().size(), 2u);
}

TEST_F(SessionsTest, ASentFileGoesOverAndComesBackIntoTheDownloadFolder)
{
    LogIn();
    const fs::path sent = WriteFile(m_home.Path() / "mine/사진.txt", "photo bytes");
    CRZFilePathRecord good, missing;
    RZCopyWide(good.m_path, os::Utf8ToUtf16(sent.string()).c_str());
    RZCopyWide(missing.m_path, u"/nonexistent/없는 파일.txt");
    CRZRequestFileUploadSessionExFunc open(KeyOf(Friend(u"haneul")), 0, { good, missing });
    ASSERT_EQ(Call(open).answer, 1);
    ASSERT_EQ(open.GetResult(), 1u);
    const uint32_t upload = JoinCreatedSession();
    EXPECT_EQ(m_recorder.Of<CRZGSSessionCreatedEvent>().back()->m_info.m_sessionKind,
        static_cast<uint32_t>(RZSessionFileUpload));
    auto files = Files(upload);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::u16string(files[0].m_fileName), u"사진.txt");
    EXPECT_EQ(files[0].m_transferState, 1u);
    EXPECT_EQ(files[0].m_fileSize, 11u);
    EXPECT_EQ(std::u16string(files[1].m_fileName), u"없는 파일.txt");
    EXPECT_EQ(files[1].m_transferState, 101u) << "read error";

    const struct {
        uint32_t state;
        uint32_t transferred;
    } steps[] = { { 2, 5 }, { 3, 11 } };
    for (const auto& step : steps) {
        m_clock.Advance(1000);
        m_recorder.Pump();
        const auto reported = m_recorder.Of<CRZFUSFileUploadEventReceivedEvent>();
        ASSERT_FALSE(reported.empty());
        ASSERT_EQ(reported.back()->m_files.size(), 1u);
        EXPECT_EQ(reported.back()->m_files[0].m_transferState, step.state);
        EXPECT_EQ(Files(upload)[0].m_bytesTransferred, step.transferred);
    }

    // The friend sends the file back; the user takes it.
    const uint32_t download = JoinCreatedSession();
    ASSERT_NE(download, upload);
    EXPECT_EQ(m_recorder.Of<CRZGSSessionCreatedEvent>().back()->m_info.m_sessionKind,
        static_cast<uint32_t>(RZSessionFileDownload));
    files = Files(download);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].m_transferState, 4u);
    CRZFDSGetDownloadDirFunc folder(download);
    ASSERT_EQ(Call(folder).answer, 1);
    EXPECT_EQ(fs::path(os::Utf16ToUtf8(folder.m_path)), zqcore::DefaultDownloadFolder());
    EXPECT_EQ(zqcore::DefaultDownloadFolder().parent_path(), m_home.Path() / "Documents");
    EXPECT_EQ(Control(download, true, kRZFileReceive, files[0].m_fileId), 1u);
    EXPECT_EQ(Files(download)[0].m_transferState, 5u);
    m_clock.Advance(1000);
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZFDSFileDownloadEventReceivedEvent>().back()->m_files[0].m_transferState, 6u);
    EXPECT_EQ(ReadAll(zqcore::DefaultDownloadFolder() / "사진.txt"), "photo bytes");

    // A second copy of the same file gets a free name in the same session.
    WriteFile(sent, "changed");
    ASSERT_EQ(zqcore::FriendSendsFile(u"haneul", sent), download);
    files = Files(download);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Control(download, true, kRZFileReceive, files[1].m_fileId), 1u);
    m_clock.Advance(1000);
    m_recorder.Pump();
    files = Files(download);
    EXPECT_EQ(files[1].m_transferState, 6u);
    EXPECT_EQ(std::u16string(files[1].m_fileName), u"사진 (1).txt") << "the list names the file as it was saved";
    EXPECT_EQ(ReadAll(zqcore::DefaultDownloadFolder() / "사진.txt"), "photo bytes");
    EXPECT_EQ(ReadAll(zqcore::DefaultDownloadFolder() / "사진 (1).txt"), "changed");
}

// A test stops the core's thread as it ends: the steps it left for later (a file's, which
// reads the user's folders from the environment) never run into the next test, and the next
// event starts the thread again.
TEST_F(SessionsTest, WorkLeftForLaterEndsWithTheCoresThread)
{
    LogIn();
    const fs::path sent = WriteFile(m_home.Path() / "mine/photo.txt", "photo bytes");
    CRZFilePathRecord file;
    RZCopyWide(file.m_path, os::Utf8ToUtf16(sent.string()).c_str());
    CRZRequestFileUploadSessionExFunc open(KeyOf(Friend(u"haneul")), 0, { file });
    ASSERT_EQ(Call(open).answer, 1);
    const uint32_t upload = JoinCreatedSession();
    ASSERT_NE(upload, 0u);
    const auto coreThread = [] {
        for (const std::string& thread : zqtest::OtherThreads())
            if (thread.rfind(zqcore::kRZEventThreadName, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(coreThread());
    m_recorder.Pump();
    m_recorder.events.clear();

    zqcore::StopEventThread();
    EXPECT_FALSE(coreThread());
    m_clock.Advance(1000);
    zqcore::InjectEvent(CRZMessengerReplyEvent(0));
    zqcore::WaitIdle();
    m_recorder.Pump();
    EXPECT_TRUE(coreThread()) << "started again";
    EXPECT_FALSE(m_recorder.Of<CRZMessengerReplyEvent>().empty());
    EXPECT_TRUE(m_recorder.Of<CRZFUSFileUploadEventReceivedEvent>().empty()) << "the file's step was dropped";
    EXPECT_EQ(Files(upload)[0].m_transferState, 1u);
}

TEST_F(SessionsTest, ReceivedNamesStayInsideTheChosenFolder)
{
    LogIn();
    // A name with folders of either kind in it, as another system might send it.
    const fs::path source = WriteFile(m_home.Path() / "from/..\\..\\evil.txt", "x");
    const uint32_t key = zqcore::FriendSendsFile(u"jiwoo", source);
    ASSERT_NE(key, 0u);
    EXPECT_EQ(zqcore::FriendSendsFile(u"jiwoo", m_home.Path() / "from"), 0u) << "a folder is no file";
    EXPECT_EQ(zqcore::FriendSendsFile(u"dohyun", source), 0u) << "an offline friend sends nothing";

    CRZFDSSetDownloadDirFunc relative(key, u"relative/folder");
    ASSERT_EQ(Call(relative).answer, 1);
    EXPECT_EQ(relative.GetResult(), 0u);
    const fs::path chosen = m_home.Path() / "chosen";
    CRZFDSSetDownloadDirFunc set(key, os::Utf8ToUtf16((chosen / "sub/..").string()).c_str());
    ASSERT_EQ(Call(set).answer, 1);
    ASSERT_EQ(set.GetResult(), 1u);
    CRZFDSGetDownloadDirFunc get(key);
    ASSERT_EQ(Call(get).answer, 1);
    EXPECT_EQ(fs::path(os::Utf16ToUtf8(get.m_path)).lexically_normal(), chosen / "");

    const auto files = Files(key);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::u16string(files[0].m_fileName), u"evil.txt");
    EXPECT_EQ(Control(key, true, kRZFileReceive, files[0].m_fileId), 1u);
    m_clock.Advance(1000);
    m_recorder.Pump();
    EXPECT_EQ(Files(key)[0].m_transferState, 6u);
    EXPECT_EQ(ReadAll(chosen / "evil.txt"), "x");
    EXPECT_FALSE(fs::exists(m_home.Path() / "evil.txt"));
}

TEST_F(SessionsTest, ReceivedFilesGoWhereTheClientKeepsItsFolder)
{
    const fs::path kept = m_home.Path() / "받은 파일들";
    struct Case {
        std::u16string setting;
        const char16_t* sender; // a session of its own for each case
        fs::path expected;
    };
    LogIn();
    const fs::path source = WriteFile(m_home.Path() / "from/a.txt", "a");
    for (const Case& c : { Case { u"", u"haneul", zqcore::DefaultDownloadFolder() },
             Case { u"not/a/full/path", u"jiwoo", zqcore::DefaultDownloadFolder() },
             Case { os::Utf8ToUtf16(kept.string()), u"minsu", kept } }) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.setting));
        CRZChangeLocalConfigFunc setting(zqcore::kRZLocalConfigReceivedFiles, c.setting.c_str());
        ASSERT_EQ(Call(setting).answer, 1);
        const uint32_t key = zqcore::FriendSendsFile(c.sender, source);
        ASSERT_NE(key, 0u);
        CRZFDSGetDownloadDirFunc folder(key);
        ASSERT_EQ(Call(folder).answer, 1);
        EXPECT_EQ(fs::path(os::Utf16ToUtf8(folder.m_path)), c.expected);
    }
}

// The chat history the user keeps: the lines of one-to-one chats, said by either side,
// appended to a file per partner and local day in the chosen folder; nothing while the
// switch is off, nothing of group chats.
TEST_F(SessionsTest, OneToOneChatsGoIntoTheHistoryTheUserKeeps)
{
    LogIn();
    const fs::path folder = m_home.Path() / "대화 기록";
    const auto setting = [](uint32_t key, const std::u16string& value) {
        CRZChangeLocalConfigFunc change(key, value.c_str());
        ASSERT_EQ(Call(change).answer, 1);
        ASSERT_EQ(change.GetResult(), 1u);
    };
    setting(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(folder.string()));
    const auto chatWith = [this](const RZWorldFriend& f) {
        CRZRequestChatSessionExFunc open(KeyOf(f));
        EXPECT_EQ(Call(open).answer, 1);
        return JoinCreatedSession();
    };
    const uint32_t key = chatWith(Friend(u"haneul"));
    ASSERT_NE(key, 0u);
    SendText(key, u"", u"기록 안 됨");
    m_clock.Advance(800);
    m_recorder.Pump();
    EXPECT_FALSE(fs::exists(folder)) << "the switch is off";

    setting(zqcore::kRZLocalConfigChatHistory, u"1");
    SendText(key, u"", u"안녕");
    m_clock.Advance(800);
    ASSERT_NE(zqcore::FriendStartsChat(u"haneul", u"또\r\n봐"), 0u);
    CRZRequestMultiChatSessionFunc group(0, 0, { ShortKeyOf(Friend(u"jiwoo")), ShortKeyOf(Friend(u"minsu")) }, 0);
    ASSERT_EQ(Call(group).answer, 1);
    const uint32_t groupKey = JoinCreatedSession();
    ASSERT_NE(groupKey, 0u);
    SendText(groupKey, u"", u"다들 안녕");
    m_clock.Advance(800);
    m_recorder.Pump();
    EXPECT_EQ(ReadAll(folder / "haneul_2026-01-01.txt"),
        "[2026/01/01 09:00:00] 데모 : 안녕\r\n"
        "[2026/01/01 09:00:01] 하늘 : \"안녕\" 잘 받았어요!\r\n"
        "[2026/01/01 09:00:01] 하늘 : 또\r\n    봐\r\n");
    EXPECT_EQ(fs::status(folder / "haneul_2026-01-01.txt").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write)
        << "only the user reads his chats";
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "nor lists them";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator {}), 1) << "no group chat";

    // The next local day starts a file of its own; the earlier one is kept as it was.
    m_clock.Advance(15 * 3'600'000);
    SendText(key, u"", u"좋은 아침");
    m_recorder.Pump();
    EXPECT_EQ(ReadAll(folder / "haneul_2026-01-02.txt"), "[2026/01/02 00:00:02] 데모 : 좋은 아침\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator {}), 2);
    EXPECT_TRUE(m_recorder.Of<CRZServerMessageEvent>().empty()) << "nothing went wrong";
}

// A partner's id becomes part of a file name: whatever it holds, the name stays inside the
// folder, and no two ids share a name. An id that is safe as it is keeps it, so that the
// files kept so far are found.
TEST_F(SessionsTest, HistoryNamesStayInsideTheFolderAndApart)
{
    const struct {
        std::u16string id;
        const char16_t* name; // before "~" and the hash, when the id had to change
        bool changed;
    } cases[] = {
        { u"haneul", u"haneul", false },
        { u"a_b", u"a_b", false },
        { u"a..b", u"a..b", false },
        { u"하늘", u"하늘", false },
        { std::u16string(64, u'x'), u"", false },
        { u"../../etc/passwd", u"______etc_passwd", true },
        { u"a\\b/c", u"a_b_c", true },
        { u"a/b", u"a_b", true },
        { u"a~b", u"a_b", true },
        { u"a\nb\x7F\x01", u"a_b__", true },
        { u".hidden", u"_hidden", true },
        { u"..", u"__", true },
        { u"", u"", true },
        { u"a\xD800"
          u"b",
            u"a_b", true },
        { u"a\xDC00"
          u"b",
            u"a_b", true },
        { u"\U0001F600", u"\U0001F600", false },
        { std::u16string(65, u'x'), u"", true },
        { std::u16string(64, u'x') + u"y", u"", true },
    };
    std::set<std::u16string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.id));
        const std::u16string name = zqcore::HistoryNamePart(c.id);
        names.insert(name);
        EXPECT_LE(name.size(), 64u + 17u) << "a name a folder takes";
        EXPECT_EQ(name.find_first_of(u"/\\"), std::u16string::npos);
        EXPECT_NE(name.front(), u'.');
        if (!c.changed) {
            EXPECT_EQ(name, c.id);
            continue;
        }
        const std::u16string plain = c.id.size() > 64 ? std::u16string(64, u'x') : std::u16string(c.name);
        ASSERT_EQ(name.size(), plain.size() + 17u);
        EXPECT_EQ(name.substr(0, plain.size() + 1), plain + u"~");
        EXPECT_EQ(name.find_first_not_of(u"0123456789ABCDEF", plain.size() + 1), std::u16string::npos);
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "every id a name of its own";

    // A friend whose id climbs out of the folder, as a world may name him: his file stays in.
    RZWorld world = m_world;
    for (RZWorldFriend& f : world.m_friends)
        if (f.m_loginId == u"haneul")
            f.m_loginId = u"../../밖";
    zqcore::SetWorld(world);
    LogIn();
    const fs::path folder = m_home.Path() / "a/b/기록";
    CRZChangeLocalConfigFunc on(zqcore::kRZLocalConfigChatHistory, u"1");
    CRZChangeLocalConfigFunc where(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(folder.string()).c_str());
    ASSERT_EQ(Call(on).answer, 1);
    ASSERT_EQ(Call(where).answer, 1);
    ASSERT_NE(zqcore::FriendStartsChat(u"../../밖", u"안녕"), 0u);
    m_recorder.Pump();
    const std::string file = os::Utf16ToUtf8(zqcore::HistoryNamePart(u"../../밖")) + "_2026-01-01.txt";
    ASSERT_TRUE(file.starts_with("______밖~"));
    EXPECT_EQ(ReadAll(folder / file), "[2026/01/01 09:00:00] 하늘 : 안녕\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator {}), 1);
    EXPECT_FALSE(fs::exists(m_home.Path() / "a/밖_2026-01-01.txt"));
    for (const fs::path& made : { m_home.Path() / "a", m_home.Path() / "a/b", folder })
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
}

// What a peer sends is one record however it is made: a line break in the text starts an
// indented line, never one that reads as a record of its own (the user's, say), and no
// control character reaches a terminal that shows the file.
TEST_F(SessionsTest, AHistoryRecordIsOneLineSaid)
{
    const os::CalendarTime said { .year = 2026, .month = 1, .day = 1, .hour = 9, .minute = 0, .second = 1 };
    const struct {
        const char* what;
        std::u16string sender;
        std::u16string text;
        std::u16string record;
    } cases[] = {
        { "plain", u"하늘", u"안녕 a\tb", u"[2026/01/01 09:00:01] 하늘 : 안녕 a\tb\r\n" },
        { "a forged record", u"하늘", u"또\r\n[2026/01/01 09:00:02] 데모 : 나 갈게",
            u"[2026/01/01 09:00:01] 하늘 : 또\r\n    [2026/01/01 09:00:02] 데모 : 나 갈게\r\n" },
        { "every kind of line break", u"하늘", u"1\r2\n3\r\n\r\n4\u20285\u2029",
            u"[2026/01/01 09:00:01] 하늘 : 1\r\n    2\r\n    3\r\n    \r\n    4\r\n    5\r\n    \r\n" },
        { "terminal controls", u"하늘", u"\x1B[31m빨강\x07\x7F\u0085\u009B\x0B",
            u"[2026/01/01 09:00:01] 하늘 : \uFFFD[31m빨강\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\r\n" },
        { "a line break in the sender's name", u"하\r\n[늘\x1B", u"안녕",
            u"[2026/01/01 09:00:01] 하\uFFFD\uFFFD[늘\uFFFD : 안녕\r\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::Utf16ToUtf8(zqcore::ChatHistoryRecord(said, c.sender, c.text)), os::Utf16ToUtf8(c.record))
            << c.what;
}

// Something other than a file put where a day's file belongs (a named pipe, which would
// hold the core's thread and with it every answer and event, a link to a file elsewhere)
// is never written to: the user is told, and the core goes on.
TEST_F(SessionsTest, TheHistoryWritesOnlyARegularFileOfItsOwn)
{
    LogIn();
    const fs::path folder = m_home.Path() / "기록";
    const fs::path day = folder / "haneul_2026-01-01.txt";
    fs::create_directory(folder);
    CRZChangeLocalConfigFunc on(zqcore::kRZLocalConfigChatHistory, u"1");
    CRZChangeLocalConfigFunc where(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(folder.string()).c_str());
    ASSERT_EQ(Call(on).answer, 1);
    ASSERT_EQ(Call(where).answer, 1);

    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(day, [] {
        EXPECT_NE(zqcore::FriendStartsChat(u"haneul", u"하나"), 0u);
        zqcore::WaitIdle();
    })) << "the core's thread waited for a reader of the pipe";
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZServerMessageEvent>().size(), 1u) << "the user was told";

    fs::remove(day);
    const fs::path elsewhere = WriteFile(m_home.Path() / "elsewhere.txt", "x");
    fs::create_symlink(elsewhere, day);
    ASSERT_NE(zqcore::FriendStartsChat(u"haneul", u"둘"), 0u);
    m_recorder.Pump();
    EXPECT_EQ(ReadAll(elsewhere), "x") << "the link was not followed";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(day)));
    fs::remove(day);
    fs::create_symlink(m_home.Path() / "missing.txt", day);
    ASSERT_NE(zqcore::FriendStartsChat(u"haneul", u"셋"), 0u);
    m_recorder.Pump();
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_home.Path() / "missing.txt"))) << "nor made a file elsewhere";

    fs::remove(day);
    ASSERT_NE(zqcore::FriendStartsChat(u"haneul", u"넷"), 0u);
    m_recorder.Pump();
    EXPECT_EQ(ReadAll(day), "[2026/01/01 09:00:00] 하늘 : 넷\r\n");
}

// A history that cannot be written is not lost in silence: the user is told in a box, once
// while it keeps failing, and again after it worked in between.
TEST_F(SessionsTest, AHistoryThatCannotBeWrittenIsToldOnce)
{
    LogIn();
    const fs::path blocked = WriteFile(m_home.Path() / "not-a-folder", "x");
    const fs::path good = m_home.Path() / "기록";
    const auto setting = [](uint32_t key, const std::u16string& value) {
        CRZChangeLocalConfigFunc change(key, value.c_str());
        ASSERT_EQ(Call(change).answer, 1);
    };
    setting(zqcore::kRZLocalConfigChatHistory, u"1");
    setting(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(blocked.string()));
    const auto say = [this](const char16_t* text) {
        ASSERT_NE(zqcore::FriendStartsChat(u"haneul", text), 0u);
        m_recorder.Pump();
    };
    say(u"하나");
    say(u"둘");
    auto boxes = m_recorder.Of<CRZServerMessageEvent>();
    ASSERT_EQ(boxes.size(), 1u) << "one box, not one per line";
    EXPECT_EQ(boxes[0]->m_record.m_messageWord, 1u);
    EXPECT_EQ(std::u16string(boxes[0]->m_record.m_messageText),
        u"대화 내용을 저장하지 못했습니다.\n저장 폴더를 확인해 주세요:\n" + os::Utf8ToUtf16(blocked.string()));

    setting(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(good.string()));
    say(u"셋");
    EXPECT_EQ(ReadAll(good / "haneul_2026-01-01.txt"), "[2026/01/01 09:00:00] 하늘 : 셋\r\n");
    setting(zqcore::kRZLocalConfigHistoryFolder, os::Utf8ToUtf16(blocked.string()));
    say(u"넷");
    EXPECT_EQ(m_recorder.Of<CRZServerMessageEvent>().size(), 2u) << "told again after it worked";
}

TEST_F(SessionsTest, FileControlsApplyOnlyInTheirStates)
{
    LogIn();
    const fs::path path = WriteFile(m_home.Path() / "a.bin", "abcd");
    CRZRequestFileUploadSessionExFunc open(KeyOf(Friend(u"haneul")), 0, {});
    ASSERT_EQ(Call(open).answer, 1);
    const uint32_t upload = JoinCreatedSession();
    CRZFUSSendFileFunc send(upload, os::Utf8ToUtf16(path.string()).c_str());
    ASSERT_EQ(Call(send).answer, 1);
    ASSERT_EQ(send.GetResult(), 1u);
    const uint32_t download = zqcore::FriendSendsFile(u"haneul", path);
    ASSERT_NE(download, 0u);
    const uint32_t up = Files(upload).at(0).m_fileId;
    const uint32_t down = Files(download).at(0).m_fileId;

    const struct {
        const char* name;
        bool download;
        uint32_t operation;
        uint32_t fileId;
        uint32_t result;
        uint32_t stateAfter;
    } cases[] = {
        { "unknown file", false, kRZFileCancel, 99, 0, 1 },
        { "receive on an upload", false, kRZFileReceive, 1, 0, 1 },
        { "remove while offered", false, kRZFileRemove, 1, 0, 1 },
        { "cancel while offered", false, kRZFileCancel, 1, 1, 200 },
        { "cancel twice", false, kRZFileCancel, 1, 0, 200 },
        { "reject an offered file", true, kRZFileCancel, 1, 1, 200 },
        { "accept after rejecting", true, kRZFileReceive, 1, 0, 200 },
        { "unknown operation", true, 9, 1, 0, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t key = c.download ? download : upload;
        EXPECT_EQ(Control(key, c.download, c.operation, c.fileId == 1 ? (c.download ? down : up) : c.fileId), c.result);
        EXPECT_EQ(Files(key).at(0).m_transferState, c.stateAfter);
    }
    // The friend's steps leave a cancelled file alone; removing takes it off the list.
    m_clock.Advance(2000);
    m_recorder.Pump();
    EXPECT_EQ(Files(upload).at(0).m_transferState, 200u);
    EXPECT_EQ(Control(upload, false, kRZFileRemove, up), 1u);
    EXPECT_EQ(Control(download, true, kRZFileRemove, down), 1u);
    EXPECT_TRUE(Files(upload).empty());
    EXPECT_TRUE(Files(download).empty());
    EXPECT_FALSE(fs::exists(m_home.Path() / "Downloads")) << "nothing was received";
}

TEST_F(SessionsTest, LogoutClosesEverySessionAndDropsItsEvents)
{
    LogIn();
    CRZRequestChatSessionExFunc chat(KeyOf(Friend(u"haneul")), 0);
    ASSERT_EQ(Call(chat).answer, 1);
    const uint32_t joined = JoinCreatedSession();
    const uint32_t waiting = zqcore::FriendStartsChat(u"jiwoo", u"안녕"); // its window never registers
    SendText(joined, u"", u"곧 나갈게"); // the answer is still to come
    m_recorder.Pump();
    m_recorder.events.clear();

    CRZLogoutMessengerFunc logout;
    ASSERT_EQ(Call(logout).answer, 1);
    m_recorder.Pump();
    ASSERT_EQ(m_recorder.Of<CRZGSSessionClosedEvent>().size(), 1u);
    EXPECT_EQ(m_recorder.Of<CRZGSSessionClosedEvent>()[0]->m_serialKey, joined);
    EXPECT_EQ(zqcore::HeldEventCount(zqcore::RZScope::Session, waiting), 0u);
    EXPECT_FALSE(zqcore::IsSessionOpen(joined));
    EXPECT_FALSE(zqcore::IsSessionOpen(waiting));
    m_clock.Advance(1000);
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZCSChatMessageReceivedEvent>().size(), 0u) << "no answer after the session went";
    zqcore::InjectEvent(CRZGSSessionClosedEvent(joined), zqcore::RZScope::Session, joined);
    m_recorder.Pump();
    EXPECT_EQ(m_recorder.Of<CRZGSSessionClosedEvent>().size(), 1u) << "the window's registration went too";
    zqcore::Reset(); // drops the injected event, held for nobody
}

TEST_F(SessionsTest, WhiteboardEchoesAndNamesItsChat)
{
    LogIn();
    const CRZUserKey haneul = KeyOf(Friend(u"haneul"));
    CRZRequestChatSessionExFunc chat(haneul, 0);
    ASSERT_EQ(Call(chat).answer, 1);
    const uint32_t chatKey = JoinCreatedSession();
    CRZRequestWBSessionFunc open(ShortKeyOf(Friend(u"haneul")), 0, 0);
    ASSERT_EQ(Call(open).answer, 1);
    const uint32_t board = JoinCreatedSession();
    ASSERT_NE(board, chatKey);
    CRZWSGetAssocSerialKeyFunc assoc(board);
    ASSERT_EQ(Call(assoc).answer, 1);
    EXPECT_EQ(assoc.m_assocSerialKey, chatKey);

    const uint8_t stroke[] = { 1, 2, 3, 250 };
    CRZWSSendWBMessageFunc send(board, 7, stroke, sizeof stroke);
    ASSERT_EQ(Call(send).answer, 1);
    EXPECT_EQ(send.GetResult(), 1u);
    m_recorder.Pump();
    const auto echoed = m_recorder.Of<CRZWSWhiteBoardMsgReceivedEvent>();
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0]->m_serialKey, board);
    EXPECT_EQ(std::vector<uint8_t>(echoed[0]->m_data.GetData(), echoed[0]->m_data.GetData() + 4),
        std::vector<uint8_t>(stroke, stroke + 4));

    CRZGSWantCloseFunc closeChat(chatKey, 0);
    ASSERT_EQ(Call(closeChat).answer, 1);
    ASSERT_EQ(Call(assoc).answer, 1);
    EXPECT_EQ(assoc.m_assocSerialKey, 0u) << "the chat is gone";
}

TEST_F(SessionsTest, PeerToPeerDataToTheUserComesBack)
{
    CRZP2PLoginFunc early(u"p2p");
    EXPECT_EQ(Call(early).answer, 0);
    LogIn();
    const uint64_t me = m_world.m_serial;
    const uint8_t data[] = { 9, 8, 7 };
    CRZP2PSendDataFunc beforeLogin(0, CRZRawMessageRecord(5, me, data, 3), 0);
    ASSERT_EQ(Call(beforeLogin).answer, 1);
    EXPECT_EQ(beforeLogin.m_replyWord1, 1u);
    CRZP2PLoginFunc login(u"p2p");
    ASSERT_EQ(Call(login).answer, 1);
    EXPECT_EQ(login.m_replyWord, 0u);
    CRZP2PSendDataFunc toMe(0, CRZRawMessageRecord(5, me, data, 3), 0);
    CRZP2PSendDataFunc toOther(0, CRZRawMessageRecord(5, 100002, data, 3), 0);
    const uint64_t targets[] = { 100002, me };
    const uint64_t first = 6;
    CRZP2PMultiSendDataFunc multi(&first, targets, 2, data, 3, 0);
    for (CRZFunc* request : std::initializer_list<CRZFunc*> { &toMe, &toOther, &multi })
        ASSERT_EQ(Call(*request).answer, 1);
    EXPECT_EQ(toMe.m_replyWord1, 0u);
    EXPECT_EQ(multi.m_replyWord1, 0u);
    m_recorder.Pump();
    const auto received = m_recorder.Of<CRZP2PMessageEvent>();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]->m_message.GetId1(), 5u);
    EXPECT_EQ(received[1]->m_message.GetId1(), 6u);
    EXPECT_EQ(received[1]->m_message.GetLength(), 3u);
    CRZP2PLogoutFunc logout;
    ASSERT_EQ(Call(logout).answer, 1);
    EXPECT_EQ(logout.m_replyWord, 0u);
}

} // namespace
