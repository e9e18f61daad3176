#include "views/conversation/history_ctrls.h"

#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/shell/launch.h"
#include "os/shell/popup_menu.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "protocol/utility_requests.h"
#include "shell/web_launcher.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"
#include "views/conversation/chat_html.h"
#include "views/conversation/emoticons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

const std::u16string kFontTag = u"<font face=\"돋움\" color=#336699 style=\"font-size:12px;font-weight:bold;\">";

// A history control in a window on the headless screen, with the shipped skin package
// (its emoticons and scroll bar pictures) loaded. The control's client rectangle is
// (10, 20) to (390, 220); the window's client area is at (100, 100) on the screen.
class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    template <class T> T* Make(uint32_t flags = kSkinVisible | kSkinTabStop)
    {
        auto* history = CSkinCtrl::CreateAt(m_view.Host(), std::make_unique<T>(), 10, 20, 380, 200);
        history->SetFlag(flags, SkinFlagState::Set);
        return history;
    }
    static CRZHtmlDocument& DocumentOf(CRZHtmlViewCtrl& history)
    {
        EXPECT_NE(history.GetDocument(), nullptr);
        return *history.GetDocument();
    }
    static const std::deque<CRZHtmlDocument::Row>& Rows(CRZHtmlViewCtrl& history)
    {
        static const std::deque<CRZHtmlDocument::Row> none;
        const CRZHtmlDocument::Table* table = DocumentOf(history).FindTable(u"tbl");
        EXPECT_NE(table, nullptr);
        return table ? table->rows : none;
    }
    static RZHtmlScroll Scroll(CRZHtmlViewCtrl& history) { return DocumentOf(history).Scroll(); }
    static std::u16string ScrollAttribute(CRZHtmlViewCtrl& history)
    {
        DocumentOf(history).Scroll();
        return DocumentOf(history).ScrollAttribute();
    }
    void Settle() { ASSERT_TRUE(m_screen.display.Settle()); }
    // The control's pixels as the screen shows them.
    os::Bitmap Shown()
    {
        Settle();
        const os::Bitmap screen = m_screen.display.Snapshot();
        os::Bitmap control(380, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 380; ++x)
                control.Row(y)[x] = screen.PixelAt(110 + x, 120 + y);
        return control;
    }
    static os::Point OnScreen(int32_t x, int32_t y) { return { 110 + x, 120 + y }; }
    void PressCtrlC()
    {
        m_screen.display.KeyDown(os::kVkControl);
        m_screen.display.KeyDown('C');
        Settle();
        m_screen.display.KeyUp('C');
        m_screen.display.KeyUp(os::kVkControl);
        Settle();
    }

    skintest::Screen m_screen;
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 100, 100, 500, 400 }, false };
};

int CountNear(const os::Bitmap& bitmap, os::Argb color, int tolerance = 16)
{
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const os::Argb c = bitmap.ColorAt(x, y);
            count += std::abs(os::RedOf(c) - os::RedOf(color)) <= tolerance
                && std::abs(os::GreenOf(c) - os::GreenOf(color)) <= tolerance
                && std::abs(os::BlueOf(c) - os::BlueOf(color)) <= tolerance;
        }
    return count;
}

// Whether the picture's opaque pixels show somewhere in the bitmap, 1:1.
bool Contains(const os::Bitmap& bitmap, const os::Bitmap& picture)
{
    for (int top = 0; top + picture.Height() <= bitmap.Height(); ++top)
        for (int left = 0; left + picture.Width() <= bitmap.Width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < picture.Height(); ++y)
                for (int x = 0; same && x < picture.Width(); ++x) {
                    const os::Argb p = picture.ColorAt(x, y);
                    same = os::AlphaOf(p) != 0xFF || (bitmap.ColorAt(left + x, top + y) | 0xFF000000) == p;
                }
            if (same)
                return true;
        }
    return false;
}

