#pragma once

// A game toast: the small topmost window at the bottom right of the work area that tells
// the user that a friend came online, levelled up or started a game, sent the first
// message of a chat, or that a notice came. Its pane rises in (the game's band), slides
// its card in (the texts), holds 10 seconds, collapses onto its bottom edge and closes
// its window; a click acts on the friend or the chat and closes it. At most seven are
// open at once; they stack upwards from the corner. Everything runs on the main frame's
// thread, which owns every toast window.

#include "os/gfx/font.h"
#include "portal/announcements.h"
#include "portal/toast_pane.h"

#include <cstdint>
#include <memory>

class CRZGameToastPane : public CRZToastPane {
public:
    using Content = RZGameToastItem;
    static constexpr char16_t kTemplate[] = u"toast_game_pane";
    static constexpr int32_t kMaxOpen = 7;
    static constexpr uint32_t kHoldMs = 10'000;
    enum Timer : uint32_t {
        kTimerRise = 100,
        kTimerSlideIn = 101,
        kTimerHold = 102,
        kTimerCollapse = 103,
        kTimerOverLimit = 104,
    };
    // The text lines' indent from the card's left edge when an event picture shows.
    static constexpr int32_t kEventIndent = 48;

    CRZGameToastPane();
    ~CRZGameToastPane() override;

    void SetData(Content content);

    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void DrawOverlay(
        os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    // A toast beyond the seventh is neither placed nor counted: it closes at once.
    void FitWindow() override;

    bool IsOverLimit() const { return m_overLimit; }
    int32_t GetKind() const { return m_content.kind; }
    CSkinCtrl* GetEventImage() const { return m_content.eventImage; }

private:
    void SetLinesFont(const os::Font* font);
    void ShowCard();

    Content m_content;
    bool m_overLimit { false };
    CSkinCtrl* m_iconRegion { nullptr };
    CSkinCtrl* m_gameRegion { nullptr };
    CSkinCtrl* m_panel { nullptr };
    CSkinCtrl* m_lines[3] {};
    bool m_underlineOnHover { false };
    std::unique_ptr<os::Font> m_normalFont;
    std::unique_ptr<os::Font> m_underlineFont;
};

class CRZGameToastView final : public CRZToastView<CRZGameToastPane> { };

// Queues a game toast from any thread (the name line, lines 1 to 3, the game's and the
// event's shared images); the toast takes the data over. Nothing while a full-screen
// program is in front. Returns 1.
int ShowGameToast(int32_t kind, const char16_t* name, const char16_t* line1, const char16_t* line2,
    const char16_t* line3, CSkinCtrl* gameImage, CSkinCtrl* eventImage, RZGameToastData data = {});
