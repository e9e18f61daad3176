// Web addresses, local folders, file transfers, connection and server settings,
// restricted words and the small one-word requests, answered from the world.
#include "core/locked_answer.h"
#include "core/stand_in.h"
#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/http/http_text.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "protocol/my_info_requests.h"
#include "protocol/utility_requests.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace zqcore {

namespace {

namespace fs = std::filesystem;

// The home edition's web host is the client's setting of the same name, with the same
// fallback that resolves nowhere.
constexpr const char* kPlatformUrlSetting = "ZQ_PLATFORM_URL";
constexpr const char* kPlatformUrlDefault = "http://www.zelvo.invalid";
constexpr size_t kUrlCapacity = 1024;
constexpr size_t kPathCapacity = 260;
constexpr size_t kServerInfoLimit = 64;
// Guest accounts' passports start with this text.
constexpr std::u16string_view kGuestPassportPrefix = u"guest:";

std::u16string PlatformBaseUrl()
{
    const char* value = std::getenv(kPlatformUrlSetting);
    std::string url = value && *value ? value : kPlatformUrlDefault;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return os::Utf8ToUtf16(url);
}

void AppendHex(std::string& out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The path, query and fragment of a page address: kept as written, except that spaces,
// non-ASCII characters and the characters no address may hold are percent-encoded.
// Control characters and backslashes, which could split a header or be read as a path
// separator, refuse the address.
bool CleanAddressTail(std::u16string_view tail, std::u16string& out)
{
    std::string clean;
    for (unsigned char c : os::Utf16ToUtf8(tail)) {
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
        if (c >= 0x80 || std::strchr(" \"<>^`{|}", c))
            AppendHex(clean, c);
        else
            clean += static_cast<char>(c);
    }
    out += os::Utf8ToUtf16(clean);
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && os::AsciiEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// A host name and an optional port; no user part, which could make the address name
// another host than it seems to.
bool IsAuthority(std::u16string_view authority)
{
    const size_t colon = authority.find(u':');
    const std::u16string_view host = authority.substr(0, colon);
    if (host.empty())
        return false;
    for (char16_t c : host)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
                || c == u'-'))
            return false;
    if (colon == std::u16string_view::npos)
        return true;
    const std::u16string_view port = authority.substr(colon + 1);
    return !port.empty() && port.size() <= 5
        && std::all_of(port.begin(), port.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The address to open for a page: a page of the portal (a path) on the platform host, or
// an http(s) address as it stands. Anything else (another scheme, a host-relative "//"
// form) is refused.
bool PageAddress(std::u16string_view page, std::u16string& out)
{
    if (page.empty())
        return false;
    for (std::u16string_view scheme : { std::u16string_view(u"http://"), std::u16string_view(u"https://") }) {
        if (!StartsWithNoCase(page, scheme))
            continue;
        const std::u16string_view rest = page.substr(scheme.size());
        const size_t end = std::min(rest.find_first_of(u"/?#"), rest.size());
        if (!IsAuthority(rest.substr(0, end)))
            return false;
        out = std::u16string(scheme) + std::u16string(rest.substr(0, end));
        return CleanAddressTail(rest.substr(end), out);
    }
    if (page.substr(0, 2) == u"//")
        return false;
    const size_t pathEnd = page.find_first_of(u"/?#");
    if (page.substr(0, pathEnd).find(u':') != std::u16string_view::npos)
        return false; // a scheme of another kind
    out = PlatformBaseUrl();
    if (page.front() != u'/')
        out += u'/';
    return CleanAddressTail(page, out);
}

std::u16string Number(uint64_t value)
{
    return os::Utf8ToUtf16(std::to_string(value));
}

// The fields of both URL requests.
struct UrlAsk {
    uint32_t kind { 0 };
    uint32_t id { 0 };
    uint32_t gameCode { 0 };
    uint64_t guildSerial { 0 };
    std::u16string page;
    uint32_t word { 0 };
    std::u16string text;
    uint32_t portalCode { kRZUrlCompletionPortal };
};

// The address for a request, on the home edition's web host. False when the request
// names nothing the world knows or the address would not fit the reply whole.
bool ComposeUrl(const RZWorld& world, const UrlAsk& ask, std::u16string& url)
{
    if (ask.portalCode != kRZUrlCompletionPortal)
        return false; // the core serves the home edition only
    switch (ask.kind) {
    case kRZUrlById:
        url = PlatformBaseUrl() + u"/page.aspx?id=" + Number(ask.id);
        if (ask.word)
            url += u"&n=" + Number(ask.word);
        if (!ask.text.empty())
            url += u"&t=" + os::PercentEncode(ask.text);
        break;
    case kRZUrlByGameCode:
        if (std::none_of(world.m_games.begin(), world.m_games.end(),
                [&](const RZWorld::Game& g) { return g.m_code == ask.gameCode; }))
            return false;
        url = PlatformBaseUrl() + u"/game/default.aspx?gc=" + Number(ask.gameCode);
        break;
    case kRZUrlByGuildSerial:
        if (!ask.guildSerial)
            return false;
        url = PlatformBaseUrl() + u"/guild/home.aspx?gsn=" + Number(ask.guildSerial);
        break;
    case kRZUrlByPage:
        if (!PageAddress(ask.page, url))
            return false;
        break;
    default: return false;
    }
    return url.size() < kUrlCapacity;
}

template <class Request> UrlAsk AskOf(const Request& r)
{
    UrlAsk ask;
    ask.kind = r.m_kind;
    ask.id = r.m_id;
    ask.gameCode = r.m_gameCode;
    ask.word = r.m_word;
    ask.text = WideText(r.m_text, std::size(r.m_text));
    return ask;
}

// A folder the core names: kind 0 the user's data folder, kind 2 the common folder in the
// portal's shared folder, under which banner and game-button files are kept.
bool FolderOfKind(uint32_t kind, std::u16string& out)
{
    fs::path folder;
    if (kind == 0)
        folder = os::UserFolderPath(os::UserFolder::Data);
    else if (kind == CRZGetPathFunc::kBannerFolder)
        folder = os::UserFolderPath(os::UserFolder::SharedData) / "Common";
    else
        return false;
    out = os::Utf8ToUtf16(folder.string());
    return !folder.empty() && out.size() < kPathCapacity;
}

bool IsWithin(const fs::path& folder, const fs::path& root)
{
    auto [rootEnd, folderEnd] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    (void)folderEnd;
    return rootEnd == root.end();
}

// Where a downloaded file may go: an absolute path without "." or ".." parts whose
// folder exists inside the user's temporary, cache or data folders (links resolved, so a
// link cannot lead out of them). Empty when the path is refused.
fs::path DownloadTarget(const std::u16string& text)
{
    const fs::path path(os::Utf16ToUtf8(text));
    if (!path.is_absolute() || !path.has_filename())
        return {};
    for (const fs::path& part : path)
        if (part == "." || part == "..")
            return {};
    std::error_code error;
    const fs::path folder = fs::canonical(path.parent_path(), error);
    if (error || !fs::is_directory(folder, error))
        return {};
    for (os::UserFolder root :
        { os::UserFolder::Temp, os::UserFolder::Cache, os::UserFolder::Data, os::UserFolder::SharedData }) {
        const fs::path rootPath = fs::weakly_canonical(os::UserFolderPath(root), error);
        if (!error && !rootPath.empty() && IsWithin(folder, rootPath))
            return folder / path.filename();
    }
    return {};
}

std::u16string FoldAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// Whether the text holds a restricted word (letters A to Z in any case); with `replace`,
// every occurrence becomes as many '*'.
bool FindRestrictedWords(const std::vector<std::u16string>& words, std::u16string& text, bool replace)
{
    const std::u16string folded = FoldAscii(text);
    bool found = false;
    for (const std::u16string& word : words) {
        if (word.empty())
            continue;
        const std::u16string needle = FoldAscii(word);
        for (size_t at = folded.find(needle); at != std::u16string::npos; at = folded.find(needle, at + 1)) {
            found = true;
            if (replace)
                std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), needle.size(), u'*');
        }
    }
    return found;
}

} // namespace

class RZUtilityAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        Add<CRZGetUrlFunc>(table, &RZUtilityAnswers::GetUrl);
        Add<CRZGetUrlExFunc>(table, &RZUtilityAnswers::GetUrlEx);
        Add<CRZGetPathFunc>(table, &RZUtilityAnswers::GetPath);
        Add<CRZDownloadFileFunc>(table, &RZUtilityAnswers::DownloadFile);
        Add<CRZUploadFileFunc>(table, &RZUtilityAnswers::UploadFile);
        Add<CRZDownloadGuildMarkFileFunc>(table, &RZUtilityAnswers::Refuse<CRZDownloadGuildMarkFileFunc>);
        Add<CRZGetConnConfigFunc>(table, &RZUtilityAnswers::GetConnConfig);
        Add<CRZSetConnConfigFunc>(table, &RZUtilityAnswers::SetConnConfig);
        Add<CRZGetServerInfoFunc>(table, &RZUtilityAnswers::GetServerInfo);
        Add<CRZSetServerInfoFunc>(table, &RZUtilityAnswers::SetServerInfo);
        Add<CRZRestrictedWordsFunc>(table, &RZUtilityAnswers::RestrictedWords);
        Add<CRZIsGuestIDPassportFunc>(table, &RZUtilityAnswers::IsGuestPassport);
        Add<CRZLogReportSyncFunc>(table, &RZUtilityAnswers::WhileOnline<CRZLogReportSyncFunc>);
        Add<CRZWriteToVivirozFunc>(table, &RZUtilityAnswers::WhileOnline<CRZWriteToVivirozFunc>);
        // Usage statistics: answers_portal.cpp.
        // Nothing of the core's own is shown to minimise.
        table.Add(CRZMinimizeAllFunc::kCode, [](CRZFunc&) { return true; });
    }

