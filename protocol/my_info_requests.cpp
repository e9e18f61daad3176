#include "protocol/my_info_requests.h"

#include "protocol/families.h"

void CRZGetMyInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply()) {
        ar.Record(m_info);
        ar.U64(m_value1);
        ar.U64(m_value2);
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.Text(m_text);
    }
}

void CRZGetUserDataListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
    } else {
        ar.U32(m_word2);
        m_data.Transfer(ar);
    }
}

CRZChangeMyInfoFunc::CRZChangeMyInfoFunc(
    uint32_t status, const char16_t* text1, const char16_t* text2, uint32_t disclosureFlags, uint32_t lastWord)
    : CRZFunc(kCode)
    , m_lastWord(lastWord)
{
    if (status) {
        m_status = status;
        m_mask |= kStatusBit;
    }
    if (text1) {
        RZCopyWide(m_text1, text1);
        m_mask |= kText1Bit;
    }
    if (text2) {
        RZCopyWide(m_text2, text2);
        m_mask |= kText2Bit;
    }
    if (disclosureFlags != kKeepDisclosure) {
        m_disclosureFlags = disclosureFlags;
        m_mask |= kDisclosureBit;
    }
}

void CRZChangeMyInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        return;
    // A reader decides each field by the mask it has just read.
    ar.U32(m_mask);
    if (m_mask & kStatusBit)
        ar.U32(m_status);
    if (m_mask & kText1Bit)
        ar.Text(m_text1);
    if (m_mask & kText2Bit)
        ar.Text(m_text2);
    if (m_mask & kDisclosureBit)
        ar.U32(m_disclosureFlags);
    ar.U32(m_lastWord);
}

void CRZConfigSelection::Transfer(CRZArchive& ar)
{
    ar.U32(m_mask);
    for (int i = 0; i < 4; ++i) {
        if (m_mask & ValueBit(i))
            ar.U8(m_values[i]);
    }
    if (m_mask & kRecordBit)
        ar.Record(m_record);
}

void CRZGetConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_config.m_mask);
    else
        m_config.Transfer(ar);
}

CRZChangeConfigFunc::CRZChangeConfigFunc(
    uint32_t value1, uint32_t value2, uint32_t value3, uint32_t value4, const CRZConfigValuesRecord* record)
    : CRZFunc(kCode)
{
    const uint32_t values[4] = { value1, value2, value3, value4 };
    for (int i = 0; i < 4; ++i) {
        if (values[i]) {
            m_config.m_values[i] = values[i];
            m_config.m_mask |= CRZConfigSelection::ValueBit(i);
        }
    }
    if (record) {
        m_config.m_record = *record;
        m_config.m_mask |= CRZConfigSelection::kRecordBit;
    }
}

void CRZChangeConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        m_config.Transfer(ar);
}

void CRZGetLocalConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_key);
    else
        ar.Text(m_value);
}

CRZChangeLocalConfigFunc::CRZChangeLocalConfigFunc(uint32_t key, const char16_t* value)
    : CRZFunc(kCode)
    , m_key(key)
{
    RZCopyWide(m_value, value);
}

void CRZChangeLocalConfigFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_key);
        ar.Text(m_value);
    }
}

void CRZGetCountFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    ar.U32(IsRequest() ? m_kind : m_count);
}

void CRZSetCountFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_count);
        ar.U32(m_kind);
    }
}

void CRZCheckNewsFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        for (uint32_t& word : m_words)
            ar.U32(word);
    }
}

void CRZGetDomainFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Text(m_text);
}

void CRZGetVersionFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_kind);
    else
        ar.U64(m_version);
}

void CRZSetStatInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        for (uint32_t& word : m_words)
            ar.U32(word);
    }
}

void CRZSetLocaleFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_locale);
        ar.U32(m_region);
    }
}

void CRZGetZelvoPassportFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_kind);
    else
        ar.Text(m_text);
}

std::unique_ptr<CRZFunc> CreateMyInfoFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGetMyInfoFunc, CRZGetUserDataListFunc, CRZChangeMyInfoFunc, CRZGetConfigFunc,
        CRZChangeConfigFunc, CRZGetLocalConfigFunc, CRZChangeLocalConfigFunc, CRZGetCountFunc, CRZSetCountFunc,
        CRZChangeNicknameFunc, CRZChangeMetaDataFunc, CRZRequestNewsFunc, CRZCheckNewsFunc, CRZGetDomainFunc,
        CRZGetVersionFunc, CRZSetStatInfoFunc, CRZSetLocaleFunc, CRZGetZelvoPassportFunc, CRZGetMatrixInfoFunc,
        CRZGetZvHWIDFunc>(code);
}
