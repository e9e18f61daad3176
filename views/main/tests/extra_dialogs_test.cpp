// The small dialogs end to end: the real views on the headless display and the stand-in
// core's demo world. The openers open them, the user types and clicks, and the core
// receives the request; a refused entry keeps the dialog open.
#include "core/note_controls.h"
#include "os/gfx/graphics.h"
#include "os/sync/thread.h"
#include "os/ui/input.h"
#include "platform/system_info.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/note_requests.h"
#include "protocol/user_info_requests.h"
#include "shell/shell_services.h"
#include "skin/controls/button_ctrl.h"
#include "skin/popup_menu_view.h"
#include "views/main/extra_panes.h"
#include "views/main/extra_view.h"
#include "views/main/tests/main_window_fixture.h"

#include <atomic>
#include <filesystem>

// The about box shows the version of the program it runs in: this test's.
ZQ_FILE_VERSION(3, 1, 4, 15);

namespace {

using namespace mainwindowtest;

// A blocking opener run on a thread of its own, as a window's thread would wait in it.
// Should a test stop while it waits, the dialogs are closed until it has returned.
class Opener {
public:
    explicit Opener(std::function<int32_t()> open, std::function<void()> unblock)
        : m_unblock(std::move(unblock))
    {
        EXPECT_TRUE(m_thread.Start([this, open = std::move(open)] {
            m_result = open();
            m_done = true;
            return 0;
        }));
    }
    ~Opener()
    {
        while (!Done())
            m_unblock();
        m_thread.Join();
    }
    bool Done() const { return m_done.load(); }
    int32_t Result()
    {
        m_thread.Join();
        return m_result.load();
    }

private:
    std::function<void()> m_unblock;
    os::Thread m_thread;
    std::atomic<int32_t> m_result { 0 };
    std::atomic<bool> m_done { false };
};

class ExtraDialogTest : public MainWindowTest {
protected:
    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        ASSERT_TRUE(zqcore::IsMessengerOnline());
        SettleWithCore();
    }
    void SettleWithCore()
    {
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    os::WindowId MainWindowId() { return MainWindow(); }
    Opener Open(std::function<int32_t()> open)
    {
        return Opener(std::move(open), [this] {
            for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames))
                os::Post(frame->GetHandle(), os::kMsgClose);
            for (CRZFrame* frame : Manager().FramesOf(kExtraFrames))
                os::Post(frame->GetHandle(), os::kMsgClose);
            m_display.AdvanceTime(50);
            Settle();
        });
    }

    // The open dialog of that kind once its pane is up (its fade-in over); null when none
    // comes.
    CRZExtraFrame* Dialog(uint32_t kind)
    {
        CRZExtraFrame* found = nullptr;
        const bool built = AdvanceUntil(
            [&] {
                for (CRZFrame* frame : Manager().FramesOf(kExtraFrames)) {
                    auto* extra = static_cast<CRZExtraFrame*>(frame);
                    bool ours = false;
                    os::RunOnOwnerThread(frame->GetHandle(), [&] {
                        auto* view = dynamic_cast<CRZExtraView*>(extra->GetView());
                        ours = view && view->GetKind() == kind && view->GetPane();
                    });
                    if (ours)
                        found = extra;
                }
                return found != nullptr;
            },
            3'000);
        if (!built)
            return nullptr;
        m_display.AdvanceTime(300);
        Settle();
        return found;
    }
    // Whether a dialog is still listed once closing ones had time to end their threads.
    bool AnyDialog()
    {
        return !AdvanceUntil([&] { return Manager().FramesOf(kExtraFrames).empty(); }, 2'000);
    }

    // Runs on the dialog's thread with its view and pane.
    void OnDialog(CRZExtraFrame* frame, const std::function<void(CRZExtraView&, CSkinPane&)>& work)
    {
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(os::RunOnOwnerThread(frame->GetHandle(), [&] {
            auto* view = dynamic_cast<CRZExtraView*>(frame->GetView());
            work(*view, *view->GetPane());
        }));
    }
    std::string Text(CRZExtraFrame* frame, const char16_t* path)
    {
        std::string text;
        OnDialog(frame, [&](CRZExtraView&, CSkinPane& pane) { text = TextOf(&pane, path); });
        return text;
    }
    std::string EditText(CRZExtraFrame* frame, const char16_t* name)
    {
        std::string text;
        OnDialog(frame, [&](CRZExtraView&, CSkinPane& pane) {
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(Find(pane, name)))
                text = os::Utf16ToUtf8(edit->GetText());
        });
        return text;
    }
    bool IsShown(CRZExtraFrame* frame, const char16_t* path)
    {
        bool shown = false;
        OnDialog(frame, [&](CRZExtraView&, CSkinPane& pane) {
            CSkinCtrl* control = Find(pane, path);
            shown = control && (control->GetFlags() & kSkinVisible);
        });
        return shown;
    }
    static CSkinCtrl* Find(CSkinCtrl& root, std::u16string_view path)
    {
        CSkinCtrl* at = &root;
        while (at && !path.empty()) {
            const size_t dot = std::min(path.find(u'.'), path.size());
            at = at->FindChild(path.substr(0, dot));
            path.remove_prefix(std::min(dot + 1, path.size()));
        }
        return at;
    }

    // What a user does: clicks a control of the dialog, types into the focused field.
    void Click(CRZExtraFrame* frame, const char16_t* path)
    {
        os::Point at {};
        OnDialog(frame, [&](CRZExtraView& view, CSkinPane& pane) {
            CSkinCtrl* control = Find(pane, path);
            ASSERT_NE(control, nullptr) << os::Utf16ToUtf8(path);
            const CSkinRect r = control->GetRect();
            at = os::ClientToScreen(view.GetHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
        });
        m_display.Click(at);
        Settle();
    }
    void TypeInto(CRZExtraFrame* frame, const char16_t* path, std::u16string_view text)
    {
        Click(frame, path);
        // What was there goes first.
        OnDialog(frame, [&](CRZExtraView&, CSkinPane& pane) {
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(Find(pane, path)))
                edit->SelectAll();
        });
        m_display.Type(text);
        Settle();
    }
    // A key as a keyboard gives it: Enter and BackSpace also type their characters.
    void Press(uint32_t key)
    {
        m_display.KeyDown(key);
        if (key == os::kVkReturn)
            m_display.Type(u"\r");
        else if (key == os::kVkBack)
            m_display.Type(u"\b");
        m_display.KeyUp(key);
        Settle();
    }

    // The dialog as the user sees it, for review.
    void SaveLook(CRZExtraFrame* frame, const std::string& name)
    {
        OnDialog(frame, [&](CRZExtraView&, CSkinPane& pane) {
            const std::unique_ptr<os::Bitmap> look = pane.CreateDragImage();
            constexpr int kPad = 24;
            os::Bitmap shot(look->Width() + 2 * kPad, look->Height() + 2 * kPad);
            {
                os::Graphics graphics(shot);
                graphics.Clear(0xFFDFE4EA);
                graphics.DrawImage(*look, kPad, kPad);
            }
            const std::filesystem::path folder = zqtest::BuildDir() / "skin_snapshots";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(shot.SavePng(folder / ("extra_" + name + ".png")));
        });
    }

    size_t RequestCount(uint32_t code)
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == code ? 1 : 0;
        return count;
    }
    template <class Request> std::unique_ptr<Request> Last()
    {
        std::unique_ptr<CRZFunc> request = zqcore::LastRequest(Request::kCode);
        return std::unique_ptr<Request>(dynamic_cast<Request*>(request.release()));
    }
    // The abuse report of that kind, asked from a thread of its own: 1 once sent, -1 not.
    Opener OpenReport(uint32_t kind, const CRZAccuseRequestStrings& strings)
    {
        return Open([this, kind, strings] { return Manager().AskAbuseReport(kind, strings, MainWindowId()) ? 1 : -1; });
    }
    // Waits until the opener's dialog is gone and it has returned.
    int32_t Finish(Opener& opener)
    {
        EXPECT_TRUE(AdvanceUntil([&] { return opener.Done(); }, 5'000));
        SettleWithCore();
        return opener.Done() ? opener.Result() : 0;
    }
};

std::u16string Wide(const char16_t* text, size_t capacity)
{
    return std::u16string(text, std::find(text, text + capacity, u'\0'));
}

TEST_F(ExtraDialogTest, AddingAFriendSendsTheTypedIdAndMessageForTheGameKey)
{
    LogIn();
    const size_t before = RequestCount(CRZRequestNewFriendFunc::kCode);
    Opener opener = Open([&] { return Manager().AskAddFriend(kRZHomePortalGameCode, 1, MainWindowId(), nullptr); });
    CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDFRIEND);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(os::Utf16ToUtf8(os::GetCaption(dialog->GetHandle())), "친구 추가 요청");
    EXPECT_EQ(Text(dialog, u"txt_toid"), "젤보 닉네임") << "the game's id label";
    EXPECT_FALSE(IsShown(dialog, u"txt_servername")) << "the portal has no servers";
    EXPECT_FALSE(IsShown(dialog, u"btn_down_servername"));

    TypeInto(dialog, u"edit_toid", u"yuna");
    TypeInto(dialog, u"edit_msg", u"같이 게임해요");
    SaveLook(dialog, "addfriend");
    Click(dialog, u"btn_ok");
    EXPECT_EQ(Finish(opener), 1);
    EXPECT_FALSE(AnyDialog());
    ASSERT_EQ(RequestCount(CRZRequestNewFriendFunc::kCode), before + 1);
    const auto request = Last<CRZRequestNewFriendFunc>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(Wide(request->m_record.m_loginId, 32), u"yuna");
    EXPECT_EQ(Wide(request->m_record.m_message, 256), u"같이 게임해요");
    EXPECT_EQ(request->m_record.m_requestWord2, kRZHomePortalGameCode);
    EXPECT_EQ(request->m_record.m_gameCode, 1u);
}

