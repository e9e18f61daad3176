#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The portal's games and services, compiled in: one list that the client's game tables
// (portal/) and the stand-in core's demo world (core/) both read, so that the games,
// titles and servers the core talks about are the ones the windows know.
//
// A game code is 32 bits: the region (regional edition of the portal) in the high half,
// 1 the home region; the game within the region in the low half: 0 the region's portal,
// 1 the messenger, 2 this program, 0x1001 the portal web site, 0x2xxx, 0x7xxx and 0x8xxx
// games, 0xFxxx test and development servers of games.

constexpr uint32_t kRZHomeRegion = 1;
constexpr uint32_t kRZHomePortalGameCode = 0x10000;
// The code of a game manager launch that names no game.
constexpr uint32_t kRZNoLauncherCode = 0x10000000;
// The codes of the catalogue that the program itself names.
constexpr uint32_t kRZMessengerGameCode = 0x10001;
// This program: its title is the product's display name, and its usage statistics count
// under it.
constexpr uint32_t kRZProgramGameCode = 0x10002;
constexpr uint32_t kRZPortalSiteGameCode = 0x11001;
// The legend: it starts in one of two editions, which the user picks first.
constexpr uint32_t kRZLegendGameCode = 0x1200B;
// The farm: the game the selector shows when the user never chose one.
constexpr uint32_t kRZFarmGameCode = 0x12101;
// The launcher code of the racing games; clan guilds carry it in their serial's high
// half (they chat in the clan chat).
constexpr uint32_t kRZClanLauncherCode = 0x10000003;

constexpr uint32_t GetGameRegion(uint32_t code)
{
    return code >> 16;
}
constexpr uint32_t GetGameNumber(uint32_t code)
{
    return code & 0xFFFF;
}
constexpr uint32_t MakeGameCode(uint32_t region, uint32_t game)
{
    return (region << 16) | (game & 0xFFFF);
}
constexpr uint32_t GetRegionPortalCode(uint32_t code)
{
    return code & 0xFFFF0000u;
}

struct RZCatalogueServer {
    int32_t code { 0 };
    const char16_t* name { u"" };
};

// One game or service of the catalogue. The texts live as long as the program.
struct RZCatalogueRow {
    uint32_t code { 0 };
    uint32_t capabilityMask { 0 };
    uint8_t listed { 0 }; // among its region's listed games
    uint8_t characterIdentity { 0 }; // users appear there as characters with keys of their own
    std::array<uint8_t, 5> flags { 0, 0, 1, 0, 0 }; // flags 3 to 7
    const char16_t* title { u"" };
    const char16_t* shortTitle { u"" };
    const char16_t* codeString { u"" }; // the game's short ASCII key, also its pictures' tag
    const char16_t* idLabel { u"" };
    const char16_t* homeUrl { u"" };
    const char16_t* characterInfoUrlFormat { u"" };
    uint32_t launcherCode { kRZNoLauncherCode };
    int32_t urlMode { 0 };
    std::span<const RZCatalogueServer> servers {};
    // Instead of named servers: servers 0 to count - 1, named by a pattern with one "%d".
    const char16_t* numberedServerPattern { nullptr };
    int32_t numberedServerCount { 0 };
};

// Every row, in the order the game tables register them.
std::span<const RZCatalogueRow> GetRZGameCatalogue();
// The row of exactly this code; null when the catalogue has none.
const RZCatalogueRow* FindRZCatalogueRow(uint32_t code);
// The row's servers as (code, name), numbered ones spelt out, in the row's order.
std::vector<std::pair<int32_t, std::u16string>> GetRZCatalogueServers(const RZCatalogueRow& row);
