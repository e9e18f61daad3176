// The stand-in messenger core: the library's exports, the demo world's answers, the
// core's event thread and the controls that tests use.
#include "client/core_api.h"
#include "core/test_controls.h"
#include "core/world.h"
#include "os/base/clock.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "protocol/chat_session.h"
#include "protocol/friend_requests.h"
#include "protocol/game_session.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/session_requests.h"
#include "stream/stream_buffer.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

using zqcore::RZScope;
using zqcore::RZScript;

namespace {

// Authentication results the login window knows.
constexpr uint32_t kAuthOk = 0;
constexpr uint32_t kAuthServerFailed = 20021;
constexpr uint32_t kAuthUnknownId = 20025;
constexpr uint32_t kAuthWrongPassword = 20026;
// Messenger reply codes: 0 logged in, negative codes name a failure.
constexpr int32_t kMessengerOk = 0;
constexpr int32_t kMessengerNotAuthenticated = -3;
constexpr uint32_t kRefreshAll = 1;
constexpr uint32_t kStatusOffline = 13;
// A request frame larger than this is taken for a damaged header.
constexpr uint32_t kMaxRequestPayload = 64u << 20;
constexpr size_t kMaxRecordedRequests = 4096;
// How long a demo friend takes to answer a chat message.
constexpr uint64_t kFriendAnswerDelayMs = 800;
constexpr char16_t kFriendAnswerSuffix[] = u" 잘 받았어요!";

std::vector<uint8_t> Frame(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    if (!frame)
        return {};
    return std::vector<uint8_t>(frame, frame + stream.GetTotalSize());
}

bool SameIdIgnoringCase(const std::u16string& a, const char16_t* b)
{
    const std::u16string other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = other[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsOnline(uint32_t status)
{
    return status >= 10 && status <= 12;
}

// Compares in constant time for equal lengths, so that the time of a refusal tells nothing.
bool SamePassword(const std::u16string& expected, const char16_t* given)
{
    const std::u16string offered(given);
    if (offered.size() != expected.size())
        return false;
    char16_t diff = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<char16_t>(expected[i] ^ offered[i]);
    return diff == 0;
}

class CRZCoreStandIn {
public:
    static CRZCoreStandIn& Get()
    {
        static CRZCoreStandIn* core = new CRZCoreStandIn(); // lives until the process ends
        return *core;
    }

    int Call(uint32_t code, const void* request, void** reply, uint32_t* replyLength);

    // Blocks of the core's own: replies that did not fit and event buffers.
    void* NewBlock(const uint8_t* bytes, size_t size)
    {
        auto* block = new uint8_t[size ? size : 1];
        if (size)
            std::memcpy(block, bytes, size);
        std::lock_guard lock(m_blockLock);
        m_blocks.insert(block);
        return block;
    }
    int FreeBlock(void* block)
    {
        if (!block)
            return 0;
        {
            std::lock_guard lock(m_blockLock);
            if (!m_blocks.erase(block)) {
                ++m_badFrees;
                return 0;
            }
        }
        delete[] static_cast<uint8_t*>(block);
        return 1;
    }
    size_t OutstandingBlocks()
    {
        std::lock_guard lock(m_blockLock);
        return m_blocks.size();
    }
    size_t BadFrees()
    {
        std::lock_guard lock(m_blockLock);
        return m_badFrees;
    }

    void Reset();
    void SetWorld(const RZWorld& world)
    {
        std::lock_guard lock(m_lock);
        m_world = world;
    }
    RZWorld GetWorld()
    {
        std::lock_guard lock(m_lock);
        return m_world;
    }
    bool IsAuthenticated()
    {
        std::lock_guard lock(m_lock);
        return m_authenticated;
    }
    bool IsMessengerOnline()
    {
        std::lock_guard lock(m_lock);
        return m_messengerOnline;
    }
    void Script(uint32_t code, const RZScript& script)
    {
        std::lock_guard lock(m_lock);
        m_scripts[code] = script;
    }
    std::vector<zqcore::RZRecordedRequest> Requests()
    {
        std::lock_guard lock(m_lock);
        return { m_requests.begin(), m_requests.end() };
    }

    void Enqueue(RZScope scope, uint32_t key, CRZEvent& event);
    void Register(RZScope scope, uint32_t key, uint32_t window, uint32_t message);
    void Unregister(uint32_t window);
    void WaitIdle();
    size_t HeldEventCount(RZScope scope, uint32_t key)
    {
        std::lock_guard lock(m_queueLock);
        auto it = m_heldEvents.find({ scope, key });
        return it == m_heldEvents.end() ? 0 : it->second.size();
    }

    size_t HeldCallCount()
    {
        std::lock_guard lock(m_holdLock);
        return m_heldCalls;
    }
    void WaitForHeldCalls(size_t count)
    {
        std::unique_lock lock(m_holdLock);
        m_holdChanged.wait(lock, [&] { return m_heldCalls >= count; });
    }
    void ReleaseHeld()
    {
        std::lock_guard lock(m_holdLock);
        ++m_releaseGeneration;
        m_holdChanged.notify_all();
    }

private:
    struct PendingEvent {
        RZScope scope;
        uint32_t key;
        uint32_t code;
        std::vector<uint8_t> frame;
    };
    struct Registration {
        RZScope scope;
        uint32_t key;
        uint32_t window;
        uint32_t message;
    };
    using ScopeKey = std::pair<RZScope, uint32_t>;
    // An open chat with one demo friend.
    struct ChatSession {
        uint64_t friendSerial { 0 };
        CRZSessionInfoRecord info;
        std::vector<CRZSessionMemberRecord> members;
    };

    CRZCoreStandIn()
    {
        m_world = InitialWorld();
        // A virtual clock that moves makes delayed events due at once, so that a test
        // that advanced it can wait for the core to go idle.
        os::AddClockListener([this] {
            std::lock_guard lock(m_queueLock);
            if (MoveDueEvents())
                m_queueChanged.notify_all();
        });
    }
    static RZWorld InitialWorld();

    // The world's answer: fills the reply fields and the result; false for a request
    // the stand-in does not serve.
    bool Answer(CRZFunc& request);
    void LoginMessenger();
    bool ChangeMyInfo(const CRZChangeMyInfoFunc& change);
    static CRZFriendInfoRecord FriendRecord(const RZWorldFriend& f);
    static CRZSessionMemberRecord MemberRecord(
        uint64_t serial, const std::u16string& loginId, const std::u16string& name);
    bool OpenChatSession(uint64_t friendSerial, CRZFunc& request);
    bool SessionRequest(CRZFunc& request);
    bool SendChatMessage(CRZCSSendChatMessageFunc& request);
    void CloseSession(uint32_t key);

public:
    bool SetFriendStatus(const std::u16string& loginId, uint32_t status);

private:
    void HoldCall();
    void StartEventThread();
    void EnqueueAfter(uint64_t delayMs, RZScope scope, uint32_t key, CRZEvent& event);
    bool MoveDueEvents();
    void RunEvents();
    void Deliver(PendingEvent& event);

    std::mutex m_lock; // world, login state, scripts, recorded requests
    RZWorld m_world;
    bool m_authenticated { false };
    bool m_messengerOnline { false };
    std::map<uint32_t, RZScript> m_scripts;
    std::deque<zqcore::RZRecordedRequest> m_requests;
    std::map<uint32_t, ChatSession> m_sessions;
    uint32_t m_nextSessionKey { 1 };

    std::mutex m_blockLock;
    std::set<void*> m_blocks;
    size_t m_badFrees { 0 };

    std::mutex m_queueLock; // registrations, the event queue, held events
    std::condition_variable m_queueChanged;
    std::vector<Registration> m_registrations;
    std::deque<PendingEvent> m_queue;
    std::map<ScopeKey, std::deque<PendingEvent>> m_heldEvents;
    std::multimap<uint64_t, PendingEvent> m_timedEvents; // by the steady time they are due
    bool m_delivering { false };
    std::unique_ptr<os::Thread> m_thread;

    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    size_t m_heldCalls { 0 };
    uint64_t m_releaseGeneration { 0 };
};

RZWorld CRZCoreStandIn::InitialWorld()
{
    const char* path = std::getenv(kRZWorldFileSetting);
    if (path && *path) {
        RZWorld world;
        std::string error;
        if (LoadRZWorldFile(path, world, error))
            return world;
        std::fprintf(stderr, "messenger core: world file %s; using the demo world\n", error.c_str());
    }
    return MakeDemoRZWorld();
}

void CRZCoreStandIn::Reset()
{
    RZWorld world = InitialWorld();
    {
        std::lock_guard lock(m_lock);
        m_world = std::move(world);
        m_authenticated = false;
        m_messengerOnline = false;
        m_scripts.clear();
        m_requests.clear();
        m_sessions.clear();
        m_nextSessionKey = 1;
    }
    {
        std::lock_guard lock(m_queueLock);
        m_registrations.clear();
        m_heldEvents.clear();
        m_timedEvents.clear();
    }
    std::lock_guard lock(m_blockLock);
    m_badFrees = 0;
}

int CRZCoreStandIn::Call(uint32_t code, const void* request, void** reply, uint32_t* replyLength)
{
    if (!request || !reply || !replyLength)
        return 0;
    // The request frame carries its own length; trust it only behind a good start mark.
    const auto* bytes = static_cast<const uint8_t*>(request);
    if (RZLoad32(bytes) != kRZStreamStartMark)
        return 0;
    const uint32_t payload = RZLoad32(bytes + 4);
    if (payload > kMaxRequestPayload)
        return 0;
    const size_t frameSize = payload + kRZStreamFrameExtra;

    RZScript script;
    bool scripted = false;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back({ code, std::vector<uint8_t>(bytes, bytes + frameSize) });
        if (m_requests.size() > kMaxRecordedRequests)
            m_requests.pop_front();
        auto it = m_scripts.find(code);
        if (it != m_scripts.end()) {
            script = it->second;
            scripted = true;
            if (it->second.times > 0 && --it->second.times == 0)
                m_scripts.erase(it);
        }
    }
    if (script.hold)
        HoldCall();
    if (script.fail)
        return 0;

    std::unique_ptr<CRZFunc> func = CreateFuncByCode(code);
    if (!func)
        return 0;
    CRZStreamBuffer stream;
    if (!stream.Attach(request, frameSize, 1))
        return 0;
    func->SetRequest();
    if (!func->Deserialize(stream))
        return 0;

    std::vector<uint8_t> frame;
    if (scripted && script.reply) {
        script.reply->SetReply();
        frame = Frame(*script.reply);
    } else {
        if (!Answer(*func))
            return 0;
        func->SetReply();
        frame = Frame(*func);
    }
    if (frame.empty())
        return 0;
    if (script.corrupt)
        frame[frame.size() - 1] ^= 0xFF;
    size_t size = frame.size();
    if (script.truncateTo && script.truncateTo < size)
        size = script.truncateTo;

    if (!script.ownBlock && *reply && *replyLength >= frame.size()) {
        std::memcpy(*reply, frame.data(), size);
        // A cut frame must not end in whatever a previous reply left in the buffer.
        std::memset(static_cast<uint8_t*>(*reply) + size, 0, frame.size() - size);
    } else {
        *reply = NewBlock(frame.data(), size);
    }
    *replyLength = static_cast<uint32_t>(size);
    return 1;
}

void CRZCoreStandIn::HoldCall()
{
    std::unique_lock lock(m_holdLock);
    const uint64_t generation = m_releaseGeneration;
    ++m_heldCalls;
    m_holdChanged.notify_all();
    m_holdChanged.wait(lock, [&] { return m_releaseGeneration != generation; });
    --m_heldCalls;
}

bool CRZCoreStandIn::Answer(CRZFunc& request)
{
    request.m_result = 1;
    switch (request.GetCode()) {
    case CRZInitFunc::kCode:
    case CRZAttachToRZCOServerFunc::kCode:
    case CRZDetachFromRZCOServerFunc::kCode:
    case CRZBringForwardStandAloneMsgFunc::kCode:
    case CRZStartStandAloneMsgFunc::kCode:
    case CRZInitClientObjectFunc::kCode:
    case CRZInitializeFunc::kCode: return true;
    case CRZRegisterCallbackFunc::kCode: {
        const auto& r = static_cast<CRZRegisterCallbackFunc&>(request);
        if (!r.m_window) {
            request.m_result = 0;
            return true;
        }
        Register(RZScope::Messenger, 0, r.m_window, r.m_message);
        return true;
    }
    case CRZResetCallbackFunc::kCode: Unregister(static_cast<CRZResetCallbackFunc&>(request).m_window); return true;
    case CRZLoginAuthFunc::kCode: {
        auto& r = static_cast<CRZLoginAuthFunc&>(request);
        std::lock_guard lock(m_lock);
        if (r.m_loginMode != 2)
            r.m_authResult = kAuthServerFailed; // the demo issues no login texts
        else if (!SameIdIgnoringCase(m_world.m_loginId, r.m_userId))
            r.m_authResult = kAuthUnknownId;
        else if (!SamePassword(m_world.m_password, r.m_password))
            r.m_authResult = kAuthWrongPassword;
        else
            r.m_authResult = kAuthOk;
        m_authenticated = r.m_authResult == kAuthOk;
        return true;
    }
    case CRZLogoutAuthFunc::kCode: {
        std::lock_guard lock(m_lock);
        m_authenticated = false;
        m_messengerOnline = false;
        return true;
    }
    case CRZLoginMessengerFunc::kCode: LoginMessenger(); return true;
    case CRZLogoutMessengerFunc::kCode: {
        std::lock_guard lock(m_lock);
        m_messengerOnline = false;
        return true;
    }
    case CRZSetLocaleFunc::kCode: return true;
    case CRZRequestChatSessionFunc::kCode:
        return OpenChatSession(static_cast<CRZRequestChatSessionFunc&>(request).m_target.m_serial.GetValue(), request);
    case CRZRequestChatSessionExFunc::kCode:
        return OpenChatSession(
            static_cast<CRZRequestChatSessionExFunc&>(request).m_target.m_serial.GetValue(), request);
    case CRZGSRegisterCallbackFunc::kCode:
    case CRZGSWantCloseFunc::kCode:
    case CRZGSGetSessionInfoFunc::kCode:
    case CRZGSGetMemberListFunc::kCode:
    case CRZCSSendChatMessageFunc::kCode: return SessionRequest(request);
    case CRZGetMyInfoFunc::kCode: {
        std::lock_guard lock(m_lock);
        if (!m_authenticated)
            return false;
        CRZUserDetailRecord& info = static_cast<CRZGetMyInfoFunc&>(request).m_info;
        RZCopyWide(info.m_loginId, m_world.m_loginId.c_str());
        info.m_serial = CRZSerial64::FromValue(m_world.m_serial);
        RZCopyWide(info.m_userText, m_world.m_profileText.c_str());
        RZCopyWide(info.m_name, m_world.m_nickname.c_str());
        // Offline until the messenger login, whatever the account shows once online.
        info.m_status = m_messengerOnline ? m_world.m_status : kStatusOffline;
        return true;
    }
    case CRZChangeMyInfoFunc::kCode: return ChangeMyInfo(static_cast<CRZChangeMyInfoFunc&>(request));
    case CRZGetConfigFunc::kCode: {
        CRZConfigSelection& config = static_cast<CRZGetConfigFunc&>(request).m_config;
        std::lock_guard lock(m_lock);
        for (int i = 0; i < 4; ++i) {
            auto it = m_world.m_config.find(static_cast<uint32_t>(i));
            config.m_values[i] = it == m_world.m_config.end() ? 0 : it->second & 0xFF;
        }
        config.m_mask &= 0x0F; // the configuration record is not kept
        return true;
    }
    case CRZChangeConfigFunc::kCode: {
        const CRZConfigSelection& config = static_cast<CRZChangeConfigFunc&>(request).m_config;
        std::lock_guard lock(m_lock);
        for (int i = 0; i < 4; ++i)
            if (config.m_mask & CRZConfigSelection::ValueBit(i))
                m_world.m_config[static_cast<uint32_t>(i)] = config.m_values[i] & 0xFF;
        return true;
    }
    case CRZGetFriendListFunc::kCode: {
        auto& list = static_cast<CRZGetFriendListFunc&>(request);
        std::lock_guard lock(m_lock);
        if (!m_authenticated)
            return false;
        list.m_categories.clear();
        list.m_friends.clear();
        for (const RZWorldCategory& c : m_world.m_categories) {
            CRZCategoryFriendsRecord record;
            record.m_categoryId = c.m_id;
            // Words 2 and 3: the owner's serial, the key of the tree.
            record.m_categoryWord2 = static_cast<uint32_t>(m_world.m_serial);
            record.m_categoryWord3 = static_cast<uint32_t>(m_world.m_serial >> 32);
            RZCopyWide(record.m_name, c.m_name.c_str());
            for (const RZWorldFriend& f : m_world.m_friends)
                if (f.m_categoryId == c.m_id)
                    record.m_friends.push_back(FriendRecord(f));
            list.m_categories.push_back(std::move(record));
        }
        return true;
    }
    case CRZGetFriendInfoFunc::kCode: {
        auto& info = static_cast<CRZGetFriendInfoFunc&>(request);
        std::lock_guard lock(m_lock);
        for (const RZWorldFriend& f : m_world.m_friends)
            if (f.m_serial == info.m_key.m_serial.GetValue()) {
                info.m_friend = FriendRecord(f);
                return true;
            }
        return false;
    }
    default: request.m_result = 0; return false;
    }
}

// The outcome arrives as events: the reply, then a full refresh, then every friend who
// is online.
void CRZCoreStandIn::LoginMessenger()
{
    std::vector<RZWorldFriend> online;
    bool ok = false;
    {
        std::lock_guard lock(m_lock);
        ok = m_authenticated;
        m_messengerOnline = ok;
        if (ok)
            for (const RZWorldFriend& f : m_world.m_friends)
                if (IsOnline(f.m_status))
                    online.push_back(f);
    }
    CRZMessengerReplyEvent reply(ok ? kMessengerOk : kMessengerNotAuthenticated);
    Enqueue(RZScope::Messenger, 0, reply);
    if (!ok)
        return;
    CRZRefreshEvent refresh(kRefreshAll);
    Enqueue(RZScope::Messenger, 0, refresh);
    for (const RZWorldFriend& f : online) {
        CRZFriendInfoChangedEvent changed(FriendRecord(f), 0, nullptr);
        Enqueue(RZScope::Messenger, 0, changed);
    }
}

// A new status, profile text or name; once online the client hears of it as a refresh.
bool CRZCoreStandIn::ChangeMyInfo(const CRZChangeMyInfoFunc& change)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_authenticated)
            return false;
        if (change.m_mask & CRZChangeMyInfoFunc::kStatusBit) {
            if (!IsOnline(change.m_status) && change.m_status != kStatusOffline)
                return false;
            m_world.m_status = change.m_status;
        }
        if (change.m_mask & CRZChangeMyInfoFunc::kText1Bit)
            m_world.m_profileText = change.m_text1;
        if (change.m_mask & CRZChangeMyInfoFunc::kText2Bit)
            m_world.m_nickname = change.m_text2;
        if (!m_messengerOnline)
            return true;
    }
    CRZRefreshEvent refresh(kRefreshAll);
    Enqueue(RZScope::Messenger, 0, refresh);
    return true;
}

