#pragma once

#include "protocol/game_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The accounts, friends and settings the stand-in core serves.

// Everyone's portal identity: the portal's game code (kRZHomePortalGameCode) and its one
// character key. The messenger's own friend list, its friend groups, notes and chats
// belong to this key.
constexpr uint32_t kRZPortalCharacterKey = 1;
// A friend of one of the account's identities: the portal's (the messenger's own list) or
// one of its game characters, named by the owner key (game code, character number). The
// friend appears there as his own character of that game.
struct RZWorldFriend {
    std::u16string m_loginId;
    uint64_t m_serial { 0 };
    std::u16string m_nickname;
    uint32_t m_categoryId { 0 }; // 0: in no category (the list's default group)
    uint32_t m_status { 13 }; // 10 online, 11 busy, 12 away, 13 offline
    uint32_t m_gameCode { 0 }; // the game the friend is in, 0 for none
    uint32_t m_ownerGameCode { kRZHomePortalGameCode };
    uint32_t m_ownerCharacter { kRZPortalCharacterKey };
    uint32_t m_characterKey { kRZPortalCharacterKey }; // his own character in the owner's game
};

// A friend group of one identity's list.
struct RZWorldCategory {
    uint32_t m_id { 0 };
    std::u16string m_name;
    uint32_t m_ownerGameCode { kRZHomePortalGameCode };
    uint32_t m_ownerCharacter { kRZPortalCharacterKey };
};

struct RZWorld {
    std::u16string m_loginId;
    std::u16string m_password;
    // The sign-on ticket the portal issued the account (a program started with
    // "-domain:<ticket>" signs on with it); empty: none was issued.
    std::u16string m_ticket;
    // Whether the messenger turns usage statistics on at login (the attendance event).
    bool m_statistics { false };
    uint64_t m_serial { 0 };
    std::u16string m_nickname;
    std::u16string m_profileText;
    uint32_t m_status { 10 }; // what the account shows once logged in to the messenger
    // Who may see the account's name, birthday, age, school, area and telephone: two bits
    // each; 0 everyone, 1 friends only, 2 nobody.
    uint32_t m_disclosureFlags { 0 };
    uint32_t m_age { 0 }; // in years, as the account's details tell it
    std::map<uint32_t, uint32_t> m_config; // the four one-byte configuration values, index 0 to 3
    std::vector<RZWorldCategory> m_categories;
    std::vector<RZWorldFriend> m_friends;

    // Sessions: files and chats.

    // Chat rooms, channels and guilds.
    // A member of one of the account's guilds; friends who share a guild appear here too.
    struct GuildMember {
        std::u16string m_loginId;
        uint64_t m_serial { 0 };
        std::u16string m_name;
        uint32_t m_status { 13 }; // as a friend's status
        uint32_t m_gameCode { 0 }; // the game the member is in, 0 for none
    };
    // A guild the account belongs to. The serial's high half is the launcher code of its game.
    struct Guild {
        uint64_t m_serial { 0 };
        uint32_t m_gameCode { kRZHomePortalGameCode };
        uint32_t m_word { 0 }; // the guild's first word, the room number its chat room is joined with
        std::u16string m_id;
        std::u16string m_name;
        std::vector<GuildMember> m_members; // the account itself is not listed
    };
    std::vector<Guild> m_guilds;

    // Notes and rejected users.
    // Someone the world knows who is no friend: found by searches, asked to become a friend.
    struct User {
        std::u16string m_loginId;
        uint64_t m_serial { 0 };
        uint32_t m_status { 13 };
        std::u16string m_nickname;
    };
    // One note of the account's note box. The peers are login ids: the sender of a received
    // note, the receivers of a sent one.
    struct Note {
        uint32_t m_serial { 0 };
        bool m_sent { false };
        bool m_read { false };
        bool m_saved { false }; // in the saved box instead of the received and sent boxes
        uint32_t m_type { 1 }; // 1 an ordinary note
        int64_t m_unixMs { 0 }; // when it was sent, UTC
        uint64_t m_dueSteadyMs { 0 }; // on its way until the process clock reaches this
        std::vector<std::u16string> m_peers;
        std::u16string m_text;
    };
    // A sender whose notes the account refuses; the login id may be unknown (empty).
    struct RejectedUser {
        uint32_t m_gameCode { kRZHomePortalGameCode };
        uint32_t m_characterKey { 0 };
        std::u16string m_loginId;
        std::u16string m_nickname;
        std::u16string m_memo;
    };
    std::vector<User> m_users;
    std::vector<Note> m_notes;
    std::vector<RejectedUser> m_rejectedUsers;
    // Friend management by friend serial: flag bits (1 blocked, 2 not yet confirmed by the
    // friend: a request of the account waits for an answer that never comes here) and the
    // memo.
    std::map<uint64_t, uint32_t> m_friendFlags;
    std::map<uint64_t, std::u16string> m_friendMemos;
    // Category bytes by category id: the property (the friend list's flag byte: 2 cannot be
    // deleted, 4 cannot be renamed, 8 takes no friends) and the allow type.
    std::map<uint32_t, std::pair<uint8_t, uint8_t>> m_categoryBytes;

