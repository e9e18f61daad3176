#include "skin/controls/edit_ctrl.h"

#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/messages.h"
#include "os/ui/system.h"
#include "skin/controls/multi_edit_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using skintest::Screen;
using skintest::Swatch;
using skintest::ViewWindow;
using Log = std::vector<std::string>;

constexpr uint32_t kEditFlags = kSkinVisible | kSkinTabStop | kSkinEditable;
constexpr float kFontSize = 14;

std::unique_ptr<CSkinEditElement> EditElement()
{
    auto element = std::make_unique<CSkinEditElement>();
    element->m_typeId = kSkinTypeEdit;
    element->m_name = u"edit_id";
    element->m_flags = kEditFlags;
    element->m_fontFace = u"Sans";
    element->m_fontSize = static_cast<uint32_t>(kFontSize);
    return element;
}

std::unique_ptr<CSkinMultiEditElement> MultiEditElement()
{
    auto element = std::make_unique<CSkinMultiEditElement>();
    element->m_typeId = kSkinTypeMultiEdit;
    element->m_name = u"edit_memo";
    element->m_flags = kEditFlags;
    element->m_fontFace = u"Sans";
    element->m_fontSize = static_cast<uint32_t>(kFontSize);
    return element;
}

// The element as a white box with a thin frame, as a skin draws an edit.
template <typename Element> std::unique_ptr<Element> Framed(std::unique_ptr<Element> element)
{
    element->m_borderWidth = 1;
    element->m_borderColor = 0xFF8DA2BA;
    element->m_backgroundColor = 0xFFFFFFFF;
    element->m_insetX = 4;
    element->m_insetY = 4;
    return element;
}

// The edit's text with '|' at the caret and '^' at the other end of a selection that
// shows.
std::string Picture(const CSkinEditBase& edit)
{
    const std::u16string& text = edit.GetText();
    const size_t caret = static_cast<size_t>(edit.GetCaret());
    const size_t anchor = static_cast<size_t>(edit.GetAnchor());
    const bool selection = edit.GetCaretState() == kSkinCaretSelection && anchor != caret;
    std::u16string out;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (selection && i == anchor)
            out += u'^';
        if (i == caret)
            out += u'|';
        if (i < text.size())
            out += text[i];
    }
    return os::Utf16ToUtf8(out);
}

// Text and caret from a picture (no selection).
void Start(CSkinEditBase& edit, std::string_view picture)
{
    std::u16string text = os::Utf8ToUtf16(picture);
    const size_t caret = text.find(u'|');
    ASSERT_NE(caret, std::u16string::npos) << picture;
    text.erase(caret, 1);
    if (auto* single = dynamic_cast<CSkinEditCtrl*>(&edit))
        single->SetText(text);
    else
        dynamic_cast<CSkinMultiEditCtrl&>(edit).SetText(text);
    // A move without Shift hides what an earlier case selected.
    edit.OnKeyDown(os::kVkEnd, 1, 0, 0, 0);
    edit.OnKeyDown(os::kVkHome, 1, 0, 0, 0);
    edit.SetCaret(static_cast<int32_t>(caret));
}

// Plays keys on the edit as the host hands them over. Tokens, separated by spaces:
// 'text' types each unit of the text; copy, cut, paste; key names L R U D Home End
// PgUp PgDn Del A, and BS Tab Enter (typed), each after any of ^ (Ctrl) and +
// (Shift), held on the display while the key goes down.
void Play(CSkinEditBase& edit, os::HeadlessDisplay& display, std::string_view script)
{
    struct Key {
        const char* name;
        uint32_t code;
        bool typed;
    };
    static const Key kKeys[] = { { "L", os::kVkLeft, false }, { "R", os::kVkRight, false }, { "U", os::kVkUp, false },
        { "D", os::kVkDown, false }, { "Home", os::kVkHome, false }, { "End", os::kVkEnd, false },
        { "PgUp", os::kVkPrior, false }, { "PgDn", os::kVkNext, false }, { "Del", os::kVkDelete, false },
        { "A", 'A', false }, { "BS", 8, true }, { "Tab", 9, true }, { "Enter", 13, true } };
    size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            ++at;
            continue;
        }
        if (script[at] == '\'') {
            const size_t end = script.find('\'', at + 1);
            ASSERT_NE(end, std::string_view::npos) << script;
            for (char16_t unit : os::Utf8ToUtf16(script.substr(at + 1, end - at - 1)))
                edit.OnChar(unit);
            at = end + 1;
            continue;
        }
        const size_t end = std::min(script.find(' ', at), script.size());
        std::string_view token = script.substr(at, end - at);
        at = end;
        if (token == "copy") {
            edit.Copy();
            continue;
        }
        if (token == "cut") {
            edit.Cut();
            continue;
        }
        if (token == "paste") {
            edit.Paste();
            continue;
        }
        std::vector<uint32_t> held;
        while (!token.empty() && (token[0] == '^' || token[0] == '+')) {
            held.push_back(token[0] == '^' ? os::kVkControl : os::kVkShift);
            token.remove_prefix(1);
        }
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (token == k.name)
                key = &k;
        ASSERT_NE(key, nullptr) << token;
        // A key's handler sees the modifiers whose messages were taken before its own, so the
        // presses and releases are taken (by the window holding the focus, if any) around the
        // key, which is handed to the edit directly.
        for (uint32_t modifier : held)
            display.KeyDown(modifier);
        if (!held.empty()) {
            ASSERT_TRUE(display.Settle());
        }
        if (key->typed)
            edit.OnChar(key->code);
        else
            edit.OnKeyDown(key->code, 1, 0, 0, 0);
        for (uint32_t modifier : held)
            display.KeyUp(modifier);
        if (!held.empty()) {
            ASSERT_TRUE(display.Settle());
        }
    }
}

