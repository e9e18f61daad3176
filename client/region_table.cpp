#include "client/region_table.h"

#include "os/text/ascii.h"
#include "os/text/encoding.h"

#include <cstdlib>
#include <initializer_list>
#include <zlib.h>

namespace {

const std::u16string& EmptyText()
{
    static const std::u16string empty;
    return empty;
}

// Appended to the note web service's base URL, by index.
constexpr const char16_t* kNoteUrlTemplates[CRZRegionSubConfig::kNoteUrlCount] = {
    u"?_vb=GetNoteUserInfo&_cs=0",
    u"?_vb=SendNote2&_cs=0&gc=%d&cif=%s&cit=%s&nt=%d&nst=%d&mm=%s&am=%s&cd=%s",
    u"?_vb=%s&_cs=0&ps=%d&pn=%d",
    u"?_vb=%s&_cs=0&nts=%d&rcu=%d",
    u"?_vb=%s&_cs=0&nts=%d",
    u"?_vb=%s&_cs=0&nts=%d",
    u"?_vb=GetRejectedUserList&_cs=0",
    u"?_vb=CreateRejectedUser&_cs=0&gc=%d&cib=%s&me=%s",
    u"?_vb=RemoveRejectedUser&_cs=0&gc=%d&csb=%d&cib=%s",
    u"?_vb=CreateReport&nts=%u&rrc=%d&rre=%s",
};

// Server types and the port that goes with each in every edition.
struct ServerPort {
    uint32_t type;
    uint16_t port;
};
constexpr ServerPort kServerPorts[] = { { 16, 47611 }, { 1, 36567 }, { 2, 36456 }, { 3, 36210 } };

uint16_t PortOf(uint32_t type)
{
    for (const ServerPort& entry : kServerPorts)
        if (entry.type == type)
            return entry.port;
    return 0;
}

// A host setting: the environment names it, else a name under the reserved ".invalid"
// domain that resolves nowhere.
std::u16string HostSetting(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return os::Utf8ToUtf16(value && *value ? value : fallback);
}

void AddServers(CRZRegionSubConfig& config, uint32_t type, std::initializer_list<std::u16string> hosts)
{
    for (const std::u16string& host : hosts)
        config.m_servers.emplace_back(0, type, host.c_str(), PortOf(type));
}

std::u16string Numbered(const char16_t* prefix, int n, const char16_t* domain)
{
    std::u16string host = prefix;
    if (n < 10)
        host += u'0';
    host += os::Utf8ToUtf16(std::to_string(n));
    host += domain;
    return host;
}

// The home edition: region 1, the only one the client runs as.
class CRZHomeRegionInfo final : public CRZRegionInfo {
public:
    CRZHomeRegionInfo()
    {
        const std::u16string platform = HostSetting("ZQ_PLATFORM_URL", "http://www.zelvo.invalid");
        const std::u16string report = HostSetting("ZQ_REPORT_URL", "http://report.zelvo.invalid");
        const std::u16string note = HostSetting("ZQ_NOTE_URL", "http://note.zelvo.invalid");
        SetIdentity(1, 1, u"KR", u"Zelvo", platform.c_str(), true);

        CRZRegionSubConfig& config = m_subConfigs[0];
        for (int i = 1; i <= 8; ++i)
            AddServers(config, 16, { Numbered(u"login", i, u".zelvo.invalid") });
        for (int i = 1; i <= 10; ++i)
            AddServers(config, 1, { Numbered(u"msg", i, u".zelvo.invalid") });
        // The type-2 and type-3 groups name the same four hosts in the same order.
        for (uint32_t type : { 2u, 3u })
            for (int i = 1; i <= 4; ++i)
                AddServers(config, type, { Numbered(u"relay", i, u".zelvo.invalid") });
        config.m_subFolderName = u"Common";
        config.m_versionFileUrl = platform + u"/Messenger/version.xml";
        config.m_userIdPrefix = u"zelv:";
        config.m_optionFlag1 = 1;
        config.m_optionFlag2 = 1;
        config.m_optionValue1 = 5;
        config.m_optionValue2 = 2;
        config.m_optionValue3 = 2;
        config.SetNoteServiceUrl((note + u"/ajax/default.aspx").c_str());

        m_reportConfigUrl = platform + u"/common/pfrpt_config.xml";
        m_reportPostUrl = report + u"/ifc/msg.aspx";
    }
};

// The other editions differ in their values only; the client never selects them.
struct EditionSetting {
    int32_t code;
    const char16_t* country; // a user-assigned code: these editions have no real country here
    std::initializer_list<int32_t> subKeys;
    CRZRegionInfo::IdShard idShard;
    bool useSharedFolder;
    bool hasNoteService;
};

class CRZOtherRegionInfo final : public CRZRegionInfo {
public:
    explicit CRZOtherRegionInfo(const EditionSetting& setting)
        : CRZRegionInfo(setting.idShard)
    {
        const std::u16string country = setting.country;
        const std::u16string lower = os::AsciiLower(country);
        const std::u16string domain = u"." + lower + u".zelvo.invalid";
        const std::u16string platform = u"http://www" + domain;
        SetIdentity(setting.code, static_cast<uint16_t>(setting.code), country.c_str(), (u"Zelvo" + country).c_str(),
            platform.c_str(), setting.useSharedFolder);
        for (int32_t subKey : setting.subKeys) {
            CRZRegionSubConfig& config = m_subConfigs[subKey];
            AddServers(config, 16, { u"login" + domain });
            AddServers(config, 1, { u"msg" + domain });
            config.m_subFolderName = u"Common";
            config.m_versionFileUrl = platform + u"/Messenger/version.xml";
            config.m_userIdPrefix = lower + u"01:";
            config.SetNoteServiceUrl(
                setting.hasNoteService ? (u"http://note" + domain + u"/ajax/default.aspx").c_str() : u"");
        }
    }
};

using Shard = CRZRegionInfo::IdShard;
const EditionSetting kOtherEditions[] = {
    { 0x100, u"XA", { 0, 500, 501, 502, 503, 504 }, Shard::HighByte, true, true },
    { 0x102, u"XC", { 0, 300 }, Shard::HighByte, true, false },
    { 0x101, u"XB", { 0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16 }, Shard::HighByte, true, true },
    { 0x200, u"XE", { 0, 200, 201, 202, 203 }, Shard::Crc32, true, true },
    { 0x103, u"XD", { 0, 400 }, Shard::HighByte, true, false },
    { 0x104, u"XF", { 0, 700 }, Shard::HighByte, true, false },
    { 0x300, u"XG", { 600 }, Shard::Crc32, true, false },
    { 0x301, u"XH", { 0, 800 }, Shard::HighByte, true, false },
    { 0x400, u"XI", { 900 }, Shard::HighByte, false, false },
    { 0x105, u"XJ", { 1000 }, Shard::HighByte, true, false },
};

CRZRegionInfo& HomeEdition()
{
    static CRZHomeRegionInfo home;
    return home;
}

CRZRegionInfo& OtherEdition(size_t index)
{
    // Each edition is a process-wide object of its own, built on first use.
    static std::map<size_t, CRZOtherRegionInfo> editions = [] {
        std::map<size_t, CRZOtherRegionInfo> built;
        for (size_t i = 0; i < std::size(kOtherEditions); ++i)
            built.emplace(i, CRZOtherRegionInfo(kOtherEditions[i]));
        return built;
    }();
    return editions.at(index);
}

} // namespace