// A game with servers: the server of the user's character comes first, the list offers
// the others, and the id goes out behind the chosen server's name.
TEST_F(ExtraDialogTest, AGameWithServersSendsTheIdBehindTheChosenServer)
{
    LogIn();
    constexpr uint32_t kLegend = 0x1200B;
    Opener opener = Open([&] { return Manager().AskAddFriend(kLegend, 2, MainWindowId(), nullptr); });
    CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDFRIEND);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, u"txt_servername"), "[백호]") << "the server of the character 백호궁수";

    Click(dialog, u"btn_down_servername");
    m_display.AdvanceTime(500); // the list fades in
    Settle();
    CRZPopupMenuFrame* menu = CRZShellServices::GetInstance().GetPopupMenuFrame(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(os::IsWindowVisible(menu->GetHandle())) << "the server list opened";
    os::Point row {};
    std::vector<std::string> names;
    os::RunOnOwnerThread(menu->GetHandle(), [&] {
        CSkinPopupMenu* shown = menu->GetView()->PaneFor(CRZAddFriendPane::kServerMenuId);
        for (CSkinMenuItemCtrl* item : shown->Items())
            names.push_back(os::Utf16ToUtf8(item->GetText()));
        const CSkinRect r = shown->Items().front()->GetRect();
        row = os::ClientToScreen(menu->GetHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
    });
    EXPECT_EQ(names, (std::vector<std::string> { "청룡", "백호" }));
    m_display.Click(row);
    Settle();
    EXPECT_EQ(Text(dialog, u"txt_servername"), "[청룡]");

    TypeInto(dialog, u"edit_toid", u"junho");
    SaveLook(dialog, "addfriend_servers");
    Press(os::kVkReturn);
    EXPECT_EQ(Finish(opener), 1);
    const auto request = Last<CRZRequestNewFriendFunc>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(Wide(request->m_record.m_loginId, 32), u"[청룡]junho");
}

// The operators' games refuse an operator's id: the box tells so and the dialog stays
// for another id. A preset id shows without its server.
TEST_F(ExtraDialogTest, AnOperatorsIdIsRefusedAndTheDialogStays)
{
    LogIn();
    constexpr uint32_t kRacing = 0x17005;
    const size_t before = RequestCount(CRZRequestNewFriendFunc::kCode);
    Opener opener = Open([&] { return Manager().AskAddFriend(kRacing, 1, MainWindowId(), u"[해오름]운영자"); });
    CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDFRIEND);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(EditText(dialog, u"edit_toid"), "운영자") << "shown without its server";
    EXPECT_EQ(Text(dialog, u"txt_servername"), "[해오름]");

    Click(dialog, u"btn_ok");
    EXPECT_EQ(AnswerBox(), "입력할 수 없는 아이디 입니다.");
    EXPECT_NE(Dialog(RZEXTRA_ADDFRIEND), nullptr) << "the dialog stays";
    EXPECT_EQ(RequestCount(CRZRequestNewFriendFunc::kCode), before);

    TypeInto(dialog, u"edit_toid", u"yuna");
    Click(dialog, u"btn_ok");
    EXPECT_EQ(Finish(opener), 1);
    const auto request = Last<CRZRequestNewFriendFunc>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(Wide(request->m_record.m_loginId, 32), u"[해오름]yuna");
}