struct KeyCase {
    const char* start;
    const char* keys;
    const char* expected;
    const char* clipboardBefore = nullptr;
    const char* clipboardAfter = nullptr; // checked when given
};

// Edits built from their elements, standing alone (no host) with room for the texts
// of the tables, on a headless display for the key state and the clipboard.
class EditKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(single.CreateFromElement(EditElement().get()), 1);
        single.Move(0, 0, 400, 24, SkinRepaint::Later);
        ASSERT_EQ(multi.CreateFromElement(MultiEditElement().get()), 1);
        multi.Move(0, 0, 400, 200, SkinRepaint::Later);
    }

    void Check(CSkinEditBase& edit, const KeyCase& c)
    {
        SCOPED_TRACE(std::string(c.start) + "  [" + c.keys + "]");
        os::SetClipboardText(os::Utf8ToUtf16(c.clipboardBefore ? c.clipboardBefore : "(none)"));
        Start(edit, c.start);
        Play(edit, display, c.keys);
        EXPECT_EQ(Picture(edit), c.expected);
        if (c.clipboardAfter) {
            EXPECT_EQ(os::Utf16ToUtf8(os::GetClipboardText().value_or(u"")), c.clipboardAfter);
        }
    }

    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    CSkinEditCtrl single;
    CSkinMultiEditCtrl multi;
};

// What both edits do alike, over Latin, Korean, mixed text and characters above
// U+FFFF (which are never split).
const KeyCase kCommonCases[] = {
    { "|hello world", "^R", "hello |world" },
    { "|hello world", "^R ^R", "hello world|" },
    { "hello world|", "^L", "hello |world" },
    { "hello world|", "^L ^L", "|hello world" },
    { "hello| world", "+R +R", "hello^ w|orld" },
    { "hello| world", "+^L", "|hello^ world" },
    // A move without Shift hides the selection; Copy still takes anchor to caret.
    { "|abc", "+R +R L copy", "a|bc", nullptr, "a" },
    { "ab|c", "BS BS BS", "|c" },
    { "a|bc", "Del", "a|c" },
    { "abc|", "^A 'x'", "x|" },
    { "abc|", "^A cut", "|", nullptr, "abc" },
    { "abc|", "^A BS", "|" },
    { "a|bc", "cut", "a|bc", "keep", "keep" }, // nothing shows as selected: nothing is cut
    { "ab|", "'cd' ^Home 'x'", "x|abcd" },
    { "ab|", "paste", "abxy|", "xy" },
    { "a|bc", "+R paste", "a-|c", "-" },
    { "|안녕 세상", "^R", "안녕 |세상" },
    { "안녕 세상|", "BS '계'", "안녕 세계|" },
    { "안녕| 세상", "+L +L cut", "| 세상", nullptr, "안녕" },
    { "abc 한글 def|", "^L ^L +^R", "abc ^한글 |def" },
    { "abc 한글 def|", "+^L +^L copy", "abc |한글 def^", nullptr, "한글 def" },
    { "a|😀b", "R", "a😀|b" },
    { "a😀|b", "L", "a|😀b" },
    { "a😀|b", "BS", "a|b" },
    { "a|😀b", "Del", "a|b" },
    { "a|😀b", "+R copy", "a^😀|b", nullptr, "😀" },
    { "|😀😀 x", "^R", "😀😀 |x" },
    { "x|", "'😀'", "x😀|" },
    { "x|", "'\x1b\x01'", "x|" }, // Escape and Ctrl+A's character are no text
    { "ab|", "Tab", "ab|" },
};

TEST_F(EditKeys, BothEditsTypeMoveSelectAndDeleteAlike)
{
    for (const KeyCase& c : kCommonCases) {
        Check(single, c);
        Check(multi, c);
    }
}

TEST_F(EditKeys, SingleLineEditsHaveOneLine)
{
    const KeyCase cases[] = {
        { "ab|", "Enter", "ab|" },
        { "a|b", "Home 'x' End 'y'", "xaby|" },
        { "a|b", "U D PgDn", "a|b" },
        { "ab|", "paste", "ab12|", "12\r\n34" },
        { "ab|", "paste", "ab|", "\nxy" },
    };
    for (const KeyCase& c : cases)
        Check(single, c);
}

