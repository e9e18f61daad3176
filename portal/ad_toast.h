#pragma once

// An advertising toast: a small topmost window that slides up from the bottom right
// corner of the work area, shows a promotion's picture for 8 seconds and slides back
// down. A click opens the promotion's page; its close button logs the closing on the
// portal's web log. Everything runs on the main frame's thread, which owns every toast
// window.

#include "portal/toast_pane.h"
#include "portal/toast_requests.h"

#include <cstdint>

class CRZAdToastPane : public CRZToastPane {
public:
    using Content = RZAdToastContent;
    static constexpr char16_t kTemplate[] = u"toast_ad_pane";
    static constexpr uint32_t kHoldMs = 8000;
    enum Timer : uint32_t { kTimerSlideIn = 100, kTimerHold = 101, kTimerSlideOut = 102 };

    CRZAdToastPane();
    ~CRZAdToastPane() override;

    void SetData(Content content);

    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void DrawOverlay(
        os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void FitWindow() override { PlaceStacked(); }

    int32_t GetKind() const { return m_content.kind; }

private:
    Content m_content;
    CSkinCtrl* m_imageRegion { nullptr };
    CSkinCtrl* m_background { nullptr };
};

class CRZAdToastView final : public CRZToastView<CRZAdToastPane> { };
