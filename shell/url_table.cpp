#include "shell/url_table.h"

#include "client/region_table.h"
#include "os/base/atomic_file.h"
#include "os/shell/message_box.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/app_util.h"
#include "platform/internet_client.h"
#include "platform/simple_xml.h"
#include "shell/app_utilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern const char kBuiltInUrlTable[];

namespace {

constexpr char16_t kCacheFileName[] = u"quilinfo.dat";
constexpr size_t kReserve = 65536;
constexpr uint32_t kReadBlock = 4096;

// The host (and port) of a site setting given as a scheme and host. Only host
// characters pass, so a setting can never change the XML it is put into.
std::string HostOf(std::string url, const char* fallback)
{
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos)
        url.erase(0, scheme + 3);
    url.erase(std::min(url.find('/'), url.size()));
    if (url.empty())
        return fallback;
    for (char c : url) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return fallback;
    }
    return url;
}

std::string SiteHost(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return HostOf(value && *value ? value : fallback, fallback);
}

void ReplaceAll(std::string& text, std::string_view token, const std::string& value)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

void ShowMissingEntryBox(std::u16string_view id)
{
    char16_t text[128];
    os::FormatTo(text, u"기본 리소스 데이터 %s 엑세스에 실패하였습니다. \n 자세한 내용은 고객센터에 문의하세요.",
        std::u16string(id));
    os::ShowSystemMessageBox({ 0, text, u"ZelvoQuil", os::MessageBoxIcon::Error, os::MessageBoxButtons::Ok });
}

} // namespace

CRZUrlTable& CRZUrlTable::GetInstance()
{
    static CRZUrlTable* table = new CRZUrlTable(); // kept for the life of the process
    return *table;
}

std::vector<uint8_t> CRZUrlTable::BuiltInTable()
{
    std::string text = kBuiltInUrlTable;
    const std::string platform = os::Utf16ToUtf8(CRZRegionTable::GetInstance().GetPlatformBaseUrl());
    ReplaceAll(text, "{P}", HostOf(platform, "www.zelvo.invalid"));
    ReplaceAll(text, "{W}", SiteHost("ZQ_WEB_URL", "www.zelvo.invalid"));
    ReplaceAll(text, "{H}", SiteHost("ZQ_HELP_URL", "help.zelvo.invalid"));
    ReplaceAll(text, "{G}", SiteHost("ZQ_GUILD_URL", "guild.zelvo.invalid"));
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::u16string CRZUrlTable::GetWebHost()
{
    return os::Utf8ToUtf16(SiteHost("ZQ_WEB_URL", "www.zelvo.invalid"));
}

int CRZUrlTable::Load(const std::u16string& url)
{
    std::vector<uint8_t> bytes = BuiltInTable();
    bytes.push_back(0);
    Parse(bytes);
    bytes.clear();

    // Only a download that parses becomes the cached copy: anything else keeps the last
    // good one, and the table is filled from that instead.
    if (Download(url, bytes)) {
        bytes.push_back(0);
        if (Parse(bytes)) {
            bytes.pop_back();
            WriteCache(bytes);
            return 1;
        }
    }
    if (!ReadCache(bytes))
        return 0;
    bytes.push_back(0);
    return Parse(bytes);
}

int CRZUrlTable::Download(const std::u16string& url, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const size_t start = url.find(u"//");
    if (start == std::u16string::npos)
        return 0;
    const size_t slash = url.find(u'/', start + 2);
    const std::u16string host
        = url.substr(start + 2, slash == std::u16string::npos ? std::u16string::npos : slash - start - 2);
    const std::u16string path = slash == std::u16string::npos ? std::u16string() : url.substr(slash + 1);

    CSHttpClient client;
    client.SetMaxBodyBytes(kMaxFileBytes);
    int result = 0;
    if (client.Open() && client.Connect(host.c_str()) && client.SendRequest(path.c_str(), -1, nullptr, 0)
        && client.GetStatusCode() == 200) {
        bytes.reserve(kReserve);
        uint8_t block[kReadBlock];
        for (int read; (read = client.Read(block, sizeof block)) > 0;)
            bytes.insert(bytes.end(), block, block + read);
        result = bytes.empty() ? 0 : 1;
    }
    client.Close();
    return result;
}

int CRZUrlTable::WriteCache(const std::vector<uint8_t>& bytes)
{
    // Replaced whole, readable by the user alone.
    const std::u16string path = GetUserDataPath(kCacheFileName);
    return os::WriteFileAtomically(os::Utf16ToUtf8(path), bytes.data(), bytes.size(), 0600) ? 1 : 0;
}

int CRZUrlTable::ReadCache(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::u16string path = GetUserDataPath(kCacheFileName);
    return os::ReadWholeFile(os::Utf16ToUtf8(path), bytes, kMaxFileBytes) ? 1 : 0;
}

int CRZUrlTable::Parse(const std::vector<uint8_t>& bytes)
{
    const size_t end = std::find(bytes.begin(), bytes.end(), 0) - bytes.begin();
    CSimpleXmlParser parser;
    if (!parser.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), end)))
        return 0;
    const CSimpleXml* root = parser.GetRoot();
    if (!root)
        return 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CSimpleXml& child = *root->GetChild(i);
        if (child.GetName() == u"UrlInfo") {
            AddUrlInfo(child.GetAttribute(u"id"), child.GetAttribute(u"url"), child.GetAttribute(u"title"),
                StrToIntAuto(child.GetAttribute(u"width")), StrToIntAuto(child.GetAttribute(u"height")),
                StrToBool(child.GetAttribute(u"scroll")));
        } else if (child.GetName() == u"TextInfo") {
            AddTextInfo(child.GetAttribute(u"id"), child.GetAttribute(u"title"), child.GetAttribute(u"text"));
        }
    }
    return 1;
}

std::shared_ptr<const RZUrlInfo> CRZUrlTable::GetUrlInfo(std::u16string_view id) const
{
    const auto it = m_urls.find(id);
    if (it != m_urls.end())
        return it->second;
    ShowMissingEntryBox(id);
    return nullptr;
}

std::shared_ptr<const RZTextInfo> CRZUrlTable::GetTextInfo(std::u16string_view id) const
{
    const auto it = m_texts.find(id);
    if (it != m_texts.end())
        return it->second;
    ShowMissingEntryBox(id);
    return nullptr;
}

void CRZUrlTable::AddUrlInfo(
    std::u16string id, std::u16string url, std::u16string title, int32_t width, int32_t height, bool scroll)
{
    AddUrlInfo(RZUrlInfo { std::move(id), std::move(url), std::move(title), width, height, scroll });
}

void CRZUrlTable::AddUrlInfo(const RZUrlInfo& info)
{
    m_urls[info.id] = std::make_shared<const RZUrlInfo>(info);
}

void CRZUrlTable::AddTextInfo(std::u16string id, std::u16string title, std::u16string text)
{
    auto info = std::make_shared<const RZTextInfo>(RZTextInfo { id, std::move(title), std::move(text) });
    m_texts[std::move(id)] = std::move(info);
}
