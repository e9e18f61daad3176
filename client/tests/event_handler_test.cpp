#include "client/event_handler.h"

#include "client/client.h"
#include "client/tests/fake_core.h"
#include "os/ui/message_loop.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/chat_room.h"
#include "protocol/chat_session.h"
#include "protocol/game_log.h"
#include "protocol/game_session.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/p2p.h"
#include "stream/stream_buffer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A heap copy of the event's frame, as the core hands it over; freed through the core.
void* EventBuffer(CRZEvent& event)
{
    CRZStreamBuffer stream;
    stream.Reserve(256);
    event.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    auto* copy = new uint8_t[stream.GetTotalSize()];
    std::copy(frame, frame + stream.GetTotalSize(), copy);
    return copy;
}

// Records which handlers ran, and what the client's caches held at that moment.
class RecordingHandler : public CRZMessengerEventHandler {
public:
    void OnMessengerReplyEvent(CRZMessengerReplyEvent& event) override
    {
        calls.push_back(event.GetCode());
        serialSeen = CRZClient::GetInstance().GetMySerial();
    }
    void OnRefreshEvent(CRZRefreshEvent& event) override
    {
        calls.push_back(event.GetCode());
        serialSeen = CRZClient::GetInstance().GetMySerial();
    }
    void OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent& event) override
    {
        calls.push_back(event.GetCode());
        CRZGuildOnlineInfoExRecord cached;
        CRZClient::GetInstance().FindGuildOnlineInfo(
            event.m_record.m_guildSerial.GetLow(), event.m_record.m_guildSerial.GetHigh(), cached);
        wordDSeen = cached.m_guildWordD;
    }
    void OnMsgConnectionClosedEvent(CRZMsgConnectionClosedEvent& event) override { calls.push_back(event.GetCode()); }
    void OnAuthConnectionClosedEvent(CRZAuthConnectionClosedEvent& event) override
    {
        calls.push_back(event.GetCode());
        serialSeen = CRZClient::GetInstance().GetMySerial();
    }
    void OnAuthSecondaryConnectionClosedEvent(CRZAuthSecondaryConnectionClosedEvent& event) override
    {
        calls.push_back(event.GetCode());
    }

    std::vector<uint32_t> calls;
    uint64_t serialSeen { 0 };
    uint32_t wordDSeen { 0 };
};

class EventIntake : public ::testing::Test {
protected:
    void SetUp() override
    {
        CRZClient::GetInstance().ResetCaches();
        m_core.ReplyWith([this](CRZFunc& reply) {
            reply.m_result = 1;
            if (auto* myInfo = dynamic_cast<CRZGetMyInfoFunc*>(&reply))
                myInfo->m_info.m_serial = CRZSerial64::FromValue(++m_myInfoCalls * 100);
        });
    }
    void TearDown() override { CRZClient::GetInstance().ResetCaches(); }

    // Hands the event to the intake as the core would, and checks the buffer came back once.
    void Deliver(CRZEvent& event) { DeliverRaw(event.GetCode(), EventBuffer(event)); }
    void DeliverRaw(uint32_t code, void* buffer)
    {
        m_core.freed.clear();
        m_handler.HandleEventMessage(code, buffer);
        ASSERT_EQ(m_core.freed.size(), 1u);
        EXPECT_EQ(m_core.freed[0], buffer);
        delete[] static_cast<uint8_t*>(buffer);
    }

    FakeCore m_core;
    RecordingHandler m_handler;
    int m_myInfoCalls { 0 };
};

