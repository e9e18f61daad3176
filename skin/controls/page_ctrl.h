#pragma once

#include "skin/ctrl.h"

#include <cstdint>
#include <string>

// Shows one of its children (the pages, in child order) at a time, and can cross-fade
// from one page to the next on its timer; the pages of a cross-fade are pictures
// (image controls), which the switcher draws itself while the fade runs.
class CSkinPageCtrl : public CSkinCtrl {
public:
    static constexpr uint32_t kFadeTimerValue = 100;
    static constexpr uint32_t kFadeIntervalMs = 50;
    static constexpr uint32_t kFadeStep = 20; // percent per tick
    // How SelectPage changes pages.
    enum class Switch { AtOnce, CrossFade };

    CSkinPageCtrl();
    ~CSkinPageCtrl() override;

    // Accepts only page elements (type 6).
    int LoadProperties(CSkinElement* element) override;
    // Every page hidden, then the template's first page shown (none when the template
    // names a page that is not there).
    void OnAttach(CSkinElement* element) override;
    // Nothing of its own, except both pages during a cross-fade.
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;

    // Shows the page at the index, at once or by a cross-fade that ends with
    // kSkinNotifyPageDone. 0, changing nothing, while a fade runs, for the page already
    // shown, and for an index that is not a page.
    int SelectPage(int32_t index, SkinRepaint repaint, Switch change);
    // Every picture page (type 5) greyed or not, the cross-fade too.
    void SetGrey(SkinTint tint);
    // The tooltip of the page at the index; empty for an index that is not a page.
    void GetPageTooltip(std::u16string& out, int32_t index) const;

    CSkinCtrl* GetCurrentPage() const { return m_current; }
    int32_t GetCurrentIndex() const { return m_currentIndex; }
    int IsTransitioning() const { return m_transitioning; }
    uint32_t GetFade() const { return m_fade; }

private:
    CSkinCtrl* PageAt(int32_t index) const;
    void EndFade();

    // Pages belong to the switcher, but a page may be taken out of it while shown.
    SkinWeakPtr<CSkinCtrl> m_current;
    int32_t m_currentIndex { 0 };
    int m_transitioning { 0 };
    uint32_t m_fade { 0 };
    SkinWeakPtr<CSkinCtrl> m_oldPage;
    SkinWeakPtr<CSkinCtrl> m_newPage;
    uint32_t m_timerId { 0 };
    SkinTint m_tint { SkinTint::Natural };
};
