// The guild tab of the friend list: choosing the guild, its member list, the guild menu
// and buttons, and the header and member controls.
#include "views/main/guild_tab.h"

#include "client/client.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/text/format.h"
#include "platform/helpers.h"
#include "portal/game_descriptor.h"
#include "portal/game_info.h"
#include "protocol/game_catalogue.h"
#include "protocol/utility_requests.h"
#include "shell/shell_services.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/sprite_icon.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "stream/stream_buffer.h"
#include "stream/stream_writer.h"
#include "stream/wide_text.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/game_marks.h"
#include "views/main/main_commands.h"

#include <algorithm>

namespace {

constexpr char16_t kOnlineMembersTitle[] = u"온라인 길드원";

// Statistics of the tab.
constexpr int32_t kStatJoinChat = 44;
constexpr int32_t kStatGuildHome = 45;
constexpr int32_t kStatGuildMain = 46;
constexpr int32_t kStatMemberChat = 43;
constexpr int32_t kStatMemberMenu = 50;

// The guild home button's place and the room the guild name has, with and without the
// chat button beside them. The buttons close the guild name's row on the right: their
// places are given in a row of kGuildRowWidth pixels and kept from the guild pane's right
// edge, so they stay in a narrower pane.
constexpr int32_t kGuildRowWidth = 367;
constexpr int32_t kHomeLeftWithChat = 196;
constexpr int32_t kHomeLeftAlone = 254;
constexpr int32_t kNameWidthWithChat = 90;
constexpr int32_t kNameWidthAlone = 110;

// The core's address flags for the pages the tab opens.

uint32_t SerialHigh(uint64_t serial)
{
    return static_cast<uint32_t>(serial >> 32);
}

uint32_t SerialLow(uint64_t serial)
{
    return static_cast<uint32_t>(serial);
}

bool IsPortalGuild(const CRZGuildInfoRecord& guild)
{
    return CRZGameDescriptorRegistry::IsPortalCode(guild.m_gameCode);
}

CRZGuildListRecord MyGuilds()
{
    CRZGuildListRecord guilds;
    CRZClient::GetInstance().GetMyGuildListEx(guilds);
    return guilds;
}

bool FindOnlineInfo(uint64_t serial, CRZGuildOnlineInfoExRecord& info)
{
    return CRZClient::GetInstance().FindGuildOnlineInfo(SerialLow(serial), SerialHigh(serial), info) != 0;
}

void Watch(uint64_t serial)
{
    CRZClient::GetInstance().MonitorGuildOnlineInfoEx(SerialLow(serial), SerialHigh(serial), 1);
}

void OpenPage(const char16_t* url)
{
    if (url && *url)
        CRZWebLauncher::GetInstance().OpenUrl(url);
}

} // namespace

// ---------------------------------------------------------------------------------
// Choosing the guild

RZGuildChoice ChooseGuild(const CRZGuildListRecord& guilds, uint32_t gameCode, uint32_t characterKey,
    const std::map<uint32_t, uint64_t>& choices, const RZGuildInfoLookup& lookup)
{
    RZGuildChoice choice;
    if (CRZGameDescriptorRegistry::IsPortalCode(gameCode)) {
        const CRZGuildInfoRecord* first = nullptr;
        for (const CRZGuildInfoRecord& guild : guilds.m_guilds) {
            if (guild.m_gameCode != kRZHomePortalGameCode)
                continue;
            if (!first)
                first = &guild;
            const uint64_t serial = guild.m_guildSerial.GetValue();
            const auto chosen = choices.find(SerialHigh(serial));
            if (chosen == choices.end() || chosen->second == serial) {
                choice.guild = guild;
                return choice;
            }
        }
        if (first)
            choice.guild = *first;
        return choice;
    }
    const bool perServer = CRZGameInfoTable::GetInstance().HasServerIdentity(gameCode) != 0;
    for (const CRZGuildInfoRecord& guild : guilds.m_guilds) {
        if (guild.m_gameCode != gameCode)
            continue;
        if (!perServer) {
            choice.guild = guild;
            return choice;
        }
        const uint64_t serial = guild.m_guildSerial.GetValue();
        CRZGuildOnlineInfoExRecord info;
        if (!lookup || !lookup(serial, info)) {
            choice.watch.push_back(serial);
            continue;
        }
        const bool online = std::any_of(info.m_members.begin(), info.m_members.end(),
            [characterKey](const CRZGuildMemberRecord& m) { return m.m_characterKey == characterKey; });
        if (online)
            choice.guild = guild;
    }
    return choice;
}