bool CRZCoreStandIn::SetFriendStatus(const std::u16string& loginId, uint32_t status)
{
    RZWorldFriend changed;
    {
        std::lock_guard lock(m_lock);
        auto it = std::find_if(m_world.m_friends.begin(), m_world.m_friends.end(),
            [&](const RZWorldFriend& f) { return f.m_loginId == loginId; });
        if (it == m_world.m_friends.end())
            return false;
        it->m_status = status;
        changed = *it;
        if (!m_messengerOnline)
            return true;
    }
    CRZFriendInfoChangedEvent event(FriendRecord(changed), 0, nullptr);
    Enqueue(RZScope::Messenger, 0, event);
    return true;
}

CRZSessionMemberRecord CRZCoreStandIn::MemberRecord(
    uint64_t serial, const std::u16string& loginId, const std::u16string& name)
{
    CRZSessionMemberRecord member;
    member.m_memberSerial = serial;
    RZCopyWide(member.m_memberText1, loginId.c_str());
    RZCopyWide(member.m_displayName, name.c_str());
    return member;
}

// A chat with an online friend: the messenger windows hear of the new session, its own
// windows of its establishment once they register.
bool CRZCoreStandIn::OpenChatSession(uint64_t friendSerial, CRZFunc& request)
{
    uint32_t key = 0;
    ChatSession session;
    {
        std::lock_guard lock(m_lock);
        if (!m_messengerOnline)
            return false;
        auto f = std::find_if(m_world.m_friends.begin(), m_world.m_friends.end(),
            [&](const RZWorldFriend& w) { return w.m_serial == friendSerial; });
        if (f == m_world.m_friends.end() || !IsOnline(f->m_status)) {
            request.m_result = 0;
            return true;
        }
        key = m_nextSessionKey++;
        session.friendSerial = friendSerial;
        session.info.m_sessionKind = RZSessionChat;
        session.info.m_sessionKey1 = friendSerial;
        session.members = { MemberRecord(m_world.m_serial, m_world.m_loginId, m_world.m_nickname),
            MemberRecord(f->m_serial, f->m_loginId, f->m_nickname) };
        m_sessions[key] = session;
    }
    CRZGSSessionCreatedEvent created(key, session.info, session.members);
    Enqueue(RZScope::Messenger, 0, created);
    CRZGSSessionEstablishedEvent established(key, session.info, session.members);
    Enqueue(RZScope::Session, key, established);
    return true;
}

