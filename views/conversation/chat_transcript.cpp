#include "views/conversation/chat_transcript.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <filesystem>

namespace {

// A file that others may read meanwhile, like any text file the user saves.
constexpr unsigned kTextFileMode = 0644;
// The text goes to the file in pieces of about this many bytes.
constexpr size_t kWriteChunkBytes = 1u << 16;

} // namespace

void CRZChatTranscript::NewLogFile()
{
    Append(kHeader);
}

void CRZChatTranscript::Reset()
{
    m_parts.clear();
    m_lineCount = 0;
    NewLogFile();
}

void CRZChatTranscript::Append(std::u16string_view line)
{
    size_t units = std::min(line.size(), kMaxLineUnits);
    if (units < line.size() && units > 0 && os::IsHighSurrogate(line[units - 1]))
        --units;
    line = line.substr(0, units);
    const uint32_t bytes = static_cast<uint32_t>(2 + 2 * line.size());
    if (m_parts.empty() || m_parts.back().GetSize() + bytes > kPartBytes)
        m_parts.emplace_back();
    m_parts.back().WriteString(line);
    ++m_lineCount;
}

void CRZChatTranscript::AddLine(std::u16string_view sender, std::u16string_view text)
{
    const os::CalendarTime now = os::LocalTime();
    Append(os::Format(u"[%04d/%02d/%02d %02d:%02d:%02d] %s : %s\r\n", now.year, now.month, now.day, now.hour,
        now.minute, now.second, std::u16string(sender), std::u16string(text)));
}

template <class Visit> void CRZChatTranscript::ForEachLine(Visit visit) const
{
    for (const CSPacketWriter& part : m_parts) {
        CSPacketReader reader(part);
        std::u16string line;
        while (!reader.IsAtEnd() && reader.ReadString(line))
            visit(std::u16string_view(line));
    }
}

std::u16string CRZChatTranscript::GetRecentText(size_t budget) const
{
    size_t remaining = 0;
    ForEachLine([&](std::u16string_view line) { remaining += line.size(); });
    std::u16string out;
    ForEachLine([&](std::u16string_view line) {
        if (remaining + 128 < budget && out.size() + line.size() < budget)
            out.append(line);
        remaining -= line.size();
    });
    return out;
}

int CRZChatTranscript::SaveToFile(const std::u16string& path) const
{
    if (path.empty())
        return 0;
    os::AtomicFileWriter file;
    if (!file.Open(std::filesystem::path(os::Utf16ToUtf8(path)), kTextFileMode))
        return 0;
    std::vector<uint8_t> chunk;
    chunk.reserve(kWriteChunkBytes + 2 * kMaxLineUnits);
    bool ok = true;
    ForEachLine([&](std::u16string_view line) {
        for (char16_t unit : line) {
            chunk.push_back(static_cast<uint8_t>(unit & 0xFF));
            chunk.push_back(static_cast<uint8_t>(unit >> 8));
        }
        if (chunk.size() >= kWriteChunkBytes) {
            ok = ok && file.Write(chunk.data(), chunk.size());
            chunk.clear();
        }
    });
    ok = ok && file.Write(chunk.data(), chunk.size());
    return ok && file.Commit() ? 1 : 0;
}
