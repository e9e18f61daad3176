#include "protocol/game_launch_requests.h"

#include "protocol/families.h"

CRZExecutePatcherFunc::CRZExecutePatcherFunc(
    const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t word4, uint32_t word5)
    : CRZFunc(kCode)
    , m_word4(word4)
    , m_word5(word5)
{
    RZCopyWide(m_text1, text1);
    RZCopyWide(m_text2, text2);
    RZCopyWide(m_text3, text3);
}

void CRZExecutePatcherFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_text1);
        ar.Text(m_text2);
        ar.Text(m_text3);
        ar.U32(m_word4);
        ar.U32(m_word5);
    }
}

CRZExecuteLauncherFunc::CRZExecuteLauncherFunc(
    uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4)
    : CRZFunc(kCode)
    , m_gameCode(gameCode)
    , m_word2(word2)
    , m_word4(word4)
{
    RZCopyWide(m_argument, argument);
}

void CRZExecuteLauncherFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_gameCode);
        ar.U32(m_word2);
        ar.Text(m_argument);
        ar.U32(m_word4);
    }
}

CRZExecuteCommonFunc::CRZExecuteCommonFunc(uint32_t word1, const char16_t* text)
    : CRZFunc(kCode)
    , m_word1(word1)
{
    RZCopyWide(m_text, text);
}

void CRZExecuteCommonFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.Text(m_text);
    }
}

CRZExecuteQRTPatcherFunc::CRZExecuteQRTPatcherFunc(uint32_t gameCode, const char16_t* patchData,
    const char16_t* programFolder, const char16_t* commandLine, uint32_t word5, uint32_t word6, uint32_t word7,
    const char16_t* text8, uint32_t word9)
    : CRZFunc(kCode)
    , m_gameCode(gameCode)
    , m_word5(word5)
    , m_word6(word6)
    , m_word7(word7)
    , m_word9(word9)
{
    RZCopyWide(m_patchData, patchData);
    RZCopyWide(m_programFolder, programFolder);
    RZCopyWide(m_commandLine, commandLine);
    RZCopyWide(m_text8, text8);
}

void CRZExecuteQRTPatcherFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_gameCode);
        ar.Text(m_patchData);
        ar.Text(m_programFolder);
        ar.Text(m_commandLine);
        ar.U32(m_word5);
        ar.U32(m_word6);
        ar.U32(m_word7);
        ar.Text(m_text8);
        ar.U32(m_word9);
    }
}

CRZExecuteQRTLauncherFunc::CRZExecuteQRTLauncherFunc(
    uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4, const char16_t* text5, uint32_t word6)
    : CRZFunc(kCode)
    , m_gameCode(gameCode)
    , m_word2(word2)
    , m_word4(word4)
    , m_word6(word6)
{
    RZCopyWide(m_argument, argument);
    RZCopyWide(m_text5, text5);
}

void CRZExecuteQRTLauncherFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_gameCode);
        ar.U32(m_word2);
        ar.Text(m_argument);
        ar.U32(m_word4);
        ar.Text(m_text5);
        ar.U32(m_word6);
    }
}

CRZExecuteQRTInstallerFunc::CRZExecuteQRTInstallerFunc(
    uint32_t word1, uint32_t word2, uint32_t word3, const char16_t* text4, const char16_t* text5, const char16_t* text6)
    : CRZFunc(kCode)
    , m_word1(word1)
    , m_word2(word2)
    , m_word3(word3)
{
    RZCopyWide(m_text4, text4);
    RZCopyWide(m_text5, text5);
    RZCopyWide(m_text6, text6);
}

void CRZExecuteQRTInstallerFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.U32(m_word3);
        ar.Text(m_text4);
        ar.Text(m_text5);
        ar.Text(m_text6);
    }
}

void CRZIsQRTInstalledFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.U32(m_installed);
}

CRZSetSessionValueFunc::CRZSetSessionValueFunc(const char16_t* key, const char16_t* value, uint32_t flag)
    : CRZFunc(kCode)
    , m_flag(flag)
{
    RZCopyWide(m_key, key);
    RZCopyWide(m_value, value);
}

void CRZSetSessionValueFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_key);
        ar.Text(m_value);
        ar.U8(m_flag);
        ar.U32(m_word4);
    }
}

CRZGetSessionValueFunc::CRZGetSessionValueFunc(const char16_t* key)
    : CRZFunc(kCode)
{
    RZCopyWide(m_key, key);
}

void CRZGetSessionValueFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.Text(m_key);
    else
        ar.Text(m_value);
}

void CRZGetGameListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Record(m_games);
}

void CRZGetSupportGameListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U8(m_flag);
    else
        ar.List(m_games);
}

void CRZGetGameServerListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_gameCode);
    else
        ar.List(m_servers);
}

void CRZGameNameFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.U32(m_gameCode);
    else
        ar.Text(m_name);
}

void CRZGetGameServerNameFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_gameCode);
        ar.U32(m_serverCode);
    } else {
        ar.Text(m_name);
    }
}

std::unique_ptr<CRZFunc> CreateGameLaunchFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZExecutePatcherFunc, CRZExecuteLauncherFunc, CRZExecuteCommonFunc,
        CRZSetSessionValueFunc, CRZGetSessionValueFunc, CRZGetGameListFunc, CRZGetSupportGameListFunc,
        CRZGetGameServerListFunc, CRZGetGameFullNameFunc, CRZGetGameShortNameFunc, CRZGetGameFriendTitleFunc,
        CRZGetGameServerNameFunc, CRZExecuteQRTPatcherFunc, CRZExecuteQRTLauncherFunc, CRZIsQRTInstalledFunc,
        CRZExecuteQRTInstallerFunc, CRZOpenGameSummaryFunc>(code);
}
