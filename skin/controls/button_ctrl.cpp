#include "skin/controls/button_ctrl.h"

#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"

namespace {

// The dotted outline of the control that has the keyboard's focus.
void DrawFocusMark(os::Graphics& graphics, const os::RectF& area)
{
    if (area.width < 3 || area.height < 3)
        return;
    const os::Pen pen { os::Brush::Hatch(os::HatchStyle::Percent50, 0xFF4B4B4B, 0), 1 };
    graphics.DrawRectangle(pen, area);
}

// The keys every focusable button-like control shares; true when the key was one.
bool KeyboardChoice(CSkinCtrl& control, uint32_t character, bool& chosen)
{
    chosen = false;
    switch (character) {
    case u'\t': control.Notify(kSkinNotifyNextTab, SkinShiftKeyHeld() ? 1 : 0); return true;
    case u' ': chosen = true; return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------
// Button

CSkinButtonCtrl::CSkinButtonCtrl()
{
    m_typeId = kSkinTypeButton;
}

CSkinButtonCtrl::~CSkinButtonCtrl() = default;

int CSkinButtonCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeButton)
        return 0;
    auto* button = dynamic_cast<CSkinButtonElement*>(element);
    if (!button || !LoadAniProperties(button))
        return 0;
    m_frames = { { { button->m_disabledFirst, button->m_disabledLast }, { button->m_normalFirst, button->m_normalLast },
        { button->m_hoverFirst, button->m_hoverLast }, { button->m_pressedFirst, button->m_pressedLast },
        { button->m_toggledFirst, button->m_toggledLast } } };
    m_playback = button->m_loop ? SkinPlayback::Loop : SkinPlayback::Once;
    return 1;
}

void CSkinButtonCtrl::OnAttach(CSkinElement* element)
{
    CSkinAniImageCtrl::OnAttach(element);
    auto* button = dynamic_cast<CSkinButtonElement*>(element);
    if (button && button->m_startDisabled && button->m_disabledFirst != -1) {
        m_state = kNormal;
        SetState(kDisabled, SkinRepaint::Now);
    } else {
        SetState(kNormal, SkinRepaint::Now);
    }
}

void CSkinButtonCtrl::OnDestroy()
{
    CSkinAniImageCtrl::OnDestroy();
}

void CSkinButtonCtrl::SetState(int32_t state, SkinRepaint repaint)
{
    if (state == kNormal && m_toggled)
        state = kToggled;
    else if (state == kToggled && !m_toggled)
        state = kNormal;
    if (state == m_state)
        return;
    m_state = state;
    if (state < kDisabled || state > kToggled) {
        StopAnimation();
        SelectFrame(0, repaint);
    } else {
        const auto [first, last] = m_frames[static_cast<size_t>(state)];
        if (first == last) {
            StopAnimation();
            SelectFrame(static_cast<uint32_t>(first), repaint);
        } else {
            PlayRange(static_cast<uint32_t>(first), static_cast<uint32_t>(last), m_playback, repaint);
        }
    }
    if (m_flags & kSkinNotifyState)
        Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(state));
}

void CSkinButtonCtrl::SetToggled(Toggle toggle, SkinPlayback playback)
{
    m_toggled = toggle == Toggle::On ? 1 : 0;
    m_playback = playback;
    SetState(m_state, SkinRepaint::Now);
}

void CSkinButtonCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    // A state without frames (by default the disabled one) shows nothing.
    if (m_state >= kDisabled && m_state <= kToggled && m_frames[static_cast<size_t>(m_state)][0] == -1)
        return;
    CSkinAniImageCtrl::Draw(graphics, window, parent, clip);
    if (m_focused) {
        const CSkinRect r = GetRect();
        DrawFocusMark(graphics, os::RectF(r.x + 2, r.y + 2, r.width - 5, r.height - 5));
    }
}

void CSkinButtonCtrl::OnChar(uint32_t character)
{
    bool chosen = false;
    if (!KeyboardChoice(*this, character, chosen) && character != u'\r') {
        CSkinAniImageCtrl::OnChar(character);
        return;
    }
    if ((chosen || character == u'\r') && m_state != kDisabled)
        Notify(kSkinNotifyClicked, 0);
}

