#include "shell/invitation_kind.h"

RZInvitationKind InvitationKindOf(const CRZNoteInfo2Record& note)
{
    switch (AsNoteType(note.m_type)) {
    case RZNoteType::GameInvitation: return RZInvitationKind::Game;
    case RZNoteType::GuildChatInvitation: return RZInvitationKind::GuildChatRoom;
    case RZNoteType::GuildNotice:
        return AsGuildNoticeType(note.m_subType) == RZGuildNoticeType::GuildWarInvitation ? RZInvitationKind::GuildWar
                                                                                          : RZInvitationKind::None;
    default: return RZInvitationKind::None;
    }
}
