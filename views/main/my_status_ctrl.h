#pragma once

// The user's own line (template element type 18, "my_status"): the character name, the
// online status with its badge, the level in the game's digits, and the menus of the
// own status and of the user's characters in the game.

#include "skin/ctrl.h"

#include <cstdint>
#include <string>

namespace os {
class Image;
}

class CRZMyStatusCtrl : public CSkinCtrl {
public:
    // The widest the name may grow, in pixels.
    static constexpr int32_t kNicknameMaxWidth = 116;

    CRZMyStatusCtrl();
    ~CRZMyStatusCtrl() override;

    // Only a my-status element (type 18); the overlay is then drawn after the children.
    int LoadProperties(CSkinElement* element) override;
    void OnDestroy() override;
    void DrawOverlay(
        os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    void SetNickname(const char16_t* text);
    // "(status name)" and the badge of busy, away and offline.
    void SetStatus(uint32_t status);
    // The game's class icon and level for the class-and-level word; the character button
    // shows when the user has more than one character in the game.
    void SetGame(uint32_t gameCode, uint32_t classLevelWord);

    const os::Image* GetBadge() const { return m_badge; }
    uint32_t GetGameCode() const { return m_gameCode; }
    int32_t GetLevel() const { return m_level; }
    // The number of digits the level draws in (0 when the game shows no level).
    int GetLevelDigitCount() const;

private:
    // The badge of the shared resources; borrowed from the resource manager.
    const os::Image* m_badge { nullptr };
    uint32_t m_gameCode { 0 };
    const os::Image* m_digits { nullptr };
    int32_t m_level { 0 };
};
