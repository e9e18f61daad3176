#pragma once

// What the guild family and the chat-room and channel family of the stand-in core share:
// the account's guilds and who of them is online, and how demo members answer.
#include "core/people.h"
#include "core/stand_in.h"
#include "stream/records/guild_records.h"
#include "stream/records/session_records.h"

#include <cstdint>
#include <string>

namespace zqcore {

// How long a demo member of a guild, room or channel takes to answer a message.
constexpr uint64_t kMemberAnswerDelayMs = 1000;

// The account as a member of its guilds, rooms and channels (its status as shown online),
// and a guild member; the name shown is the nickname.
RZPerson SelfOf(const RZWorld& world);
RZPerson PersonOf(const RZWorld::GuildMember& member);

// The world's guild with that serial, or null; with the world lock held.
RZWorld::Guild* FindGuild(RZWorld& world, uint64_t serial);
// Who of a guild is online: the account first, while the messenger is online, then the
// online members in the world's order. With the world lock held.
std::vector<RZPerson> OnlineGuildMembers(CRZCoreStandIn& core, const RZWorld::Guild& guild);
// A guild's online information as the client caches it; with the world lock held.
CRZGuildOnlineInfoExRecord GuildOnlineInfo(CRZCoreStandIn& core, const RZWorld::Guild& guild);

// The reply a demo member gives to something said.
std::u16string MemberAnswerText(const std::u16string& said);

// A guild member came online or went: the guild's open chat rooms and channels let them
// in or out. With the world lock held.
void GuildMemberChanged(CRZCoreStandIn& core, const RZWorld::Guild& guild, const RZWorld::GuildMember& member);

} // namespace zqcore