TEST_F(EditKeys, MultiLineEditsMoveByLines)
{
    const KeyCase cases[] = {
        { "ab\ncd|\nef", "Home", "ab\n|cd\nef" },
        { "ab\n|cd\nef", "End", "ab\ncd|\nef" },
        { "ab\ncd\nef|", "Home Home", "ab\ncd\n|ef" },
        { "aaa\na|aa", "U", "a|aa\naaa" },
        { "a|aa\naaa\naaa", "D D", "aaa\naaa\na|aa" },
        // Above the first line is the start of the text, below the last its end.
        { "a|a\naa\naa", "U", "|aa\naa\naa" },
        { "aa\naa\na|a", "D", "aa\naa\naa|" },
        { "|\nab", "U", "|\nab" },
        { "가가\n가가|", "U", "가가|\n가가" },
        { "😀😀\n😀|", "U", "😀|😀\n😀" },
        { "😀\n😀|", "BS BS", "😀|" },
        { "ab|", "Enter 'c'", "ab\nc|" },
        { "ab\n|cd", "BS", "ab|cd" },
        { "ab|\ncd", "Del", "ab|cd" },
        { "ab|\ncd", "^R", "ab\n|cd" },
        { "ab\ncd|", "^Home", "|ab\ncd" },
        { "|ab\ncd", "^End", "ab\ncd|" },
        { "ab\ncd|", "+^Home cut", "|", nullptr, "ab\ncd" },
        { "ab\nc|d", "+Home +L", "ab|\nc^d" },
        // Line breaks of any kind arrive as line feeds.
        { "|", "paste", "x\ny\nz|", "x\r\ny\rz" },
    };
    for (const KeyCase& c : cases)
        Check(multi, c);
}

TEST_F(EditKeys, LimitsCutPastesAndRefuseTypingWithoutSplittingPairs)
{
    struct Case {
        bool multiLine;
        int32_t limit;
        KeyCase keys;
    };
    const Case cases[] = {
        { false, 5, { "abcd|", "paste", "abcdw|", "wxyz" } }, { false, 5, { "abcd|", "'xy'", "abcdx|" } },
        { false, 5, { "abc|", "paste", "abcd|", "d😀" } }, // no room for the pair
        { false, 5, { "abcd|", "'😀'", "abcd|" } },
        { false, 5, { "abc|de", "^A paste", "vwxyz|", "vwxyz!" } }, // the selection makes room
        { false, 5, { "abcde|", "paste", "abcde|", "x" } }, { true, 3, { "abc|", "'d'", "abc|" } },
        { true, 3, { "abc|", "paste", "abc|", "de" } }, { true, 4, { "ab|", "paste", "ab\nc|", "\r\ncd" } },
        { true, 0, { "ab|", "paste", "ab123456|", "123456" } }, // 0: no limit
    };
    for (const Case& c : cases) {
        CSkinEditBase& edit = c.multiLine ? static_cast<CSkinEditBase&>(multi) : single;
        edit.SetLimitText(c.limit);
        Check(edit, c.keys);
    }
}

TEST_F(EditKeys, DigitsOnlyRefusesOtherTextWhole)
{
    auto element = EditElement();
    element->m_digitsOnly = 1;
    CSkinEditCtrl digits;
    ASSERT_EQ(digits.LoadProperties(element.get()), 1);
    const KeyCase cases[] = {
        { "1|", "'a'", "1|" }, { "1|", "'2'", "12|" }, { "1|", "paste", "1|", "23a" },
        { "1|", "paste", "1234|", "234" },
        { "1|", "^A paste", "1|", "x" }, // a refused paste keeps the selection's text
        { "10|", "^A 'a' '0'", "0|" }, // a refused letter keeps the selection for the next digit
    };
    for (const KeyCase& c : cases)
        Check(digits, c);
}

TEST_F(EditKeys, PasswordsAreNeverCopiedOrCut)
{
    auto element = EditElement();
    element->m_password = 1;
    CSkinEditCtrl password;
    ASSERT_EQ(password.LoadProperties(element.get()), 1);
    auto multiElement = MultiEditElement();
    multiElement->m_password = 1;
    CSkinMultiEditCtrl multiPassword;
    ASSERT_EQ(multiPassword.LoadProperties(multiElement.get()), 1);
    for (CSkinEditBase* edit :
        { static_cast<CSkinEditBase*>(&password), static_cast<CSkinEditBase*>(&multiPassword) }) {
        Check(*edit, { "secret|", "^A copy", "^secret|", "old", "n/a" });
        Check(*edit, { "secret|", "^A cut", "^secret|", "old", "old" });
        Check(*edit, { "secret|", "^A paste", "new|", "new" });
        EXPECT_TRUE(edit->IsPassword());
        // The program itself still reads the text.
        EXPECT_EQ(edit->GetText(), u"new");
    }
}

TEST_F(EditKeys, ReadOnlyEditsMoveSelectAndCopyButChangeNothing)
{
    auto element = EditElement();
    element->m_flags = kSkinVisible | kSkinTabStop; // without the editable bit
    CSkinEditCtrl readOnly;
    ASSERT_EQ(readOnly.LoadProperties(element.get()), 1);
    EXPECT_FALSE(readOnly.IsEditable());
    const KeyCase cases[] = {
        { "ab|c", "'x' BS Del Enter", "ab|c" },
        { "ab|c", "paste", "ab|c", "new" },
        { "ab|c", "+L cut", "a|b^c", "keep", "keep" },
        { "ab|c", "+L +L copy", "|ab^c", nullptr, "ab" },
        { "|ab c", "^R End", "ab c|" },
        { "ab|c", "+L Del", "a|bc" },
    };
    for (const KeyCase& c : cases)
        Check(readOnly, c);

    // Nor does the input method change it.
    Start(readOnly, "ab|");
    readOnly.OnImeStartComposition();
    readOnly.OnImeComposition(u'가', os::kImeCompositionString | os::kImeCaretStays);
    readOnly.OnImeEndComposition();
    EXPECT_EQ(Picture(readOnly), "ab|");
}

