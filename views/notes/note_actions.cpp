#include "views/notes/note_actions.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "stream/system_time.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr char16_t kFriendServerText[] = u"친구 리스트 서비스 점검중입니다. 잠시 후에 다시 시도해 주십시오.";
constexpr char16_t kOwnNoteText[] = u"자기 자신은 신고할 수 없습니다.";
// A service address given whole, completed by the core.
constexpr int kServiceOwnAddress = 4;
constexpr size_t kMaxUrlUnits = 1024;

} // namespace

CRZAccuseRequestStrings NoteReportStrings(const CRZNoteInfo2Record& note, const std::u16string& myLoginId)
{
    CRZAccuseRequestStrings strings;
    strings.reporterId = myLoginId;
    strings.reporterName = GetNoteFirstEntry(note).m_nickname;
    strings.reportedId = note.m_sender.m_loginId;
    strings.reportedName = note.m_sender.m_nickname;
    strings.evidence = note.m_noteText;
    strings.gameCode = note.m_sender.m_serial.GetLow();
    strings.serial = note.m_noteSerial;
    return strings;
}

bool ReportNote(const CRZNoteInfo2Record& note, os::WindowId owner)
{
    if (std::u16string_view(note.m_sender.m_nickname) == std::u16string_view(GetNoteFirstEntry(note).m_nickname)) {
        NoteBox(kOwnNoteText, RZMODAL_NOTICE, owner);
        return false;
    }
    CRZWindowManager::GetInstance().AskAbuseReport(
        kRZReportNote, NoteReportStrings(note, CRZClient::GetInstance().GetMyLoginId().Get()), owner);
    return true;
}

bool RefusedWhileLoggingIn(os::WindowId owner)
{
    if (!IsLoggingIn())
        return false;
    NoteBox(kFriendServerText, RZMODAL_NOTICE, owner);
    return true;
}

void OpenPenaltyPage()
{
    auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"Penalty");
    if (!entry || entry->url.empty())
        return;
    char16_t url[kMaxUrlUnits] {};
    if (CRZClient::GetInstance().GetUrlExByUrl(entry->url.c_str(), 0, 0, kRZUrlCompletionPortal, url))
        CRZWebLauncher::GetInstance().OpenUrl(url);
}

void OpenNoteGuildHome(const CRZNoteInfo2Record& note)
{
    CRZWebLauncher::GetInstance().OpenServiceUrl(kServiceOwnAddress, 0, 0, 1, note.m_linkText);
}

bool IsNoteBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string TrimBlanks(std::u16string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsNoteBlank(text[first]))
        ++first;
    while (last > first && IsNoteBlank(text[last - 1]))
        --last;
    return std::u16string(text.substr(first, last - first));
}

int32_t NoteBox(const std::u16string& text, int32_t kind, os::WindowId owner)
{
    return CRZWindowManager::GetInstance().ShowModalBox(text, kind, owner, -1, -1);
}

RZSystemTime NoteLocalTime(const RZSystemTime& utc)
{
    // A stamp that is no time of the calendar is shown as it came.
    const std::optional<int64_t> at = os::FromCalendar(ToCalendarTime(utc));
    if (!at)
        return utc;
    const os::CalendarTime local = os::ToCalendar(*at, os::CurrentClock().LocalOffsetMinutes(*at));
    if (local.year < 0 || local.year > std::numeric_limits<uint16_t>::max())
        return utc;
    return ToSystemTime(local);
}
