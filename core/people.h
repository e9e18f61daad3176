#pragma once

// The people of the world as the note, friend and user families see them: the account
// itself, its friends and the other users it knows.
#include "core/stand_in.h"
#include "core/world.h"
#include "protocol/messenger_events.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <string>

namespace zqcore {

// Friend flag bits as the friend list reads them.
constexpr uint32_t kRZFriendBlocked = 0x01;
constexpr uint32_t kRZFriendUnconfirmed = 0x02;

struct RZPerson {
    std::u16string m_loginId;
    uint64_t m_serial { 0 };
    std::u16string m_nickname;
    uint32_t m_status { 13 };
    bool m_isFriend { false };
    bool m_isSelf { false };
};

// Someone named by login id (in any case) or nickname: the account, then its friends, then
// the other users. False when nobody has that name. With the world lock held; `online`
// decides the account's own status.
bool FindPerson(const RZWorld& world, bool online, const std::u16string& name, RZPerson& person);

// The portal identity of a person, as notes and rejected-user lists carry it.
CRZUserRefRecord PortalRef(const std::u16string& loginId, const std::u16string& nickname);

// Text without blanks, tabs and line breaks at either end.
std::u16string Trimmed(const std::u16string& text);

// Tells the messenger windows to read a list again (refresh event of that kind), now or
// after a delay.
inline void EnqueueRefresh(CRZCoreStandIn& core, uint32_t kind, uint64_t delayMs = 0)
{
    CRZRefreshEvent refresh(kind);
    if (delayMs)
        core.EnqueueAfter(delayMs, RZScope::Messenger, 0, refresh);
    else
        core.Enqueue(RZScope::Messenger, 0, refresh);
}

} // namespace zqcore