TEST_F(EditKeys, ReplacedTextNeverLeavesTheCaretOrSelectionBeyondIt)
{
    Start(single, "abcdef|");
    Play(single, display, "+Home");
    single.SetText(u"xy");
    EXPECT_EQ(single.GetAnchor(), 2);
    EXPECT_EQ(Picture(single), "|xy^");
    single.Copy();
    EXPECT_EQ(os::GetClipboardText(), u"xy");
    Start(single, "abc|");
    Play(single, display, "+L +L");
    single.SetText(u"😀😀");
    EXPECT_EQ(single.GetAnchor(), 2); // not inside the second pair
    EXPECT_EQ(single.GetSelectedText(), u"😀");

    // The multi-line edit keeps its caret and selection, within the new text.
    Start(multi, "ab\ncdef|");
    Play(multi, display, "+L +L");
    multi.SetText(u"ab\nc");
    EXPECT_EQ(Picture(multi), "ab\nc|");
    EXPECT_EQ(multi.GetSelectedText(), u"");
    multi.SetText(u"x😀");
    multi.SetCaret(2);
    EXPECT_EQ(multi.GetCaret(), 1);
    // Drawing after each change measures only what is there.
    os::Bitmap bitmap(400, 200);
    os::Graphics graphics(bitmap);
    multi.OnFocusChanged(nullptr, &multi);
    multi.Draw(graphics, {}, {}, {});
    single.OnFocusChanged(nullptr, &single);
    single.Draw(graphics, {}, {}, {});
}

// ---- input method ----

// Plays a composition through the input method, as the display delivers it: the
// syllables being composed, then the one committed.
void Compose(os::HeadlessDisplay& display, std::initializer_list<const char16_t*> steps, const char16_t* committed)
{
    for (const char16_t* step : steps)
        display.ImeCompose(step);
    display.ImeCommit(committed);
}

// An edit of each kind in a window, the single-line one focused.
struct EditWindow {
    EditWindow()
    {
        CSkinHostCtrl& host = view.Host();
        auto made = std::make_unique<CSkinEditCtrl>();
        made->LoadProperties(EditElement().get());
        single = CSkinCtrl::CreateAt(host, std::move(made), 10, 10, 300, 24);
        auto madeMulti = std::make_unique<CSkinMultiEditCtrl>();
        madeMulti->LoadProperties(MultiEditElement().get());
        multi = CSkinCtrl::CreateAt(host, std::move(madeMulti), 10, 50, 300, 120);
        Focus(single);
    }
    void Focus(CSkinCtrl* edit)
    {
        view.Host().SetFocusCtrl(edit);
        os::SetFocus(window.view);
        EXPECT_TRUE(screen.display.Settle());
    }

    Screen screen;
    CSkinView view;
    ViewWindow window { view, { 100, 100, 500, 300 }, false };
    CSkinEditCtrl* single { nullptr };
    CSkinMultiEditCtrl* multi { nullptr };
};

TEST(EditInputMethod, KoreanTypedThroughCompositionGivesTheSyllables)
{
    EditWindow w;
    auto& d = w.screen.display;
    for (CSkinEditBase* edit : { static_cast<CSkinEditBase*>(w.single), static_cast<CSkinEditBase*>(w.multi) }) {
        w.Focus(edit);
        d.ImeStart();
        d.ImeCompose(u"ㅎ");
        d.ImeCompose(u"하");
        ASSERT_TRUE(d.Settle());
        // The composition shows in place, the caret before it.
        EXPECT_EQ(Picture(*edit), "|하");
        EXPECT_EQ(edit->GetInputState(), kSkinInputComposing);
        EXPECT_EQ(edit->GetCaretState(), kSkinCaretComposeLit);
        Compose(d, { u"한" }, u"한");
        // A second syllable, as input methods send it after a commit: without a new start.
        Compose(d, { u"ㄱ", u"구", u"국" }, u"국");
        d.ImeStart();
        Compose(d, { u"ㅇ", u"어" }, u"어");
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(Picture(*edit), "한국어|");
        EXPECT_EQ(edit->GetInputState(), kSkinInputNone);
        EXPECT_EQ(edit->GetCaretState(), kSkinCaretShown);
    }
}

