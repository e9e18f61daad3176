#pragma once

// Having the core start programs (patchers, launchers, the game manager's installer),
// the named values it keeps for a game's start, and the questions about games.
#include "protocol/func.h"
#include "stream/records/game_records.h"

#include <cstdint>
#include <vector>

// The launch texts travel to the core as they stand; the core starts the program with
// them, so whoever starts it must pass each text as one argument and never through a shell.

class CRZExecutePatcherFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8001;
    CRZExecutePatcherFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecutePatcherFunc(
        const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t word4, uint32_t word5);
    const char16_t* GetClassName() const override { return u"CRZExecutePatcherFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[256] {};
    char16_t m_text2[256] {};
    char16_t m_text3[2000] {};
    uint32_t m_word4 { 1 };
    uint32_t m_word5 { 0 };
};

class CRZExecuteLauncherFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8002;
    CRZExecuteLauncherFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecuteLauncherFunc(uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4);
    const char16_t* GetClassName() const override { return u"CRZExecuteLauncherFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_argument[2000] {};
    uint32_t m_word4 { 1 };
};

class CRZExecuteCommonFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8003;
    CRZExecuteCommonFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecuteCommonFunc(uint32_t word1, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZExecuteCommonFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    char16_t m_text[1024] {};
};

class CRZExecuteQRTPatcherFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8015;
    CRZExecuteQRTPatcherFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecuteQRTPatcherFunc(uint32_t gameCode, const char16_t* patchData, const char16_t* programFolder,
        const char16_t* commandLine, uint32_t word5, uint32_t word6, uint32_t word7, const char16_t* text8,
        uint32_t word9);
    const char16_t* GetClassName() const override { return u"CRZExecuteQRTPatcherFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    char16_t m_patchData[256] {};
    char16_t m_programFolder[256] {};
    char16_t m_commandLine[1024] {};
    uint32_t m_word5 { 1 };
    uint32_t m_word6 { 0 };
    uint32_t m_word7 { 0 };
    char16_t m_text8[32] {};
    uint32_t m_word9 { 0 };
};

class CRZExecuteQRTLauncherFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8016;
    CRZExecuteQRTLauncherFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecuteQRTLauncherFunc(uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4,
        const char16_t* text5, uint32_t word6);
    const char16_t* GetClassName() const override { return u"CRZExecuteQRTLauncherFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_argument[1024] {};
    uint32_t m_word4 { 1 };
    char16_t m_text5[1024] {};
    uint32_t m_word6 { 0 };
};

class CRZExecuteQRTInstallerFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8020;
    CRZExecuteQRTInstallerFunc()
        : CRZFunc(kCode)
    {
    }
    CRZExecuteQRTInstallerFunc(uint32_t word1, uint32_t word2, uint32_t word3, const char16_t* text4,
        const char16_t* text5, const char16_t* text6);
    const char16_t* GetClassName() const override { return u"CRZExecuteQRTInstallerFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 1 };
    uint32_t m_word3 { 0 };
    char16_t m_text4[1024] {};
    char16_t m_text5[1024] {};
    char16_t m_text6[32] {};
};

class CRZIsQRTInstalledFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8017;
    CRZIsQRTInstalledFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZIsQRTInstalledFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_installed { 0 };
};

// The code alone is the request.
class CRZOpenGameSummaryFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8021;
    CRZOpenGameSummaryFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZOpenGameSummaryFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZSetSessionValueFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8006;
    CRZSetSessionValueFunc()
        : CRZFunc(kCode)
    {
    }
    CRZSetSessionValueFunc(const char16_t* key, const char16_t* value, uint32_t flag);
    const char16_t* GetClassName() const override { return u"CRZSetSessionValueFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_key[32] {};
    char16_t m_value[256] {};
    uint32_t m_flag { 1 }; // one byte on the wire
    uint32_t m_word4 { 0 };
};

class CRZGetSessionValueFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8007;
    CRZGetSessionValueFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetSessionValueFunc(const char16_t* key);
    const char16_t* GetClassName() const override { return u"CRZGetSessionValueFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_key[32] {};
    char16_t m_value[256] {};
};

class CRZGetGameListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8008;
    CRZGetGameListFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameListFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZGameListRecord m_games;
};

class CRZGetSupportGameListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x800C;
    CRZGetSupportGameListFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetSupportGameListFunc(uint32_t flag)
        : CRZFunc(kCode)
        , m_flag(flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetSupportGameListFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_flag { 1 }; // one byte on the wire
    std::vector<CRZGameCodeRecord> m_games;
};

class CRZGetGameServerListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x800D;
    CRZGetGameServerListFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetGameServerListFunc(uint32_t gameCode)
        : CRZFunc(kCode)
        , m_gameCode(gameCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameServerListFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    std::vector<CRZGameServerRecord> m_servers;
};

// The three name questions: a game code asked, one s128 text answered.
class CRZGameNameFunc : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    char16_t m_name[128] {};

protected:
    CRZGameNameFunc(RZFuncCode code, uint32_t gameCode)
        : CRZFunc(code)
        , m_gameCode(gameCode)
    {
    }
};

class CRZGetGameFullNameFunc : public CRZGameNameFunc {
public:
    static constexpr RZFuncCode kCode = 0x800E;
    explicit CRZGetGameFullNameFunc(uint32_t gameCode = 0)
        : CRZGameNameFunc(kCode, gameCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameFullNameFunc"; }
};

class CRZGetGameShortNameFunc : public CRZGameNameFunc {
public:
    static constexpr RZFuncCode kCode = 0x800F;
    explicit CRZGetGameShortNameFunc(uint32_t gameCode = 0)
        : CRZGameNameFunc(kCode, gameCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameShortNameFunc"; }
};

class CRZGetGameFriendTitleFunc : public CRZGameNameFunc {
public:
    static constexpr RZFuncCode kCode = 0x8010;
    explicit CRZGetGameFriendTitleFunc(uint32_t gameCode = 0)
        : CRZGameNameFunc(kCode, gameCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameFriendTitleFunc"; }
};

class CRZGetGameServerNameFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8011;
    CRZGetGameServerNameFunc()
        : CRZFunc(kCode)
    {
    }
    CRZGetGameServerNameFunc(uint32_t gameCode, uint32_t serverCode)
        : CRZFunc(kCode)
        , m_gameCode(gameCode)
        , m_serverCode(serverCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetGameServerNameFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    uint32_t m_serverCode { 0 };
    char16_t m_name[128] {};
};
