#include "stream/records/chat_room_records.h"

namespace {

// The fields that the fixed and the extended form hold under the same names.
template <class To, class From> void CopySharedFields(To& to, const From& from)
{
    to.m_roomWord1 = from.m_roomWord1;
    to.m_roomWord3 = from.m_roomWord3;
    RZCopyWide(to.m_roomName, from.m_roomName);
    RZCopyWide(to.m_longText, from.m_longText);
    RZCopyWide(to.m_password, from.m_password);
    to.m_roomWord4 = from.m_roomWord4;
    to.m_roomWord5 = from.m_roomWord5;
    to.m_roomWord6 = from.m_roomWord6;
    to.m_roomValue = from.m_roomValue;
    to.m_state = from.m_state;
    to.m_roomWord8 = from.m_roomWord8;
}

} // namespace

CRZChatRoomEntryRecord::CRZChatRoomEntryRecord(uint8_t kind, const char16_t* text)
    : CRZChatRoomEntryRecord()
{
    m_kind = kind;
    RZCopyWide(m_text, text);
}

void CRZChatRoomEntryRecord::Transfer(CRZArchive& ar)
{
    ar.U8(m_kind);
    ar.Text(m_text);
}

void CRZChatRoomInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_roomWord1);
    ar.U32(m_roomSerialLow);
    ar.U32(m_roomWord3);
    ar.Text(m_roomName);
    ar.Text(m_longText);
    ar.U32(m_roomWord4);
    ar.U32(m_roomWord5);
    ar.U32(m_roomWord6);
    ar.Text(m_password);
    ar.U64(m_roomValue);
    // Words 7 and 8 travel in front of the room texts, unlike their place in memory.
    ar.U32(m_state);
    ar.U32(m_roomWord8);
    for (auto& text : m_roomTexts)
        ar.Text(text);
}

void CRZChatRoomInfoRecord::FillFrom(const CRZChatRoomInfoExRecord& room)
{
    CopySharedFields(*this, room);
    m_roomSerialLow = room.m_roomSerial.GetLow();
    m_memoryWord = room.m_gameCode;
    for (const CRZChatRoomEntryRecord& entry : room.m_entries) {
        if (entry.m_kind >= 1 && entry.m_kind <= kRoomTexts)
            RZCopyWide(m_roomTexts[entry.m_kind - 1], entry.m_text);
    }
}

CRZChatRoomInfoExRecord::CRZChatRoomInfoExRecord(const CRZChatRoomInfoRecord& room)
    : CRZChatRoomInfoExRecord()
{
    CopySharedFields(*this, room);
    m_roomSerial = CRZSerial64(0, room.m_roomSerialLow);
    m_gameCode = room.m_memoryWord;
    for (int kind = 1; kind <= CRZChatRoomInfoRecord::kRoomTexts; ++kind)
        m_entries.emplace_back(static_cast<uint8_t>(kind), room.m_roomTexts[kind - 1]);
}

void CRZChatRoomInfoExRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_roomWord1);
    ar.U64(m_roomSerial);
    ar.U32(m_roomWord3);
    ar.U32(m_gameCode);
    ar.Text(m_roomName);
    ar.Text(m_longText);
    ar.U32(m_roomWord4);
    ar.U32(m_roomWord5);
    ar.U32(m_roomWord6);
    ar.Text(m_password);
    ar.U64(m_roomValue);
    ar.U32(m_state);
    ar.U32(m_roomWord8);
    ar.List(m_entries);
}

void CRZChatRoomMemberListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_members);
}
