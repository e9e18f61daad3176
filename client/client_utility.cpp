// Web addresses, local folders, file transfers through the core, connection settings,
// restricted words and small notices.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/utility_requests.h"
#include "stream/wide_text.h"

#include <optional>
#include <string>
#include <string_view>

using rzclient::Call;

namespace {

constexpr size_t kPathCapacity = 260;
constexpr size_t kUrlCapacity = 1024;

int CallForUrl(CRZGetUrlExFunc& request, std::span<char16_t> url)
{
    if (!Call(request))
        return 0;
    rzclient::CopyText(url, kUrlCapacity, request.m_url);
    return 1;
}

void SetUrlFlags(CRZGetUrlExFunc& request, uint32_t flag1, uint32_t flag2, uint32_t flag3, uint32_t lastWord)
{
    request.m_flag1 = flag1;
    request.m_flag2 = flag2;
    request.m_flag3 = flag3;
    request.m_portalCode = lastWord;
}

char16_t* GetPathOfKind(uint32_t kind, std::span<char16_t> path)
{
    CRZGetPathFunc request(kind);
    return rzclient::CopyOutText(Call(request), path, kPathCapacity, request.m_path);
}

// The part of a URL after its last "/" when it is a plain file name: not empty, not "." or
// "..", and without a separator of either kind, so that it cannot leave its folder.
std::optional<std::u16string_view> PlainFileName(std::u16string_view url)
{
    const size_t slash = url.rfind(u'/');
    const std::u16string_view name = slash == std::u16string_view::npos ? url : url.substr(slash + 1);
    if (name.empty() || name == u"." || name == u".." || name.find(u'\\') != std::u16string_view::npos)
        return std::nullopt;
    return name;
}

// The kind-2 folder and a sub-folder, with the file name of a URL when one is given, joined
// with this system's separator so that the file lands inside the sub-folder. Without the
// kind-2 folder, or for a URL whose last part is no plain file name, the result is empty:
// the rest alone would name a folder at the root, or a place outside the sub-folder.
char16_t* FolderPath(std::span<char16_t> path, const char16_t* folder, std::optional<std::u16string_view> url)
{
    rzclient::CopyText(path, kPathCapacity, u"");
    const std::optional<std::u16string_view> name = url ? PlainFileName(*url) : std::nullopt;
    char16_t base[kPathCapacity] {};
    if ((url && !name) || !GetPathOfKind(CRZGetPathFunc::kBannerFolder, base) || !base[0])
        return path.data();
    std::u16string text(base);
    text += folder;
    if (name) {
        text += u'/';
        text += *name;
    }
    rzclient::CopyText(path, kPathCapacity, text.c_str());
    return path.data();
}

} // namespace

int CRZClient::GetUrlExByIdText(uint32_t pageId, uint32_t word, const char16_t* text, uint32_t flag1, uint32_t flag2,
    uint32_t flag3, uint32_t lastWord, std::span<char16_t> url)
{
    if (url.empty())
        return 0;
    CRZGetUrlExFunc request;
    request.m_kind = kRZUrlById;
    request.m_id = pageId;
    request.m_word = word;
    RZCopyWide(request.m_text, text);
    SetUrlFlags(request, flag1, flag2, flag3, lastWord);
    return CallForUrl(request, url);
}

int CRZClient::GetUrlExById(
    uint32_t pageId, uint32_t flag1, uint32_t flag2, uint32_t flag3, uint32_t lastWord, std::span<char16_t> url)
{
    if (url.empty())
        return 0;
    CRZGetUrlExFunc request;
    request.m_kind = kRZUrlByGameCode;
    request.m_gameCode = pageId;
    SetUrlFlags(request, flag1, flag2, flag3, lastWord);
    return CallForUrl(request, url);
}

int CRZClient::GetUrlExBySerial(uint32_t serialLow, uint32_t serialHigh, uint32_t flag1, uint32_t flag2, uint32_t flag3,
    uint32_t lastWord, std::span<char16_t> url)
{
    if (url.empty())
        return 0;
    CRZGetUrlExFunc request;
    request.m_kind = kRZUrlByGuildSerial;
    request.m_guildSerial = RZMake64(serialHigh, serialLow);
    SetUrlFlags(request, flag1, flag2, flag3, lastWord);
    return CallForUrl(request, url);
}

