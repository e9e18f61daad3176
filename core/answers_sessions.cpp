// Sessions: one-to-one and group chats with demo friends who answer, file transfers in
// both directions, whiteboards, and the peer-to-peer service as far as the client uses it.
#include "core/chat_history.h"
#include "core/session_controls.h"
#include "core/stand_in.h"
#include "os/base/paths.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "protocol/p2p.h"
#include "protocol/session_requests.h"
#include "stream/records/channel_records.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zqcore {

namespace fs = std::filesystem;

namespace {

// How long a demo friend takes to answer a chat message.
constexpr uint64_t kFriendAnswerDelayMs = 800;
constexpr char16_t kFriendAnswerSuffix[] = u" 잘 받았어요!";
// How long a friend takes to take an offered file, and again to carry it over; a received
// file takes as long to arrive once accepted.
constexpr uint64_t kFileStepDelayMs = 1000;
// The folder under the user's documents that receives files unless the client names another,
// as the client's own settings default to.
constexpr char kDownloadFolderName[] = "젤보 퀼";
// What a received file is called when its offered name has nothing left of it.
constexpr char16_t kNamelessFile[] = u"받은 파일";
constexpr size_t kMaxFilesPerSession = 64;
constexpr size_t kMaxFriendsPerChat = 15;

// The transfer state of a file event.
enum RZFileState : uint32_t {
    kFileOffered = 1, // upload: waiting for the friend
    kFileSending = 2,
    kFileSent = 3,
    kFileAwaiting = 4, // download: waiting for the user
    kFileReceiving = 5,
    kFileReceived = 6,
    kFileReadError = 101,
    kFileWriteError = 102,
    kFileNetworkError = 103,
    kFileCancelled = 200,
};

bool FileEnded(uint32_t state)
{
    return state == kFileSent || state == kFileReceived || state >= kFileReadError;
}

CRZSessionMemberRecord MemberRecord(uint64_t serial, const std::u16string& loginId, const std::u16string& name)
{
    CRZSessionMemberRecord member;
    member.m_memberSerial = serial;
    RZCopyWide(member.m_loginId, loginId.c_str());
    RZCopyWide(member.m_displayName, name.c_str());
    // Members chat under their portal identity.
    member.m_gameCode = kRZHomePortalGameCode;
    member.m_characterKey = kRZPortalCharacterKey;
    return member;
}

CRZSessionMemberRecord FriendMember(const RZWorldFriend& f)
{
    return MemberRecord(f.m_serial, f.m_loginId, f.m_nickname);
}

fs::path PathOf(const std::u16string& text)
{
    return fs::path(os::Utf16ToUtf8(text));
}

std::u16string TextOf(const fs::path& path)
{
    return os::Utf8ToUtf16(path.string());
}

// The last part of a name that may carry folders of either kind, without control
// characters; never empty, "." or "..".
std::u16string BareName(const std::u16string& name)
{
    const size_t slash = name.find_last_of(u"/\\");
    std::u16string bare = slash == std::u16string::npos ? name : name.substr(slash + 1);
    std::erase_if(bare, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (bare.empty() || bare == u"." || bare == u"..")
        return kNamelessFile;
    return bare;
}

// name, then "name (1).ext", "name (2).ext", ... for the n-th try.
std::u16string NumberedName(const std::u16string& name, int n)
{
    if (n == 0)
        return name;
    const size_t dot = name.rfind(u'.');
    const size_t split = dot == std::u16string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + u" (" + os::Utf8ToUtf16(std::to_string(n)) + u")" + name.substr(split);
}

// Copies a received file into the folder under its name or the first free numbered form
// of it; an existing file is never replaced. The state to report comes back.
uint32_t ReceiveInto(
    const fs::path& source, const fs::path& folder, const std::u16string& name, std::u16string& written)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return kFileReadError;
    struct stat info { };
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return kFileReadError;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    int out = -1;
    fs::path target;
    for (int n = 0; n < 1000 && out < 0; ++n) {
        written = NumberedName(name, n);
        target = folder / PathOf(written);
        out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        ::close(in);
        return kFileWriteError;
    }
    uint32_t state = kFileReceived;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            state = kFileReadError;
            break;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            done += put;
        }
        if (done < got) {
            state = kFileWriteError;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0 && state == kFileReceived)
        state = kFileWriteError;
    if (state != kFileReceived)
        fs::remove(target, ec);
    return state;
}

} // namespace

fs::path DefaultDownloadFolder()
{
    return os::UserFolderPath(os::UserFolder::Documents) / kDownloadFolderName;
}

class RZSessionAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddOpeners(table);
        AddSessionRequests(table);
        AddFileRequests(table);
        AddPeerToPeer(table);
    }

    void Reset() override
    {
        m_sessions.clear();
        m_nextSessionKey = 1;
        m_p2pOnline = false;
        ++m_generation;
        m_history.Reset();
    }

    // Every session ends with the messenger: its windows hear so, then nothing of it stays.
    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        for (auto& [key, session] : m_sessions) {
            session.info.m_status = kRZSessionEnded;
            CRZGSSessionClosedEvent closed(key, session.info);
            m_core.Enqueue(RZScope::Session, key, closed);
            DropAfterQueuedEvents(key);
        }
        m_sessions.clear();
        m_p2pOnline = false;
    }

    uint32_t FriendStartsChat(const std::u16string& loginId, const std::u16string& text)
    {
        std::lock_guard lock(m_core.Lock());
        const RZWorldFriend* f = OnlineFriendById(loginId);
        if (!f || text.empty())
            return 0;
        uint32_t key = FindSession(RZSessionChat, f->m_serial);
        if (!key)
            key = OpenSession(RZSessionChat, { f->m_serial }, true);
        CRZChatMessageRecord message;
        RZCopyWide(message.m_senderName, f->m_nickname.c_str());
        RZCopyWide(message.m_chatHeader, Header(f->m_serial, false).c_str());
        RZCopyWide(message.m_text, text.c_str());
        CRZCSChatMessageReceivedEvent event(key, message);
        m_core.Enqueue(RZScope::Session, key, event);
        KeepInHistory(0, key, m_sessions[key], f->m_nickname, WideText(message.m_text, std::size(message.m_text)));
        return key;
    }

    uint32_t FriendSendsFile(const std::u16string& loginId, const fs::path& source)
    {
        std::lock_guard lock(m_core.Lock());
        const RZWorldFriend* f = OnlineFriendById(loginId);
        std::error_code ec;
        if (!f || !fs::is_regular_file(source, ec))
            return 0;
        return OfferFile(f->m_serial, source, TextOf(source.filename()));
    }

    bool FriendLeavesSession(uint32_t key, const std::u16string& loginId)
    {
        std::lock_guard lock(m_core.Lock());
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return false;
        OpenSessionState& session = it->second;
        auto member = std::find_if(session.friends.begin(), session.friends.end(), [&](uint64_t serial) {
            const RZWorldFriend* f = FindFriend(m_core.World(), serial);
            return f && os::AsciiEqualNoCase(f->m_loginId, loginId.c_str());
        });
        if (member == session.friends.end())
            return false;
        const RZWorldFriend* f = FindFriend(m_core.World(), *member);
        session.friends.erase(member);
        CRZGSMemberLeavedEvent left(key, FriendMember(*f));
        m_core.Enqueue(RZScope::Session, key, left);
        if (session.friends.empty()) {
            session.info.m_status = kRZSessionNoPartner;
            CRZGSSessionClosedEvent closed(key, session.info);
            m_core.Enqueue(RZScope::Session, key, closed);
        }
        return true;
    }

    bool IsSessionOpen(uint32_t key)
    {
        std::lock_guard lock(m_core.Lock());
        return m_sessions.count(key) != 0;
    }

