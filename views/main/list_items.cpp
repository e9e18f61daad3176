#include "views/main/list_items.h"

#include "os/text/format.h"
#include "os/ui/messages.h"
#include "os/ui/system.h"
#include "portal/game_info.h"
#include "shell/app_utilities.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "stream/wide_text.h"

namespace {

// The tooltip bubble is the shell's (the window manager's), reached through the skin.
void HideVisibleBubble()
{
    ISkinShellServices* shell = GetSkinShellServices();
    if (shell && shell->IsBubbleVisible())
        shell->HideBubble();
}

os::RectF ToRectF(const CSkinRect& r)
{
    return os::RectF(r.x, r.y, r.width, r.height);
}

void SetCellText(CSkinCtrl& row, std::u16string_view cell, const std::u16string& text)
{
    if (auto* label = row.FindChild<CSkinTextCtrl>(cell))
        label->SetText(text.c_str(), SkinRepaint::Later);
}

CSkinCheckCtrl* CheckCell(const CSkinCtrl& row)
{
    return row.FindChild<CSkinCheckCtrl>(u"column0");
}

// Ordinal order of two texts: 1 when `a` sorts after `b`.
int AfterOrdinal(std::u16string_view a, std::u16string_view b)
{
    return a.compare(b) > 0 ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------
// Block item

CRZBlockItemCtrl::CRZBlockItemCtrl() = default;

CRZBlockItemCtrl::~CRZBlockItemCtrl() = default;

int CRZBlockItemCtrl::Create(const CRZFriendInfoRecord& record)
{
    if (!CreateFromTemplate(kTemplate))
        return 0;
    m_record = record;
    const CRZUserKey& key = m_record.m_key;
    const std::u16string game = GetGameShortName(key.m_gameCode);
    CSkinCtrl* name = FindChild(u"column0");
    SetCellText(*this, u"column0", os::Format(u"%s@%s", RZWideString(m_record.m_nickname), game));
    // Where the user is a character of the list's game, the bubble says which of his
    // characters this is a friend of.
    CRZVirtualUserRecord character;
    if (name && CRZGameInfoTable::GetInstance().HasServerIdentity(key.m_ownerGameCode)
        && FindMyCharacter(key.m_ownerGameCode, key.m_ownerCharacterKey, character))
        name->SetTooltipText(os::Format(u"%s@%s의 친구", RZWideString(character.m_characterName), game).c_str());
    return 1;
}

std::u16string CRZBlockItemCtrl::GetBubbleText() const
{
    CSkinCtrl* name = FindChild(u"column0");
    return name ? name->GetTooltipText() : std::u16string();
}

void CRZBlockItemCtrl::OnDestroy()
{
    HideVisibleBubble();
    CSkinListItemCtrl::OnDestroy();
}

void CRZBlockItemCtrl::OnMouseEnter()
{
    const std::u16string text = GetBubbleText();
    ISkinShellServices* shell = GetSkinShellServices();
    if (text.empty() || !shell)
        return;
    const os::Point cursor = os::GetCursorPos();
    shell->ShowBubble(text, cursor.x, cursor.y + kBubbleDrop, m_host ? m_host->GetFrameHandle() : 0);
}

void CRZBlockItemCtrl::OnMouseLeave()
{
    HideVisibleBubble();
}

void CRZBlockItemCtrl::OnMouseLButtonUp(uint32_t keys, int32_t, int32_t)
{
    // A plain click selects only this row, or clears it when it was selected; with Ctrl
    // the row joins or leaves the selection.
    const int wasActive = IsActive();
    CSkinListCtrl* list = GetList();
    if (list && list->HasActiveItem() && !(keys & os::kMouseControl))
        list->SetAllActive(SkinSelection::Unselected);
    SetActive(wasActive ? SkinSelection::Unselected : SkinSelection::Selected);
}

int CRZBlockItemCtrl::Compare(CSkinListItemCtrl* other)
{
    auto* item = dynamic_cast<CRZBlockItemCtrl*>(other);
    if (!item)
        return 0;
    const std::u16string mine = RZWideString(m_record.m_nickname);
    const std::u16string theirs = RZWideString(item->m_record.m_nickname);
    if (mine != theirs)
        return AfterOrdinal(mine, theirs);
    return m_record.m_key.m_gameCode > item->m_record.m_key.m_gameCode ? 1 : 0;
}

void CRZBlockItemCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    CSkinListItemCtrl::Draw(graphics, window, parent, clip);
    if (!IsActive())
        return;
    const CSkinRect back = IntersectSkinRect(GetRect(), clip);
    if (!back.IsEmpty())
        graphics.FillRectangle(os::Brush(kActiveColor), ToRectF(back));
}

// ---------------------------------------------------------------------------------
// Receiver item

CRZReceiverItemCtrl::CRZReceiverItemCtrl() = default;

CRZReceiverItemCtrl::~CRZReceiverItemCtrl() = default;

int CRZReceiverItemCtrl::Create(std::u16string_view text)
{
    m_text = std::u16string(text.substr(0, kMaxText));
    return CreateFromTemplate(kTemplate);
}

void CRZReceiverItemCtrl::OnAttach(CSkinElement* element)
{
    CSkinListItemCtrl::OnAttach(element);
    SetCellText(*this, u"column1", m_text);
}

int CRZReceiverItemCtrl::Compare(CSkinListItemCtrl* other)
{
    auto* item = dynamic_cast<CRZReceiverItemCtrl*>(other);
    return item ? AfterOrdinal(m_text, item->m_text) : 0;
}

void CRZReceiverItemCtrl::SetCheck(SkinCheck state)
{
    if (CSkinCheckCtrl* check = CheckCell(*this))
        check->SetCheck(state, SkinRepaint::Now);
}

int CRZReceiverItemCtrl::GetCheck() const
{
    CSkinCheckCtrl* check = CheckCell(*this);
    return check ? check->GetCheck() : 0;
}

// ---------------------------------------------------------------------------------
// Rejected-sender item

CRZRejectListItem2Ctrl::CRZRejectListItem2Ctrl() = default;

CRZRejectListItem2Ctrl::~CRZRejectListItem2Ctrl() = default;

int CRZRejectListItem2Ctrl::Create(const CRZRejectedUserRecord& record)
{
    m_record = record;
    return CreateFromTemplate(kTemplate);
}

void CRZRejectListItem2Ctrl::OnAttach(CSkinElement* element)
{
    CSkinListItemCtrl::OnAttach(element);
    SetCellText(*this, u"column1", RZWideString(m_record.m_user.m_nickname));
    SetCellText(*this, u"column2", GetGameFullName(GetGameCode()));
    SetCellText(*this, u"column3", RZWideString(m_record.m_memo));
}

int CRZRejectListItem2Ctrl::Compare(CSkinListItemCtrl* other)
{
    auto* item = dynamic_cast<CRZRejectListItem2Ctrl*>(other);
    return item ? AfterOrdinal(RZWideString(m_record.m_user.m_nickname), RZWideString(item->m_record.m_user.m_nickname))
                : 0;
}

void CRZRejectListItem2Ctrl::SetChecked(SkinCheck state)
{
    if (CSkinCheckCtrl* check = CheckCell(*this))
        check->SetCheck(state, SkinRepaint::Later);
}

int CRZRejectListItem2Ctrl::GetCheck() const
{
    CSkinCheckCtrl* check = CheckCell(*this);
    return check ? check->GetCheck() : 0;
}
