// The portal's part in a demo session, with ZQ_CORE_DEMO_SESSION=1 (scripts/run and
// scripts/demo set it, with the local portal host that serves the portal's pages): a
// little while after the messenger login a friend of a game starts playing it (a game
// toast), the portal sends a custom notice (a notice toast), and it asks the client to
// look for an advertising toast (the client then reads the portal's promotion list). Each
// comes once per login; the friend stops playing again at the logout.
#include "core/stand_in.h"
#include "protocol/messenger_events.h"
#include "protocol/status.h"
#include "stream/records/note_records.h"
#include "stream/wide_text.h"

#include <cstdlib>
#include <string_view>

namespace zqcore {

namespace {

constexpr const char* kDemoSessionSetting = "ZQ_CORE_DEMO_SESSION";

// After the login: the client announces no friend's game for its first ten seconds.
constexpr uint64_t kFriendGameDelayMs = 15'000;
constexpr uint64_t kNoticeDelayMs = 22'000;
constexpr uint64_t kAdToastCheckDelayMs = 28'000;

// What the custom notice says, and as which kind (7: shown with the "clear" picture).
constexpr uint32_t kNoticeKind = 7;
constexpr char16_t kNoticeSender[] = u"zelvo";
// Two short lines: the toast shows them beside its picture.
constexpr char16_t kNoticeText[] = u"봄맞이 이벤트 시작!\n접속하면 씨앗 선물!";
// The notify kind that makes the client check for an advertising toast.
constexpr uint32_t kAdToastCheckKind = 1;

bool DemoSessionOn()
{
    const char* value = std::getenv(kDemoSessionSetting);
    return value && std::string_view(value) == "1";
}

class RZDemoSession final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable&) override { }

    void Reset() override
    {
        m_player = 0;
        ++m_login;
    }

    void MessengerLoggedIn() override
    {
        if (!DemoSessionOn())
            return;
        uint64_t login;
        {
            std::lock_guard lock(m_core.Lock());
            login = ++m_login;
        }
        Later(kFriendGameDelayMs, login, &RZDemoSession::StartFriendGame);
        Later(kNoticeDelayMs, login, &RZDemoSession::SendNotice);
        Later(kAdToastCheckDelayMs, login, &RZDemoSession::AskForAdToast);
    }

    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        ++m_login; // what this login scheduled and has not done yet stays undone
        if (RZWorldFriend* player = m_player ? FindFriend(m_core.World(), m_player) : nullptr)
            player->m_gameCode = 0;
        m_player = 0;
    }

private:
    // Runs the step once the delay has passed, with the world lock held, unless the login
    // that scheduled it has ended since.
    void Later(uint64_t delayMs, uint64_t login, void (RZDemoSession::*step)())
    {
        m_core.RunAfter(delayMs, RZScope::Messenger, 0, [this, login, step] {
            std::lock_guard lock(m_core.Lock());
            if (login == m_login && m_core.MessengerOnline())
                (this->*step)();
        });
    }

    // The first friend of a game's list who is online and not playing starts that game.
    void StartFriendGame()
    {
        for (RZWorldFriend& f : m_core.World().m_friends) {
            if (f.m_ownerGameCode == kRZHomePortalGameCode || !IsShownOnlineStatus(f.m_status) || f.m_gameCode)
                continue;
            f.m_gameCode = f.m_ownerGameCode;
            m_player = f.m_serial;
            CRZFriendInfoChangedEvent changed(FriendRecord(m_core.World(), f), 0, nullptr);
            m_core.Enqueue(RZScope::Messenger, 0, changed);
            return;
        }
    }

    // The portal's notice, about the game of the account's first character.
    void SendNotice()
    {
        const RZWorld& world = m_core.World();
        CRZCustomNotifyRecord notice;
        notice.m_kind = kNoticeKind;
        notice.m_gameCode = world.m_characters.empty() ? kRZHomePortalGameCode : world.m_characters.front().m_gameCode;
        RZCopyWide(notice.m_senderId, kNoticeSender);
        RZCopyWide(notice.m_notifyText, kNoticeText);
        CRZCustomNotifyEvent event(notice);
        m_core.Enqueue(RZScope::Messenger, 0, event);
    }

    void AskForAdToast()
    {
        CRZNotifyEvent notify;
        notify.m_notifyKind = kAdToastCheckKind;
        m_core.Enqueue(RZScope::Messenger, 0, notify);
    }

    // With the core's lock held.
    uint64_t m_login { 0 }; // counts logins and logouts: an action of an earlier login is stale
    uint64_t m_player { 0 }; // the friend who started his game, 0 for none
};

} // namespace

ZQ_CORE_ANSWER_FAMILY(RZDemoSession);

} // namespace zqcore
