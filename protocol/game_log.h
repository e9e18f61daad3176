#pragma once

// What a game tells the core about its characters and its logs, and the attendance and
// log-report events.
#include "protocol/event.h"
#include "protocol/func.h"

#include <cstdint>

// Character login and logout: name, words 1 to 3.
class CRZCharacterWordsFunc : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override;

    char16_t m_name[32] {};
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    uint32_t m_word3 { 1 };

protected:
    explicit CRZCharacterWordsFunc(RZFuncCode code)
        : CRZFunc(code)
    {
    }
    CRZCharacterWordsFunc(RZFuncCode code, const char16_t* name, uint32_t a, uint32_t b);
};

class CRZCharacterLoginFunc : public CRZCharacterWordsFunc {
public:
    static constexpr RZFuncCode kCode = 0xF000;
    CRZCharacterLoginFunc()
        : CRZCharacterWordsFunc(kCode)
    {
    }
    CRZCharacterLoginFunc(const char16_t* name, uint32_t a, uint32_t b)
        : CRZCharacterWordsFunc(kCode, name, a, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterLoginFunc"; }
};

class CRZCharacterLogoutFunc : public CRZCharacterWordsFunc {
public:
    static constexpr RZFuncCode kCode = 0xF001;
    CRZCharacterLogoutFunc()
        : CRZCharacterWordsFunc(kCode)
    {
    }
    CRZCharacterLogoutFunc(const char16_t* name, uint32_t a, uint32_t b)
        : CRZCharacterWordsFunc(kCode, name, a, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterLogoutFunc"; }
};

// Character removal and change of name in the 32-bit form: the key's halves come ahead
// of the name, low half first.
class CRZCharacterKeyFunc : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override;

    uint32_t m_keyLow { 0 };
    uint32_t m_keyHigh { 0 };
    char16_t m_name[32] {};
    uint32_t m_word3 { 1 };

protected:
    explicit CRZCharacterKeyFunc(RZFuncCode code)
        : CRZFunc(code)
    {
    }
    CRZCharacterKeyFunc(RZFuncCode code, uint32_t keyLow, uint32_t keyHigh, const char16_t* name, uint32_t b);
};

class CRZCharacterRemoveFunc : public CRZCharacterKeyFunc {
public:
    static constexpr RZFuncCode kCode = 0xF002;
    CRZCharacterRemoveFunc()
        : CRZCharacterKeyFunc(kCode)
    {
    }
    CRZCharacterRemoveFunc(uint32_t keyLow, uint32_t keyHigh, const char16_t* name, uint32_t b)
        : CRZCharacterKeyFunc(kCode, keyLow, keyHigh, name, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterRemoveFunc"; }
};

class CRZCharacterChangeNameFunc : public CRZCharacterKeyFunc {
public:
    static constexpr RZFuncCode kCode = 0xF003;
    CRZCharacterChangeNameFunc()
        : CRZCharacterKeyFunc(kCode)
    {
    }
    CRZCharacterChangeNameFunc(uint32_t keyLow, uint32_t keyHigh, const char16_t* name, uint32_t b)
        : CRZCharacterKeyFunc(kCode, keyLow, keyHigh, name, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterChangeNameFunc"; }
};

// The 64-bit forms: name, then the key as one u64, then word 3.
class CRZCharacter64Func : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override;

