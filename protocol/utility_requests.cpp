#include "protocol/utility_requests.h"

#include "protocol/families.h"

void CRZGetUrlFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        ar.Text(m_url);
        return;
    }
    ar.U32(m_kind);
    switch (m_kind) {
    case kRZUrlById: ar.U32(m_id); break;
    case kRZUrlByGameCode: ar.U32(m_gameCode); break;
    case kRZUrlByGuildSerial: ar.U32(m_thirdKey); break;
    case kRZUrlByPage: ar.Text(m_pageText); break;
    default: break;
    }
    ar.U32(m_word);
    ar.Text(m_text);
    ar.U8(m_flag1);
    ar.U8(m_flag2);
    ar.U8(m_flag3);
}

void CRZGetUrlExFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        ar.Text(m_url);
        return;
    }
    ar.U32(m_kind);
    switch (m_kind) {
    case kRZUrlById: ar.U32(m_id); break;
    case kRZUrlByGameCode: ar.U32(m_gameCode); break;
    case kRZUrlByGuildSerial: ar.U64(m_guildSerial); break;
    case kRZUrlByPage: ar.Text(m_pageUrl); break;
    default: break;
    }
    ar.U32(m_word);
    ar.Text(m_text);
    ar.U8(m_flag1);
    ar.U8(m_flag2);
    ar.U8(m_flag3);
    ar.U32(m_portalCode);
}

void CRZGetPathFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_kind);
    else
        ar.Text(m_path);
}

CRZDownloadFileFunc::CRZDownloadFileFunc(const char16_t* sourceUrl, const char16_t* localPath)
    : CRZFunc(kCode)
{
    RZCopyWide(m_sourceUrl, sourceUrl);
    RZCopyWide(m_localPath, localPath);
}

void CRZDownloadFileFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_sourceUrl);
        ar.Text(m_localPath);
    }
}

CRZUploadFileFunc::CRZUploadFileFunc(const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t flag)
    : CRZFunc(kCode)
    , m_flag(flag)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
    RZCopyWide(m_text3, text3);
}

void CRZUploadFileFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.Text(m_text2);
        ar.Text(m_text3);
        ar.U8(m_flag);
    } else {
        ar.Text(m_replyText);
    }
}

CRZDownloadGuildMarkFileFunc::CRZDownloadGuildMarkFileFunc(
    uint32_t word1, uint32_t valueLow, uint32_t valueHigh, const char16_t* text)
    : CRZFunc(kCode)
    , m_word1(word1)
    , m_value(RZMake64(valueHigh, valueLow))
{
    RZCopyWide(m_text, text);
}

void CRZDownloadGuildMarkFileFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U64(m_value);
        ar.Text(m_text);
    }
}

void CRZGetConnConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_config);
}

void CRZSetConnConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Record(m_config);
}

void RZTransferServerList(CRZArchive& ar, std::vector<CRZServerAddress>& servers)
{
    // Every entry costs at least its minimum wire size, so one body cannot add more entries
    // than it holds, whatever its count says.
    ar.BareList(
        servers, CRZServerAddress::kMinWireSize,
        [](CRZArchive& a, CRZServerAddress& server) { a.ServerAddress(server); }, RZListRead::Append);
}

void CRZGetServerInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U32(m_word2);
    } else {
        RZTransferServerList(ar, m_servers);
    }
}

void CRZSetServerInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        RZTransferServerList(ar, m_servers);
}

CRZRestrictedWordsFunc::CRZRestrictedWordsFunc(uint32_t mode, uint32_t word2, const char16_t* text)
    : CRZFunc(kCode)
    , m_mode(mode)
    , m_word2(word2)
{
    if (text)
        m_text = text;
}

void CRZRestrictedWordsFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_mode);
        ar.U32(m_word2);
        ar.Text(m_text);
    } else {
        ar.U32(m_answer);
        // The mode the caller asked with decides whether the replacement text follows.
        if (m_mode == kReplace)
            ar.Text(m_text);
    }
}

void CRZMinimizeAllFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U8(m_flag);
}

void CRZLogReportSyncFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U16(m_category);
}

CRZIsGuestIDPassportFunc::CRZIsGuestIDPassportFunc(const char16_t* passport)
    : CRZFunc(kCode)
{
    RZCopyWide(m_passport, passport);
}

void CRZIsGuestIDPassportFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Text(m_passport);
}

CRZWriteToVivirozFunc::CRZWriteToVivirozFunc(const char16_t* logText)
    : CRZFunc(kCode)
{
    RZCopyWide(m_logText, logText);
}

void CRZWriteToVivirozFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Text(m_logText);
}

std::unique_ptr<CRZFunc> CreateUtilityFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGetUrlFunc, CRZGetPathFunc, CRZGetUrlExFunc, CRZDownloadFileFunc, CRZUploadFileFunc,
        CRZGetConnConfigFunc, CRZSetConnConfigFunc, CRZRestrictedWordsFunc, CRZMinimizeAllFunc, CRZLogReportSyncFunc,
        CRZIsGuestIDPassportFunc, CRZSetServerInfoFunc, CRZDownloadGuildMarkFileFunc, CRZGetServerInfoFunc,
        CRZWriteToVivirozFunc>(code);
}