std::u16string Header(std::u16string_view senderHtml)
{
    return u"<b><font color='#258BAA'>" + std::u16string(senderHtml) + u"</font>님의 말:</b>";
}

TEST_F(History, EveryMessageIsTwoRowsAndEveryNoticeOneFramedRow)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    for (int i = 0; i < 100; ++i) {
        const std::u16string n = os::Utf8ToUtf16(std::to_string(i));
        history->AddChatMessage(u"여우<" + n + u">", kFontTag, u"말 " + n + u" /하하");
    }
    history->AddNotice(u"_대화방_ <i>닫힘</i>");
    // A peer's font tag that would open tags of its own: nothing of it reaches the page
    // beyond the rebuilt default tag.
    history->AddChatMessage(u"나쁜", u"<font face=\"x\" onmouseover=\"alert(1)\"><script>alert(2)</script>",
        u"<img src=x onerror=alert(3)>");

    const auto& rows = Rows(*history);
    ASSERT_EQ(rows.size(), 203u);
    const std::u16string haha = u"<img src=\"/ZelvoQuil/Emoticon/a1-haha.gif\" align=absmiddle >";
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const std::u16string n = os::Utf8ToUtf16(std::to_string(i));
        const auto& header = rows[2 * i];
        const auto& body = rows[2 * i + 1];
        ASSERT_EQ(header.cells.size(), 1u);
        ASSERT_EQ(body.cells.size(), 1u);
        EXPECT_EQ(U8(header.cells[0].innerHtml), U8(Header(u"여우&lt;" + n + u"&gt;")));
        EXPECT_EQ(header.cells[0].style, RZHtmlCellStyle {});
        EXPECT_EQ(U8(body.cells[0].innerHtml), U8(kFontTag + u" 말 " + n + u" " + haha + u" </font>"));
        EXPECT_EQ(body.cells[0].style, RZHtmlCellStyle { .paddingLeft = u"10px" });
    }
    const auto& notice = rows[200].cells[0];
    EXPECT_EQ(U8(notice.innerHtml), "_대화방_ &lt;i&gt;닫힘&lt;/i&gt;");
    EXPECT_EQ(notice.style,
        (RZHtmlCellStyle { .backgroundColor = u"#F5FAE7", .border = u"1px solid #DEF197", .padding = u"3px" }));
    EXPECT_EQ(U8(rows[202].cells[0].innerHtml),
        U8(std::u16string(kRZDefaultFontTag) + u" &lt;img src=x onerror=alert(3)&gt; </font>"));
    history->Destroy();
}

// Rows of the same markup share one layout and picture: drawn as rows that do not share,
// at every width the page takes, as a page first drawn at that width.
TEST(HtmlDocument, RowsOfTheSameMarkupAreDrawnAsOthersAtEveryWidth)
{
    const auto page = [](bool share) {
        auto document = std::make_unique<CRZHtmlDocument>(CRZChatWebBrowserCtrl::kPage);
        for (int i = 0; i < 14; ++i)
            // Another markup for the same row: these rows share nothing.
            document->AppendRow(u"tbl",
                (share          ? u"<b>"
                        : i % 2 ? u"<b >"
                                : u"<b  >")
                    + std::u16string(u"같은 말을 또 하고 또 합니다 끝</b>"),
                { .paddingLeft = u"10px" });
        document->SetScrollBarWidth(12);
        document->SelectRows(3, 2);
        return document;
    };
    const auto draw = [](CRZHtmlDocument& document, int width) {
        document.SetViewSize(width, 200);
        os::Bitmap picture(width, 200);
        os::Graphics graphics(picture);
        document.Draw(graphics, 0, 0, os::RectF(0, 0, float(width), 200));
        return picture;
    };
    const auto differ = [](const os::Bitmap& a, const os::Bitmap& b) {
        int count = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                count += a.ColorAt(x, y) != b.ColorAt(x, y);
        return count;
    };
    const std::unique_ptr<CRZHtmlDocument> shared = page(true);
    const std::unique_ptr<CRZHtmlDocument> apart = page(false);
    for (const int width : { 380, 150, 380 }) {
        SCOPED_TRACE(width);
        const os::Bitmap expected = draw(*page(false), width);
        EXPECT_EQ(differ(draw(*shared, width), expected), 0);
        EXPECT_EQ(differ(draw(*apart, width), expected), 0);
    }
}

