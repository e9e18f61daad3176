#pragma once

#include "os/text/format.h"
#include "platform/lock.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The platform library's log sink: a formatted line writer and a raw writer, whose
// base versions do nothing.
class CSLog {
public:
    CSLog(bool daily, bool reserved, bool longTimeStamp, bool timeStamp);
    virtual ~CSLog() = default;
    CSLog(const CSLog&) = delete;
    CSLog& operator=(const CSLog&) = delete;

    // One line.
    virtual void Write(std::u16string_view format, std::span<const os::FormatArg> args);
    // The formatted text alone: no time stamp, no line end.
    virtual void WriteRaw(std::u16string_view format, std::span<const os::FormatArg> args);

    template <class... Args>
    requires(std::is_constructible_v<os::FormatArg, const Args&>&&...) void Write(
        std::u16string_view format, const Args&... args)
    {
        const std::array<os::FormatArg, sizeof...(Args)> packed { os::FormatArg(args)... };
        Write(format, std::span<const os::FormatArg>(packed));
    }
    template <class... Args>
    requires(std::is_constructible_v<os::FormatArg, const Args&>&&...) void WriteRaw(
        std::u16string_view format, const Args&... args)
    {
        const std::array<os::FormatArg, sizeof...(Args)> packed { os::FormatArg(args)... };
        WriteRaw(format, std::span<const os::FormatArg>(packed));
    }

protected:
    CSLock m_lock; // keeps lines whole and in one order
    bool m_daily { false };
    int m_day { 0 }; // day of the month of the open file (daily mode)
    bool m_reserved { false };
    bool m_longTimeStamp { false };
    bool m_timeStamp { false };
};

// A log in a text file (UTF-8), optionally one file per local day, every line also
// echoed to the standard error stream and flushed at once.
class CSFileLog : public CSLog {
public:
    // Name modes for a log that is not daily.
    enum NameMode {
        kNamePlain = 0, // base name with one ".log" (a ".log" it already ends in is not doubled)
        kNameSuffix = 1, // "<base>.<suffix>.log", or "<base>.log" without a suffix
        kNameProcessId = 2, // "<base>.<pid>.log"
    };
    // The base name may hold a folder. Truncate empties the file when it is opened;
    // otherwise lines are appended. Daily: "<base>.YYYY.MM.DD.log" of the local date,
    // and a new file (emptied) when the date changes.
    CSFileLog(const char16_t* baseName, bool truncate, bool daily, bool reserved, bool longTimeStamp, bool timeStamp,
        int nameMode = kNamePlain, const char16_t* suffix = nullptr);
    // Writes to an open stream that stays the caller's.
    CSFileLog(std::FILE* stream, bool reserved, bool longTimeStamp, bool timeStamp);
    ~CSFileLog() override;

    using CSLog::Write;
    using CSLog::WriteRaw;
    void Write(std::u16string_view format, std::span<const os::FormatArg> args) override;
    void WriteRaw(std::u16string_view format, std::span<const os::FormatArg> args) override;

    // The name of the file being written; empty for a borrowed stream.
    const std::u16string& GetFileName() const { return m_fileName; }

    static constexpr size_t kBaseNameCapacity = 256;
    static constexpr size_t kFormatCapacity = 1'048'576; // wide characters, terminator included

private:
    void Emit(const std::u16string& text);

    std::FILE* m_file { nullptr };
    std::u16string m_baseName; // at most kBaseNameCapacity - 1 characters
    std::u16string m_fileName;
    bool m_ownsFile { false };
};
