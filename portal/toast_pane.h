#pragma once

// What the game and advertising toasts share: their panes animate on phases of a fixed
// length, stack their windows upwards from the corner of the work area, count them as
// open for the toast queue, close them by posting WM_CLOSE and show the hand over
// themselves; their views are layered without tooltips and build one pane each.

#include "shell/window_manager.h"
#include "skin/host_ctrl.h"
#include "skin/pane.h"
#include "skin/view.h"

#include <cstdint>
#include <utility>

class CRZToastPane : public CSkinPane {
public:
    // Every animation phase lasts kPhaseMs, on ticks of kFrameMs.
    static constexpr uint32_t kPhaseMs = 300;
    static constexpr uint32_t kFrameMs = 30;

    explicit CRZToastPane(RZToastStack stack);
    ~CRZToastPane() override;

    // The hand, over the whole toast.
    int OnSetCursor(int32_t x, int32_t y) override;
    void OnDestroy() override;

protected:
    // Places the window topmost, at the template's size: flush with the corner of the
    // work area when it is the only one of its kind, else directly above the last one
    // placed, and back at the corner when it would leave the top. It counts as open from
    // then until the pane goes.
    void PlaceStacked();
    void StartPhaseTimer(uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind);
    // The current phase's progress in percent (0 to 100).
    int32_t Progress() const;
    // The window keeps the bottom edge and sides it was placed at and shows this many
    // rows of the pane.
    void ShowRows(int32_t rows);
    void PostClose();

    uint32_t m_currentTimer { 0 }; // timers of another id are ignored

private:
    const RZToastStack m_stack;
    bool m_counted { false };
    uint32_t m_phaseStart { 0 };
    // Where PlaceStacked put the window. The animation keeps to it rather than to what the
    // window system reports of the window meanwhile, which on the desktop comes later and
    // may differ: read back frame after frame, such reports walked the toast off the
    // bottom of the screen.
    os::Rect m_placed {};
};

// The view of a toast window: it builds the pane `Pane` from its template
// (Pane::kTemplate) with the values the main view gave it before the window existed.
template <class Pane> class CRZToastView : public CSkinAlphaView {
public:
    using Content = typename Pane::Content;

    void SetData(Content content) { m_content = std::move(content); }
    Pane* GetPane() const { return m_pane.Get(); }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
        m_host.SetWindowKind(kSkinWindowLayeredNoTips);
        if (m_pane)
            return 0;
        auto pane = std::make_unique<Pane>();
        pane->SetData(std::move(m_content));
        m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::move(pane), Pane::kTemplate);
        if (Pane* built = m_pane.Get())
            built->SetFlag(kSkinVisible, SkinFlagState::Set);
        return 0;
    }
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        if (Pane* pane = m_pane.Get())
            pane->Destroy();
        return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
    }

private:
    Content m_content;
    SkinWeakPtr<Pane> m_pane; // the host owns it
};