    char16_t m_name[32] {};
    uint64_t m_key { 0 };
    uint32_t m_word3 { 1 };

protected:
    explicit CRZCharacter64Func(RZFuncCode code)
        : CRZFunc(code)
    {
    }
    CRZCharacter64Func(RZFuncCode code, const char16_t* name, uint64_t key, uint32_t b);
};

class CRZCharacterLogin64Func : public CRZCharacter64Func {
public:
    static constexpr RZFuncCode kCode = 0xF004;
    CRZCharacterLogin64Func()
        : CRZCharacter64Func(kCode)
    {
    }
    CRZCharacterLogin64Func(const char16_t* name, uint64_t key, uint32_t b)
        : CRZCharacter64Func(kCode, name, key, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterLogin64Func"; }
};

class CRZCharacterLogout64Func : public CRZCharacter64Func {
public:
    static constexpr RZFuncCode kCode = 0xF005;
    CRZCharacterLogout64Func()
        : CRZCharacter64Func(kCode)
    {
    }
    CRZCharacterLogout64Func(const char16_t* name, uint64_t key, uint32_t b)
        : CRZCharacter64Func(kCode, name, key, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterLogout64Func"; }
};

class CRZCharacterRemove64Func : public CRZCharacter64Func {
public:
    static constexpr RZFuncCode kCode = 0xF006;
    CRZCharacterRemove64Func()
        : CRZCharacter64Func(kCode)
    {
    }
    CRZCharacterRemove64Func(const char16_t* name, uint64_t key, uint32_t b)
        : CRZCharacter64Func(kCode, name, key, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterRemove64Func"; }
};

class CRZCharacterChangeName64Func : public CRZCharacter64Func {
public:
    static constexpr RZFuncCode kCode = 0xF007;
    CRZCharacterChangeName64Func()
        : CRZCharacter64Func(kCode)
    {
    }
    CRZCharacterChangeName64Func(const char16_t* name, uint64_t key, uint32_t b)
        : CRZCharacter64Func(kCode, name, key, b)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCharacterChangeName64Func"; }
};

class CRZCharacterSyncFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF008;
    CRZCharacterSyncFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCharacterSyncFunc(const char16_t* name, uint32_t a, uint32_t b, uint32_t c);
    const char16_t* GetClassName() const override { return u"CRZCharacterSyncFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_name[32] {};
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    uint32_t m_word3 { 1 };
    uint32_t m_word4 { 0 };
};

class CRZCharacterSync64Func : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF009;
    CRZCharacterSync64Func()
        : CRZFunc(kCode)
    {
    }
    CRZCharacterSync64Func(const char16_t* name, uint64_t key, uint32_t b, uint32_t c);
    const char16_t* GetClassName() const override { return u"CRZCharacterSync64Func"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_name[32] {};
    uint64_t m_key { 0 };
    uint32_t m_word3 { 1 };
    uint32_t m_word4 { 0 };
};

class CRZGameLogInitializeFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF010;
    CRZGameLogInitializeFunc()
        : CRZFunc(kCode)
    {
    }
    CRZGameLogInitializeFunc(const char16_t* text1, const char16_t* text2, const char16_t* text3);
    const char16_t* GetClassName() const override { return u"CRZGameLogInitializeFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_logText1[32] {};
    char16_t m_logText2[256] {};
    char16_t m_logText3[32] {};
};

class CRZGameLogFinalizeFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF011;
    CRZGameLogFinalizeFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGameLogFinalizeFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

// A stage or error line: a word and a text.
class CRZGameLogLineFunc : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
    char16_t m_text[256] {};

protected:
    explicit CRZGameLogLineFunc(RZFuncCode code)
        : CRZFunc(code)
    {
    }
    CRZGameLogLineFunc(RZFuncCode code, uint32_t word, const char16_t* text);
};

class CRZGameLogWriteStageLogFunc : public CRZGameLogLineFunc {
public:
    static constexpr RZFuncCode kCode = 0xF012;
    CRZGameLogWriteStageLogFunc()
        : CRZGameLogLineFunc(kCode)
    {
    }
    CRZGameLogWriteStageLogFunc(uint32_t stageWord, const char16_t* stageText)
        : CRZGameLogLineFunc(kCode, stageWord, stageText)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGameLogWriteStageLogFunc"; }
};

class CRZGameLogWriteErrorLogFunc : public CRZGameLogLineFunc {
public:
    static constexpr RZFuncCode kCode = 0xF013;
    CRZGameLogWriteErrorLogFunc()
        : CRZGameLogLineFunc(kCode)
    {
    }
    CRZGameLogWriteErrorLogFunc(uint32_t errorWord, const char16_t* errorText)
        : CRZGameLogLineFunc(kCode, errorWord, errorText)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGameLogWriteErrorLogFunc"; }
};

class CRZGameLogGetSessionIDFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF014;
    CRZGameLogGetSessionIDFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGameLogGetSessionIDFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_sessionId[32] {};
};

class CRZTessikWritePlayLogFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xF0A0;
    CRZTessikWritePlayLogFunc()
        : CRZFunc(kCode)
    {
    }
    CRZTessikWritePlayLogFunc(uint32_t word1, uint32_t word2, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZTessikWritePlayLogFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_playWord1 { 0 };
    uint32_t m_playWord2 { 0 };
    char16_t m_playText[4096] {};
};

// An attendance word of 0x10000 switches the usage statistics on.
class CRZAttendanceEventEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xB001;
    static constexpr uint32_t kStatisticsOn = 0x10000;
    CRZAttendanceEventEvent()
        : CRZEvent(kCode)
    {
    }
    CRZAttendanceEventEvent(uint32_t word, uint32_t word2)
        : CRZEvent(kCode)
        , m_attendanceWord(word)
        , m_attendanceWord2(word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAttendanceEventEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_attendanceWord { 0 };
    uint32_t m_attendanceWord2 { 0 };
};

// Asks for a dump of the category log it names.
class CRZLogReportSyncEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xD001;
    CRZLogReportSyncEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZLogReportSyncEvent(uint16_t category)
        : CRZEvent(kCode)
        , m_category(category)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogReportSyncEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint16_t m_category { 0 };
};
