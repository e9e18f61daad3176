#pragma once

// What a note invites to, by its type and sub-type words: a game (type 2), a guild chat
// room (type 5) or a guild war (type 7, sub-type 5). Any other note invites to nothing,
// and has no invitation window.

#include "protocol/note_type.h"
#include "stream/records/note_records.h"

enum class RZInvitationKind { None, Game, GuildChatRoom, GuildWar };

RZInvitationKind InvitationKindOf(const CRZNoteInfo2Record& note);
