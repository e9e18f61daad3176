#include "shell/invitation_kind.h"

namespace {

constexpr uint32_t kNoteGameInvite = 2;
constexpr uint32_t kNoteGuildChatInvite = 5;
constexpr uint32_t kNoteGuildNotice = 7;
constexpr uint32_t kGuildWarInvite = 5; // the sub-type of a guild notice

} // namespace

RZInvitationKind InvitationKindOf(const CRZNoteInfo2Record& note)
{
    switch (note.m_type) {
    case kNoteGameInvite: return RZInvitationKind::Game;
    case kNoteGuildChatInvite: return RZInvitationKind::GuildChatRoom;
    case kNoteGuildNotice:
        return note.m_subType == kGuildWarInvite ? RZInvitationKind::GuildWar : RZInvitationKind::None;
    default: return RZInvitationKind::None;
    }
}
