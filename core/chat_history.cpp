#include "core/chat_history.h"

#include "core/session_controls.h"
#include "core/stand_in.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zqcore {

namespace fs = std::filesystem;

namespace {

// Login ids are short; a longer one is cut so that the file name stays well within what a
// folder takes.
constexpr size_t kMaxNameUnits = 64;
// Chats are private: only the user reads the files.
constexpr mode_t kHistoryFileMode = 0600;

bool WriteWhole(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Appends the bytes whole or not at all: a line cut short is taken back.
bool AppendTo(const fs::path& file, const std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kHistoryFileMode);
    if (fd < 0)
        return false;
    struct stat before { };
    bool written = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    if (written && !WriteWhole(fd, bytes)) {
        written = false;
        (void)::ftruncate(fd, before.st_size);
    }
    if (::close(fd) != 0)
        written = false;
    return written;
}

std::u16string FailureText(const fs::path& folder)
{
    return u"대화 내용을 저장하지 못했습니다.\n저장 폴더를 확인해 주세요:\n" + os::Utf8ToUtf16(folder.string());
}

} // namespace

std::u16string HistoryNamePart(std::u16string_view loginId)
{
    std::u16string name(loginId.substr(0, kMaxNameUnits));
    if (!name.empty() && os::IsHighSurrogate(name.back()))
        name.pop_back();
    bool leading = true;
    for (char16_t& c : name) {
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F || (leading && c == u'.'))
            c = u'_';
        leading = leading && c == u'_';
    }
    return name.empty() ? u"_" : name;
}

std::u16string ChatHistoryFileName(std::u16string_view partnerId, const os::CalendarTime& day)
{
    return os::Format(u"%s_%04d-%02d-%02d.txt", HistoryNamePart(partnerId), day.year, day.month, day.day);
}

std::optional<fs::path> ChatHistoryFolder()
{
    if (!LocalConfigValue(kRZLocalConfigChatHistory).starts_with(u'1'))
        return std::nullopt;
    const fs::path chosen(os::Utf16ToUtf8(LocalConfigValue(kRZLocalConfigHistoryFolder)));
    // Without a full path of the user's, the folder the settings show then.
    return chosen.is_absolute() ? chosen.lexically_normal() : DefaultDownloadFolder();
}

void RZChatHistory::Append(CRZCoreStandIn& core, const fs::path& folder, const std::u16string& partnerId,
    int64_t saidAtMs, const std::u16string& sender, const std::u16string& text)
{
    const os::CalendarTime said = os::ToCalendar(saidAtMs, os::CurrentClock().LocalOffsetMinutes(saidAtMs));
    const std::u16string line = os::Format(u"[%04d/%02d/%02d %02d:%02d:%02d] %s : %s\r\n", said.year, said.month,
        said.day, said.hour, said.minute, said.second, sender, text);
    std::lock_guard lock(m_lock);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / os::Utf16ToUtf8(ChatHistoryFileName(partnerId, said));
    if (AppendTo(file, os::Utf16ToUtf8(line))) {
        m_failing.reset();
        return;
    }
    if (m_failing == folder)
        return;
    m_failing = folder;
    core.TellNow(FailureText(folder));
}

void RZChatHistory::Reset()
{
    std::lock_guard lock(m_lock);
    m_failing.reset();
}

} // namespace zqcore