// What a user sees: the sender in the header's blue, the text in the sender's colour, the
// emoticon's own picture from the package, the notice's framed cell; peer markup as text.
TEST_F(History, TheRowsShowAsTheUserSeesThem)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    history->AddChatMessage(u"여우", kFontTag, u"안녕 /하하 <b>굵게</b>");
    history->AddNotice(u"알림입니다");
    history->AddChatMessage(u"하늘@젤보", kRZDefaultFontTag,
        u"긴 줄은 낱말 사이가 아니어도 창의 너비에서 줄을 바꿉니다: "
        u"가나다라마바사아자차카타파하가나다라마바사아자차카타파하 "
        u"http://www.zelvo.invalid/board/view.aspx?no=1234&page=2&sort=new /비행기");
    const os::Bitmap shown = Shown();
    // For review: the history as a user sees it.
    const std::filesystem::path folder = zqtest::BuildDir() / "conversation_snapshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(shown.SavePng(folder / "chat_history.png"));
    EXPECT_GT(CountNear(shown, 0xFF258BAA), 10) << "the sender";
    EXPECT_GT(CountNear(shown, 0xFF336699), 10) << "the text in the sender's colour";
    EXPECT_GT(CountNear(shown, 0xFFF5FAE7, 2), 200) << "the notice's cell";
    EXPECT_GT(CountNear(shown, 0xFFDEF197, 2), 100) << "its frame";
    const std::unique_ptr<CSkinFileStream> bytes
        = CSkinResourceManager::GetInstance()->OpenFileStream(EmoticonPictureFile(0));
    ASSERT_NE(bytes, nullptr);
    const std::unique_ptr<os::Image> haha = os::Image::Decode(bytes->data(), bytes->size());
    ASSERT_NE(haha, nullptr);
    EXPECT_TRUE(Contains(shown, haha->Current())) << "the emoticon";

    // Copied, the emoticon is its code and the markup the text it was.
    DocumentOf(*history).SelectRows(0, size_t(-1));
    os::SetClipboardText(u"before");
    history->Copy();
    const std::string copied = U8(os::GetClipboardText().value_or(u""));
    EXPECT_EQ(copied.substr(0, copied.find("\r\n하늘")), "여우님의 말:\r\n안녕 /하하 <b>굵게</b>\r\n알림입니다");
    history->Destroy();
}