TEST_F(EventIntake, MyInfoIsRefreshedBeforeTheHandlerOnlyForSuccessAndKindOne)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CRZEvent>()> make;
        int myInfoCalls;
    };
    const Case cases[] = {
        { "login reply 1", [] { return std::make_unique<CRZMessengerReplyEvent>(1); }, 1 },
        { "login reply 0", [] { return std::make_unique<CRZMessengerReplyEvent>(0); }, 1 },
        { "login reply -3", [] { return std::make_unique<CRZMessengerReplyEvent>(-3); }, 0 },
        { "refresh kind 1", [] { return std::make_unique<CRZRefreshEvent>(1); }, 1 },
        { "refresh kind 2", [] { return std::make_unique<CRZRefreshEvent>(2); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRZClient::GetInstance().ResetCaches();
        m_myInfoCalls = 0;
        m_handler = RecordingHandler();
        auto event = c.make();
        Deliver(*event);
        ASSERT_EQ(m_handler.calls.size(), 1u);
        EXPECT_EQ(m_myInfoCalls, c.myInfoCalls);
        EXPECT_EQ(m_handler.serialSeen, c.myInfoCalls ? 100u : 0u) << "the cache was current when the handler ran";
    }
}

TEST_F(EventIntake, ConnectionEventsKeepTheCachesCurrent)
{
    CRZGuildOnlineInfoExRecord guild;
    guild.m_guildSerial = CRZSerial64(1, 2);
    guild.m_guildWordD = 5;
    CRZClient::GetInstance().StoreGuildOnlineInfo(guild);

    CRZGuildOnlineInfoExEvent update;
    update.m_record = guild;
    update.m_record.m_guildWordD = 6;
    Deliver(update);
    EXPECT_EQ(m_handler.wordDSeen, 6u) << "the handler sees the replaced entry";

    CRZMsgConnectionClosedEvent closed;
    Deliver(closed);
    CRZGuildOnlineInfoExRecord found;
    EXPECT_EQ(CRZClient::GetInstance().FindGuildOnlineInfo(2, 1, found), 0);
    EXPECT_EQ(CRZClient::GetInstance().GetMySerial(), 100u) << "my info refreshed";

    CRZAuthConnectionClosedEvent authClosed;
    Deliver(authClosed);
    EXPECT_EQ(m_handler.serialSeen, 0u) << "caches reset before the handler";
}

TEST_F(EventIntake, UnknownUnreadableAndHandlerlessEventsAreReleasedWithoutDispatch)
{
    CRZAuthSecondaryConnectionClosedEvent secondary; // no class in the factory
    Deliver(secondary);
    CRZRefreshEvent refresh(1);
    DeliverRaw(0x7777, EventBuffer(refresh));
    // A refresh code over a buffer that holds another tag: not a default refresh event.
    void* damaged = EventBuffer(refresh);
    static_cast<uint8_t*>(damaged)[10] = 'x';
    DeliverRaw(CRZRefreshEvent::kCode, damaged);
    EXPECT_TRUE(m_handler.calls.empty());
    EXPECT_EQ(m_myInfoCalls, 0);

    auto handlerless = CreateEventByCode(0xC001);
    ASSERT_NE(handlerless, nullptr);
    Deliver(*handlerless);
    m_handler.DispatchEvent(*handlerless);
    EXPECT_FALSE(handlerless->IsHandled());
    CRZRefreshEvent handled(2);
    m_handler.DispatchEvent(handled);
    EXPECT_TRUE(handled.IsHandled());
}

// Records the code of every handler that runs, whichever it is.
class EveryHandler : public CRZEventHandler {
public:
#define RECORD(Handler, Event)                                                                                         \
    void Handler(Event& event) override                                                                                \
    {                                                                                                                  \
        calls.push_back(event.GetCode());                                                                              \
    }
    RECORD(OnMessengerReplyEvent, CRZMessengerReplyEvent)
    RECORD(OnAuthConnectionClosedEvent, CRZAuthConnectionClosedEvent)
    RECORD(OnAuthSecondaryConnectionClosedEvent, CRZAuthSecondaryConnectionClosedEvent)
    RECORD(OnMsgConnectionClosedEvent, CRZMsgConnectionClosedEvent)
    RECORD(OnRefreshEvent, CRZRefreshEvent)
    RECORD(OnSpecialEvent, CRZSpecialEvent)
    RECORD(OnRequestNewFriendEvent, CRZRequestNewFriendEvent)
    RECORD(OnServerMessageEvent, CRZServerMessageEvent)
    RECORD(OnCustomMessageEvent, CRZCustomMessageEvent)
    RECORD(OnNoteInstantMsgEvent, CRZNoteInstantMsgEvent)
    RECORD(OnRefreshMessageEvent, CRZRefreshMessageEvent)
    RECORD(OnFindUserReplyEvent, CRZFindUserReplyEvent)
    RECORD(OnInviteVirtualUserEvent, CRZInviteVirtualUserEvent)
    RECORD(OnUserInfoEvent, CRZUserInfoEvent)
    RECORD(OnGuildOnlineInfoExEvent, CRZGuildOnlineInfoExEvent)
    RECORD(OnGuildChatMessageEvent, CRZGuildChatMessageEvent)
    RECORD(OnFriendInfoChangedEvent, CRZFriendInfoChangedEvent)
    RECORD(OnNotifyEvent, CRZNotifyEvent)
    RECORD(OnCustomNotifyEvent, CRZCustomNotifyEvent)
    RECORD(OnNoteInfoEvent, CRZNoteInfoEvent)
    RECORD(OnAttendanceEventEvent, CRZAttendanceEventEvent)
    RECORD(OnLogReportSyncEvent, CRZLogReportSyncEvent)
    RECORD(OnCRChatRoomCreatedExEvent, CRZCRChatRoomCreatedExEvent)
    RECORD(OnCRChatRoomEstablishedExEvent, CRZCRChatRoomEstablishedExEvent)
    RECORD(OnCRChatRoomErrorEvent, CRZCRChatRoomErrorEvent)
    RECORD(OnCRChatRoomMemberEvent, CRZCRChatRoomMemberEvent)
    RECORD(OnCRChatRoomInfoExEvent, CRZCRChatRoomInfoExEvent)
    RECORD(OnCRChatRoomMessageReceivedEvent, CRZCRChatRoomMessageReceivedEvent)
    RECORD(OnGSSessionCreatedEvent, CRZGSSessionCreatedEvent)
    RECORD(OnGSSessionEstablishedEvent, CRZGSSessionEstablishedEvent)
    RECORD(OnGSSessionFailedEvent, CRZGSSessionFailedEvent)
    RECORD(OnGSSessionClosedEvent, CRZGSSessionClosedEvent)
    RECORD(OnGSSessionInfoChangedEvent, CRZGSSessionInfoChangedEvent)
    RECORD(OnGSNewMemberJoinedEvent, CRZGSNewMemberJoinedEvent)
    RECORD(OnGSMemberLeavedEvent, CRZGSMemberLeavedEvent)
    RECORD(OnGSMemberInfoChangedEvent, CRZGSMemberInfoChangedEvent)
    RECORD(OnCSChatMessageReceivedEvent, CRZCSChatMessageReceivedEvent)
    RECORD(OnFUSFileUploadEventReceivedEvent, CRZFUSFileUploadEventReceivedEvent)
    RECORD(OnFDSFileDownloadEventReceivedEvent, CRZFDSFileDownloadEventReceivedEvent)
    RECORD(OnWSWhiteBoardMsgReceivedEvent, CRZWSWhiteBoardMsgReceivedEvent)
    RECORD(OnWSWhiteBoardAckReceivedEvent, CRZWSWhiteBoardAckReceivedEvent)
    RECORD(OnP2PLoginReplyEvent, CRZP2PLoginReplyEvent)
    RECORD(OnP2PSendDataReplyEvent, CRZP2PSendDataReplyEvent)
    RECORD(OnP2PMessageEvent, CRZP2PMessageEvent)
    RECORD(OnP2PConnectionClosedEvent, CRZP2PConnectionClosedEvent)
#undef RECORD
    std::vector<uint32_t> calls;
};

TEST_F(EventIntake, EachCodeReachesExactlyItsHandler)
{
    size_t withHandler = 0;
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        SCOPED_TRACE(entry.code);
        auto event = CreateEventByCode(entry.code);
        if (!event)
            continue;
        EveryHandler handler;
        m_core.freed.clear();
        void* buffer = EventBuffer(*event);
        handler.HandleEventMessage(entry.code, buffer);
        EXPECT_EQ(m_core.freed.size(), 1u);
        delete[] static_cast<uint8_t*>(buffer);
        if (handler.calls.empty())
            continue;
        ++withHandler;
        ASSERT_EQ(handler.calls.size(), 1u);
        EXPECT_EQ(handler.calls[0], entry.code);
    }
    // 45 handlers, one of them (0x1018) for a code the factory builds no class for.
    EXPECT_EQ(withHandler, 44u);
}

