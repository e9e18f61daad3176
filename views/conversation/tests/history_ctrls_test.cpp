#include "views/conversation/history_ctrls.h"

#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "protocol/utility_requests.h"
#include "shell/web_launcher.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"
#include "views/conversation/chat_html.h"
#include "views/conversation/in_process_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

using Document = CRZInProcessHtmlDocument;

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

const std::u16string kFontTag = u"<font face=\"돋움\" color=#336699 style=\"font-size:12px;font-weight:bold;\">";

// A history control in a window on the headless screen, its page held in process (the
// web view's own tests are under tests/desktop/). The page loads once the window's
// thread runs its messages (Settle).
class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetHtmlDocumentFactory(
            [](os::WindowId parent, IRZHtmlDocumentSite& site) { return std::make_unique<Document>(parent, site); });
    }
    void TearDown() override { SetHtmlDocumentFactory(std::move(m_previous)); }

    template <class T> T* Make(uint32_t flags = kSkinVisible | kSkinTabStop)
    {
        auto* history = CSkinCtrl::CreateAt(m_view.Host(), std::make_unique<T>(), 10, 20, 380, 200);
        history->SetFlag(flags, 1);
        return history;
    }
    static Document& DocumentOf(CRZHtmlViewCtrl& history)
    {
        auto* document = dynamic_cast<Document*>(history.GetDocument());
        EXPECT_NE(document, nullptr);
        return *document;
    }
    static const std::vector<Document::Row>& Rows(CRZHtmlViewCtrl& history)
    {
        static const std::vector<Document::Row> none;
        const Document::Table* table = DocumentOf(history).FindTable(u"tbl");
        EXPECT_NE(table, nullptr);
        return table ? table->rows : none;
    }
    static RZHtmlScroll Scroll(CRZHtmlViewCtrl& history) { return DocumentOf(history).Scroll(); }
    static std::u16string ScrollAttribute(CRZHtmlViewCtrl& history) { return DocumentOf(history).ScrollAttribute(); }
    void Settle() { ASSERT_TRUE(m_screen.display.Settle()); }

    RZHtmlDocumentFactory m_previous;
    skintest::Screen m_screen;
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 100, 100, 500, 400 }, false };
};

std::u16string Header(std::u16string_view senderHtml)
{
    return u"<b><font color='#258BAA'>" + std::u16string(senderHtml) + u"</font>님의 말:</b>";
}

TEST_F(History, RowsAddedBeforeThePageIsReadyAreAddedInOrderOnceItIs)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    Document& document = DocumentOf(*history);
    EXPECT_FALSE(document.IsReady());
    history->AddChatMessage(u"하나", kFontTag, u"첫째");
    history->AddNotice(u"알림");
    history->AddChatMessage(u"둘", kFontTag, u"둘째");
    EXPECT_EQ(history->GetPendingCount(), 3u);
    EXPECT_TRUE(document.Tables().empty());

    Settle();
    ASSERT_TRUE(document.IsReady());
    EXPECT_EQ(history->GetPendingCount(), 0u);
    EXPECT_EQ(document.LoadedHtml(), CRZChatWebBrowserCtrl::kPage);
    const auto& rows = Rows(*history);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(U8(rows[0].cells[0].innerHtml), U8(Header(u"하나")));
    EXPECT_EQ(U8(rows[1].cells[0].innerHtml), U8(kFontTag + u" 첫째 </font>"));
    EXPECT_EQ(U8(rows[2].cells[0].innerHtml), "알림");
    EXPECT_EQ(U8(rows[3].cells[0].innerHtml), U8(Header(u"둘")));
    EXPECT_EQ(U8(rows[4].cells[0].innerHtml), U8(kFontTag + u" 둘째 </font>"));
    history->Destroy();
}

TEST_F(History, EveryMessageIsTwoRowsAndEveryNoticeOneFramedRow)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    Settle();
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
    const std::u16string haha = u"<img src=\"zqskin://skin/ZelvoQuil/Emoticon/a1-haha.gif\" align=absmiddle >";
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

TEST_F(History, KeepsTheEndInViewAndClears)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    Settle();
    // Short: no scroll bar, nothing scrolled.
    history->AddChatMessage(u"여우", kFontTag, u"짧은 말");
    EXPECT_EQ(ScrollAttribute(*history), u"no");
    EXPECT_EQ(Scroll(*history).scrollTop, 0);
    EXPECT_EQ(Scroll(*history).clientHeight, 200);

    // Taller than the page: the scroll bar shows and the last row is in view, each time.
    for (int i = 0; i < 30; ++i) {
        history->AddChatMessage(u"여우", kFontTag, std::u16string(40 + i, u'가'));
        const RZHtmlScroll scroll = Scroll(*history);
        if (scroll.scrollHeight > scroll.clientHeight) {
            EXPECT_EQ(ScrollAttribute(*history), u"yes");
            EXPECT_EQ(scroll.scrollTop, scroll.scrollHeight - scroll.clientHeight) << i;
        }
    }
    const RZHtmlScroll tall = Scroll(*history);
    ASSERT_GT(tall.scrollHeight, tall.clientHeight);

    // A taller window: the web view follows the control and stays at the end.
    history->BottomAnchor().SetAbsolute(20 + 250 - 1);
    history->Relayout();
    const os::Rect view = os::GetWindowRect(DocumentOf(*history).GetWindow());
    const os::Rect frame = os::GetWindowRect(m_window.view);
    EXPECT_EQ(view, (os::Rect { frame.left + 10, frame.top + 20, frame.left + 390, frame.top + 270 }));
    const RZHtmlScroll relaid = Scroll(*history);
    EXPECT_EQ(relaid.clientHeight, 250);
    EXPECT_EQ(relaid.scrollTop, relaid.scrollHeight - 250);
    // Moving the control moves the view as well.
    history->Move(0, 0, 300, 100, 0);
    EXPECT_EQ(os::GetWindowRect(DocumentOf(*history).GetWindow()),
        (os::Rect { frame.left, frame.top, frame.left + 300, frame.top + 100 }));
    EXPECT_EQ(Scroll(*history).scrollTop, Scroll(*history).scrollHeight - 100);

    history->Clear();
    const Document::Table* table = DocumentOf(*history).FindTable(u"tbl");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->rows.empty());
    EXPECT_EQ(ScrollAttribute(*history), u"no");
    EXPECT_EQ(Scroll(*history).scrollTop, 0);
    history->AddNotice(u"다시");
    EXPECT_EQ(Rows(*history).size(), 1u);
    history->Destroy();
}

