#include "protocol/user_info_requests.h"

#include "protocol/families.h"

CRZGetUserInfoFunc::CRZGetUserInfoFunc(const char16_t* userId, uint32_t infoWord)
    : CRZFunc(kCode)
    , m_infoWord(infoWord)
{
    RZCopyWide(m_userId, userId);
}

void CRZGetUserInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_userId);
        ar.U32(m_infoWord);
    }
}

void CRZFindUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_query);
    else
        ar.U32(m_searchReplyWord);
}

void CRZGetFindUserResultFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_searchWord);
    else
        ar.List(m_results);
}

CRZSendNoteExMsgFunc::CRZSendNoteExMsgFunc(uint32_t noteWord, const char16_t* text)
    : CRZFunc(kCode)
{
    m_note.m_noteWord = noteWord;
    RZCopyWide(m_note.m_longText, kMaxSentText + 1, text);
}

void CRZSendNoteExMsgFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_note);
}

CRZSendReportMsgFunc::CRZSendReportMsgFunc(uint32_t reportKind, uint32_t reasonCode, const char16_t* reportedName,
    const char16_t* reasonText, const char16_t* evidenceText, uint32_t reportWord1, uint32_t reportWord2,
    const char16_t* reporterName)
    : CRZFunc(kCode)
{
    m_report.m_reportKind = reportKind;
    m_report.m_reasonCode = reasonCode;
    m_report.m_reportWord1 = reportWord1;
    m_report.m_reportWord2 = reportWord2;
    RZCopyWide(m_report.m_reportedName, reportedName);
    RZCopyWide(m_report.m_reasonText, reasonText);
    RZCopyWide(m_report.m_evidenceText, evidenceText);
    RZCopyWide(m_report.m_reporterName, reporterName);
}

void CRZSendReportMsgFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_report);
}

CRZCustomNotifyFunc::CRZCustomNotifyFunc(uint32_t notifyWord1, const char16_t* notifyText, uint32_t notifyWord6)
    : CRZFunc(kCode)
{
    m_notification.m_kind = notifyWord1;
    m_notification.m_notifyWord6 = notifyWord6;
    RZCopyWide(m_notification.m_notifyText, notifyText);
}

void CRZCustomNotifyFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_notification);
}

std::unique_ptr<CRZFunc> CreateUserInfoFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGetUserInfoFunc, CRZFindUserFunc, CRZGetFindUserResultFunc, CRZSendNoteExMsgFunc,
        CRZSendReportMsgFunc, CRZCustomNotifyFunc>(code);
}