void CSkinButtonCtrl::OnMouseEnter()
{
    if (m_state != kDisabled)
        SetState(kHover, SkinRepaint::Now);
}

void CSkinButtonCtrl::OnMouseLeave()
{
    if (m_state != kDisabled)
        SetState(kNormal, SkinRepaint::Now);
}

void CSkinButtonCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if (m_state != kDisabled)
        SetState(kPressed, SkinRepaint::Now);
}

void CSkinButtonCtrl::OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y)
{
    OnMouseLButtonDown(keys, x, y);
}

void CSkinButtonCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (m_state == kDisabled)
        return;
    // A release after the pointer left (state back to normal) is no click.
    const bool pressed = m_state == kPressed;
    SetState(kHover, SkinRepaint::Now);
    if (pressed)
        Notify(kSkinNotifyClicked, 0);
}

// ---------------------------------------------------------------------------------
// Check box and radio button

CSkinCheckBase::~CSkinCheckBase() = default;

int CSkinCheckBase::LoadCheckProperties(
    CSkinElement* element, const std::u16string& sharedImage, uint32_t checked, uint32_t disabled)
{
    if (!CSkinCtrl::LoadProperties(element))
        return 0;
    m_checked = checked ? 1 : 0;
    m_disabled = disabled ? 1 : 0;
    if (LoadSkinPicture(sharedImage, element->m_imageFile, m_picture) == SkinPictureResult::kFileMissing)
        return 0;
    // Start with the look the template's values call for (checked, or disabled).
    SetVisualState(m_visual, SkinRepaint::Later);
    return 1;
}

void CSkinCheckBase::OnDestroy()
{
    m_picture.reset();
}

void CSkinCheckBase::SetVisualState(int32_t mouseState, SkinRepaint repaint)
{
    int32_t visual = kVisualNormal;
    if (m_disabled || mouseState == kVisualDisabled)
        visual = kVisualDisabled;
    else if (mouseState == kVisualHover || mouseState == kVisualCheckedHover)
        visual = m_checked ? kVisualCheckedHover : kVisualHover;
    else if (mouseState == kVisualPressed || mouseState == kVisualCheckedPressed)
        visual = m_checked ? kVisualCheckedPressed : kVisualPressed;
    else if (m_checked && (mouseState == kVisualNormal || mouseState == kVisualChecked))
        visual = kVisualChecked;
    if (visual == m_visual)
        return;
    m_visual = visual;
    if (repaint == SkinRepaint::Now)
        Invalidate();
}

void CSkinCheckBase::OnMouseEnter()
{
    if (m_visual != kVisualDisabled)
        SetVisualState(kVisualHover, SkinRepaint::Now);
}

void CSkinCheckBase::OnMouseLeave()
{
    if (m_visual != kVisualDisabled)
        SetVisualState(kVisualNormal, SkinRepaint::Now);
}

void CSkinCheckBase::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if (m_visual != kVisualDisabled)
        SetVisualState(kVisualPressed, SkinRepaint::Now);
}

void CSkinCheckBase::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    const CSkinRect r = GetRect();
    if (!m_picture || IntersectSkinRect(r, clip).IsEmpty())
        return;
    const int32_t cellWidth = m_picture->Width() / 7;
    const int32_t height = m_picture->Height();
    const int32_t cell = m_visual >= 1 && m_visual <= 7 ? m_visual - 1 : 0;
    graphics.DrawImage(m_picture->Current(), os::RectF(r.x, r.y + 1, cellWidth, height),
        os::RectF(cell * cellWidth, 0, cellWidth, height));
    if ((m_host && m_host->GetActiveCtrl() == this) || m_focused)
        DrawFocusMark(graphics, os::RectF(r.x + cellWidth + 2, r.y, r.width - cellWidth - 3, r.height - 1));
}

