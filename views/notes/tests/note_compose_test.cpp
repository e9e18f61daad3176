// The compose window end to end (new note, a sent note again, a forward), and the
// reading of its receivers text.
#include "core/test_controls.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/game_catalogue.h"
#include "protocol/login_requests.h"
#include "protocol/note_requests.h"
#include "shell/frame_registry.h"
#include "shell/frames.h"
#include "shell/message_box.h"
#include "skin/controls/label_ctrl.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/conversation/input_ctrls.h"
#include "views/notes/note_view.h"
#include "views/notes/send_note_pane.h"
#include "views/notes/tests/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mainwindowtest;

TEST(NoteReceivers, TheShownEntriesGiveTheirNicknames)
{
    const struct {
        const char16_t* text;
        std::vector<std::u16string> names;
    } cases[] = {
        { u"", {} },
        { CRZSendNotePane::kReceiversHint, {} },
        { u"하늘@젤보", { u"하늘" } }, // one entry, as a new note to a friend shows it
        { u"하늘@젤보;민수@젤보;", { u"하늘", u"민수" } },
        { u" 지우 @젤보; @젤보;서연@젤보", { u"지우", u"서연" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRZSendNotePane::ParseReceivers(c.text), c.names) << os::Utf16ToUtf8(c.text);
}

struct ComposeLook {
    std::string caption;
    std::string frameCaption;
    std::string from;
    std::string to;
    std::string lengthShown;
    std::u16string text;
    int32_t limit { 0 };
    int32_t length { 0 }; // a line break counts one
    int32_t caret { -1 };
};

class NoteComposeTest : public notestest::NotesFixture {
protected:
    std::vector<CRZNoteView*> ComposeViews()
    {
        // Asked on each window's thread: a window closing there takes its pane with it.
        std::vector<CRZNoteView*> views;
        for (os::WindowId window : CRZFrameRegistry::GetInstance().WindowsOf(kNoteFrames))
            CRZFrameRegistry::GetInstance().RunOnFrame<CRZNoteFrame>(kNoteFrames, window, [&](CRZNoteFrame& frame) {
                if (auto* view = dynamic_cast<CRZNoteView*>(frame.GetView()); view && view->GetSendPane())
                    views.push_back(view);
            });
        return views;
    }
    CRZNoteView* WaitForCompose()
    {
        return WaitFor<CRZNoteView>([this] {
            std::vector<CRZNoteView*> views = ComposeViews();
            return views.size() == 1 ? views.front() : nullptr;
        });
    }
    void OnCompose(CRZNoteView* view, const std::function<void(CRZSendNotePane&)>& work)
    {
        ASSERT_TRUE(os::RunOnOwnerThread(view->GetHandle(), [&] {
            if (CRZSendNotePane* pane = view->GetSendPane())
                work(*pane);
        }));
    }
    void Click(CRZNoteView* view, const char16_t* name)
    {
        ClickOn(
            view->GetHandle(),
            [view, name]() -> CSkinCtrl* {
                CRZSendNotePane* pane = view->GetSendPane();
                return pane ? pane->FindChild(name) : nullptr;
            },
            os::Utf16ToUtf8(name));
    }
    ComposeLook LookOf(CRZNoteView* view)
    {
        ComposeLook look;
        OnCompose(view, [&](CRZSendNotePane& pane) {
            look.caption = TextOf(&pane, u"txt_caption");
            look.from = TextOf(&pane, u"txt_fromid");
            look.to = TextOf(&pane, u"txt_toid");
            look.lengthShown = TextOf(&pane, u"txt_length");
            if (CRZNoteEditCtrl* edit = pane.GetEdit()) {
                look.text = edit->GetText();
                look.limit = edit->GetLimit();
                look.length = edit->GetTextLength();
                int32_t end = 0;
                edit->GetSel(look.caret, end);
            }
        });
        look.frameCaption = os::Utf16ToUtf8(os::GetCaption(os::GetParent(view->GetHandle())));
        return look;
    }
    void SetNoteText(CRZNoteView* view, const std::u16string& text)
    {
        OnCompose(view, [&](CRZSendNotePane& pane) { pane.GetEdit()->SetText(text); });
    }
    void SetReceivers(CRZNoteView* view, const std::u16string& text)
    {
        OnCompose(view, [&](CRZSendNotePane& pane) {
            pane.FindChild<CSkinTextCtrl>(u"txt_toid")->SetText(text.c_str(), SkinRepaint::Later);
        });
    }
    std::unique_ptr<CRZSendNoteMsgFunc> LastSend()
    {
        std::unique_ptr<CRZFunc> last = zqcore::LastRequest(CRZSendNoteMsgFunc::kCode);
        return std::unique_ptr<CRZSendNoteMsgFunc>(static_cast<CRZSendNoteMsgFunc*>(last.release()));
    }
    size_t SendCount()
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == CRZSendNoteMsgFunc::kCode;
        return count;
    }
    // "친구<first>@젤보;" up to "친구<last>@젤보;": names the demo world does not know.
    static std::u16string Friends(int first, int last)
    {
        std::u16string text;
        for (int i = first; i <= last; ++i)
            text += u"친구" + os::Utf8ToUtf16(std::to_string(i)) + u"@젤보;";
        return text;
    }
    // The core's answer that it took a note.
    static std::shared_ptr<CRZFunc> Taken()
    {
        auto reply = std::make_shared<CRZSendNoteMsgFunc>();
        reply->m_result = 1;
        return reply;
    }
    // From now on the core takes every note, whoever it is for.
    void TakeEverySend()
    {
        zqcore::RZScript script;
        script.reply = Taken();
        zqcore::Script(CRZSendNoteMsgFunc::kCode, script);
    }
    CRZNoteInfo2Record WorldNote(uint32_t serial)
    {
        std::vector<CRZNoteInfo2Record> notes;
        CRZNoteInfo2Record found;
        OnMain([&] {
            CRZClient::GetInstance().GetNoteBox2(kRZNoteBoxReceivedAndSent, static_cast<uint32_t>(-1), notes);
            for (const CRZNoteInfo2Record& note : notes)
                if (note.m_noteSerial == serial)
                    found = note;
        });
        return found;
    }
};

TEST_F(NoteComposeTest, ANewNoteGoesFromTheChosenIdentityWithoutTrailingBlanks)
{
    LogIn();
    OnMain([this] { Manager().OpenSendNote(kRZHomePortalGameCode, 1, u"하늘"); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    m_display.AdvanceTime(1000); // the length is shown every second
    Settle();
    ComposeLook look = LookOf(view);
    EXPECT_EQ(look.caption, "쪽지 보내기");
    EXPECT_EQ(look.frameCaption, "쪽지 보내기");
    EXPECT_EQ(look.from, "데모@젤보");
    EXPECT_EQ(look.to, "하늘@젤보");
    EXPECT_EQ(look.limit, CRZSendNotePane::kShortLimit);
    EXPECT_EQ(look.lengthShown, "0/300");

    // A text of blanks is refused, and the window stays.
    SetNoteText(view, u"  \r\n\t ");
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "내용이 없습니다.");
    EXPECT_EQ(SendCount(), 0u);
    ASSERT_EQ(ComposeViews().size(), 1u);

    SetNoteText(view, u"  내일 봐!\r\n\r\n  ");
    m_display.AdvanceTime(1000);
    Settle();
    EXPECT_EQ(LookOf(view).lengthShown, "11/300") << "a line break counts one";
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "sendnote_window.png"));
    Click(view, u"btn_sendnote");
    std::unique_ptr<CRZSendNoteMsgFunc> sent = LastSend();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(std::u16string(sent->m_note.m_receivers), u"하늘;");
    EXPECT_EQ(std::u16string(sent->m_note.m_noteText), u"  내일 봐!") << "leading blanks stay, trailing ones go";
    EXPECT_TRUE(Eventually([this] { return ComposeViews().empty(); })) << "sent, the window closed";
}

