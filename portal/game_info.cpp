#include "portal/game_info.h"
#include "protocol/game_catalogue.h"

#include <memory>

namespace {

// The game with two editions, each started by a launcher code of its own: which one a
// server belongs to is the row's own knowledge.
constexpr LauncherCode kFirstEditionLauncher = 0x1000000F;
constexpr LauncherCode kSecondEditionLauncher = 0x10000010;
constexpr uint8_t kFirstEditionServer = 1;
constexpr uint8_t kSecondEditionServer = 11;

constexpr GameCode kPortalWebSite = 0x11001;

// The families whose 32-bit values carry a server index: in the low byte, or in the top
// byte (the game, its test servers and its regional editions share the reading).
class CRZLowByteServerGameInfo : public CRZGameInfo {
public:
    using CRZGameInfo::CRZGameInfo;
    uint8_t GetServerIndex(uint32_t value) const override { return static_cast<uint8_t>(value & 0xFF); }
};

class CRZHighByteServerGameInfo : public CRZGameInfo {
public:
    using CRZGameInfo::CRZGameInfo;
    uint8_t GetServerIndex(uint32_t value) const override { return static_cast<uint8_t>(value >> 24); }
};

// Games whose index sits in the top four bits, or in the low four.
class CRZTopNibbleServerGameInfo : public CRZGameInfo {
public:
    using CRZGameInfo::CRZGameInfo;
    uint8_t GetServerIndex(uint32_t value) const override { return static_cast<uint8_t>(value >> 28); }
};

class CRZLowNibbleServerGameInfo : public CRZGameInfo {
public:
    using CRZGameInfo::CRZGameInfo;
    uint8_t GetServerIndex(uint32_t value) const override { return static_cast<uint8_t>(value & 0x0F); }
};

// A member of one of the families whose servers have launcher codes of their own,
// counted from the first.
template <class Family, LauncherCode kFirst> class CRZPerServerLauncherGameInfo : public Family {
public:
    using Family::Family;
    LauncherCode GetLauncherCodeForServer(uint8_t serverIndex) const override { return kFirst + serverIndex; }
};

class CRZTwoEditionGameInfo : public CRZHighByteServerGameInfo {
public:
    using CRZHighByteServerGameInfo::CRZHighByteServerGameInfo;
    bool HasLauncherCode() const override { return true; }
    LauncherCode GetLauncherCode(uint8_t serverIndex) const override
    {
        switch (serverIndex) {
        case kFirstEditionServer: return kFirstEditionLauncher;
        case kSecondEditionServer: return kSecondEditionLauncher;
        default: return kRZNoLauncherCode;
        }
    }
};

template <class Row> std::unique_ptr<CRZGameInfo> MakeRow(const RZCatalogueRow& data)
{
    auto row = std::make_unique<Row>(data.code, data.capabilityMask, data.title, data.shortTitle, data.codeString,
        data.idLabel, data.homeUrl, data.characterInfoUrlFormat);
    row->SetListed(data.listed);
    row->SetCharacterIdentity(data.characterIdentity);
    row->SetFlags(data.flags);
    row->SetLauncherCode(data.launcherCode);
    for (auto& [code, name] : GetRZCatalogueServers(data))
        row->AddServer(code, std::move(name));
    row->SetUrlMode(data.urlMode);
    return row;
}

// The rows whose class is not the base: the eighteen that read server indexes.
struct RowKind {
    GameCode code;
    std::unique_ptr<CRZGameInfo> (*make)(const RZCatalogueRow&);
};
constexpr RowKind kRowKinds[] = {
    { 0x00017010, &MakeRow<CRZPerServerLauncherGameInfo<CRZLowByteServerGameInfo, 0xD0000>> },
    { 0x0001F001, &MakeRow<CRZPerServerLauncherGameInfo<CRZLowByteServerGameInfo, 0xE0000>> },
    { 0x01017010, &MakeRow<CRZPerServerLauncherGameInfo<CRZLowByteServerGameInfo, 0xF0000>> },
    { kRZLegendGameCode, &MakeRow<CRZTwoEditionGameInfo> },
    { 0x0100200B, &MakeRow<CRZPerServerLauncherGameInfo<CRZHighByteServerGameInfo, 0x100000>> },
    { 0x0200200B, &MakeRow<CRZPerServerLauncherGameInfo<CRZHighByteServerGameInfo, 0x100001>> },
    { 0x0001F002, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0001FF01, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0101200B, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0300200B, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0100F002, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0400200B, &MakeRow<CRZHighByteServerGameInfo> },
    { 0x0001700C, &MakeRow<CRZTopNibbleServerGameInfo> },
    { 0x00017005, &MakeRow<CRZLowNibbleServerGameInfo> },
    { 0x0001F003, &MakeRow<CRZLowNibbleServerGameInfo> },
    { 0x0001FF03, &MakeRow<CRZLowNibbleServerGameInfo> },
    { 0x01007005, &MakeRow<CRZLowNibbleServerGameInfo> },
    { 0x02007005, &MakeRow<CRZLowNibbleServerGameInfo> },
};

std::unique_ptr<CRZGameInfo> MakeCatalogueRow(const RZCatalogueRow& data)
{
    for (const RowKind& kind : kRowKinds)
        if (kind.code == data.code)
            return kind.make(data);
    return MakeRow<CRZGameInfo>(data);
}

// The rows of the catalogue, built together on first use and kept until the process
// ends; the table only refers to them.
const std::vector<std::unique_ptr<CRZGameInfo>>& CatalogueRows()
{
    static const std::vector<std::unique_ptr<CRZGameInfo>> rows = [] {
        std::vector<std::unique_ptr<CRZGameInfo>> built;
        for (const RZCatalogueRow& data : GetRZGameCatalogue())
            built.push_back(MakeCatalogueRow(data));
        return built;
    }();
    return rows;
}

} // namespace

