#pragma once

// Controls of the stand-in core's guilds, chat rooms and channels for tests only.
#include <cstdint>
#include <string>

namespace zqcore {

// A guild member's new status and game (0 for none) in every guild of the world that
// lists them. Guilds under watch report the change while the messenger is online, and
// the member comes into or leaves the guild's open chat rooms and channels. False for a
// login id that no guild lists.
bool SetGuildMemberState(const std::u16string& loginId, uint32_t status, uint32_t gameCode);

} // namespace zqcore
