#include "views/main/my_status_ctrl.h"
#include "protocol/game_catalogue.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "platform/helpers.h"
#include "portal/game_descriptor.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/sprite_icon.h"
#include "skin/elements/element_types.h"
#include "skin/popup_menu.h"
#include "skin/resource_manager.h"
#include "stream/records/user_records.h"
#include "stream/stream_writer.h"
#include "views/main/game_marks.h"
#include "views/main/main_commands.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kBadgeOffset = 11;
constexpr int32_t kStatusMenuLeftOffset = 8;
constexpr int32_t kStatMyStatusButton = 47;

const char16_t* BadgeName(uint32_t status)
{
    switch (AsStatus(status)) {
    case RZStatus::Busy: return u"icon_status_busy";
    case RZStatus::Away: return u"icon_status_away";
    case RZStatus::ShownOffline:
    case RZStatus::LoggedOut: return u"icon_status_offline";
    default: return nullptr;
    }
}

// The user's characters of that game among his named ones.
std::vector<CRZVirtualUserRecord> CharactersOf(uint32_t gameCode)
{
    std::vector<CRZVirtualUserRecord> all;
    GetMyCharacters(all, gameCode);
    std::erase_if(all, [gameCode](const CRZVirtualUserRecord& c) { return c.m_gameCode != gameCode; });
    return all;
}

} // namespace

CRZMyStatusCtrl::CRZMyStatusCtrl()
{
    m_typeId = kSkinTypeMyStatus;
}

CRZMyStatusCtrl::~CRZMyStatusCtrl() = default;

int CRZMyStatusCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeMyStatus || !CSkinCtrl::LoadProperties(element))
        return 0;
    SetFlag(kSkinOverlay, SkinFlagState::Set);
    return 1;
}

void CRZMyStatusCtrl::OnDestroy()
{
    m_badge = nullptr;
    m_digits = nullptr;
    CSkinCtrl::OnDestroy();
}

void CRZMyStatusCtrl::SetNickname(const char16_t* text)
{
    auto* name = FindChild<CSkinTextCtrl>(u"txt_nickname");
    if (!name)
        return;
    name->SetText(text ? text : u"", SkinRepaint::Later);
    int32_t width = 0;
    int32_t height = 0;
    name->MeasureText(width, height, 0);
    name->RightAnchor().SetRelative(std::min(width + 1, kNicknameMaxWidth), &name->LeftAnchor());
    Invalidate();
}

void CRZMyStatusCtrl::SetStatus(uint32_t status)
{
    if (auto* text = FindChild<CSkinTextCtrl>(u"txt_status"))
        text->SetText((u"(" + GetStatusName(status) + u")").c_str(), SkinRepaint::Later);
    const char16_t* badge = BadgeName(status);
    m_badge = badge ? SharedSkinImage(badge) : nullptr;
    Invalidate();
}

void CRZMyStatusCtrl::SetGame(uint32_t gameCode, uint32_t classLevelWord)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    const bool showsLevel = games.ShowsLevel(gameCode);
    if (showsLevel && classLevelWord == UINT32_MAX)
        classLevelWord = 0;
    if (auto* icon = FindChild<CSkinSpriteIconCtrl>(u"lvl_mylevel")) {
        const int32_t cell
            = CRZGameDescriptorRegistry::IsPortalCode(gameCode) ? 0 : games.GetClassIndex(gameCode, classLevelWord);
        icon->SetCell(gameCode, static_cast<uint32_t>(cell));
    }
    m_level = games.GetLevel(gameCode, classLevelWord);
    m_digits = LevelDigitsOf(gameCode);
    m_gameCode = gameCode;
    if (CSkinCtrl* button = FindChild(u"btn_character"))
        button->SetFlag(kSkinVisible, CharactersOf(gameCode).size() > 1 ? SkinFlagState::Set : SkinFlagState::Clear);
    Invalidate();
}

int CRZMyStatusCtrl::GetLevelDigitCount() const
{
    if (!m_digits || !CRZGameDescriptorRegistry::GetInstance().ShowsLevel(m_gameCode))
        return 0;
    return LevelDigitCount(m_level);
}

void CRZMyStatusCtrl::DrawOverlay(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    const CSkinRect rect = GetRect();
    if (m_badge)
        graphics.DrawImage(
            m_badge->Current(), static_cast<float>(rect.x + kBadgeOffset), static_cast<float>(rect.y + kBadgeOffset));
    if (GetLevelDigitCount() != 0)
        DrawLevelDigits(graphics, *m_digits, m_gameCode, m_level, rect.x, rect.y);
}

void CRZMyStatusCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifyClicked && sender) {
        CRZShellServices& menus = CRZShellServices::GetInstance();
        if (sender->GetName() == u"btn_status") {
            SendStatInfo(kStatMyStatusButton, kRZProgramGameCode, 1, 0);
            if (CSkinCtrl* status = FindChild(u"txt_status")) {
                const CSkinRect at = status->GetRect();
                menus.ShowPopupMenu(kMyStatusMenu, this, at.x - kStatusMenuLeftOffset, at.y + at.height, false);
            }
            return;
        }
        if (sender->GetName() == u"btn_character") {
            if (CSkinCtrl* name = FindChild(u"txt_nickname")) {
                const CSkinRect at = name->GetRect();
                menus.ShowPopupMenu(kMyCharacterMenu, this, at.x, at.y + at.height, false);
            }
            return;
        }
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

void CRZMyStatusCtrl::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (!menu)
        return;
    if (menuId == kMyStatusMenu) {
        struct Row {
            uint32_t command;
            const char16_t* text;
            const char16_t* icon;
        };
        static constexpr Row kRows[] = {
            { RZCMD_STATUS_ONLINE, u"온라인", u"icon_status_online" },
            { RZCMD_STATUS_AWAY, u"자리비움", u"icon_status_away" },
            { RZCMD_STATUS_BUSY, u"바쁨", u"icon_status_busy" },
            { RZCMD_STATUS_OFFLINE, u"오프라인", u"icon_status_offline" },
        };
        for (const Row& row : kRows) {
            auto item = std::make_unique<CSkinMenuItemCtrl>();
            item->SetItem(CSkinMenuItemCtrl::kCommand, row.command, row.text, SharedSkinImage(row.icon));
            menu->AddItem(std::move(item), SkinRelayout::Later);
        }
        return;
    }
    if (menuId == kMyCharacterMenu) {
        for (const CRZVirtualUserRecord& character : CharactersOf(m_gameCode)) {
            const std::vector<uint8_t> data
                = CRZCommandData().U32(character.m_gameCode).U32(character.m_characterKey).Bytes();
            auto item = std::make_unique<CSkinMenuItemCtrl>();
            item->SetItem(CSkinMenuItemCtrl::kCommand, RZCMD_SELECT_CHARACTER, character.m_characterName, nullptr);
            if (!data.empty())
                item->SetData(data.data(), static_cast<uint32_t>(data.size()));
            menu->AddItem(std::move(item), SkinRelayout::Later);
        }
    }
}