TEST_F(History, CtrlCCopiesTheSelectedRows)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    Settle();
    history->AddChatMessage(u"여우", kFontTag, u"a < b && c\r\n둘째 줄");
    history->AddNotice(u"알림");
    Document& document = DocumentOf(*history);
    document.SelectRows(0, 3);
    os::SetClipboardText(u"before");

    // A click into the page gives it the keyboard focus; Ctrl+C copies.
    const os::Rect view = os::GetWindowRect(document.GetWindow());
    m_screen.display.Click({ view.left + 5, view.top + 5 });
    Settle();
    EXPECT_EQ(os::GetFocus(), document.GetWindow());
    EXPECT_EQ(m_view.Host().GetFocusCtrl(), history);
    const auto pressCtrlC = [&] {
        m_screen.display.KeyDown(os::kVkControl);
        m_screen.display.KeyDown('C');
        Settle();
        m_screen.display.KeyUp('C');
        m_screen.display.KeyUp(os::kVkControl);
        Settle();
    };
    pressCtrlC();
    const std::string copied = "여우님의 말:\r\n a < b && c\n둘째 줄 \r\n알림";
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), copied);

    // Through the skin window (the history is its focused control), the same.
    os::SetClipboardText(u"before");
    os::SetFocus(m_window.view);
    pressCtrlC();
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), copied);

    // Nothing selected: the clipboard keeps what it held.
    document.SelectRows(0, 0);
    os::SetClipboardText(u"before");
    history->Copy();
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "before");
    history->Destroy();
}

TEST_F(History, TheNoteShowsItsTextAndHidesWithTheControl)
{
    auto* note = Make<CRZNoteWebBrowserCtrl>();
    note->SetText(u"약속 &amp; 장소: http://www.zelvo.invalid/map?a=1&amp;b=2<br>내일");
    Settle();
    Document& document = DocumentOf(*note);
    const Document::Table* table = document.FindTable(u"tbl");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0].id, u"notetr");
    ASSERT_EQ(table->rows[0].cells.size(), 1u);
    EXPECT_EQ(U8(table->rows[0].cells[0].innerHtml),
        "<span style=\"font-size:12px;color:#686567;\">약속 &amp; 장소: "
        "<a href=\"http://www.zelvo.invalid/map?a=1&amp;b=2\" target=\"_blank\">"
        "http://www.zelvo.invalid/map?a=1&amp;b=2</a><br>내일</span>");

    const os::WindowId view = document.GetWindow();
    EXPECT_TRUE(os::IsWindowVisible(view));
    note->SetFlag(kSkinVisible, 0);
    EXPECT_FALSE(os::IsWindowVisible(view));
    EXPECT_FALSE(note->GetFlags() & kSkinVisible);
    note->SetFlag(kSkinVisible, 1);
    EXPECT_TRUE(os::IsWindowVisible(view));

    // A second text replaces the first.
    note->SetText(u"다른 쪽지");
    EXPECT_EQ(U8(table->rows[0].cells[0].innerHtml), "<span style=\"font-size:12px;color:#686567;\">다른 쪽지</span>");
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
    Settle();
    Document& document = DocumentOf(*history);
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
        { u"http://evilzelvo.invalid/", false, "" },
        { u"http://www.zelvo.invalid.evil.example/", false, "" },
        { u"http://www.zelvo.invalid@evil.example/", false, "" },
        { u"http://evil.example\\@www.zelvo.invalid/", false, "" },
        { u"https://other.example/", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        zqcore::Reset();
        started.clear();
        const size_t opened = document.OpenedWindows().size();
        document.ClickLink(c.url);
        const auto asked = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
        if (c.portal) {
            ASSERT_NE(asked, nullptr);
            const auto& request = static_cast<const CRZGetUrlExFunc&>(*asked);
            EXPECT_EQ(U8(request.m_pageUrl), U8(c.url));
            EXPECT_EQ(request.m_portalCode, 0x10000u);
            // The page is opened in the user's browser or not at all, never in a window
            // of the history.
            EXPECT_EQ(document.OpenedWindows().size(), opened);
            if (c.opened.empty())
                EXPECT_TRUE(started.empty());
            else
                EXPECT_EQ(
                    started, (std::vector<std::vector<std::string>> { { (bin / "xdg-open").string(), c.opened } }));
        } else {
            EXPECT_EQ(asked, nullptr);
            EXPECT_TRUE(started.empty());
            ASSERT_EQ(document.OpenedWindows().size(), opened + 1);
            EXPECT_EQ(U8(document.OpenedWindows().back()), U8(c.url));
        }
    }
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    history->Destroy();
    os::SetSpawnHook(previous);
}

} // namespace