private:
    struct FileEntry {
        CRZFileEventRecord record;
        fs::path source; // upload: the user's file; download: what the friend offers
    };

    struct OpenSessionState {
        uint32_t kind { 0 };
        CRZSessionInfoRecord info;
        std::vector<uint64_t> friends; // the members besides the user, in joining order
        std::vector<FileEntry> files;
        uint32_t nextFileId { 1 };
        fs::path downloadFolder;
        uint32_t assocKey { 0 }; // a whiteboard's chat with the same friend
    };

    using SessionHandler = std::function<bool(uint32_t key, OpenSessionState& session, CRZFunc& request)>;

    // Opening sessions with friends.
    void AddOpeners(RZAnswerTable& table)
    {
        table.Add(CRZRequestChatSessionFunc::kCode, [this](CRZFunc& r) {
            return OpenWith(
                RZSessionChat, { static_cast<CRZRequestChatSessionFunc&>(r).m_target.m_serial.GetValue() }, r);
        });
        table.Add(CRZRequestChatSessionExFunc::kCode, [this](CRZFunc& r) {
            return OpenWith(
                RZSessionChat, { static_cast<CRZRequestChatSessionExFunc&>(r).m_target.m_serial.GetValue() }, r);
        });
        table.Add(CRZRequestMultiChatSessionFunc::kCode, [this](CRZFunc& r) {
            return OpenWith(RZSessionChat, Serials(static_cast<CRZRequestMultiChatSessionFunc&>(r).m_keys), r);
        });
        table.Add(CRZRequestFileUploadSessionFunc::kCode, [this](CRZFunc& r) {
            auto& upload = static_cast<CRZRequestFileUploadSessionFunc&>(r);
            return OpenWith(RZSessionFileUpload, { upload.m_target.m_serial.GetValue() }, r, &upload.m_files);
        });
        table.Add(CRZRequestFileUploadSessionExFunc::kCode, [this](CRZFunc& r) {
            auto& upload = static_cast<CRZRequestFileUploadSessionExFunc&>(r);
            return OpenWith(RZSessionFileUpload, { upload.m_target.m_serial.GetValue() }, r, &upload.m_files);
        });
        table.Add(CRZRequestWBSessionFunc::kCode, [this](CRZFunc& r) {
            return OpenWith(
                RZSessionWhiteboard, { static_cast<CRZRequestWBSessionFunc&>(r).m_target.m_serial.GetValue() }, r);
        });
        table.Add(CRZRequestSessionToOtherFunc::kCode, [this](CRZFunc& r) {
            auto& other = static_cast<CRZRequestSessionToOtherFunc&>(r);
            if (other.m_kind != RZSessionChat && other.m_kind != RZSessionFileUpload) {
                r.m_result = 0;
                return true;
            }
            uint64_t serial = 0;
            {
                std::lock_guard lock(m_core.Lock());
                // The user is named by his login id (the friend list) or by the name the
                // chat shows him under (a chat's partner who is no friend of the list).
                const std::u16string id = WideText(other.m_targetId, std::size(other.m_targetId));
                for (const RZWorldFriend& f : m_core.World().m_friends)
                    if (os::AsciiEqualNoCase(f.m_loginId, id.c_str()) || os::AsciiEqualNoCase(f.m_nickname, id.c_str()))
                        serial = f.m_serial;
            }
            return OpenWith(other.m_kind, { serial }, r, &other.m_files);
        });
    }

    template <class Key> static std::vector<uint64_t> Serials(const std::vector<Key>& keys)
    {
        std::vector<uint64_t> serials;
        for (const Key& key : keys)
            serials.push_back(key.m_serial.GetValue());
        return serials;
    }

    // A session of the kind with the online friends among the serials (each once, the user
    // and strangers left out); with none of them the request answers a failure result.
    bool OpenWith(uint32_t kind, const std::vector<uint64_t>& serials, CRZFunc& request,
        const std::vector<CRZFilePathRecord>* files = nullptr)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        std::vector<uint64_t> friends;
        for (uint64_t serial : serials) {
            const RZWorldFriend* f = FindFriend(m_core.World(), serial);
            if (f && IsShownOnlineStatus(f->m_status)
                && std::find(friends.begin(), friends.end(), serial) == friends.end())
                friends.push_back(serial);
        }
        if (friends.empty() || friends.size() > kMaxFriendsPerChat) {
            request.m_result = 0;
            return true;
        }
        const uint32_t key = OpenSession(kind, friends, false);
        OpenSessionState& session = m_sessions[key];
        if (kind == RZSessionWhiteboard)
            session.assocKey = FindSession(RZSessionChat, friends.front());
        if (files)
            for (const CRZFilePathRecord& file : *files)
                AddUpload(key, session, WideText(file.m_path, std::size(file.m_path)));
        return true;
    }

    // With the world lock held: the messenger windows hear of the new session, its own
    // windows of its establishment once they register.
    uint32_t OpenSession(uint32_t kind, const std::vector<uint64_t>& friends, bool byMessage)
    {
        const uint32_t key = m_nextSessionKey++;
        OpenSessionState& session = m_sessions[key];
        session.kind = kind;
        session.friends = friends;
        session.info.m_sessionKind = kind;
        session.info.m_status = kRZSessionConnected;
        if (kind == RZSessionFileDownload)
            session.downloadFolder = ReceivedFilesFolder();
        UpdatePartnerKey(session);
        const std::vector<CRZSessionMemberRecord> members = Members(session);
        CRZGSSessionCreatedEvent created(key, session.info, members, 0, byMessage ? 1 : 0);
        m_core.Enqueue(RZScope::Messenger, 0, created);
        CRZGSSessionEstablishedEvent established(key, session.info, members);
        m_core.Enqueue(RZScope::Session, key, established);
        return key;
    }

    // The received-files folder the client keeps in the core when it names a full path,
    // else the client's own default.
    static fs::path ReceivedFilesFolder()
    {
        const fs::path kept = PathOf(LocalConfigValue(kRZLocalConfigReceivedFiles));
        return kept.is_absolute() ? kept.lexically_normal() : DefaultDownloadFolder();
    }

    // A session with one friend carries that friend's key, by which its window is found; a
    // group chat carries none.
    void UpdatePartnerKey(OpenSessionState& session)
    {
        const RZWorldFriend* f
            = session.friends.size() == 1 ? FindFriend(m_core.World(), session.friends.front()) : nullptr;
        const CRZUserKey key = f ? FriendRecord(*f).m_key : CRZUserKey {};
        session.info.m_sessionKey1 = key.m_serial.GetValue();
        session.info.m_gameCode = key.m_ownerGameCode;
        session.info.m_gameWord = key.m_ownerCharacterKey;
        session.info.m_sessionKey2 = key.m_serial.GetValue();
        session.info.m_partnerGameCode = key.m_gameCode;
        session.info.m_partnerCharacterKey = key.m_characterKey;
    }

    std::vector<CRZSessionMemberRecord> Members(const OpenSessionState& session)
    {
        RZWorld& world = m_core.World();
        std::vector<CRZSessionMemberRecord> members { MemberRecord(world.m_serial, world.m_loginId, world.m_nickname) };
        for (uint64_t serial : session.friends)
            if (const RZWorldFriend* f = FindFriend(world, serial))
                members.push_back(FriendMember(*f));
        return members;
    }

    // The open session of the kind whose only friend has that serial, or 0.
    uint32_t FindSession(uint32_t kind, uint64_t friendSerial) const
    {
        for (const auto& [key, session] : m_sessions)
            if (session.kind == kind && session.friends.size() == 1 && session.friends.front() == friendSerial
                && session.info.m_status == kRZSessionConnected)
                return key;
        return 0;
    }

    const RZWorldFriend* OnlineFriendById(const std::u16string& loginId)
    {
        if (!m_core.MessengerOnline())
            return nullptr;
        for (const RZWorldFriend& f : m_core.World().m_friends)
            if (os::AsciiEqualNoCase(f.m_loginId, loginId.c_str()))
                return IsShownOnlineStatus(f.m_status) ? &f : nullptr;
        return nullptr;
    }

    // Requests inside a session name it by their request value. An unknown key, a session
    // of another kind or an offline messenger answer a failure result.
    void AddInSession(RZAnswerTable& table, uint32_t code, std::vector<uint32_t> kinds, SessionHandler handler)
    {
        table.Add(code, [this, kinds = std::move(kinds), handler = std::move(handler)](CRZFunc& request) {
            std::lock_guard lock(m_core.Lock());
            const uint32_t key = request.GetRequestValue();
            auto it = m_sessions.find(key);
            if (!m_core.MessengerOnline() || it == m_sessions.end()
                || (!kinds.empty() && std::find(kinds.begin(), kinds.end(), it->second.kind) == kinds.end())) {
                request.m_result = 0;
                return true;
            }
            return handler(key, it->second, request);
        });
    }

    void AddSessionRequests(RZAnswerTable& table)
    {
        AddInSession(table, CRZGSRegisterCallbackFunc::kCode, {}, [this](uint32_t key, OpenSessionState&, CRZFunc& r) {
            const auto& registration = static_cast<CRZGSRegisterCallbackFunc&>(r);
            if (!registration.m_window)
                r.m_result = 0;
            else
                m_core.Register(RZScope::Session, key, registration.m_window, registration.m_message);
            return true;
        });
        // The window closes: the session, its registrations and its pending events go.
        AddInSession(table, CRZGSWantCloseFunc::kCode, {}, [this](uint32_t key, OpenSessionState&, CRZFunc&) {
            m_sessions.erase(key);
            m_core.DropScope(RZScope::Session, key);
            return true;
        });
        AddInSession(table, CRZGSGetSessionInfoFunc::kCode, {}, [this](uint32_t, OpenSessionState& s, CRZFunc& r) {
            auto& info = static_cast<CRZGSGetSessionInfoFunc&>(r);
            info.m_info = s.info;
            info.m_members = Members(s);
            return true;
        });
        AddInSession(table, CRZGSGetMemberListFunc::kCode, {}, [this](uint32_t, OpenSessionState& s, CRZFunc& r) {
            static_cast<CRZGSGetMemberListFunc&>(r).m_list = Members(s);
            return true;
        });
        AddInSession(
            table, CRZGSSetServingProcessIDFunc::kCode, {}, [](uint32_t, OpenSessionState&, CRZFunc&) { return true; });
        AddInSession(
            table, CRZGSGetInviteCandidateListFunc::kCode, {}, [this](uint32_t, OpenSessionState& s, CRZFunc& r) {
                auto& list = static_cast<CRZGSGetInviteCandidateListFunc&>(r).m_list;
                if (s.kind != RZSessionChat)
                    return true;
                // The online friends of the chat's list who are not in it yet.
                RZWorld& world = m_core.World();
                const RZWorldFriend* first = s.friends.empty() ? nullptr : FindFriend(world, s.friends.front());
                for (const RZWorldFriend& f : world.m_friends)
                    if (IsShownOnlineStatus(f.m_status)
                        && std::find(s.friends.begin(), s.friends.end(), f.m_serial) == s.friends.end()
                        && (!first
                            || (f.m_ownerGameCode == first->m_ownerGameCode
                                && f.m_ownerCharacter == first->m_ownerCharacter)))
                        list.push_back(FriendRecord(f));
                return true;
            });
        AddInSession(table, CRZGSInviteUserFunc::kCode, { RZSessionChat },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                Invite(key, s, static_cast<CRZGSInviteUserFunc&>(r).m_invited.m_serial.GetValue(), r);
                return true;
            });
        AddInSession(table, CRZGSInviteUserExFunc::kCode, { RZSessionChat },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                Invite(key, s, static_cast<CRZGSInviteUserExFunc&>(r).m_invited.m_serial.GetValue(), r);
                return true;
            });
        AddInSession(table, CRZCSSendChatMessageFunc::kCode, { RZSessionChat },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                if (s.info.m_status != kRZSessionConnected)
                    r.m_result = 0;
                else
                    SendChatMessage(key, s, static_cast<CRZCSSendChatMessageFunc&>(r).m_message);
                return true;
            });
        // The message goes back to the session's windows; no friend draws on a whiteboard.
        AddInSession(table, CRZWSSendWBMessageFunc::kCode, { RZSessionWhiteboard },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                const auto& data = static_cast<CRZWSSendWBMessageFunc&>(r).m_data;
                if (s.info.m_status != kRZSessionConnected) {
                    r.m_result = 0;
                    return true;
                }
                CRZWSWhiteBoardMsgReceivedEvent echo(key, data.GetData(), data.GetLength());
                m_core.Enqueue(RZScope::Session, key, echo);
                return true;
            });
        AddInSession(table, CRZWSGetAssocSerialKeyFunc::kCode, { RZSessionWhiteboard },
            [this](uint32_t, OpenSessionState& s, CRZFunc& r) {
                static_cast<CRZWSGetAssocSerialKeyFunc&>(r).m_assocSerialKey
                    = m_sessions.count(s.assocKey) ? s.assocKey : 0;
                return true;
            });
    }

    // An online friend who is not in the chat yet joins it.
    void Invite(uint32_t key, OpenSessionState& session, uint64_t serial, CRZFunc& request)
    {
        const RZWorldFriend* f = FindFriend(m_core.World(), serial);
        if (!f || !IsShownOnlineStatus(f->m_status) || session.info.m_status != kRZSessionConnected
            || session.friends.size() >= kMaxFriendsPerChat
            || std::find(session.friends.begin(), session.friends.end(), serial) != session.friends.end()) {
            request.m_result = 0;
            return;
        }
        session.friends.push_back(serial);
        UpdatePartnerKey(session);
        CRZGSNewMemberJoinedEvent joined(key, FriendMember(*f));
        m_core.Enqueue(RZScope::Session, key, joined);
    }

    static std::u16string Header(uint64_t serial, bool typing)
    {
        return os::Utf8ToUtf16(std::to_string(serial)) + (typing ? u",typing" : u",idle");
    }

    // The message comes back to the session's windows under the user's own name and serial,
    // whatever the request named; only a typing notice (no text) keeps its notice mark. Each
    // friend in the chat who is online answers a little later.
    void SendChatMessage(uint32_t key, const OpenSessionState& session, const CRZChatMessageRecord& message)
    {
        RZWorld& world = m_core.World();
        CRZChatMessageRecord echo = message;
        const std::u16string text = WideText(echo.m_text, std::size(echo.m_text));
        const bool notice = text.empty() && os::AsciiEqualNoCase(kRZNoticeSender, echo.m_senderName);
        const bool typing = notice
            && WideText(echo.m_chatHeader, std::size(echo.m_chatHeader)).find(u"typing") != std::u16string::npos;
        RZCopyWide(echo.m_senderName, notice ? kRZNoticeSender : world.m_nickname.c_str());
        RZCopyWide(echo.m_chatHeader, Header(world.m_serial, typing).c_str());
        CRZCSChatMessageReceivedEvent echoEvent(key, echo);
        m_core.Enqueue(RZScope::Session, key, echoEvent);
        if (text.empty())
            return;
        KeepInHistory(0, key, session, world.m_nickname, text);
        for (uint64_t serial : session.friends) {
            const RZWorldFriend* f = FindFriend(world, serial);
            if (!f || !IsShownOnlineStatus(f->m_status))
                continue;
            CRZChatMessageRecord answer;
            RZCopyWide(answer.m_senderName, f->m_nickname.c_str());
            RZCopyWide(answer.m_chatHeader, Header(f->m_serial, false).c_str());
            RZCopyWide(answer.m_text, (u"\"" + text + u"\"" + kFriendAnswerSuffix).c_str());
            CRZCSChatMessageReceivedEvent answerEvent(key, answer);
            m_core.EnqueueAfter(kFriendAnswerDelayMs, RZScope::Session, key, answerEvent);
            KeepInHistory(
                kFriendAnswerDelayMs, key, session, f->m_nickname, WideText(answer.m_text, std::size(answer.m_text)));
        }
    }

    // With the world lock held: a line of a one-to-one chat goes into the history the user
    // keeps, written on the core's thread when it is said (after the delay). A delayed line
    // goes with its session's window, as the message does.
    void KeepInHistory(uint64_t delayMs, uint32_t key, const OpenSessionState& session, const std::u16string& sender,
        const std::u16string& text)
    {
        if (session.kind != RZSessionChat || session.friends.size() != 1)
            return;
        const RZWorldFriend* partner = FindFriend(m_core.World(), session.friends.front());
        std::optional<fs::path> folder = ChatHistoryFolder();
        if (!partner || !folder)
            return;
        const int64_t saidAtMs = os::UnixMs() + static_cast<int64_t>(delayMs);
        m_core.RunAfter(delayMs, RZScope::Session, key,
            [this, folder = std::move(*folder), partnerId = partner->m_loginId, sender, text, saidAtMs] {
                m_history.Append(m_core, folder, partnerId, saidAtMs, sender, text);
            });
    }

    // Files.

    void AddFileRequests(RZAnswerTable& table)
    {
        AddInSession(table, CRZFUDSGetFileEventFunc::kCode, { RZSessionFileUpload, RZSessionFileDownload },
            [](uint32_t, OpenSessionState& s, CRZFunc& r) {
                auto& files = static_cast<CRZFUDSGetFileEventFunc&>(r).m_files;
                for (const FileEntry& file : s.files)
                    files.push_back(file.record);
                return true;
            });
        AddInSession(table, CRZFUSSendFileFunc::kCode, { RZSessionFileUpload },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                const auto& send = static_cast<CRZFUSSendFileFunc&>(r);
                if (s.info.m_status != kRZSessionConnected
                    || !AddUpload(key, s, WideText(send.m_path, std::size(send.m_path))))
                    r.m_result = 0;
                return true;
            });
        AddInSession(table, CRZFUSControlFunc::kCode, { RZSessionFileUpload },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                if (!ControlFile(key, s, static_cast<CRZFileControlFunc&>(r)))
                    r.m_result = 0;
                return true;
            });
        AddInSession(table, CRZFDSControlFunc::kCode, { RZSessionFileDownload },
            [this](uint32_t key, OpenSessionState& s, CRZFunc& r) {
                if (!ControlFile(key, s, static_cast<CRZFileControlFunc&>(r)))
                    r.m_result = 0;
                return true;
            });
        AddInSession(table, CRZFDSGetDownloadDirFunc::kCode, { RZSessionFileDownload },
            [](uint32_t, OpenSessionState& s, CRZFunc& r) {
                RZCopyWide(static_cast<CRZFDSGetDownloadDirFunc&>(r).m_path, TextOf(s.downloadFolder).c_str());
                return true;
            });
        // The user's own choice of folder; only a full path is taken.
        AddInSession(table, CRZFDSSetDownloadDirFunc::kCode, { RZSessionFileDownload },
            [](uint32_t, OpenSessionState& s, CRZFunc& r) {
                const auto& set = static_cast<CRZFDSSetDownloadDirFunc&>(r);
                const fs::path folder = PathOf(WideText(set.m_path, std::size(set.m_path)));
                if (!folder.is_absolute())
                    r.m_result = 0;
                else
                    s.downloadFolder = folder.lexically_normal();
                return true;
            });
    }

    // The user offers a file: the friend takes it a little later and it goes over. A path
    // that names no regular file is listed with a read error.
    bool AddUpload(uint32_t key, OpenSessionState& session, const std::u16string& path)
    {
        if (session.files.size() >= kMaxFilesPerSession)
            return false;
        FileEntry& file = session.files.emplace_back();
        file.source = PathOf(path);
        file.record.m_fileId = session.nextFileId++;
        RZCopyWide(file.record.m_fileName, BareName(path).c_str());
        std::error_code ec;
        const bool readable = file.source.is_absolute() && fs::is_regular_file(file.source, ec);
        const uintmax_t size = readable ? fs::file_size(file.source, ec) : 0;
        if (!readable || ec || size > UINT32_MAX) {
            file.record.m_transferState = kFileReadError;
        } else {
            file.record.m_transferState = kFileOffered;
            file.record.m_fileSize = static_cast<uint32_t>(size);
            ScheduleFileStep(key, file.record.m_fileId, kFileStepDelayMs);
            ScheduleFileStep(key, file.record.m_fileId, 2 * kFileStepDelayMs);
        }
        ReportFile(key, session, file);
        return true;
    }

    // With the world lock held: the friend offers a file, in the open download session from
    // that friend or a new one.
    uint32_t OfferFile(uint64_t friendSerial, const fs::path& source, const std::u16string& name)
    {
        uint32_t key = FindSession(RZSessionFileDownload, friendSerial);
        if (!key)
            key = OpenSession(RZSessionFileDownload, { friendSerial }, false);
        OpenSessionState& session = m_sessions[key];
        if (session.files.size() >= kMaxFilesPerSession)
            return 0;
        std::error_code ec;
        const uintmax_t size = fs::file_size(source, ec);
        FileEntry& file = session.files.emplace_back();
        file.source = source;
        file.record.m_fileId = session.nextFileId++;
        RZCopyWide(file.record.m_fileName, BareName(name).c_str());
        file.record.m_transferState = kFileAwaiting;
        file.record.m_fileSize = ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
        ReportFile(key, session, file);
        return key;
    }

    void ReportFile(uint32_t key, const OpenSessionState& session, const FileEntry& file)
    {
        if (session.kind == RZSessionFileUpload) {
            CRZFUSFileUploadEventReceivedEvent event(key, { file.record });
            m_core.Enqueue(RZScope::Session, key, event);
        } else {
            CRZFDSFileDownloadEventReceivedEvent event(key, { file.record });
            m_core.Enqueue(RZScope::Session, key, event);
        }
    }

    // Accept (downloads), cancel or reject, and remove an ended entry; false when the file
    // is not in a state the operation applies to.
    bool ControlFile(uint32_t key, OpenSessionState& session, const CRZFileControlFunc& control)
    {
        auto it = std::find_if(session.files.begin(), session.files.end(),
            [&](const FileEntry& f) { return f.record.m_fileId == control.m_fileId; });
        if (it == session.files.end())
            return false;
        uint32_t& state = it->record.m_transferState;
        const bool download = session.kind == RZSessionFileDownload;
        switch (control.m_operation) {
        case kRZFileReceive:
            if (!download || state != kFileAwaiting || session.info.m_status != kRZSessionConnected)
                return false;
            state = kFileReceiving;
            ScheduleFileStep(key, control.m_fileId, kFileStepDelayMs);
            break;
        case kRZFileCancel:
            if (download ? state != kFileAwaiting && state != kFileReceiving
                         : state != kFileOffered && state != kFileSending)
                return false;
            state = kFileCancelled;
            break;
        case kRZFileRemove:
            if (!FileEnded(state))
                return false;
            session.files.erase(it);
            return true;
        default: return false;
        }
        ReportFile(key, session, *it);
        return true;
    }

    void ScheduleFileStep(uint32_t key, uint32_t fileId, uint64_t delayMs)
    {
        const uint64_t generation = m_generation;
        m_core.RunAfter(
            delayMs, RZScope::Session, key, [this, generation, key, fileId] { FileStep(generation, key, fileId); });
    }

    // On the core's thread: moves a file on by one step, unless the user cancelled it or
    // the session is gone.
    void FileStep(uint64_t generation, uint32_t key, uint32_t fileId)
    {
        fs::path source, folder;
        std::u16string name;
        {
            std::lock_guard lock(m_core.Lock());
            FileEntry* file = FindFile(generation, key, fileId);
            if (!file)
                return;
            OpenSessionState& session = m_sessions[key];
            uint32_t& state = file->record.m_transferState;
            if (state == kFileOffered || state == kFileSending) {
                const RZWorldFriend* f = FindFriend(m_core.World(), session.friends.empty() ? 0 : session.friends[0]);
                if (!f || !IsShownOnlineStatus(f->m_status)) {
                    state = kFileNetworkError;
                } else if (state == kFileOffered) {
                    state = kFileSending;
                    file->record.m_bytesTransferred = file->record.m_fileSize / 2;
                } else {
                    state = kFileSent;
                    file->record.m_bytesTransferred = file->record.m_fileSize;
                    // The demo friend sends what arrived straight back.
                    OfferFile(f->m_serial, file->source, WideText(file->record.m_fileName, 256));
                }
                ReportFile(key, session, *file);
                return;
            }
            if (state != kFileReceiving)
                return;
            source = file->source;
            folder = session.downloadFolder;
            name = WideText(file->record.m_fileName, std::size(file->record.m_fileName));
        }
        // The copy runs without the lock; the user may cancel meanwhile.
        std::u16string written;
        const uint32_t outcome = ReceiveInto(source, folder, name, written);
        std::lock_guard lock(m_core.Lock());
        FileEntry* file = FindFile(generation, key, fileId);
        if (!file || file->record.m_transferState != kFileReceiving) {
            if (outcome == kFileReceived) {
                std::error_code ec;
                fs::remove(folder / PathOf(written), ec);
            }
            return;
        }
        file->record.m_transferState = outcome;
        if (outcome == kFileReceived) {
            // The list shows, and opens, the name the file got in the folder.
            RZCopyWide(file->record.m_fileName, written.c_str());
            file->record.m_bytesTransferred = file->record.m_fileSize;
        }
        ReportFile(key, m_sessions[key], *file);
    }

    FileEntry* FindFile(uint64_t generation, uint32_t key, uint32_t fileId)
    {
        auto it = m_sessions.find(key);
        if (generation != m_generation || it == m_sessions.end())
            return nullptr;
        for (FileEntry& file : it->second.files)
            if (file.record.m_fileId == fileId)
                return &file;
        return nullptr;
    }

    // With the world lock held: the session's scope goes once the events queued for it so
    // far are posted or held.
    void DropAfterQueuedEvents(uint32_t key)
    {
        const uint64_t generation = m_generation;
        m_core.RunAfter(0, RZScope::Session, key, [this, generation, key] {
            std::lock_guard lock(m_core.Lock());
            if (generation == m_generation && !m_sessions.count(key))
                m_core.DropScope(RZScope::Session, key);
        });
    }

    // Peer-to-peer data: the service answers while the messenger is online; there are no
    // other peers in the demo, so only data addressed to the user comes back.
    void AddPeerToPeer(RZAnswerTable& table)
    {
        table.Add(CRZP2PLoginFunc::kCode, [this](CRZFunc& r) {
            std::lock_guard lock(m_core.Lock());
            if (!m_core.MessengerOnline())
                return false;
            m_p2pOnline = true;
            static_cast<CRZP2PLoginFunc&>(r).m_replyWord = 0;
            return true;
        });
        table.Add(CRZP2PLogoutFunc::kCode, [this](CRZFunc& r) {
            std::lock_guard lock(m_core.Lock());
            static_cast<CRZP2PLogoutFunc&>(r).m_replyWord = m_p2pOnline ? 0 : 1;
            m_p2pOnline = false;
            return true;
        });
        table.Add(CRZP2PSendDataFunc::kCode, [this](CRZFunc& r) {
            auto& send = static_cast<CRZP2PSendDataFunc&>(r);
            return SendData(send.m_replyWord1, send.m_replyWord2, { send.m_message.GetId2() }, send.m_message);
        });
        table.Add(CRZP2PMultiSendDataFunc::kCode, [this](CRZFunc& r) {
            auto& send = static_cast<CRZP2PMultiSendDataFunc&>(r);
            std::vector<uint64_t> targets;
            for (uint32_t i = 0; i < send.GetTargetCount(); ++i)
                targets.push_back(send.GetTargetId(i));
            const CRZRawMessageRecord message(send.m_firstId, 0, send.GetData(), send.GetDataLength());
            return SendData(send.m_replyWord1, send.m_replyWord2, targets, message);
        });
    }

    // Reply word 0 while logged in to the service, else 1; data for the user comes back.
    bool SendData(
        uint32_t& replyWord1, uint32_t& replyWord2, const std::vector<uint64_t>& targets, CRZRawMessageRecord message)
    {
        std::lock_guard lock(m_core.Lock());
        replyWord1 = m_p2pOnline ? 0 : 1;
        replyWord2 = 0;
        const uint64_t me = m_core.World().m_serial;
        if (m_p2pOnline && std::find(targets.begin(), targets.end(), me) != targets.end()) {
            message.SetIds(message.GetId1(), me);
            CRZP2PMessageEvent event(message);
            m_core.Enqueue(RZScope::Messenger, 0, event);
        }
        return true;
    }

    std::map<uint32_t, OpenSessionState> m_sessions;
    uint32_t m_nextSessionKey { 1 };
    uint64_t m_generation { 0 }; // timed steps of an earlier world do nothing
    bool m_p2pOnline { false };
    RZChatHistory m_history;
};

ZQ_CORE_ANSWER_FAMILY(RZSessionAnswers);

namespace {
RZSessionAnswers& Sessions()
{
    return *CRZCoreStandIn::Get().FindFamily<RZSessionAnswers>();
}
} // namespace

uint32_t FriendStartsChat(const std::u16string& loginId, const std::u16string& text)
{
    return Sessions().FriendStartsChat(loginId, text);
}

uint32_t FriendSendsFile(const std::u16string& loginId, const fs::path& source)
{
    return Sessions().FriendSendsFile(loginId, source);
}

bool FriendLeavesSession(uint32_t key, const std::u16string& loginId)
{
    return Sessions().FriendLeavesSession(key, loginId);
}

bool IsSessionOpen(uint32_t key)
{
    return Sessions().IsSessionOpen(key);
}

} // namespace zqcore
