#pragma once

// Controls of the stand-in core's guilds, chat rooms and channels for tests only.
#include <cstdint>
#include <optional>
#include <string>

namespace zqcore {

// A guild member's new status and game (0 for none) in every guild of the world that
// lists them. Guilds under watch report the change while the messenger is online, and
// the member comes into or leaves the guild's open chat rooms and channels. False for a
// login id that no guild lists.
bool SetGuildMemberState(const std::u16string& loginId, uint32_t status, uint32_t gameCode);

// The key of the open chat room of that guild; 0 when the user is in none.
uint32_t FindGuildRoom(uint64_t guildSerial);

// The state word a chat room reports from now on (0 and 1 connecting, 2 open, 3 and 4
// nobody else in it), as the core tells it while a room is set up or falls apart; the
// room's windows hear the new room information. Without a state the room reports its own
// again. False for a key of no open chat room.
bool SetRoomState(uint32_t key, std::optional<uint32_t> state);

// The core could not set the room up: its windows hear the room error. The room stays
// until its window closes it. False for a key of no open chat room.
bool FailRoom(uint32_t key);

} // namespace zqcore
