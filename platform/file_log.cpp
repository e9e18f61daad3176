#include "platform/file_log.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"

CSLog::CSLog(bool daily, bool reserved, bool longTimeStamp, bool timeStamp)
    : m_daily(daily)
    , m_reserved(reserved)
    , m_longTimeStamp(longTimeStamp)
    , m_timeStamp(timeStamp)
{
}

void CSLog::Write(std::u16string_view, std::span<const os::FormatArg>) { }

void CSLog::WriteRaw(std::u16string_view, std::span<const os::FormatArg>) { }

namespace {

std::u16string DailyName(const std::u16string& base, const os::CalendarTime& date)
{
    return os::Format(u"%s.%04d.%02d.%02d.log", base, date.year, date.month, date.day);
}

std::FILE* OpenNamed(const std::u16string& name, const char* mode)
{
    return std::fopen(os::Utf16ToUtf8(name).c_str(), mode);
}

std::u16string FormatCut(std::u16string_view format, std::span<const os::FormatArg> args)
{
    std::u16string text = os::FormatArgs(format, args);
    if (text.size() > CSFileLog::kFormatCapacity - 1)
        text.resize(CSFileLog::kFormatCapacity - 1);
    return text;
}

} // namespace

CSFileLog::CSFileLog(const char16_t* baseName, bool truncate, bool daily, bool reserved, bool longTimeStamp,
    bool timeStamp, int nameMode, const char16_t* suffix)
    : CSLog(daily, reserved, longTimeStamp, timeStamp)
    , m_baseName(std::u16string_view(baseName ? baseName : u"").substr(0, kBaseNameCapacity - 1))
    , m_ownsFile(true)
{
    if (m_daily) {
        const os::CalendarTime today = os::LocalTime();
        m_day = today.day;
        m_fileName = DailyName(m_baseName, today);
    } else if (nameMode == kNameSuffix) {
        m_fileName = suffix ? os::Format(u"%s.%s.log", m_baseName, suffix) : os::Format(u"%s.log", m_baseName);
    } else if (nameMode == kNameProcessId) {
        m_fileName = os::Format(u"%s.%d.log", m_baseName, os::CurrentProcessId());
    } else {
        std::u16string base = m_baseName;
        if (base.size() >= 4 && os::AsciiEqualNoCase(std::u16string_view(base).substr(base.size() - 4), u".log"))
            base.resize(base.size() - 4);
        m_fileName = os::Format(u"%s.log", base);
    }
    m_file = OpenNamed(m_fileName, truncate ? "w" : "a+");
}

CSFileLog::CSFileLog(std::FILE* stream, bool reserved, bool longTimeStamp, bool timeStamp)
    : CSLog(false, reserved, longTimeStamp, timeStamp)
    , m_file(stream)
{
}

CSFileLog::~CSFileLog()
{
    if (m_file && m_ownsFile)
        std::fclose(m_file);
}

void CSFileLog::Write(std::u16string_view format, std::span<const os::FormatArg> args)
{
    // The file is looked at only under the lock: a roll-over by another writer may
    // close it, and fail to open the next one.
    CSAutoLock hold(&m_lock);
    const os::CalendarTime now = os::LocalTime();
    if (m_daily && now.day != m_day) {
        if (m_file)
            std::fclose(m_file);
        m_fileName = DailyName(m_baseName, now);
        m_file = OpenNamed(m_fileName, "w");
        m_day = now.day;
    }
    if (!m_file)
        return;
    const std::u16string text = FormatCut(format, args);
    if (!m_timeStamp)
        Emit(os::Format(u"%s\n", text));
    else if (m_longTimeStamp)
        Emit(os::Format(u"%04d/%02d/%02d %02d:%02d:%02d.%03d, %s\n", now.year, now.month, now.day, now.hour, now.minute,
            now.second, now.milliseconds, text));
    else
        Emit(
            os::Format(u"[%02d/%02d %02d:%02d:%02d] %s\n", now.month, now.day, now.hour, now.minute, now.second, text));
}

void CSFileLog::WriteRaw(std::u16string_view format, std::span<const os::FormatArg> args)
{
    CSAutoLock hold(&m_lock);
    if (!m_file)
        return;
    Emit(FormatCut(format, args));
}

void CSFileLog::Emit(const std::u16string& text)
{
    const std::string bytes = os::Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    std::fflush(m_file);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}
