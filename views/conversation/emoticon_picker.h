#pragma once

#include "os/ui/window.h"
#include "skin/ctrl.h"
#include "skin/view.h"

#include <cstdint>

namespace os {
class Image;
}

// The emoticon picker: a small window at the cursor showing a sheet of emoticons, 31
// pixels a cell. The small sheet ("img_emoticon_part" of the shared resources) holds
// the favourites and, in its last cell, the way to the full sheet
// ("img_emoticon_full"). A click on a cell posts WM_RZ_INSERTEMOTICON (emoticons.h) to
// the chat window that opened the picker and closes it; so does a click anywhere else
// (the picker loses the focus), without a pick.

// The sheet, drawn at its natural size with a black frame around the cell under the
// mouse. It sizes its window to the sheet.
class CRZEmoticonPane : public CSkinCtrl {
public:
    CRZEmoticonPane();
    ~CRZEmoticonPane() override;

    // Loads the small sheet.
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseLeave() override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;

    void SwitchToFull();
    // The last cell picked; -1 before any pick.
    int GetSelection() const { return m_selection; }
    int GetHoverCell() const { return m_hover; }
    int IsFull() const { return m_full; }
    void SetTargetWindow(os::WindowId window) { m_target = window; }

private:
    // The shared sheet of that name: the control and its window take its size. Nothing
    // happens when the package has no such picture.
    void LoadSheet(const char16_t* name);
    // The cell under the point (window coordinates); -1 outside the sheet.
    int CellAt(int32_t x, int32_t y) const;
    os::WindowId HolderWindow() const;

    int m_full { 0 };
    // Borrowed from the shared resources, which live as long as the process.
    const os::Image* m_picture { nullptr };
    int m_selection { -1 };
    int m_hover { -1 };
    os::WindowId m_target { 0 };
};

// The picker window's content: one CRZEmoticonPane; losing the focus closes the picker.
class CRZEmoticonView : public CSkinView {
public:
    CRZEmoticonView() = default;

    void SetTargetWindow(os::WindowId window);
    CRZEmoticonPane* GetPane() const { return m_pane.Get(); }

    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;

protected:
    // Builds the pane (once) and takes the focus.
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnKillFocus();

private:
    SkinWeakPtr<CRZEmoticonPane> m_pane;
    os::WindowId m_target { 0 };
};

// The picker's top-level window, holding the view. A chat pane creates one for each
// opening of the picker; the window goes when the picker closes (or with the object).
class CRZEmoticonHolderWnd : private os::WindowHandler {
public:
    CRZEmoticonHolderWnd() = default;
    ~CRZEmoticonHolderWnd() override;
    CRZEmoticonHolderWnd(const CRZEmoticonHolderWnd&) = delete;
    CRZEmoticonHolderWnd& operator=(const CRZEmoticonHolderWnd&) = delete;

    // The window at the screen point, above the window `owner` belongs to; hidden
    // until Show. False when it cannot be made.
    bool Create(os::WindowId owner, os::Point at);
    void Show();
    // Whether the window is still there (a pick or the focus loss closes it).
    bool IsOpen() const { return m_frame != 0; }
    os::WindowId GetHandle() const { return m_frame; }
    CRZEmoticonView& GetView() { return m_view; }

private:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

    CRZEmoticonView m_view;
    os::WindowId m_frame { 0 };
};