// A blank group name is refused and the dialog stays; a good one is sent trimmed. The
// rename starts from the group's current name.
TEST_F(ExtraDialogTest, GroupNamesAreTrimmedAndABlankOneIsRefused)
{
    LogIn();
    const size_t added = RequestCount(CRZAddCategoryFunc::kCode);
    {
        Opener opener = Open([&] { return Manager().AskAddGroup(kRZHomePortalGameCode, 1, MainWindowId()); });
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDGROUP);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(os::GetCaption(dialog->GetHandle())), "그룹 추가");
        TypeInto(dialog, u"edit_group", u"   ");
        Click(dialog, u"btn_ok");
        EXPECT_EQ(AnswerBox(), "잘못된 그룹이름 입니다.");
        EXPECT_NE(Dialog(RZEXTRA_ADDGROUP), nullptr) << "the dialog stays";
        EXPECT_EQ(RequestCount(CRZAddCategoryFunc::kCode), added);

        TypeInto(dialog, u"edit_group", u"  길드 친구 ");
        SaveLook(dialog, "addgroup");
        Press(os::kVkReturn);
        EXPECT_EQ(Finish(opener), 1);
        const auto request = Last<CRZAddCategoryFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(Wide(request->m_name, 32), u"길드 친구");
    }
    {
        Opener opener = Open([&] { return Manager().AskRenameGroup(2, MainWindowId()); });
        CRZExtraFrame* dialog = Dialog(RZEXTRA_RENAMEGROUP);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(EditText(dialog, u"edit_group"), "게임 친구") << "the group's current name";
        TypeInto(dialog, u"edit_group", u"동료");
        SaveLook(dialog, "editgroup");
        Press(os::kVkReturn); // Enter renames, as OK does
        EXPECT_EQ(Finish(opener), 1);
        const auto request = Last<CRZChangeCategoryNameFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->m_category, 2u);
        EXPECT_EQ(Wide(request->m_name, 32), u"동료");
    }
}

