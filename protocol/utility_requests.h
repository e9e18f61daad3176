#pragma once

// Web addresses and local folders the core names, file transfers, connection and server
// settings, restricted words, and a few one-word requests. These classes only carry what
// the core is told and answers: a file name or path in them is never opened here, and
// whoever turns one into a path on disk checks it first.
#include "protocol/func.h"
#include "protocol/game_catalogue.h"
#include "stream/fixed_string.h"
#include "stream/records/game_records.h"
#include "stream/value_types.h"

#include <cstdint>
#include <vector>

// The page kinds of the URL requests: the kind decides which key field travels.
enum RZUrlKind : uint32_t {
    kRZUrlById = 1,
    kRZUrlByGameCode = 2,
    kRZUrlByGuildSerial = 3,
    kRZUrlByPage = 4,
};

class CRZGetUrlFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8004;
    CRZGetUrlFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetUrlFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { kRZUrlById };
    uint32_t m_id { 0 }; // kind 1
    uint32_t m_gameCode { 0 }; // kind 2
    uint32_t m_thirdKey { 0 }; // kind 3
    char16_t m_pageText[256] {}; // kind 4
    uint32_t m_word { 0 };
    char16_t m_text[256] {};
    uint32_t m_flag1 { 0 }; // the three flags travel as bytes
    uint32_t m_flag2 { 0 };
    uint32_t m_flag3 { 0 };
    char16_t m_url[1024] {};
};

// The last word of a page-address request (CRZGetUrlExFunc::m_portalCode): the portal
// whose address the core completes. The windows always ask for the home portal's.
constexpr uint32_t kRZUrlCompletionPortal = kRZHomePortalGameCode;

class CRZGetUrlExFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8009;
    CRZGetUrlExFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetUrlExFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { kRZUrlById };
    uint32_t m_id { 0 }; // kind 1
    uint32_t m_gameCode { 0 }; // kind 2
    uint64_t m_guildSerial { 0 }; // kind 3
    char16_t m_pageUrl[512] {}; // kind 4
    uint32_t m_word { 0 };
    char16_t m_text[256] {};
    uint32_t m_flag1 { 0 }; // the three flags travel as bytes
    uint32_t m_flag2 { 0 };
    uint32_t m_flag3 { 0 };
    uint32_t m_portalCode { kRZUrlCompletionPortal };
    char16_t m_url[1024] {};
};

class CRZGetPathFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8005;
    // The folder under which banner and game-button files are kept.
    static constexpr uint32_t kBannerFolder = 2;
    CRZGetPathFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetPathFunc(uint32_t kind)
        : CRZFunc(kCode)
        , m_kind(kind)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetPathFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 };
    char16_t m_path[260] {};
};

class CRZDownloadFileFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x800A;
    CRZDownloadFileFunc()
        : CRZFunc(kCode)
    {
    }
    CRZDownloadFileFunc(const char16_t* sourceUrl, const char16_t* localPath);
    const char16_t* GetClassName() const override { return u"CRZDownloadFileFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_sourceUrl[256] {};
    char16_t m_localPath[256] {};
};

class CRZUploadFileFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x800B;
    CRZUploadFileFunc()
        : CRZFunc(kCode)
    {
    }
    CRZUploadFileFunc(const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t flag);
    const char16_t* GetClassName() const override { return u"CRZUploadFileFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[1024] {};
    char16_t m_text2[256] {};
    char16_t m_text3[256] {};
    uint32_t m_flag { 0 }; // one byte on the wire
    char16_t m_replyText[1024] {};
};

class CRZDownloadGuildMarkFileFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801D;
    CRZDownloadGuildMarkFileFunc()
        : CRZFunc(kCode)
    {
    }
    CRZDownloadGuildMarkFileFunc(uint32_t word1, uint32_t valueLow, uint32_t valueHigh, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZDownloadGuildMarkFileFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint64_t m_value { 0 };
    char16_t m_text[256] {};
};

class CRZGetConnConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8012;
    CRZGetConnConfigFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetConnConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZConnConfigRecord m_config;
};

class CRZSetConnConfigFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8013;
    CRZSetConnConfigFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZSetConnConfigFunc(const CRZConnConfigRecord& config)
        : CRZFunc(kCode)
        , m_config(config)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSetConnConfigFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZConnConfigRecord m_config;
};

// A server list: u32 count, then the entries without object headers. Reading adds to the
// entries already held (several replies collect into one list), never more than the body
// holds.
void RZTransferServerList(CRZArchive& ar, std::vector<CRZServerAddress>& servers);

class CRZGetServerInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801E;
    CRZGetServerInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZGetServerInfoFunc(uint32_t word1, uint32_t word2)
        : CRZFunc(kCode)
        , m_word1(word1)
        , m_word2(word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetServerInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    std::vector<CRZServerAddress> m_servers;
};

class CRZSetServerInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801C;
    CRZSetServerInfoFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZSetServerInfoFunc(const std::vector<CRZServerAddress>& servers)
        : CRZFunc(kCode)
        , m_servers(servers)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZSetServerInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZServerAddress> m_servers;
};

// Mode 1 asks whether the text holds restricted words; mode 2 also asks for a
// replacement text, which comes back in place of the text.
class CRZRestrictedWordsFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8018;
    static constexpr uint32_t kCheck = 1;
    static constexpr uint32_t kReplace = 2;
    CRZRestrictedWordsFunc()
        : CRZFunc(kCode)
    {
    }
    CRZRestrictedWordsFunc(uint32_t mode, uint32_t word2, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZRestrictedWordsFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_mode { kCheck };
    uint32_t m_word2 { 0 };
    CRZFixedString<1024> m_text;
    uint32_t m_answer { 0 };
};

class CRZMinimizeAllFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x8019;
    CRZMinimizeAllFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZMinimizeAllFunc(uint32_t flag)
        : CRZFunc(kCode)
        , m_flag(flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMinimizeAllFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_flag { 0 }; // one byte on the wire
};

class CRZLogReportSyncFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801A;
    CRZLogReportSyncFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZLogReportSyncFunc(uint16_t category)
        : CRZFunc(kCode)
        , m_category(category)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZLogReportSyncFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint16_t m_category { 0 };
};

// The result word tells whether the passport is a guest account's.
class CRZIsGuestIDPassportFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801B;
    CRZIsGuestIDPassportFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZIsGuestIDPassportFunc(const char16_t* passport);
    const char16_t* GetClassName() const override { return u"CRZIsGuestIDPassportFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_passport[4096] {};
};

class CRZWriteToVivirozFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x801F;
    CRZWriteToVivirozFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZWriteToVivirozFunc(const char16_t* logText);
    const char16_t* GetClassName() const override { return u"CRZWriteToVivirozFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_logText[1024] {};
};