void CRZRegionSubConfig::SetNoteServiceUrl(const char16_t* base)
{
    m_noteServiceUrl = base ? base : u"";
    for (int i = 0; i < kNoteUrlCount; ++i)
        m_noteUrls[i] = m_noteServiceUrl.empty() ? std::u16string() : m_noteServiceUrl + kNoteUrlTemplates[i];
}

void CRZRegionSubConfig::SetNoteUrl(int32_t index, const char16_t* text)
{
    m_noteUrls[index] = text ? text : u"";
}

const std::u16string& CRZRegionSubConfig::GetNoteUrl(int32_t index) const
{
    auto it = m_noteUrls.find(index);
    return it == m_noteUrls.end() ? EmptyText() : it->second;
}

uint8_t CRZRegionInfo::ShardBySerial(uint64_t serial) const
{
    return static_cast<uint8_t>(serial & 0x7F);
}

uint8_t CRZRegionInfo::ShardByName(const char16_t* name) const
{
    if (!name || !*name)
        return 0;
    // The C locale lower-cases ASCII letters only. The hash runs over the UTF-16
    // little-endian bytes of the name.
    uint8_t h = 103;
    for (const char16_t* p = name; *p; ++p) {
        const char16_t unit = os::AsciiToLower(*p);
        h = static_cast<uint8_t>(h * 9 + (unit & 0xFF));
        h = static_cast<uint8_t>(h * 9 + (unit >> 8));
    }
    return h & 0x7F;
}