// What is typed belongs in the dialog's field: a click on the field's label, on the
// dialog's title or on its icon leaves the keyboard there, so the name typed after it is
// the group's.
TEST_F(ExtraDialogTest, AClickBesideTheFieldLeavesTheTypingInIt)
{
    LogIn();
    for (const char16_t* beside : { u"txt_group", u"txt_title", u"img_icon" }) {
        SCOPED_TRACE(os::Utf16ToUtf8(beside));
        Opener opener = Open([&] { return Manager().AskAddGroup(kRZHomePortalGameCode, 1, MainWindowId()); });
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDGROUP);
        ASSERT_NE(dialog, nullptr);
        Click(dialog, beside);
        m_display.Type(u"주말");
        Click(dialog, beside);
        m_display.Type(u" 파티");
        Settle();
        EXPECT_EQ(EditText(dialog, u"edit_group"), "주말 파티");
        Press(os::kVkReturn);
        EXPECT_EQ(Finish(opener), 1) << "added, not refused as blank";
        const auto request = Last<CRZAddCategoryFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(Wide(request->m_name, 32), u"주말 파티");
    }
}

// An id the core refuses (nobody has it, or he is in the list already) is told in the
// core's box, and the dialog stays with the id as typed, to be put right; the right id
// then goes out.
TEST_F(ExtraDialogTest, ARefusedIdKeepsTheDialogWithWhatWasTyped)
{
    LogIn();
    struct Case {
        const char16_t* id;
        const char* told;
    };
    for (const Case& c : { Case { u"yunaa", "존재하지 않는 아이디입니다.\n아이디를 확인해 주세요." },
             Case { u"haneul", "이미 친구 목록에 있는 아이디입니다." } }) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.id));
        Opener opener = Open([&] { return Manager().AskAddFriend(kRZHomePortalGameCode, 1, MainWindowId(), nullptr); });
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ADDFRIEND);
        ASSERT_NE(dialog, nullptr);
        TypeInto(dialog, u"edit_toid", c.id);
        TypeInto(dialog, u"edit_msg", u"같이 해요");
        Click(dialog, u"btn_ok");
        SettleWithCore();
        EXPECT_EQ(AnswerBox(), c.told);
        ASSERT_EQ(Dialog(RZEXTRA_ADDFRIEND), dialog) << "the dialog stays";
        EXPECT_TRUE(AdvanceUntil([&] { return os::GetForegroundWindow() == dialog->GetHandle(); }, 0))
            << "in front again, with the keys";
        EXPECT_EQ(EditText(dialog, u"edit_toid"), os::Utf16ToUtf8(c.id));
        EXPECT_EQ(EditText(dialog, u"edit_msg"), "같이 해요");

        if (c.id == std::u16string_view(u"haneul")) {
            const size_t asked = RequestCount(CRZRequestNewFriendFunc::kCode);
            Click(dialog, u"btn_cancel");
            Finish(opener);
            EXPECT_FALSE(AnyDialog()) << "cancelled";
            EXPECT_EQ(RequestCount(CRZRequestNewFriendFunc::kCode), asked);
            continue;
        }
        // The typo put right where it stands: the field kept the keys.
        Press(os::kVkBack);
        EXPECT_EQ(EditText(dialog, u"edit_toid"), "yuna");
        Press(os::kVkReturn);
        EXPECT_EQ(Finish(opener), 1);
        const auto request = Last<CRZRequestNewFriendFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(Wide(request->m_record.m_loginId, 32), u"yuna");
        EXPECT_EQ(Wide(request->m_record.m_message, 256), u"같이 해요");
    }
}