// Requests inside a session name it by their request value; an unknown key is refused.
bool CRZCoreStandIn::SessionRequest(CRZFunc& request)
{
    const uint32_t key = request.GetRequestValue();
    {
        std::lock_guard lock(m_lock);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end()) {
            request.m_result = 0;
            return true;
        }
        switch (request.GetCode()) {
        case CRZGSGetSessionInfoFunc::kCode: {
            auto& r = static_cast<CRZGSGetSessionInfoFunc&>(request);
            r.m_info = it->second.info;
            r.m_members = it->second.members;
            return true;
        }
        case CRZGSGetMemberListFunc::kCode:
            static_cast<CRZGSGetMemberListFunc&>(request).m_list = it->second.members;
            return true;
        default: break;
        }
    }
    switch (request.GetCode()) {
    case CRZGSRegisterCallbackFunc::kCode: {
        const auto& r = static_cast<CRZGSRegisterCallbackFunc&>(request);
        if (!r.m_window)
            request.m_result = 0;
        else
            Register(RZScope::Session, key, r.m_window, r.m_message);
        return true;
    }
    case CRZGSWantCloseFunc::kCode: CloseSession(key); return true;
    case CRZCSSendChatMessageFunc::kCode: return SendChatMessage(static_cast<CRZCSSendChatMessageFunc&>(request));
    default: return false;
    }
}

