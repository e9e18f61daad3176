#include "protocol/chat_session.h"

#include "protocol/families.h"

void CRZCSSendChatMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_message);
}

void CRZFUDSGetFileEventFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.List(m_files);
}

void CRZSessionPathFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply() == m_inReply)
        ar.Text(m_path);
}

void CRZFileControlFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_operation);
        ar.U32(m_fileId);
    }
}

void CRZWSSendWBMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_messageWord);
        m_data.Transfer(ar);
    }
}

void CRZWSGetAssocSerialKeyFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.U32(m_assocSerialKey);
}

void CRZCSChatMessageReceivedEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.Record(m_message);
    TransferExtraValue(ar);
}

void CRZSessionWordEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.U32(m_word);
}

void CRZFileEventsEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    ar.List(m_files);
}

void CRZWSWhiteBoardMsgReceivedEvent::Transfer(CRZArchive& ar)
{
    CRZSessionEvent::Transfer(ar);
    m_data.Transfer(ar);
}

std::unique_ptr<CRZFunc> CreateChatSessionFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZCSSendChatMessageFunc, CRZFUDSGetFileEventFunc, CRZFUSSendFileFunc, CRZFUSControlFunc,
        CRZFDSControlFunc, CRZFDSGetDownloadDirFunc, CRZFDSSetDownloadDirFunc, CRZWSSendWBMessageFunc,
        CRZWSGetAssocSerialKeyFunc>(code);
}

std::unique_ptr<CRZEvent> CreateChatSessionEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZCSChatMessageReceivedEvent, CRZCSMultiChatCreatedEvent,
        CRZFUSFileUploadEventReceivedEvent, CRZFDSFileDownloadEventReceivedEvent, CRZWSWhiteBoardMsgReceivedEvent,
        CRZWSWhiteBoardAckReceivedEvent, CRZWSAssocSerialKeyEvent>(code);
}
