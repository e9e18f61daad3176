#include "protocol/login_requests.h"

#include "protocol/families.h"

#include <algorithm>
#include <cstring>

CRZInitFunc::CRZInitFunc(uint32_t word1, const char16_t* text, uint32_t optionWord)
    : CRZFunc(kCode)
    , m_word1(word1)
    , m_optionWord(optionWord)
{
    RZCopyWide(m_text, text);
}

void CRZInitFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.Text(m_text);
        ar.U32(m_optionWord);
    }
}

void CRZRegisterCallbackFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_window);
        ar.U32(m_message);
    }
}

void CRZResetCallbackFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_window);
}

void CRZAttachToRZCOServerFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        for (uint32_t& word : m_words)
            ar.U32(word);
    }
}

void CRZDetachFromRZCOServerFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_word1);
}

CRZStartStandAloneMsgFunc::CRZStartStandAloneMsgFunc(const char16_t* text)
    : CRZFunc(kCode)
{
    RZCopyWide(m_text, text);
}

void CRZStartStandAloneMsgFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Text(m_text);
}

CRZInitClientObjectFunc::CRZInitClientObjectFunc(
    uint32_t word1, const char16_t* text, uint32_t optionWord, uint32_t flagByte)
    : CRZFunc(kCode)
    , m_word1(word1)
    , m_optionWord(optionWord)
    , m_flagByte(flagByte)
{
    RZCopyWide(m_text, text);
}

void CRZInitClientObjectFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.Text(m_text);
        ar.U32(m_optionWord);
        ar.U8(m_flagByte);
    }
}

CRZLoginFunc::CRZLoginFunc(
    const char16_t* text1, const char16_t* text2, uint32_t valueLow, uint32_t valueHigh, uint32_t optionWord)
    : CRZFunc(kCode)
    , m_value(RZMake64(valueHigh, valueLow))
    , m_optionWord(optionWord)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
}

void CRZLoginFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.Text(m_text2);
        ar.U32(m_word1);
        ar.U64(m_value);
        ar.U32(m_optionWord);
    }
}

void CRZLogoutFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    ar.U8(m_logoutByte);
}

CRZLoginVirtualFunc::CRZLoginVirtualFunc(const char16_t* text1, uint32_t word2, const char16_t* text2)
    : CRZFunc(kCode)
    , m_word2(word2)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
}

void CRZLoginVirtualFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.Text(m_text2);
    }
}

void CRZLogoutVirtualFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U32(m_word2);
    }
}

void CRZGetMyVirtualUserListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_gameCode);
    else
        ar.List(m_virtualUsers);
}

CRZChangeMyPositionFunc::CRZChangeMyPositionFunc(uint32_t word1, uint32_t word2, const char16_t* text)
    : CRZFunc(kCode)
    , m_word1(word1)
    , m_word2(word2)
{
    RZCopyWide(m_text, text);
}

void CRZChangeMyPositionFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.Text(m_text);
    }
}

void CRZSendRefreshMessageFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_word1);
}

void CRZChangeMyLevelFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.U32(m_word3);
        ar.U32(m_word4);
    }
}

void CRZRemoveMyVirtualUserFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_keyWord1);
        ar.U32(m_keyWord2);
    }
}

CRZLoginPassportFunc::CRZLoginPassportFunc(const char16_t* text1, const char16_t* text2, uint32_t valueLow,
    uint32_t valueHigh, const void* data, uint32_t length, uint32_t optionWordA, uint32_t word2)
    : CRZFunc(kCode)
    , m_value(RZMake64(valueHigh, valueLow))
    , m_optionWordA(optionWordA)
    , m_word2(word2)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
    SetData(data, length);
}

CRZLoginPassportFunc::CRZLoginPassportFunc(const char16_t* text1, const char16_t* text2, const void* data,
    uint32_t length, uint32_t optionWordB, uint32_t word2)
    : CRZFunc(kCode)
    , m_optionWordB(optionWordB)
    , m_word2(word2)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
    SetData(data, length);
}

void CRZLoginPassportFunc::SetData(const void* data, uint32_t length)
{
    m_dataLength = data ? std::min(length, kDataLimit) : 0;
    if (m_dataLength)
        std::memcpy(m_data, data, m_dataLength);
}

void CRZLoginPassportFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (!IsRequest())
        return;
    ar.Text(m_text1);
    ar.Text(m_text2);
    ar.U32(m_word1);
    ar.U64(m_value);
    // A length set by hand beyond what travels is cut rather than read past the block.
    m_dataLength = std::min(m_dataLength, kDataLimit);
    ar.Blob(m_data, m_dataLength, kDataLimit);
    ar.U32(m_optionWordA);
    ar.U32(m_optionWordB);
    ar.U32(m_word2);
}

CRZLoginZelvoPassportFunc::CRZLoginZelvoPassportFunc(
    const char16_t* text, uint32_t valueLow, uint32_t valueHigh, uint32_t word2)
    : CRZFunc(kCode)
    , m_value(RZMake64(valueHigh, valueLow))
    , m_word2(word2)
{
    RZCopyWide(m_text, text);
}

void CRZLoginZelvoPassportFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text);
        ar.U32(m_word1);
        ar.U64(m_value);
        ar.U32(m_word2);
    }
}

void CRZLoginMessengerFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_optionWord);
}

CRZLoginAuthFunc::CRZLoginAuthFunc(const char16_t* loginText, uint32_t wordB)
    : CRZFunc(kCode)
    , m_loginMode(kTicketMode)
    , m_wordB(wordB)
{
    RZCopyWide(m_loginText, loginText);
}

CRZLoginAuthFunc::CRZLoginAuthFunc(const char16_t* userId, const char16_t* password, uint32_t wordB)
    : CRZLoginAuthFunc(userId, password, wordB, nullptr, 0)
{
}

CRZLoginAuthFunc::CRZLoginAuthFunc(
    const char16_t* userId, const char16_t* password, uint32_t wordB, const char16_t* textB, uint32_t wordC)
    : CRZFunc(kCode)
    , m_loginMode(kPasswordMode)
    , m_wordB(wordB)
    , m_wordC(wordC)
{
    RZCopyWide(m_userId, userId);
    RZCopyWide(m_password, password);
    RZCopyWide(m_textB, textB);
}

void CRZLoginAuthFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_loginMode);
        ar.Text(m_loginText);
        ar.Text(m_userId);
        ar.Text(m_password);
        ar.U32(m_wordA);
        ar.U32(m_wordB);
        ar.Text(m_textB);
        ar.U32(m_wordC);
    } else {
        // A reply cut short must not read as 0, which would mean "logged in".
        ar.U32IfPresent(m_authResult);
    }
}

void CRZLogoutAuthFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U8(m_logoutByte);
        ar.U32(m_logoutWord);
    }
}

void CRZInitializeFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_startUpWord);
        ar.U32(m_optionWord);
    }
}

CRZLoginAuthMatrixFunc::CRZLoginAuthMatrixFunc(const char16_t* text1, const char16_t* text2)
    : CRZFunc(kCode)
    , m_text1(text1)
    , m_text2(text2)
{
}

void CRZLoginAuthMatrixFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.Text(m_text2);
    } else {
        ar.U32IfPresent(m_authResult);
    }
}

CRZGetGameTokenFunc::CRZGetGameTokenFunc(const char16_t* text)
    : CRZFunc(kCode)
    , m_text(text)
    , m_tokenResult(0)
{
}

void CRZGetGameTokenFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text);
    } else {
        ar.U32IfPresent(m_tokenResult);
        ar.U32(m_gameToken);
    }
}

std::unique_ptr<CRZFunc> CreateLoginFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZInitFunc, CRZRegisterCallbackFunc, CRZResetCallbackFunc, CRZAttachToRZCOServerFunc,
        CRZDetachFromRZCOServerFunc, CRZBringForwardStandAloneMsgFunc, CRZStartStandAloneMsgFunc,
        CRZInitClientObjectFunc, CRZLoginFunc, CRZLogoutFunc, CRZLoginVirtualFunc, CRZLogoutVirtualFunc,
        CRZGetMyVirtualUserListFunc, CRZChangeMyPositionFunc, CRZSendRefreshMessageFunc, CRZChangeMyLevelFunc,
        CRZRemoveMyVirtualUserFunc, CRZLoginPassportFunc, CRZLoginZelvoPassportFunc, CRZLoginMessengerFunc,
        CRZLogoutMessengerFunc, CRZLoginAuthFunc, CRZLogoutAuthFunc, CRZInitializeFunc, CRZLoginAuthMatrixFunc,
        CRZGetGameTokenFunc>(code);
}