int CRZClient::GetUrlExByUrl(
    const char16_t* pageUrl, uint32_t flag2, uint32_t flag3, uint32_t lastWord, std::span<char16_t> url)
{
    if (!pageUrl || url.empty())
        return 0;
    CRZGetUrlExFunc request;
    request.m_kind = kRZUrlByPage;
    RZCopyWide(request.m_pageUrl, pageUrl);
    SetUrlFlags(request, 1, flag2, flag3, lastWord);
    return CallForUrl(request, url);
}

char16_t* CRZClient::GetPath(std::span<char16_t> path)
{
    return GetPathOfKind(0, path);
}
char16_t* CRZClient::GetPathKind2(std::span<char16_t> path)
{
    return GetPathOfKind(CRZGetPathFunc::kBannerFolder, path);
}
char16_t* CRZClient::GetBannerFolder(std::span<char16_t> path)
{
    return FolderPath(path, u"/Banner", std::nullopt);
}
char16_t* CRZClient::GetBannerFilePath(const char16_t* url, std::span<char16_t> path)
{
    return FolderPath(path, u"/Banner", url ? url : u"");
}
char16_t* CRZClient::GetGameButtonFolder(std::span<char16_t> path)
{
    return FolderPath(path, u"/GameButton", std::nullopt);
}
char16_t* CRZClient::GetGameButtonFilePath(const char16_t* url, std::span<char16_t> path)
{
    return FolderPath(path, u"/GameButton", url ? url : u"");
}

uint32_t CRZClient::DownloadFile(const char16_t* url, const char16_t* localPath)
{
    CRZDownloadFileFunc request(url, localPath);
    return Call(request);
}

int CRZClient::UploadFile(
    const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t flag, std::span<char16_t> reply)
{
    CRZUploadFileFunc request(text1, text2, text3, flag);
    const uint32_t result = Call(request);
    rzclient::CopyText(reply, kUrlCapacity, result ? request.m_replyText : u"");
    return result ? 1 : 0;
}

uint32_t CRZClient::DownloadGuildMarkFile(uint32_t word, uint32_t valueLow, uint32_t valueHigh, const char16_t* text)
{
    CRZDownloadGuildMarkFileFunc request(word, valueLow, valueHigh, text);
    return Call(request);
}

uint32_t CRZClient::SetServerInfo(const std::vector<CRZServerAddress>& servers)
{
    CRZSetServerInfoFunc request(servers);
    return Call(request);
}

uint32_t CRZClient::SetConnConfig(const CRZConnConfigRecord& config)
{
    CRZSetConnConfigFunc request(config);
    return Call(request);
}

uint32_t CRZClient::CheckRestrictedWords(const char16_t* text)
{
    if (!text)
        return 0;
    CRZRestrictedWordsFunc request(CRZRestrictedWordsFunc::kCheck, 0, text);
    return Call(request) ? request.m_answer : 0;
}

int CRZClient::FilterRestrictedWords(char16_t* text, int capacity)
{
    if (!text)
        return 0;
    CRZRestrictedWordsFunc request(CRZRestrictedWordsFunc::kReplace, 0, text);
    if (!Call(request) || !request.m_answer)
        return 0;
    if (capacity > 0)
        RZCopyWide(text, static_cast<size_t>(capacity), request.m_text.Get());
    return 1;
}

uint32_t CRZClient::MinimizeAll(uint32_t flag)
{
    CRZMinimizeAllFunc request(flag);
    return Call(request);
}

uint32_t CRZClient::IsGuestIDPassport(const char16_t* passport)
{
    CRZIsGuestIDPassportFunc request(passport);
    return Call(request);
}

uint32_t CRZClient::WriteToViviroz(const char16_t* text)
{
    CRZWriteToVivirozFunc request(text);
    return Call(request);
}

uint32_t CRZClient::LogReportSync(uint16_t category)
{
    CRZLogReportSyncFunc request(category);
    return Call(request);
}
