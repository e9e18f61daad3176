// The portal's part in the demo: the sign-on ticket it issued, the usage statistics it
// switches on at login and keeps, and the end of a game the messenger started.
#include "core/locked_answer.h"
#include "core/portal_demo.h"
#include "core/stand_in.h"
#include "protocol/game_log.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"

#include <deque>
#include <mutex>

namespace zqcore {

namespace {

// Statistics kept; older ones go first.
constexpr size_t kStatisticLimit = 4096;
// The notify kind that tells the messenger a game has ended (its windows come back).
constexpr uint32_t kNotifyGameEnded = 2;

} // namespace

bool IsIssuedTicket(const RZWorld& world, const char16_t* ticket)
{
    return !world.m_ticket.empty() && SameSecret(world.m_ticket, ticket);
}

void QueueStatisticsSwitch(CRZCoreStandIn& core)
{
    if (!core.World().m_statistics)
        return;
    CRZAttendanceEventEvent attendance(CRZAttendanceEventEvent::kStatisticsOn, 0);
    core.Enqueue(RZScope::Messenger, 0, attendance);
}

void EndGameLater(CRZCoreStandIn& core, uint32_t gameCode)
{
    CRZNotifyEvent ended;
    ended.m_notifyKind = kNotifyGameEnded;
    ended.m_notifyCode = gameCode;
    core.EnqueueAfter(kRZDemoGameLengthMs, RZScope::Messenger, 0, ended);
}

class RZPortalAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddLockedAnswer<CRZSetStatInfoFunc>(table, m_core, this, &RZPortalAnswers::TakeStatistic);
    }

    void Reset() override { m_statistics.clear(); }

    std::vector<RZStatistic> Statistics()
    {
        std::lock_guard lock(m_core.Lock());
        return { m_statistics.begin(), m_statistics.end() };
    }

private:
    // Taken while the messenger is online, as the portal's servers take them.
    bool TakeStatistic(CRZSetStatInfoFunc& r)
    {
        r.m_result = m_core.MessengerOnline() ? 1 : 0;
        if (!r.m_result)
            return true;
        if (m_statistics.size() == kStatisticLimit)
            m_statistics.pop_front();
        m_statistics.push_back({ r.m_words[0], r.m_words[1], r.m_words[3], r.m_words[4] });
        return true;
    }

    std::deque<RZStatistic> m_statistics; // with the world lock held
};

ZQ_CORE_ANSWER_FAMILY(RZPortalAnswers);

std::vector<RZStatistic> Statistics()
{
    auto* portal = CRZCoreStandIn::Get().FindFamily<RZPortalAnswers>();
    return portal ? portal->Statistics() : std::vector<RZStatistic> {};
}

} // namespace zqcore
