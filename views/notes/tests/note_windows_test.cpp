// The received-note window end to end: the real main and note views on the headless
// display, the shell's frame threads and the stand-in core's demo world. Notes arrive
// from the core (or are opened as the main window opens them), and the window is driven
// with the mouse.
#include "client/client.h"
#include "core/note_controls.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/note_requests.h"
#include "shell/app_utilities.h"
#include "shell/frames.h"
#include "shell/message_box.h"
#include "shell/options.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/popup_menu.h"
#include "stream/system_time.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/main_commands.h"
#include "views/notes/note_view.h"
#include "views/notes/recv_note_pane.h"
#include "views/notes/tests/notes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace mainwindowtest;
using notestest::NotesFixture;

// What the note views were handed, from every note window's thread.
struct Handed {
    std::mutex lock;
    std::vector<std::string> lines;

    void Add(std::string line)
    {
        std::lock_guard hold(lock);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard hold(lock);
        return std::exchange(lines, {});
    }
};
Handed& TheHanded()
{
    static Handed handed;
    return handed;
}

// The real note view, telling what its frame handed it.
class RecordingNoteView final : public CRZNoteView {
public:
    void SetKind(int kind) override
    {
        TheHanded().Add("kind " + std::to_string(kind));
        CRZNoteView::SetKind(kind);
    }
    void SetReceiver(uint32_t gameCode, uint32_t characterKey) override
    {
        TheHanded().Add("receiver " + std::to_string(gameCode) + " " + std::to_string(characterKey));
        CRZNoteView::SetReceiver(gameCode, characterKey);
    }
    void SetText(const char16_t* text) override
    {
        TheHanded().Add("text " + os::Utf16ToUtf8(text ? text : u""));
        CRZNoteView::SetText(text);
    }
};

// The abuse report dialog: it reads what it was asked about and is cancelled.
std::optional<CRZAccuseRequestStrings> g_report;
std::mutex g_reportLock;
class ReportView final : public shelltest::StandIn<IRZExtraView> {
public:
    void SetRequest(RZExtraDialogRequest& request) override
    {
        m_kind = request.Kind();
        std::lock_guard hold(g_reportLock);
        if (const auto* report = request.As<RZAbuseReportRequest>(); report && report->reportKind == kRZReportNote)
            g_report = report->strings;
    }
    uint32_t GetKind() override { return m_kind; }

private:
    std::atomic<uint32_t> m_kind { 0 };
};

struct NoteLook {
    std::string caption;
    std::string frameCaption;
    std::string from;
    std::string to;
    std::string body;
    std::vector<std::string> shown; // the kind's bars and buttons that show
    int infoState { -1 };
};

