#pragma once

#include "portal/game_info.h"
#include "portal/server_list.h"
#include "shell/url_table.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Image;
} // namespace os
class CRZGameCodeRecord;

// What a game offers in the windows.
enum GameFeatureBits : uint32_t {
    kGameHasGuild = 1u << 0, // guild tab entries and guild member information
    kGameHasGuildChat = 1u << 1, // guild chat rooms, closed when the game starts
    kGameShowsLevel = 1u << 2, // level digits over friend, guild member and own icons
    kGameHasFriendInfo = 1u << 4, // a friend-information page (menu entry, game-event toast click)
    kGameHasGameInvite = 1u << 5, // its game invitations open the invitation window at once
    kGameAsksServerBeforeLaunch = 1u << 6,
};

// The friend game events a game reports, as they rise in a friend's state flags.
enum GameEventMask : uint32_t {
    kGameEventLevelUp = 0x10,
    kGameEventLicence = 0x20,
    kGameEventLevelUpSecond = 0x100,
    kGameEventPvpLevelUp = 0x200,
    kGameEventJobChange = 0x400,
    kGameEventDungeonGradeUp = 0x800,
};

// The kind of game toast each event raises.
struct RZGameEventToast {
    uint32_t event;
    int toastKind;
};
inline constexpr RZGameEventToast kGameEventToasts[] = {
    { kGameEventLevelUp, 3 },
    { kGameEventLicence, 4 },
    { kGameEventLevelUpSecond, 3 },
    { kGameEventPvpLevelUp, 6 },
    { kGameEventJobChange, 10 },
    { kGameEventDungeonGradeUp, 9 },
};

// Keys of a descriptor's names: skin images, URL-table ids and labels.
enum GameResourceKey : int {
    kGameSelectIcon = 1, // a strip of seven 76-pixel cells
    kGameSelectIconGrey = 2,
    kGameSelectLogo = 11,
    kGameSelectLogoGrey = 12,
    kGameIconSheet = 21, // class icons, or rank or state icons, indexed by GetClassIndex
    kGameLevelDigits = 22, // ten digit cells side by side
    kGameToastImage = 31,
    kGameStartImage = 32,
    kGameProfileUrlId = 41,
    kGameFriendInfoUrlId = 43,
    kGameInviteKey = 51, // the session value's key handed to the core with an accepted invitation
    kGameDisplayName = 101,
    kGameIdLabel = 102,
};

// What one game of the selector (or the portal itself) offers and how its data shows.
// Each row is a process-lifetime object built with the registry; nothing changes after.
class CRZGameDescriptor {
public:
    virtual ~CRZGameDescriptor();
    CRZGameDescriptor(const CRZGameDescriptor&) = delete;
    CRZGameDescriptor& operator=(const CRZGameDescriptor&) = delete;

    // The class-and-level value of a user in the game, decoded. By default the class is
    // value - 1 (at least 0) and the level the value itself.
    virtual int32_t GetClassIndex(uint32_t value) const;
    virtual int32_t GetLevel(uint32_t value) const;
    // The profile page of a user given by id text: its URL-table entry (null when there
    // is none) with its URL formatted into `buffer` (cut and terminated), which stays as
    // it was when no page applies. By default the key-41 page with the id as argument.
    virtual std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        std::span<char16_t> buffer, std::u16string_view idText, bool own) const;

    GameCode GetCode() const { return m_code; }
    uint32_t GetFeatures() const { return m_features; }
    uint32_t GetEventMask() const { return m_eventMask; }
    int32_t GetLevelDigitX() const { return m_levelDigitX; }
    int32_t GetLevelDigitY() const { return m_levelDigitY; }
    int32_t GetLevelDigitWidth() const { return m_digitWidth; }
    int32_t GetLevelDigitHeight() const { return m_digitHeight; }
    const os::Image* GetIconSheet() const { return m_iconSheet; }
    // Null when the row does not carry the key.
    const char16_t* GetResourceName(int key) const;
    const CRZServerList& Servers() const { return m_servers; }

protected:
    CRZGameDescriptor(GameCode code, uint32_t features, uint32_t eventMask);

    void SetLevelDigitGeometry(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetResourceName(int key, std::u16string name) { m_resources[key] = std::move(name); }
    // Resolves the icon sheet (key 21) among the shared skin images, once.
    void LoadIconSheet();
    void AddServer(int32_t code, std::u16string name) { m_servers.Add(code, std::move(name)); }

    // The URL-table entry whose id the key names; null for a key the row lacks.
    std::shared_ptr<const RZUrlInfo> UrlEntry(int key) const;

private:
    int32_t m_levelDigitX { 0 };
    int32_t m_levelDigitY { 0 };
    int32_t m_digitWidth { 0 };
    int32_t m_digitHeight { 0 };
    const os::Image* m_iconSheet { nullptr };
    CRZServerList m_servers;
    GameCode m_code;
    uint32_t m_features;
    uint32_t m_eventMask;
    std::map<int, std::u16string> m_resources;
};