bool HasSeveralPortalGuilds(const CRZGuildListRecord& guilds)
{
    return std::count_if(guilds.m_guilds.begin(), guilds.m_guilds.end(), IsPortalGuild) > 1;
}

bool SameGuildInfo(const CRZGuildOnlineInfoExRecord& a, const CRZGuildOnlineInfoExRecord& b)
{
    if (a.m_guildSerial.GetValue() != b.m_guildSerial.GetValue() || a.m_guildWordB != b.m_guildWordB
        || a.m_guildWordC != b.m_guildWordC || RZWideView(a.m_guildName) != RZWideView(b.m_guildName)
        || a.m_guildShort != b.m_guildShort || a.m_members.size() != b.m_members.size())
        return false;
    for (size_t i = 0; i < a.m_members.size(); ++i) {
        const CRZGuildMemberRecord& x = a.m_members[i];
        const CRZGuildMemberRecord& y = b.m_members[i];
        if (x.m_memberSerial.GetValue() != y.m_memberSerial.GetValue()
            || RZWideView(x.m_loginId) != RZWideView(y.m_loginId)
            || RZWideView(x.m_memberName) != RZWideView(y.m_memberName) || x.m_inGame != y.m_inGame)
            return false;
    }
    return true;
}

std::vector<uint8_t> GuildMemberCommandData(
    const CRZGuildMemberRecord& member, uint32_t gameCode, uint32_t characterKey, uint64_t guildSerial)
{
    CRZGuildMemberRecord copy(member);
    return CRZCommandData()
        .Record(copy)
        .U32(gameCode)
        .U32(characterKey == 0 ? 1 : characterKey)
        .U64(guildSerial)
        .Bytes();
}

// ---------------------------------------------------------------------------------
// Header

CRZGuildGroupHeaderCtrl::CRZGuildGroupHeaderCtrl() = default;

CRZGuildGroupHeaderCtrl::~CRZGuildGroupHeaderCtrl() = default;

CRZGuildGroupHeaderCtrl* CRZGuildGroupHeaderCtrl::AddToStack(
    CSkinStackCtrl& stack, std::unique_ptr<CRZGuildGroupHeaderCtrl> header, std::u16string title)
{
    if (!header)
        return nullptr;
    auto* added = static_cast<CRZGuildGroupHeaderCtrl*>(stack.AddItem(std::move(header), SkinRelayout::Later));
    if (!added)
        return nullptr;
    added->SetTitle(std::move(title));
    added->m_arrow = SharedSkinImage(u"img_group_ext_icon");
    added->SetExpanded(CSkinGroupCtrl::Expansion::Expanded);
    added->ShowItems(SkinVisibility::Shown);
    added->BottomAnchor().SetRelative(added->GetHeight(), &added->TopAnchor());
    return added;
}

std::u16string CRZGuildGroupHeaderCtrl::GetShownTitle() const
{
    return m_countText.empty() ? GetTitle() : GetTitle() + u" " + m_countText;
}

void CRZGuildGroupHeaderCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    if (m_countText.empty()) {
        CSkinGroupCtrl::Draw(graphics, window, parent, clip);
        return;
    }
    // The base draws the title it holds; the count joins it for the drawing only, so
    // that the order stays by the title alone.
    std::u16string title = GetTitle();
    CSkinGroupCtrl::SetTitle(GetShownTitle());
    CSkinGroupCtrl::Draw(graphics, window, parent, clip);
    CSkinGroupCtrl::SetTitle(std::move(title));
}

// ---------------------------------------------------------------------------------
// Member

CRZGuildMemberItemCtrl::CRZGuildMemberItemCtrl(
    uint64_t guildSerial, const CRZGuildMemberRecord& member, uint32_t gameCode, uint32_t characterKey)
    : m_member(member)
    , m_gameCode(gameCode)
    , m_characterKey(characterKey)
    , m_guildSerial(guildSerial)
{
    SetFlag(kSkinOverlay, SkinFlagState::Set);
    m_icon = AddClassIcon(*this, m_iconX, m_iconWidth, m_iconHeight);
}

CRZGuildMemberItemCtrl::~CRZGuildMemberItemCtrl() = default;

CRZGuildMemberItemCtrl* CRZGuildMemberItemCtrl::AddToGroup(
    CSkinGroupCtrl& header, std::unique_ptr<CRZGuildMemberItemCtrl> item)
{
    if (!item)
        return nullptr;
    CRZGuildMemberItemCtrl* added = item.get();
    if (!header.AddItem(std::move(item), SkinRelayout::Later))
        return nullptr;
    added->Refresh();
    return added;
}

bool CRZGuildMemberItemCtrl::IsSelf() const
{
    return m_member.m_memberSerial.GetValue() == CRZClient::GetInstance().GetMySerial();
}

uint32_t CRZGuildMemberItemCtrl::GetIconCell() const
{
    return m_icon ? m_icon->GetCell() : 0;
}

void CRZGuildMemberItemCtrl::Refresh()
{
    m_nameFont = LineFont(true);
    m_statusFont = LineFont(true);
    m_nameBrush = os::Brush(kOnlineTitleColor);
    m_statusBrush = os::Brush(kOnlineTextColor);
    const bool inGame = m_member.m_inGame != 0 && m_gameCode != kRZHomePortalGameCode;
    SetItemName(RZWideString(m_member.m_memberName));
    SetStatus(inGame ? u"(게임중)" : u"");
    m_badge = inGame ? SharedSkinImage(u"icon_status_game") : nullptr;

    const RZGameMark mark = GameMarkOf(m_gameCode, m_member.m_classLevel, 0);
    if (m_icon)
        m_icon->SetCell(m_gameCode, mark.cell);
    m_level = mark.level;
    // Members show their level only in games that have guilds.
    m_digits = CRZGameDescriptorRegistry::GetInstance().HasGuild(m_gameCode) ? mark.digits : nullptr;
    Invalidate();
}

void CRZGuildMemberItemCtrl::DrawOverlay(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect r = GetRect();
    if (m_badge)
        DrawStatusBadge(graphics, *m_badge, r.x + m_iconX, r.y + m_iconY);
    if (m_digits)
        DrawLevelDigits(graphics, *m_digits, m_gameCode, m_level, r.x + m_iconX, r.y + m_iconY);
}

void CRZGuildMemberItemCtrl::OnMouseLButtonDblClick(uint32_t, int32_t, int32_t)
{
    SendStatInfo(kStatMemberChat, static_cast<int32_t>(m_gameCode), 1, 0);
    if (IsSelf())
        return;
    CRZClient::GetInstance().RequestSessionToOther(
        m_member.m_memberName, m_gameCode, m_characterKey == 0 ? 1 : m_characterKey);
}

void CRZGuildMemberItemCtrl::OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    SendStatInfo(kStatMemberMenu, kRZProgramGameCode, 1, 0);
    CRZShellServices::GetInstance().ShowPopupMenu(kGuildMemberMenu, this, 0, 0, false);
    CSkinGroupItemCtrl::OnMouseRButtonUp(keys, x, y);
}