class NoteWindowTest : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        CRZFrameViews::Register<IRZNoteView>([] { return std::make_unique<RecordingNoteView>(); });
        CRZFrameViews::Register<IRZExtraView>([] { return std::make_unique<ReportView>(); });
        shelltest::Hooks()[RZViewKind::kExtra].onCreate
            = [](os::WindowId view) { os::Post(os::GetParent(view), os::kMsgClose, kMessageBoxAnswerCancel); };
        TheHanded().Take();
        std::lock_guard hold(g_reportLock);
        g_report.reset();
    }

    // The open received-note windows' views.
    std::vector<CRZNoteView*> NoteViews()
    {
        std::vector<CRZNoteView*> views;
        for (CRZFrame* frame : Manager().FramesOf(kNoteFrames))
            if (auto* view = dynamic_cast<CRZNoteView*>(static_cast<CRZNoteFrame*>(frame)->GetView()))
                if (view->GetKind() == CRZNoteView::kReceived)
                    views.push_back(view);
        return views;
    }
    // Waits for the one received-note window, its fade-in done.
    CRZNoteView* WaitForNote()
    {
        return WaitFor<CRZNoteView>([this] {
            std::vector<CRZNoteView*> views = NoteViews();
            return views.size() == 1 ? views.front() : nullptr;
        });
    }
    void OnNote(CRZNoteView* view, const std::function<void(CRZRecvNotePane&)>& work)
    {
        ASSERT_TRUE(os::RunOnOwnerThread(view->GetHandle(), [&] {
            if (CRZRecvNotePane* pane = view->GetRecvPane())
                work(*pane);
        }));
    }
    void Click(CRZNoteView* view, const char16_t* name)
    {
        ClickOn(
            view->GetHandle(),
            [view, name]() -> CSkinCtrl* {
                CRZRecvNotePane* pane = view->GetRecvPane();
                return pane ? pane->FindChild(name) : nullptr;
            },
            os::Utf16ToUtf8(name));
    }
    NoteLook LookOf(CRZNoteView* view)
    {
        NoteLook look;
        OnNote(view, [&](CRZRecvNotePane& pane) {
            look.caption = TextOf(&pane, u"txt_caption");
            look.from = TextOf(&pane, u"txt_fromid");
            look.to = TextOf(&pane, u"txt_toid");
            auto* body = pane.FindChild<CRZNoteWebBrowserCtrl>(u"note_webbrowser");
            CRZHtmlDocument* page = body ? body->GetDocument() : nullptr;
            if (const CRZHtmlDocument::Table* table = page ? page->FindTable(u"tbl") : nullptr)
                for (const auto& row : table->rows)
                    for (const auto& cell : row.cells)
                        look.body += os::Utf16ToUtf8(CRZHtmlDocument::VisibleText(cell.innerHtml));
            for (const char16_t* name :
                { u"img_textbar_fromid1", u"img_textbar_fromid2", u"img_textbar_fromid3", u"btn_info", u"btn_noteblock",
                    u"btn_accuse", u"btn_replynote", u"btn_punishment", u"btn_guildhome1", u"btn_guildhome2" })
                if (Shown(&pane, name))
                    look.shown.push_back(os::Utf16ToUtf8(name));
            if (auto* info = pane.FindChild<CSkinButtonCtrl>(u"btn_info"))
                look.infoState = info->GetState();
        });
        const os::WindowId frame = os::GetParent(view->GetHandle());
        look.frameCaption = os::Utf16ToUtf8(os::GetCaption(frame));
        return look;
    }
    // A note of the demo world as the core lists it.
    std::optional<CRZNoteInfo2Record> WorldNote(uint32_t serial)
    {
        std::vector<CRZNoteInfo2Record> notes;
        std::optional<CRZNoteInfo2Record> found;
        OnMain([&] {
            for (uint32_t box : { kRZNoteBoxReceivedAndSent, kRZNoteBoxSaved }) {
                notes.clear();
                CRZClient::GetInstance().GetNoteBox2(box, static_cast<uint32_t>(-1), notes);
                for (const CRZNoteInfo2Record& note : notes)
                    if (note.m_noteSerial == serial)
                        found = note;
            }
        });
        return found;
    }
    void OpenReceived(const CRZNoteInfo2Record& note)
    {
        OnMain([&] { Manager().OpenRecvNote(note, 0); });
        Settle();
    }
    void CloseNote(CRZNoteView* view)
    {
        os::Post(os::GetParent(view->GetHandle()), os::kMsgClose);
        Settle();
    }
    bool NoNoteOpen()
    {
        return Eventually([this] { return NoteViews().empty(); });
    }
};

