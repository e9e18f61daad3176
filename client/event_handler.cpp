#include "client/event_handler.h"

#include "client/call_channel.h"
#include "client/client.h"
#include "protocol/chat_room.h"
#include "protocol/chat_session.h"
#include "protocol/event.h"
#include "protocol/game_log.h"
#include "protocol/game_session.h"
#include "protocol/messenger_events.h"
#include "protocol/p2p.h"
#include "stream/stream_buffer.h"

#include "os/ui/message_queue.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

using Dispatch = void (*)(CRZEventHandler& handler, CRZEvent& event);

struct HandlerEntry {
    uint32_t code;
    Dispatch dispatch;
};

// The event class that a handler takes.
template <class Method> struct HandledEvent;
template <class Event> struct HandledEvent<void (CRZEventHandler::*)(Event&)> {
    using Type = Event;
};

// Calls handler.*Method with the event as the class that the handler takes.
template <auto Method> void Call(CRZEventHandler& handler, CRZEvent& event)
{
    (handler.*Method)(static_cast<typename HandledEvent<decltype(Method)>::Type&>(event));
}

// A row of the table: the handler, under the code of the event class it takes, so that a
// code can never be paired with a handler of another class.
template <auto Method> constexpr HandlerEntry Row()
{
    return { HandledEvent<decltype(Method)>::Type::kCode, &Call<Method> };
}

// The handlers in the order of the interface, sorted by code for the lookup. The event
// classes without a handler (and 0x1015, which has no class) are read and dropped.
constexpr auto kHandlers = [] {
    std::array table {
        Row<&CRZEventHandler::OnMessengerReplyEvent>(),
        Row<&CRZEventHandler::OnAuthConnectionClosedEvent>(),
        Row<&CRZEventHandler::OnAuthSecondaryConnectionClosedEvent>(),
        Row<&CRZEventHandler::OnMsgConnectionClosedEvent>(),
        Row<&CRZEventHandler::OnRefreshEvent>(),
        Row<&CRZEventHandler::OnSpecialEvent>(),
        Row<&CRZEventHandler::OnRequestNewFriendEvent>(),
        Row<&CRZEventHandler::OnServerMessageEvent>(),
        Row<&CRZEventHandler::OnCustomMessageEvent>(),
        Row<&CRZEventHandler::OnNoteInstantMsgEvent>(),
        Row<&CRZEventHandler::OnRefreshMessageEvent>(),
        Row<&CRZEventHandler::OnFindUserReplyEvent>(),
        Row<&CRZEventHandler::OnInviteVirtualUserEvent>(),
        Row<&CRZEventHandler::OnUserInfoEvent>(),
        Row<&CRZEventHandler::OnGuildOnlineInfoExEvent>(),
        Row<&CRZEventHandler::OnGuildChatMessageEvent>(),
        Row<&CRZEventHandler::OnFriendInfoChangedEvent>(),
        Row<&CRZEventHandler::OnNotifyEvent>(),
        Row<&CRZEventHandler::OnCustomNotifyEvent>(),
        Row<&CRZEventHandler::OnNoteInfoEvent>(),
        Row<&CRZEventHandler::OnAttendanceEventEvent>(),
        Row<&CRZEventHandler::OnLogReportSyncEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomCreatedExEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomEstablishedExEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomErrorEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomMemberEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomInfoExEvent>(),
        Row<&CRZEventHandler::OnCRChatRoomMessageReceivedEvent>(),
        Row<&CRZEventHandler::OnGSSessionCreatedEvent>(),
        Row<&CRZEventHandler::OnGSSessionEstablishedEvent>(),
        Row<&CRZEventHandler::OnGSSessionFailedEvent>(),
        Row<&CRZEventHandler::OnGSSessionClosedEvent>(),
        Row<&CRZEventHandler::OnGSSessionInfoChangedEvent>(),
        Row<&CRZEventHandler::OnGSNewMemberJoinedEvent>(),
        Row<&CRZEventHandler::OnGSMemberLeavedEvent>(),
        Row<&CRZEventHandler::OnGSMemberInfoChangedEvent>(),
        Row<&CRZEventHandler::OnCSChatMessageReceivedEvent>(),
        Row<&CRZEventHandler::OnFUSFileUploadEventReceivedEvent>(),
        Row<&CRZEventHandler::OnFDSFileDownloadEventReceivedEvent>(),
        Row<&CRZEventHandler::OnWSWhiteBoardMsgReceivedEvent>(),
        Row<&CRZEventHandler::OnWSWhiteBoardAckReceivedEvent>(),
        Row<&CRZEventHandler::OnP2PLoginReplyEvent>(),
        Row<&CRZEventHandler::OnP2PSendDataReplyEvent>(),
        Row<&CRZEventHandler::OnP2PMessageEvent>(),
        Row<&CRZEventHandler::OnP2PConnectionClosedEvent>(),
    };
    std::sort(table.begin(), table.end(), [](const HandlerEntry& a, const HandlerEntry& b) { return a.code < b.code; });
    return table;
}();
static_assert(std::adjacent_find(kHandlers.begin(), kHandlers.end(),
                  [](const HandlerEntry& a, const HandlerEntry& b) { return a.code == b.code; })
        == kHandlers.end(),
    "one handler for each code");

