#include "stream/records/chat_room_records.h"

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
    ar.U32(m_roomWord2);
    ar.U32(m_roomWord3);
    ar.Text(m_shortText1);
    ar.Text(m_longText);
    ar.U32(m_roomWord4);
    ar.U32(m_roomWord5);
    ar.U32(m_roomWord6);
    ar.Text(m_password);
    ar.U64(m_roomValue);
    // Words 7 and 8 travel in front of the room texts, unlike their place in memory.
    ar.U32(m_roomWord7);
    ar.U32(m_roomWord8);
    for (auto& text : m_roomTexts)
        ar.Text(text);
}

void CRZChatRoomInfoRecord::FillFrom(const CRZChatRoomInfoExRecord& room)
{
    m_roomWord1 = room.m_roomWord1;
    m_roomWord2 = room.m_roomSerial.GetLow();
    m_roomWord3 = room.m_roomWord3;
    m_memoryWord = room.m_roomWord3b;
    RZCopyWide(m_shortText1, room.m_shortText1);
    RZCopyWide(m_longText, room.m_longText);
    RZCopyWide(m_password, room.m_password);
    m_roomWord4 = room.m_roomWord4;
    m_roomWord5 = room.m_roomWord5;
    m_roomWord6 = room.m_roomWord6;
    m_roomValue = room.m_roomValue;
    m_roomWord7 = room.m_roomWord7;
    m_roomWord8 = room.m_roomWord8;
    for (const CRZChatRoomEntryRecord& entry : room.m_entries) {
        if (entry.m_kind >= 1 && entry.m_kind <= kRoomTexts)
            RZCopyWide(m_roomTexts[entry.m_kind - 1], entry.m_text);
    }
}

CRZChatRoomInfoExRecord::CRZChatRoomInfoExRecord(const CRZChatRoomInfoRecord& room)
    : CRZChatRoomInfoExRecord()
{
    m_roomWord1 = room.m_roomWord1;
    m_roomSerial = CRZSerial64(0, room.m_roomWord2);
    m_roomWord3 = room.m_roomWord3;
    m_roomWord3b = room.m_memoryWord;
    RZCopyWide(m_shortText1, room.m_shortText1);
    RZCopyWide(m_longText, room.m_longText);
    RZCopyWide(m_password, room.m_password);
    m_roomWord4 = room.m_roomWord4;
    m_roomWord5 = room.m_roomWord5;
    m_roomWord6 = room.m_roomWord6;
    m_roomValue = room.m_roomValue;
    m_roomWord7 = room.m_roomWord7;
    m_roomWord8 = room.m_roomWord8;
    for (int kind = 1; kind <= CRZChatRoomInfoRecord::kRoomTexts; ++kind)
        m_entries.emplace_back(static_cast<uint8_t>(kind), room.m_roomTexts[kind - 1]);
}

void CRZChatRoomInfoExRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_roomWord1);
    ar.U64(m_roomSerial);
    ar.U32(m_roomWord3);
    ar.U32(m_roomWord3b);
    ar.Text(m_shortText1);
    ar.Text(m_longText);
    ar.U32(m_roomWord4);
    ar.U32(m_roomWord5);
    ar.U32(m_roomWord6);
    ar.Text(m_password);
    ar.U64(m_roomValue);
    ar.U32(m_roomWord7);
    ar.U32(m_roomWord8);
    ar.List(m_entries);
}
