#include "protocol/event.h"

#include "protocol/families.h"

#include <algorithm>
#include <iterator>

void CRZEvent::Transfer(CRZArchive&)
{
    // The base body is empty: the code and the other words never travel.
}

namespace {

// Every event code with its class and the family that builds it. No class is built for
// the rejected-user list change and the loss of the secondary authentication connection.
constexpr RZEventCodeEntry kEventCodes[] = {
    { 0x1001, u"CRZMessengerReplyEvent", CreateMessengerEvent },
    { 0x1002, u"CRZMsgConnectionClosedEvent", CreateMessengerEvent },
    { 0x1003, u"CRZRefreshEvent", CreateMessengerEvent },
    { 0x1004, u"CRZSpecialEvent", CreateMessengerEvent },
    { 0x1005, u"CRZRequestNewFriendEvent", CreateMessengerEvent },
    { 0x1006, u"CRZServerMessageEvent", CreateMessengerEvent },
    { 0x1007, u"CRZCustomMessageEvent", CreateMessengerEvent },
    { 0x1008, u"CRZNoteInstantMsgEvent", CreateMessengerEvent },
    { 0x1009, u"CRZRefreshMessageEvent", CreateMessengerEvent },
    { 0x100A, u"CRZFindUserReplyEvent", CreateMessengerEvent },
    { 0x100B, u"CRZInviteVirtualUserEvent", CreateMessengerEvent },
    { 0x100C, u"CRZUserInfoEvent", CreateMessengerEvent },
    { 0x100D, u"CRZGuildOnlineInfoEvent", CreateMessengerEvent },
    { 0x100E, u"CRZRealFriendInfoChangedEvent", CreateMessengerEvent },
    { 0x100F, u"CRZVirtualFriendInfoChangedEvent", CreateMessengerEvent },
    { 0x1010, u"CRZFriendInfoChangedEvent", CreateMessengerEvent },
    { 0x1011, u"CRZNotifyEvent", CreateMessengerEvent },
    { 0x1012, u"CRZGuildOnlineInfoExEvent", CreateMessengerEvent },
    { 0x1013, u"CRZGuildChatMessageEvent", CreateMessengerEvent },
    { 0x1014, u"CRZCustomNotifyEvent", CreateMessengerEvent },
    { 0x1015, u"CRZRejectedUserListChangedEvent", nullptr },
    { 0x1016, u"CRZNoteInfoEvent", CreateMessengerEvent },
    { 0x1017, u"CRZAuthConnectionClosedEvent", CreateMessengerEvent },
    { 0x1018, u"CRZAuthSecondaryConnectionClosedEvent", nullptr },
    { 0x9001, u"CRZCRChatRoomCreatedEvent", CreateChatRoomEvent },
    { 0x9002, u"CRZCRChatRoomEstablishedEvent", CreateChatRoomEvent },
    { 0x9003, u"CRZCRChatRoomErrorEvent", CreateChatRoomEvent },
    { 0x9004, u"CRZCRChatRoomMemberEvent", CreateChatRoomEvent },
    { 0x9005, u"CRZCRChatRoomInfoEvent", CreateChatRoomEvent },
    { 0x9006, u"CRZCRChatRoomMessageReceivedEvent", CreateChatRoomEvent },
    { 0x9007, u"CRZCRChatRoomCreatedExEvent", CreateChatRoomEvent },
    { 0x9008, u"CRZCRChatRoomEstablishedExEvent", CreateChatRoomEvent },
    { 0x9009, u"CRZCRChatRoomInfoExEvent", CreateChatRoomEvent },
    { 0xA001, u"CRZGSSessionCreatedEvent", CreateGameSessionEvent },
    { 0xA002, u"CRZGSSessionEstablishedEvent", CreateGameSessionEvent },
    { 0xA003, u"CRZGSSessionFailedEvent", CreateGameSessionEvent },
    { 0xA004, u"CRZGSSessionClosedEvent", CreateGameSessionEvent },
    { 0xA005, u"CRZGSSessionInfoChangedEvent", CreateGameSessionEvent },
    { 0xA006, u"CRZGSNewMemberJoinedEvent", CreateGameSessionEvent },
    { 0xA007, u"CRZGSMemberLeavedEvent", CreateGameSessionEvent },
    { 0xA008, u"CRZGSMemberInfoChangedEvent", CreateGameSessionEvent },
    { 0xA009, u"CRZGSSessionInfoEvent", CreateGameSessionEvent },
    { 0xA00A, u"CRZGSInviteRejectedEvent", CreateGameSessionEvent },
    { 0xA101, u"CRZCSChatMessageReceivedEvent", CreateChatSessionEvent },
    { 0xA102, u"CRZCSMultiChatCreatedEvent", CreateChatSessionEvent },
    { 0xA201, u"CRZFUSFileUploadEventReceivedEvent", CreateChatSessionEvent },
    { 0xA301, u"CRZFDSFileDownloadEventReceivedEvent", CreateChatSessionEvent },
    { 0xA401, u"CRZWSWhiteBoardMsgReceivedEvent", CreateChatSessionEvent },
    { 0xA402, u"CRZWSWhiteBoardAckReceivedEvent", CreateChatSessionEvent },
    { 0xA403, u"CRZWSAssocSerialKeyEvent", CreateChatSessionEvent },
    { 0xB001, u"CRZAttendanceEventEvent", CreateGameLogEvent },
    { 0xC001, u"CRZChannelErrorEvent", CreateChannelEvent },
    { 0xC002, u"CRZChannelCreatedEvent", CreateChannelEvent },
    { 0xC003, u"CRZChannelEstablishedEvent", CreateChannelEvent },
    { 0xC004, u"CRZChannelInfoEvent", CreateChannelEvent },
    { 0xC005, u"CRZChannelMemberInfoEvent", CreateChannelEvent },
    { 0xC006, u"CRZChannelMemberInfoListEvent", CreateChannelEvent },
    { 0xC007, u"CRZChannelMessageEvent", CreateChannelEvent },
    { 0xD001, u"CRZLogReportSyncEvent", CreateGameLogEvent },
    { 0xE001, u"CRZP2PLoginReplyEvent", CreateP2PEvent },
    { 0xE002, u"CRZP2PSendDataReplyEvent", CreateP2PEvent },
    { 0xE003, u"CRZP2PMessageEvent", CreateP2PEvent },
    { 0xE004, u"CRZP2PConnectionClosedEvent", CreateP2PEvent },
};

static_assert(std::size(kEventCodes) == 63);
static_assert(std::is_sorted(std::begin(kEventCodes), std::end(kEventCodes),
    [](const RZEventCodeEntry& a, const RZEventCodeEntry& b) { return a.code < b.code; }));

} // namespace

std::span<const RZEventCodeEntry> RZEventCodes()
{
    return kEventCodes;
}

std::unique_ptr<CRZEvent> CreateEventByCode(RZEventCode code)
{
    const RZEventCodeEntry* entry = RZFindCode(std::span<const RZEventCodeEntry>(kEventCodes), code);
    if (!entry || !entry->create)
        return nullptr;
    return entry->create(code);
}