// A friend request that arrives opens its dialog; accept answers 1, reject 2.
TEST_F(ExtraDialogTest, AFriendRequestIsAcceptedOrRejected)
{
    LogIn();
    struct Case {
        const char16_t* asker;
        const char16_t* button;
        uint32_t answer;
    };
    for (const Case& c : { Case { u"yuna", u"btn_accept", 1 }, Case { u"junho", u"btn_reject", 2 } }) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.button));
        const uint32_t id = zqcore::AskFriendship(c.asker, u"친구해요!");
        ASSERT_NE(id, 0u);
        SettleWithCore();
        CRZExtraFrame* dialog = Dialog(RZEXTRA_FRIENDREQUEST);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(os::GetCaption(dialog->GetHandle())), "친구 등록 요청");
        EXPECT_EQ(Text(dialog, u"txt_fromid"), os::Utf16ToUtf8(c.asker) + "@젤보");
        EXPECT_EQ(Text(dialog, u"txt_msg"), "친구해요!");
        if (c.answer == 1)
            SaveLook(dialog, "confirmfriend");
        Click(dialog, c.button);
        SettleWithCore();
        EXPECT_FALSE(AnyDialog());
        const auto request = Last<CRZConfirmNewFriendFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->m_requestId, id);
        EXPECT_EQ(request->m_answer, c.answer);
    }
}

CRZAccuseRequestStrings ReportOf(uint32_t serial)
{
    CRZAccuseRequestStrings strings;
    strings.reporterId = u"demo";
    strings.reporterName = u"데모";
    strings.reportedId = u"sora";
    strings.reportedName = u"소라";
    strings.evidence = u"소라: 광고 링크";
    strings.gameCode = kRZHomePortalGameCode;
    strings.serial = serial;
    return strings;
}

