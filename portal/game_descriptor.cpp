#include "portal/game_descriptor.h"

#include "os/text/encoding.h"
#include "os/text/format.h"
#include "portal/shared_image.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "stream/records/game_records.h"

#include <algorithm>
#include <array>

namespace {

constexpr GameCode kRacingTestServer = 0x1F003;

// How a row reads the class-and-level value of its users.
enum class Decoder {
    kDefault, // class value - 1 (at least 0), level value
    kIdentity, // both the value
    kByte2Byte0,
    kByte2Low16,
    kHigh16MinusOneLow16,
    kHighByteMinusOneLow24,
    kHighByteLow24,
};

// How a row builds a user's profile page.
enum class Builder {
    kDefault, // the key-41 page with the id text
    kPortal, // the same with the portal's own page
    kQualified, // own: the key-41 page; others: the key-43 page of the server named in the id
    kQualifiedEscaped, // the same with the name escaped three times over
};

// The keys a game row carries beyond the ones every game row has.
enum ExtraKeys : uint32_t {
    kLevelDigitKeys = 1, // 22, and a class sheet as 21
    kProfileKey = 2, // 41
    kFriendInfoKey = 4, // 43
    kInviteKey = 8, // 51
};

struct DescriptorRow {
    GameCode code;
    uint32_t features;
    uint32_t events;
    std::array<int32_t, 4> digits; // x, y, width, height; zeros for none
    uint32_t extraKeys;
    const char16_t* inviteKey;
    Decoder decoder;
    Builder builder;
};

constexpr int32_t Floor0(int32_t value)
{
    return std::max(value, 0);
}

int32_t DecodeClass(Decoder decoder, uint32_t value)
{
    switch (decoder) {
    case Decoder::kDefault: return Floor0(static_cast<int32_t>(value - 1u));
    case Decoder::kIdentity: return static_cast<int32_t>(value);
    case Decoder::kByte2Byte0:
    case Decoder::kByte2Low16: return static_cast<int32_t>((value >> 16) & 0xFF);
    case Decoder::kHigh16MinusOneLow16: return Floor0(static_cast<int32_t>(value >> 16) - 1);
    case Decoder::kHighByteMinusOneLow24: return Floor0(static_cast<int32_t>(value >> 24) - 1);
    case Decoder::kHighByteLow24: return static_cast<int32_t>(value >> 24);
    }
    return 0;
}

int32_t DecodeLevel(Decoder decoder, uint32_t value)
{
    switch (decoder) {
    case Decoder::kDefault:
    case Decoder::kIdentity: return static_cast<int32_t>(value);
    case Decoder::kByte2Byte0: return static_cast<int32_t>(value & 0xFF);
    case Decoder::kByte2Low16:
    case Decoder::kHigh16MinusOneLow16: return static_cast<int32_t>(value & 0xFFFF);
    case Decoder::kHighByteMinusOneLow24:
    case Decoder::kHighByteLow24: return static_cast<int32_t>(value & 0xFFFFFF);
    }
    return 0;
}

// The name a page of the escaped row receives: its UTF-8 form (at most 255 bytes)
// percent-escaped three times, each pass reading the previous one's output (so the
// percent signs of a pass are escaped again) and giving at most 511 bytes. False when
// the name does not fit; the page is then not opened.
constexpr size_t kEscapedNameInputLimit = 255;
constexpr size_t kEscapedNamePassLimit = 511;
constexpr int kEscapePasses = 3;

bool IsUnescaped(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || std::u16string_view(u"!'()*-./:_~").find(c) != std::u16string_view::npos;
}

bool EscapeName(std::u16string_view name, std::u16string& out)
{
    std::string text = os::Utf16ToUtf8(name);
    if (text.size() > kEscapedNameInputLimit)
        return false;
    for (int pass = 0; pass < kEscapePasses; ++pass) {
        std::string escaped;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (IsUnescaped(byte)) {
                escaped += c;
            } else {
                static constexpr char kHex[] = "0123456789abcdef";
                escaped += '%';
                escaped += kHex[byte >> 4];
                escaped += kHex[byte & 0x0F];
            }
        }
        if (escaped.size() > kEscapedNamePassLimit)
            return false;
        text = std::move(escaped);
    }
    out.assign(text.begin(), text.end());
    return true;
}

// A row: its decoder and its profile builder over the base's data.
class CRZGameDescriptorRow final : public CRZGameDescriptor {
public:
    explicit CRZGameDescriptorRow(const DescriptorRow& row);

