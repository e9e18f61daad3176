#pragma once

// The logged-in user's own information, status and configuration, the core's local
// configuration texts, counters and news, and the core's environment.
#include "protocol/blob_buffer.h"
#include "protocol/func.h"
#include "stream/fixed_string.h"
#include "stream/records/game_records.h"
#include "stream/records/user_records.h"

#include <cstdint>

class CRZGetMyInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2001;
    CRZGetMyInfoFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetMyInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZUserDetailRecord m_info; // the user's own record
    uint64_t m_value1 { 0 };
    uint64_t m_value2 { 0 };
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_text[4096] {};
};

class CRZGetUserDataListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2002;
    CRZGetUserDataListFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetUserDataListFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    CRZBlobBuffer<524288> m_data;
};

// Changes the status, the two texts and the disclosure flags; only the fields whose bit
// is in the mask travel, so that the others stay as the core has them.
class CRZChangeMyInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2003;
    static constexpr uint32_t kStatusBit = 0x01;
    static constexpr uint32_t kText1Bit = 0x02;
    static constexpr uint32_t kText2Bit = 0x04;
    static constexpr uint32_t kDisclosureBit = 0x10;
    // The disclosure flags that leave them unchanged.
    static constexpr uint32_t kKeepDisclosure = 0xFFFFFFFF;

    CRZChangeMyInfoFunc()
        : CRZFunc(kCode)
    {
    }
    // Status 0, null texts and flags kKeepDisclosure leave those properties unchanged.
    CRZChangeMyInfoFunc(
        uint32_t status, const char16_t* text1, const char16_t* text2, uint32_t disclosureFlags, uint32_t lastWord);
    const char16_t* GetClassName() const override { return u"CRZChangeMyInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_mask { 0 };
    uint32_t m_status { 0 }; // 10 online, 11 busy, 12 away, 13 offline
    char16_t m_text1[64] {};
    char16_t m_text2[32] {};
    uint32_t m_disclosureFlags { kKeepDisclosure };
    uint32_t m_lastWord { 0 };
};

// The four one-byte configuration values and the configuration record, each present when
// its bit of the mask is set. Shared by the read and the change request.
struct CRZConfigSelection {
    static constexpr uint32_t kRecordBit = 0x10;
    // The bit of configuration value `index` (0 to 3).
    static constexpr uint32_t ValueBit(int index) { return 1u << index; }

    void Transfer(CRZArchive& ar);

    uint32_t m_mask { 0 };
    uint32_t m_values[4] {}; // the low byte travels
    CRZConfigValuesRecord m_record;
};

// Asks for the values of the mask; the reply repeats a mask and carries what it selects.
class CRZGetConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2004;
    CRZGetConfigFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetConfigFunc(uint32_t mask)
        : CRZFunc(kCode)
    {
        m_config.m_mask = mask;
    }
    const char16_t* GetClassName() const override { return u"CRZGetConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZConfigSelection m_config;
};

class CRZChangeConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2005;
    CRZChangeConfigFunc()
        : CRZFunc(kCode)
    {
    }
    // A value of 0 and a null record leave that part unchanged (a 0 cannot be sent).
    CRZChangeConfigFunc(
        uint32_t value1, uint32_t value2, uint32_t value3, uint32_t value4, const CRZConfigValuesRecord* record);
    const char16_t* GetClassName() const override { return u"CRZChangeConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZConfigSelection m_config;
};

// One text of the core's local store, by key.
class CRZGetLocalConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2006;
    CRZGetLocalConfigFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetLocalConfigFunc(uint32_t key)
        : CRZFunc(kCode)
        , m_key(key)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetLocalConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_key { 0 };
    char16_t m_value[1024] {};
};

class CRZChangeLocalConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2007;
    CRZChangeLocalConfigFunc()
        : CRZFunc(kCode)
    {
    }
    CRZChangeLocalConfigFunc(uint32_t key, const char16_t* value);
    const char16_t* GetClassName() const override { return u"CRZChangeLocalConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_key { 0 };
    char16_t m_value[1024] {};
};

class CRZGetCountFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2008;
    CRZGetCountFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetCountFunc(uint32_t kind)
        : CRZFunc(kCode)
        , m_kind(kind)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetCountFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 }; // 2: waiting messages
    uint32_t m_count { 0 };
};

