#pragma once

// Setting up the core for this client and logging in and out.
#include "protocol/func.h"
#include "stream/fixed_string.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <vector>

// The option words whose meaning lies with the core.
constexpr uint32_t kRZDefaultOptionWord = 0x80000000;
constexpr uint32_t kRZDefaultLoginOptionWord = 0x10000;
// What an authentication result holds until a reply has been read: the code of an
// authentication server that cannot be reached.
constexpr uint32_t kRZAuthNoReply = 20000;

class CRZInitFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1001;
    CRZInitFunc()
        : CRZFunc(kCode)
    {
    }
    CRZInitFunc(uint32_t word1, const char16_t* text, uint32_t optionWord);
    const char16_t* GetClassName() const override { return u"CRZInitFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    char16_t m_text[1024] {};
    uint32_t m_optionWord { kRZDefaultOptionWord };
};

// The window to which the core posts events, and the message number it uses.
class CRZRegisterCallbackFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1002;
    CRZRegisterCallbackFunc()
        : CRZFunc(kCode)
    {
    }
    CRZRegisterCallbackFunc(uint32_t window, uint32_t message)
        : CRZFunc(kCode)
        , m_window(window)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRegisterCallbackFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_window { 0 };
    uint32_t m_message { 0 };
};

// The window to forget (0 when the program ends).
class CRZResetCallbackFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1003;
    CRZResetCallbackFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZResetCallbackFunc(uint32_t window)
        : CRZFunc(kCode)
        , m_window(window)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZResetCallbackFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_window { 0 };
};

class CRZAttachToRZCOServerFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1004;
    CRZAttachToRZCOServerFunc()
        : CRZFunc(kCode)
    {
    }
    CRZAttachToRZCOServerFunc(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4, uint32_t word5)
        : CRZFunc(kCode)
        , m_words { word1, word2, word3, word4, word5 }
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAttachToRZCOServerFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_words[5] { 0, 0, 0, 1, 0 };
};

class CRZDetachFromRZCOServerFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1005;
    CRZDetachFromRZCOServerFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZDetachFromRZCOServerFunc(uint32_t word1)
        : CRZFunc(kCode)
        , m_word1(word1)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZDetachFromRZCOServerFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
};

class CRZBringForwardStandAloneMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1006;
    CRZBringForwardStandAloneMsgFunc()
        : CRZFunc(kCode)
    {
    }
    // The argument is not kept: the request carries nothing of its own.
    explicit CRZBringForwardStandAloneMsgFunc(uint32_t)
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZBringForwardStandAloneMsgFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZStartStandAloneMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1007;
    CRZStartStandAloneMsgFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZStartStandAloneMsgFunc(const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZStartStandAloneMsgFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text[1024] {};
};

class CRZInitClientObjectFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1008;
    CRZInitClientObjectFunc()
        : CRZFunc(kCode)
    {
    }
    CRZInitClientObjectFunc(uint32_t word1, const char16_t* text, uint32_t optionWord, uint32_t flagByte);
    const char16_t* GetClassName() const override { return u"CRZInitClientObjectFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    char16_t m_text[4096] {};
    uint32_t m_optionWord { kRZDefaultOptionWord };
    uint32_t m_flagByte { 1 }; // one byte on the wire
};

class CRZLoginFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1101;
    CRZLoginFunc()
        : CRZFunc(kCode, 0, 1)
    {
    }
    // The 64-bit value comes as two words, low half first.
    CRZLoginFunc(
        const char16_t* text1, const char16_t* text2, uint32_t valueLow, uint32_t valueHigh, uint32_t optionWord);
    const char16_t* GetClassName() const override { return u"CRZLoginFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[32] {};
    char16_t m_text2[32] {};
    uint32_t m_word1 { 0 };
    uint64_t m_value { 0 };
    uint32_t m_optionWord { kRZDefaultLoginOptionWord };
};

// The logout byte travels in both directions: sent with the request and read back from
// the reply.
class CRZLogoutFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1102;
    CRZLogoutFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZLogoutFunc(uint32_t logoutByte)
        : CRZFunc(kCode)
        , m_logoutByte(logoutByte)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogoutFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_logoutByte { 0 }; // its low byte travels
};

class CRZLoginVirtualFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1103;
    CRZLoginVirtualFunc()
        : CRZFunc(kCode)
    {
    }
    CRZLoginVirtualFunc(const char16_t* text1, uint32_t word2, const char16_t* text2);
    const char16_t* GetClassName() const override { return u"CRZLoginVirtualFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[32] {};
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_text2[256] {};
};

class CRZLogoutVirtualFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1104;
    CRZLogoutVirtualFunc()
        : CRZFunc(kCode)
    {
    }
    CRZLogoutVirtualFunc(uint32_t word1, uint32_t word2)
        : CRZFunc(kCode)
        , m_word1(word1)
        , m_word2(word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogoutVirtualFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
};

// The user's virtual users (game characters) for one game.
class CRZGetMyVirtualUserListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1105;
    CRZGetMyVirtualUserListFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetMyVirtualUserListFunc(uint32_t gameCode)
        : CRZFunc(kCode)
        , m_gameCode(gameCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetMyVirtualUserListFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    std::vector<CRZVirtualUserRecord> m_virtualUsers;
};

class CRZChangeMyPositionFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1106;
    CRZChangeMyPositionFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZChangeMyPositionFunc(const char16_t* text)
        : CRZChangeMyPositionFunc(0, 0, text)
    {
    }
    CRZChangeMyPositionFunc(uint32_t word1, uint32_t word2, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZChangeMyPositionFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_text[256] {};
};

class CRZSendRefreshMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1107;
    CRZSendRefreshMessageFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZSendRefreshMessageFunc(uint32_t word1)
        : CRZFunc(kCode)
        , m_word1(word1)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSendRefreshMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
};

class CRZChangeMyLevelFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1108;
    CRZChangeMyLevelFunc()
        : CRZFunc(kCode)
    {
    }
    CRZChangeMyLevelFunc(uint32_t word3, uint32_t word4)
        : CRZFunc(kCode)
        , m_word3(word3)
        , m_word4(word4)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChangeMyLevelFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    uint32_t m_word3 { 0 };
    uint32_t m_word4 { 0 };
};

class CRZRemoveMyVirtualUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1109;
    CRZRemoveMyVirtualUserFunc()
        : CRZFunc(kCode)
    {
    }
    // The two words of an 8-byte virtual-user key; null gives 0 and 0.
    explicit CRZRemoveMyVirtualUserFunc(const uint32_t* key)
        : CRZFunc(kCode)
        , m_keyWord1(key ? key[0] : 0)
        , m_keyWord2(key ? key[1] : 0)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRemoveMyVirtualUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_keyWord1 { 0 };
    uint32_t m_keyWord2 { 0 };
};

class CRZLoginPassportFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110A;
    // The block holds more than travels: only its first kDataLimit bytes are sent or read.
    static constexpr uint32_t kDataCapacity = 16384;
    static constexpr uint32_t kDataLimit = 4096;

    CRZLoginPassportFunc()
        : CRZFunc(kCode, 0, 1)
    {
    }
    // Both copy at most kDataLimit bytes of data; the 64-bit value comes low half first.
    CRZLoginPassportFunc(const char16_t* text1, const char16_t* text2, uint32_t valueLow, uint32_t valueHigh,
        const void* data, uint32_t length, uint32_t optionWordA, uint32_t word2);
    CRZLoginPassportFunc(const char16_t* text1, const char16_t* text2, const void* data, uint32_t length,
        uint32_t optionWordB, uint32_t word2);
    const char16_t* GetClassName() const override { return u"CRZLoginPassportFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[32] {};
    char16_t m_text2[32] {};
    uint32_t m_word1 { 0 };
    uint64_t m_value { 0 };
    uint8_t m_data[kDataCapacity] {};
    uint32_t m_dataLength { 0 };
    uint32_t m_optionWordA { kRZDefaultLoginOptionWord };
    uint32_t m_optionWordB { kRZDefaultOptionWord };
    uint32_t m_word2 { 0 };

private:
    void SetData(const void* data, uint32_t length);
};

class CRZLoginZelvoPassportFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110C;
    CRZLoginZelvoPassportFunc()
        : CRZFunc(kCode)
    {
    }
    CRZLoginZelvoPassportFunc(const char16_t* text, uint32_t valueLow, uint32_t valueHigh, uint32_t word2);
    const char16_t* GetClassName() const override { return u"CRZLoginZelvoPassportFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text[4096] {};
    uint32_t m_word1 { 0 };
    uint64_t m_value { 0 };
    uint32_t m_word2 { 0 };
};

class CRZLoginMessengerFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110D;
    CRZLoginMessengerFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZLoginMessengerFunc(uint32_t optionWord)
        : CRZFunc(kCode)
        , m_optionWord(optionWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLoginMessengerFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_optionWord { kRZDefaultOptionWord };
};

class CRZLogoutMessengerFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110E;
    CRZLogoutMessengerFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogoutMessengerFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

// The login of the login view. The reply is the authentication result alone: 0 when the
// login succeeded, else a code; it keeps kRZAuthNoReply until a reply holding it is read.
class CRZLoginAuthFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x110F;
    // The login modes: a ticket (a login text the caller already holds), or id and password.
    static constexpr uint32_t kTicketMode = 1;
    static constexpr uint32_t kPasswordMode = 2;
    CRZLoginAuthFunc()
        : CRZFunc(kCode)
    {
    }
    // Mode 1: a login text the caller already holds.
    CRZLoginAuthFunc(const char16_t* loginText, uint32_t wordB);
    // Mode 2: user id and password.
    CRZLoginAuthFunc(const char16_t* userId, const char16_t* password, uint32_t wordB);
    CRZLoginAuthFunc(
        const char16_t* userId, const char16_t* password, uint32_t wordB, const char16_t* textB, uint32_t wordC);
    const char16_t* GetClassName() const override { return u"CRZLoginAuthFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_loginMode { 0 };
    char16_t m_loginText[4096] {};
    char16_t m_userId[256] {};
    char16_t m_password[64] {};
    uint32_t m_wordA { 0 };
    uint32_t m_wordB { 0 };
    char16_t m_textB[1024] {};
    uint32_t m_wordC { 0 };
    uint32_t m_authResult { kRZAuthNoReply };
};

class CRZLogoutAuthFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1110;
    CRZLogoutAuthFunc()
        : CRZFunc(kCode)
    {
    }
    CRZLogoutAuthFunc(uint32_t logoutByte, uint32_t logoutWord)
        : CRZFunc(kCode)
        , m_logoutByte(logoutByte)
        , m_logoutWord(logoutWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogoutAuthFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_logoutByte { 0 }; // one byte on the wire
    uint32_t m_logoutWord { 0 };
};

class CRZInitializeFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1111;
    CRZInitializeFunc()
        : CRZFunc(kCode)
    {
    }
    CRZInitializeFunc(uint32_t startUpWord, uint32_t optionWord)
        : CRZFunc(kCode)
        , m_startUpWord(startUpWord)
        , m_optionWord(optionWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZInitializeFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_startUpWord { 0 };
    uint32_t m_optionWord { kRZDefaultOptionWord };
};

class CRZLoginAuthMatrixFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1112;
    CRZLoginAuthMatrixFunc()
        : CRZFunc(kCode)
    {
    }
    CRZLoginAuthMatrixFunc(const char16_t* text1, const char16_t* text2);
    const char16_t* GetClassName() const override { return u"CRZLoginAuthMatrixFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZFixedString<4096> m_text1;
    CRZFixedString<1024> m_text2;
    uint32_t m_authResult { kRZAuthNoReply };
};

class CRZGetGameTokenFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x1113;
    CRZGetGameTokenFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetGameTokenFunc(const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZGetGameTokenFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZFixedString<32> m_text;
    // Returned to the caller whatever happened; the token only when the call succeeded.
    uint32_t m_tokenResult { kRZAuthNoReply };
    uint32_t m_gameToken { 0 };
};
