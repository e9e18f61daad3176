#include "protocol/game_log.h"

#include "protocol/families.h"

CRZCharacterWordsFunc::CRZCharacterWordsFunc(RZFuncCode code, const char16_t* name, uint32_t a, uint32_t b)
    : CRZFunc(code)
    , m_word2(a)
    , m_word3(b)
{
    RZCopyWide(m_name, name);
}

void CRZCharacterWordsFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_name);
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.U32(m_word3);
    }
}

CRZCharacterKeyFunc::CRZCharacterKeyFunc(
    RZFuncCode code, uint32_t keyLow, uint32_t keyHigh, const char16_t* name, uint32_t b)
    : CRZFunc(code)
    , m_keyLow(keyLow)
    , m_keyHigh(keyHigh)
    , m_word3(b)
{
    RZCopyWide(m_name, name);
}

void CRZCharacterKeyFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_keyLow);
        ar.U32(m_keyHigh);
        ar.Text(m_name);
        ar.U32(m_word3);
    }
}

CRZCharacter64Func::CRZCharacter64Func(RZFuncCode code, const char16_t* name, uint64_t key, uint32_t b)
    : CRZFunc(code)
    , m_key(key)
    , m_word3(b)
{
    RZCopyWide(m_name, name);
}

void CRZCharacter64Func::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_name);
        ar.U64(m_key);
        ar.U32(m_word3);
    }
}

CRZCharacterSyncFunc::CRZCharacterSyncFunc(const char16_t* name, uint32_t a, uint32_t b, uint32_t c)
    : CRZFunc(kCode)
    , m_word2(a)
    , m_word3(b)
    , m_word4(c)
{
    RZCopyWide(m_name, name);
}

void CRZCharacterSyncFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_name);
        ar.U32(m_word1);
        ar.U32(m_word2);
        ar.U32(m_word3);
        ar.U32(m_word4);
    }
}

CRZCharacterSync64Func::CRZCharacterSync64Func(const char16_t* name, uint64_t key, uint32_t b, uint32_t c)
    : CRZFunc(kCode)
    , m_key(key)
    , m_word3(b)
    , m_word4(c)
{
    RZCopyWide(m_name, name);
}

void CRZCharacterSync64Func::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_name);
        ar.U64(m_key);
        ar.U32(m_word3);
        ar.U32(m_word4);
    }
}

CRZGameLogInitializeFunc::CRZGameLogInitializeFunc(const char16_t* text1, const char16_t* text2, const char16_t* text3)
    : CRZFunc(kCode)
{
    RZCopyWide(m_logText1, text1);
    RZCopyWide(m_logText2, text2);
    RZCopyWide(m_logText3, text3);
}

void CRZGameLogInitializeFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.Text(m_logText1);
        ar.Text(m_logText2);
        ar.Text(m_logText3);
    }
}

CRZGameLogLineFunc::CRZGameLogLineFunc(RZFuncCode code, uint32_t word, const char16_t* text)
    : CRZFunc(code)
    , m_word(word)
{
    RZCopyWide(m_text, text);
}

void CRZGameLogLineFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_word);
        ar.Text(m_text);
    }
}

void CRZGameLogGetSessionIDFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.Text(m_sessionId);
}

CRZTessikWritePlayLogFunc::CRZTessikWritePlayLogFunc(uint32_t word1, uint32_t word2, const char16_t* text)
    : CRZFunc(kCode)
    , m_playWord1(word1)
    , m_playWord2(word2)
{
    RZCopyWide(m_playText, text);
}

void CRZTessikWritePlayLogFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_playWord1);
        ar.U32(m_playWord2);
        ar.Text(m_playText);
    }
}

void CRZAttendanceEventEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U32(m_attendanceWord);
    ar.U32(m_attendanceWord2);
}

void CRZLogReportSyncEvent::Transfer(CRZArchive& ar)
{
    ar.Base<CRZEvent>(*this);
    ar.U16(m_category);
}

std::unique_ptr<CRZFunc> CreateGameLogFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZCharacterLoginFunc, CRZCharacterLogoutFunc, CRZCharacterRemoveFunc,
        CRZCharacterChangeNameFunc, CRZCharacterLogin64Func, CRZCharacterLogout64Func, CRZCharacterRemove64Func,
        CRZCharacterChangeName64Func, CRZCharacterSyncFunc, CRZCharacterSync64Func, CRZGameLogInitializeFunc,
        CRZGameLogFinalizeFunc, CRZGameLogWriteStageLogFunc, CRZGameLogWriteErrorLogFunc, CRZGameLogGetSessionIDFunc,
        CRZTessikWritePlayLogFunc>(code);
}

std::unique_ptr<CRZEvent> CreateGameLogEvent(RZEventCode code)
{
    return RZCreateOf<CRZEvent, CRZAttendanceEventEvent, CRZLogReportSyncEvent>(code);
}
