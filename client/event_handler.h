#pragma once

#include <cstdint>
#include <memory>

class CRZEvent;
class CRZMessengerReplyEvent;
class CRZAuthConnectionClosedEvent;
class CRZAuthSecondaryConnectionClosedEvent;
class CRZMsgConnectionClosedEvent;
class CRZRefreshEvent;
class CRZSpecialEvent;
class CRZRequestNewFriendEvent;
class CRZServerMessageEvent;
class CRZCustomMessageEvent;
class CRZNoteInstantMsgEvent;
class CRZRefreshMessageEvent;
class CRZFindUserReplyEvent;
class CRZInviteVirtualUserEvent;
class CRZUserInfoEvent;
class CRZGuildOnlineInfoExEvent;
class CRZGuildChatMessageEvent;
class CRZFriendInfoChangedEvent;
class CRZNotifyEvent;
class CRZCustomNotifyEvent;
class CRZNoteInfoEvent;
class CRZAttendanceEventEvent;
class CRZLogReportSyncEvent;
class CRZCRChatRoomCreatedExEvent;
class CRZCRChatRoomEstablishedExEvent;
class CRZCRChatRoomErrorEvent;
class CRZCRChatRoomMemberEvent;
class CRZCRChatRoomInfoExEvent;
class CRZCRChatRoomMessageReceivedEvent;
class CRZGSSessionCreatedEvent;
class CRZGSSessionEstablishedEvent;
class CRZGSSessionFailedEvent;
class CRZGSSessionClosedEvent;
class CRZGSSessionInfoChangedEvent;
class CRZGSNewMemberJoinedEvent;
class CRZGSMemberLeavedEvent;
class CRZGSMemberInfoChangedEvent;
class CRZCSChatMessageReceivedEvent;
class CRZFUSFileUploadEventReceivedEvent;
class CRZFDSFileDownloadEventReceivedEvent;
class CRZWSWhiteBoardMsgReceivedEvent;
class CRZWSWhiteBoardAckReceivedEvent;
class CRZP2PLoginReplyEvent;
class CRZP2PSendDataReplyEvent;
class CRZP2PMessageEvent;
class CRZP2PConnectionClosedEvent;

// The message that carries a core event to a registered window: the event code in the
// first parameter, the core's event buffer in the second.
constexpr uint32_t WM_RZ_EVENT = 0x49D;

// Makes sure that a WM_RZ_EVENT never delivered (still queued when its window is
// destroyed or its thread ends) still gives its buffer back to the core. Idempotent;
// every event registration calls it.
void EnsureEventBufferDropHook();

// Builds the event of the code and reads it from the core's framed buffer. Null for a
// code without a class, and for a buffer whose frame or event block cannot be read: an
// unreadable buffer must not be handled as a default event.
std::unique_ptr<CRZEvent> DecodeEvent(uint32_t code, const void* buffer, size_t available);

// The interface of every window that receives core events: one handler per event class,
// each doing nothing unless the window overrides it.
class CRZEventHandler {
public:
    // Turns one WM_RZ_EVENT into a handler call: decodes the event, keeps the client's
    // caches current, dispatches, and gives the buffer back to the core, always, exactly
    // once. `available` bounds the frame when the caller knows the block's size. The
    // windows do not: the message carries the buffer alone, so the frame's own header is
    // its size. Every read stays within the length the header states, and a frame whose
    // end mark is not where the header puts it is refused.
    void HandleEventMessage(uint32_t code, const void* buffer, size_t available = kUnknownSize);
    static constexpr size_t kUnknownSize = static_cast<size_t>(-1);

    // Calls the handler for the event's code and marks the event handled; an event
    // without a handler is left alone.
    virtual void DispatchEvent(CRZEvent& event);

