#include "skin/pane.h"

#include "skin/drag_offset.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"

#include <algorithm>
#include <climits>

namespace {

constexpr char16_t kResizeGrip[] = u"grip_nwse";

// The value, at least `minimum` and inside int32_t however far the mouse went.
int32_t AtLeast(int64_t size, int32_t minimum)
{
    return static_cast<int32_t>(std::clamp<int64_t>(size, minimum, INT32_MAX));
}

} // namespace

CSkinPane::CSkinPane()
{
    m_typeId = kSkinTypePane;
}

CSkinPane::~CSkinPane() = default;

int CSkinPane::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypePane)
        return 0;
    CSkinCtrl::LoadProperties(element);
    // The type id says pane, but only the pane class carries the values.
    if (auto* pane = dynamic_cast<CSkinPaneElement*>(element)) {
        m_windowWidth = pane->m_windowWidth;
        m_windowHeight = pane->m_windowHeight;
        m_minWidth = pane->m_minWidth;
        m_minHeight = pane->m_minHeight;
        m_value5 = pane->m_value5;
        m_value6 = pane->m_value6;
        m_resizable = static_cast<int>(pane->m_resizable);
    }
    return 1;
}

void CSkinPane::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    if (m_parent && m_host && m_parent == m_host)
        m_host->SetMainPane(this);
    if (!element)
        return;
    FitWindow();
    if (!m_host)
        return;
    for (const auto& child : m_children) {
        if (child->GetFlags() & kSkinInitialFocus) {
            m_host->SetFocusCtrl(child.get());
            break;
        }
    }
}

os::WindowId CSkinPane::GetFrameWindow() const
{
    if (!m_host)
        return 0;
    const os::WindowId view = m_host->GetWindowHandle();
    return view ? os::GetParent(view) : 0;
}

void CSkinPane::FitWindow()
{
    const os::WindowId frame = GetFrameWindow();
    if (!frame)
        return;
    const os::Point corner = os::ClientToScreen(frame, { 0, 0 });
    os::MoveWindow(frame, { corner.x, corner.y, corner.x + m_windowWidth, corner.y + m_windowHeight });
}

void CSkinPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (m_host && m_resizable && sender) {
        if (code == kSkinNotifyGripBegin) {
            if (const os::WindowId frame = GetFrameWindow())
                m_frameRect = os::GetWindowRect(frame);
            return;
        }
        if (code == kSkinNotifyGripMove && sender->GetName() == kResizeGrip) {
            int32_t dx = 0;
            int32_t dy = 0;
            if (auto* grip = dynamic_cast<CSkinDragOffsetSource*>(sender))
                grip->GetDragOffset(dx, dy);
            const int32_t width = AtLeast(int64_t { m_frameRect.right } - m_frameRect.left + dx, m_minWidth);
            const int32_t height = AtLeast(int64_t { m_frameRect.bottom } - m_frameRect.top + dy, m_minHeight);
            if (const os::WindowId frame = GetFrameWindow())
                os::MoveWindow(frame,
                    { m_frameRect.left, m_frameRect.top, AtLeast(int64_t { m_frameRect.left } + width, INT32_MIN),
                        AtLeast(int64_t { m_frameRect.top } + height, INT32_MIN) });
            return;
        }
    }
    CSkinCtrl::OnNotify(code, sender, value);
}
