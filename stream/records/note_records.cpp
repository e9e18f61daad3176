#include "stream/records/note_records.h"

void RZTransferNoteTime(CRZArchive& ar, RZSystemTime& time)
{
    ar.U16(time.year);
    ar.U8(time.month);
    ar.U8(time.day);
    ar.U8(time.hour);
    ar.U8(time.minute);
    ar.U8(time.second);
}

CRZNoteInfoRecord::CRZNoteInfoRecord(const CRZNoteInfo2Record& list)
    : CRZNoteInfoRecord()
{
    m_noteSerial = list.m_noteSerial;
    m_type = list.m_type;
    m_subType = list.m_subType;
    m_senderSerialLow = list.m_sender.m_serial.GetLow();
    m_senderSerialHigh = list.m_sender.m_serial.GetHigh();
    m_read = list.m_read;
    m_noteTime = list.m_noteTime;
    // Each piece (a separator or a name) goes in only while the text stays below the
    // capacity; the first that would reach it ends the join.
    size_t position = 0;
    m_receivers[0] = 0;
    for (size_t i = 0; i < list.m_receivers.size(); ++i) {
        if (i > 0 && !RZAppendWide(m_receivers, std::size(m_receivers), u";", position))
            break;
        if (!RZAppendWide(m_receivers, std::size(m_receivers), list.m_receivers[i].m_nickname, position))
            break;
    }
    RZCopyWide(m_senderLoginId, list.m_sender.m_loginId);
    RZCopyWide(m_senderNickname, list.m_sender.m_nickname);
    RZCopyWide(m_noteText, list.m_noteText);
    RZCopyWide(m_linkText, list.m_linkText);
    RZCopyWide(m_sessionValue, list.m_sessionValue);
}

void CRZNoteInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_noteSerial);
    ar.U32(m_type);
    ar.U32(m_subType);
    ar.U32(m_senderSerialLow);
    ar.U32(m_senderSerialHigh);
    ar.U8(m_read);
    RZTransferNoteTime(ar, m_noteTime);
    ar.Text(m_receivers);
    ar.Text(m_senderLoginId);
    ar.Text(m_senderNickname);
    ar.Text(m_noteText);
    ar.Text(m_linkText);
    ar.Text(m_sessionValue);
    ar.Record(m_extension);
}

CRZNoteInfo2Record::CRZNoteInfo2Record(const CRZNoteInfoRecord& flat)
    : CRZNoteInfo2Record()
{
    *this = flat;
}

CRZNoteInfo2Record& CRZNoteInfo2Record::operator=(const CRZNoteInfoRecord& flat)
{
    m_noteSerial = flat.m_noteSerial;
    m_type = flat.m_type;
    m_subType = flat.m_subType;
    m_noteTime = flat.m_noteTime;
    m_read = 0;
    m_sentByte = 0;
    RZCopyWide(m_noteText, flat.m_noteText);
    RZCopyWide(m_linkText, flat.m_linkText);
    RZCopyWide(m_sessionValue, flat.m_sessionValue);
    RZCopyWide(m_sender.m_loginId, flat.m_senderLoginId);
    RZCopyWide(m_sender.m_nickname, flat.m_senderNickname);
    m_sender.m_serial = CRZSerial64(flat.m_senderSerialHigh, flat.m_senderSerialLow);
    ParseUserRefList(flat.m_receivers, m_receivers, flat.m_senderSerialLow);
    return *this;
}

void CRZNoteInfo2Record::Transfer(CRZArchive& ar)
{
    ar.U32(m_noteSerial);
    ar.U32(m_type);
    ar.U32(m_subType);
    RZTransferNoteTime(ar, m_noteTime);
    ar.U8(m_read);
    ar.U8(m_sentByte);
    ar.Text(m_noteText);
    ar.Text(m_linkText);
    ar.Text(m_sessionValue);
    ar.Record(m_sender);
    ar.List(m_receivers);
}

void CRZNoteInfo2Record::SetReceiver(const CRZUserRefRecord& receiver)
{
    if (m_receivers.empty())
        m_receivers.push_back(receiver);
    else
        m_receivers.front() = receiver;
}

void CRZNoteExRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_noteWord);
    ar.Text(m_longText);
}

void CRZReportRecord::Transfer(CRZArchive& ar)
{
    ar.U8(m_reportKind);
    ar.U8(m_reasonCode);
    ar.U32(m_reportWord1);
    ar.U32(m_reportWord2);
    ar.Text(m_reportedName);
    ar.Text(m_reasonText);
    ar.Text(m_evidenceText);
    ar.U32(m_noteSerial);
    ar.Text(m_reporterName);
}

CRZServerMessageRecord::CRZServerMessageRecord(uint32_t word, const char16_t* text)
    : CRZServerMessageRecord()
{
    m_messageWord = word;
    RZCopyWide(m_messageText, text);
}

void CRZServerMessageRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_messageWord);
    ar.Text(m_messageText);
}

void CRZCustomNotifyRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_kind);
    ar.U64(m_notifyId1);
    ar.U32(m_gameCode);
    ar.U32(m_notifyWord3);
    ar.U64(m_notifyId2);
    ar.U32(m_notifyWord4);
    ar.U32(m_notifyWord5);
    ar.Text(m_senderId);
    ar.Text(m_shortText2);
    ar.Text(m_notifyText);
    ar.Date(m_notifyDate);
    ar.U32(m_notifyWord6);
}
