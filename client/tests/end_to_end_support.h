#pragma once

// What the end-to-end tests share: the client logged in to the demo world of the linked
// core library, events handled on the test's thread, and the check that every core
// buffer came back.
#include "client/client.h"
#include "client/core_api.h"
#include "client/event_handler.h"
#include "core/test_controls.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"

#include <gtest/gtest.h>

namespace e2etest {

// Handles everything the core has posted to this thread.
inline void PumpPostedEvents()
{
    zqcore::WaitIdle();
    os::Message message;
    while (os::Peek(message, os::PeekMode::Remove))
        os::Dispatch(message);
}

// A fresh core with empty client caches, and the world's account logged in to the
// messenger with `window` registered for the messenger events, which are handled.
inline void LogIn(os::WindowId window)
{
    SetCoreApi(nullptr); // the linked core library
    zqcore::Reset();
    const RZWorld world = zqcore::GetWorld();
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();
    ASSERT_EQ(client.RegisterCallback(window, WM_RZ_EVENT), 1u);
    ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
    ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
    PumpPostedEvents();
}

// Logged out with the window gone and its events handled: no core buffer is left
// outstanding and none was given back twice, and nothing runs on into the next test.
inline void LogOut(os::WindowId window)
{
    CRZClient& client = CRZClient::GetInstance();
    EXPECT_EQ(client.LogoutMessenger(), 1u);
    EXPECT_EQ(client.ResetCallback(window), 1u);
    os::DestroyWindow(window);
    PumpPostedEvents();
    zqcore::StopEventThread();
    PumpPostedEvents();
    client.ResetCaches();
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    EXPECT_EQ(zqcore::BadFrees(), 0u);
}

// A window whose core events go to the handlers of `Handler`; other messages to OnOther.
template <class Handler> class EventWindow : public os::WindowHandler, public Handler {
public:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == WM_RZ_EVENT)
            this->HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
        else
            OnOther(window, message, wParam, lParam);
        return 0;
    }
    virtual void OnOther(os::WindowId, uint32_t, os::WParam, os::LParam) { }
};

} // namespace e2etest
