#include "skin/controls/control_bar.h"

#include "skin/controls/button_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/elements/element.h"

namespace {

constexpr const char16_t* kButtonNames[] = { u"btn_left", u"btn_right", u"btn_config", u"btn_UserList" };
// The order in which a press looks for the button under it.
constexpr CSkinControlBarCtrl::Button kPressOrder[] = { CSkinControlBarCtrl::kConfig, CSkinControlBarCtrl::kLeft,
    CSkinControlBarCtrl::kRight, CSkinControlBarCtrl::kUserList };

// Within the control's edges, the edges included.
bool Within(const CSkinCtrl* control, int32_t x, int32_t y)
{
    if (!control)
        return false;
    const CSkinRect r = control->GetRect();
    return x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1;
}

} // namespace

CSkinControlBarCtrl::CSkinControlBarCtrl()
{
    m_typeId = kSkinTypeControlBar;
}

CSkinControlBarCtrl::~CSkinControlBarCtrl() = default;

void CSkinControlBarCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    m_hoverBackground = FindChild(u"img_controlbg_over");
    m_pressedBackground = FindChild<CSkinAniImageCtrl>(u"img_controlbg_clicked");
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i] = FindChild<CSkinButtonCtrl>(kButtonNames[i]);
}

CSkinButtonCtrl* CSkinControlBarCtrl::ButtonAt(int32_t x, int32_t y) const
{
    for (Button button : kPressOrder)
        if (Within(m_buttons[button], x, y))
            return m_buttons[button];
    return nullptr;
}

CSkinButtonCtrl* CSkinControlBarCtrl::MoveTargetAt(int32_t x, int32_t y) const
{
    for (Button button : { kConfig, kLeft, kRight })
        if (Within(m_buttons[button], x, y))
            return m_buttons[button];
    return Within(this, x, y) ? m_buttons[kUserList] : nullptr;
}

int CSkinControlBarCtrl::FrameOf(const CSkinButtonCtrl* button) const
{
    for (int i = 0; i < kButtonCount; ++i)
        if (button && m_buttons[i] == button)
            return i;
    return 0;
}

void CSkinControlBarCtrl::ShowButtons(SkinVisibility visibility)
{
    const SkinFlagState state = visibility == SkinVisibility::Shown ? SkinFlagState::Set : SkinFlagState::Clear;
    for (CSkinButtonCtrl* button : m_buttons)
        if (button)
            button->SetFlag(kSkinVisible, state);
}

void CSkinControlBarCtrl::ResetButtons()
{
    for (CSkinButtonCtrl* button : m_buttons)
        if (button)
            button->SetState(CSkinButtonCtrl::kNormal, SkinRepaint::Later);
}

void CSkinControlBarCtrl::ShowPressed(const CSkinButtonCtrl* button)
{
    if (!m_pressedBackground)
        return;
    m_pressedBackground->SelectFrame(static_cast<uint32_t>(FrameOf(button)), SkinRepaint::Later);
    m_pressedBackground->SetFlag(kSkinVisible, SkinFlagState::Set);
}

void CSkinControlBarCtrl::OnMouseEnter()
{
    if (m_hoverBackground)
        m_hoverBackground->SetFlag(kSkinVisible, SkinFlagState::Set);
    Invalidate();
}

void CSkinControlBarCtrl::OnMouseLeave()
{
    if (m_hoverBackground)
        m_hoverBackground->SetFlag(kSkinVisible, SkinFlagState::Clear);
    if (m_pressedBackground)
        m_pressedBackground->SetFlag(kSkinVisible, SkinFlagState::Clear);
    ResetButtons();
    ShowButtons(SkinVisibility::Shown);
    m_pressing = 0;
    Invalidate();
}

void CSkinControlBarCtrl::OnMouseLButtonDown(uint32_t, int32_t x, int32_t y)
{
    const CSkinRect own = GetRect();
    CSkinButtonCtrl* hit = ButtonAt(x + own.x, y + own.y);
    if (hit) {
        ShowButtons(SkinVisibility::Hidden);
        ShowPressed(hit);
    }
    m_pressed = hit;
    m_pressing = 1;
    Invalidate();
}

void CSkinControlBarCtrl::OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y)
{
    OnMouseLButtonDown(keys, x, y);
}

void CSkinControlBarCtrl::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    CSkinButtonCtrl* hit = MoveTargetAt(x, y);
    if (m_pressing) {
        if (hit == m_pressed)
            return;
        if (hit) {
            // From nothing pressed, the buttons give way to the pressed picture first.
            if (!m_pressed)
                ShowButtons(SkinVisibility::Hidden);
            ShowPressed(hit);
        } else {
            ResetButtons();
            ShowButtons(SkinVisibility::Shown);
            if (m_pressedBackground)
                m_pressedBackground->SetFlag(kSkinVisible, SkinFlagState::Clear);
        }
        m_pressed = hit;
        Invalidate();
        return;
    }
    if (hit == m_hovered)
        return;
    ResetButtons();
    m_hovered = hit;
    if (hit) {
        hit->SetState(CSkinButtonCtrl::kHover, SkinRepaint::Later);
        SetTooltipText(hit->GetTooltipText().c_str());
    } else {
        SetTooltipText(u"");
    }
    Invalidate();
}

void CSkinControlBarCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (!m_pressing)
        return;
    m_pressing = 0;
    if (m_pressedBackground)
        m_pressedBackground->SetFlag(kSkinVisible, SkinFlagState::Clear);
    ShowButtons(SkinVisibility::Shown);
    ResetButtons();
    CSkinButtonCtrl* pressed = m_pressed;
    if (pressed)
        pressed->SetState(CSkinButtonCtrl::kHover, SkinRepaint::Later);
    Invalidate();
    // Last: the click may close the window the bar is in.
    if (pressed)
        OnNotify(kSkinNotifyClicked, pressed, 0);
}