void CSkinCheckBase::OnChar(uint32_t character)
{
    bool chosen = false;
    if (KeyboardChoice(*this, character, chosen)) {
        if (chosen && m_visual != kVisualDisabled)
            OnSpace();
        return;
    }
    if (character == u'\r') {
        Notify(kSkinNotifyEnter, 0);
        return;
    }
    CSkinCtrl::OnChar(character);
}

CSkinCheckCtrl::CSkinCheckCtrl()
{
    m_typeId = kSkinTypeCheck;
}

int CSkinCheckCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeCheck)
        return 0;
    auto* check = dynamic_cast<CSkinCheckElement*>(element);
    if (!check)
        return 0;
    return LoadCheckProperties(element, check->m_sharedImage, check->m_initialState, check->m_disabled);
}

void CSkinCheckCtrl::SetCheck(SkinCheck check, SkinRepaint repaint)
{
    m_checked = check == SkinCheck::Checked ? 1 : 0;
    SetVisualState(m_visual, repaint);
}

void CSkinCheckCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (!EndsPress())
        return;
    m_checked = !m_checked;
    SetVisualState(kVisualCheckedHover, SkinRepaint::Now);
    Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(m_checked));
}

void CSkinCheckCtrl::OnSpace()
{
    m_checked = !m_checked;
    SetVisualState(m_visual, SkinRepaint::Now);
    Invalidate();
    Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(m_checked));
}

CSkinRadioCtrl::CSkinRadioCtrl()
{
    m_typeId = kSkinTypeRadio;
}

int CSkinRadioCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeRadio)
        return 0;
    auto* radio = dynamic_cast<CSkinRadioElement*>(element);
    if (!radio)
        return 0;
    m_key = static_cast<int32_t>(radio->m_key);
    return LoadCheckProperties(element, radio->m_sharedImage, radio->m_initialState, radio->m_disabled);
}

void CSkinRadioCtrl::SetCheck(SkinCheck check, SkinRepaint repaint, SkinNotify notify)
{
    m_checked = check == SkinCheck::Checked ? 1 : 0;
    SetVisualState(m_visual, repaint);
    if (notify == SkinNotify::Tell)
        Notify(kSkinNotifyValueChanged, static_cast<uintptr_t>(m_checked));
}

void CSkinRadioCtrl::OnMouseLButtonUp(uint32_t, int32_t, int32_t)
{
    if (!EndsPress())
        return;
    const int wasChecked = m_checked;
    m_checked = 1;
    SetVisualState(kVisualCheckedHover, SkinRepaint::Now);
    if (!wasChecked)
        Notify(kSkinNotifyValueChanged, 1);
}

void CSkinRadioCtrl::OnSpace()
{
    if (m_checked)
        return;
    m_checked = 1;
    SetVisualState(m_visual, SkinRepaint::Now);
    Invalidate();
    Notify(kSkinNotifyValueChanged, 1);
}

// ---------------------------------------------------------------------------------
// Radio group

CSkinRadioGroupCtrl::CSkinRadioGroupCtrl()
{
    m_typeId = kSkinTypeRadioGroup;
}

CSkinRadioGroupCtrl::~CSkinRadioGroupCtrl() = default;

void CSkinRadioGroupCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifyValueChanged && sender && sender->GetType() == kSkinTypeRadio) {
        if (auto* radio = dynamic_cast<CSkinRadioCtrl*>(sender)) {
            if (CSkinRadioCtrl* selected = m_selected; selected && selected != radio)
                selected->SetCheck(SkinCheck::Unchecked, SkinRepaint::Now, SkinNotify::Quiet);
            m_selected = radio;
        }
    }
    CSkinCtrl::OnNotify(code, sender, value);
}

void CSkinRadioGroupCtrl::SelectByKey(int32_t key)
{
    for (const auto& child : m_children) {
        auto* radio = child->GetType() == kSkinTypeRadio ? dynamic_cast<CSkinRadioCtrl*>(child.get()) : nullptr;
        if (radio && radio->GetKey() == key) {
            radio->SetCheck(SkinCheck::Checked, SkinRepaint::Now, SkinNotify::Tell);
            return;
        }
    }
}
