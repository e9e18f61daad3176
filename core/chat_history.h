#pragma once

// The permanent history of one-to-one chats, kept when the user asks for it in the
// settings (local configuration key 2 is "1"): a text file per partner and day in the
// folder of key 3 (the program's folder among the documents when none is set), each line
// appended as the chat window's transcript words it, in UTF-8, one record a line said.
#include "os/base/clock.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zqcore {

class CRZCoreStandIn;

// A partner's login id as part of a file name: the id as it is when it is safe and short,
// so that the files kept so far are found. Otherwise folder separators, control
// characters, lone surrogates, leading dots and '~' become '_', the name is cut to 64 units, and "~" and
// the hash of the whole id follow, so that the name stays inside its folder and two ids
// never share a file.
std::u16string HistoryNamePart(std::u16string_view loginId);

// "<partner>_<yyyy>-<mm>-<dd>.txt" for the partner's lines of that local day.
std::u16string ChatHistoryFileName(std::u16string_view partnerId, const os::CalendarTime& day);

// "[yyyy/mm/dd hh:mm:ss] <sender> : <text>" and CR LF: one record for one line said.
// Nothing a peer sends starts a record of its own: each further line of the text is
// indented, and other control characters (and any line break in the sender's name) show
// as U+FFFD, so that none reaches a terminal.
std::u16string ChatHistoryRecord(const os::CalendarTime& said, std::u16string_view sender, std::u16string_view text);

// The folder the history goes to, or nothing while the user keeps none; with the world
// lock held.
std::optional<std::filesystem::path> ChatHistoryFolder();

class RZChatHistory {
public:
    // Appends the line said at saidAtMs (wall time) to the partner's file of that local day,
    // creating the folder (mode 0700) when it is missing; never through a symbolic link,
    // never into anything but a regular file, never half a record. Runs without the world lock (on the core's
    // thread, maybe a while after the line was said). A line that cannot be written is
    // reported to the user in a box, once until a line is written again.
    void Append(CRZCoreStandIn& core, const std::filesystem::path& folder, const std::u16string& partnerId,
        int64_t saidAtMs, const std::u16string& sender, const std::u16string& text);
    void Reset();

private:
    std::mutex m_lock;
    std::optional<std::filesystem::path> m_failing; // the folder the last line failed in
};

} // namespace zqcore