TEST_F(NoteWindowTest, AnArrivingNoteOpensShowsItsNoteAndIsMarkedRead)
{
    LogIn();
    SetOptionFlag(notestest::kOptionOpenNoteOnArrival, 1);
    ASSERT_TRUE(zqcore::SendNoteToAccount(u"haneul", u"안녕 <데모>!\n내일 봐 & 잘 자"));
    CRZNoteView* view = WaitForNote();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TheHanded().Take(), (std::vector<std::string> { "kind 1" }));

    const NoteLook look = LookOf(view);
    EXPECT_EQ(look.caption, "받은 쪽지") << "a general note's caption, not its type's name";
    EXPECT_EQ(look.frameCaption, "받은 쪽지");
    CRZNoteInfo2Record note;
    OnNote(view, [&](CRZRecvNotePane& pane) { note = pane.GetNote(); });
    EXPECT_EQ(look.from, os::Utf16ToUtf8(FormatNoteSender(note)));
    // The core stamps the note in UTC; the window shows it on the user's clock (UTC+9 here).
    ASSERT_EQ(m_clock.LocalOffsetMinutes(0), 9 * 60);
    const os::CalendarTime t = os::ToCalendar(os::FromCalendar(ToCalendarTime(note.m_noteTime)).value_or(0), 9 * 60);
    EXPECT_EQ(look.to,
        os::Utf16ToUtf8(FormatReceiverList(note)
            + os::Format(u" (%02d-%02d %02d:%02d:%02d)", t.month, t.day, t.hour, t.minute, t.second)));
    // The text is escaped for the page and shows as it was written.
    EXPECT_EQ(look.body, "안녕 <데모>!\n내일 봐 & 잘 자");
    EXPECT_EQ(look.shown,
        (std::vector<std::string> {
            "img_textbar_fromid1", "btn_info", "btn_noteblock", "btn_accuse", "btn_replynote" }));

    // Shown means read: the core has it so.
    const std::optional<CRZNoteInfo2Record> stored = WorldNote(note.m_noteSerial);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->m_read, 1u);

    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "recvnote_window.png"));

    // Reply: a new note from the identity the note came to, to its sender; this window
    // closes.
    Click(view, u"btn_replynote");
    m_display.AdvanceTime(500);
    Settle();
    const CRZUserRefRecord& me = GetNoteFirstEntry(note);
    EXPECT_EQ(TheHanded().Take(),
        (std::vector<std::string> { "kind 3",
            "receiver " + std::to_string(me.m_serial.GetLow()) + " " + std::to_string(me.m_serial.GetHigh()),
            "text 하늘@젤보" }));
    EXPECT_TRUE(NoNoteOpen()) << "the received note closed after the reply was asked for";
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
}

TEST_F(NoteWindowTest, SaveDeleteForwardAndCloseActOnTheCoresNote)
{
    LogIn();
    // Save: the note moves to the saved box, and the window closes.
    OpenReceived(*WorldNote(3));
    CRZNoteView* view = WaitForNote();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_savenote");
    EXPECT_TRUE(NoNoteOpen());
    RZWorld world = zqcore::GetWorld();
    const auto inWorld = [&world](uint32_t serial) {
        return std::find_if(world.m_notes.begin(), world.m_notes.end(),
            [serial](const RZWorld::Note& n) { return n.m_serial == serial; });
    };
    ASSERT_NE(inWorld(3), world.m_notes.end());
    EXPECT_TRUE(inWorld(3)->m_saved);
    EXPECT_TRUE(inWorld(3)->m_read);

    // Forward: the forward window is asked for with the note; this one stays.
    OpenReceived(*WorldNote(4));
    view = WaitForNote();
    ASSERT_NE(view, nullptr);
    TheHanded().Take();
    Click(view, u"btn_forwardnote");
    m_display.AdvanceTime(500);
    Settle();
    EXPECT_EQ(TheHanded().Take(), (std::vector<std::string> { "kind 4" }));
    EXPECT_EQ(NoteViews().size(), 1u);
    // The forward window goes again; it would stand over this one.
    for (CRZFrame* frame : Manager().FramesOf(kNoteFrames))
        if (auto* other = dynamic_cast<CRZNoteView*>(static_cast<CRZNoteFrame*>(frame)->GetView());
            other && other->GetKind() != CRZNoteView::kReceived)
            os::Post(frame->GetHandle(), os::kMsgClose);
    EXPECT_TRUE(Eventually([this] { return Manager().FramesOf(kNoteFrames).size() == 1; }));

    // Delete: gone from the core, and the window with it.
    Click(view, u"btn_deletenote");
    EXPECT_TRUE(NoNoteOpen());
    world = zqcore::GetWorld();
    EXPECT_EQ(inWorld(4), world.m_notes.end());

    // Escape closes a note window.
    OpenReceived(*WorldNote(1));
    view = WaitForNote();
    ASSERT_NE(view, nullptr);
    // (on the view, whose pane has the keys)
    os::Post(view->GetHandle(), os::kMsgKeyDown, os::kVkEscape, 1);
    m_display.AdvanceTime(100);
    Settle();
    EXPECT_TRUE(NoNoteOpen()) << "Escape closed the window";
}