const HandlerEntry* FindHandler(uint32_t code)
{
    const auto it = std::lower_bound(
        kHandlers.begin(), kHandlers.end(), code, [](const HandlerEntry& entry, uint32_t c) { return entry.code < c; });
    return it != kHandlers.end() && it->code == code ? &*it : nullptr;
}

// Keeps the client's caches current before any handler sees the event.
void UpdateCaches(CRZEvent& event)
{
    CRZClient& client = CRZClient::GetInstance();
    CRZUserDetailRecord scratch;
    switch (event.GetCode()) {
    case CRZRefreshEvent::kCode:
        if (static_cast<CRZRefreshEvent&>(event).m_refreshKind == kRZRefreshFriends)
            client.GetMyInfo(scratch);
        break;
    case CRZMessengerReplyEvent::kCode: {
        const int32_t reply = static_cast<CRZMessengerReplyEvent&>(event).m_replyCode;
        if (reply == 0 || reply == 1) // a successful messenger login
            client.GetMyInfo(scratch);
        break;
    }
    case CRZGuildOnlineInfoExEvent::kCode:
        client.StoreGuildOnlineInfo(static_cast<CRZGuildOnlineInfoExEvent&>(event).m_record);
        break;
    case CRZMsgConnectionClosedEvent::kCode:
        client.ClearGuildOnlineInfo();
        client.GetMyInfo(scratch);
        break;
    case CRZAuthConnectionClosedEvent::kCode: client.ResetCaches(); break;
    default: break;
    }
}

} // namespace

void EnsureEventBufferDropHook()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        os::SetDropHook(WM_RZ_EVENT, [](const os::Message& message) {
            if (message.lParam)
                CRZCallChannel::GetInstance().MemoryFree(reinterpret_cast<void*>(message.lParam));
        });
    });
}

std::unique_ptr<CRZEvent> DecodeEvent(uint32_t code, const void* buffer, size_t available)
{
    std::unique_ptr<CRZEvent> event = CreateEventByCode(code);
    if (!event || !buffer)
        return nullptr;
    CRZStreamBuffer stream;
    if (!stream.Attach(buffer, available, 1) || !event->Deserialize(stream))
        return nullptr;
    return event;
}

void CRZEventHandler::HandleEventMessage(uint32_t code, const void* buffer, size_t available)
{
    // The buffer goes back to the core on every path, after the handler has returned.
    struct ReleaseBuffer {
        const void* buffer;
        ~ReleaseBuffer()
        {
            if (buffer)
                CRZCallChannel::GetInstance().MemoryFree(const_cast<void*>(buffer));
        }
    } release { buffer };

    std::unique_ptr<CRZEvent> event = DecodeEvent(code, buffer, available);
    if (!event)
        return;
    UpdateCaches(*event);
    DispatchEvent(*event);
}

void CRZEventHandler::DispatchEvent(CRZEvent& event)
{
    const HandlerEntry* entry = FindHandler(event.GetCode());
    if (!entry)
        return;
    entry->dispatch(*this, event);
    event.SetHandled();
}