int32_t CRZRegionInfo::ShardById(uint32_t id) const
{
    if (m_idShard == IdShard::HighByte)
        return static_cast<int32_t>((id >> 24) & 0x7F);
    const unsigned char bytes[4] = { static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
        static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 24) };
    return static_cast<int32_t>(crc32(0, bytes, 4) & 0x7F);
}

void CRZRegionInfo::SetIdentity(int32_t regionCode, uint16_t regionCode16, const char16_t* countryCode,
    const char16_t* displayName, const char16_t* platformBaseUrl, bool useSharedFolder)
{
    m_regionCode = regionCode;
    m_regionCode16 = regionCode16;
    m_countryCode = countryCode ? countryCode : u"";
    m_displayName = displayName ? displayName : u"";
    m_platformBaseUrl = platformBaseUrl ? platformBaseUrl : u"";
    m_useSharedFolder = useSharedFolder;
}

const CRZRegionSubConfig* CRZRegionInfo::FindSubConfig(int32_t subKey) const
{
    auto it = m_subConfigs.find(subKey);
    return it == m_subConfigs.end() ? nullptr : &it->second;
}

CRZRegionSubConfig* CRZRegionInfo::FindSubConfig(int32_t subKey)
{
    auto it = m_subConfigs.find(subKey);
    return it == m_subConfigs.end() ? nullptr : &it->second;
}

CRZRegionTable& CRZRegionTable::GetInstance()
{
    static CRZRegionTable table;
    return table;
}

CRZRegionTable::CRZRegionTable()
{
    m_editions[kHomeRegion] = &HomeEdition();
    for (size_t i = 0; i < std::size(kOtherEditions); ++i)
        m_editions[kOtherEditions[i].code] = &OtherEdition(i);
}

CRZRegionInfo* CRZRegionTable::GetRegionInfo(int32_t region) const
{
    auto it = m_editions.find(region);
    return it == m_editions.end() ? nullptr : it->second;
}

bool CRZRegionTable::HasRegion(int32_t region) const
{
    return m_editions.count(region) != 0;
}

CRZRegionSubConfig* CRZRegionTable::FindSubConfig(int32_t region, int32_t subKey) const
{
    CRZRegionInfo* edition = GetRegionInfo(region);
    return edition ? edition->FindSubConfig(subKey) : nullptr;
}

CRZRegionInfo& CRZRegionTable::GetHomeRegionInfo() const
{
    return HomeEdition();
}

CRZRegionSubConfig* CRZRegionTable::GetHomeSubConfig() const
{
    return HomeEdition().FindSubConfig(0);
}

const CRZRegionInfo& CRZRegionTable::EditionOrHome(int32_t region) const
{
    const CRZRegionInfo* edition = GetRegionInfo(region);
    return edition ? *edition : HomeEdition();
}

const CRZRegionInfo& CRZRegionTable::CurrentEdition() const
{
    return EditionOrHome(m_currentRegion);
}

const CRZRegionSubConfig& CRZRegionTable::SubConfigOrHome(int32_t region, int32_t subKey) const
{
    if (const CRZRegionSubConfig* config = FindSubConfig(region, subKey))
        return *config;
    return *GetHomeSubConfig();
}