TEST_F(History, KeepsTheEndInViewAndClears)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    // Short: no scroll bar, nothing scrolled.
    history->AddChatMessage(u"여우", kFontTag, u"짧은 말");
    EXPECT_EQ(ScrollAttribute(*history), u"no");
    EXPECT_EQ(Scroll(*history).scrollTop, 0);
    EXPECT_EQ(Scroll(*history).clientHeight, 200);
    EXPECT_TRUE(history->GetBarRect().IsEmpty());

    // Taller than the page: the scroll bar shows and the last row is in view, each time.
    for (int i = 0; i < 30; ++i) {
        history->AddChatMessage(
            u"여우", kFontTag, std::u16string(40 + i, u'가') + u" 끝" + os::Utf8ToUtf16(std::to_string(i)));
        const RZHtmlScroll scroll = Scroll(*history);
        if (scroll.scrollHeight > scroll.clientHeight) {
            EXPECT_EQ(ScrollAttribute(*history), u"yes");
            EXPECT_EQ(scroll.scrollTop, scroll.scrollHeight - scroll.clientHeight) << i;
        }
    }
    const RZHtmlScroll tall = Scroll(*history);
    ASSERT_GT(tall.scrollHeight, tall.clientHeight);
    const CSkinRect bar = history->GetBarRect();
    EXPECT_EQ(bar.x + bar.width, 390);
    EXPECT_EQ(bar.height, 200);
    const CSkinRect thumb = history->GetThumbRect();
    EXPECT_EQ(thumb.y + thumb.height, 220) << "the thumb at the bar's end";
    // The last row is drawn at the bottom: its own text shows in the bottom lines.
    const RZHtmlTextPos last = DocumentOf(*history).PositionAt(100, 195);
    EXPECT_EQ(last.row, Rows(*history).size() - 1);

    // A taller control stays at the end.
    history->BottomAnchor().SetAbsolute(20 + 250 - 1);
    history->Relayout();
    const RZHtmlScroll relaid = Scroll(*history);
    EXPECT_EQ(relaid.clientHeight, 250);
    EXPECT_EQ(relaid.scrollTop, relaid.scrollHeight - 250);
    // A narrower one lays the rows out again: taller, still at the end.
    history->Move(0, 0, 200, 100, SkinRepaint::Later);
    const RZHtmlScroll narrow = Scroll(*history);
    EXPECT_GT(narrow.scrollHeight, relaid.scrollHeight);
    EXPECT_EQ(narrow.scrollTop, narrow.scrollHeight - 100);
    // One shorter than the smallest thumb: the thumb fills the bar, and stays inside it.
    history->Move(0, 0, 200, 10, SkinRepaint::Later);
    const CSkinRect shortBar = history->GetBarRect();
    ASSERT_EQ(shortBar.height, 10);
    const CSkinRect shortThumb = history->GetThumbRect();
    EXPECT_EQ(shortThumb.y, shortBar.y);
    EXPECT_EQ(shortThumb.height, shortBar.height);

    history->Clear();
    const CRZHtmlDocument::Table* table = DocumentOf(*history).FindTable(u"tbl");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->rows.empty());
    EXPECT_EQ(ScrollAttribute(*history), u"no");
    EXPECT_EQ(Scroll(*history).scrollTop, 0);
    history->AddNotice(u"다시");
    EXPECT_EQ(Rows(*history).size(), 1u);
    history->Destroy();
}

// A long history: only the rows near the view keep their laid-out document; the wheel and
// the scroll bar move through them; a new row brings the end back into view.
TEST_F(History, ALongHistoryScrollsWithTheWheelAndTheBar)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    for (int i = 0; i < 200; ++i)
        history->AddChatMessage(u"여우", kFontTag, u"줄 " + os::Utf8ToUtf16(std::to_string(i)));
    Shown();
    CRZHtmlDocument& document = DocumentOf(*history);
    EXPECT_LE(document.CachedRowCount(), 100u);
    const RZHtmlScroll end = Scroll(*history);
    EXPECT_EQ(end.scrollTop, end.scrollHeight - end.clientHeight);

    m_screen.display.Wheel(OnScreen(100, 100), 2);
    Settle();
    EXPECT_EQ(Scroll(*history).scrollTop, end.scrollTop - 2 * CRZHtmlViewCtrl::kWheelStep);
    EXPECT_FALSE(document.KeepsEnd());

    // The thumb dragged to the top shows the first rows.
    const CSkinRect thumb = history->GetThumbRect();
    const os::Point grab = { 100 + thumb.x + thumb.width / 2, 100 + thumb.y + thumb.height / 2 };
    m_screen.display.MouseDown(grab);
    m_screen.display.MouseMove({ grab.x, grab.y - 100 });
    m_screen.display.MouseMove({ grab.x, 115 });
    m_screen.display.MouseUp({ grab.x, 115 });
    Settle();
    EXPECT_EQ(Scroll(*history).scrollTop, 0);
    Shown();
    EXPECT_EQ(document.PositionAt(100, 30).row, 1u);
    EXPECT_LE(document.CachedRowCount(), 100u);

    history->AddNotice(u"새 알림");
    EXPECT_TRUE(document.KeepsEnd());
    const RZHtmlScroll back = Scroll(*history);
    EXPECT_EQ(back.scrollTop, back.scrollHeight - back.clientHeight);
    history->Destroy();
}