TEST(EditInputMethod, CompositionsGoWhereTheCaretIsAndLeaveCleanly)
{
    EditWindow w;
    auto& d = w.screen.display;
    CSkinEditCtrl& edit = *w.single;
    struct Case {
        const char* start;
        const char* keys; // played before composing
        std::vector<const char16_t*> steps;
        const char16_t* committed; // null: the composition is emptied, then ends
        const char* expected;
    };
    const Case cases[] = {
        // In the middle of the text the caret ends right after the new syllable.
        { "a|b", "", { u"ㄱ", u"가" }, u"가", "a가|b" },
        { "|ab", "+R +R", { u"ㄴ" }, u"나", "나|" }, // over the selection
        { "ab|", "", { u"ㄱ" }, nullptr, "ab|" },
        { "|ab", "", { u"ㄱ" }, nullptr, "|ab" },
        { "a|b", "", { u"😀" }, u"😀", "a😀|b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Start(edit, c.start);
        Play(edit, d, c.keys);
        d.ImeStart();
        for (const char16_t* step : c.steps)
            d.ImeCompose(step);
        if (c.committed) {
            d.ImeCommit(c.committed);
        } else {
            d.ImeCompose(u"");
            ASSERT_TRUE(d.Settle());
            EXPECT_EQ(edit.GetInputState(), kSkinInputStarted);
            os::input::ImeCommit(u"");
        }
        ASSERT_TRUE(d.Settle());
        EXPECT_EQ(Picture(edit), c.expected);
    }

    // With the text full, nothing composed goes in.
    edit.SetLimitText(2);
    Start(edit, "ab|");
    d.ImeStart();
    Compose(d, { u"ㄱ", u"가" }, u"가");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(edit), "ab|");

    // Shift, for a doubled consonant, leaves the composition alone.
    Start(edit, "|");
    d.ImeStart();
    d.ImeCompose(u"ㄱ");
    d.KeyDown(os::kVkShift);
    ASSERT_TRUE(d.Settle());
    Compose(d, { u"ㄲ", u"까" }, u"까");
    d.KeyUp(os::kVkShift);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(edit), "까|");

    // Keys that move during a composition keep what was composed.
    edit.SetLimitText(-1);
    Start(edit, "ab|");
    d.ImeStart();
    d.ImeCompose(u"가");
    d.KeyDown(os::kVkLeft);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(edit), "ab|가");
    d.KeyUp(os::kVkLeft);
    d.ImeCommit(u"");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(edit.GetText(), u"ab가");
}

// ---- notifications, focus and blinking ----

TEST(EditWindowTest, NotifiesItsParentAndBlinksWhileFocused)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 500, 300 }, false);
    CSkinHostCtrl& host = view.Host();
    Swatch* pane = screen.Add(&host, "pane", { 0, 0, 400, 200 }, kSkinVisible);
    auto made = std::make_unique<CSkinEditCtrl>();
    made->LoadProperties(EditElement().get());
    CSkinEditCtrl* edit = CSkinCtrl::CreateAt(*pane, std::move(made), 10, 10, 200, 24);
    auto madeMulti = std::make_unique<CSkinMultiEditCtrl>();
    madeMulti->LoadProperties(MultiEditElement().get());
    CSkinMultiEditCtrl* multi = CSkinCtrl::CreateAt(*pane, std::move(madeMulti), 10, 50, 200, 100);
    auto& d = screen.display;
    os::SetFocus(window.view);
    ASSERT_TRUE(d.Settle());

    host.SetFocusCtrl(edit);
    EXPECT_EQ(edit->GetCaretState(), kSkinCaretShown);
    EXPECT_EQ(screen.log, (Log { "pane notify 13 0" }));
    screen.log.clear();
    d.KeyDown('Q');
    d.KeyUp('Q');
    d.Type(u"q\r");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(screen.log,
        (Log { "pane notify 14 81", "pane notify 15 65617", "pane notify 16 113", "pane notify 16 13",
            "pane notify 9 0" }));
    EXPECT_EQ(edit->GetText(), u"q");

    // The caret blinks every 500 ms while the edit has the focus.
    ASSERT_TRUE(d.AdvanceTime(500));
    EXPECT_EQ(edit->GetCaretState(), kSkinCaretHidden);
    ASSERT_TRUE(d.AdvanceTime(500));
    EXPECT_EQ(edit->GetCaretState(), kSkinCaretShown);

    // Tab moves the focus to the next tab stop, the multi-line edit.
    screen.log.clear();
    d.Type(u"\t");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(host.GetFocusCtrl(), multi);
    EXPECT_EQ(screen.log, (Log { "pane notify 16 9", "pane notify 8 0" }));
    ASSERT_TRUE(d.AdvanceTime(500));
    EXPECT_EQ(edit->GetCaretState(), kSkinCaretShown); // no longer blinking
    EXPECT_EQ(multi->GetCaretState(), kSkinCaretHidden);

    // Enter is a line feed there (no notification 9), and a Ctrl move reaches it
    // through the host. Keys read the modifiers' state as they are handled.
    screen.log.clear();
    d.Type(u"ab\rcd");
    d.KeyDown(os::kVkControl);
    d.KeyDown(os::kVkHome);
    ASSERT_TRUE(d.Settle());
    d.KeyUp(os::kVkHome);
    d.KeyUp(os::kVkControl);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(*multi), "|ab\ncd");
    EXPECT_EQ(screen.log,
        (Log { "pane notify 16 97", "pane notify 16 98", "pane notify 16 13", "pane notify 16 99", "pane notify 16 100",
            "pane notify 14 17", "pane notify 14 36", "pane notify 15 65572", "pane notify 15 65553" }));
}

