#pragma once

#include "stream/value_types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One sub-configuration of an edition: its messenger servers, note web service,
// folder, version file and options.
class CRZRegionSubConfig {
public:
    static constexpr int kNoteUrlCount = 10;

    // Stores the base and derives the ten note request URLs from it (all empty for an
    // empty base). The URLs keep their placeholders: whoever sends a request formats it.
    void SetNoteServiceUrl(const char16_t* base);
    void SetNoteUrl(int32_t index, const char16_t* text);
    const std::u16string& GetNoteUrl(int32_t index) const;

    std::vector<CRZServerAddress> m_servers;
    std::map<int32_t, std::u16string> m_noteUrls;
    std::u16string m_noteServiceUrl;
    std::u16string m_subFolderName;
    std::u16string m_versionFileUrl;
    std::u16string m_userIdPrefix;
    uint8_t m_optionFlag1 { 1 };
    uint8_t m_optionFlag2 { 0 };
    int32_t m_optionValue1 { 0 };
    int32_t m_optionValue2 { 0 };
    int32_t m_optionValue3 { 1 };
};

// One regional edition of the service. Editions differ only in their values and in how
// they partition user ids.
class CRZRegionInfo {
public:
    enum class IdShard { HighByte, Crc32 };

    explicit CRZRegionInfo(IdShard idShard = IdShard::HighByte)
        : m_idShard(idShard)
    {
    }
    virtual ~CRZRegionInfo() = default;

    // Partition numbers 0-127.
    virtual uint8_t ShardBySerial(uint64_t serial) const;
    virtual uint8_t ShardByName(const char16_t* name) const;
    virtual int32_t ShardById(uint32_t id) const;

    void SetIdentity(int32_t regionCode, uint16_t regionCode16, const char16_t* countryCode,
        const char16_t* displayName, const char16_t* platformBaseUrl, bool useSharedFolder);
    const CRZRegionSubConfig* FindSubConfig(int32_t subKey) const;
    CRZRegionSubConfig* FindSubConfig(int32_t subKey);

    int32_t m_regionCode { 0 };
    uint16_t m_regionCode16 { 0 };
    std::u16string m_platformBaseUrl;
    std::u16string m_countryCode;
    std::u16string m_displayName;
    std::u16string m_reportConfigUrl;
    std::u16string m_reportPostUrl;
    bool m_useSharedFolder { false };
    std::map<int32_t, CRZRegionSubConfig> m_subConfigs;

private:
    IdShard m_idShard;
};

// The process-wide table of the regional editions. The client always runs as the home
// edition (region 1, sub-key 0); every accessor that does not find its edition or
// sub-configuration answers from the home edition or with a fixed default.
//
// Hosts are settings: the home edition's web hosts come from the environment when set
// (ZQ_PLATFORM_URL, ZQ_REPORT_URL, ZQ_NOTE_URL, each a scheme and host such as
// "http://127.0.0.1:8080"), else from built-in names that resolve nowhere.
class CRZRegionTable {
public:
    static constexpr int32_t kHomeRegion = 1;

    static CRZRegionTable& GetInstance();

    // Current edition, with the fallbacks described above.
    const std::u16string& GetDisplayName() const { return GetDisplayName(m_currentRegion); }
    const std::u16string& GetCountryCode() const { return GetCountryCode(m_currentRegion); }
    const std::u16string& GetPlatformBaseUrl() const { return GetPlatformBaseUrl(m_currentRegion); }
    const std::u16string& GetReportConfigUrl() const { return GetReportConfigUrl(m_currentRegion); }
    const std::u16string& GetReportPostUrl() const { return GetReportPostUrl(m_currentRegion); }
    uint16_t GetRegionCode16() const { return GetRegionCode16(m_currentRegion); }
    bool UseSharedFolder() const { return UseSharedFolder(m_currentRegion); }
    const std::u16string& GetSubFolderName() const { return GetSubFolderName(m_currentRegion, m_currentSubKey); }
    const std::u16string& GetVersionFileUrl() const { return GetVersionFileUrl(m_currentRegion, m_currentSubKey); }
    const std::u16string& GetUserIdPrefix() const { return GetUserIdPrefix(m_currentRegion, m_currentSubKey); }
    const CRZRegionSubConfig& GetSubConfig() const { return GetSubConfig(m_currentRegion, m_currentSubKey); }
    bool HasNoteService() const { return HasNoteService(m_currentRegion, m_currentSubKey); }
    uint8_t GetOptionFlag1() const { return GetOptionFlag1(m_currentRegion, m_currentSubKey); }
    uint8_t GetOptionFlag2() const { return GetOptionFlag2(m_currentRegion, m_currentSubKey); }
    int32_t GetOptionValue1() const { return GetOptionValue1(m_currentRegion, m_currentSubKey); }
    int32_t GetOptionValue2() const { return GetOptionValue2(m_currentRegion, m_currentSubKey); }
    int32_t GetOptionValue3() const { return GetOptionValue3(m_currentRegion, m_currentSubKey); }
    const std::u16string& GetNoteUrl(int32_t index) const
    {
        return GetNoteUrl(m_currentRegion, m_currentSubKey, index);
    }
    uint8_t ShardBySerial(uint64_t serial) const { return CurrentEdition().ShardBySerial(serial); }
    uint8_t ShardByName(const char16_t* name) const { return CurrentEdition().ShardByName(name); }
    int32_t ShardById(uint32_t id) const { return CurrentEdition().ShardById(id); }
    int32_t GetServerTypeOfSubKey() const;

