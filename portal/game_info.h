#pragma once

#include "portal/server_list.h"
#include "protocol/game_catalogue.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using GameCode = uint32_t;
// The code by which the game manager starts a game; kRZNoLauncherCode means none.
using LauncherCode = uint32_t;

// One game or service of the catalogue. Each row is an object of a class of its own kind:
// the base answers its launcher and server questions from its columns, and the kinds
// below override how a game reads a server index or makes a per-server launcher code.
class CRZGameInfo {
public:
    CRZGameInfo(GameCode code, uint32_t capabilityMask, std::u16string title, std::u16string shortTitle,
        std::u16string codeString, std::u16string idLabel, std::u16string homeUrl,
        std::u16string characterInfoUrlFormat);
    virtual ~CRZGameInfo() = default;
    CRZGameInfo(const CRZGameInfo&) = delete;
    CRZGameInfo& operator=(const CRZGameInfo&) = delete;

    // Whether the game manager has a code for the game: the stored one is not "none".
    virtual bool HasLauncherCode() const { return m_launcherCode != kRZNoLauncherCode; }
    // The stored code, whatever the server.
    virtual LauncherCode GetLauncherCode(uint8_t /*serverIndex*/) const { return m_launcherCode; }
    // The server index that a game's 32-bit value carries; 0 for games without one.
    virtual uint8_t GetServerIndex(uint32_t /*value*/) const { return 0; }
    virtual LauncherCode GetLauncherCodeForServer(uint8_t /*serverIndex*/) const { return 0; }

    // Construction.
    void AddServer(int32_t code, std::u16string name) { m_servers.Add(code, std::move(name)); }
    // Mode 2 also takes the character-information host out of the format.
    void SetUrlMode(int32_t mode);
    void SetListed(uint8_t listed) { m_listed = listed; }
    void SetCharacterIdentity(uint8_t on) { m_characterIdentity = on; }
    // Flags 3 to 7, in that order.
    void SetFlags(const std::array<uint8_t, 5>& flags) { m_flags = flags; }
    void SetLauncherCode(LauncherCode code) { m_launcherCode = code; }

    GameCode GetCode() const { return m_code; }
    uint32_t GetCapabilityMask() const { return m_capabilityMask; }
    uint8_t IsListed() const { return m_listed; }
    uint8_t HasCharacterIdentity() const { return m_characterIdentity; }
    // Flag 3 to 7; 0 for any other number.
    uint8_t GetFlag(int number) const;
    const std::u16string& GetTitle() const { return m_title; }
    const std::u16string& GetShortTitle() const { return m_shortTitle; }
    const std::u16string& GetCodeString() const { return m_codeString; }
    const std::u16string& GetIdLabel() const { return m_idLabel; }
    const std::u16string& GetHomeUrl() const { return m_homeUrl; }
    const std::u16string& GetCharacterInfoUrlFormat() const { return m_characterInfoUrlFormat; }
    const std::u16string& GetCharacterInfoHost() const { return m_characterInfoHost; }
    int32_t GetUrlMode() const { return m_urlMode; }
    const CRZServerList& Servers() const { return m_servers; }

private:
    GameCode m_code;
    uint32_t m_capabilityMask;
    uint8_t m_listed { 0 };
    uint8_t m_characterIdentity { 0 };
    std::array<uint8_t, 5> m_flags { 0, 0, 1, 0, 0 };
    std::u16string m_title;
    std::u16string m_shortTitle;
    std::u16string m_codeString;
    std::u16string m_idLabel;
    std::u16string m_homeUrl;
    std::u16string m_characterInfoUrlFormat;
    std::u16string m_characterInfoHost;
    CRZServerList m_servers;
    LauncherCode m_launcherCode { kRZNoLauncherCode };
    int32_t m_urlMode { 0 };
};

// The client's catalogue of the portal's games: every question about a game code has an
// answer. A code that is not registered is answered by its region's portal row, and a
// code of a region without one by the unknown-game row (code 0, "UnknownGame").
//
// One table serves the process. It is built from the compiled-in catalogue
// (protocol/game_catalogue.h) on the first GetInstance, once even when threads ask
// together, and never changes afterwards, so reads take no lock.
class CRZGameInfoTable {
public:
    static CRZGameInfoTable& GetInstance();

    // The compiled-in catalogue, registered in its order.
    CRZGameInfoTable();
    // An empty table, filled by its owner through AddGame.
    struct Empty { };
    explicit CRZGameInfoTable(Empty) { }
    virtual ~CRZGameInfoTable();
    CRZGameInfoTable(const CRZGameInfoTable&) = delete;
    CRZGameInfoTable& operator=(const CRZGameInfoTable&) = delete;

