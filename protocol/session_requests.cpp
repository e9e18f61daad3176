#include "protocol/session_requests.h"

#include "protocol/families.h"

namespace {

// The room fields that both create requests take, in their argument order.
template <class Room>
void FillCreatedRoom(Room& room, const char16_t* roomName, const char16_t* longText, uint32_t roomWord4,
    uint32_t roomWord5, uint32_t roomWord6, const char16_t* password)
{
    RZCopyWide(room.m_roomName, roomName);
    RZCopyWide(room.m_longText, longText);
    room.m_roomWord4 = roomWord4;
    room.m_roomWord5 = roomWord5;
    room.m_roomWord6 = roomWord6;
    RZCopyWide(room.m_password, password);
}

} // namespace

void CRZReplySessionRequestFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U64(m_id);
        ar.U32(m_word);
        ar.U8(m_value);
    }
}

CRZCreateChatRoomFunc::CRZCreateChatRoomFunc(uint32_t roomWord1, uint32_t roomSerialLow, const char16_t* roomName,
    const char16_t* longText, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6, const char16_t* password,
    const char16_t* address, uint16_t port)
    : CRZChatRoomEntryFunc(kCode, address, port)
{
    m_room.m_roomWord1 = roomWord1;
    m_room.m_roomSerialLow = roomSerialLow;
    FillCreatedRoom(m_room, roomName, longText, roomWord4, roomWord5, roomWord6, password);
}

CRZJoinToChatRoomFunc::CRZJoinToChatRoomFunc(
    uint32_t roomSerialLow, uint32_t roomWord3, const char16_t* password, const char16_t* address, uint16_t port)
    : CRZChatRoomEntryFunc(kCode, address, port)
{
    m_room.m_roomSerialLow = roomSerialLow;
    m_room.m_roomWord3 = roomWord3;
    RZCopyWide(m_room.m_password, password);
}

CRZCreateChatRoomExFunc::CRZCreateChatRoomExFunc(uint32_t roomWord1, uint32_t serialLow, uint32_t serialHigh,
    const char16_t* roomName, const char16_t* longText, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6,
    const char16_t* password, const char16_t* address, uint16_t port, uint32_t lastWord)
    : CRZChatRoomEntryFunc(kCode, address, port)
{
    m_room.m_roomWord1 = roomWord1;
    m_room.m_roomSerial = CRZSerial64(serialHigh, serialLow);
    FillCreatedRoom(m_room, roomName, longText, roomWord4, roomWord5, roomWord6, password);
    m_lastWord = lastWord;
}

CRZJoinToChatRoomExFunc::CRZJoinToChatRoomExFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t roomWord3,
    const char16_t* password, const char16_t* address, uint16_t port, uint32_t roomWord6, uint32_t lastWord)
    : CRZChatRoomEntryFunc(kCode, address, port)
{
    m_room.m_roomSerial = CRZSerial64(serialHigh, serialLow);
    m_room.m_roomWord3 = roomWord3;
    RZCopyWide(m_room.m_password, password);
    m_room.m_roomWord6 = roomWord6;
    m_lastWord = lastWord;
}

CRZRequestSessionToOtherFunc::CRZRequestSessionToOtherFunc(uint32_t kind, uint32_t word2, uint32_t gameCode,
    uint32_t gameWord, const char16_t* targetId, uint32_t word7, uint32_t lastWord)
    : CRZTwoWordReplyFunc(kCode)
    , m_kind(kind)
    , m_word2(word2)
    , m_gameCode(gameCode)
    , m_gameWord(gameWord)
    , m_word7(word7)
    , m_lastWord(lastWord)
{
    RZCopyWide(m_targetId, targetId);
}

CRZRequestSessionToOtherFunc::CRZRequestSessionToOtherFunc(uint32_t kind, uint32_t word2, uint32_t gameCode,
    uint32_t gameWord, const char16_t* targetId, uint32_t word7, const std::vector<CRZFilePathRecord>& files)
    : CRZRequestSessionToOtherFunc(kind, word2, gameCode, gameWord, targetId, word7, 0u)
{
    m_files = files;
}

void CRZRequestSessionToOtherFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        TransferReplyWords(ar);
        return;
    }
    ar.U32(m_kind);
    ar.U32(m_word2);
    ar.U32(m_word3);
    ar.U32(m_gameCode);
    ar.U32(m_gameWord);
    ar.Text(m_targetId);
    ar.U32(m_word7);
    ar.List(m_files);
    ar.U32(m_lastWord);
}

void CRZJoinChannelFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        TransferReplyWords(ar);
        return;
    }
    ar.U32(m_word1);
    ar.U32(m_word2);
    ar.Text(m_text1);
    ar.Text(m_text2);
    ar.U16(m_shortWord);
    ar.Record(m_channel);
    ar.Record(m_member);
    ar.U8(m_flag);
}

// No class is built for the multi-chat and whiteboard requests of the full-key form (the
// code list leaves them out).
std::unique_ptr<CRZFunc> CreateSessionFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZRequestChatSessionFunc, CRZRequestMultiChatSessionFunc,
        CRZRequestFileUploadSessionFunc, CRZRequestWBSessionFunc, CRZReplySessionRequestFunc, CRZCreateChatRoomFunc,
        CRZJoinToChatRoomFunc, CRZRequestSessionToOtherFunc, CRZCreateChatRoomExFunc, CRZJoinToChatRoomExFunc,
        CRZRequestChatSessionExFunc, CRZRequestFileUploadSessionExFunc, CRZCreateChannelFunc, CRZJoinChannelFunc>(code);
}