    // An explicit edition (and sub-key), same fallbacks.
    const std::u16string& GetDisplayName(int32_t region) const;
    const std::u16string& GetCountryCode(int32_t region) const;
    const std::u16string& GetPlatformBaseUrl(int32_t region) const;
    const std::u16string& GetReportConfigUrl(int32_t region) const;
    const std::u16string& GetReportPostUrl(int32_t region) const;
    uint16_t GetRegionCode16(int32_t region) const;
    bool UseSharedFolder(int32_t region) const;
    const std::u16string& GetSubFolderName(int32_t region, int32_t subKey) const;
    const std::u16string& GetVersionFileUrl(int32_t region, int32_t subKey) const;
    const std::u16string& GetUserIdPrefix(int32_t region, int32_t subKey) const;
    const CRZRegionSubConfig& GetSubConfig(int32_t region, int32_t subKey) const;
    bool HasNoteService(int32_t region, int32_t subKey) const;
    uint8_t GetOptionFlag1(int32_t region, int32_t subKey) const;
    uint8_t GetOptionFlag2(int32_t region, int32_t subKey) const;
    int32_t GetOptionValue1(int32_t region, int32_t subKey) const;
    int32_t GetOptionValue2(int32_t region, int32_t subKey) const;
    int32_t GetOptionValue3(int32_t region, int32_t subKey) const;
    const std::u16string& GetNoteUrl(int32_t region, int32_t subKey, int32_t index) const;

    // Lookups without fallback.
    bool HasRegion(int32_t region) const;
    CRZRegionInfo* GetRegionInfo(int32_t region) const;
    CRZRegionSubConfig* FindSubConfig(int32_t region, int32_t subKey) const;
    bool HasSubConfig(int32_t region, int32_t subKey) const { return FindSubConfig(region, subKey) != nullptr; }
    CRZRegionInfo& GetHomeRegionInfo() const;
    CRZRegionSubConfig* GetHomeSubConfig() const;

    int32_t GetCurrentRegion() const { return m_currentRegion; }
    void SetCurrentRegion(int32_t region) { m_currentRegion = region; }
    int32_t GetCurrentSubKey() const { return m_currentSubKey; }
    void SetCurrentSubKey(int32_t subKey) { m_currentSubKey = subKey; }

    // False, changing nothing, when the edition or sub-configuration is missing.
    bool SetPlatformBaseUrl(int32_t region, const char16_t* url);
    bool SetVersionFileUrl(int32_t region, int32_t subKey, const char16_t* url);
    bool SetNoteServiceUrl(int32_t region, int32_t subKey, const char16_t* base);
    bool SetNoteServiceUrl(const char16_t* base) { return SetNoteServiceUrl(m_currentRegion, m_currentSubKey, base); }

    // Puts the current edition's region code into the high half of a game number; a
    // zero count becomes 1. Returns the count.
    uint32_t AddRegionCode(uint32_t* gameCode, uint32_t* count) const;

private:
    CRZRegionTable();
    const CRZRegionInfo& CurrentEdition() const;
    const CRZRegionInfo& EditionOrHome(int32_t region) const;
    const CRZRegionSubConfig& SubConfigOrHome(int32_t region, int32_t subKey) const;

    int32_t m_currentRegion { kHomeRegion };
    int32_t m_currentSubKey { 0 };
    std::map<int32_t, CRZRegionInfo*> m_editions;
};