// A chat report: the "other" reason needs a text, then the report goes out and its
// receipt is told; a note report goes out at once with the note's serial.
TEST_F(ExtraDialogTest, AbuseReportsNeedATextForAnOtherReason)
{
    LogIn();
    {
        const CRZAccuseRequestStrings strings = ReportOf(0);
        Opener opener = OpenReport(kRZReportChat, strings);
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ABUSEREPORT);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(os::GetCaption(dialog->GetHandle())), "신고 하기");
        EXPECT_EQ(Text(dialog, u"txt_help"), "불건전 대화를 신고합니다.");
        EXPECT_EQ(Text(dialog, u"txt_evidence"), "대화 내용이 첨부됩니다..");
        EXPECT_EQ(Text(dialog, u"txt_accuser"), "demo@젤보");
        EXPECT_EQ(Text(dialog, u"txt_victim"), "sora@젤보");
        EXPECT_FALSE(IsShown(dialog, u"rg_accuse_type.edit_etc_type"));

        Click(dialog, u"rg_accuse_type.chk_4");
        EXPECT_TRUE(IsShown(dialog, u"rg_accuse_type.edit_etc_type")) << "the other reason takes a text";
        Click(dialog, u"btn_ok");
        EXPECT_EQ(AnswerBox(), "기타 신고사유를 입력해 주세요.");
        EXPECT_NE(Dialog(RZEXTRA_ABUSEREPORT), nullptr) << "the dialog stays";
        EXPECT_EQ(RequestCount(CRZSendReportMsgFunc::kCode), 0u);

        TypeInto(dialog, u"rg_accuse_type.edit_etc_type", u"도배");
        SaveLook(dialog, "accuse");
        Click(dialog, u"btn_ok");
        EXPECT_EQ(AnswerBox(), "정상적으로 신고가 접수되었습니다.");
        EXPECT_EQ(Finish(opener), 1);
        const auto request = Last<CRZSendReportMsgFunc>();
        ASSERT_NE(request, nullptr);
        const CRZReportRecord& report = request->m_report;
        EXPECT_EQ(report.m_reportKind, 5u);
        EXPECT_EQ(report.m_reasonCode, 255u);
        EXPECT_EQ(Wide(report.m_reasonText, 4000), u"도배");
        EXPECT_EQ(Wide(report.m_reportedName, 32), u"소라");
        EXPECT_EQ(Wide(report.m_evidenceText, 20000), u"소라: 광고 링크");
        EXPECT_EQ(Wide(report.m_reporterName, 32), u"데모");
        EXPECT_EQ(report.m_reportWord1, kRZHomePortalGameCode);
    }
    {
        constexpr uint32_t kNote = 3;
        const CRZAccuseRequestStrings strings = ReportOf(kNote);
        Opener opener = OpenReport(kRZReportNote, strings);
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ABUSEREPORT);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(dialog, u"txt_help"), "불건전 쪽지를 신고합니다.");
        EXPECT_EQ(Text(dialog, u"txt_evidence"), "쪽지 내용이 첨부됩니다..");
        Click(dialog, u"rg_accuse_type.chk_2");
        SaveLook(dialog, "accuse_note");
        Click(dialog, u"btn_ok");
        EXPECT_EQ(Finish(opener), 1) << "no box: the note report ends the dialog";
        const auto request = Last<CRZSendAccuseNoteMsgFunc>();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->m_report.m_reasonCode, 11u);
        EXPECT_EQ(request->m_report.m_noteSerial, kNote);
        EXPECT_EQ(zqcore::AcceptedReportCount(), 2u);
    }
    {
        // Escape cancels.
        const CRZAccuseRequestStrings strings = ReportOf(0);
        Opener opener = OpenReport(kRZReportChat, strings);
        ASSERT_NE(Dialog(RZEXTRA_ABUSEREPORT), nullptr);
        Press(os::kVkEscape);
        EXPECT_EQ(Finish(opener), -1);
        EXPECT_FALSE(AnyDialog());
    }
}

// A close-all while the report's receipt box waits takes the dialog away under it: the
// report's button handler must not touch its pane once the box returns.
TEST_F(ExtraDialogTest, ADialogClosedWhileItsBoxWaitsGoesQuietly)
{
    LogIn();
    const CRZAccuseRequestStrings strings = ReportOf(0);
    Opener opener = OpenReport(kRZReportChat, strings);
    CRZExtraFrame* dialog = Dialog(RZEXTRA_ABUSEREPORT);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, u"btn_ok");
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            const std::vector<CRZFrame*> boxes = Manager().FramesOf(kMessageBoxFrames);
            return !boxes.empty() && BoxText(boxes[0]) == "정상적으로 신고가 접수되었습니다.";
        },
        2'500));
    os::Post(dialog->GetHandle(), os::kMsgClose);
    Settle();
    EXPECT_EQ(AnswerBox(), "정상적으로 신고가 접수되었습니다.");
    Finish(opener);
    EXPECT_FALSE(AnyDialog());
}

TEST_F(ExtraDialogTest, TheAboutBoxShowsTheProgramsVersionAndClosesOnEnterOrEscape)
{
    LogIn();
    for (const uint32_t key : { os::kVkEscape, os::kVkReturn }) {
        PostCommand(RZCMD_ABOUT);
        CRZExtraFrame* dialog = Dialog(RZEXTRA_ABOUT);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(os::GetCaption(dialog->GetHandle())), "ZelvoQuil 정보창");
        EXPECT_EQ(Text(dialog, u"txt_version"), "젤보퀼 Ver. 3.1.4.15");
        if (key == os::kVkEscape)
            SaveLook(dialog, "about");
        Press(key);
        EXPECT_FALSE(AnyDialog()) << key;
    }
}

// A kind that has no dialog answers its caller at once instead of leaving it waiting.
TEST_F(ExtraDialogTest, AKindWithoutADialogEndsAtOnce)
{
    LogIn();
    Opener opener = Open([&] {
        // A request of a kind that no dialog answers.
        struct Unknown : RZExtraDialogOf<static_cast<RZExtraDialogKind>(8)> { };
        return Manager().RunExtraDialog(std::make_unique<Unknown>(), MainWindowId());
    });
    EXPECT_EQ(Finish(opener), -1);
    EXPECT_FALSE(AnyDialog());
}

} // namespace