    int32_t GetClassIndex(uint32_t value) const override { return DecodeClass(m_decoder, value); }
    int32_t GetLevel(uint32_t value) const override { return DecodeLevel(m_decoder, value); }
    std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        std::span<char16_t> buffer, std::u16string_view idText, bool own) const override;

private:
    void AddPortalNames();
    void AddGameNames(const DescriptorRow& row, const RZCatalogueRow& game);

    Decoder m_decoder;
    Builder m_builder;
};

CRZGameDescriptorRow::CRZGameDescriptorRow(const DescriptorRow& row)
    : CRZGameDescriptor(row.code, row.features, row.events)
    , m_decoder(row.decoder)
    , m_builder(row.builder)
{
    if (row.digits != std::array<int32_t, 4> {})
        SetLevelDigitGeometry(row.digits[0], row.digits[1], row.digits[2], row.digits[3]);
    const RZCatalogueRow* game = FindRZCatalogueRow(row.code);
    if (row.code == kRZHomePortalGameCode)
        AddPortalNames();
    else
        AddGameNames(row, *game);
    LoadIconSheet();
    // The servers are the catalogue's, so that the windows and the core name them alike.
    for (auto& [code, name] : GetRZCatalogueServers(*game))
        AddServer(code, std::move(name));
}

void CRZGameDescriptorRow::AddPortalNames()
{
    SetResourceName(kGameSelectIcon, u"image_gameselect_web_default");
    SetResourceName(kGameSelectIconGrey, u"image_gameselect_web_default_gray");
    SetResourceName(kGameSelectLogo, u"image_gameselect_web_logo");
    SetResourceName(kGameSelectLogoGrey, u"image_gameselect_web_logo_gray");
    SetResourceName(kGameIconSheet, u"img_web_level");
    SetResourceName(kGameToastImage, u"img_toast_game_zelvo");
    SetResourceName(kGameProfileUrlId, u"zelvo_userinfo");
    SetResourceName(kGameDisplayName, u"젤보 메인");
    SetResourceName(kGameIdLabel, u"젤보 닉네임");
}

// Every name follows from the game's tag, its catalogue key; the display name and the
// id label are the catalogue's title and label.
void CRZGameDescriptorRow::AddGameNames(const DescriptorRow& row, const RZCatalogueRow& game)
{
    const std::u16string tag = game.codeString;
    SetResourceName(kGameSelectIcon, u"image_gameselect_" + tag + u"_default");
    SetResourceName(kGameSelectIconGrey, u"image_gameselect_" + tag + u"_default_gray");
    SetResourceName(kGameSelectLogo, u"image_gameselect_" + tag + u"_logo");
    SetResourceName(kGameSelectLogoGrey, u"image_gameselect_" + tag + u"_logo_gray");
    if (row.extraKeys & kLevelDigitKeys) {
        SetResourceName(kGameIconSheet, u"img_" + tag + u"_class");
        SetResourceName(kGameLevelDigits, u"img_" + tag + u"_level");
    } else {
        SetResourceName(kGameIconSheet, u"img_" + tag + u"_level");
    }
    SetResourceName(kGameToastImage, u"img_toast_game_" + tag);
    SetResourceName(kGameStartImage, u"img_toast_start_" + tag);
    if (row.extraKeys & kProfileKey)
        SetResourceName(kGameProfileUrlId, tag + u"_userinfo");
    if (row.extraKeys & kFriendInfoKey)
        SetResourceName(kGameFriendInfoUrlId, tag + u"_friendinfo");
    if (row.extraKeys & kInviteKey)
        SetResourceName(kGameInviteKey, row.inviteKey);
    SetResourceName(kGameDisplayName, game.title);
    SetResourceName(kGameIdLabel, game.idLabel);
}

std::shared_ptr<const RZUrlInfo> CRZGameDescriptorRow::BuildProfileUrl(
    std::span<char16_t> buffer, std::u16string_view idText, bool own) const
{
    if (m_builder == Builder::kDefault)
        return CRZGameDescriptor::BuildProfileUrl(buffer, idText, own);
    if (m_builder == Builder::kPortal) {
        std::shared_ptr<const RZUrlInfo> entry = CRZUrlTable::GetInstance().GetUrlInfo(u"zelvo_userinfo");
        if (entry)
            os::FormatTo(buffer.data(), buffer.size(), entry->url, idText);
        return entry;
    }
    if (own) {
        std::shared_ptr<const RZUrlInfo> entry = UrlEntry(kGameProfileUrlId);
        if (entry)
            os::FormatTo(buffer.data(), buffer.size(), entry->url);
        return entry;
    }
    std::shared_ptr<const RZUrlInfo> entry = UrlEntry(kGameFriendInfoUrlId);
    const int32_t server = Servers().GetCodeFromQualifiedName(idText);
    if (server == -1 || !entry)
        return entry;
    std::u16string name = Servers().StripPrefix(idText);
    if (m_builder == Builder::kQualifiedEscaped && !EscapeName(std::u16string(name), name))
        return entry;
    os::FormatTo(buffer.data(), buffer.size(), entry->url, server, name);
    return entry;
}

