// The note box (received, sent and saved notes), sending notes, the senders the account
// refuses, abuse reports, the unread-note counter and the news, answered from the world.
#include "core/locked_answer.h"
#include "core/note_controls.h"
#include "core/people.h"
#include "core/stand_in.h"
#include "os/base/clock.h"
#include "os/text/ascii.h"
#include "protocol/friend_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/note_requests.h"
#include "protocol/note_type.h"
#include "protocol/user_info_requests.h"
#include "stream/system_time.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <type_traits>

namespace zqcore {

namespace {

// How long an online demo friend takes to answer a note.
constexpr uint64_t kNoteAnswerDelayMs = 1500;
constexpr char16_t kNoteAnswerText[] = u"쪽지 잘 받았어요. 고마워요!";
// A note goes to at most this many receivers, and the list keeps at most this many senders.
constexpr size_t kMaxReceivers = 10;
constexpr size_t kMaxRejectedUsers = 30;
// The counter of unread received notes.
constexpr uint32_t kCountUnreadNotes = 2;
// Reasons a report may give; the last one needs a text.
constexpr uint32_t kReportReasons[] = { 1, 11, 16, 255 };
constexpr uint32_t kReportOtherReason = 255;

bool Arrived(const RZWorld::Note& note)
{
    return note.m_dueSteadyMs <= os::SteadyMs();
}

RZSystemTime NoteTime(int64_t unixMs)
{
    RZSystemTime time = ToSystemTime(os::ToCalendar(unixMs));
    time.milliseconds = 0; // notes are stamped to the second
    return time;
}

// The portal identity of a note's peer; a login id the world no longer knows keeps its
// note readable under that id.
CRZUserRefRecord PeerRef(const RZWorld& world, const std::u16string& loginId)
{
    RZPerson person;
    if (FindPerson(world, true, loginId, person))
        return PortalRef(person.m_loginId, person.m_nickname);
    return PortalRef(loginId, loginId);
}

CRZNoteInfo2Record NoteRecord(const RZWorld& world, const RZWorld::Note& note)
{
    CRZNoteInfo2Record record;
    record.m_noteSerial = note.m_serial;
    record.m_type = note.m_type;
    record.m_noteTime = NoteTime(note.m_unixMs);
    record.m_read = note.m_read ? 1 : 0;
    record.m_sentByte = note.m_sent ? 1 : 0;
    RZCopyWide(record.m_noteText, note.m_text.c_str());
    const CRZUserRefRecord self = PortalRef(world.m_loginId, world.m_nickname);
    if (note.m_sent) {
        record.m_sender = self;
        for (const std::u16string& peer : note.m_peers)
            record.m_receivers.push_back(PeerRef(world, peer));
    } else {
        record.m_sender = note.m_peers.empty() ? CRZUserRefRecord() : PeerRef(world, note.m_peers.front());
        record.m_receivers.push_back(self);
    }
    return record;
}

RZWorld::Note* FindNote(RZWorld& world, uint32_t serial)
{
    for (RZWorld::Note& note : world.m_notes)
        if (note.m_serial == serial && Arrived(note))
            return &note;
    return nullptr;
}

// Whether the account refuses notes from this person's portal identity.
bool Refuses(const RZWorld& world, const RZPerson& sender)
{
    return std::any_of(world.m_rejectedUsers.begin(), world.m_rejectedUsers.end(), [&](const auto& r) {
        if (r.m_gameCode != kRZHomePortalGameCode)
            return false;
        if (!r.m_loginId.empty())
            return os::AsciiEqualNoCase(r.m_loginId, sender.m_loginId.c_str());
        return r.m_nickname == sender.m_nickname || os::AsciiEqualNoCase(sender.m_loginId, r.m_nickname.c_str());
    });
}

// The list entry naming the same identity as the record: the game code and the nickname.
std::vector<RZWorld::RejectedUser>::iterator FindRejected(RZWorld& world, const CRZRejectedUserRecord& record)
{
    const std::u16string nickname = Trimmed(WideText(record.m_user.m_nickname, std::size(record.m_user.m_nickname)));
    return std::find_if(world.m_rejectedUsers.begin(), world.m_rejectedUsers.end(), [&](const auto& r) {
        return r.m_gameCode == record.m_user.m_serial.GetLow() && os::AsciiEqualNoCase(r.m_nickname, nickname.c_str());
    });
}

} // namespace

class RZNoteAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddOnlineAnswer<CRZGetNoteBoxFunc>(table, m_core, this, &RZNoteAnswers::GetNoteBox);
        AddOnlineAnswer<CRZGetNoteBox2Func>(table, m_core, this, &RZNoteAnswers::GetNoteBox2);
        AddOnlineAnswer<CRZSendNoteMsgFunc>(table, m_core, this, &RZNoteAnswers::SendNoteMsg);
        AddOnlineAnswer<CRZSendNoteInfoFunc>(table, m_core, this, &RZNoteAnswers::SendNoteInfo);
        AddOnlineAnswer<CRZProcessNoteFunc>(table, m_core, this, &RZNoteAnswers::ProcessNote);
        AddOnlineAnswer<CRZSendAccuseNoteMsgFunc>(table, m_core, this, &RZNoteAnswers::AccuseNote);
        AddOnlineAnswer<CRZSendReportMsgFunc>(table, m_core, this, &RZNoteAnswers::Report);
        AddOnlineAnswer<CRZGetRejectedUserListFunc>(table, m_core, this, &RZNoteAnswers::GetRejectedUsers);
        AddOnlineAnswer<CRZAppendRejectedUserFunc>(table, m_core, this, &RZNoteAnswers::AppendRejectedUser);
        AddOnlineAnswer<CRZRemoveRejectedUserFunc>(table, m_core, this, &RZNoteAnswers::RemoveRejectedUser);
        // The counter and the news serve the main window between authentication and the
        // messenger login.
        table.Add(CRZGetCountFunc::kCode, [this](CRZFunc& request) {
            auto& r = static_cast<CRZGetCountFunc&>(request);
            std::lock_guard lock(m_core.Lock());
            if (!m_core.Authenticated())
                return false;
            r.m_count = r.m_kind == kCountUnreadNotes ? UnreadNotes(m_core.World()) : 0;
            return true;
        });
        for (uint32_t code : { CRZRequestNewsFunc::kCode, CRZCheckNewsFunc::kCode })
            table.Add(code, [this](CRZFunc&) {
                std::lock_guard lock(m_core.Lock());
                return m_core.Authenticated();
            });
    }

    void Reset() override { m_acceptedReports = 0; }

    bool SendNoteToAccount(const std::u16string& loginId, const std::u16string& text)
    {
        std::lock_guard lock(m_core.Lock());
        RZPerson sender;
        return m_core.MessengerOnline() && FindPerson(m_core.World(), true, loginId, sender)
            && Deliver(m_core.World(), sender, text, 0);
    }

    size_t AcceptedReports()
    {
        std::lock_guard lock(m_core.Lock());
        return m_acceptedReports;
    }