    // Registers a row the caller keeps alive; the first registration of a code, and of a
    // launcher code, stays.
    void AddGame(const CRZGameInfo& row);

    // The answering row: the code's own, its region's portal, or the unknown-game row.
    const CRZGameInfo& Find(GameCode code) const;
    // Exactly this code is registered.
    bool Contains(GameCode code) const { return m_games.contains(code); }

    // The answering row's columns; texts stay valid for the life of the process.
    GameCode GetCode(GameCode code) const { return Find(code).GetCode(); }
    uint32_t GetCapabilityMask(GameCode code) const { return Find(code).GetCapabilityMask(); }
    uint8_t IsListed(GameCode code) const { return Find(code).IsListed(); }
    // Users of the game are its characters, with keys of their own.
    uint8_t HasServerIdentity(GameCode code) const { return Find(code).HasCharacterIdentity(); }
    uint8_t GetFlag3(GameCode code) const { return Find(code).GetFlag(3); }
    uint8_t GetFlag4(GameCode code) const { return Find(code).GetFlag(4); }
    uint8_t GetFlag5(GameCode code) const { return Find(code).GetFlag(5); }
    uint8_t GetFlag6(GameCode code) const { return Find(code).GetFlag(6); }
    uint8_t GetFlag7(GameCode code) const { return Find(code).GetFlag(7); }
    const std::u16string& GetTitle(GameCode code) const { return Find(code).GetTitle(); }
    const std::u16string& GetShortTitle(GameCode code) const { return Find(code).GetShortTitle(); }
    const std::u16string& GetCodeString(GameCode code) const { return Find(code).GetCodeString(); }
    const std::u16string& GetIdLabel(GameCode code) const { return Find(code).GetIdLabel(); }
    const std::u16string& GetHomeUrl(GameCode code) const { return Find(code).GetHomeUrl(); }
    const std::u16string& GetCharacterInfoUrlFormat(GameCode code) const
    {
        return Find(code).GetCharacterInfoUrlFormat();
    }
    const std::u16string& GetCharacterInfoHost(GameCode code) const { return Find(code).GetCharacterInfoHost(); }
    int32_t GetUrlMode(GameCode code) const { return Find(code).GetUrlMode(); }

    bool HasServers(GameCode code) const { return !Find(code).Servers().IsEmpty(); }
    bool HasLauncherCode(GameCode code) const { return Find(code).HasLauncherCode(); }
    LauncherCode GetLauncherCode(GameCode code, uint8_t serverIndex) const
    {
        return Find(code).GetLauncherCode(serverIndex);
    }
    uint8_t GetServerIndex(GameCode code, uint32_t value) const { return Find(code).GetServerIndex(value); }
    LauncherCode GetLauncherCodeForServer(GameCode code, uint8_t serverIndex) const
    {
        return Find(code).GetLauncherCodeForServer(serverIndex);
    }

    // The servers of the answering row (CRZServerList).
    const std::u16string& GetServerName(GameCode code, int32_t serverCode) const
    {
        return Find(code).Servers().GetName(serverCode);
    }
    int32_t GetServerCodeByName(GameCode code, std::u16string_view name) const
    {
        return Find(code).Servers().GetCodeByName(name);
    }
    int32_t GetServerCodeFromQualifiedName(GameCode code, std::u16string_view text) const
    {
        return Find(code).Servers().GetCodeFromQualifiedName(text);
    }
    std::u16string StripServerPrefix(GameCode code, std::u16string_view text) const
    {
        return Find(code).Servers().StripPrefix(text);
    }
    std::u16string FormatServerQualifiedName(GameCode code, int32_t serverCode, std::u16string_view name) const
    {
        return Find(code).Servers().FormatQualifiedName(serverCode, name);
    }
    void GetServerCodes(GameCode code, std::vector<int32_t>& out) const { Find(code).Servers().GetCodes(out); }
    void GetServerNames(GameCode code, std::vector<std::u16string>& out) const { Find(code).Servers().GetNames(out); }

    // The game that owns the launcher code; the home portal when none does.
    GameCode GetGameCodeByLauncherCode(LauncherCode launcherCode) const;
    // The region's listed rows in ascending code order; with an empty table the vector
    // is left as it was.
    void GetListedGames(uint16_t region, std::vector<GameCode>& out) const;

private:
    std::map<GameCode, const CRZGameInfo*> m_games;
    std::map<LauncherCode, GameCode> m_launchers;
};

// The row that answers for codes of regions without a portal row.
const CRZGameInfo& GetUnknownGameInfo();