constexpr uint32_t kNoEvents = 0;
constexpr std::array<int32_t, 4> kNoDigits {};

// In registration order: the portal, then the games of the selector.
constexpr DescriptorRow kRows[] = {
    { kRZHomePortalGameCode, 0x11, kNoEvents, kNoDigits, 0, nullptr, Decoder::kIdentity, Builder::kPortal },
    { kRZFarmGameCode, 0x33, 0x30, kNoDigits, kProfileKey | kInviteKey, u"FarmRoomKey", Decoder::kDefault,
        Builder::kDefault },
    { 0x17004, 0x13, 0x10, kNoDigits, kProfileKey, nullptr, Decoder::kDefault, Builder::kDefault },
    { 0x17005, 0x14, 0x300, { 5, 1, 7, 7 }, kLevelDigitKeys | kProfileKey | kFriendInfoKey, nullptr,
        Decoder::kByte2Byte0, Builder::kQualified },
    { kRacingTestServer, 0x14, 0x300, { 5, 1, 7, 7 }, kLevelDigitKeys | kProfileKey | kFriendInfoKey, nullptr,
        Decoder::kByte2Byte0, Builder::kQualified },
    { 0x17007, 0x14, 0x900, { 7, 1, 6, 7 }, kLevelDigitKeys | kProfileKey, nullptr, Decoder::kByte2Byte0,
        Builder::kDefault },
    { 0x12207, 0x23, 0x10, kNoDigits, kInviteKey, u"ChessRoomKey", Decoder::kDefault, Builder::kDefault },
    { 0x12009, 0x13, 0x10, kNoDigits, kProfileKey, nullptr, Decoder::kDefault, Builder::kDefault },
    { 0x17010, 0x04, 0x500, { 5, 1, 7, 7 }, kLevelDigitKeys, nullptr, Decoder::kHighByteMinusOneLow24,
        Builder::kDefault },
    { 0x1220F, 0x13, 0x10, kNoDigits, kProfileKey, nullptr, Decoder::kDefault, Builder::kDefault },
    { 0x1200C, 0x04, 0x500, { 3, 1, 6, 7 }, kLevelDigitKeys, nullptr, Decoder::kHigh16MinusOneLow16,
        Builder::kDefault },
    { 0x1700C, 0x04, 0x500, { 3, 1, 7, 7 }, kLevelDigitKeys, nullptr, Decoder::kByte2Low16, Builder::kDefault },
    { kRZLegendGameCode, 0x57, 0x500, { 5, 1, 7, 7 }, kLevelDigitKeys | kProfileKey | kFriendInfoKey, nullptr,
        Decoder::kHighByteLow24, Builder::kQualifiedEscaped },
};

// The rows, built together with the registry and kept until the process ends.
const std::vector<std::unique_ptr<CRZGameDescriptor>>& DescriptorRows()
{
    static const std::vector<std::unique_ptr<CRZGameDescriptor>> rows = [] {
        std::vector<std::unique_ptr<CRZGameDescriptor>> built;
        for (const DescriptorRow& row : kRows)
            built.push_back(std::make_unique<CRZGameDescriptorRow>(row));
        return built;
    }();
    return rows;
}

} // namespace

CRZGameDescriptor::CRZGameDescriptor(GameCode code, uint32_t features, uint32_t eventMask)
    : m_code(code)
    , m_features(features)
    , m_eventMask(eventMask)
{
}

CRZGameDescriptor::~CRZGameDescriptor()
{
    m_resources.clear();
}

int32_t CRZGameDescriptor::GetClassIndex(uint32_t value) const
{
    return DecodeClass(Decoder::kDefault, value);
}

int32_t CRZGameDescriptor::GetLevel(uint32_t value) const
{
    return DecodeLevel(Decoder::kDefault, value);
}

std::shared_ptr<const RZUrlInfo> CRZGameDescriptor::BuildProfileUrl(
    std::span<char16_t> buffer, std::u16string_view idText, bool) const
{
    std::shared_ptr<const RZUrlInfo> entry = UrlEntry(kGameProfileUrlId);
    if (entry)
        os::FormatTo(buffer.data(), buffer.size(), entry->url, idText);
    return entry;
}