// ---- the mouse ----

// The height of a line of Latin text in the edit.
float LineHeight(const CSkinEditBase& edit)
{
    return os::TextLayout(u"x", edit.GetFont(), edit.GetStringFormat(), os::RectF(0, 0, 300, 0)).Bounds().height;
}

// The x of each caret place of the text as the single-line edit lays it out.
std::vector<float> Places(const CSkinEditBase& edit, std::u16string_view text)
{
    os::StringFormat format = edit.GetStringFormat();
    format.flags |= os::StringFormatFlagsNoWrap;
    const os::TextLayout layout(text, edit.GetFont(), format, os::RectF(0, 0, 0, 20));
    std::vector<float> places;
    for (const os::RectF& box : layout.CharacterBoxes())
        places.push_back(box.x);
    places.push_back(layout.CharacterBoxes().back().Right());
    return places;
}

// A blink of the caret draws its bar's few pixels again, no more, and the window then
// shows what a whole redraw shows, with the bar and without it; in both edits.
TEST(EditWindowTest, ABlinkRepaintsTheCaretBarAloneAndShowsAsAWholeRedraw)
{
    for (const bool multiLine : { false, true }) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single-line");
        Screen screen;
        CSkinView view;
        ViewWindow window(view, { 100, 100, 400, 220 }, false);
        CSkinHostCtrl& host = view.Host();
        Swatch* back = screen.Add(&host, "back", { 0, 0, 300, 120 }, kSkinVisible, 0xFFF2F5F9);
        CSkinEditBase* edit = nullptr;
        const CSkinRect box { 10, 10, 280, multiLine ? 90 : 26 };
        if (multiLine) {
            auto made = std::make_unique<CSkinMultiEditCtrl>();
            made->LoadProperties(Framed(MultiEditElement()).get());
            edit = CSkinCtrl::CreateAt(*back, std::move(made), box.x, box.y, box.width, box.height);
        } else {
            auto made = std::make_unique<CSkinEditCtrl>();
            made->LoadProperties(Framed(EditElement()).get());
            edit = CSkinCtrl::CreateAt(*back, std::move(made), box.x, box.y, box.width, box.height);
        }
        auto& d = screen.display;
        os::SetFocus(window.view);
        host.SetFocusCtrl(edit);
        d.Type(multiLine ? u"첫 줄\r둘째 줄" : u"안녕 hello");
        ASSERT_TRUE(d.Settle());
        ASSERT_EQ(edit->GetCaretState(), kSkinCaretShown);

        for (const int expected : { kSkinCaretHidden, kSkinCaretShown }) {
            ASSERT_TRUE(d.AdvanceTime(500));
            ASSERT_EQ(edit->GetCaretState(), expected);
            const std::vector<CSkinRect>& repainted = host.GetLastRepaint();
            ASSERT_EQ(repainted.size(), 1u);
            const CSkinRect bar = repainted.front();
            EXPECT_LE(bar.width, 4) << "the bar, not the edit";
            EXPECT_LE(bar.height, 24);
            EXPECT_EQ(IntersectSkinRect(bar, box), bar);

            // The window as a whole redraw paints it.
            os::Bitmap whole(300, 120);
            os::Graphics graphics(whole);
            const CSkinRect all { 0, 0, 300, 120 };
            host.Paint(graphics, all, all, all);
            const os::Bitmap shot = d.Snapshot();
            int differing = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 300; ++x)
                    differing += shot.PixelAt(100 + x, 100 + y) != whole.PixelAt(x, y);
            EXPECT_EQ(differing, 0) << "caret state " << expected;
        }
    }
}

TEST(EditMouse, ClicksPlaceTheCaretDragsSelectAndDoubleClicksTakeAWord)
{
    EditWindow w;
    auto& d = w.screen.display;
    CSkinEditCtrl& edit = *w.single;
    edit.SetText(u"one 두울 three");
    const std::vector<float> places = Places(edit, edit.GetText());
    // Screen x of a place: window 100, control 10, inset 2.
    const auto at = [&](size_t place, float shift) {
        return os::Point { static_cast<int>(112 + places[place] + shift), 122 };
    };
    d.Click(at(1, 1)); // just right of the place after "o"
    ASSERT_TRUE(d.AdvanceTime(1000));
    EXPECT_EQ(Picture(edit), "o|ne 두울 three");
    d.Click(at(5, -1)); // just left of the place after "두"
    ASSERT_TRUE(d.AdvanceTime(1000));
    EXPECT_EQ(edit.GetCaret(), 5);
    d.Click({ 400, 122 }); // past the end
    ASSERT_TRUE(d.AdvanceTime(1000));
    EXPECT_EQ(edit.GetCaret(), 12);

    // A drag selects; it may go on outside the edit, which holds the mouse.
    d.MouseDown(at(4, 0));
    ASSERT_TRUE(d.Settle());
    d.MouseMove(at(6, 0));
    d.MouseMove({ 600, 25 });
    d.MouseUp({ 600, 25 });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(edit), "one ^두울 three|");
    EXPECT_EQ(w.view.Host().GetCaptureCtrl(), nullptr);

    // A double click takes the word under it.
    ASSERT_TRUE(d.AdvanceTime(1000));
    d.Click(at(5, 0));
    d.Click(at(5, 0));
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(edit), "one ^두울| three");

    // In the multi-line edit a click finds the line too.
    w.Focus(w.multi);
    w.multi->SetText(u"first\nsecond\nthird");
    const float lineHeight = LineHeight(*w.multi);
    d.Click({ 400, static_cast<int>(150 + 2 + lineHeight * 1.5f) });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(*w.multi), "first\nsecond|\nthird");
    ASSERT_TRUE(d.AdvanceTime(1000));
    d.Click({ 112, static_cast<int>(150 + 2 + lineHeight * 2.5f) });
    d.Click({ 112, static_cast<int>(150 + 2 + lineHeight * 2.5f) });
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(Picture(*w.multi), "first\nsecond\n^third|");
}

