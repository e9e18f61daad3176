// Sessions: chats with demo friends, their members and messages, and a friend who answers.
#include "core/stand_in.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "protocol/session_requests.h"
#include "stream/wide_text.h"

#include <map>

namespace zqcore {

namespace {

// How long a demo friend takes to answer a chat message.
constexpr uint64_t kFriendAnswerDelayMs = 800;
constexpr char16_t kFriendAnswerSuffix[] = u" 잘 받았어요!";

CRZSessionMemberRecord MemberRecord(uint64_t serial, const std::u16string& loginId, const std::u16string& name)
{
    CRZSessionMemberRecord member;
    member.m_memberSerial = serial;
    RZCopyWide(member.m_memberText1, loginId.c_str());
    RZCopyWide(member.m_displayName, name.c_str());
    return member;
}

} // namespace

class RZSessionAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        table.Add(CRZRequestChatSessionFunc::kCode, [this](CRZFunc& request) {
            return OpenChatSession(
                static_cast<CRZRequestChatSessionFunc&>(request).m_target.m_serial.GetValue(), request);
        });
        table.Add(CRZRequestChatSessionExFunc::kCode, [this](CRZFunc& request) {
            return OpenChatSession(
                static_cast<CRZRequestChatSessionExFunc&>(request).m_target.m_serial.GetValue(), request);
        });
        for (uint32_t code : { CRZGSRegisterCallbackFunc::kCode, CRZGSWantCloseFunc::kCode,
                 CRZGSGetSessionInfoFunc::kCode, CRZGSGetMemberListFunc::kCode, CRZCSSendChatMessageFunc::kCode })
            table.Add(code, [this](CRZFunc& request) { return SessionRequest(request); });
    }

    void Reset() override
    {
        m_sessions.clear();
        m_nextSessionKey = 1;
    }

private:
    // An open chat with one demo friend.
    struct ChatSession {
        uint64_t friendSerial { 0 };
        CRZSessionInfoRecord info;
        std::vector<CRZSessionMemberRecord> members;
    };

    // A chat with an online friend: the messenger windows hear of the new session, its own
    // windows of its establishment once they register.
    bool OpenChatSession(uint64_t friendSerial, CRZFunc& request)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        RZWorld& world = m_core.World();
        const RZWorldFriend* f = FindFriend(world, friendSerial);
        if (!f || !IsOnlineStatus(f->m_status)) {
            request.m_result = 0;
            return true;
        }
        const uint32_t key = m_nextSessionKey++;
        ChatSession& session = m_sessions[key];
        session.friendSerial = friendSerial;
        session.info.m_sessionKind = RZSessionChat;
        session.info.m_sessionKey1 = friendSerial;
        session.members = { MemberRecord(world.m_serial, world.m_loginId, world.m_nickname),
            MemberRecord(f->m_serial, f->m_loginId, f->m_nickname) };
        CRZGSSessionCreatedEvent created(key, session.info, session.members);
        m_core.Enqueue(RZScope::Messenger, 0, created);
        CRZGSSessionEstablishedEvent established(key, session.info, session.members);
        m_core.Enqueue(RZScope::Session, key, established);
        return true;
    }

    // Requests inside a session name it by their request value; an unknown key is refused.
    bool SessionRequest(CRZFunc& request)
    {
        const uint32_t key = request.GetRequestValue();
        bool closing = false;
        {
            std::lock_guard lock(m_core.Lock());
            auto it = m_sessions.find(key);
            if (it == m_sessions.end()) {
                request.m_result = 0;
                return true;
            }
            ChatSession& session = it->second;
            switch (request.GetCode()) {
            case CRZGSGetSessionInfoFunc::kCode: {
                auto& r = static_cast<CRZGSGetSessionInfoFunc&>(request);
                r.m_info = session.info;
                r.m_members = session.members;
                return true;
            }
            case CRZGSGetMemberListFunc::kCode:
                static_cast<CRZGSGetMemberListFunc&>(request).m_list = session.members;
                return true;
            case CRZGSRegisterCallbackFunc::kCode: {
                const auto& r = static_cast<CRZGSRegisterCallbackFunc&>(request);
                if (!r.m_window)
                    request.m_result = 0;
                else
                    m_core.Register(RZScope::Session, key, r.m_window, r.m_message);
                return true;
            }
            case CRZCSSendChatMessageFunc::kCode:
                SendChatMessage(key, session, static_cast<CRZCSSendChatMessageFunc&>(request));
                return true;
            case CRZGSWantCloseFunc::kCode:
                m_sessions.erase(it);
                closing = true;
                break;
            default: return false;
            }
        }
        if (closing)
            m_core.DropScope(RZScope::Session, key);
        return true;
    }

    // The message comes back to the session's windows under the user's own name, whatever
    // name the request carried; the friend answers a little later while online.
    void SendChatMessage(uint32_t key, const ChatSession& session, CRZCSSendChatMessageFunc& request)
    {
        RZWorld& world = m_core.World();
        CRZChatMessageRecord echo = request.m_message;
        RZCopyWide(echo.m_senderName, world.m_nickname.c_str());
        CRZCSChatMessageReceivedEvent echoEvent(key, echo);
        m_core.Enqueue(RZScope::Session, key, echoEvent);

        const RZWorldFriend* f = FindFriend(world, session.friendSerial);
        if (!f || !IsOnlineStatus(f->m_status))
            return;
        CRZChatMessageRecord answer;
        RZCopyWide(answer.m_senderName, f->m_nickname.c_str());
        const std::u16string text = WideText(echo.m_text, std::size(echo.m_text));
        RZCopyWide(answer.m_text, (u"\"" + text + u"\"" + kFriendAnswerSuffix).c_str());
        CRZCSChatMessageReceivedEvent answerEvent(key, answer);
        m_core.EnqueueAfter(kFriendAnswerDelayMs, RZScope::Session, key, answerEvent);
    }

    std::map<uint32_t, ChatSession> m_sessions;
    uint32_t m_nextSessionKey { 1 };
};

ZQ_CORE_ANSWER_FAMILY(RZSessionAnswers);

} // namespace zqcore