const char16_t* CRZGameDescriptor::GetResourceName(int key) const
{
    const auto it = m_resources.find(key);
    return it == m_resources.end() ? nullptr : it->second.c_str();
}

void CRZGameDescriptor::SetLevelDigitGeometry(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_levelDigitX = x;
    m_levelDigitY = y;
    m_digitWidth = width;
    m_digitHeight = height;
}

void CRZGameDescriptor::LoadIconSheet()
{
    m_iconSheet = FindSharedSkinImage(GetResourceName(kGameIconSheet));
}

std::shared_ptr<const RZUrlInfo> CRZGameDescriptor::UrlEntry(int key) const
{
    // A row without the page asks the table nothing, so no missing-entry box shows.
    const char16_t* id = GetResourceName(key);
    return id ? CRZUrlTable::GetInstance().GetUrlInfo(id) : nullptr;
}

CRZGameDescriptorRegistry& CRZGameDescriptorRegistry::GetInstance()
{
    static CRZGameDescriptorRegistry registry;
    return registry;
}

CRZGameDescriptorRegistry::CRZGameDescriptorRegistry()
{
    for (const std::unique_ptr<CRZGameDescriptor>& row : DescriptorRows()) {
        m_descriptors.emplace(row->GetCode(), row.get());
        m_order.push_back(row.get());
    }
}

CRZGameDescriptorRegistry::~CRZGameDescriptorRegistry()
{
    m_descriptors.clear();
}

const CRZGameDescriptor* CRZGameDescriptorRegistry::Find(GameCode code) const
{
    const auto it = m_descriptors.find(code);
    return it == m_descriptors.end() ? nullptr : it->second;
}

int32_t CRZGameDescriptorRegistry::GetClassIndex(GameCode code, uint32_t value) const
{
    const CRZGameDescriptor* row = Find(code);
    return row ? row->GetClassIndex(value) : 0;
}

int32_t CRZGameDescriptorRegistry::GetLevel(GameCode code, uint32_t value) const
{
    const CRZGameDescriptor* row = Find(code);
    return row ? row->GetLevel(value) : 0;
}

const char16_t* CRZGameDescriptorRegistry::GetResourceName(GameCode code, int key) const
{
    const CRZGameDescriptor* row = Find(code);
    return row ? row->GetResourceName(key) : nullptr;
}

bool CRZGameDescriptorRegistry::SupportsGameEvent(GameCode code, uint32_t events) const
{
    const CRZGameDescriptor* row = Find(code);
    return row && (row->GetEventMask() & events) != 0;
}

bool CRZGameDescriptorRegistry::HasFeature(GameCode code, uint32_t bit) const
{
    const CRZGameDescriptor* row = Find(code);
    return row && (row->GetFeatures() & bit) != 0;
}

const CRZServerList& CRZGameDescriptorRegistry::Servers(GameCode code) const
{
    const CRZGameDescriptor* row = Find(code);
    return row ? row->Servers() : CRZGameInfoTable::GetInstance().Find(code).Servers();
}

std::shared_ptr<const RZUrlInfo> CRZGameDescriptorRegistry::BuildProfileUrl(
    GameCode code, std::span<char16_t> buffer, std::u16string_view idText, bool own) const
{
    const CRZGameDescriptor* row = Find(code);
    return row ? row->BuildProfileUrl(buffer, idText, own) : nullptr;
}

void CRZGameDescriptorRegistry::GetSelectorGames(std::vector<CRZGameCodeRecord>& out) const
{
    for (const CRZGameDescriptor* row : m_order) {
        if (IsPortalCode(row->GetCode()))
            continue;
        if (row->GetCode() == kRacingTestServer && !HasMyCharacter(kRacingTestServer))
            continue;
        out.emplace_back(row->GetCode());
    }
}

std::vector<int> CRZGameDescriptorRegistry::GetRisenEventToasts(
    GameCode code, uint32_t oldFlags, uint32_t newFlags) const
{
    std::vector<int> kinds;
    const auto rose
        = [&](uint32_t event) { return !(oldFlags & event) && (newFlags & event) && SupportsGameEvent(code, event); };
    for (const RZGameEventToast& toast : kGameEventToasts) {
        if (toast.event == kGameEventDungeonGradeUp && rose(kGameEventJobChange))
            continue; // the job change's toast speaks for both
        if (rose(toast.event))
            kinds.push_back(toast.toastKind);
    }
    return kinds;
}