void CRZGuildMemberItemCtrl::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (!menu || menuId != kGuildMemberMenu)
        return;
    const std::vector<uint8_t> data = GuildMemberCommandData(m_member, m_gameCode, m_characterKey, m_guildSerial);
    if (IsSelf()) {
        AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GUILDMEMBER_INFO, u"내 정보 보기", nullptr, false, data);
        return;
    }
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GUILDMEMBER_CHAT, u"대화하기", nullptr, false, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GUILDMEMBER_ADDFRIEND, u"친구 추가", nullptr, false, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GUILDMEMBER_SENDNOTE, u"쪽지보내기", nullptr, false, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_GUILDMEMBER_INFO, u"길드원 정보 보기", nullptr, false, data);
}

// ---------------------------------------------------------------------------------
// The friend list pane's guild operations

void CRZFriendListPane::BuildGuildTab(uint32_t gameCode, uint32_t characterKey, bool force)
{
    // Every member line repaints as it is made: the window is drawn once, at the end.
    const CSkinRedrawBatch batch(GetHost());
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    if (!games.HasGuild(gameCode)) {
        SetShown(u"content_friend_pane", true);
        SetShown(u"content_guild_pane", false);
        SetShown(u"content_noguild_pane", false);
        SetShown(u"btn_tab_guild", false);
        SetShown(u"img_btn_guild_disabled", true);
        SetButtonState(u"btn_tab_friends", 0);
        SetButtonState(u"btn_tab_guild", 1);
        SetCheckVisual(u"chk_sortstatus", 1);
        SetCheckVisual(u"chk_sortgroup", 1);
        ShowFriendsTabControls(true);
        m_currentTab = 0;
        SwitchContent();
        Invalidate();
        return;
    }

    const CRZGuildListRecord guilds = MyGuilds();
    SetShown(u"btn_tab_guild", true);
    SetShown(u"img_btn_guild_disabled", false);
    const RZGuildChoice choice = ChooseGuild(guilds, gameCode, characterKey, m_guildPerGame, FindOnlineInfo);
    for (uint64_t serial : choice.watch)
        Watch(serial);

    CSkinCtrl* guildPane = FindChild(u"content_guild_pane");
    CSkinCtrl* noGuildPane = FindChild(u"content_noguild_pane");
    CSkinCtrl* memberList = guildPane ? guildPane->FindChild(u"content_guild_memberlist") : nullptr;
    CSkinCtrl* helpText = memberList ? memberList->FindChild(u"txt_helpstring") : nullptr;
    auto* stack = memberList ? memberList->FindChild<CSkinStackCtrl>(u"inner_content") : nullptr;
    const auto shown = [](CSkinCtrl* control) { return control && (control->GetFlags() & kSkinVisible); };
    // The guild pane takes the place of the no-guild pane when that one is showing.
    const auto showGuildPane = [&] {
        if (shown(noGuildPane)) {
            noGuildPane->SetFlag(kSkinVisible, SkinFlagState::Clear);
            if (guildPane)
                guildPane->SetFlag(kSkinVisible, SkinFlagState::Set);
        }
    };

    int32_t nameWidth = kNameWidthAlone;
    if (choice.guild && guildPane) {
        const bool chat = games.HasGuildChat(gameCode);
        nameWidth = chat ? kNameWidthWithChat : kNameWidthAlone;
        if (CSkinCtrl* home = guildPane->FindChild(u"btn_guildhome")) {
            const int32_t width = home->GetRect().width;
            const int32_t left = chat ? kHomeLeftWithChat : kHomeLeftAlone;
            home->LeftAnchor().SetRelative(left - (kGuildRowWidth - 1), &guildPane->RightAnchor());
            home->RightAnchor().SetRelative(width - 1, &home->LeftAnchor());
        }
        if (CSkinCtrl* join = guildPane->FindChild(u"btn_joinchat"))
            join->SetFlag(kSkinVisible, chat ? SkinFlagState::Set : SkinFlagState::Clear);
    }
    if (CSkinCtrl* select = guildPane ? guildPane->FindChild(u"btn_guildselect") : nullptr)
        select->SetFlag(kSkinVisible,
            CRZGameDescriptorRegistry::IsPortalCode(gameCode) && HasSeveralPortalGuilds(guilds) ? SkinFlagState::Set
                                                                                                : SkinFlagState::Clear);

    if (!choice.guild) {
        m_currentGuild = CRZGuildOnlineInfoExRecord();
        m_guildLinesPending.reset();
        if (shown(guildPane)) {
            guildPane->SetFlag(kSkinVisible, SkinFlagState::Clear);
            if (noGuildPane)
                noGuildPane->SetFlag(kSkinVisible, SkinFlagState::Set);
        }
        SwitchContent();
        Invalidate();
        return;
    }

    const uint64_t serial = choice.guild->m_guildSerial.GetValue();
    const auto setName = [&](const std::u16string& name) {
        auto* text = guildPane ? guildPane->FindChild<CSkinTextCtrl>(u"guildname_text") : nullptr;
        if (!text)
            return;
        text->SetText(name.c_str(), SkinRepaint::Later);
        int32_t width = 0;
        int32_t height = 0;
        text->MeasureText(width, height, 0);
        text->RightAnchor().SetRelative(std::min(width + 1, nameWidth) - 1, &text->LeftAnchor());
    };
    CRZGuildOnlineInfoExRecord info;
    if (!FindOnlineInfo(serial, info)) {
        // Its members come with a later build, once the core reported the guild.
        Watch(serial);
        m_currentGuild = CRZGuildOnlineInfoExRecord();
        m_currentGuild.m_guildSerial = choice.guild->m_guildSerial;
        RZCopyWide(m_currentGuild.m_guildName, choice.guild->m_guildName);
        setName(RZWideString(m_currentGuild.m_guildName));
        if (helpText)
            helpText->SetFlag(kSkinVisible, SkinFlagState::Set);
        m_guildLinesPending.reset();
        if (stack)
            stack->DeleteAllItems();
        showGuildPane();
    } else {
        if (!force && SameGuildInfo(info, m_currentGuild) && !shown(helpText))
            return; // nothing the tab shows has changed
        if (helpText)
            helpText->SetFlag(kSkinVisible, SkinFlagState::Clear);
        m_currentGuild = info;
        setName(RZWideString(info.m_guildName));
        if (stack) {
            stack->DeleteAllItems();
            // The member lines are made when the tab shows: a list that is never opened
            // costs nothing but its record.
            m_guildLinesPending = characterKey;
            if (m_currentTab == 1)
                MakeGuildLines();
            else
                stack->Relayout(SkinNotify::Tell);
        }
        showGuildPane();
    }
    SwitchContent();
    Invalidate();
}