TEST_F(NoteWindowTest, BlockingTheSenderAsksFirstAndReportingOnesOwnNoteIsRefused)
{
    LogIn();
    OpenReceived(*WorldNote(3)); // from jiwoo
    CRZNoteView* view = WaitForNote();
    ASSERT_NE(view, nullptr);
    const auto refused = [] {
        const std::vector<RZWorld::RejectedUser> users = zqcore::GetWorld().m_rejectedUsers;
        std::vector<std::string> names;
        for (const auto& user : users)
            names.push_back(os::Utf16ToUtf8(user.m_nickname));
        return names;
    };
    const std::vector<std::string> before = refused();

    Click(view, u"btn_noteblock");
    const std::string question = AnswerBox(kMessageBoxAnswerCancel);
    EXPECT_NE(question.find("지우@"), std::string::npos) << question;
    EXPECT_NE(question.find("차단하시겠습니까?"), std::string::npos) << question;
    EXPECT_EQ(refused(), before) << "no block without OK";
    Click(view, u"btn_noteblock");
    EXPECT_EQ(AnswerBox(kMessageBoxAnswerOk), question);
    std::vector<std::string> after = before;
    after.push_back("지우");
    EXPECT_TRUE(Eventually([&] { return refused() == after; }));
    EXPECT_EQ(NoteViews().size(), 1u) << "blocking keeps the window";

    // A report names the note, its sender and the receiving identity.
    Click(view, u"btn_accuse");
    EXPECT_TRUE(Eventually([] {
        std::lock_guard hold(g_reportLock);
        return g_report.has_value();
    }));
    {
        std::lock_guard hold(g_reportLock);
        ASSERT_TRUE(g_report.has_value());
        EXPECT_EQ(g_report->reporterId, u"demo");
        EXPECT_EQ(g_report->reporterName, u"데모");
        EXPECT_EQ(g_report->reportedId, u"jiwoo");
        EXPECT_EQ(g_report->reportedName, u"지우");
        EXPECT_EQ(g_report->evidence, u"주말에 길드 모임 있어요. 시간 되면 들어와요~");
        EXPECT_EQ(g_report->gameCode, kRZHomePortalGameCode);
        EXPECT_EQ(g_report->serial, 3u);
        g_report.reset();
    }
    CloseNote(view);

    // A note whose sender is the receiving identity itself cannot be reported.
    CRZNoteInfo2Record own = *WorldNote(1);
    own.m_sender = GetNoteFirstEntry(own);
    OpenReceived(own);
    view = WaitForNote();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_accuse");
    EXPECT_EQ(AnswerBox(kMessageBoxAnswerOk), "자기 자신은 신고할 수 없습니다.");
    std::lock_guard hold(g_reportLock);
    EXPECT_FALSE(g_report.has_value()) << "no report dialog";
}

