// The note box end to end: the real main and note box views on the headless display, the
// shell's frame threads and the stand-in core's demo world, driven with the mouse.
#include "client/client.h"
#include "core/note_controls.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/geometry.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/game_catalogue.h"
#include "protocol/note_requests.h"
#include "shell/app_utilities.h"
#include "shell/frames.h"
#include "shell/message_box.h"
#include "shell/options.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/popup_menu.h"
#include "testing/test_support.h"
#include "views/notes/note_box.h"
#include "views/notes/note_item.h"
#include "views/notes/tests/notes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mainwindowtest;

struct BoxLook {
    std::string name;
    std::string count;
    std::string nameHeader;
    std::vector<uint32_t> rows; // the notes' serials, top to bottom
    std::vector<uint32_t> bold;
    std::vector<uint32_t> ticked;
    std::string from;
    std::string to;
    std::string time;
    std::string type;
    std::vector<std::string> buttons; // the note buttons that show
    bool notePage { false };
    bool saveSelected { false };
    size_t refused { 0 };
    std::string refusedCount;
};

class NoteBoxTest : public notestest::NotesFixture {
protected:
    // Logs in and opens the note box from the main window; waits for its fade-in.
    CRZNoteBoxView* Open()
    {
        LogIn();
        OnMain([this] { Manager().OpenNoteBox(); });
        return WaitFor<CRZNoteBoxView>([this]() -> CRZNoteBoxView* {
            CRZNoteBoxFrame* frame = Manager().GetNoteBoxFrame();
            return frame ? dynamic_cast<CRZNoteBoxView*>(frame->GetView()) : nullptr;
        });
    }
    void OnBox(CRZNoteBoxView* view, const std::function<void(CRZNoteBoxPane&)>& work)
    {
        ASSERT_TRUE(os::RunOnOwnerThread(view->GetHandle(), [&] {
            if (CRZNoteBoxPane* pane = view->GetPane())
                work(*pane);
        }));
    }
    // A click on a control of the pane (a list's row by its index, or the row's check box).
    void Click(CRZNoteBoxView* view, const char16_t* name, int row = -1, bool checkBox = false)
    {
        ClickOn(
            view->GetHandle(),
            [=]() -> CSkinCtrl* {
                CRZNoteBoxPane* pane = view->GetPane();
                CSkinCtrl* control = pane ? pane->Control(name) : nullptr;
                if (row < 0)
                    return control;
                auto* list = dynamic_cast<CSkinListCtrl*>(control);
                CSkinListItemCtrl* item = list ? list->GetItem(static_cast<size_t>(row)) : nullptr;
                return item && checkBox ? item->GetCell(0) : item;
            },
            os::Utf16ToUtf8(name) + " " + std::to_string(row));
    }
    BoxLook LookOf(CRZNoteBoxView* view)
    {
        BoxLook look;
        OnBox(view, [&](CRZNoteBoxPane& pane) {
            const auto text = [&pane](const char16_t* name) {
                std::u16string out;
                if (auto* label = dynamic_cast<CSkinTextCtrl*>(pane.Control(name)))
                    label->GetText(out);
                return os::Utf16ToUtf8(out);
            };
            const auto shown = [&pane](const char16_t* name) {
                CSkinCtrl* control = pane.Control(name);
                return control && (control->GetFlags() & kSkinVisible);
            };
            look.name = text(u"txt_boxname");
            look.count = text(u"txt_notecount");
            look.from = text(u"txt_fromid");
            look.to = text(u"txt_toid");
            look.time = text(u"txt_timestamp");
            look.type = text(u"txt_type");
            look.notePage = shown(u"pane_notebox");
            look.saveSelected = shown(u"btn_save_selected");
            look.refusedCount = text(u"txt_rejectcount");
            if (auto* list = dynamic_cast<CSkinListCtrl*>(pane.Control(u"list_note"))) {
                if (auto* header = dynamic_cast<CSkinTextCtrl*>(list->GetHeader()->GetColumn(2))) {
                    std::u16string out;
                    header->GetText(out);
                    look.nameHeader = os::Utf16ToUtf8(out);
                }
                std::vector<CRZNoteItemCtrl*> items;
                for (size_t i = 0; i < list->GetItemCount(); ++i)
                    items.push_back(static_cast<CRZNoteItemCtrl*>(list->GetItem(i)));
                std::sort(items.begin(), items.end(),
                    [](CRZNoteItemCtrl* a, CRZNoteItemCtrl* b) { return a->GetRect().y < b->GetRect().y; });
                for (CRZNoteItemCtrl* item : items) {
                    const uint32_t serial = item->GetNote().m_noteSerial;
                    look.rows.push_back(serial);
                    auto* label = item->FindChild<CSkinTextCtrl>(u"column3");
                    if (label && label->GetFont().Style() == os::FontStyleBold)
                        look.bold.push_back(serial);
                    if (item->IsChecked())
                        look.ticked.push_back(serial);
                }
            }
            if (auto* list = dynamic_cast<CSkinListCtrl*>(pane.Control(u"list_rejected")))
                look.refused = list->GetItemCount();
            for (const char16_t* name : { u"btn_reply", u"btn_forward", u"btn_accuse", u"btn_guildhome",
                     u"btn_punishment", u"btn_camp", u"btn_newnote", u"btn_resend", u"btn_save", u"btn_delete" })
                if (shown(name))
                    look.buttons.push_back(os::Utf16ToUtf8(name));
        });
        return look;
    }
    const RZWorld::Note* WorldNote(const RZWorld& world, uint32_t serial)
    {
        for (const RZWorld::Note& note : world.m_notes)
            if (note.m_serial == serial)
                return &note;
        return nullptr;
    }
};

