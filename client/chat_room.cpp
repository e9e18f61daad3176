#include "client/chat_room.h"

#include "client/event_handler.h"
#include "client/request_call.h"
#include "protocol/chat_room.h"

using rzclient::Call;

namespace {

// The member the core reports for this selector: the user's own entry of the room.
constexpr uint32_t kOwnMemberSelector = 2;

} // namespace

uint32_t CRZChatRoom::RegisterCallback(uint32_t window, uint32_t message)
{
    EnsureEventBufferDropHook();
    CRZCRRegisterCallbackFunc request(m_serialKey, window, message);
    return Call(request);
}

uint32_t CRZChatRoom::Close()
{
    CRZCRCloseFunc request(m_serialKey);
    return Call(request);
}

uint32_t CRZChatRoom::ChangeRoomInfo(const char16_t* title, const uint32_t* word1, const uint32_t* word2,
    const uint32_t* word3, const uint64_t* value, const char16_t* shortText)
{
    CRZCRChangeRoomInfoFunc request(m_serialKey, title, word1, word2, word3, shortText, value);
    return Call(request);
}

uint32_t CRZChatRoom::InviteUser(const char16_t* text1, const char16_t* text2)
{
    CRZCRInviteUserFunc request(m_serialKey, text1, text2);
    return Call(request);
}

uint32_t CRZChatRoom::BanUser(uint32_t serialLow, uint32_t serialHigh)
{
    CRZCRBanUserFunc request(m_serialKey, RZMake64(serialHigh, serialLow));
    return Call(request);
}

uint32_t CRZChatRoom::SendChatMessage(const uint64_t* words, const CRZChatMessageRecord& message)
{
    CRZCRSendChatMessageFunc request(m_serialKey, words, message);
    return Call(request);
}

int CRZChatRoom::GetMemberInfo(CRZChatRoomMemberRecord& member)
{
    CRZCRGetMemberInfoFunc request(m_serialKey, kOwnMemberSelector);
    if (!Call(request))
        return 0;
    member = request.m_member;
    return 1;
}

int CRZChatRoom::GetRoomInfoEx(CRZChatRoomInfoExRecord& room)
{
    CRZCRGetRoomInfoExFunc request(m_serialKey);
    if (!Call(request))
        return 0;
    m_roomInfo = request.m_room;
    room = m_roomInfo;
    return 1;
}

int CRZChatRoom::GetMemberList(std::vector<CRZChatRoomMemberRecord>& members)
{
    CRZCRGetMemberListFunc request(m_serialKey);
    if (!Call(request))
        return 0;
    members = request.m_members;
    return 1;
}