// The message comes back to the session's windows under the user's own name, whatever
// name the request carried; the friend answers a little later while online.
bool CRZCoreStandIn::SendChatMessage(CRZCSSendChatMessageFunc& request)
{
    const uint32_t key = request.GetRequestValue();
    CRZChatMessageRecord echo = request.m_message;
    CRZChatMessageRecord answer;
    bool answers = false;
    {
        std::lock_guard lock(m_lock);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end()) {
            request.m_result = 0;
            return true;
        }
        RZCopyWide(echo.m_senderName, m_world.m_nickname.c_str());
        for (const RZWorldFriend& f : m_world.m_friends) {
            if (f.m_serial != it->second.friendSerial || !IsOnline(f.m_status))
                continue;
            answers = true;
            RZCopyWide(answer.m_senderName, f.m_nickname.c_str());
            std::u16string text(echo.m_text, RZWideLength(echo.m_text, std::size(echo.m_text)));
            RZCopyWide(answer.m_text, (u"\"" + text + u"\"" + kFriendAnswerSuffix).c_str());
        }
    }
    CRZCSChatMessageReceivedEvent echoEvent(key, echo);
    Enqueue(RZScope::Session, key, echoEvent);
    if (answers) {
        CRZCSChatMessageReceivedEvent answerEvent(key, answer);
        EnqueueAfter(kFriendAnswerDelayMs, RZScope::Session, key, answerEvent);
    }
    return true;
}

