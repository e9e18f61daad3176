#pragma once

// Controls of the stand-in core for tests only: the program never includes this.
#include "core/world.h"
#include "protocol/event.h"
#include "protocol/func.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqcore {

// Who an event is for: every messenger window, or the windows of one session, chat room
// or channel.
enum class RZScope { Messenger, Session, Room, Channel };

// How the next answers to one request code differ from the world's own.
struct RZScript {
    bool fail { false }; // the call answers 0
    // Answer with these reply fields and result instead of the world's; null: the world answers.
    std::shared_ptr<CRZFunc> reply;
    uint32_t truncateTo { 0 }; // nonzero: the reply frame is cut to this many bytes
    bool corrupt { false }; // the reply frame's end mark is damaged
    bool ownBlock { false }; // the reply comes in a block of the core's own even when it fits
    bool hold { false }; // the call waits until ReleaseHeld
    int times { -1 }; // how many calls it serves; -1 for every call
};

struct RZRecordedRequest {
    uint32_t code { 0 };
    std::vector<uint8_t> frame;
};

// Back to a fresh demo world: registrations, scripts, records, held events and counters
// cleared; blocks still outstanding stay counted.
void Reset();
// As a new run of the program finds the core (with ZQ_CORE_STORAGE not "memory"): the
// world, with what was kept of it on disk, and nothing else of this run.
void Restart();
// The world from now on; what is kept is kept for it.
void SetWorld(const RZWorld& world);
RZWorld GetWorld();
bool IsAuthenticated();
bool IsMessengerOnline();
// A friend's new status; once the messenger is online the client hears of it. False for
// a login id that is no friend.
bool SetFriendStatus(const std::u16string& loginId, uint32_t status);
// The game a friend plays (0 for none); heard of as his status is.
bool SetFriendGame(const std::u16string& loginId, uint32_t gameCode);

void Script(uint32_t code, const RZScript& script);

// Queues an event for the scope's windows, posted from the core's thread.
void InjectEvent(const CRZEvent& event, RZScope scope = RZScope::Messenger, uint32_t key = 0);
// Registers a window for a session's or room's events; held events follow.
void RegisterScope(RZScope scope, uint32_t key, uint32_t window, uint32_t message);
// Waits until every queued event is posted or held.
void WaitIdle();
// Ends the core's own thread once what it runs now is done; what it has queued, or holds
// for later, is dropped. The next event starts it again. A test ends it before it ends, so
// that no work it caused (a file's next step, say, which reads the user's folders from the
// environment) runs on into the next test.
void StopEventThread();
size_t HeldEventCount(RZScope scope, uint32_t key);

// Held calls: how many wait now, and letting them all go on.
size_t HeldCallCount();
void WaitForHeldCalls(size_t count);
void ReleaseHeld();

std::vector<RZRecordedRequest> Requests();
// A usage statistic the client sent while the messenger was online.
struct RZStatistic {
    uint32_t category { 0 };
    uint32_t gameCode { 0 };
    uint32_t value { 0 };
    uint32_t extra { 0 };
    bool operator==(const RZStatistic&) const = default;
};
// The statistics the core took, oldest first (the last few thousand).
std::vector<RZStatistic> Statistics();
// The last request of that code read back into its class (flag set), or null.
std::unique_ptr<CRZFunc> LastRequest(uint32_t code);

size_t OutstandingBlocks();
// The name of the core's own thread, which posts its events and lives as long as it.
inline constexpr char kRZEventThreadName[] = "Core events";
size_t BadFrees(); // frees of a block that is not (or no longer) the core's

} // namespace zqcore
