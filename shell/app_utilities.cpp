#include "shell/app_utilities.h"

#include "client/client.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/system.h"
#include "platform/app_util.h"
#include "platform/install_locations.h"
#include "protocol/game_catalogue.h"
#include "protocol/note_type.h"
#include "protocol/status.h"
#include "stream/records/session_records.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::u16string GameName(uint32_t gameCode, int (CRZClient::*ask)(uint32_t, std::span<char16_t>))
{
    char16_t name[128] {};
    if (!(CRZClient::GetInstance().*ask)(gameCode, std::span<char16_t>(name)))
        return u"Unknown";
    return name;
}

bool IsGameSupported(uint32_t gameCode)
{
    std::vector<CRZGameCodeRecord> games;
    if (!CRZClient::GetInstance().GetSupportGameList(games))
        return false;
    return std::any_of(
        games.begin(), games.end(), [&](const CRZGameCodeRecord& g) { return g.m_gameCode == gameCode; });
}

std::u16string NameAtGame(const CRZUserRefRecord& user)
{
    return os::Format(u"%s@%s", user.GetNickname(), GetGameShortName(user.m_serial.GetLow()));
}

} // namespace

std::u16string GetUserDataPath(const char16_t* fileName)
{
    std::u16string folder;
    if (GetSharedFolder(folder, true) && !folder.empty()) {
        if (folder.back() != u'/')
            folder += u'/';
        folder += u"ZelvoQuil";
        EnsureDirectory(folder);
    } else {
        folder = GetModulePath();
        const size_t slash = folder.rfind(u'/');
        folder.erase(slash == std::u16string::npos ? 0 : slash);
    }
    if (fileName) {
        folder += u'/';
        folder += fileName;
    }
    return folder;
}

std::u16string GetStatusName(uint32_t status)
{
    switch (AsStatus(status)) {
    case RZStatus::Online: return u"온라인";
    case RZStatus::Busy: return u"바쁨";
    case RZStatus::Away: return u"자리비움";
    case RZStatus::ShownOffline:
    case RZStatus::LoggedOut: return u"오프라인";
    default: return u"";
    }
}

std::u16string GetNoteTypeName(const CRZNoteInfo2Record& note)
{
    switch (AsNoteType(note.m_type)) {
    case RZNoteType::General: return u"일반 쪽지";
    case RZNoteType::GuildGroup: return u"길드 단체 쪽지";
    case RZNoteType::OperatorWarning: return u"운영자 경고 쪽지";
    case RZNoteType::GuildNotice:
        switch (AsGuildNoticeType(note.m_subType)) {
        case RZGuildNoticeType::GuildGroup: return u"길드 단체 쪽지";
        case RZGuildNoticeType::Notice: return u"길드 알림";
        case RZGuildNoticeType::ClanWarChallenge: return u"클랜전 도전 알림";
        case RZGuildNoticeType::GuildWarInvitation: return u"길드전 초대";
        default: return u"";
        }
    case RZNoteType::OperatorNotice: return u"운영자 알림 쪽지";
    default: return u"";
    }
}

std::u16string GetGameShortName(uint32_t gameCode)
{
    return GameName(gameCode, &CRZClient::GetGameShortName);
}

std::u16string GetGameFullName(uint32_t gameCode)
{
    return GameName(gameCode, &CRZClient::GetGameFullName);
}

std::u16string FormatNoteSender(const CRZNoteInfo2Record& note)
{
    const CRZUserRefRecord& sender = note.m_sender;
    switch (AsNoteType(note.m_type)) {
    case RZNoteType::OperatorWarning: return u"젤보 운영자";
    case RZNoteType::GuildNotice:
        if (AsGuildNoticeType(note.m_subType) == RZGuildNoticeType::Notice)
            return u"길드 알림";
        if (AsGuildNoticeType(note.m_subType) == RZGuildNoticeType::ClanWarChallenge)
            return u"클랜전 도전";
        break;
    case RZNoteType::OperatorNotice: return os::Format(u"%s 운영자", GetGameShortName(sender.m_serial.GetLow()));
    default: break;
    }
    return NameAtGame(sender);
}

