#pragma once

// The guild tab of the friend list: which of the user's guilds it shows for a game key,
// the group header "온라인 길드원" and one line per online member, with the member's
// double click and menu. The friend list pane's guild operations (building the tab, the
// guild menu and the guild buttons) live in guild_tab.cpp beside them.

#include "os/gfx/font.h"
#include "skin/controls/stack_ctrl.h"
#include "stream/records/guild_records.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {
class Image;
}
class CSkinPopupMenu;
class CSkinSpriteIconCtrl;

// The menus of the guild tab: the user's guilds of one game, and a member's.
constexpr uint32_t kGuildMenu = 103;
constexpr uint32_t kGuildMemberMenu = 203;

// Which guild the tab shows for a game key, and the guilds to put under watch because
// their online members are not known yet.
struct RZGuildChoice {
    std::optional<CRZGuildInfoRecord> guild;
    std::vector<uint64_t> watch;
};

// The cached online information of a guild: true and `info` filled, or false.
using RZGuildInfoLookup = std::function<bool(uint64_t serial, CRZGuildOnlineInfoExRecord& info)>;

// The portal: its first guild that is the remembered choice for its serial's high half
// (or whose high half has none), else its first guild. Another game: its first guild,
// or, for a game with an identity per server, the last cached guild in which a member
// online carries the list's character key (guilds not cached yet go under watch).
RZGuildChoice ChooseGuild(const CRZGuildListRecord& guilds, uint32_t gameCode, uint32_t characterKey,
    const std::map<uint32_t, uint64_t>& choices, const RZGuildInfoLookup& lookup);

// More than one of the guilds belongs to the portal.
bool HasSeveralPortalGuilds(const CRZGuildListRecord& guilds);

// The same guild as far as the tab shows it: serial, words, name, short word and, member
// by member, serial, id, name and in-game flag.
bool SameGuildInfo(const CRZGuildOnlineInfoExRecord& a, const CRZGuildOnlineInfoExRecord& b);

// The menu data of a member: the record in an object-stream frame, the member's game
// code, the character key (1 for 0) and the guild serial; what command 129 to 132 read.
std::vector<uint8_t> GuildMemberCommandData(
    const CRZGuildMemberRecord& member, uint32_t gameCode, uint32_t characterKey, uint64_t guildSerial);

// The header of the online members: its title, then a blank and the count when there is
// one. It starts expanded and keeps no saved state.
class CRZGuildGroupHeaderCtrl : public CSkinGroupCtrl {
public:
    CRZGuildGroupHeaderCtrl();
    ~CRZGuildGroupHeaderCtrl() override;

    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // Handed over to the stack as its last group, titled and expanded. Borrowed.
    static CRZGuildGroupHeaderCtrl* AddToStack(
        CSkinStackCtrl& stack, std::unique_ptr<CRZGuildGroupHeaderCtrl> header, std::u16string title);
    void SetCountText(std::u16string text) { m_countText = std::move(text); }
    const std::u16string& GetCountText() const { return m_countText; }
    // What Draw shows as the title.
    std::u16string GetShownTitle() const;

private:
    std::u16string m_countText;
};

// One online member of the guild.
class CRZGuildMemberItemCtrl : public CSkinGroupItemCtrl {
public:
    CRZGuildMemberItemCtrl(
        uint64_t guildSerial, const CRZGuildMemberRecord& member, uint32_t gameCode, uint32_t characterKey);
    ~CRZGuildMemberItemCtrl() override;

    void DrawOverlay(
        os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // Another member: a chat with him; the user's own entry: nothing.
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;

    // Handed over to the header as its last item (no relayout: the tab sorts the group
    // after filling it) and refreshed. Borrowed.
    static CRZGuildMemberItemCtrl* AddToGroup(CSkinGroupCtrl& header, std::unique_ptr<CRZGuildMemberItemCtrl> item);
    // The look from the member record; repaints.
    void Refresh();

    const CRZGuildMemberRecord& GetMember() const { return m_member; }
    uint32_t GetGameCode() const { return m_gameCode; }
    uint32_t GetCharacterKey() const { return m_characterKey; }
    uint64_t GetGuildSerial() const { return m_guildSerial; }
    // The user's own entry.
    bool IsSelf() const;
    const os::Image* GetBadge() const { return m_badge; }
    const os::Image* GetLevelDigits() const { return m_digits; }
    int32_t GetLevel() const { return m_level; }
    uint32_t GetIconCell() const;
    os::Argb GetTitleColor() const { return m_nameBrush.Color(); }

private:
    CRZGuildMemberRecord m_member;
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    CSkinSpriteIconCtrl* m_icon { nullptr };
    // Borrowed from the shared resources.
    const os::Image* m_badge { nullptr };
    const os::Image* m_digits { nullptr };
    int32_t m_level { 0 };
    uint64_t m_guildSerial { 0 };
};
