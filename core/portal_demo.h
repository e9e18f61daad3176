#pragma once

// The portal's part in the demo, called by the families whose requests start it: a
// sign-on with the ticket the portal issued, usage statistics switched on at login, and a
// launched "game" that ends with the notice that undoes minimise-all.
#include "core/world.h"

#include <cstdint>

namespace zqcore {

class CRZCoreStandIn;

// How long a game started in the demo runs before it ends (process clock).
constexpr uint64_t kRZDemoGameLengthMs = 10'000;

// Whether the ticket is the one the world's portal issued its account (compared in
// constant time for equal lengths).
bool IsIssuedTicket(const RZWorld& world, const char16_t* ticket);
// With the world lock held, once the messenger is online: the attendance event that turns
// the client's statistics on, when the world says so.
void QueueStatisticsSwitch(CRZCoreStandIn& core);
// With the world lock held, after a game start was accepted: the game ends a while later,
// and the messenger windows hear of it (notify kind 2 with the game's code).
void EndGameLater(CRZCoreStandIn& core, uint32_t gameCode);

} // namespace zqcore
