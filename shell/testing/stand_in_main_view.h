#pragma once

// A main view for runs of frames and of the whole program in tests and benchmarks: it
// shows the message box's pane of the shipped skin, and tells its runner when it was
// created, when it first painted and when a second instance asked the program to come
// forward.

#include "os/ui/message_queue.h"
#include "shell/frame_requests.h"
#include "shell/frame_views.h"
#include "shell/process_objects.h"
#include "skin/pane.h"

#include <functional>
#include <memory>

namespace shelltest {

struct MainViewEvents {
    std::function<void(os::WindowId view)> onCreate;
    std::function<void()> onFirstPicture;
    std::function<void()> onForward;
};

class StandInMainView final : public CRZSkinFrameView<IRZMainView> {
public:
    explicit StandInMainView(MainViewEvents events)
        : m_events(std::move(events))
    {
    }

    // The views of every main frame built from now on.
    static void Register(MainViewEvents events)
    {
        CRZFrameViews::Register<IRZMainView>([events] { return std::make_unique<StandInMainView>(events); });
    }

    const CRZMainViewShared& GetShared() const override { return m_shared; }
    void StartTrayAnimation(int) override { }
    void ShowMainWindow() override { }
    void StartHideToTray() override { }
    void StartHideAnimation() override { os::Post(os::GetParent(m_hWnd), WM_RZ_QUITMAINFRAME); }
    int32_t GetFriendListHeight() override { return 0; }
    int32_t GetControlPanelHeight() override { return 0; }
    void SetListUpward(bool) override { }
    void ResetAfterLogout() override { }
    void ResetAfterDisconnect() override { }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
        if (CSkinPane* pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CSkinPane>(), u"messagebox_pane"))
            pane->SetFlag(kSkinVisible, SkinFlagState::Set);
        if (m_events.onCreate)
            m_events.onCreate(m_hWnd);
        return 0;
    }
    os::LResult OnPaint(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        const os::LResult result = CSkinAlphaView::OnPaint(message, wParam, lParam, handled);
        if (!m_painted && m_events.onFirstPicture)
            m_events.onFirstPicture();
        m_painted = true;
        return result;
    }
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        if (message == GetQuilForwardMessage()) {
            if (m_events.onForward)
                m_events.onForward();
            result = 0;
            return true;
        }
        return CSkinAlphaView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
    }

private:
    MainViewEvents m_events;
    CRZMainViewShared m_shared;
    bool m_painted { false };
};

} // namespace shelltest