// ---- scrolling ----

TEST(EditScroll, LongTextScrollsFiveCharactersAtATimeAndBack)
{
    EditWindow w;
    auto& d = w.screen.display;
    CSkinEditCtrl& edit = *w.single;
    edit.Move(10, 10, 60, 24, SkinRepaint::Now);
    d.Type(u"0123456789abcdefghij");
    ASSERT_TRUE(d.Settle());
    const int32_t first = edit.GetFirstVisible();
    EXPECT_GT(first, 0);
    EXPECT_EQ(first % 5, 0);
    // The caret's place shows: the text from the first visible to the caret fits.
    const std::vector<float> places = Places(edit, edit.GetText());
    EXPECT_LE(places[20] - places[static_cast<size_t>(first)], 60 - 4);
    EXPECT_GT(places[20] - places[static_cast<size_t>(first) - 5], 60 - 4);
    d.KeyDown(os::kVkHome);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(edit.GetFirstVisible(), 0);

    // The multi-line edit scrolls by lines to keep its caret in view.
    w.Focus(w.multi);
    std::u16string lines;
    for (int i = 0; i < 40; ++i)
        lines += u"line\n";
    w.multi->SetText(lines);
    w.multi->SetCaret(static_cast<int32_t>(lines.size()));
    w.multi->Invalidate();
    ASSERT_TRUE(d.Settle());
    const float bottom = w.multi->GetScroll();
    EXPECT_GT(bottom, 0);
    d.KeyDown(os::kVkPrior);
    ASSERT_TRUE(d.Settle());
    EXPECT_LT(w.multi->GetScroll(), bottom);
    // A page up moves the caret about a box's height of lines (117 pixels here).
    const auto above = std::count(lines.begin(), lines.begin() + w.multi->GetCaret(), u'\n');
    EXPECT_NEAR(static_cast<float>(40 - above), 117 / LineHeight(*w.multi), 1.0f);
    d.KeyDown(os::kVkControl);
    d.KeyDown(os::kVkHome);
    ASSERT_TRUE(d.Settle());
    d.KeyUp(os::kVkControl);
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(w.multi->GetScroll(), 0);
}

// ---- building and drawing ----

