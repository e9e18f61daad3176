#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The accounts, friends and settings the stand-in core serves.
struct RZWorldFriend {
    std::u16string m_loginId;
    uint64_t m_serial { 0 };
    std::u16string m_nickname;
    uint32_t m_categoryId { 0 };
    uint32_t m_status { 13 }; // 10 online, 11 busy, 12 away, 13 offline
    uint32_t m_gameCode { 0 }; // the game the friend is in, 0 for none
};

struct RZWorldCategory {
    uint32_t m_id { 0 };
    std::u16string m_name;
};

struct RZWorld {
    std::u16string m_loginId;
    std::u16string m_password;
    uint64_t m_serial { 0 };
    std::u16string m_nickname;
    std::u16string m_profileText;
    uint32_t m_status { 10 }; // what the account shows once logged in to the messenger
    std::map<uint32_t, uint32_t> m_config; // the four one-byte configuration values, index 0 to 3
    std::vector<RZWorldCategory> m_categories;
    std::vector<RZWorldFriend> m_friends;

    // Sessions: files and chats.

    // Chat rooms, channels and guilds.

    // Notes and rejected users.

    // Games, servers and addresses.
};

// The environment setting that replaces the demo account's password.
constexpr const char* kRZWorldPasswordSetting = "ZQ_CORE_PASSWORD";
// The environment setting naming a world file to load instead of the demo world.
constexpr const char* kRZWorldFileSetting = "ZQ_CORE_WORLD";

// The built-in demo world; its password comes from kRZWorldPasswordSetting when set.
RZWorld MakeDemoRZWorld();

// Reads a world from UTF-8 text, one statement a line ('#' starts a comment):
//   account <login id> <serial> <nickname...>
//   password <text>
//   profile <text...>
//   status <code>
//   config <index> <value>
//   category <id> <name...>
//   friend <category id> <login id> <serial> <status> <game code> <nickname...>
// Sessions:
// Chat rooms, channels and guilds:
// Notes and rejected users:
// Games, servers and addresses:
// False with a message naming the line when the text is malformed.
bool ParseRZWorld(const std::string& text, RZWorld& world, std::string& error);
bool LoadRZWorldFile(const std::string& path, RZWorld& world, std::string& error);