// A peer who keeps sending: the history keeps its newest rows, the oldest message or
// notice going whole as a new one comes.
TEST_F(History, KeepsTheNewestRowsPastItsBound)
{
    // Hidden, so that the rows are not laid out one by one as they come.
    auto* history = Make<CRZChatWebBrowserCtrl>(kSkinTabStop);
    const auto said = [](size_t i) { return u"말 " + os::Utf8ToUtf16(std::to_string(i)); };
    const auto body = [&](size_t i) { return U8(kFontTag + u" " + said(i) + u" </font>"); };
    constexpr size_t kMax = CRZChatWebBrowserCtrl::kMaxRows;
    history->AddNotice(u"처음 알림");
    for (size_t i = 0; i < kMax / 2; ++i)
        history->AddChatMessage(u"여우", kFontTag, said(i));
    const auto& rows = Rows(*history);
    // The notice went: a message's two rows stay together.
    ASSERT_EQ(rows.size(), kMax);
    EXPECT_EQ(U8(rows[0].cells[0].innerHtml), U8(Header(u"여우")));
    EXPECT_EQ(U8(rows[1].cells[0].innerHtml), body(0));
    EXPECT_EQ(U8(rows[kMax - 1].cells[0].innerHtml), body(kMax / 2 - 1));

    history->AddChatMessage(u"여우", kFontTag, said(kMax / 2));
    ASSERT_EQ(rows.size(), kMax);
    EXPECT_EQ(U8(rows[1].cells[0].innerHtml), body(1));
    EXPECT_EQ(U8(rows[kMax - 1].cells[0].innerHtml), body(kMax / 2));
    // A notice takes one row, and the oldest message both of its own.
    history->AddNotice(u"끝 알림");
    ASSERT_EQ(rows.size(), kMax - 1);
    EXPECT_EQ(U8(rows[0].cells[0].innerHtml), U8(Header(u"여우")));
    EXPECT_EQ(U8(rows[1].cells[0].innerHtml), body(2));
    EXPECT_EQ(U8(rows.back().cells[0].innerHtml), "끝 알림");

    history->Clear();
    history->AddNotice(u"다시");
    EXPECT_EQ(Rows(*history).size(), 1u);
    history->Destroy();
}

// As the oldest rows go, what the user scrolled to and what he selected stay put.
TEST(HtmlDocument, DroppingTheFirstRowsKeepsWhatIsInViewAndSelected)
{
    CRZHtmlDocument document(CRZChatWebBrowserCtrl::kPage);
    document.SetViewSize(380, 200);
    document.SetScrollBarWidth(12);
    for (int i = 0; i < 60; ++i)
        document.AppendRow(u"tbl", u"줄 " + os::Utf8ToUtf16(std::to_string(i)), {});
    ASSERT_GT(document.Scroll().scrollHeight, 600);
    document.ScrollTo(300);
    const RZHtmlTextPos at = document.PositionAt(50, 100);
    ASSERT_GE(at.row, 12u);
    document.Select({ 20, 0 }, { 30, 2 });
    const std::u16string selected = document.SelectedText();

    document.RemoveFirstRows(u"tbl", 10);
    EXPECT_EQ(document.FindTable(u"tbl")->rows.size(), 50u);
    EXPECT_FALSE(document.KeepsEnd());
    EXPECT_EQ(document.PositionAt(50, 100), (RZHtmlTextPos { at.row - 10, at.index }));
    EXPECT_EQ(U8(document.SelectedText()), U8(selected));

    // A selection that began in a row that went begins where the rows now begin.
    document.Select({ 5, 1 }, { 12, 1 });
    document.RemoveFirstRows(u"tbl", 8);
    EXPECT_EQ(document.SelectionAnchor(), RZHtmlTextPos {});
    EXPECT_EQ(U8(document.SelectedText().substr(0, 4)), "줄 18");
    // More rows than there are: none left.
    document.RemoveFirstRows(u"tbl", 1000);
    EXPECT_TRUE(document.FindTable(u"tbl")->rows.empty());
    EXPECT_FALSE(document.HasSelection());
    EXPECT_EQ(document.Scroll().scrollTop, 0);
}