TEST_F(NoteBoxTest, TheReceivedBoxListsNewestFirstAndAClickedNoteIsShownAndRead)
{
    CRZNoteBoxView* view = Open();
    ASSERT_NE(view, nullptr);
    BoxLook look = LookOf(view);
    EXPECT_EQ(look.name, "받은 쪽지함");
    EXPECT_EQ(look.count, "(3)");
    EXPECT_EQ(look.nameHeader, "보낸 사람");
    EXPECT_EQ(look.rows, (std::vector<uint32_t> { 4, 3, 1 }));
    EXPECT_EQ(look.bold, (std::vector<uint32_t> { 4, 3 }));
    // Nothing chosen yet: the labels alone, no buttons.
    EXPECT_EQ(look.from, "보낸 사람 :");
    EXPECT_EQ(look.to, "받는 사람 :");
    EXPECT_EQ(look.time, "받은 시간 :");
    EXPECT_EQ(look.type, "");
    EXPECT_TRUE(look.buttons.empty());

    // A click on the second row: the poll shows the note and tells the core it is read.
    Click(view, u"list_note", 1);
    look = LookOf(view);
    EXPECT_EQ(look.from, "보낸 사람 : 지우@젤보");
    EXPECT_EQ(look.to, "받는 사람 : 데모@젤보");
    EXPECT_EQ(look.time, "받은 시간 : 2025-12-27 21:05:00") << "stamped 12:05 UTC, shown on the user's clock";
    EXPECT_EQ(look.type, "(일반 쪽지)");
    EXPECT_EQ(look.bold, (std::vector<uint32_t> { 4 })) << "the clicked row looks read at once";
    EXPECT_EQ(look.buttons,
        (std::vector<std::string> { "btn_reply", "btn_forward", "btn_accuse", "btn_save", "btn_delete" }));
    EXPECT_TRUE(WorldNote(zqcore::GetWorld(), 3)->m_read);
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "notebox_window.png"));
    // The frame is cut to its card: the bands around it and the card's corner steps
    // neither show nor take the mouse.
    {
        const os::WindowId frame = os::GetParent(view->GetHandle());
        const os::Rect rect = os::GetWindowRect(frame);
        const auto ours = [&](int x, int y) {
            for (os::WindowId at = os::WindowFromPoint({ rect.left + x, rect.top + y }); at; at = os::GetParent(at))
                if (at == frame)
                    return true;
            return false;
        };
        const int w = rect.Width();
        const int h = rect.Height();
        EXPECT_FALSE(ours(4, h / 2));
        EXPECT_TRUE(ours(5, h / 2));
        EXPECT_FALSE(ours(w / 2, 1));
        EXPECT_TRUE(ours(w / 2, 2));
        EXPECT_FALSE(ours(w / 2, h - 8));
        EXPECT_TRUE(ours(w / 2, h - 9));
        EXPECT_FALSE(ours(8, h - 9)) << "the lowest corner step is four pixels wide";
        EXPECT_TRUE(ours(9, h - 9));
        EXPECT_FALSE(ours(w - 9, h - 9));
        EXPECT_TRUE(ours(w - 10, h - 9));
    }

    // The same row again sends nothing; another row one read request.
    const auto processRequests = [] {
        const std::vector<zqcore::RZRecordedRequest> requests = zqcore::Requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const zqcore::RZRecordedRequest& r) { return r.code == CRZProcessNoteFunc::kCode; });
    };
    const auto before = processRequests();
    Click(view, u"list_note", 1);
    EXPECT_EQ(processRequests(), before);
    Click(view, u"list_note", 2);
    EXPECT_EQ(processRequests(), before + 1);

    // Delete: the note goes from the core, and the list shows what the core holds.
    Click(view, u"btn_delete");
    EXPECT_EQ(WorldNote(zqcore::GetWorld(), 1), nullptr);
    look = LookOf(view);
    EXPECT_EQ(look.rows, (std::vector<uint32_t> { 4, 3 }));
    EXPECT_EQ(look.count, "(2)");
    EXPECT_TRUE(look.buttons.empty());
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
}