    virtual void OnMessengerReplyEvent(CRZMessengerReplyEvent&) { }
    virtual void OnAuthConnectionClosedEvent(CRZAuthConnectionClosedEvent&) { }
    virtual void OnAuthSecondaryConnectionClosedEvent(CRZAuthSecondaryConnectionClosedEvent&) { }
    virtual void OnMsgConnectionClosedEvent(CRZMsgConnectionClosedEvent&) { }
    virtual void OnRefreshEvent(CRZRefreshEvent&) { }
    virtual void OnSpecialEvent(CRZSpecialEvent&) { }
    virtual void OnRequestNewFriendEvent(CRZRequestNewFriendEvent&) { }
    virtual void OnServerMessageEvent(CRZServerMessageEvent&) { }
    virtual void OnCustomMessageEvent(CRZCustomMessageEvent&) { }
    virtual void OnNoteInstantMsgEvent(CRZNoteInstantMsgEvent&) { }
    virtual void OnRefreshMessageEvent(CRZRefreshMessageEvent&) { }
    virtual void OnFindUserReplyEvent(CRZFindUserReplyEvent&) { }
    virtual void OnInviteVirtualUserEvent(CRZInviteVirtualUserEvent&) { }
    virtual void OnUserInfoEvent(CRZUserInfoEvent&) { }
    virtual void OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent&) { }
    virtual void OnGuildChatMessageEvent(CRZGuildChatMessageEvent&) { }
    virtual void OnFriendInfoChangedEvent(CRZFriendInfoChangedEvent&) { }
    virtual void OnNotifyEvent(CRZNotifyEvent&) { }
    virtual void OnCustomNotifyEvent(CRZCustomNotifyEvent&) { }
    virtual void OnNoteInfoEvent(CRZNoteInfoEvent&) { }
    virtual void OnAttendanceEventEvent(CRZAttendanceEventEvent&) { }
    virtual void OnLogReportSyncEvent(CRZLogReportSyncEvent&) { }
    virtual void OnCRChatRoomCreatedExEvent(CRZCRChatRoomCreatedExEvent&) { }
    virtual void OnCRChatRoomEstablishedExEvent(CRZCRChatRoomEstablishedExEvent&) { }
    virtual void OnCRChatRoomErrorEvent(CRZCRChatRoomErrorEvent&) { }
    virtual void OnCRChatRoomMemberEvent(CRZCRChatRoomMemberEvent&) { }
    virtual void OnCRChatRoomInfoExEvent(CRZCRChatRoomInfoExEvent&) { }
    virtual void OnCRChatRoomMessageReceivedEvent(CRZCRChatRoomMessageReceivedEvent&) { }
    virtual void OnGSSessionCreatedEvent(CRZGSSessionCreatedEvent&) { }
    virtual void OnGSSessionEstablishedEvent(CRZGSSessionEstablishedEvent&) { }
    virtual void OnGSSessionFailedEvent(CRZGSSessionFailedEvent&) { }
    virtual void OnGSSessionClosedEvent(CRZGSSessionClosedEvent&) { }
    virtual void OnGSSessionInfoChangedEvent(CRZGSSessionInfoChangedEvent&) { }
    virtual void OnGSNewMemberJoinedEvent(CRZGSNewMemberJoinedEvent&) { }
    virtual void OnGSMemberLeavedEvent(CRZGSMemberLeavedEvent&) { }
    virtual void OnGSMemberInfoChangedEvent(CRZGSMemberInfoChangedEvent&) { }
    virtual void OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent&) { }
    virtual void OnFUSFileUploadEventReceivedEvent(CRZFUSFileUploadEventReceivedEvent&) { }
    virtual void OnFDSFileDownloadEventReceivedEvent(CRZFDSFileDownloadEventReceivedEvent&) { }
    virtual void OnWSWhiteBoardMsgReceivedEvent(CRZWSWhiteBoardMsgReceivedEvent&) { }
    virtual void OnWSWhiteBoardAckReceivedEvent(CRZWSWhiteBoardAckReceivedEvent&) { }
    virtual void OnP2PLoginReplyEvent(CRZP2PLoginReplyEvent&) { }
    virtual void OnP2PSendDataReplyEvent(CRZP2PSendDataReplyEvent&) { }
    virtual void OnP2PMessageEvent(CRZP2PMessageEvent&) { }
    virtual void OnP2PConnectionClosedEvent(CRZP2PConnectionClosedEvent&) { }

protected:
    ~CRZEventHandler() = default;
};

// The families of handlers the windows derive from. The intermediate classes hold no
// data; they exist so that a view names the family of events it receives.
class CRZMessengerEventHandler : public CRZEventHandler {
protected:
    ~CRZMessengerEventHandler() = default;
};

class CRZChatSessionEventHandler : public CRZEventHandler {
protected:
    ~CRZChatSessionEventHandler() = default;
};

class CRZChatRoomEventHandler : public CRZEventHandler {
protected:
    ~CRZChatRoomEventHandler() = default;
};