// A peer's font size past the font dialog's is drawn at its largest: at 999 pixels,
// some 1,830 long messages would pass what 32 bits of scroll position hold.
TEST_F(History, APeersFontSizeStaysWithinTheFontDialogs)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    history->AddChatMessage(u"여우", u"<font face=\"돋움\" color=#000000 style=\"font-size:999px;\">", u"큰 말");
    const auto& rows = Rows(*history);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(
        U8(rows[1].cells[0].innerHtml), "<font face=\"돋움\" color=#000000 style=\"font-size:96px;\"> 큰 말 </font>");
    EXPECT_LT(Scroll(*history).scrollHeight, 999);
    history->Destroy();
}

// Content taller than 32 bits of pixels: the end stays in view as rows come, and the
// user scrolls to any place of it.
TEST(HtmlDocument, TheEndStaysInViewPastWhat32BitsOfPixelsHold)
{
    CRZHtmlDocument document(CRZChatWebBrowserCtrl::kPage);
    document.SetViewSize(380, 200);
    document.SetScrollBarWidth(12);
    // Twelve rows of 200,000,000 pixels, then one of text.
    for (int i = 0; i < 12; ++i)
        document.AppendRow(u"tbl", u"<div style=\"height:200000000px\"></div>", {});
    document.AppendRow(u"tbl", u"끝", {});
    const RZHtmlScroll end = document.Scroll();
    ASSERT_GT(end.scrollHeight, int64_t { INT32_MAX });
    EXPECT_EQ(end.scrollTop, end.scrollHeight - 200);
    EXPECT_EQ(document.PositionAt(100, 195).row, 12u);
    os::Bitmap picture(380, 200);
    os::Graphics graphics(picture);
    document.Draw(graphics, 0, 0, os::RectF(0, 0, 380, 200));
    int ink = 0;
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 368; ++x)
            ink += os::RedOf(picture.ColorAt(x, y)) < 128;
    EXPECT_GT(ink, 10) << "the last row is drawn at the bottom";

    document.ScrollTo(int64_t { 1 } << 31);
    EXPECT_FALSE(document.KeepsEnd());
    EXPECT_EQ(document.Scroll().scrollTop, int64_t { 1 } << 31);
    EXPECT_EQ(document.PositionAt(0, 0).row, 10u);
    document.ScrollTo(end.scrollHeight);
    EXPECT_TRUE(document.KeepsEnd());
    EXPECT_EQ(document.Scroll().scrollTop, end.scrollTop);
}