TEST_F(NoteBoxTest, EachTabShowsItsBox)
{
    CRZNoteBoxView* view = Open();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_tempnotebox_send");
    BoxLook look = LookOf(view);
    EXPECT_EQ(look.name, "보낸 쪽지함");
    EXPECT_EQ(look.nameHeader, "받은 사람");
    EXPECT_EQ(look.rows, (std::vector<uint32_t> { 2 }));
    EXPECT_TRUE(look.bold.empty());
    EXPECT_TRUE(look.saveSelected);
    Click(view, u"list_note", 0);
    look = LookOf(view);
    EXPECT_EQ(look.time.rfind("보낸 시간 : ", 0), 0u) << look.time;
    EXPECT_EQ(look.buttons,
        (std::vector<std::string> { "btn_forward", "btn_newnote", "btn_resend", "btn_save", "btn_delete" }));

    // The saved box: every note in normal type, no save buttons.
    Click(view, u"btn_permnotebox");
    look = LookOf(view);
    EXPECT_EQ(look.name, "보관함");
    EXPECT_EQ(look.nameHeader, "보낸/받은 사람");
    EXPECT_EQ(look.count, "(2/200)");
    EXPECT_EQ(look.rows, (std::vector<uint32_t> { 6, 5 }));
    EXPECT_TRUE(look.bold.empty());
    EXPECT_FALSE(look.saveSelected);
    Click(view, u"list_note", 1);
    look = LookOf(view);
    EXPECT_EQ(look.buttons, (std::vector<std::string> { "btn_reply", "btn_forward", "btn_accuse", "btn_delete" }));

    // The refused senders: the other page.
    Click(view, u"btn_rejected");
    look = LookOf(view);
    EXPECT_FALSE(look.notePage);
    EXPECT_EQ(look.refused, 1u);
    EXPECT_EQ(look.refusedCount, "(1/30)");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "notebox_refused.png"));

    // Back to the received box, which is filled again.
    Click(view, u"btn_tempnotebox_recv");
    EXPECT_EQ(LookOf(view).rows, (std::vector<uint32_t> { 4, 3, 1 }));
    EXPECT_TRUE(LookOf(view).notePage);
}

