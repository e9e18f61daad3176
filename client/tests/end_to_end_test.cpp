// The client against the stand-in core library, as the program runs them: requests
// through the call channel, events as WM_RZ_EVENT on the registered window's thread.
#include "client/client.h"
#include "client/core_api.h"
#include "client/event_handler.h"
#include "core/test_controls.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/messenger_events.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class MessengerWindow : public os::WindowHandler, public CRZMessengerEventHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == WM_RZ_EVENT)
            HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
        return 0;
    }
    void OnMessengerReplyEvent(CRZMessengerReplyEvent& event) override
    {
        order.push_back(event.GetCode());
        replyCode = event.m_replyCode;
        statusWhenReplied = CRZClient::GetInstance().GetMyStatus();
    }
    void OnRefreshEvent(CRZRefreshEvent& event) override
    {
        order.push_back(event.GetCode());
        refreshKind = event.m_refreshKind;
    }
    void OnFriendInfoChangedEvent(CRZFriendInfoChangedEvent& event) override { order.push_back(event.GetCode()); }

    std::vector<uint32_t> order;
    int32_t replyCode { 99 };
    uint32_t refreshKind { 0 };
    uint32_t statusWhenReplied { 0 };
};

// Handles everything the core has posted to this thread.
void PumpPostedEvents()
{
    zqcore::WaitIdle();
    os::Message message;
    while (os::Peek(message, os::PeekMode::Remove))
        os::Dispatch(message);
}

TEST(EndToEnd, LoginWithTheDemoAccount)
{
    zqtest::TempHome home;
    SetCoreApi(nullptr); // the linked core library
    zqcore::Reset();
    const RZWorld world = zqcore::GetWorld();
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();

    MessengerWindow handler;
    const os::WindowId window = os::CreateWindow(handler);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(client.RegisterCallback(window, WM_RZ_EVENT), 1u);

    EXPECT_NE(client.LoginAuth(world.m_loginId.c_str(), u"not the password", 0, nullptr, 0), 0u);
    EXPECT_NE(client.LoginAuth(world.m_loginId.c_str(), u"not the password", 0, nullptr, 0), CRZClient::kAuthNoReply);
    EXPECT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);

    EXPECT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
    PumpPostedEvents();
    ASSERT_GE(handler.order.size(), 2u);
    EXPECT_EQ(handler.order[0], CRZMessengerReplyEvent::kCode);
    EXPECT_EQ(handler.order[1], CRZRefreshEvent::kCode);
    EXPECT_EQ(handler.replyCode, 0);
    EXPECT_EQ(handler.refreshKind, 1u);
    // The intake refreshed my info before the reply's handler ran.
    EXPECT_EQ(handler.statusWhenReplied, client.GetMyStatus());
    EXPECT_EQ(std::u16string(client.GetMyLoginId().Get()), world.m_loginId);
    EXPECT_EQ(client.GetMyStatus(), 10u) << "online";

    EXPECT_EQ(client.LogoutMessenger(), 1u);
    EXPECT_EQ(client.ResetCallback(window), 1u);
    os::DestroyWindow(window);
    PumpPostedEvents();
    client.ResetCaches();
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    EXPECT_EQ(zqcore::BadFrees(), 0u);
}

} // namespace
