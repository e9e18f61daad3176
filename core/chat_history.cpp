#include "core/chat_history.h"

#include "core/session_controls.h"
#include "core/stand_in.h"
#include "core/state_file.h"
#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

namespace zqcore {

namespace fs = std::filesystem;

namespace {

// Login ids are short; a longer one is cut so that the file name stays well within what a
// folder takes.
constexpr size_t kMaxNameUnits = 64;
// Marks a name that is not the id as it is (changed or cut): the hash of the whole id
// follows it. Never part of a name that is the id as it is.
constexpr char16_t kNameHashMark = u'~';
// Chats are private: only the user reads the files and the folder.
constexpr unsigned kHistoryFileMode = 0600;
// A line of a message that holds several: indented, so that only a record's first line
// starts at the margin with its time.
constexpr std::u16string_view kContinuation = u"\r\n    ";

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

// C0 and C1 controls and DEL: a terminal would act on them, not show them.
bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The text as one record: each line break after the first line is an indented new line
// (a CR LF pair counting as one), and every other control character shows as U+FFFD.
// Tabs stay.
std::u16string RecordText(std::u16string_view text, bool keepLines)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (keepLines && IsLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += kContinuation;
        } else if (c != u'\t' && (IsControl(c) || IsLineBreak(c))) {
            out += u'\xFFFD';
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string HexOf(uint64_t value)
{
    return os::Format(u"%016I64X", value);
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
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t& c = name[i];
        const bool pair = os::IsHighSurrogate(c) && i + 1 < name.size() && os::IsLowSurrogate(name[i + 1]);
        if (pair) {
            ++i;
        } else if (c == u'/' || c == u'\\' || c == kNameHashMark || c < 0x20 || c == 0x7F || (leading && c == u'.')
            || os::IsHighSurrogate(c) || os::IsLowSurrogate(c)) {
            // A lone surrogate has no UTF-8 of its own: it would share a name with others.
            c = u'_';
        }
        leading = leading && c == u'_';
    }
    if (!name.empty() && name == loginId)
        return name;
    // Another id may come to the same name: the whole id's hash keeps them apart.
    std::string units;
    for (const char16_t c : loginId) {
        units += static_cast<char>(c & 0xFF);
        units += static_cast<char>(c >> 8);
    }
    return name + kNameHashMark + HexOf(RZHash64(units.data(), units.size()));
}

std::u16string ChatHistoryFileName(std::u16string_view partnerId, const os::CalendarTime& day)
{
    return os::Format(u"%s_%04d-%02d-%02d.txt", HistoryNamePart(partnerId), day.year, day.month, day.day);
}

std::u16string ChatHistoryRecord(const os::CalendarTime& said, std::u16string_view sender, std::u16string_view text)
{
    return os::Format(u"[%04d/%02d/%02d %02d:%02d:%02d] %s : %s\r\n", said.year, said.month, said.day, said.hour,
        said.minute, said.second, RecordText(sender, false), RecordText(text, true));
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
    const std::string record = os::Utf16ToUtf8(ChatHistoryRecord(said, sender, text));
    std::lock_guard lock(m_lock);
    const fs::path file = folder / os::Utf16ToUtf8(ChatHistoryFileName(partnerId, said));
    if (os::MakePrivateFolders(folder)
        && os::AppendToRegularFile(file, record.data(), record.size(), kHistoryFileMode)) {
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