// The window side: WM_RZ_EVENT on the window's own thread, and buffers still queued
// when the window goes are released through the drop hook.
class EventWindow : public os::WindowHandler, public CRZMessengerEventHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == WM_RZ_EVENT)
            HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
        return 0;
    }
    void OnRefreshEvent(CRZRefreshEvent&) override { ++refreshes; }
    int refreshes { 0 };
};

// A window's event carries no size besides its frame's: every read stays within the
// length the header states, and a frame whose end mark is not where its header puts it
// is refused, its buffer still given back once.
TEST_F(EventIntake, AWindowRefusesAnEventWhoseFrameDisagreesWithItsHeader)
{
    EventWindow handler;
    const os::WindowId window = os::CreateWindow(handler);
    ASSERT_NE(window, 0u);
    CRZRefreshEvent refresh(2);
    void* whole = EventBuffer(refresh);
    const uint32_t length = RZLoad32(static_cast<const uint8_t*>(whole) + 4);
    const size_t size = length + kRZStreamFrameExtra;
    struct Case {
        const char* what;
        int64_t lengthChange; // of the header's payload length
        int refreshes;
    } const cases[] = {
        { "as framed", 0, 1 },
        // In a block with room after the frame, as a core's blocks may have.
        { "the header claims more than the frame holds", 16, 0 },
        { "the header claims less", -4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* buffer = new uint8_t[size + 64]();
        std::copy(static_cast<const uint8_t*>(whole), static_cast<const uint8_t*>(whole) + size, buffer);
        RZStore32(buffer + 4, static_cast<uint32_t>(length + c.lengthChange));
        handler.refreshes = 0;
        m_core.freed.clear();
        ASSERT_TRUE(os::Post(window, WM_RZ_EVENT, refresh.GetCode(), reinterpret_cast<os::LParam>(buffer)));
        os::Message message;
        ASSERT_TRUE(os::Peek(message, os::PeekMode::Remove));
        os::Dispatch(message);
        EXPECT_EQ(handler.refreshes, c.refreshes);
        ASSERT_EQ(m_core.freed.size(), 1u);
        EXPECT_EQ(m_core.freed[0], buffer);
        delete[] buffer;
    }
    delete[] static_cast<uint8_t*>(whole);
    os::DestroyWindow(window);
}

TEST_F(EventIntake, QueuedEventsOfADestroyedWindowAreReleased)
{
    EnsureEventBufferDropHook();
    EventWindow handler;
    const os::WindowId window = os::CreateWindow(handler);
    ASSERT_NE(window, 0u);
    CRZRefreshEvent refresh(2);
    std::vector<void*> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(EventBuffer(refresh));
        ASSERT_TRUE(os::Post(window, WM_RZ_EVENT, refresh.GetCode(), reinterpret_cast<os::LParam>(buffers.back())));
    }
    os::Message message;
    ASSERT_TRUE(os::Peek(message, os::PeekMode::Remove));
    os::Dispatch(message);
    EXPECT_EQ(handler.refreshes, 1);
    m_core.freed.clear();
    os::DestroyWindow(window);
    ASSERT_EQ(m_core.freed.size(), 2u);
    EXPECT_EQ(m_core.freed[0], buffers[1]);
    EXPECT_EQ(m_core.freed[1], buffers[2]);
    for (void* buffer : buffers)
        delete[] static_cast<uint8_t*>(buffer);
}

} // namespace