CRZGameInfo::CRZGameInfo(GameCode code, uint32_t capabilityMask, std::u16string title, std::u16string shortTitle,
    std::u16string codeString, std::u16string idLabel, std::u16string homeUrl, std::u16string characterInfoUrlFormat)
    : m_code(code)
    , m_capabilityMask(capabilityMask)
    , m_title(std::move(title))
    , m_shortTitle(std::move(shortTitle))
    , m_codeString(std::move(codeString))
    , m_idLabel(std::move(idLabel))
    , m_homeUrl(std::move(homeUrl))
    , m_characterInfoUrlFormat(std::move(characterInfoUrlFormat))
{
}

uint8_t CRZGameInfo::GetFlag(int number) const
{
    return number >= 3 && number <= 7 ? m_flags[static_cast<size_t>(number - 3)] : 0;
}

void CRZGameInfo::SetUrlMode(int32_t mode)
{
    m_urlMode = mode;
    if (mode != 2)
        return;
    // The host follows "http://"; a format without it is read from its seventh
    // character on, where a scheme found just before the text would put it.
    constexpr std::u16string_view kScheme = u"http://";
    const size_t scheme = m_characterInfoUrlFormat.find(kScheme);
    const size_t start = scheme == std::u16string::npos ? kScheme.size() - 1 : scheme + kScheme.size();
    const size_t slash = m_characterInfoUrlFormat.find(u'/', start);
    if (slash != std::u16string::npos && slash > start)
        m_characterInfoHost = m_characterInfoUrlFormat.substr(start, slash - start);
}

const CRZGameInfo& GetUnknownGameInfo()
{
    static const CRZGameInfo unknown(
        0, 0, u"UnknownGame", u"Unknown", u"unknown", u"Game ID", FindRZCatalogueRow(kPortalWebSite)->homeUrl, u"");
    return unknown;
}

CRZGameInfoTable& CRZGameInfoTable::GetInstance()
{
    static CRZGameInfoTable table;
    return table;
}

CRZGameInfoTable::CRZGameInfoTable()
{
    for (const std::unique_ptr<CRZGameInfo>& row : CatalogueRows())
        AddGame(*row);
}

CRZGameInfoTable::~CRZGameInfoTable()
{
    m_launchers.clear();
    m_games.clear();
}

void CRZGameInfoTable::AddGame(const CRZGameInfo& row)
{
    m_games.emplace(row.GetCode(), &row);
    if (row.GetCode() == kRZLegendGameCode) {
        m_launchers.emplace(kFirstEditionLauncher, kRZLegendGameCode);
        m_launchers.emplace(kSecondEditionLauncher, kRZLegendGameCode);
        return;
    }
    const LauncherCode launcher = row.GetLauncherCode(0);
    if (launcher != kRZNoLauncherCode)
        m_launchers.emplace(launcher, row.GetCode());
}

const CRZGameInfo& CRZGameInfoTable::Find(GameCode code) const
{
    if (const auto it = m_games.find(code); it != m_games.end())
        return *it->second;
    if (const auto it = m_games.find(GetRegionPortalCode(code)); it != m_games.end())
        return *it->second;
    return GetUnknownGameInfo();
}

GameCode CRZGameInfoTable::GetGameCodeByLauncherCode(LauncherCode launcherCode) const
{
    const auto it = m_launchers.find(launcherCode);
    return it == m_launchers.end() ? kRZHomePortalGameCode : it->second;
}

void CRZGameInfoTable::GetListedGames(uint16_t region, std::vector<GameCode>& out) const
{
    if (m_games.empty())
        return;
    out.clear();
    out.reserve(m_games.size());
    for (const auto& [code, row] : m_games)
        if (GetGameRegion(code) == region && row->IsListed())
            out.push_back(code);
}