const std::u16string& CRZRegionTable::GetDisplayName(int32_t region) const
{
    return EditionOrHome(region).m_displayName;
}
const std::u16string& CRZRegionTable::GetCountryCode(int32_t region) const
{
    return EditionOrHome(region).m_countryCode;
}
const std::u16string& CRZRegionTable::GetPlatformBaseUrl(int32_t region) const
{
    return EditionOrHome(region).m_platformBaseUrl;
}
const std::u16string& CRZRegionTable::GetReportConfigUrl(int32_t region) const
{
    return EditionOrHome(region).m_reportConfigUrl;
}
const std::u16string& CRZRegionTable::GetReportPostUrl(int32_t region) const
{
    return EditionOrHome(region).m_reportPostUrl;
}
uint16_t CRZRegionTable::GetRegionCode16(int32_t region) const
{
    return EditionOrHome(region).m_regionCode16;
}

bool CRZRegionTable::UseSharedFolder(int32_t region) const
{
    const CRZRegionInfo* edition = GetRegionInfo(region);
    return edition && edition->m_useSharedFolder;
}

const std::u16string& CRZRegionTable::GetSubFolderName(int32_t region, int32_t subKey) const
{
    return SubConfigOrHome(region, subKey).m_subFolderName;
}
const std::u16string& CRZRegionTable::GetVersionFileUrl(int32_t region, int32_t subKey) const
{
    return SubConfigOrHome(region, subKey).m_versionFileUrl;
}
const std::u16string& CRZRegionTable::GetUserIdPrefix(int32_t region, int32_t subKey) const
{
    return SubConfigOrHome(region, subKey).m_userIdPrefix;
}
const CRZRegionSubConfig& CRZRegionTable::GetSubConfig(int32_t region, int32_t subKey) const
{
    return SubConfigOrHome(region, subKey);
}

// The flag and option accessors answer fixed defaults, not the home edition's values.
bool CRZRegionTable::HasNoteService(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config && !config->m_noteServiceUrl.empty();
}
uint8_t CRZRegionTable::GetOptionFlag1(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->m_optionFlag1 : 1;
}
uint8_t CRZRegionTable::GetOptionFlag2(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->m_optionFlag2 : 0;
}
int32_t CRZRegionTable::GetOptionValue1(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->m_optionValue1 : 0;
}
int32_t CRZRegionTable::GetOptionValue2(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->m_optionValue2 : 0;
}
int32_t CRZRegionTable::GetOptionValue3(int32_t region, int32_t subKey) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->m_optionValue3 : 0;
}
const std::u16string& CRZRegionTable::GetNoteUrl(int32_t region, int32_t subKey, int32_t index) const
{
    const CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    return config ? config->GetNoteUrl(index) : EmptyText();
}

int32_t CRZRegionTable::GetServerTypeOfSubKey() const
{
    if (m_currentRegion != 0x101)
        return 0;
    switch (m_currentSubKey) {
    case 1:
    case 5:
    case 11:
    case 15: return 1;
    case 2:
    case 6:
    case 12:
    case 16: return 2;
    case 7: return 3;
    default: return 0;
    }
}

bool CRZRegionTable::SetPlatformBaseUrl(int32_t region, const char16_t* url)
{
    CRZRegionInfo* edition = GetRegionInfo(region);
    if (!edition)
        return false;
    edition->m_platformBaseUrl = url ? url : u"";
    return true;
}

bool CRZRegionTable::SetVersionFileUrl(int32_t region, int32_t subKey, const char16_t* url)
{
    CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    if (!config)
        return false;
    config->m_versionFileUrl = url ? url : u"";
    return true;
}

bool CRZRegionTable::SetNoteServiceUrl(int32_t region, int32_t subKey, const char16_t* base)
{
    CRZRegionSubConfig* config = FindSubConfig(region, subKey);
    if (!config)
        return false;
    config->SetNoteServiceUrl(base);
    return true;
}

uint32_t CRZRegionTable::AddRegionCode(uint32_t* gameCode, uint32_t* count) const
{
    *gameCode |= static_cast<uint32_t>(GetRegionCode16()) << 16;
    if (*count == 0)
        *count = 1;
    return *count;
}
