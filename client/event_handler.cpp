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

// Calls handler.*Method with the event as its class.
template <class Event, void (CRZEventHandler::*Method)(Event&)> void Call(CRZEventHandler& handler, CRZEvent& event)
{
    (handler.*Method)(static_cast<Event&>(event));
}

// Sorted by code for the lookup. The event classes without a handler (and 0x1015, which
// has no class) are read and dropped.
constexpr auto kHandlers = [] {
    std::array<HandlerEntry, 45> table = { {
        { 0x1001, &Call<CRZMessengerReplyEvent, &CRZEventHandler::OnMessengerReplyEvent> },
        { 0x1002, &Call<CRZMsgConnectionClosedEvent, &CRZEventHandler::OnMsgConnectionClosedEvent> },
        { 0x1003, &Call<CRZRefreshEvent, &CRZEventHandler::OnRefreshEvent> },
        { 0x1004, &Call<CRZSpecialEvent, &CRZEventHandler::OnSpecialEvent> },
        { 0x1005, &Call<CRZRequestNewFriendEvent, &CRZEventHandler::OnRequestNewFriendEvent> },
        { 0x1006, &Call<CRZServerMessageEvent, &CRZEventHandler::OnServerMessageEvent> },
        { 0x1007, &Call<CRZCustomMessageEvent, &CRZEventHandler::OnCustomMessageEvent> },
        { 0x1008, &Call<CRZNoteInstantMsgEvent, &CRZEventHandler::OnNoteInstantMsgEvent> },
        { 0x1009, &Call<CRZRefreshMessageEvent, &CRZEventHandler::OnRefreshMessageEvent> },
        { 0x100A, &Call<CRZFindUserReplyEvent, &CRZEventHandler::OnFindUserReplyEvent> },
        { 0x100B, &Call<CRZInviteVirtualUserEvent, &CRZEventHandler::OnInviteVirtualUserEvent> },
        { 0x100C, &Call<CRZUserInfoEvent, &CRZEventHandler::OnUserInfoEvent> },
        { 0x1010, &Call<CRZFriendInfoChangedEvent, &CRZEventHandler::OnFriendInfoChangedEvent> },
        { 0x1011, &Call<CRZNotifyEvent, &CRZEventHandler::OnNotifyEvent> },
        { 0x1012, &Call<CRZGuildOnlineInfoExEvent, &CRZEventHandler::OnGuildOnlineInfoExEvent> },
        { 0x1013, &Call<CRZGuildChatMessageEvent, &CRZEventHandler::OnGuildChatMessageEvent> },
        { 0x1014, &Call<CRZCustomNotifyEvent, &CRZEventHandler::OnCustomNotifyEvent> },
        { 0x1016, &Call<CRZNoteInfoEvent, &CRZEventHandler::OnNoteInfoEvent> },
        { 0x1017, &Call<CRZAuthConnectionClosedEvent, &CRZEventHandler::OnAuthConnectionClosedEvent> },
        { 0x1018,
            &Call<CRZAuthSecondaryConnectionClosedEvent, &CRZEventHandler::OnAuthSecondaryConnectionClosedEvent> },
        { 0x9003, &Call<CRZCRChatRoomErrorEvent, &CRZEventHandler::OnCRChatRoomErrorEvent> },
        { 0x9004, &Call<CRZCRChatRoomMemberEvent, &CRZEventHandler::OnCRChatRoomMemberEvent> },
        { 0x9006, &Call<CRZCRChatRoomMessageReceivedEvent, &CRZEventHandler::OnCRChatRoomMessageReceivedEvent> },
        { 0x9007, &Call<CRZCRChatRoomCreatedExEvent, &CRZEventHandler::OnCRChatRoomCreatedExEvent> },
        { 0x9008, &Call<CRZCRChatRoomEstablishedExEvent, &CRZEventHandler::OnCRChatRoomEstablishedExEvent> },
        { 0x9009, &Call<CRZCRChatRoomInfoExEvent, &CRZEventHandler::OnCRChatRoomInfoExEvent> },
        { 0xA001, &Call<CRZGSSessionCreatedEvent, &CRZEventHandler::OnGSSessionCreatedEvent> },
        { 0xA002, &Call<CRZGSSessionEstablishedEvent, &CRZEventHandler::OnGSSessionEstablishedEvent> },
        { 0xA003, &Call<CRZGSSessionFailedEvent, &CRZEventHandler::OnGSSessionFailedEvent> },
        { 0xA004, &Call<CRZGSSessionClosedEvent, &CRZEventHandler::OnGSSessionClosedEvent> },
        { 0xA005, &Call<CRZGSSessionInfoChangedEvent, &CRZEventHandler::OnGSSessionInfoChangedEvent> },
        { 0xA006, &Call<CRZGSNewMemberJoinedEvent, &CRZEventHandler::OnGSNewMemberJoinedEvent> },
        { 0xA007, &Call<CRZGSMemberLeavedEvent, &CRZEventHandler::OnGSMemberLeavedEvent> },
        { 0xA008, &Call<CRZGSMemberInfoChangedEvent, &CRZEventHandler::OnGSMemberInfoChangedEvent> },
        { 0xA101, &Call<CRZCSChatMessageReceivedEvent, &CRZEventHandler::OnCSChatMessageReceivedEvent> },
        { 0xA201, &Call<CRZFUSFileUploadEventReceivedEvent, &CRZEventHandler::OnFUSFileUploadEventReceivedEvent> },
        { 0xA301,
            &Call<CRZFDSFileDownloadEventReceivedEvent, &CRZEventHandler::OnFDSFileDownloadEventReceivedEvent> },
        { 0xA401, &Call<CRZWSWhiteBoardMsgReceivedEvent, &CRZEventHandler::OnWSWhiteBoardMsgReceivedEvent> },
        { 0xA402, &Call<CRZWSWhiteBoardAckReceivedEvent, &CRZEventHandler::OnWSWhiteBoardAckReceivedEvent> },
        { 0xB001, &Call<CRZAttendanceEventEvent, &CRZEventHandler::OnAttendanceEventEvent> },
        { 0xD001, &Call<CRZLogReportSyncEvent, &CRZEventHandler::OnLogReportSyncEvent> },
        { 0xE001, &Call<CRZP2PLoginReplyEvent, &CRZEventHandler::OnP2PLoginReplyEvent> },
        { 0xE002, &Call<CRZP2PSendDataReplyEvent, &CRZEventHandler::OnP2PSendDataReplyEvent> },
        { 0xE003, &Call<CRZP2PMessageEvent, &CRZEventHandler::OnP2PMessageEvent> },
        { 0xE004, &Call<CRZP2PConnectionClosedEvent, &CRZEventHandler::OnP2PConnectionClosedEvent> },
    } };
    return table;
}();
static_assert(std::is_sorted(kHandlers.begin(), kHandlers.end(),
                             [](const HandlerEntry& a, const HandlerEntry& b) { return a.code < b.code; }));

const HandlerEntry* FindHandler(uint32_t code)
{
    const auto it = std::lower_bound(kHandlers.begin(), kHandlers.end(), code,
                                     [](const HandlerEntry& entry, uint32_t c) { return entry.code < c; });
    return it != kHandlers.end() && it->code == code ? &*it : nullptr;
}

// Keeps the client's caches current before any handler sees the event.
void UpdateCaches(CRZEvent& event)
{
    CRZClient& client = CRZClient::GetInstance();
    CRZUserDetailRecord scratch;
    switch (event.GetCode()) {
    case CRZRefreshEvent::kCode:
        if (static_cast<CRZRefreshEvent&>(event).m_refreshKind == 1)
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
    case CRZAuthConnectionClosedEvent::kCode:
        client.ResetCaches();
        break;
    default:
        break;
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
