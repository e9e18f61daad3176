#include "protocol/note_requests.h"

#include "protocol/families.h"

CRZSendNoteMsgFunc::CRZSendNoteMsgFunc(uint32_t type, uint32_t subType, uint32_t senderLow, uint32_t senderHigh,
    const char16_t* receivers, const char16_t* text, const char16_t* linkText, const char16_t* sessionValue,
    uint32_t flag)
    : CRZFunc(kCode)
    , m_flag(flag)
{
    m_note.m_type = type;
    m_note.m_subType = subType;
    m_note.m_senderSerialLow = senderLow;
    m_note.m_senderSerialHigh = senderHigh;
    RZCopyWide(m_note.m_receivers, receivers);
    RZCopyWide(m_note.m_noteText, text);
    RZCopyWide(m_note.m_linkText, linkText);
    RZCopyWide(m_note.m_sessionValue, sessionValue);
}

void CRZSendNoteMsgFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U8(m_flag);
        ar.Record(m_note);
    }
}

void CRZProcessNoteFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U8(m_operation);
        ar.U32(m_noteSerial);
    }
}

void CRZSendNoteInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U8(m_flag);
        ar.Record(m_note);
    }
}

void CRZSendAccuseNoteMsgFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_report);
}

std::unique_ptr<CRZFunc> CreateNoteFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGetNoteBoxFunc, CRZSendNoteMsgFunc, CRZProcessNoteFunc, CRZSendNoteInfoFunc,
        CRZGetNoteBox2Func, CRZSendAccuseNoteMsgFunc>(code);
}