CSkinStackCtrl* CRZFriendListPane::GetGuildMemberStack() const
{
    CSkinCtrl* guildPane = FindChild(u"content_guild_pane");
    CSkinCtrl* memberList = guildPane ? guildPane->FindChild(u"content_guild_memberlist") : nullptr;
    return memberList ? memberList->FindChild<CSkinStackCtrl>(u"inner_content") : nullptr;
}

void CRZFriendListPane::MakeGuildLines()
{
    if (!m_guildLinesPending)
        return;
    const uint32_t characterKey = *m_guildLinesPending;
    m_guildLinesPending.reset();
    CSkinStackCtrl* stack = GetGuildMemberStack();
    if (!stack)
        return;
    const CSkinRedrawBatch batch(GetHost());
    const uint64_t serial = m_currentGuild.m_guildSerial.GetValue();
    stack->DeleteAllItems();
    auto* header
        = CRZGuildGroupHeaderCtrl::AddToStack(*stack, std::make_unique<CRZGuildGroupHeaderCtrl>(), kOnlineMembersTitle);
    if (header) {
        const uint32_t memberGame = CRZGameInfoTable::GetInstance().GetGameCodeByLauncherCode(SerialHigh(serial));
        for (const CRZGuildMemberRecord& member : m_currentGuild.m_members)
            CRZGuildMemberItemCtrl::AddToGroup(
                *header, std::make_unique<CRZGuildMemberItemCtrl>(serial, member, memberGame, characterKey));
        header->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
        header->SetCountText(os::Format(u"(%d)", static_cast<int32_t>(m_currentGuild.m_members.size())));
    }
    stack->Relayout(SkinNotify::Tell);
}