std::u16string FormatReceiverList(const CRZNoteInfo2Record& note)
{
    if (note.m_receivers.size() < 2)
        return NameAtGame(GetNoteFirstEntry(note));
    std::u16string text;
    for (const CRZUserRefRecord& receiver : note.m_receivers)
        text += NameAtGame(receiver) + u";";
    return text;
}

const CRZUserRefRecord& GetEmptyUserRef()
{
    static const CRZUserRefRecord empty;
    return empty;
}

const CRZUserRefRecord& GetNoteFirstEntry(const CRZNoteInfo2Record& note)
{
    return note.m_receivers.empty() ? GetEmptyUserRef() : note.m_receivers.front();
}

std::u16string HtmlEscape(std::u16string_view text)
{
    std::u16string out = ReplaceAll(std::u16string(text), u"&", u"&amp;");
    out = ReplaceAll(std::move(out), u"<", u"&lt;");
    out = ReplaceAll(std::move(out), u">", u"&gt;");
    out = ReplaceAll(std::move(out), u"\r", u"");
    return ReplaceAll(std::move(out), u"\n", u"<br>");
}

std::u16string HtmlUnescape(std::u16string_view text)
{
    std::u16string out = ReplaceAll(std::u16string(text), u"<br>", u"\n");
    out = ReplaceAll(std::move(out), u"&lt;", u"<");
    out = ReplaceAll(std::move(out), u"&gt;", u">");
    return ReplaceAll(std::move(out), u"&#39;", u"'");
}

bool IsLoggedOut()
{
    return IsLoggedOutStatus(CRZClient::GetInstance().GetMyStatus());
}

bool IsLoggingIn()
{
    return IsLoggingInStatus(CRZClient::GetInstance().GetMyStatus());
}

bool IsLoggedIn()
{
    return IsLoggedInStatus(CRZClient::GetInstance().GetMyStatus());
}

int GetMyCharacters(std::vector<CRZVirtualUserRecord>& characters, uint32_t gameCode)
{
    characters.clear();
    std::vector<CRZVirtualUserRecord> all;
    if (!CRZClient::GetInstance().GetMyVirtualUserList(gameCode, all))
        return 0;
    for (const CRZVirtualUserRecord& c : all)
        if (c.m_characterName[0])
            characters.push_back(c);
    return 1;
}

bool HasMyCharacter(uint32_t gameCode)
{
    std::vector<CRZVirtualUserRecord> characters;
    return GetMyCharacters(characters, gameCode)
        && std::any_of(characters.begin(), characters.end(),
            [&](const CRZVirtualUserRecord& c) { return c.m_gameCode == gameCode; });
}

int FindMyCharacter(uint32_t gameCode, uint32_t characterNumber, CRZVirtualUserRecord& character)
{
    std::vector<CRZVirtualUserRecord> all;
    if (!CRZClient::GetInstance().GetMyVirtualUserList(gameCode, all))
        return 0;
    for (const CRZVirtualUserRecord& c : all) {
        if (c.m_gameCode == gameCode && c.m_characterKey == characterNumber) {
            character = c;
            return 1;
        }
    }
    return 0;
}

bool IsMyIdentity(const CRZUserRefRecord& user)
{
    if (user.m_serial.GetLow() == kRZHomePortalGameCode
        && std::u16string_view(user.m_loginId) == std::u16string_view(CRZClient::GetInstance().GetMyLoginId().Get()))
        return true;
    std::vector<CRZVirtualUserRecord> characters;
    if (!GetMyCharacters(characters, 0))
        return false;
    return std::any_of(characters.begin(), characters.end(), [&](const CRZVirtualUserRecord& c) {
        return c.m_gameCode == user.m_serial.GetLow() && c.m_characterKey == user.m_serial.GetHigh()
            && std::u16string_view(c.m_characterName) == std::u16string_view(user.m_nickname);
    });
}