    // Games, servers and addresses.
    struct GameServer {
        uint32_t m_code { 0 };
        std::u16string m_name;
    };
    struct Game {
        uint32_t m_code { 0 };
        bool m_supported { true }; // among the games the messenger supports (notes, invitations)
        std::u16string m_shortName;
        std::u16string m_fullName;
        std::u16string m_friendTitle;
        std::vector<GameServer> m_servers;
    };
    // One of the account's own game characters; its key is (game code, number).
    struct Character {
        uint32_t m_gameCode { 0 };
        uint32_t m_number { 0 };
        uint32_t m_serverCode { 0 };
        std::u16string m_name;
    };
    struct ServerEntry {
        uint32_t m_type { 0 };
        std::u16string m_host;
        uint16_t m_port { 0 };
    };
    struct ConnConfig {
        std::u16string m_host1;
        uint16_t m_port1 { 0 };
        std::u16string m_host2;
        uint16_t m_port2 { 0 };
        uint32_t m_flag { 1 };
        std::u16string m_host3;
        uint16_t m_port3 { 0 };
    };
    std::vector<Game> m_games;
    std::vector<Character> m_characters;
    std::map<std::u16string, std::u16string> m_sessionValues;
    std::vector<std::u16string> m_restrictedWords;
    std::vector<ServerEntry> m_serverInfo;
    ConnConfig m_connConfig;
    bool m_gameManagerInstalled { true };
    // Files the core can hand out without a network, by their exact URL.
    std::map<std::u16string, std::vector<uint8_t>> m_downloads;
};

// The environment setting that replaces the demo account's password.
constexpr const char* kRZWorldPasswordSetting = "ZQ_CORE_PASSWORD";
// The environment setting naming the sign-on ticket the demo world issued its account;
// without it the demo world issued none.
constexpr const char* kRZWorldTicketSetting = "ZQ_CORE_TICKET";
// The environment setting naming a world file to load instead of the demo world.
constexpr const char* kRZWorldFileSetting = "ZQ_CORE_WORLD";
// The environment setting naming a file to which every game start the core accepts is
// appended as one UTF-8 line: the game code in hexadecimal, a blank, the start argument.
// The stand-in never starts a program; this is how a watcher outside the process sees it.
constexpr const char* kRZLaunchLogSetting = "ZQ_CORE_LAUNCH_LOG";

// The built-in demo world; its password comes from kRZWorldPasswordSetting when set, its
// ticket from kRZWorldTicketSetting. It turns statistics on at login.
RZWorld MakeDemoRZWorld();

// Reads a world from UTF-8 text, one statement a line ('#' starts a comment):
//   account <login id> <serial> <nickname...>
//   password <text>
//   ticket <text>                                     (the sign-on ticket, one word)
//   statistics <0|1>                                  (statistics on at login)
//   profile <text...>
//   status <code>
//   age <years>
//   config <index> <value>
//   category <id> <name...>
//   friend <category id> <login id> <serial> <status> <game code> <nickname...>
// Sessions:
// Chat rooms, channels and guilds:
//   guild <serial> <game code> <word> <id> <name...>
//   guildmember <guild serial> <login id> <serial> <status> <game code> <name...>
// Notes and rejected users:
//   user <login id> <serial> <status> <nickname...>
//   note <serial> <received|sent> <read 0|1> <saved 0|1> <login id>[,<login id>...] <yyyy-mm-dd> <hh:mm> <text...>
//   rejected <game code> <nickname> [<memo...>]
//   friendflags <serial> <flags>
//   memo <serial> <text...>
//   categorybytes <category id> <property> <allow type>
// Games, servers and addresses:
//   game <code> <supported 0|1> <short name> | <full name> | <friend title>
//   server <game code> <server code> <name...>          (after its game line)
//   character <game code> <number> <server code> <name...>
//   sessionvalue <key> <value...>
//   restricted <word...>
//   serverinfo <type> <host> <port>
//   connconfig <host 1> <port 1> <host 2> <port 2> <flag> <host 3> <port 3>
//   gamemanager <0|1>
//   download <url> <hex bytes>
// False with a message naming the line when the text is malformed or passes a limit below.
bool ParseRZWorld(const std::string& text, RZWorld& world, std::string& error);

// The most friends, and guild members in all guilds, a world may have: the client lists
// that many in about a second, and every one more costs it in proportion.
constexpr size_t kMaxRZWorldFriends = 100'000;
constexpr size_t kMaxRZWorldGuildMembers = 100'000;
// The largest world file we read: room for the most friends and guild members, and notes
// and other lines beside them.
constexpr size_t kMaxRZWorldFileBytes = 16 * 1024 * 1024;
// Reads and parses a world file; false with a message naming the file when it is no
// regular file (a named pipe is refused without waiting), cannot be read, is larger than
// kMaxRZWorldFileBytes, is malformed or has more friends or guild members than the limits.
bool LoadRZWorldFile(const std::string& path, RZWorld& world, std::string& error);
