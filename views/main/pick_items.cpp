#include "views/main/pick_items.h"

#include "os/gfx/graphics.h"
#include "os/text/format.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "stream/wide_text.h"
#include "views/main/friend_tree_items.h"
#include "views/main/game_marks.h"
#include "views/main/main_commands.h"

namespace {

constexpr char16_t kCheckImage[] = u"img_check2_ref";
constexpr char16_t kGroupIcon[] = u"img_group_ext_icon2";
// A line's name starts this far after its check box.
constexpr int32_t kNameGap = 6;

} // namespace

std::u16string FriendSecondText(const CRZFriendInfoRecord& record)
{
    std::u16string text;
    if (const RZStatus status = AsStatus(record.m_status); status == RZStatus::Busy || status == RZStatus::Away)
        text = u"(" + GetStatusName(record.m_status) + u")";
    return text + FriendStateMarks(record);
}

// ---------------------------------------------------------------------------------
// Headers

CRZPickHeaderCtrl::CRZPickHeaderCtrl(uint32_t kind, os::Argb countColor)
    : m_kind(kind)
    , m_countColor(countColor)
{
    m_check = SharedSkinImage(kCheckImage);
    if (m_check) {
        m_arrowX += m_checkX + m_checkWidth;
        m_textX += m_checkX + m_checkWidth;
    }
    m_titleFont = LineFont(false);
    m_titleBrush = os::Brush(kPickTitleColor);
    m_lineColor1 = kPickLineColor1;
    m_lineColor2 = kPickLineColor2;
}

CRZPickHeaderCtrl::~CRZPickHeaderCtrl() = default;

CRZPickHeaderCtrl* CRZPickHeaderCtrl::AddToStack(
    CSkinStackCtrl& stack, std::unique_ptr<CRZPickHeaderCtrl> header, std::u16string title)
{
    if (!header)
        return nullptr;
    CRZPickHeaderCtrl* added = header.get();
    if (!stack.AddItem(std::move(header), SkinRelayout::Later))
        return nullptr;
    added->SetTitle(std::move(title));
    added->m_arrow = SharedSkinImage(kGroupIcon);
    added->SetExpanded(CSkinGroupCtrl::Expansion::Expanded);
    added->ShowItems(SkinVisibility::Shown);
    added->RelayoutItems(SkinNotify::Quiet);
    return added;
}

std::u16string CRZPickHeaderCtrl::GetCountText() const
{
    return os::Format(u"(%d)", static_cast<int32_t>(GetItemCount()));
}

void CRZPickHeaderCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    CSkinGroupCtrl::Draw(graphics, window, parent, clip);
    const CSkinRect r = GetRect();
    if (IntersectSkinRect({ r.x, r.y, r.width, m_headerHeight }, clip).IsEmpty())
        return;
    const os::RectF area(0, 0, 400, 40);
    const float titleWidth = os::MeasureString(GetTitle(), m_titleFont, area, m_format).width;
    const float left = static_cast<float>(r.x + m_textX) + titleWidth + 3;
    graphics.DrawString(GetCountText(), m_titleFont,
        os::RectF(left, static_cast<float>(r.y + m_textY), static_cast<float>(r.x + r.width) - left, m_textHeight),
        m_format, os::Brush(m_countColor));
}

int CRZPickHeaderCtrl::Compare(CSkinGroupCtrl* other)
{
    auto* header = dynamic_cast<CRZPickHeaderCtrl*>(other);
    if (header && header->m_kind != m_kind)
        return m_kind > header->m_kind ? 1 : 0;
    return CSkinGroupCtrl::Compare(other);
}

CRZPickGroupCtrl::CRZPickGroupCtrl(uint32_t kind, uint32_t categoryId)
    : CRZPickHeaderCtrl(kind, kPickFriendCountColor)
    , m_categoryId(categoryId)
{
}

CRZPickGuildGroupCtrl::CRZPickGuildGroupCtrl()
    : CRZPickHeaderCtrl(0, kPickGuildCountColor)
{
}

// ---------------------------------------------------------------------------------
// Lines

CRZPickLineCtrl::CRZPickLineCtrl()
{
    m_check = SharedSkinImage(kCheckImage);
    m_nameX = m_checkX + m_checkWidth + kNameGap;
    m_nameBrush = os::Brush(kPickItemColor);
    m_statusBrush = os::Brush(kPickItemColor);
    m_bottomPen = os::Pen { os::Brush(0xFFFFFFFF), 1 };
}

CRZPickLineCtrl::~CRZPickLineCtrl() = default;

CRZPickLineCtrl* CRZPickLineCtrl::AddToGroup(CSkinGroupCtrl& group, std::unique_ptr<CRZPickLineCtrl> line)
{
    return static_cast<CRZPickLineCtrl*>(group.AddItem(std::move(line), SkinRelayout::Later));
}

CRZPickFriendCtrl::CRZPickFriendCtrl(const CRZFriendInfoRecord& record)
    : m_record(record)
{
    SetItemName(RZWideString(m_record.m_nickname));
    SetStatus(FriendSecondText(m_record));
}

bool CRZPickFriendCtrl::IsOnline() const
{
    return IsOnlineStatus(m_record.m_status);
}

bool CRZPickFriendCtrl::IsBlocked() const
{
    return (m_record.m_stateFlags & kFriendBlocked) != 0;
}

int CRZPickFriendCtrl::Compare(CSkinGroupItemCtrl* other)
{
    auto* line = dynamic_cast<CRZPickFriendCtrl*>(other);
    if (line && line->IsOnline() != IsOnline())
        return IsOnline() ? 0 : 1;
    return CSkinGroupItemCtrl::Compare(other);
}

CRZPickGuildMemberCtrl::CRZPickGuildMemberCtrl(const CRZGuildMemberRecord& member)
    : m_member(member)
{
    SetItemName(RZWideString(m_member.m_memberName));
}