// The session's registrations and the events still waiting for it go with it.
void CRZCoreStandIn::CloseSession(uint32_t key)
{
    {
        std::lock_guard lock(m_lock);
        m_sessions.erase(key);
    }
    std::lock_guard lock(m_queueLock);
    std::erase_if(m_registrations, [&](const Registration& r) { return r.scope == RZScope::Session && r.key == key; });
    m_heldEvents.erase({ RZScope::Session, key });
    std::erase_if(m_timedEvents,
        [&](const auto& timed) { return timed.second.scope == RZScope::Session && timed.second.key == key; });
}

CRZFriendInfoRecord CRZCoreStandIn::FriendRecord(const RZWorldFriend& f)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_loginId, f.m_loginId.c_str());
    record.m_serial = CRZSerial64::FromValue(f.m_serial);
    record.m_status = f.m_status;
    record.m_key.m_serial = record.m_serial;
    // The two words after the serial name the game the friend is in.
    record.m_key.m_word1 = f.m_gameCode;
    record.m_key.m_word2 = f.m_gameCode ? 1 : 0;
    RZCopyWide(record.m_nickname, f.m_nickname.c_str());
    return record;
}

void CRZCoreStandIn::Enqueue(RZScope scope, uint32_t key, CRZEvent& event)
{
    PendingEvent pending { scope, key, event.GetCode(), Frame(event) };
    if (pending.frame.empty())
        return;
    std::lock_guard lock(m_queueLock);
    m_queue.push_back(std::move(pending));
    StartEventThread();
    m_queueChanged.notify_all();
}

