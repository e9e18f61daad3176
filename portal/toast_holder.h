#pragma once

// The toast windows' top-level windows: a layered popup without owner, kept in the
// topmost band, that holds one view filling it and hands it the focus. Each is made per
// toast on the main frame's thread and deletes itself, with its view, once its window is
// gone (closing it destroys it).

#include "os/ui/window.h"
#include "portal/ad_toast.h"
#include "portal/game_toast.h"
#include "skin/view.h"

#include <memory>
#include <vector>

class CRZToastHolderWnd : public os::WindowHandler {
public:
    ~CRZToastHolderWnd() override;
    CRZToastHolderWnd(const CRZToastHolderWnd&) = delete;
    CRZToastHolderWnd& operator=(const CRZToastHolderWnd&) = delete;

    // Makes the window and its view on the calling thread and shows it without taking
    // the foreground or the focus from the windows that have them; from then on the
    // holder belongs to its window. 0 when the window could not be made (the holder is
    // gone too).
    static os::WindowId Open(std::unique_ptr<CRZToastHolderWnd> holder);

    // The holder of an open toast window, null for any other window; on the main frame's
    // thread, where the holders live.
    static CRZToastHolderWnd* Find(os::WindowId window);
    // The open toast windows, the oldest first.
    static std::vector<os::WindowId> OpenWindows();
    // Closes every open toast window; on the main frame's thread, where they live. At a
    // logout: what they tell and offer belongs to the login that went.
    static void CloseAll();

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;

protected:
    explicit CRZToastHolderWnd(std::unique_ptr<CSkinView> view);

    CSkinView& View() const { return *m_view; }

private:
    std::unique_ptr<CSkinView> m_view;
    os::WindowId m_hWnd { 0 };
};

class CRZGameToastHolderWnd final : public CRZToastHolderWnd {
public:
    using Content = CRZGameToastPane::Content;
    CRZGameToastHolderWnd();
    CRZGameToastView& GetView() const { return static_cast<CRZGameToastView&>(View()); }
};

class CRZAdToastHolderWnd final : public CRZToastHolderWnd {
public:
    using Content = CRZAdToastPane::Content;
    CRZAdToastHolderWnd();
    CRZAdToastView& GetView() const { return static_cast<CRZAdToastView&>(View()); }
};
