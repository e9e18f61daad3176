#pragma once

#include "platform/packet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// The text of one chat window's conversation, kept in memory as lines: the header
// line, then one line per ordinary message received, with the local time and the
// sender. The one-to-one chat hands its recent part to an abuse report; the guild and
// clan chats save it as a text file on request. Used on its window's thread only.
//
// A transcript keeps its first line (the header) and the newest kMaxLines lines after
// it, as many messages as the history shows, so that a peer who keeps sending cannot
// grow it without end: what is saved is the header and those lines, oldest first. The
// lines are packet strings in packet writers of kLinesPerPart lines each, in order.
class CRZChatTranscript {
public:
    // A line keeps at most this many characters.
    static constexpr size_t kMaxLineUnits = 1215;
    // Lines kept after the header.
    static constexpr uint32_t kMaxLines = 5'000;
    // The first line of every transcript.
    static constexpr std::u16string_view kHeader = u"젤보퀼 - 대화 내용\r\n\r\n";

    CRZChatTranscript() = default;

    // Appends the header line.
    void NewLogFile();
    // Back to the header line alone.
    void Reset();
    // Stores a finished line, cut to kMaxLineUnits (never inside a surrogate pair); past
    // kMaxLines after the first line, the oldest line after it goes.
    void Append(std::u16string_view line);
    // "[YYYY/MM/DD hh:mm:ss] sender : text\r\n" at the local time now.
    void AddLine(std::u16string_view sender, std::u16string_view text);

    // The newest lines, oldest first, whose total length stays 128 characters below the
    // budget; never `budget` characters or more.
    std::u16string GetRecentText(size_t budget) const;

    // Writes every line, as UTF-16 little-endian units without a byte-order mark and
    // nothing between lines, to the file, replacing it only once the whole text is
    // written: on failure (the folder cannot be written, the disk is full) an existing
    // file stays as it was. 1 on success, 0 on failure; the caller tells the user
    // (kSaveFailedText).
    [[nodiscard]] int SaveToFile(const std::u16string& path) const;
    static constexpr std::u16string_view kSaveFailedText = u"대화 내용을 저장할 수 없습니다.";

    // The lines kept, the first one included.
    uint32_t GetLineCount() const { return m_lineCount; }

private:
    static constexpr uint32_t kLinesPerPart = 250;
    struct Part {
        CSPacketWriter lines;
        uint32_t count { 0 };
    };

    // Calls `visit` with each line in order.
    template <class Visit> void ForEachLine(Visit visit) const;

    uint32_t m_lineCount { 0 };
    std::u16string m_first;
    std::deque<Part> m_parts;
    // Lines at the front of the first part that are no longer kept.
    uint32_t m_dropped { 0 };
};
