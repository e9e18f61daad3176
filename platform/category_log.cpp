#include "platform/category_log.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/encoding.h"
#include "platform/app_util.h"
#include "platform/install_locations.h"
#include "platform/security_attributes.h"
#include "platform/system_info.h"

CRZCategoryLog& CRZCategoryLog::GetInstance()
{
    static CRZCategoryLog log;
    return log;
}

void CRZCategoryLog::SetType(int type)
{
    m_type = type;
    if (type >= 1 && type <= 3)
        AddCategory(1);
}

void CRZCategoryLog::AddCategory(uint16_t category)
{
    CSAutoLock hold(&m_lock);
    auto& record = m_categories[category];
    if (!record) {
        record = std::make_unique<Record>();
        record->category = category;
    }
}

CRZCategoryLog::Record* CRZCategoryLog::Find(uint16_t category) const
{
    const auto found = m_categories.find(category);
    return found == m_categories.end() ? nullptr : found->second.get();
}

void CRZCategoryLog::Append(Record& record, const std::u16string& line)
{
    record.lines.push_back(line);
    record.bytes += static_cast<uint32_t>(line.size() * 2);
    while (record.bytes > kMaxBytes) {
        record.bytes -= static_cast<uint32_t>(record.lines.front().size() * 2);
        record.lines.pop_front();
    }
}

void CRZCategoryLog::WriteArgs(uint16_t category, std::u16string_view format, std::span<const os::FormatArg> args)
{
    // Formatted before the lock is taken, so writers wait only for the append.
    const os::CalendarTime now = os::LocalTime();
    std::u16string line = os::Format(u"[%02d/%02d %02d:%02d:%02d.%03d] <0x%04x> ", now.month, now.day, now.hour,
        now.minute, now.second, now.milliseconds, os::CurrentThreadId());
    os::FormatAppend(line, format, args);
    line += u"\r\n";

    CSAutoLock hold(&m_lock);
    if (category == 0) {
        for (auto& [key, record] : m_categories) {
            if (!record->disabled)
                Append(*record, line);
        }
    } else if (Record* record = Find(category); record && !record->disabled) {
        Append(*record, line);
    }
}

std::u16string CRZCategoryLog::DumpFileName(uint16_t category, uint64_t version, uint32_t tick) const
{
    return os::Format(u"ZVL_%u_%u_%016I64X_%08X.log", category, m_type.load(), version, tick);
}

std::filesystem::path CRZCategoryLog::DumpFolder()
{
    std::u16string common;
    if (!GetSharedCommonFolder(common, true))
        return {};
    const std::filesystem::path folder = std::filesystem::path(os::Utf16ToUtf8(common)) / "ExData";
    EnsureDirectory(os::Utf8ToUtf16(folder.string()));
    return folder;
}

void CRZCategoryLog::Dump(uint16_t category, bool notify)
{
    bool empty = false;
    {
        CSAutoLock hold(&m_lock);
        const Record* record = Find(category);
        if (!record || record->disabled)
            return;
        empty = record->lines.empty();
    }
    if (!empty) {
        const std::filesystem::path folder = DumpFolder();
        if (folder.empty())
            return;
        const std::filesystem::path file = folder
            / std::filesystem::path(
                os::Utf16ToUtf8(DumpFileName(category, GetModuleVersion64(nullptr), os::TickCount())));

        CSAutoLock hold(&m_lock);
        Record* record = Find(category);
        if (record->disabled) // cleared meanwhile
            return;
        std::vector<uint8_t> bytes;
        bytes.reserve(record->bytes);
        for (const std::u16string& line : record->lines) {
            for (const char16_t unit : line) {
                bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
                bytes.push_back(static_cast<uint8_t>(unit >> 8));
            }
        }
        const CSSecurityAttribute* attributes = CSSecurityAttributes::GetInstance()->GetFileSA();
        if (os::WriteFileAtomically(file, bytes.data(), bytes.size(), attributes ? attributes->mode : 0600)) {
            record->lines.clear();
            record->bytes = 0;
        }
    }
    CRZCategoryLogDumpCallback* callback = m_callback.load();
    if (callback && notify)
        callback->OnCategoryLogDumped(category);
}

void CRZCategoryLog::Clear(uint16_t category)
{
    CSAutoLock hold(&m_lock);
    if (Record* record = Find(category)) {
        record->disabled = true;
        record->lines.clear();
        record->bytes = 0;
    }
}

void CRZCategoryLog::SetDumpCallback(CRZCategoryLogDumpCallback* callback)
{
    m_callback = callback;
}

std::vector<std::u16string> CRZCategoryLog::GetLines(uint16_t category) const
{
    CSAutoLock hold(&m_lock);
    const Record* record = Find(category);
    return record ? std::vector<std::u16string>(record->lines.begin(), record->lines.end())
                  : std::vector<std::u16string> {};
}
