#pragma once

// The shell's services to the skin: the two popup-menu frames and the tooltip bubble,
// which live hidden on the main frame's thread until asked for, the no-animation option,
// and menu commands handed to the main view. The frame-thread manager installs them as
// the skin's shell services for its run.

#include "os/base/thread_annotations.h"
#include "os/ui/window.h"
#include "skin/host_ctrl.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class CSkinCtrl;
class CRZPopupMenuFrame;
class CRZBubbleFrame;

// Where a popup menu of that size opens at the screen point: to the right of and below
// the point, or to its left or above it where it would reach the far edge of the monitor
// the point lies on.
os::Point PlacePopupMenu(os::Point point, int width, int height);

class CRZShellServices final : public ISkinShellServices {
public:
    // Made on first use and kept for the life of the process.
    static CRZShellServices& GetInstance();
    // Forgets the frames, for a new run of the frame-thread manager.
    void Reset();

    // On the main frame's thread, as it is made: the menu frames (the general one owned
    // by the main window) and the bubble frame. False when the bubble could not be made.
    bool CreateFrames(os::WindowId mainWindow);
    // On the main frame's thread, as it goes.
    void DestroyFrames();

    // On the owner's thread (any window's). Shows the popup menu at the point (client
    // coordinates of the main window unless `screen`; the cursor for 0, 0), on the menu
    // window's own thread; 1 when a general menu was shown.
    int ShowPopupMenu(uint32_t menuId, CSkinCtrl* owner, int32_t x, int32_t y, bool screen);
    // The bubble from any thread (it runs on the main frame's thread): 1 when shown.
    int TryShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId insertAfter);

    // For the frame's own thread and for tests.
    CRZPopupMenuFrame* GetPopupMenuFrame(int index) const;
    CRZBubbleFrame* GetBubbleFrame() const;

    // ISkinShellServices.
    void HideBubble() override;
    int IsBubbleVisible() override;
    void ShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId frame) override
    {
        TryShowBubble(text, x, y, frame);
    }
    int IsNoAnimation() override;
    void HidePopupMenus() override;
    // WM_RZ_MAINCOMMAND to the main view, its data in a ticket of the message pool
    // (lParam 0 without data).
    void PostMainCommand(uint32_t command, std::span<const uint8_t> data) override;

private:
    CRZShellServices();
    ~CRZShellServices() override;

    mutable os::Mutex m_mutex;
    std::unique_ptr<CRZPopupMenuFrame> m_popupMenus[2] GUARDED_BY(m_mutex);
    std::unique_ptr<CRZBubbleFrame> m_bubble GUARDED_BY(m_mutex);
    bool m_mainRaisedForMenu GUARDED_BY(m_mutex) { false };
};
