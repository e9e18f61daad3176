#include "skin/controls/grip_ctrl.h"

#include "skin/elements/element_types.h"

CSkinGripCtrl::CSkinGripCtrl()
{
    m_typeId = kSkinTypeGrip;
}

CSkinGripCtrl::~CSkinGripCtrl() = default;

int CSkinGripCtrl::LoadProperties(CSkinElement* element)
{
    auto* grip = dynamic_cast<CSkinGripElement*>(element);
    if (!grip || element->m_typeId != kSkinTypeGrip || !CSkinCtrl::LoadProperties(element))
        return 0;
    m_kind = static_cast<int32_t>(grip->m_gripKind);
    return 1;
}

void CSkinGripCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    switch (m_kind) {
    case kVertical: m_cursor = os::CursorShape::SizeNS; break;
    case kHorizontal: m_cursor = os::CursorShape::SizeWE; break;
    case kNeSw: m_cursor = os::CursorShape::SizeNESW; break;
    case kNwSe: m_cursor = os::CursorShape::SizeNWSE; break;
    case kAll: m_cursor = os::CursorShape::SizeAll; break;
    default: m_cursor.reset(); break;
    }
}

int CSkinGripCtrl::OnSetCursor(int32_t, int32_t)
{
    if (!m_cursor)
        return 0;
    os::SetCursorShape(*m_cursor);
    return 1;
}

void CSkinGripCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    SetCapture();
    const os::Point at = os::GetCursorPos();
    m_pressX = at.x;
    m_pressY = at.y;
    m_dragging = 1;
    Notify(kSkinNotifyGripBegin, 0);
}

void CSkinGripCtrl::OnMouseMove(uint32_t, int32_t, int32_t)
{
    if (m_dragging)
        Notify(kSkinNotifyGripMove, 0);
}

void CSkinGripCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    ReleaseCapture();
    // A release without a press (the capture went elsewhere) keeps the last offsets.
    if (m_dragging) {
        const os::Point at = os::GetCursorPos();
        m_pressX = at.x - m_pressX;
        m_pressY = at.y - m_pressY;
        m_dragging = 0;
    }
    Notify(kSkinNotifyGripEnd, 0);
}

void CSkinGripCtrl::GetDragOffset(int32_t& dx, int32_t& dy)
{
    int32_t offsetX = m_pressX;
    int32_t offsetY = m_pressY;
    if (m_dragging) {
        const os::Point at = os::GetCursorPos();
        offsetX = at.x - m_pressX;
        offsetY = at.y - m_pressY;
    }
    const bool both = m_kind >= kNeSw && m_kind <= kAll;
    if (m_kind == kVertical || both)
        dy = offsetY;
    if (m_kind == kHorizontal || both)
        dx = offsetX;
}
