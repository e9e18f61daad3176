#pragma once

// The type word of a note and, for a guild notice, its sub-type word. Both travel as u32 in
// the note records and the send request; the windows switch on them as they came, so that
// a word we have no name for still takes the default look.
#include <cstdint>

enum class RZNoteType : uint32_t {
    General = 1,
    GameInvitation = 2,
    Gift = 3, // arrives under options of its own
    GuildGroup = 4,
    GuildChatInvitation = 5,
    OperatorWarning = 6,
    GuildNotice = 7, // told apart by the sub-type
    OperatorNotice = 8,
};

// The sub-type of a guild notice.
enum class RZGuildNoticeType : uint32_t {
    GuildGroup = 1,
    Notice = 2,
    ClanWarChallenge = 3,
    Other = 4, // no name of its own; shown as a notice
    GuildWarInvitation = 5,
};

constexpr uint32_t NoteTypeWord(RZNoteType type)
{
    return static_cast<uint32_t>(type);
}
constexpr uint32_t NoteTypeWord(RZGuildNoticeType subType)
{
    return static_cast<uint32_t>(subType);
}
constexpr RZNoteType AsNoteType(uint32_t word)
{
    return static_cast<RZNoteType>(word);
}
constexpr RZGuildNoticeType AsGuildNoticeType(uint32_t word)
{
    return static_cast<RZGuildNoticeType>(word);
}
