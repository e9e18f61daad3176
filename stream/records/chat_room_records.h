#pragma once

// Chat rooms: one room in the fixed form (five room texts of their own) and in the
// extended form (the room texts travel as a list of kinded entries), one such entry, and
// the member list of a room.

#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

class CRZChannelInfo2Record;
class CRZChatRoomInfoExRecord;

// 'me': one room text with its kind; kinds 1 to 5 name room texts 1 to 5.
class CRZChatRoomEntryRecord : public CRZSerializable {
public:
    CRZChatRoomEntryRecord()
        : CRZSerializable(RZTag('m', 'e'))
    {
    }
    CRZChatRoomEntryRecord(uint8_t kind, const char16_t* text);
    void Transfer(CRZArchive& ar) override;

    uint8_t m_kind { 0 };
    char16_t m_text[64] {};
};

// 'ri': one chat room, fixed form. Shares its tag with the report record; a reader always
// knows which of the two it expects.
class CRZChatRoomInfoRecord : public CRZSerializable {
public:
    static constexpr int kRoomTexts = 5;

    CRZChatRoomInfoRecord()
        : CRZSerializable(RZTag('r', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    // Takes every field of the extended form; entries of kinds 1 to 5 set the room texts
    // (a later entry of a kind wins), others are skipped, and a room text without an
    // entry keeps its value.
    void FillFrom(const CRZChatRoomInfoExRecord& room);

    uint32_t m_roomWord1 { 0 };
    uint32_t m_roomSerialLow { 0 };
    uint32_t m_roomWord3 { 0 };
    uint32_t m_memoryWord { 0 }; // never travels in this form (word 3b of the extended form)
    char16_t m_roomName[64] {};
    char16_t m_longText[1024] {};
    uint32_t m_roomWord4 { 0 };
    uint32_t m_roomWord5 { 0 };
    uint32_t m_roomWord6 { 0 };
    char16_t m_password[64] {};
    uint64_t m_roomValue { 0 };
    char16_t m_roomTexts[kRoomTexts][64] {};
    uint32_t m_state { 0 };
    uint32_t m_roomWord8 { 0 };
};

// 're': one chat room, extended form.
class CRZChatRoomInfoExRecord : public CRZSerializable {
public:
    CRZChatRoomInfoExRecord()
        : CRZSerializable(RZTag('r', 'e'))
    {
    }
    // The fixed form's fields, the serial's high half 0, and one entry for each of the
    // five room texts (kinds 1 to 5, empty texts included).
    explicit CRZChatRoomInfoExRecord(const CRZChatRoomInfoRecord& room);
    // A room seen through its channel (defined with the channel records).
    explicit CRZChatRoomInfoExRecord(const CRZChannelInfo2Record& channel);
    void FillFrom(const CRZChannelInfo2Record& channel);
    void Transfer(CRZArchive& ar) override;

    uint32_t m_roomWord1 { 0 };
    CRZSerial64 m_roomSerial;
    uint32_t m_roomWord3 { 0 };
    uint32_t m_gameCode { 0 };
    char16_t m_roomName[64] {};
    char16_t m_longText[1024] {};
    uint32_t m_roomWord4 { 0 };
    uint32_t m_roomWord5 { 0 };
    uint32_t m_roomWord6 { 0 };
    char16_t m_password[64] {};
    uint64_t m_roomValue { 0 };
    std::vector<CRZChatRoomEntryRecord> m_entries;
    uint32_t m_state { 0 }; // 2 open
    uint32_t m_roomWord8 { 0 };
};

// 'ma': the members of a chat room.
class CRZChatRoomMemberListRecord : public CRZSerializable {
public:
    CRZChatRoomMemberListRecord()
        : CRZSerializable(RZTag('m', 'a'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZChatRoomMemberRecord> m_members;
};