TEST(EditBuild, TemplatesBuildBothEditsWithEveryField)
{
    os::HeadlessDisplay display;
    auto element = EditElement();
    element->m_text = u"hello";
    element->m_maxLength = 8;
    element->m_visibleChars = 3;
    element->m_alignment = 1;
    element->m_borderWidth = 1;
    element->m_insetX = 4;
    element->m_backgroundColor = 0xFFFFFFFF;
    std::unique_ptr<CSkinCtrl> control = element->CreateControl();
    auto* edit = dynamic_cast<CSkinEditCtrl*>(control.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetName(), u"edit_id");
    EXPECT_EQ(edit->GetText(), u"hello");
    EXPECT_EQ(edit->GetLimitText(), 8);
    EXPECT_TRUE(edit->IsEditable());
    EXPECT_EQ(edit->GetBackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(edit->GetFont().Face(), u"Sans");
    EXPECT_EQ(edit->GetFont().Unit(), os::FontUnit::Pixel);
    EXPECT_EQ(edit->GetStringFormat().alignment, os::StringAlignment::Center);
    EXPECT_EQ(edit->GetStringFormat().flags, 0x1000u | os::StringFormatFlagsMeasureTrailingSpaces);

    auto multiElement = MultiEditElement();
    multiElement->m_text = u"a\nb";
    multiElement->m_formatFlags = os::StringFormatFlagsNoWrap; // lines always wrap
    multiElement->m_lineAlignment = 2;
    control = multiElement->CreateControl();
    auto* multi = dynamic_cast<CSkinMultiEditCtrl*>(control.get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetText(), u"a\nb");
    EXPECT_EQ(multi->GetLimitText(), -1);
    EXPECT_EQ(multi->GetStringFormat().flags, os::StringFormatFlagsMeasureTrailingSpaces);
    EXPECT_EQ(multi->GetStringFormat().lineAlignment, os::StringAlignment::Far);

    // Each refuses the other's element.
    CSkinEditCtrl single;
    EXPECT_EQ(single.LoadProperties(multiElement.get()), 0);
    EXPECT_EQ(multi->LoadProperties(element.get()), 0);
    element->m_typeId = kSkinTypeText;
    EXPECT_EQ(single.LoadProperties(element.get()), 0);
}

// The dots of a password are what the edit draws.
TEST(EditBuild, PasswordsDrawAsDots)
{
    os::HeadlessDisplay display;
    const auto render = [](CSkinEditBase& edit) {
        os::Bitmap bitmap(200, 24);
        os::Graphics graphics(bitmap);
        graphics.Clear(0xFFFFFFFF);
        edit.Draw(graphics, {}, {}, {});
        return bitmap;
    };
    auto element = EditElement();
    element->m_password = 1;
    element->m_text = u"pw😀";
    CSkinEditCtrl password;
    ASSERT_EQ(password.CreateFromElement(element.get()), 1);
    password.Move(0, 0, 200, 24, SkinRepaint::Later);
    element->m_password = 0;
    element->m_text = u"●●●";
    CSkinEditCtrl dots;
    ASSERT_EQ(dots.CreateFromElement(element.get()), 1);
    dots.Move(0, 0, 200, 24, SkinRepaint::Later);
    const os::Bitmap a = render(password), b = render(dots);
    EXPECT_EQ(std::memcmp(a.Pixels(), b.Pixels(), size_t(200) * 24 * 4), 0);
}

// Both edits on a window with a caret, a selection and a composition, written as a
// picture to look at.
TEST(EditBuild, SnapshotShowsCaretSelectionAndComposition)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 0, 0, 340, 250 }, false);
    CSkinHostCtrl& host = view.Host();
    Swatch* back = screen.Add(&host, "back", { 0, 0, 340, 250 }, kSkinVisible, 0xFFF2F5F9);
    const auto add = [&](auto made, CSkinElement* element, int y, int height) {
        made->LoadProperties(element);
        return CSkinCtrl::CreateAt(*back, std::move(made), 10, y, 320, height);
    };
    const auto single = Framed(EditElement());
    CSkinEditCtrl* selection = add(std::make_unique<CSkinEditCtrl>(), single.get(), 10, 26);
    CSkinEditCtrl* composing = add(std::make_unique<CSkinEditCtrl>(), single.get(), 46, 26);
    CSkinMultiEditCtrl* memo = add(std::make_unique<CSkinMultiEditCtrl>(), Framed(MultiEditElement()).get(), 82, 150);
    auto& d = screen.display;
    os::SetFocus(window.view);

    host.SetFocusCtrl(selection);
    selection->SetText(u"Hello, 안녕하세요 world");
    selection->SetCaret(7);
    d.KeyDown(os::kVkShift);
    d.KeyDown(os::kVkControl);
    d.KeyDown(os::kVkRight);
    ASSERT_TRUE(d.Settle());
    d.KeyUp(os::kVkControl);
    d.KeyUp(os::kVkShift);
    ASSERT_TRUE(d.Settle());
    host.SetFocusCtrl(composing);
    d.Type(u"한국어 입력 ");
    ASSERT_TRUE(d.Settle());
    d.ImeStart();
    d.ImeCompose(u"ㅌ");
    d.ImeCompose(u"테");
    d.ImeCompose(u"텟");
    ASSERT_TRUE(d.Settle());
    EXPECT_EQ(composing->GetCaretState(), kSkinCaretComposeLit);

    // Only the focused edit shows its marks: the window in each state goes into one
    // picture, side by side.
    os::Bitmap panels(4 * 340, 250);
    os::Graphics board(panels);
    int panel = 0;
    const auto take = [&] {
        ASSERT_TRUE(d.Settle());
        const os::RectF area(0, 0, 340, 250);
        board.DrawImage(d.Snapshot(), os::RectF(340.0f * panel++, 0, 340, 250), area);
    };
    ASSERT_TRUE(d.AdvanceTime(500)); // the composition blinks: plain, underlined
    EXPECT_EQ(composing->GetCaretState(), kSkinCaretComposePlain);
    take();
    d.ImeCommit(u"텟");

    host.SetFocusCtrl(memo);
    d.Type(u"Several lines wrap at the box's width when they are long.\r두 번째 줄\r😀 세 번째");
    take();
    EXPECT_EQ(memo->GetCaretState(), kSkinCaretShown);
    d.KeyDown(os::kVkShift);
    d.KeyDown(os::kVkUp);
    d.KeyDown(os::kVkUp);
    take();
    d.KeyUp(os::kVkShift);
    // From the wrapped line's end, up two lines, across the line feeds.
    EXPECT_TRUE(memo->GetSelectedText().ends_with(u"long.\n두 번째 줄\n😀 세 번째"));

    // The selection shows, white on black, once its edit has the focus again.
    const auto blackInRow = [](const os::Bitmap& shot, int y) {
        int black = 0;
        for (int x = 10; x < 330; ++x)
            black += shot.PixelAt(x, y) == 0xFF000000u;
        return black;
    };
    const int before = blackInRow(d.Snapshot(), 24);
    host.SetFocusCtrl(selection);
    take();
    EXPECT_GT(blackInRow(d.Snapshot(), 24), before + 20);

    const std::filesystem::path folder = zqtest::BuildDir() / "skin_snapshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(panels.SavePng(folder / "edit_controls.png"));
}

} // namespace
