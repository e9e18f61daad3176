#pragma once

#include "os/ui/system.h"
#include "skin/ctrl.h"
#include "skin/drag_offset.h"

#include <cstdint>
#include <optional>

// A drag handle ("grip_" templates): shows a sizing cursor and tells its parent when a
// drag begins, moves and ends (kSkinNotifyGripBegin, Move, End); the parent asks for
// the offset through CSkinDragOffsetSource and resizes the window.
class CSkinGripCtrl : public CSkinCtrl, public CSkinDragOffsetSource {
public:
    enum Kind : int32_t { kVertical = 1, kHorizontal = 2, kNeSw = 3, kNwSe = 4, kAll = 5 };

    CSkinGripCtrl();
    ~CSkinGripCtrl() override;

    // Accepts only grip elements (type 19).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    int OnSetCursor(int32_t x, int32_t y) override;

    // While dragging, the cursor's travel since the press; after the release, the final
    // travel. A vertical grip writes only dy, a horizontal one only dx.
    void GetDragOffset(int32_t& dx, int32_t& dy) override;

    int32_t GetKind() const { return m_kind; }
    int IsDragging() const { return m_dragging; }

private:
    int32_t m_kind { 0 };
    std::optional<os::CursorShape> m_cursor;
    // The cursor's screen position at the press; after a release, the final offsets.
    int32_t m_pressX { 0 };
    int32_t m_pressY { 0 };
    int m_dragging { 0 };
};
