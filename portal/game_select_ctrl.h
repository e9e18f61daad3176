#pragma once

#include "portal/game_info.h"
#include "skin/ctrl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace os {
class Image;
} // namespace os

// One game of the selector. The pictures belong to the shared skin resources.
struct CRZGameSelectEntry {
    GameCode code { 0 };
    std::u16string displayName; // at most kMaxNameUnits units, empty when the game has none
    // Strips of seven 76-pixel cells: cell 3 the game at rest, cells 2 to 0 and 4 to 6
    // the game sliding away to either side.
    const os::Image* icon { nullptr };
    const os::Image* greyIcon { nullptr };
    // Shown while the mouse is over the control, from their first cell.
    const os::Image* logo { nullptr };
    const os::Image* greyLogo { nullptr };

    static constexpr size_t kMaxNameUnits = 1023;
};

// The main window's game selector: one picture slot that shows the current game of a
// wrap-around list starting with the portal, slides to the previous or next game, or
// jumps to a chosen one, in a short animation, remembers the chosen game (local int 1)
// and tells its parent (kGameSelectChanged) when the choice changed. Built for template
// elements of type 37; the main pane finds it as "game_select" and drives it.
class CRZGameSelectCtrl : public CSkinCtrl {
public:
    // The notification a committed move sends to the parent (value 0).
    static constexpr uint32_t kGameSelectChanged = 10;
    // The animation timer's user value and tick; a move takes five ticks, ending on the sixth.
    static constexpr uint32_t kAnimationTimerValue = 100;
    static constexpr uint32_t kAnimationIntervalMs = 40;
    static constexpr int32_t kLastStep = 5;
    static constexpr int32_t kCellSize = 76;

    CRZGameSelectCtrl() = default;
    ~CRZGameSelectCtrl() override;

    // Only an element of type 37.
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // Appends the game with its name and pictures from the descriptor registry; 0 when
    // it is listed already. No repaint.
    int AddGame(GameCode code);
    int AddPortalEntry() { return AddGame(kRZHomePortalGameCode); }
    // Only the portal entry, current 0. A running animation goes on; no repaint.
    int Reset();
    // One entry back or on, animated or at once; nothing with fewer than two entries.
    // A move during an animation turns the running one instead of queueing.
    void Move(bool backward, bool animate);
    // Animates to the remembered game (the default game when none is remembered);
    // nothing when it is not listed or already current.
    void SelectSavedGame();
    // Slides back to the first entry, then leaves only the portal entry; ignored during
    // an animation.
    void ReturnToPortal();
    void SetGreyed(bool greyed);

    // The portal's code when the list is empty.
    GameCode GetCurrentGameCode() const;
    // The names of the neighbours of the current entry, wrapping; "없음" when empty.
    const std::u16string& GetPrevGameName() const;
    const std::u16string& GetNextGameName() const;

    const std::vector<CRZGameSelectEntry>& Entries() const { return m_entries; }
    uint32_t GetCurrentIndex() const { return m_current; }
    bool IsAnimating() const { return m_timer != 0; }

private:
    // The entry after (or before) `index`, wrapping; the list is not empty.
    uint32_t Neighbour(uint32_t index, bool backward) const;
    // The entry the running animation ends on; none when the list has none.
    std::optional<uint32_t> Incoming() const;
    void StartAnimation(int32_t firstStep);
    void StopAnimation();
    void RememberCurrent() const;
    void DrawLayer(os::Graphics& graphics, const CSkinRect& rect, const CRZGameSelectEntry& entry, int cell) const;

    std::vector<CRZGameSelectEntry> m_entries;
    uint32_t m_count { 0 };
    uint32_t m_current { 0 };
    uint32_t m_timer { 0 }; // 0 while idle
    int32_t m_step { 0 };
    bool m_hover { false };
    bool m_greyed { false };
    bool m_backward { false };
    bool m_jump { false };
    uint32_t m_jumpTarget { 0 };
    bool m_resetAfter { false };
};

// Registers the portal's skin controls (the game selector, type 37, and the notice panel,
// type 35) with the skin engine.
void RegisterPortalControls();