TEST_F(History, TheMouseSelectsAndCtrlCCopiesTheText)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    history->AddChatMessage(u"여우", kFontTag, u"a < b && c\r\n둘째 줄");
    history->AddNotice(u"알림");
    Shown();
    CRZHtmlDocument& document = DocumentOf(*history);

    // A drag from the page's top-left corner to below its last row selects everything;
    // the press gave the history the keyboard focus.
    m_screen.display.MouseDown(OnScreen(1, 1));
    m_screen.display.MouseMove(OnScreen(200, 120));
    m_screen.display.MouseUp(OnScreen(200, 190));
    Settle();
    EXPECT_EQ(m_view.Host().GetFocusCtrl(), history);
    EXPECT_TRUE(document.HasSelection());
    const os::Bitmap shown = Shown();
    EXPECT_GT(CountNear(shown, 0xFFC3D5F3, 40), 200) << "the selection is highlighted";
    os::SetClipboardText(u"before");
    os::SetFocus(m_window.view);
    PressCtrlC();
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "여우님의 말:\r\na < b && c\n둘째 줄\r\n알림");
    // The selection's menu copies it too; outside the selection there is no menu.
    std::vector<std::u16string> menus;
    const os::PopupMenuHandler previous = os::SetPopupMenuHandler([&](const os::PopupMenuRequest& request) {
        menus.push_back(request.items.empty() ? u"" : request.items[0].text);
        return CRZHtmlViewCtrl::kMenuCopy;
    });
    os::SetClipboardText(u"before");
    m_screen.display.Click(OnScreen(20, 8), os::MouseButton::Right);
    Settle();
    EXPECT_EQ(menus, std::vector<std::u16string> { u"복사" });
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "여우님의 말:\r\na < b && c\n둘째 줄\r\n알림");
    m_screen.display.Click(OnScreen(300, 190), os::MouseButton::Right);
    Settle();
    EXPECT_EQ(menus.size(), 1u);
    os::SetPopupMenuHandler(previous);
    ASSERT_TRUE(m_screen.display.AdvanceTime(1000));

    // A double click selects one word.
    const RZHtmlTextPos word = document.PositionAt(40, 5);
    ASSERT_EQ(word.row, 0u);
    m_screen.display.Click(OnScreen(40, 5));
    m_screen.display.Click(OnScreen(40, 5));
    Settle();
    history->Copy();
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "여우님의");

    // A click selects nothing, and a copy then keeps the clipboard as it was.
    ASSERT_TRUE(m_screen.display.AdvanceTime(1000));
    m_screen.display.Click(OnScreen(5, 5));
    Settle();
    EXPECT_FALSE(document.HasSelection());
    os::SetClipboardText(u"before");
    PressCtrlC();
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "before");
    history->Destroy();
}

TEST_F(History, TheNoteShowsItsTextInItsGrey)
{
    // A white pane under the note, as in a note window, draws where the note was.
    m_screen.Add(&m_view.Host(), "pane", { 0, 0, 400, 300 }, kSkinVisible, 0xFFFFFFFF);
    auto* note = Make<CRZNoteWebBrowserCtrl>(kSkinVisible);
    note->SetText(u"약속 &amp; 장소: http://www.zelvo.invalid/map?a=1&amp;b=2<br>내일");
    CRZHtmlDocument& document = DocumentOf(*note);
    const CRZHtmlDocument::Table* table = document.FindTable(u"tbl");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0].id, u"notetr");
    ASSERT_EQ(table->rows[0].cells.size(), 1u);
    EXPECT_EQ(U8(table->rows[0].cells[0].innerHtml),
        "<span style=\"font-size:12px;color:#686567;\">약속 &amp; 장소: "
        "<a href=\"http://www.zelvo.invalid/map?a=1&amp;b=2\" target=\"_blank\">"
        "http://www.zelvo.invalid/map?a=1&amp;b=2</a><br>내일</span>");
    EXPECT_EQ(U8(CRZHtmlDocument::VisibleText(table->rows[0].cells[0].innerHtml)),
        "약속 & 장소: http://www.zelvo.invalid/map?a=1&b=2\n내일");
    const os::Bitmap shown = Shown();
    EXPECT_GT(CountNear(shown, 0xFF686567, 40), 20);
    EXPECT_GT(CountNear(shown, 0xFF0000FF), 20) << "the link";

    // Hidden with the control: nothing of it is drawn.
    note->SetFlag(kSkinVisible, SkinFlagState::Clear);
    EXPECT_EQ(CountNear(Shown(), 0xFF686567, 40), 0);
    note->SetFlag(kSkinVisible, SkinFlagState::Set);

    // A second text replaces the first.
    note->SetText(u"다른 쪽지");
    EXPECT_EQ(U8(table->rows[0].cells[0].innerHtml), "<span style=\"font-size:12px;color:#686567;\">다른 쪽지</span>");
    EXPECT_EQ(U8(CRZHtmlDocument::VisibleText(table->rows[0].cells[0].innerHtml)), "다른 쪽지");
    note->Destroy();
}