// Posts the event once the process clock has moved on by the delay.
void CRZCoreStandIn::EnqueueAfter(uint64_t delayMs, RZScope scope, uint32_t key, CRZEvent& event)
{
    PendingEvent pending { scope, key, event.GetCode(), Frame(event) };
    if (pending.frame.empty())
        return;
    std::lock_guard lock(m_queueLock);
    m_timedEvents.emplace(os::SteadyMs() + delayMs, std::move(pending));
    StartEventThread();
    m_queueChanged.notify_all();
}

// Runs with the queue lock held.
void CRZCoreStandIn::StartEventThread()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<os::Thread>();
    m_thread->Start([this] {
        RunEvents();
        return 0;
    });
}

// Runs with the queue lock held: queues the delayed events that are due, in time order.
bool CRZCoreStandIn::MoveDueEvents()
{
    const uint64_t now = os::SteadyMs();
    bool moved = false;
    while (!m_timedEvents.empty() && m_timedEvents.begin()->first <= now) {
        m_queue.push_back(std::move(m_timedEvents.begin()->second));
        m_timedEvents.erase(m_timedEvents.begin());
        moved = true;
    }
    return moved;
}

// The receiving program gives back the buffers of events its windows never took (its
// message loop's drop hook), as it does for every other event buffer.
void CRZCoreStandIn::Register(RZScope scope, uint32_t key, uint32_t window, uint32_t message)
{
    std::lock_guard lock(m_queueLock);
    for (const Registration& r : m_registrations)
        if (r.scope == scope && r.key == key && r.window == window)
            return;
    m_registrations.push_back({ scope, key, window, message });
    // Events that came before the session's or room's window registered follow now.
    auto held = m_heldEvents.find({ scope, key });
    if (held != m_heldEvents.end()) {
        for (PendingEvent& e : held->second)
            m_queue.push_back(std::move(e));
        m_heldEvents.erase(held);
        m_queueChanged.notify_all();
    }
}

