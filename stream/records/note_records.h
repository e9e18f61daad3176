#pragma once

// Notes (memos) in their flat and list forms, long note texts, reports, server messages
// and custom notifications.

#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

class CRZNoteInfo2Record;

// Year as u16, then month, day, hour, minute and second as bytes; the day of week and
// the milliseconds are memory only.
void RZTransferNoteTime(CRZArchive& ar, RZSystemTime& time);

// 'ni': one note in the flat form, its receivers as one ';'-separated text.
class CRZNoteInfoRecord : public CRZSerializable {
public:
    CRZNoteInfoRecord()
        : CRZSerializable(RZTag('n', 'i'))
    {
    }
    // From a list note: the receivers' nicknames joined with ';' for as long as the
    // text stays below 1024 characters.
    explicit CRZNoteInfoRecord(const CRZNoteInfo2Record& list);
    void Transfer(CRZArchive& ar) override;

    uint32_t m_noteSerial { 0 };
    uint32_t m_type { 0 }; // RZNoteType
    uint32_t m_subType { 0 }; // meaningful for type 7
    uint32_t m_senderSerialLow { 0 };
    uint32_t m_senderSerialHigh { 0 };
    uint32_t m_read { 0 };
    RZSystemTime m_noteTime;
    char16_t m_receivers[1024] {};
    char16_t m_senderLoginId[32] {};
    char16_t m_senderNickname[32] {};
    char16_t m_noteText[2048] {};
    char16_t m_linkText[256] {}; // a guild note's home address; an invitation's arguments
    char16_t m_sessionValue[256] {}; // a game invitation's
    CRZExtraInfo2Record m_extension;
};

// 'n2': one note in the list form: sender and receivers as user references.
class CRZNoteInfo2Record : public CRZSerializable {
public:
    CRZNoteInfo2Record()
        : CRZSerializable(RZTag('n', '2'))
    {
    }
    CRZNoteInfo2Record(const CRZNoteInfo2Record&) = default;
    CRZNoteInfo2Record& operator=(const CRZNoteInfo2Record&) = default;
    // From a flat note: the receivers are parsed from its text (ParseUserRefList) with the
    // sender serial's low word; note byte 1 and the sent byte become 0.
    explicit CRZNoteInfo2Record(const CRZNoteInfoRecord& flat);
    CRZNoteInfo2Record& operator=(const CRZNoteInfoRecord& flat);
    void Transfer(CRZArchive& ar) override;

    CRZUserRefRecord* GetSender() { return &m_sender; }
    // Replaces the first receiver, or appends when there is none.
    void SetReceiver(const CRZUserRefRecord& receiver);

    uint32_t m_noteSerial { 0 };
    uint32_t m_type { 0 }; // RZNoteType
    uint32_t m_subType { 0 }; // meaningful for type 7
    RZSystemTime m_noteTime;
    uint32_t m_read { 0 }; // also set by the note box on every note of its saved box
    uint32_t m_sentByte { 0 }; // 1 for a note the user sent, 0 for one received
    char16_t m_noteText[2048] {};
    char16_t m_linkText[256] {}; // a guild note's home address; an invitation's arguments
    char16_t m_sessionValue[256] {}; // a game invitation's
    CRZUserRefRecord m_sender;
    std::vector<CRZUserRefRecord> m_receivers;
};

// 'ne': a long note text with one word.
class CRZNoteExRecord : public CRZSerializable {
public:
    CRZNoteExRecord()
        : CRZSerializable(RZTag('n', 'e'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_noteWord { 0 };
    char16_t m_longText[32768] {};
};

// 'ri': a report (accusation) note. Shares its tag with the chat-room information record.
class CRZReportRecord : public CRZSerializable {
public:
    CRZReportRecord()
        : CRZSerializable(RZTag('r', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_reportKind { 0 };
    uint32_t m_reasonCode { 0 }; // 1, 11, 16, or 255 with a typed reason
    uint32_t m_reportWord1 { 0 };
    uint32_t m_reportWord2 { 0 };
    char16_t m_reportedName[32] {};
    char16_t m_reasonText[4000] {};
    char16_t m_evidenceText[20000] {};
    uint32_t m_noteSerial { 0 }; // of the note reported
    char16_t m_reporterName[32] {};
};

// 'md': a server or custom message; the word is the message's type.
class CRZServerMessageRecord : public CRZSerializable {
public:
    CRZServerMessageRecord()
        : CRZSerializable(RZTag('m', 'd'))
    {
    }
    CRZServerMessageRecord(uint32_t word, const char16_t* text);
    void Transfer(CRZArchive& ar) override;

    uint32_t m_messageWord { 0 };
    char16_t m_messageText[4096] {};
};

// 'cn': a custom notification.
class CRZCustomNotifyRecord : public CRZSerializable {
public:
    CRZCustomNotifyRecord()
        : CRZSerializable(RZTag('c', 'n'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 };
    uint64_t m_notifyId1 { 0 };
    uint32_t m_gameCode { 0 };
    uint32_t m_notifyWord3 { 0 };
    uint64_t m_notifyId2 { 0 };
    uint32_t m_notifyWord4 { 0 };
    uint32_t m_notifyWord5 { 0 };
    char16_t m_senderId[32] {};
    char16_t m_shortText2[32] {};
    char16_t m_notifyText[256] {};
    RZSystemTime m_notifyDate; // year, month and day travel
    uint32_t m_notifyWord6 { 0 };
};