TEST_F(NoteBoxTest, ARefreshKeepsTheReceivedBoxsTicksAndDeletingByTickRemovesThem)
{
    CRZNoteBoxView* view = Open();
    ASSERT_NE(view, nullptr);
    Click(view, u"list_note", 1, true); // note 3's check box
    EXPECT_EQ(LookOf(view).ticked, (std::vector<uint32_t> { 3 }));

    // A note arrives: the core's refresh reaches the box through the main window. (Its
    // own window stays shut, so that no second refresh comes at an unknown moment.)
    SetOptionFlag(notestest::kOptionOpenNoteOnArrival, 0);
    ASSERT_TRUE(zqcore::SendNoteToAccount(u"minsu", u"새 쪽지예요"));
    ASSERT_TRUE(Eventually([&] { return LookOf(view).rows.size() == 4; }));
    BoxLook look = LookOf(view);
    EXPECT_EQ(look.ticked, (std::vector<uint32_t> { 3 }));
    EXPECT_EQ(look.count, "(4)");
    // The new note came first: the second row is now note 4, and a click shows it.
    EXPECT_EQ(look.rows[1], 4u);
    Click(view, u"list_note", 1);
    uint32_t shown = 0;
    OnBox(view, [&](CRZNoteBoxPane& pane) { shown = pane.GetShownNote().m_noteSerial; });
    EXPECT_EQ(shown, 4u);
    EXPECT_TRUE(WorldNote(zqcore::GetWorld(), 4)->m_read);

    Click(view, u"btn_delete_selected");
    EXPECT_EQ(WorldNote(zqcore::GetWorld(), 3), nullptr);
    look = LookOf(view);
    EXPECT_EQ(look.rows.size(), 3u);
    EXPECT_TRUE(look.ticked.empty());

    // In the sent box, ticks go with a refresh.
    Click(view, u"btn_tempnotebox_send");
    Click(view, u"list_note", 0, true);
    EXPECT_EQ(LookOf(view).ticked, (std::vector<uint32_t> { 2 }));
    OnMain([this] { Manager().RefreshNoteList(); });
    Settle();
    EXPECT_TRUE(LookOf(view).ticked.empty());
}