void CRZFriendListPane::FillGuildMenu(CSkinPopupMenu* menu)
{
    if (!menu)
        return;
    const uint32_t high = SerialHigh(m_currentGuild.m_guildSerial.GetValue());
    for (const CRZGuildInfoRecord& guild : MyGuilds().m_guilds) {
        const uint64_t serial = guild.m_guildSerial.GetValue();
        if (SerialHigh(serial) != high)
            continue;
        AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_SELECT_GUILD, RZWideString(guild.m_guildName).c_str(),
            nullptr, false, CRZCommandData().U64(serial).Bytes());
    }
}

bool CRZFriendListPane::OnGuildButton(const std::u16string& name)
{
    CRZClient& client = CRZClient::GetInstance();
    const uint64_t serial = m_currentGuild.m_guildSerial.GetValue();
    uint32_t gameCode = 0;
    uint32_t characterKey = 0;
    GetGameKey(gameCode, characterKey);
    const auto statGame = static_cast<int32_t>(gameCode);
    if (name == u"btn_guildhome") {
        SendStatInfo(kStatGuildHome, statGame, 1, 0);
        char16_t url[1024] {};
        if (serial != 0
            && client.GetUrlExBySerial(SerialLow(serial), SerialHigh(serial), 1, 0, 0, kRZUrlCompletionPortal, url))
            OpenPage(url);
        return true;
    }
    if (name == u"btn_guildmain") {
        SendStatInfo(kStatGuildMain, statGame, 1, 0);
        auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"guild_home");
        char16_t url[1024] {};
        if (entry && !entry->url.empty() && client.GetUrlExByUrl(entry->url.c_str(), 0, 0, kRZUrlCompletionPortal, url))
            OpenPage(url);
        return true;
    }
    if (name == u"btn_joinchat") {
        SendStatInfo(kStatJoinChat, statGame, 1, 0);
        if (serial == 0)
            return true;
        if (SerialHigh(serial) == kRZClanLauncherCode) {
            // The clan chat is only for members who are online in it.
            const uint64_t self = client.GetMySerial();
            const auto& members = m_currentGuild.m_members;
            if (std::any_of(members.begin(), members.end(),
                    [self](const CRZGuildMemberRecord& m) { return m.m_memberSerial.GetValue() == self; }))
                CRZWindowManager::GetInstance().OpenClanChat(SerialLow(serial), SerialHigh(serial));
            return true;
        }
        client.JoinToChatRoomEx(SerialLow(serial), SerialHigh(serial), m_currentGuild.m_guildWordB, u"",
            m_currentGuild.m_guildName, m_currentGuild.m_guildShort, 0, characterKey);
        return true;
    }
    if (name == u"btn_guildselect") {
        CSkinCtrl* guildPane = FindChild(u"content_guild_pane");
        if (CSkinCtrl* text = guildPane ? guildPane->FindChild(u"guildname_text") : nullptr) {
            const CSkinRect at = text->GetRect();
            CRZShellServices::GetInstance().ShowPopupMenu(kGuildMenu, this, at.x, at.y + at.height, false);
        }
        return true;
    }
    return false;
}
