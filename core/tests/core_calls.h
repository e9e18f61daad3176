#pragma once

// Calls into the stand-in core as the client frames them, and a window that records the
// events it posts.
#include "core/exports.h"
#include "core/test_controls.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/event.h"
#include "protocol/func.h"
#include "protocol/login_requests.h"
#include "stream/stream_buffer.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zqcoretest {

constexpr uint32_t kEventMessage = 0x49D;

struct CallOutcome {
    int answer { 0 };
    bool ownBlock { false };
    bool readBack { false };
};

// Sends a request as the client does: framed with the request flag set, into an offered
// buffer; the reply is read back into the same object. Returns the export's answer.
inline CallOutcome Call(CRZFunc& request, uint32_t offered = 0x10000)
{
    CRZStreamBuffer stream;
    request.SetRequest();
    request.Serialize(stream);
    std::vector<uint8_t> buffer(offered);
    void* reply = buffer.data();
    uint32_t length = offered;
    CallOutcome out;
    out.answer = RZCO_CallRZFunc(request.GetCode(), stream.Finalize(), &reply, &length);
    if (out.answer != 1)
        return out;
    out.ownBlock = reply != buffer.data();
    CRZStreamBuffer replyStream;
    if (replyStream.Attach(reply, out.ownBlock ? length : offered, 1)) {
        request.SetReply();
        out.readBack = request.Deserialize(replyStream) != 0;
    }
    if (out.ownBlock) {
        EXPECT_EQ(RZCO_MemoryFree(reply), 1);
    }
    return out;
}

// A window that decodes every event it receives and gives the buffer back once.
struct EventRecorder : os::WindowHandler {
    std::vector<std::unique_ptr<CRZEvent>> events;
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message != kEventMessage)
            return 0;
        std::unique_ptr<CRZEvent> event = CreateEventByCode(static_cast<uint32_t>(wParam));
        CRZStreamBuffer stream;
        if (event && stream.Attach(reinterpret_cast<void*>(lParam), 1u << 20, 1) && event->Deserialize(stream))
            events.push_back(std::move(event));
        RZCO_MemoryFree(reinterpret_cast<void*>(lParam));
        return 0;
    }
    // Everything the core has posted so far, handled on this thread.
    void Pump()
    {
        zqcore::WaitIdle();
        os::Message m;
        while (os::Peek(m, os::PeekMode::Remove))
            os::Dispatch(m);
    }
    // The recorded events of one class, in order.
    template <class Event> std::vector<const Event*> Of() const
    {
        std::vector<const Event*> found;
        for (const auto& event : events)
            if (event->GetCode() == Event::kCode)
                found.push_back(static_cast<const Event*>(event.get()));
        return found;
    }
};

// A fresh core and a recording window; at the end no block of the core is outstanding and
// none was freed twice.
class CoreCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqcore::Reset();
        m_outstandingBefore = zqcore::OutstandingBlocks();
        m_window = os::CreateWindow(m_recorder);
        ASSERT_NE(m_window, 0u);
    }
    void TearDown() override
    {
        CRZResetCallbackFunc reset(0);
        Call(reset);
        // Nothing the test caused runs on into the next one.
        zqcore::StopEventThread();
        m_recorder.Pump();
        os::DestroyWindow(m_window);
        EXPECT_EQ(zqcore::OutstandingBlocks(), m_outstandingBefore);
        EXPECT_EQ(zqcore::BadFrees(), 0u);
    }
    // Sets an environment variable (nothing: removes it) for the rest of the test: before
    // the test's first event starts the core's thread, which reads the environment, and put
    // back once TearDown has ended it.
    void SetEnvForTest(const char* name, std::optional<std::string> value)
    {
        m_settings.push_back(std::make_unique<zqtest::ScopedEnv>(name, std::move(value)));
    }

    // The window receives the messenger events.
    void Register()
    {
        CRZRegisterCallbackFunc registration(m_window, kEventMessage);
        ASSERT_EQ(Call(registration).answer, 1);
        ASSERT_EQ(registration.GetResult(), 1u);
    }

    // The world's account logged in to the messenger with the window registered; the
    // login's events are handled and forgotten.
    void LogIn()
    {
        Register();
        const RZWorld world = zqcore::GetWorld();
        CRZLoginAuthFunc auth(world.m_loginId.c_str(), world.m_password.c_str(), 0);
        ASSERT_EQ(Call(auth).answer, 1);
        ASSERT_EQ(auth.m_authResult, 0u);
        CRZLoginMessengerFunc login(0x7FFFFFFF);
        ASSERT_EQ(Call(login).answer, 1);
        m_recorder.Pump();
        m_recorder.events.clear();
    }

    EventRecorder m_recorder;
    os::WindowId m_window { 0 };
    size_t m_outstandingBefore { 0 };
    std::vector<std::unique_ptr<zqtest::ScopedEnv>> m_settings;
};

} // namespace zqcoretest