TEST_F(NoteWindowTest, EachKindOfNoteShowsItsBarAndButtons)
{
    LogIn();
    const struct {
        uint32_t type;
        uint32_t subType;
        const char* caption;
        std::vector<std::string> shown;
    } cases[] = {
        { 4, 0, "길드 단체 쪽지", { "img_textbar_fromid3", "btn_accuse", "btn_guildhome1" } },
        { 6, 0, "운영자 경고 쪽지", { "img_textbar_fromid2", "btn_punishment" } },
        { 7, 1, "길드 단체 쪽지", { "img_textbar_fromid3", "btn_accuse", "btn_guildhome1" } },
        { 7, 2, "길드 알림", { "img_textbar_fromid2", "btn_guildhome2" } },
        { 7, 5, "길드전 초대", {} },
        { 7, 9, "", { "img_textbar_fromid2" } },
        { 8, 0, "운영자 알림 쪽지", { "img_textbar_fromid2" } },
        { 3, 0, "", {} },
    };
    CRZNoteInfo2Record note = *WorldNote(1);
    for (const auto& c : cases) {
        note.m_type = c.type;
        note.m_subType = c.subType;
        OpenReceived(note);
        CRZNoteView* view = WaitForNote();
        ASSERT_NE(view, nullptr) << c.type << "/" << c.subType;
        const NoteLook look = LookOf(view);
        EXPECT_EQ(look.caption, c.caption) << c.type << "/" << c.subType;
        EXPECT_EQ(look.shown, c.shown) << c.type << "/" << c.subType;
        // Without a bar the sender line is as wide as its text and a pixel.
        if (c.shown.empty() || c.shown.front().rfind("img_", 0) != 0) {
            OnNote(view, [&](CRZRecvNotePane& pane) {
                auto* from = pane.FindChild<CSkinTextCtrl>(u"txt_fromid");
                int32_t width = 0;
                int32_t height = 0;
                from->MeasureText(width, height, 0);
                EXPECT_EQ(from->GetRect().width, width + 2) << "left to left + width + 1, both included";
            });
        }
        CloseNote(view);
    }

    // A general note's sender menu button is disabled (and deaf) where the sender's game
    // has no member pages.
    for (const uint32_t game : { kRZHomePortalGameCode, 0x17001u }) {
        note.m_type = 1;
        note.m_sender.m_serial = CRZSerial64(0, game);
        OpenReceived(note);
        CRZNoteView* view = WaitForNote();
        ASSERT_NE(view, nullptr);
        const bool hasInfo = CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(game);
        EXPECT_EQ(LookOf(view).infoState, hasInfo ? CSkinButtonCtrl::kNormal : CSkinButtonCtrl::kDisabled) << game;
        CloseNote(view);
    }
    EXPECT_FALSE(CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(0x17001));
}

TEST_F(NoteWindowTest, TheSendersMenuFollowsFriendshipAndStatus)
{
    LogIn();
    const auto menuOf = [this](const CRZNoteInfo2Record& note) {
        OpenReceived(note);
        CRZNoteView* view = WaitForNote();
        std::vector<std::string> rows;
        if (!view)
            return rows;
        OnNote(view, [&](CRZRecvNotePane& pane) {
            CSkinPopupMenu menu;
            pane.OnMenuPopup(kNoteSenderMenu, &menu);
            for (CSkinMenuItemCtrl* row : menu.Items())
                rows.push_back(row->GetKind() == CSkinMenuItemCtrl::kSeparator
                        ? "-"
                        : std::to_string(row->GetId()) + (row->IsDisabled() ? " off" : " on"));
        });
        CloseNote(view);
        return rows;
    };
    // From an online friend while the user is online: chat offered, no friend to add.
    const CRZNoteInfo2Record fromFriend = *WorldNote(1); // haneul, online
    EXPECT_EQ(menuOf(fromFriend),
        (std::vector<std::string> { std::string("136 ")
                + (CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(kRZHomePortalGameCode) ? "on" : "off"),
            "-", "137 on", "138 on", "-", "139 off" }));
    // From someone who is no friend: no chat, but adding him.
    CRZNoteInfo2Record fromStranger = fromFriend;
    fromStranger.m_sender = CRZUserRefRecord(kRZHomePortalGameCode, u"유나", u"yuna", 0);
    const std::vector<std::string> stranger = menuOf(fromStranger);
    ASSERT_EQ(stranger.size(), 6u);
    EXPECT_EQ(stranger[3], "138 off");
    EXPECT_EQ(stranger[5], "139 on");
    // From an offline friend: no chat.
    ASSERT_TRUE(zqcore::SetFriendStatus(u"haneul", 13));
    m_display.AdvanceTime(100);
    Settle();
    EXPECT_EQ(menuOf(fromFriend)[3], "138 off");
}

} // namespace