private:
    static uint32_t UnreadNotes(const RZWorld& world)
    {
        return static_cast<uint32_t>(std::count_if(world.m_notes.begin(), world.m_notes.end(),
            [](const RZWorld::Note& n) { return !n.m_sent && !n.m_read && !n.m_saved && Arrived(n); }));
    }

    static uint32_t NextNoteSerial(const RZWorld& world)
    {
        uint32_t serial = 1;
        for (const RZWorld::Note& n : world.m_notes)
            serial = std::max(serial, n.m_serial + 1);
        return serial;
    }

    // Box 2 holds the received and sent notes that are not saved, box 3 the saved ones.
    template <class Record> bool FillNoteBox(uint32_t box, std::vector<Record>& notes, const RZWorld& world)
    {
        if (box != kRZNoteBoxReceivedAndSent && box != kRZNoteBoxSaved)
            return false;
        for (const RZWorld::Note& note : world.m_notes)
            if (Arrived(note) && note.m_saved == (box == kRZNoteBoxSaved))
                notes.push_back(Record(NoteRecord(world, note)));
        return true;
    }
    bool GetNoteBox(CRZGetNoteBoxFunc& request, RZWorld& world)
    {
        return FillNoteBox(request.m_box, request.m_notes, world);
    }
    bool GetNoteBox2(CRZGetNoteBox2Func& request, RZWorld& world)
    {
        return FillNoteBox(request.m_box, request.m_notes, world);
    }

    // A note from someone to the account, in its box once the delay has passed; nothing
    // arrives from a sender the account refuses.
    bool Deliver(RZWorld& world, const RZPerson& sender, const std::u16string& text, uint64_t delayMs)
    {
        if (Refuses(world, sender) || Trimmed(text).empty())
            return false;
        RZWorld::Note note;
        note.m_serial = NextNoteSerial(world);
        note.m_type = NoteTypeWord(RZNoteType::General);
        note.m_unixMs = os::UnixMs() + static_cast<int64_t>(delayMs);
        note.m_dueSteadyMs = os::SteadyMs() + delayMs;
        note.m_peers = { sender.m_loginId };
        note.m_text = text.substr(0, std::extent_v<decltype(CRZNoteInfo2Record::m_noteText)> - 1);
        world.m_notes.push_back(note);
        CRZNoteInfoEvent arrived(NoteRecord(world, note));
        if (delayMs)
            m_core.EnqueueAfter(delayMs, RZScope::Messenger, 0, arrived);
        else
            m_core.Enqueue(RZScope::Messenger, 0, arrived);
        EnqueueRefresh(m_core, kRZRefreshNotes, delayMs);
        return true;
    }

    // The account's note to known people: it goes into the sent box; a note to the account
    // itself arrives at once, and a friend who is online answers a little later. The sender
    // is the account whatever the request names.
    bool Send(RZWorld& world, const std::vector<std::u16string>& names, const std::u16string& text)
    {
        if (names.empty() || names.size() > kMaxReceivers || Trimmed(text).empty())
            return false;
        std::vector<RZPerson> receivers;
        for (const std::u16string& name : names) {
            RZPerson person;
            if (!FindPerson(world, true, name, person))
                return false;
            receivers.push_back(person);
        }
        RZWorld::Note sent;
        sent.m_serial = NextNoteSerial(world);
        sent.m_sent = true;
        sent.m_read = true;
        sent.m_type = NoteTypeWord(RZNoteType::General);
        sent.m_unixMs = os::UnixMs();
        for (const RZPerson& r : receivers)
            sent.m_peers.push_back(r.m_loginId);
        sent.m_text = text;
        world.m_notes.push_back(sent);
        EnqueueRefresh(m_core, kRZRefreshNotes);
        RZPerson self;
        FindPerson(world, true, world.m_loginId, self);
        for (const RZPerson& r : receivers) {
            if (r.m_isSelf)
                Deliver(world, self, text, 0);
            else if (r.m_isFriend && IsShownOnlineStatus(r.m_status))
                Deliver(world, r, kNoteAnswerText, kNoteAnswerDelayMs);
        }
        return true;
    }

    // The receivers travel as one text, each name followed by ';'.
    bool SendNoteMsg(CRZSendNoteMsgFunc& request, RZWorld& world)
    {
        const CRZNoteInfoRecord& note = request.m_note;
        std::vector<std::u16string> names;
        for (const std::u16string& name : SplitWideString(note.m_receivers, u";"))
            names.push_back(name);
        return Send(world, names, WideText(note.m_noteText, std::size(note.m_noteText)));
    }

    bool SendNoteInfo(CRZSendNoteInfoFunc& request, RZWorld& world)
    {
        std::vector<std::u16string> names;
        for (const CRZUserRefRecord& r : request.m_note.m_receivers) {
            const std::u16string id = WideText(r.m_loginId, std::size(r.m_loginId));
            names.push_back(id.empty() ? WideText(r.m_nickname, std::size(r.m_nickname)) : id);
        }
        return Send(world, names, WideText(request.m_note.m_noteText, std::size(request.m_note.m_noteText)));
    }

    // Marking read, saving into the saved box or deleting one note of the account's box.
    bool ProcessNote(CRZProcessNoteFunc& request, RZWorld& world)
    {
        RZWorld::Note* note = FindNote(world, request.m_noteSerial);
        if (!note)
            return false;
        switch (request.m_operation) {
        case CRZProcessNoteFunc::kMarkRead: note->m_read = true; return true;
        case CRZProcessNoteFunc::kSave: note->m_saved = true; return true;
        case CRZProcessNoteFunc::kDelete:
            std::erase_if(world.m_notes, [&](const RZWorld::Note& n) { return n.m_serial == request.m_noteSerial; });
            return true;
        default: return false;
        }
    }

    static bool ValidReason(uint32_t reason, const char16_t* text, size_t capacity)
    {
        return std::find(std::begin(kReportReasons), std::end(kReportReasons), reason) != std::end(kReportReasons)
            && (reason != kReportOtherReason || !Trimmed(WideText(text, capacity)).empty());
    }

    // A report about a received note names it by its serial.
    bool AccuseNote(CRZSendAccuseNoteMsgFunc& request, RZWorld& world)
    {
        const CRZReportRecord& report = request.m_report;
        const RZWorld::Note* note = FindNote(world, report.m_noteSerial);
        if (!note || note->m_sent
            || !ValidReason(report.m_reasonCode, report.m_reasonText, std::size(report.m_reasonText)))
            return false;
        ++m_acceptedReports;
        return true;
    }

    // A report about a chat partner; the reporter is the account whatever the request names.
    bool Report(CRZSendReportMsgFunc& request, RZWorld&)
    {
        const CRZReportRecord& report = request.m_report;
        if (Trimmed(WideText(report.m_reportedName, std::size(report.m_reportedName))).empty()
            || !ValidReason(report.m_reasonCode, report.m_reasonText, std::size(report.m_reasonText)))
            return false;
        ++m_acceptedReports;
        return true;
    }

    bool GetRejectedUsers(CRZGetRejectedUserListFunc& request, RZWorld& world)
    {
        for (const RZWorld::RejectedUser& r : world.m_rejectedUsers)
            request.m_users.emplace_back(
                CRZUserRefRecord(r.m_gameCode, r.m_nickname.c_str(), r.m_loginId.c_str(), r.m_characterKey),
                r.m_memo.c_str());
        return true;
    }

    // A sender already on the list keeps one entry with the new memo.
    bool AppendRejectedUser(CRZAppendRejectedUserFunc& request, RZWorld& world)
    {
        const CRZUserRefRecord& user = request.m_record.m_user;
        const std::u16string nickname = Trimmed(WideText(user.m_nickname, std::size(user.m_nickname)));
        const std::u16string memo = WideText(request.m_record.m_memo, std::size(request.m_record.m_memo));
        if (nickname.empty())
            return false;
        auto it = FindRejected(world, request.m_record);
        if (it != world.m_rejectedUsers.end()) {
            it->m_memo = memo;
        } else {
            if (world.m_rejectedUsers.size() >= kMaxRejectedUsers)
                return false;
            world.m_rejectedUsers.push_back({ user.m_serial.GetLow(), user.m_serial.GetHigh(),
                WideText(user.m_loginId, std::size(user.m_loginId)), nickname, memo });
        }
        EnqueueRefresh(m_core, kRZRefreshFriendsAndRejected);
        return true;
    }

    bool RemoveRejectedUser(CRZRemoveRejectedUserFunc& request, RZWorld& world)
    {
        auto it = FindRejected(world, request.m_record);
        if (it == world.m_rejectedUsers.end())
            return false;
        world.m_rejectedUsers.erase(it);
        EnqueueRefresh(m_core, kRZRefreshFriendsAndRejected);
        return true;
    }

    size_t m_acceptedReports { 0 };
};

ZQ_CORE_ANSWER_FAMILY(RZNoteAnswers);

bool SendNoteToAccount(const std::u16string& senderLoginId, const std::u16string& text)
{
    auto* notes = CRZCoreStandIn::Get().FindFamily<RZNoteAnswers>();
    return notes && notes->SendNoteToAccount(senderLoginId, text);
}

size_t AcceptedReportCount()
{
    auto* notes = CRZCoreStandIn::Get().FindFamily<RZNoteAnswers>();
    return notes ? notes->AcceptedReports() : 0;
}

} // namespace zqcore
