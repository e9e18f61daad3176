#include "views/conversation/input_ctrls.h"

#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "views/conversation/history_ctrls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

// An input box in a window on the headless screen, focused.
class InputBox : public ::testing::Test {
protected:
    template <class T> T* Make()
    {
        auto* edit = CSkinCtrl::CreateAt(m_view.Host(), std::make_unique<T>(), 10, 10, 300, 120);
        edit->SetFlag(kSkinVisible | kSkinTabStop, SkinFlagState::Set);
        os::SetFocus(m_window.view);
        edit->SetFocus();
        return edit;
    }
    // Ctrl+V as the user presses it (keys are read as their messages are handled).
    void PressPaste()
    {
        m_screen.display.KeyDown(os::kVkControl);
        m_screen.display.KeyDown('V');
        ASSERT_TRUE(m_screen.display.Settle());
        m_screen.display.KeyUp('V');
        m_screen.display.KeyUp(os::kVkControl);
        ASSERT_TRUE(m_screen.display.Settle());
    }

    skintest::Screen m_screen;
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 100, 100, 420, 260 }, false };
};

TEST_F(InputBox, PastesAsMuchAsTheLimitLeavesAndEverythingWithoutOne)
{
    const std::u16string pair = u"\U0001F600";
    struct Case {
        const char* what;
        int32_t limit;
        std::u16string text;
        int32_t selStart; // the caret, or a selection to selEnd
        int32_t selEnd;
        std::u16string clipboard;
        std::u16string expected;
        int32_t caret;
    };
    const std::u16string t295(295, u'a');
    const std::u16string t300(300, u'a');
    const Case cases[] = {
        { "room for 5 of 10", 300, t295, 100, 100, u"0123456789", t295.substr(0, 100) + u"01234" + t295.substr(100),
            105 },
        { "a selection of 10 makes room for 10", 300, t300, 100, 110, std::u16string(20, u'z'),
            t300.substr(0, 100) + std::u16string(10, u'z') + t300.substr(110), 110 },
        { "no limit: the whole text", 0, u"ab", 1, 1, std::u16string(5000, u'q'),
            u"a" + std::u16string(5000, u'q') + u"b", 5001 },
        { "no room left", 300, t300, 300, 300, u"x", t300, 300 },
        { "room for one unit: a pair does not fit", 10, u"123456789", 9, 9, pair + u"x", u"123456789", 9 },
        { "room for two: the letter, not half the pair", 10, u"12345678", 8, 8, u"a" + pair, u"12345678a", 9 },
        { "a pair that fits", 10, u"1234567", 7, 7, u"a" + pair, u"1234567a" + pair, 10 },
        { "line breaks count one each", 5, u"", 0, 0, u"1\r\n2\r\n3", u"1\n2\n3", 5 },
        { "longer than the limit already: nothing", 5, u"123456", 6, 6, u"x", u"123456", 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* note = Make<CRZNoteEditCtrl>();
        note->SetLimit(c.limit);
        note->SetText(c.text);
        note->SetSel(c.selStart, c.selEnd);
        os::SetClipboardText(c.clipboard);
        PressPaste();
        EXPECT_EQ(U8(note->CSkinEditBase::GetText()), U8(c.expected));
        int32_t start = -1;
        int32_t end = -1;
        note->GetSel(start, end);
        EXPECT_EQ(start, c.caret);
        EXPECT_EQ(end, c.caret);
        EXPECT_EQ(note->GetTextLength(), static_cast<int32_t>(c.expected.size()));
        note->Destroy();
    }
}

TEST_F(InputBox, GivesCrLfAndAppendsAtTheEnd)
{
    auto* chat = Make<CRZChatEditCtrl>();
    m_screen.display.Type(u"첫 줄\r둘째");
    ASSERT_TRUE(m_screen.display.Settle());
    EXPECT_EQ(U8(chat->GetText()), "첫 줄\r\n둘째");

    chat->SetText(u"a\r\nb\nc\rd");
    EXPECT_EQ(U8(chat->GetText()), "a\r\nb\r\nc\r\nd");

    // The caret in the middle: the code goes to the end, and so does the caret.
    chat->SetText(u"abc");
    chat->SetCaret(1);
    m_view.Host().SetFocusCtrl(nullptr);
    chat->AppendText(u"/하하");
    EXPECT_EQ(U8(chat->GetText()), "abc/하하");
    EXPECT_EQ(chat->GetCaret(), 6);
    EXPECT_EQ(m_view.Host().GetFocusCtrl(), chat);

    chat->Clear();
    EXPECT_EQ(U8(chat->GetText()), "");
    EXPECT_EQ(chat->GetCaret(), 0);
}

TEST_F(InputBox, HangulComesThroughTheInputMethodAndASyllableInProgressIsSentOnce)
{
    os::ImeSetNativeMode(false);
    auto* chat = Make<CRZChatEditCtrl>();
    EXPECT_TRUE(os::ImeIsNativeMode()) << "typing starts in Hangul";
    os::HeadlessDisplay& display = m_screen.display;

    display.ImeStart();
    display.ImeCompose(u"ㅎ");
    display.ImeCompose(u"하");
    display.ImeCompose(u"한");
    display.ImeCommit(u"한");
    display.ImeStart();
    display.ImeCompose(u"ㄱ");
    display.ImeCompose(u"그");
    display.ImeCompose(u"글");
    // Enter while "글" is being composed: what is sent holds it.
    EXPECT_EQ(U8(chat->GetText()), "한글");
    chat->Clear();
    // The input method commits the syllable it still holds: it was sent already.
    display.ImeCommit(u"글");
    EXPECT_EQ(U8(chat->GetText()), "");
    // Typing goes on as usual.
    display.ImeStart();
    display.ImeCompose(u"ㄴ");
    display.ImeCompose(u"네");
    display.ImeCommit(u"네");
    display.Type(u"!");
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(U8(chat->GetText()), "네!");

    // A composition ended by the pane stays as typed; the late commit adds nothing.
    display.ImeStart();
    display.ImeCompose(u"요");
    chat->CommitComposition();
    display.ImeCommit(u"요");
    EXPECT_EQ(U8(chat->GetText()), "네!요");
}

TEST_F(InputBox, ANoteCannotStartAHangulSyllableInItsLastPlace)
{
    auto* note = Make<CRZNoteEditCtrl>();
    os::HeadlessDisplay& display = m_screen.display;
    note->SetLimit(5);
    note->SetText(u"1234");
    note->SetSel(4, 4);
    display.ImeStart();
    display.ImeCompose(u"ㅎ");
    display.ImeCompose(u"하");
    display.ImeCommit(u"하");
    EXPECT_EQ(U8(note->GetText()), "1234");
    display.Type(u"5");
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(U8(note->GetText()), "12345");

    // Two places left: the syllable is composed and kept.
    note->SetText(u"123");
    note->SetSel(3, 3);
    display.ImeStart();
    display.ImeCompose(u"ㅎ");
    display.ImeCompose(u"하");
    display.ImeCommit(u"하");
    EXPECT_EQ(U8(note->GetText()), "123하");
    // A selection makes room as well.
    note->SetText(u"12345");
    note->SetSel(0, 3);
    display.ImeStart();
    display.ImeCompose(u"가");
    display.ImeCommit(u"가");
    EXPECT_EQ(U8(note->GetText()), "가45");
}

TEST_F(InputBox, TemplatesBuildTheInputsOfTheirTypes)
{
    RegisterConversationControls();
    CSkinChatEditElement chat;
    chat.m_typeId = kSkinTypeChatEdit;
    chat.m_name = u"edit_chat";
    chat.m_flags = kSkinVisible | kSkinTabStop;
    CSkinNoteEditElement note;
    note.m_typeId = kSkinTypeNoteEdit;
    std::unique_ptr<CSkinCtrl> built = chat.CreateControl();
    ASSERT_NE(dynamic_cast<CRZChatEditCtrl*>(built.get()), nullptr);
    EXPECT_EQ(built->GetName(), u"edit_chat");
    EXPECT_EQ(built->GetType(), static_cast<int32_t>(kSkinTypeChatEdit));
    EXPECT_NE(dynamic_cast<CRZNoteEditCtrl*>(note.CreateControl().get()), nullptr);
    // Each refuses the other's element.
    CRZChatEditCtrl other;
    EXPECT_EQ(other.LoadProperties(&note), 0);
}

} // namespace