void CRZCoreStandIn::Unregister(uint32_t window)
{
    std::lock_guard lock(m_queueLock);
    std::erase_if(m_registrations, [&](const Registration& r) { return !window || r.window == window; });
}

void CRZCoreStandIn::WaitIdle()
{
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait(lock, [&] { return m_queue.empty() && !m_delivering; });
}

void CRZCoreStandIn::RunEvents()
{
    std::unique_lock lock(m_queueLock);
    for (;;) {
        MoveDueEvents();
        if (m_queue.empty()) {
            // A virtual clock's listener wakes this thread when the clock moves.
            if (m_timedEvents.empty() || os::IsClockVirtual()) {
                m_queueChanged.wait(lock);
            } else {
                const uint64_t due = m_timedEvents.begin()->first;
                const uint64_t now = os::SteadyMs();
                if (due > now)
                    m_queueChanged.wait_for(lock, std::chrono::milliseconds(due - now));
            }
            continue;
        }
        PendingEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        Deliver(event);
        m_delivering = false;
        m_queueChanged.notify_all();
    }
}

// Runs with the queue lock held: posting never blocks.
void CRZCoreStandIn::Deliver(PendingEvent& event)
{
    bool delivered = false;
    for (const Registration& r : m_registrations) {
        if (r.scope != event.scope || r.key != event.key)
            continue;
        delivered = true;
        // Every window gets a buffer of its own, since each gives its buffer back.
        void* block = NewBlock(event.frame.data(), event.frame.size());
        if (!os::Post(r.window, r.message, event.code, reinterpret_cast<os::LParam>(block)))
            FreeBlock(block);
    }
    if (!delivered && event.scope != RZScope::Messenger)
        m_heldEvents[{ event.scope, event.key }].push_back(std::move(event));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int RZCO_CallRZFunc(
    uint32_t code, const void* request, void** reply, uint32_t* replyLength)
{
    return CRZCoreStandIn::Get().Call(code, request, reply, replyLength);
}

__attribute__((visibility("default"))) int RZCO_MemoryFree(void* block)
{
    return CRZCoreStandIn::Get().FreeBlock(block);
}

// The settings below lie with the real service; the stand-in records them.
namespace {
std::mutex g_settingsLock;
std::u16string g_versionFileUrl;
int g_locale = 0;
int g_region = 0;
int g_patchOption = 0;
int g_friendModuleOption = 0;
int g_qrtOption = 0;

int Record(int& slot, int value)
{
    std::lock_guard lock(g_settingsLock);
    slot = value;
    return 1;
}
} // namespace

__attribute__((visibility("default"))) int RZCO_SetVersionFileUrlW(const char16_t* url)
{
    std::lock_guard lock(g_settingsLock);
    g_versionFileUrl = url ? url : u"";
    return 1;
}
__attribute__((visibility("default"))) int RZCO_SetLocale(int locale)
{
    return Record(g_locale, locale);
}
__attribute__((visibility("default"))) int RZCO_SetLocaleAndRegion(int locale, int region)
{
    Record(g_region, region);
    return Record(g_locale, locale);
}
__attribute__((visibility("default"))) int RZCO_SetPatchOption(int value)
{
    return Record(g_patchOption, value);
}
__attribute__((visibility("default"))) int RZCO_SetUseFriendModuleOption(int value)
{
    return Record(g_friendModuleOption, value);
}
__attribute__((visibility("default"))) int RZCO_SetUseQRTOption(int value)
{
    return Record(g_qrtOption, value);
}

} // extern "C"

