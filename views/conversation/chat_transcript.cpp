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
    m_first.clear();
    m_dropped = 0;
    m_lineCount = 0;
    NewLogFile();
}

void CRZChatTranscript::Append(std::u16string_view line)
{
    size_t units = std::min(line.size(), kMaxLineUnits);
    if (units < line.size() && units > 0 && os::IsHighSurrogate(line[units - 1]))
        --units;
    line = line.substr(0, units);
    if (m_lineCount == 0) {
        m_first = line;
        m_lineCount = 1;
        return;
    }
    if (m_parts.empty() || m_parts.back().count == kLinesPerPart)
        m_parts.emplace_back();
    m_parts.back().lines.WriteString(line);
    ++m_parts.back().count;
    if (m_lineCount <= kMaxLines) {
        ++m_lineCount;
        return;
    }
    // The oldest line after the first goes; its part once none of it is kept.
    if (++m_dropped == m_parts.front().count) {
        m_parts.pop_front();
        m_dropped = 0;
    }
}

void CRZChatTranscript::AddLine(std::u16string_view sender, std::u16string_view text)
{
    const os::CalendarTime now = os::LocalTime();
    Append(os::Format(u"[%04d/%02d/%02d %02d:%02d:%02d] %s : %s\r\n", now.year, now.month, now.day, now.hour,
        now.minute, now.second, std::u16string(sender), std::u16string(text)));
}

template <class Visit> void CRZChatTranscript::ForEachLine(Visit visit) const
{
    if (m_lineCount == 0)
        return;
    visit(std::u16string_view(m_first));
    uint32_t skip = m_dropped;
    for (const Part& part : m_parts) {
        CSPacketReader reader(part.lines);
        std::u16string line;
        while (!reader.IsAtEnd() && reader.ReadString(line)) {
            if (skip > 0)
                --skip;
            else
                visit(std::u16string_view(line));
        }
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