int FindFriendByKey(const CRZUserRefRecord& user, uint32_t gameCode, uint32_t characterKey, CRZFriendInfoRecord& out)
{
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> outside;
    if (!CRZClient::GetInstance().GetFriendList(true, categories, outside))
        return 0;
    const auto matches = [&](const CRZFriendInfoRecord& f) {
        return f.m_key.m_ownerGameCode == gameCode && f.m_key.m_ownerCharacterKey == characterKey
            && std::u16string_view(f.m_nickname) == std::u16string_view(user.m_nickname);
    };
    for (const CRZCategoryFriendsRecord& category : categories) {
        if (category.m_ownerGameCode != gameCode || category.m_ownerCharacterKey != characterKey)
            continue;
        for (const CRZFriendInfoRecord& f : category.m_friends) {
            if (matches(f)) {
                out = f;
                return 1;
            }
        }
    }
    for (const CRZFriendInfoRecord& f : outside) {
        if (matches(f)) {
            out = f;
            return 1;
        }
    }
    return 0;
}

bool IsReceiverGameSupported(const CRZNoteInfo2Record& note)
{
    return IsGameSupported(GetNoteFirstEntry(note).m_serial.GetLow());
}

bool IsSenderGameSupported(const CRZNoteInfo2Record& note)
{
    return IsGameSupported(note.m_sender.m_serial.GetLow());
}

void SetImeNativeMode(os::WindowId window, bool on)
{
    if (window)
        os::ImeSetNativeMode(on);
}

bool IsImeNativeMode()
{
    return os::ImeIsNativeMode();
}

int CountProcessesByName(std::u16string_view executableName)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    int count = 0;
    while (const dirent* entry = readdir(proc)) {
        if (!std::all_of(entry->d_name, entry->d_name + std::char_traits<char>::length(entry->d_name),
                [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        char target[4096];
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
        if (size <= 0)
            continue; // another user's process, or one that has gone
        std::string path(target, static_cast<size_t>(size));
        constexpr std::string_view kDeleted = " (deleted)";
        if (path.ends_with(kDeleted))
            path.resize(path.size() - kDeleted.size());
        const std::u16string name = os::Utf8ToUtf16(path.substr(path.rfind('/') + 1));
        if (os::AsciiEqualNoCase(name, executableName))
            ++count;
    }
    closedir(proc);
    return count;
}

int PrepareGameLaunch(bool trimMemory, bool minimiseAll)
{
    if (trimMemory)
        malloc_trim(0);
    if (minimiseAll)
        ShowDesktop(true);
    return 0;
}

void ShowDesktop(bool minimise)
{
    // The desktop's own "show desktop" may hide windows with no entry left in a taskbar:
    // then only the tray icon brings ours back. Without one, ours are minimised instead,
    // as the main window's close does.
    os::ShowDesktop(minimise, os::TrayShowsIcons() ? os::DesktopWindows::Every : os::DesktopWindows::OursMinimised);
}

std::optional<std::u16string> CheckFileToSend(const std::u16string& path)
{
    constexpr size_t kMaxPathUnits = std::extent_v<decltype(CRZFilePathRecord::m_path)> - 1;
    const std::string native = os::Utf16ToUtf8(path);
    const auto openFailure
        = [&path](int error) { return os::Format(u"파일(%s)을 여는데 실패하였습니다.\nError Code = %d", path, error); };
    // A path that does not fit the request would send another file than the one chosen.
    if (path.size() > kMaxPathUnits)
        return openFailure(ENAMETOOLONG);
    struct stat info { };
    if (stat(native.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::u16string(u"존재하지 않는 파일입니다.");
        return openFailure(errno);
    }
    if (S_ISDIR(info.st_mode))
        return std::u16string(u"폴더는 전송할 수 없습니다.");
    // Not blocking: a pipe must not hold the window up.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EBUSY || error == ETXTBSY)
            return std::u16string(u"파일을 사용하고 있으므로 전송할 수 없습니다.\n이 파일을 사용하고 있는 프로그램을 "
                                  u"종료 후 다시 시도해 주세요.");
        return openFailure(error);
    }
    close(fd);
    return std::nullopt;
}
