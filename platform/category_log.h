#pragma once

#include "os/text/format.h"
#include "platform/lock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Told the category after each dump.
class CRZCategoryLogDumpCallback {
public:
    virtual ~CRZCategoryLogDumpCallback() = default;
    virtual void OnCategoryLogDumped(uint16_t category) = 0;
};

// The client's diagnostic log: the recent lines of each registered 16-bit category,
// at most kMaxBytes of UTF-16 text per category, kept in memory and written to a
// file in the shared folder when asked to. Category 0 writes to every category.
class CRZCategoryLog {
public:
    static constexpr uint32_t kMaxBytes = 10'240;

    // The process-wide log; tests build their own.
    static CRZCategoryLog& GetInstance();
    CRZCategoryLog() = default;
    virtual ~CRZCategoryLog() = default;
    CRZCategoryLog(const CRZCategoryLog&) = delete;
    CRZCategoryLog& operator=(const CRZCategoryLog&) = delete;

    // Types 1, 2 and 3 register category 1.
    void SetType(int type);
    int GetType() const { return m_type.load(); }
    // An empty, enabled category, unless it exists.
    void AddCategory(uint16_t category);

    // "[MM/DD hh:mm:ss.mmm] <0xTTTT> " (local time, thread id), the text, CR LF.
    void WriteArgs(uint16_t category, std::u16string_view format, std::span<const os::FormatArg> args);
    template <class... Args>
    requires(std::is_constructible_v<os::FormatArg, const Args&>&&...) void Write(
        uint16_t category, std::u16string_view format, const Args&... args)
    {
        const std::array<os::FormatArg, sizeof...(Args)> packed { os::FormatArg(args)... };
        WriteArgs(category, format, packed);
    }

    // Writes the category's lines to "ExData/ZVL_<category>_<type>_<version>_<tick>.log"
    // in the shared common folder (UTF-16LE, no byte-order mark) and empties it; then
    // tells the callback when notify is set. A missing or cleared category does
    // nothing; an empty one only notifies.
    void Dump(uint16_t category, bool notify);
    // Disables the category for good and drops its lines.
    void Clear(uint16_t category);
    void SetDumpCallback(CRZCategoryLogDumpCallback* callback);

    // A copy of the category's lines, oldest first.
    std::vector<std::u16string> GetLines(uint16_t category) const;
    // The dump's file name for the category, program version and tick count.
    std::u16string DumpFileName(uint16_t category, uint64_t version, uint32_t tick) const;
    // Where dumps go: "ExData" in the shared common folder, both created; empty when
    // the shared common folder cannot be had.
    static std::filesystem::path DumpFolder();

private:
    struct Record {
        uint32_t category { 0 };
        std::deque<std::u16string> lines;
        uint32_t bytes { 0 };
        bool disabled { false };
    };
    // Needs m_lock.
    Record* Find(uint16_t category) const;
    static void Append(Record& record, const std::u16string& line);

    std::atomic<int> m_type { 0 };
    std::atomic<CRZCategoryLogDumpCallback*> m_callback { nullptr };
    std::map<uint16_t, std::unique_ptr<Record>> m_categories;
    mutable CSLock m_lock;
};