using zqtest::ScopedEnv;

TEST_F(History, OnlyLinksToThePortalGoThroughTheCoreToTheBrowser)
{
    zqtest::TempHome home;
    const std::filesystem::path bin = home.Path() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.string());
    ScopedEnv browser("BROWSER", std::nullopt);
    ScopedEnv domain("ZQ_PORTAL_DOMAIN", std::nullopt);
    std::vector<std::vector<std::string>> started;
    const os::SpawnHook previous = os::SetSpawnHook([&](const std::vector<std::string>& words, uint32_t*) {
        started.push_back(words);
        return true;
    });
    ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
    SetCoreApi(nullptr);

    auto* history = Make<CRZChatWebBrowserCtrl>();
    struct Case {
        const char16_t* url;
        bool portal;
        std::string opened; // what the browser is given; empty: nothing
    } const cases[] = {
        { u"http://zelvo.invalid/", true, "http://zelvo.invalid/" },
        { u"http://www.zelvo.invalid/board/view.aspx?no=1", true, "http://www.zelvo.invalid/board/view.aspx?no=1" },
        { u"HTTP://GUILD.ZELVO.INVALID/home", true, "http://GUILD.ZELVO.INVALID/home" },
        { u"https://shop.zelvo.invalid/item?id=7", true, "https://shop.zelvo.invalid/item?id=7" },
        // The core completes no address with a user part: nothing opens, not even
        // without the login.
        { u"http://user@www.zelvo.invalid/", true, "" },
        // Any other address opens in the user's browser as it stands, without the core.
        { u"http://evilzelvo.invalid/", false, "http://evilzelvo.invalid/" },
        { u"http://www.zelvo.invalid.evil.example/", false, "http://www.zelvo.invalid.evil.example/" },
        { u"http://www.zelvo.invalid@evil.example/", false, "http://www.zelvo.invalid@evil.example/" },
        { u"https://other.example/", false, "https://other.example/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        zqcore::Reset();
        started.clear();
        history->OpenLink(c.url);
        const auto asked = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
        if (c.portal) {
            ASSERT_NE(asked, nullptr);
            const auto& request = static_cast<const CRZGetUrlExFunc&>(*asked);
            EXPECT_EQ(U8(request.m_pageUrl), U8(c.url));
            EXPECT_EQ(request.m_portalCode, kRZUrlCompletionPortal);
        } else {
            EXPECT_EQ(asked, nullptr);
        }
        if (c.opened.empty())
            EXPECT_TRUE(started.empty());
        else
            EXPECT_EQ(started, (std::vector<std::vector<std::string>> { { (bin / "xdg-open").string(), c.opened } }));
    }

    // On the page: the hand over a link, and a click on it opens it.
    zqcore::Reset();
    started.clear();
    history->AddChatMessage(u"여우", kFontTag, u"여기 https://other.example/page 보세요");
    Shown();
    std::optional<os::Point> link;
    for (int y = 0; y < 60 && !link; ++y)
        for (int x = 0; x < 300 && !link; ++x)
            if (!DocumentOf(*history).LinkAt(x, y).empty())
                link = os::Point { x, y };
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(U8(DocumentOf(*history).LinkAt(link->x, link->y)), "https://other.example/page");
    m_screen.display.MouseMove(OnScreen(link->x + 1, link->y + 1));
    Settle();
    os::SetCursorShape(os::CursorShape::Arrow);
    os::Send(m_window.view, kSkinMsgSetCursor, m_window.view, 0);
    EXPECT_EQ(os::GetCursorShape(), os::CursorShape::Hand);
    m_screen.display.Click(OnScreen(link->x + 1, link->y + 1));
    Settle();
    EXPECT_EQ(started,
        (std::vector<std::vector<std::string>> { { (bin / "xdg-open").string(), "https://other.example/page" } }));
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    history->Destroy();
    os::SetSpawnHook(previous);
}

} // namespace