TEST_F(NoteComposeTest, ReceiversGoInBatchesOfTenAndThePlaceholderIsRefused)
{
    LogIn();
    OnMain([this] { Manager().OpenSendNote(kRZHomePortalGameCode, 1, u""); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(LookOf(view).to, "[받는 사람]을 선택하세요");
    SetNoteText(view, u"공지");
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "[받는 사람]을 선택하세요.");
    EXPECT_EQ(SendCount(), 0u);

    TakeEverySend();
    SetReceivers(view, Friends(1, 25));
    Click(view, u"btn_sendnote");
    EXPECT_EQ(SendCount(), 3u) << "10, 10 and 5";
    std::unique_ptr<CRZSendNoteMsgFunc> last = LastSend();
    const std::u16string lastBatch = std::u16string(last->m_note.m_receivers);
    EXPECT_EQ(lastBatch, u"친구21;친구22;친구23;친구24;친구25;");
    EXPECT_TRUE(Eventually([this] { return ComposeViews().empty(); })) << "every batch went";
}

// What the user types goes into the note's text, also after a click on a label or on the
// send button, and after the box that refused the note: he types on where he stopped.
TEST_F(NoteComposeTest, TypingGoesOnIntoTheTextAfterAClickAndABox)
{
    LogIn();
    OnMain([this] { Manager().OpenSendNote(kRZHomePortalGameCode, 1, u""); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    m_display.Type(u"내일");
    Settle();
    Click(view, u"txt_tolabel");
    m_display.Type(u" 모여");
    Settle();
    EXPECT_EQ(LookOf(view).text, u"내일 모여") << "after a click on a label";
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "[받는 사람]을 선택하세요.");
    const os::WindowId window = os::GetParent(view->GetHandle());
    EXPECT_TRUE(Eventually([&] { return os::GetForegroundWindow() == window; })) << "the window in front again";
    // The window hands its keys on to its view once it has them back, on its own thread.
    EXPECT_TRUE(Eventually([&] { return os::GetFocus() == view->GetHandle(); })) << "the keys back in the view";
    m_display.Type(u"요");
    Settle();
    EXPECT_EQ(LookOf(view).text, u"내일 모여요") << "after the box";
    EXPECT_EQ(SendCount(), 0u);
}

// The core refuses a batch: the user hears which receivers did not get the note, and the
// window stays with them alone, so that sending again reaches only them.
TEST_F(NoteComposeTest, ReceiversTheCoreRefusedStayWithTheWindow)
{
    LogIn();
    OnMain([this] { Manager().OpenSendNote(kRZHomePortalGameCode, 1, u""); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    SetNoteText(view, u"모임 공지");
    SetReceivers(view, Friends(1, 12));
    // The first batch is taken; the world knows none of the second's names.
    zqcore::RZScript once;
    once.reply = Taken();
    once.times = 1;
    zqcore::Script(CRZSendNoteMsgFunc::kCode, once);
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "다음 받는 사람에게 쪽지를 보내지 못했습니다.\n친구11, 친구12");
    EXPECT_EQ(SendCount(), 2u);
    ASSERT_EQ(ComposeViews().size(), 1u) << "the window stays";
    ComposeLook look = LookOf(view);
    EXPECT_EQ(look.to, "친구11@젤보;친구12@젤보;");
    EXPECT_EQ(look.text, u"모임 공지");

    TakeEverySend();
    Click(view, u"btn_sendnote");
    EXPECT_EQ(SendCount(), 3u);
    EXPECT_EQ(std::u16string(LastSend()->m_note.m_receivers), u"친구11;친구12;");
    EXPECT_TRUE(Eventually([this] { return ComposeViews().empty(); }));
}

// A sender the note cannot go from (a game code or character key of 0) is refused with a
// box that says so; the window and the text stay.
TEST_F(NoteComposeTest, ASenderWithoutAGameKeepsTheNote)
{
    LogIn();
    auto characters = std::make_shared<CRZGetMyVirtualUserListFunc>();
    characters->m_result = 1;
    CRZVirtualUserRecord character;
    character.m_gameCode = 0; // no game
    character.m_characterKey = 1;
    RZCopyWide(character.m_characterName, u"데모");
    characters->m_virtualUsers = { character };
    zqcore::RZScript script;
    script.reply = characters;
    zqcore::Script(CRZGetMyVirtualUserListFunc::kCode, script);
    OnMain([this] { Manager().OpenSendNote(0, 1, u"하늘"); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    zqcore::Script(CRZGetMyVirtualUserListFunc::kCode, {});
    SetNoteText(view, u"안 사라지는 쪽지");
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "보내는 사람 정보가 올바르지 않습니다.\n[보내는 사람]을 다시 선택하세요.");
    EXPECT_EQ(SendCount(), 0u);
    ASSERT_EQ(ComposeViews().size(), 1u);
    EXPECT_EQ(LookOf(view).text, u"안 사라지는 쪽지");
}

TEST_F(NoteComposeTest, AForwardQuotesTheNoteBelowTheCaretAndALongResendAsksBeforeCutting)
{
    LogIn();
    const CRZNoteInfo2Record received = WorldNote(1);
    OnMain([&] { Manager().OpenForwardNote(received); });
    CRZNoteView* view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    ComposeLook look = LookOf(view);
    EXPECT_EQ(look.caption, "쪽지 전달");
    EXPECT_EQ(look.frameCaption, "쪽지 전달");
    EXPECT_EQ(look.from, "데모@젤보") << "the identity the note came to";
    EXPECT_EQ(look.limit, CRZSendNotePane::kLongLimit);
    EXPECT_EQ(look.caret, 0);
    EXPECT_EQ(look.text.rfind(u"\r\n-----------------------------------------------\r\n보낸 사람 : 하늘@젤보", 0), 0u)
        << os::Utf16ToUtf8(look.text);
    // Stamped 10:30 UTC, quoted on the user's clock (UTC+9).
    EXPECT_NE(look.text.find(u"받은 시각 : 12-20 19:30:00\r\n\r\n지난번 게임"), std::u16string::npos);
    EXPECT_EQ(look.lengthShown, std::to_string(look.length) + "/600");
    os::Post(os::GetParent(view->GetHandle()), os::kMsgClose);
    ASSERT_TRUE(Eventually([this] { return ComposeViews().empty(); }));

    // A sent note again: to the same receivers, its whole text shown with its length over
    // the limit. Nothing is cut unseen: sending asks first, and a "no" keeps it all.
    CRZNoteInfo2Record sent = WorldNote(2);
    const std::u16string longText = std::u16string(300, u'가') + std::u16string(50, u'나');
    longText.copy(sent.m_noteText, longText.size());
    sent.m_noteText[longText.size()] = 0;
    OnMain([&] { Manager().OpenNote(sent); });
    view = WaitForCompose();
    ASSERT_NE(view, nullptr);
    m_display.AdvanceTime(1000);
    Settle();
    look = LookOf(view);
    EXPECT_EQ(look.frameCaption, "보낸 쪽지");
    EXPECT_EQ(look.caption, "쪽지 보내기");
    EXPECT_EQ(look.to, "민수@젤보");
    EXPECT_EQ(look.text, longText);
    EXPECT_EQ(look.lengthShown, "350/300");
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(kMessageBoxAnswerCancel), "쪽지는 300자까지 보낼 수 있습니다.\n앞의 300자만 보낼까요?");
    EXPECT_EQ(SendCount(), 0u);
    ASSERT_EQ(ComposeViews().size(), 1u);
    EXPECT_EQ(LookOf(view).text, longText) << "the whole text stays";

    // A "yes" cuts the text where the limit stands, in the window too, and sends that.
    Click(view, u"btn_sendnote");
    EXPECT_EQ(AnswerBox(), "쪽지는 300자까지 보낼 수 있습니다.\n앞의 300자만 보낼까요?");
    ASSERT_TRUE(Eventually([this] { return SendCount() == 1; })) << "sent once the box was answered";
    std::unique_ptr<CRZSendNoteMsgFunc> request = LastSend();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(std::u16string(request->m_note.m_receivers), u"민수;");
    EXPECT_EQ(std::u16string(request->m_note.m_noteText), std::u16string(300, u'가'));
    EXPECT_TRUE(Eventually([this] { return ComposeViews().empty(); }));
}

} // namespace