namespace zqcore {

void Reset()
{
    CRZCoreStandIn::Get().Reset();
}
void SetWorld(const RZWorld& world)
{
    CRZCoreStandIn::Get().SetWorld(world);
}
RZWorld GetWorld()
{
    return CRZCoreStandIn::Get().GetWorld();
}
bool IsAuthenticated()
{
    return CRZCoreStandIn::Get().IsAuthenticated();
}
bool IsMessengerOnline()
{
    return CRZCoreStandIn::Get().IsMessengerOnline();
}
void Script(uint32_t code, const RZScript& script)
{
    CRZCoreStandIn::Get().Script(code, script);
}
void InjectEvent(const CRZEvent& event, RZScope scope, uint32_t key)
{
    CRZCoreStandIn::Get().Enqueue(scope, key, const_cast<CRZEvent&>(event));
}
void RegisterScope(RZScope scope, uint32_t key, uint32_t window, uint32_t message)
{
    CRZCoreStandIn::Get().Register(scope, key, window, message);
}
void WaitIdle()
{
    CRZCoreStandIn::Get().WaitIdle();
}
size_t HeldEventCount(RZScope scope, uint32_t key)
{
    return CRZCoreStandIn::Get().HeldEventCount(scope, key);
}
size_t HeldCallCount()
{
    return CRZCoreStandIn::Get().HeldCallCount();
}
void WaitForHeldCalls(size_t count)
{
    CRZCoreStandIn::Get().WaitForHeldCalls(count);
}
void ReleaseHeld()
{
    CRZCoreStandIn::Get().ReleaseHeld();
}
std::vector<RZRecordedRequest> Requests()
{
    return CRZCoreStandIn::Get().Requests();
}
std::unique_ptr<CRZFunc> LastRequest(uint32_t code)
{
    const std::vector<RZRecordedRequest> all = Requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->code != code)
            continue;
        std::unique_ptr<CRZFunc> func = CreateFuncByCode(code);
        CRZStreamBuffer stream;
        if (!func || !stream.Attach(it->frame.data(), it->frame.size(), 0))
            return nullptr;
        func->SetRequest();
        return func->Deserialize(stream) ? std::move(func) : nullptr;
    }
    return nullptr;
}
bool SetFriendStatus(const std::u16string& loginId, uint32_t status)
{
    return CRZCoreStandIn::Get().SetFriendStatus(loginId, status);
}
size_t OutstandingBlocks()
{
    return CRZCoreStandIn::Get().OutstandingBlocks();
}
size_t BadFrees()
{
    return CRZCoreStandIn::Get().BadFrees();
}

} // namespace zqcore