TEST_F(NoteBoxTest, TheRefusedSendersFormTrimsTheIdAndRefusesTheHint)
{
    CRZNoteBoxView* view = Open();
    ASSERT_NE(view, nullptr);
    Click(view, u"btn_rejected");
    const auto setFields = [&](const std::u16string& id, const std::u16string& memo) {
        OnBox(view, [&](CRZNoteBoxPane& pane) {
            dynamic_cast<CSkinEditCtrl*>(pane.Control(u"edit_id"))->SetText(id);
            dynamic_cast<CSkinEditCtrl*>(pane.Control(u"edit_memo"))->SetText(memo);
        });
    };
    const auto refused = [] {
        std::vector<std::string> names;
        for (const auto& user : zqcore::GetWorld().m_rejectedUsers)
            names.push_back(os::Utf16ToUtf8(user.m_nickname) + "/" + os::Utf16ToUtf8(user.m_memo));
        return names;
    };

    // The hint as id, and an id longer than the field's limit: refused with a box.
    for (const std::u16string& id :
        { std::u16string(CRZNoteBoxPane::IdHint(kRZHomePortalGameCode)), std::u16string(31, u'가') }) {
        setFields(id, u"메모");
        Click(view, u"btn_reject");
        EXPECT_EQ(AnswerBox(), "아이디를 정확히 입력해 주세요.");
    }
    EXPECT_EQ(refused(), (std::vector<std::string> { "광고봇/광고 쪽지" }));

    setFields(u"  스팸왕  ", u"광고만 보냄");
    Click(view, u"btn_reject");
    EXPECT_EQ(refused(), (std::vector<std::string> { "광고봇/광고 쪽지", "스팸왕/광고만 보냄" }));
    ASSERT_TRUE(Eventually([&] { return LookOf(view).refused == 2; }));
    EXPECT_EQ(LookOf(view).refusedCount, "(2/30)");

    // The ink of the id field as drawn: the darkest pixel inside its border.
    const auto idInk = [&] {
        os::Rect field;
        OnBox(view, [&](CRZNoteBoxPane& pane) {
            const CSkinRect r = pane.Control(u"edit_id")->GetRect();
            const os::Point at = os::ClientToScreen(view->GetHandle(), { r.x, r.y });
            field = { at.x + 2, at.y + 2, at.x + r.width - 2, at.y + r.height - 2 };
        });
        const os::Bitmap shot = m_display.Snapshot();
        int darkest = 255;
        for (int y = field.top; y < field.bottom; ++y)
            for (int x = field.left; x < field.right; ++x) {
                const uint32_t pixel = shot.PixelAt(x, y);
                darkest = std::min(
                    { darkest, int { os::RedOf(pixel) }, int { os::GreenOf(pixel) }, int { os::BlueOf(pixel) } });
            }
        return darkest;
    };
    constexpr int kDarkInk = 0x60;

    // The hint shows grey, unlike what is typed; focusing the field while it shows the
    // hint empties it, and what is typed then shows in the dark ink.
    OnBox(view, [](CRZNoteBoxPane& pane) { pane.SetFilter(kRZHomePortalGameCode); });
    Settle();
    EXPECT_GT(idInk(), kDarkInk) << "the hint";
    Click(view, u"edit_id");
    std::u16string id;
    OnBox(view, [&](CRZNoteBoxPane& pane) { id = dynamic_cast<CSkinEditCtrl*>(pane.Control(u"edit_id"))->GetText(); });
    EXPECT_EQ(id, u"");
    m_display.Type(u"abc");
    Click(view, u"edit_memo"); // no caret in the id field
    EXPECT_LT(idInk(), kDarkInk) << "typed";

    // The game menu lists the supported games; choosing one changes the form only.
    std::vector<std::string> menu;
    OnBox(view, [&](CRZNoteBoxPane& pane) {
        CSkinPopupMenu popup;
        pane.OnMenuPopup(kNoteBoxGameMenu, &popup);
        for (CSkinMenuItemCtrl* item : popup.Items())
            menu.push_back(std::to_string(item->GetId()) + " " + os::Utf16ToUtf8(item->GetText()));
    });
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.front().rfind("140 ", 0), 0u) << menu.front();
    OnMain([this] { Manager().SetNoteBoxFilter(0x1200B); });
    Settle();
    std::u16string game;
    OnBox(view, [&](CRZNoteBoxPane& pane) {
        dynamic_cast<CSkinTextCtrl*>(pane.Control(u"txt_selectgame"))->GetText(game);
        id = dynamic_cast<CSkinEditCtrl*>(pane.Control(u"edit_id"))->GetText();
        EXPECT_EQ(pane.GetFilterGame(), 0x1200Bu);
    });
    EXPECT_EQ(game, GetGameFullName(0x1200B));
    EXPECT_EQ(id, CRZNoteBoxPane::IdHint(0x1200B));
    EXPECT_GT(idInk(), kDarkInk) << "the hint again";
    EXPECT_EQ(LookOf(view).refused, 2u) << "the list is not filtered by the game";

    // Unticking by tick: the ticked sender is accepted again.
    Click(view, u"list_rejected", 0, true);
    Click(view, u"btn_remove");
    EXPECT_EQ(refused().size(), 1u);
}

TEST_F(NoteBoxTest, EscapeClosesTheNoteBox)
{
    CRZNoteBoxView* view = Open();
    ASSERT_NE(view, nullptr);
    os::Post(view->GetHandle(), os::kMsgKeyDown, os::kVkEscape, 1);
    EXPECT_TRUE(Eventually([this] { return Manager().GetNoteBoxFrame() == nullptr; }));
}

} // namespace