// Holds kind and count as the read request does, but sends the count first.
class CRZSetCountFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2009;
    CRZSetCountFunc()
        : CRZFunc(kCode)
    {
    }
    CRZSetCountFunc(uint32_t count, uint32_t kind)
        : CRZFunc(kCode)
        , m_kind(kind)
        , m_count(count)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSetCountFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 };
    uint32_t m_count { 0 };
};

// Two words and a text: the nickname and metadata changes differ only in the text's size.
template <size_t N> class CRZWordsAndTextFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            ar.U32(m_word1);
            ar.U32(m_word2);
            ar.Text(m_text);
        }
    }

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_text[N] {};

protected:
    CRZWordsAndTextFunc(RZFuncCode code, uint32_t word1, uint32_t word2, const char16_t* text)
        : CRZFunc(code)
        , m_word1(word1)
        , m_word2(word2)
    {
        RZCopyWide(m_text, text);
    }
};

class CRZChangeNicknameFunc : public CRZWordsAndTextFunc<32> {
public:
    static constexpr RZFuncCode kCode = 0x200A;
    CRZChangeNicknameFunc(uint32_t word1 = 0, uint32_t word2 = 0, const char16_t* text = nullptr)
        : CRZWordsAndTextFunc(kCode, word1, word2, text)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChangeNicknameFunc"; }
};

class CRZChangeMetaDataFunc : public CRZWordsAndTextFunc<1000> {
public:
    static constexpr RZFuncCode kCode = 0x200B;
    CRZChangeMetaDataFunc(uint32_t word1 = 0, uint32_t word2 = 0, const char16_t* text = nullptr)
        : CRZWordsAndTextFunc(kCode, word1, word2, text)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChangeMetaDataFunc"; }
};

class CRZRequestNewsFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x200C;
    CRZRequestNewsFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestNewsFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZCheckNewsFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x200D;
    CRZCheckNewsFunc(uint32_t word1 = 0, uint32_t word2 = 0, uint32_t word3 = 0)
        : CRZFunc(kCode)
        , m_words { word1, word2, word3 }
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCheckNewsFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_words[3] {};
};

class CRZGetDomainFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2101;
    CRZGetDomainFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetDomainFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text[1024] {};
};

class CRZGetVersionFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2102;
    explicit CRZGetVersionFunc(uint32_t kind = 0)
        : CRZFunc(kCode)
        , m_kind(kind)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetVersionFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 };
    uint64_t m_version { 0 };
};

// Usage statistics: category, two words, value and extra value.
class CRZSetStatInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2103;
    CRZSetStatInfoFunc(
        uint32_t category = 0, uint32_t word2 = 0, uint32_t word3 = 0, uint32_t value = 0, uint32_t extraValue = 0)
        : CRZFunc(kCode)
        , m_words { category, word2, word3, value, extraValue }
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSetStatInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_words[5] {};
};

class CRZSetLocaleFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2104;
    explicit CRZSetLocaleFunc(uint32_t locale = 1, uint32_t region = 0)
        : CRZFunc(kCode)
        , m_locale(locale)
        , m_region(region)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSetLocaleFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_locale { 1 };
    uint32_t m_region { 0 };
};

class CRZGetZelvoPassportFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2105;
    explicit CRZGetZelvoPassportFunc(uint32_t kind = 0)
        : CRZFunc(kCode)
        , m_kind(kind)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetZelvoPassportFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 };
    char16_t m_text[4096] {};
};

// Requests whose reply is one text held in a fixed string.
template <size_t N> class CRZFixedTextReplyFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsReply())
            ar.Text(m_text);
    }

    CRZFixedString<N> m_text;

protected:
    explicit CRZFixedTextReplyFunc(RZFuncCode code)
        : CRZFunc(code)
    {
    }
};

class CRZGetMatrixInfoFunc : public CRZFixedTextReplyFunc<1024> {
public:
    static constexpr RZFuncCode kCode = 0x2106;
    CRZGetMatrixInfoFunc()
        : CRZFixedTextReplyFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetMatrixInfoFunc"; }
};

class CRZGetZvHWIDFunc : public CRZFixedTextReplyFunc<64> {
public:
    static constexpr RZFuncCode kCode = 0x2107;
    CRZGetZvHWIDFunc()
        : CRZFixedTextReplyFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetZvHWIDFunc"; }
};