// The process-wide map from game code to descriptor. A code without a descriptor is
// answered from the game information table or with a neutral value, so no lookup fails.
//
// Built on the first GetInstance (once, even when threads ask together) and read-only
// after; each row resolves its skin image then, so the first use comes after the skin
// package is loaded.
class CRZGameDescriptorRegistry {
public:
    static CRZGameDescriptorRegistry& GetInstance();

    CRZGameDescriptorRegistry();
    ~CRZGameDescriptorRegistry();
    CRZGameDescriptorRegistry(const CRZGameDescriptorRegistry&) = delete;
    CRZGameDescriptorRegistry& operator=(const CRZGameDescriptorRegistry&) = delete;

    static bool IsPortalCode(GameCode code) { return code == kRZHomePortalGameCode; }
    bool IsRegistered(GameCode code) const { return Find(code) != nullptr; }
    // Null for a code without a descriptor.
    const CRZGameDescriptor* Find(GameCode code) const;

    // Without a descriptor: 0, or null.
    int32_t GetClassIndex(GameCode code, uint32_t value) const;
    int32_t GetLevel(GameCode code, uint32_t value) const;
    int32_t GetLevelDigitX(GameCode code) const { return Answer(code, &CRZGameDescriptor::GetLevelDigitX); }
    int32_t GetLevelDigitY(GameCode code) const { return Answer(code, &CRZGameDescriptor::GetLevelDigitY); }
    int32_t GetLevelDigitWidth(GameCode code) const { return Answer(code, &CRZGameDescriptor::GetLevelDigitWidth); }
    int32_t GetLevelDigitHeight(GameCode code) const { return Answer(code, &CRZGameDescriptor::GetLevelDigitHeight); }
    const os::Image* GetIconSheet(GameCode code) const { return Answer(code, &CRZGameDescriptor::GetIconSheet); }
    // Null without a descriptor or without the key.
    const char16_t* GetResourceName(GameCode code, int key) const;
    // The game reports one of the events.
    bool SupportsGameEvent(GameCode code, uint32_t events) const;

    bool HasGuild(GameCode code) const { return HasFeature(code, kGameHasGuild); }
    bool HasGuildChat(GameCode code) const { return HasFeature(code, kGameHasGuildChat); }
    bool ShowsLevel(GameCode code) const { return HasFeature(code, kGameShowsLevel); }
    bool HasFriendInfo(GameCode code) const { return HasFeature(code, kGameHasFriendInfo); }
    bool HasGameInvite(GameCode code) const { return HasFeature(code, kGameHasGameInvite); }
    bool AsksServerBeforeLaunch(GameCode code) const { return HasFeature(code, kGameAsksServerBeforeLaunch); }

    // The descriptor's servers, or the game information table's for a code without one.
    bool HasServerList(GameCode code) const { return !Servers(code).IsEmpty(); }
    const std::u16string& GetServerName(GameCode code, int32_t serverCode) const
    {
        return Servers(code).GetName(serverCode);
    }
    int32_t GetServerCodeByName(GameCode code, std::u16string_view name) const
    {
        return Servers(code).GetCodeByName(name);
    }
    int32_t GetServerCodeFromQualifiedName(GameCode code, std::u16string_view text) const
    {
        return Servers(code).GetCodeFromQualifiedName(text);
    }
    void GetServerCodes(GameCode code, std::vector<int32_t>& out) const { Servers(code).GetCodes(out); }
    void GetServerNames(GameCode code, std::vector<std::u16string>& out) const { Servers(code).GetNames(out); }
    std::u16string StripServerPrefix(GameCode code, std::u16string_view text) const
    {
        return Servers(code).StripPrefix(text);
    }
    std::u16string FormatServerQualifiedName(GameCode code, int32_t serverCode, std::u16string_view name) const
    {
        return Servers(code).FormatQualifiedName(serverCode, name);
    }

    // The row's profile page; without a descriptor an empty entry and the buffer untouched.
    std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        GameCode code, std::span<char16_t> buffer, std::u16string_view idText, bool own) const;

    // Appends the games of the game selector in registration order, the portal left out
    // and the racing test server only for a user with a character there.
    void GetSelectorGames(std::vector<CRZGameCodeRecord>& out) const;

    // The game toasts that a friend's new state flags raise in a game: each event that
    // the game reports and that was clear and is now set, except that a rising job
    // change stands for a rising dungeon grade too.
    std::vector<int> GetRisenEventToasts(GameCode code, uint32_t oldFlags, uint32_t newFlags) const;

    // The width of the text buffer BuildProfileUrl is given.
    static constexpr size_t kProfileUrlCapacity = 1024;

private:
    // The descriptor's answer, or the value-initialised one without a descriptor.
    template <class T> T Answer(GameCode code, T (CRZGameDescriptor::*get)() const) const
    {
        const CRZGameDescriptor* row = Find(code);
        return row ? (row->*get)() : T {};
    }
    bool HasFeature(GameCode code, uint32_t bit) const;
    const CRZServerList& Servers(GameCode code) const;

    std::map<GameCode, const CRZGameDescriptor*> m_descriptors;
    std::vector<const CRZGameDescriptor*> m_order; // registration order
};
