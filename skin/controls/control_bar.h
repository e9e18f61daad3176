#pragma once

#include "skin/ctrl.h"

#include <array>
#include <cstdint>

class CSkinAniImageCtrl;
class CSkinButtonCtrl;

// A strip of four image buttons under one shared hover background and one pressed
// background (a multi-frame picture, one frame per button). The strip handles the mouse
// for its buttons as a whole: a release over a button notifies kSkinNotifyClicked with
// that button as the sender, as the button itself would.
class CSkinControlBarCtrl : public CSkinCtrl {
public:
    // The buttons in the order of the pressed background's frames.
    enum Button : int { kLeft = 0, kRight = 1, kConfig = 2, kUserList = 3, kButtonCount = 4 };

    CSkinControlBarCtrl();
    ~CSkinControlBarCtrl() override;

    // The base attach, then the six children are found by name.
    void OnAttach(CSkinElement* element) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // A second click within the double-click time is a second press: each click on an
    // arrow is a step.
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;

    CSkinButtonCtrl* GetButton(Button button) const { return m_buttons[button]; }
    CSkinButtonCtrl* GetHoveredButton() const { return m_hovered; }
    CSkinButtonCtrl* GetPressedButton() const { return m_pressed; }
    int IsPressing() const { return m_pressing; }

private:
    // The button under the window point, tried in the press order (configuration, left,
    // right, user list); null for none.
    CSkinButtonCtrl* ButtonAt(int32_t x, int32_t y) const;
    // The same for a move: past the first three, any point inside the bar counts as the
    // user-list button.
    CSkinButtonCtrl* MoveTargetAt(int32_t x, int32_t y) const;
    int FrameOf(const CSkinButtonCtrl* button) const;
    void ShowButtons(SkinVisibility visibility);
    void ResetButtons();
    void ShowPressed(const CSkinButtonCtrl* button);

    // Children of the bar, found by name.
    CSkinCtrl* m_hoverBackground { nullptr };
    CSkinAniImageCtrl* m_pressedBackground { nullptr };
    std::array<CSkinButtonCtrl*, kButtonCount> m_buttons {};
    CSkinButtonCtrl* m_hovered { nullptr };
    CSkinButtonCtrl* m_pressed { nullptr };
    int m_pressing { 0 };
};
