#pragma once

#include "skin/controls/image_ctrl.h"

#include <array>
#include <cstdint>
#include <memory>

// A multi-frame image whose frame ranges show the button's states; reports a click to
// its parent.
class CSkinButtonCtrl : public CSkinAniImageCtrl {
public:
    enum State : int32_t { kDisabled = 0, kNormal = 1, kHover = 2, kPressed = 3, kToggled = 4 };
    // A toggled button shows its toggled frames where it would show the normal ones.
    enum class Toggle { Off, On };

    CSkinButtonCtrl();
    ~CSkinButtonCtrl() override;

    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // A second click within the double-click time presses the button again.
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    // With the focus: Enter and Space press the button, Tab moves the focus on.
    void OnChar(uint32_t character) override;

    // 0 disables the button, 1 enables it (showing the toggled look while toggled).
    void SetState(int32_t state, SkinRepaint repaint);
    int32_t GetState() const { return m_state; }
    void SetToggled(Toggle toggle, SkinPlayback playback);
    int IsToggled() const { return m_toggled; }

private:
    int32_t m_state { kDisabled };
    // First and last frame per state 0 to 4; a first frame of -1 draws nothing.
    std::array<std::array<int32_t, 2>, 5> m_frames { { { -1, -1 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } };
    int m_toggled { 0 };
    SkinPlayback m_playback { SkinPlayback::Once };
};

// What a check box and a radio button share: one cell of a seven-cell picture chosen
// by the checked state and the mouse.
class CSkinCheckBase : public CSkinCtrl {
public:
    enum VisualState : int32_t {
        kVisualNormal = 1,
        kVisualHover = 2,
        kVisualPressed = 3,
        kVisualChecked = 4,
        kVisualCheckedHover = 5,
        kVisualCheckedPressed = 6,
        kVisualDisabled = 7,
    };

    ~CSkinCheckBase() override;

    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    // With the focus: Space chooses the control (OnSpace), Enter goes to the pane as an
    // Enter (its default action), Tab moves the focus on.
    void OnChar(uint32_t character) override;

    void SetVisualState(int32_t mouseState, SkinRepaint repaint);
    int32_t GetVisualState() const { return m_visual; }
    int GetCheck() const { return m_checked; }

protected:
    int LoadCheckProperties(
        CSkinElement* element, const std::u16string& sharedImage, uint32_t checked, uint32_t disabled);
    // Whether a release now ends a press on the control.
    bool EndsPress() const { return m_visual == kVisualPressed || m_visual == kVisualCheckedPressed; }
    // What a click does, from the keyboard.
    virtual void OnSpace() { }

    int32_t m_visual { kVisualNormal };
    std::unique_ptr<os::Image> m_picture;
    int m_checked { 0 };
    int m_disabled { 0 };
};

class CSkinCheckCtrl : public CSkinCheckBase {
public:
    CSkinCheckCtrl();
    int LoadProperties(CSkinElement* element) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // Changes the look only; tells no one.
    void SetCheck(SkinCheck check, SkinRepaint repaint);

protected:
    void OnSpace() override;
};

class CSkinRadioCtrl : public CSkinCheckBase {
public:
    CSkinRadioCtrl();
    int LoadProperties(CSkinElement* element) override;
    // A click checks the radio; it never unchecks it.
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // When told, the change climbs as kSkinNotifyValueChanged (the group keeps one checked).
    void SetCheck(SkinCheck check, SkinRepaint repaint, SkinNotify notify);
    int32_t GetKey() const { return m_key; }

protected:
    void OnSpace() override;

private:
    int32_t m_key { 0 };
};

// Keeps one radio among those below it checked: the one checked last.
class CSkinRadioGroupCtrl : public CSkinCtrl {
public:
    CSkinRadioGroupCtrl();
    ~CSkinRadioGroupCtrl() override;

    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // Null when none is selected, or the selected radio is gone.
    CSkinRadioCtrl* GetSelected() const { return m_selected.Get(); }
    // 0 when none is selected.
    int32_t GetSelectedKey() const { return m_selected ? m_selected->GetKey() : 0; }
    void SelectByKey(int32_t key);

private:
    SkinWeakPtr<CSkinRadioCtrl> m_selected;
};