private:
    template <class Request, class Handler> void Add(RZAnswerTable& table, Handler handler)
    {
        AddLockedAnswer<Request>(table, m_core, this, handler);
    }

    template <class Request> bool AnswerUrl(Request& r, const UrlAsk& ask)
    {
        std::u16string url;
        if (!ComposeUrl(m_core.World(), ask, url)) {
            r.m_result = 0;
            return true;
        }
        RZCopyWide(r.m_url, url.c_str());
        return true;
    }

    bool GetUrl(CRZGetUrlFunc& r)
    {
        UrlAsk ask = AskOf(r);
        ask.guildSerial = r.m_thirdKey;
        ask.page = WideText(r.m_pageText, std::size(r.m_pageText));
        return AnswerUrl(r, ask);
    }

    bool GetUrlEx(CRZGetUrlExFunc& r)
    {
        UrlAsk ask = AskOf(r);
        ask.guildSerial = r.m_guildSerial;
        ask.page = WideText(r.m_pageUrl, std::size(r.m_pageUrl));
        ask.portalCode = r.m_portalCode;
        return AnswerUrl(r, ask);
    }

    bool GetPath(CRZGetPathFunc& r)
    {
        std::u16string path;
        if (FolderOfKind(r.m_kind, path))
            RZCopyWide(r.m_path, path.c_str());
        else
            r.m_result = 0;
        return true;
    }

    // No network: only files the world holds are handed out, written atomically into a
    // folder of the user's own.
    bool DownloadFile(CRZDownloadFileFunc& r)
    {
        r.m_result = 0;
        if (!m_core.MessengerOnline())
            return true;
        const auto& downloads = m_core.World().m_downloads;
        auto it = downloads.find(WideText(r.m_sourceUrl, std::size(r.m_sourceUrl)));
        if (it == downloads.end())
            return true;
        const fs::path target = DownloadTarget(WideText(r.m_localPath, std::size(r.m_localPath)));
        if (!target.empty() && os::WriteFileAtomically(target, it->second.data(), it->second.size()))
            r.m_result = 1;
        return true;
    }

    // No network to upload to, and a local file named by a request is not read.
    bool UploadFile(CRZUploadFileFunc& r)
    {
        r.m_result = 0;
        r.m_replyText[0] = 0;
        return true;
    }

    template <class Request> bool Refuse(Request& r)
    {
        r.m_result = 0;
        return true;
    }

    template <class Request> bool WhileOnline(Request& r)
    {
        r.m_result = m_core.MessengerOnline() ? 1 : 0;
        return true;
    }

    bool GetConnConfig(CRZGetConnConfigFunc& r)
    {
        const RZWorld::ConnConfig& c = m_core.World().m_connConfig;
        r.m_config = CRZConnConfigRecord(RZConnConfig {
            c.m_host1.c_str(), c.m_port1, c.m_host2.c_str(), c.m_port2, c.m_flag, c.m_host3.c_str(), c.m_port3 });
        return true;
    }

    bool SetConnConfig(CRZSetConnConfigFunc& r)
    {
        const CRZConnConfigRecord& in = r.m_config;
        RZWorld::ConnConfig& c = m_core.World().m_connConfig;
        c = { WideText(in.m_host1, std::size(in.m_host1)), in.m_port1, WideText(in.m_host2, std::size(in.m_host2)),
            in.m_port2, in.m_connectionFlag & 0xFF, in.m_host3.Get(), in.m_port3 };
        return true;
    }

    // Word 1 names a server type to list; 0 lists every server.
    bool GetServerInfo(CRZGetServerInfoFunc& r)
    {
        r.m_servers.clear();
        for (const RZWorld::ServerEntry& s : m_core.World().m_serverInfo)
            if (r.m_word1 == 0 || s.m_type == r.m_word1)
                r.m_servers.emplace_back(0, s.m_type, s.m_host.c_str(), s.m_port);
        return true;
    }

    bool SetServerInfo(CRZSetServerInfoFunc& r)
    {
        if (r.m_servers.size() > kServerInfoLimit) {
            r.m_result = 0;
            return true;
        }
        auto& servers = m_core.World().m_serverInfo;
        servers.clear();
        for (const CRZServerAddress& s : r.m_servers)
            servers.push_back({ s.GetKind(), s.GetHost(), s.GetPort() });
        return true;
    }

    bool RestrictedWords(CRZRestrictedWordsFunc& r)
    {
        if (r.m_mode != CRZRestrictedWordsFunc::kCheck && r.m_mode != CRZRestrictedWordsFunc::kReplace) {
            r.m_result = 0;
            return true;
        }
        std::u16string text = r.m_text.Get();
        const bool replace = r.m_mode == CRZRestrictedWordsFunc::kReplace;
        r.m_answer = FindRestrictedWords(m_core.World().m_restrictedWords, text, replace) ? 1 : 0;
        if (replace)
            r.m_text = text.c_str();
        return true;
    }

    bool IsGuestPassport(CRZIsGuestIDPassportFunc& r)
    {
        const std::u16string passport = WideText(r.m_passport, std::size(r.m_passport));
        r.m_result
            = passport.size() > kGuestPassportPrefix.size() && StartsWithNoCase(passport, kGuestPassportPrefix) ? 1 : 0;
        return true;
    }
};

ZQ_CORE_ANSWER_FAMILY(RZUtilityAnswers);

} // namespace zqcore
