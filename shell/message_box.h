#pragma once

// The skinned message box: a notice (OK) or a question (OK and Cancel), built from the
// template "messagebox_pane". The box answers by closing its frame with WM_CLOSE whose
// wParam is the answer: 1 for OK, -1 for Cancel, the close button, Escape and Alt+F4.

#include "shell/frame_views.h"
#include "skin/pane.h"

#include <cstdint>
#include <string>

constexpr os::WParam kMessageBoxAnswerOk = 1;
constexpr os::WParam kMessageBoxAnswerCancel = static_cast<os::WParam>(-1);

class CRZMessageBoxPane : public CSkinPane {
public:
    // 1 a notice (Cancel hidden, OK centred), 2 a question; other kinds are kept and
    // change nothing.
    void SetKind(int32_t kind);
    int32_t GetKind() const { return m_kind; }
    void SetText(const char16_t* text);
    // What the message needs without a width limit; (0, 0) without "txt_content".
    void GetTextSize(int32_t& width, int32_t& height) const;

    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

private:
    void Answer(os::WParam answer) const;

    int32_t m_kind { 0 };
};

class CRZMessageBoxView : public CRZSkinFrameView<IRZFrameView> {
public:
    // Notes whether Enter is held (or was pressed since last asked) right now: that key
    // press must not answer the box.
    CRZMessageBoxView();

    void SetContent(const char16_t* text, int32_t kind);
    void GetTextSize(int32_t& width, int32_t& height) const;
    CRZMessageBoxPane* GetPane() const { return m_pane.Get(); }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnKey(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    // The host owns the pane.
    SkinWeakPtr<CRZMessageBoxPane> m_pane;
};
