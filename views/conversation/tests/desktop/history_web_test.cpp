// The history controls over a real web view, on the headless display under X.
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/shell/launch.h"
#include "os/tests/web/web_test_support.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "os/web/web_view_testing.h"
#include "protocol/utility_requests.h"
#include "shell/web_launcher.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/http_server.h"
#include "testing/test_support.h"
#include "views/conversation/chat_html.h"
#include "views/conversation/emoticons.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/web_view_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

std::u16string U16(std::string_view text)
{
    return os::Utf8ToUtf16(text);
}

using webtest::PumpUntil;

const std::u16string kFontTag = u"<font face=\"돋움\" color=#336699 style=\"font-size:12px;font-weight:bold;\">";

// A history control in a skin window on the headless screen, its page in a web view.
class WebHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!webtest::HaveDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    template <class T> T* Make()
    {
        auto* history = CSkinCtrl::CreateAt(m_view.Host(), std::make_unique<T>(), 10, 20, 380, 200);
        history->SetFlag(kSkinVisible | kSkinTabStop, 1);
        return history;
    }
    static os::WebView& ViewOf(CRZHtmlViewCtrl& history)
    {
        auto* document = dynamic_cast<CRZWebViewDocument*>(history.GetDocument());
        EXPECT_NE(document, nullptr);
        return document->View();
    }
    static bool Ready(CRZHtmlViewCtrl& history)
    {
        return PumpUntil([&] { return history.GetDocument()->IsReady() && history.GetPendingCount() == 0; });
    }
    // The value of a script run in the page, once everything asked before it is done.
    static std::u16string Run(CRZHtmlViewCtrl& history, std::u16string_view script)
    {
        std::optional<os::WebScriptResult> result;
        ViewOf(history).RunScript(script, [&](const os::WebScriptResult& r) { result = r; });
        EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(result && result->ok) << (result ? U8(result->error) : "");
        return result ? result->value : u"";
    }
    static os::WebScrollMetrics Scroll(CRZHtmlViewCtrl& history)
    {
        std::optional<os::WebScrollMetrics> metrics;
        ViewOf(history).ReadScrollMetrics([&](const os::WebScrollMetrics& m) { metrics = m; });
        EXPECT_TRUE(PumpUntil([&] { return metrics.has_value(); }));
        return metrics.value_or(os::WebScrollMetrics {});
    }
    // The control answers its reads of the page with more changes: the scrolling once
    // they are all made, with the view `height` pixels tall.
    static os::WebScrollMetrics ScrollAtEnd(CRZHtmlViewCtrl& history, int height)
    {
        os::WebScrollMetrics metrics;
        EXPECT_TRUE(PumpUntil([&] {
            metrics = Scroll(history);
            return metrics.clientHeight == height
                && metrics.scrollTop == std::max(0, metrics.scrollHeight - metrics.clientHeight);
        })) << metrics.scrollHeight
            << " " << metrics.clientHeight << " " << metrics.scrollTop;
        return metrics;
    }
    // The window as the user sees it, written for review.
    void Shot(CRZHtmlViewCtrl& history, const std::string& name)
    {
        bool drawn = false;
        ViewOf(history).WhenDrawn([&] { drawn = true; });
        EXPECT_TRUE(PumpUntil([&] { return drawn; }));
        EXPECT_TRUE(m_display.Settle());
        const os::Rect rect = os::GetWindowRect(m_window.frame);
        const os::Bitmap screen = m_display.Snapshot();
        os::Bitmap shot(rect.Width(), rect.Height());
        {
            os::Graphics graphics(shot);
            graphics.DrawImage(screen, os::RectF(0, 0, rect.Width(), rect.Height()),
                os::RectF(rect.left, rect.top, rect.Width(), rect.Height()));
        }
        const std::filesystem::path folder = zqtest::BuildDir() / "conversation_snapshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shot.SavePng(folder / (name + ".png")));
    }

    os::HeadlessDisplay m_display;
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 100, 100, 500, 400 }, false };
};

// Each row of the table "tbl": its cells' inner HTML, style and background, one line a
// cell, rows apart by an empty line.
constexpr std::u16string_view kRowsScript = uR"(
[...document.getElementById('tbl').rows].map(r => [...r.cells].map(c =>
    c.innerHTML + ' | ' + c.style.cssText + ' | ' + c.bgColor).join('\n')).join('\n\n'))";

std::u16string Header(std::u16string_view senderHtml)
{
    return u"<b><font color=\"#258BAA\">" + std::u16string(senderHtml) + u"</font>님의 말:</b> |  | ";
}

TEST_F(WebHistory, RowsComeInOrderWithTheirCellsAndStylesEvenBeforeThePageIsReady)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    // The page loads asynchronously: these wait for it.
    history->AddChatMessage(u"여우<0>", kFontTag, u"말 0 /하하");
    EXPECT_GT(history->GetPendingCount(), 0u);
    for (int i = 1; i < 100; ++i) {
        const std::u16string n = U16(std::to_string(i));
        history->AddChatMessage(u"여우<" + n + u">", kFontTag, u"말 " + n + u" /하하");
    }
    history->AddNotice(u"_대화방_ <i>닫힘</i>");
    ASSERT_TRUE(Ready(*history));

    std::u16string expected;
    for (int i = 0; i < 100; ++i) {
        const std::u16string n = U16(std::to_string(i));
        expected += Header(u"여우&lt;" + n + u"&gt;") + u"\n\n";
        expected += u"<font face=\"돋움\" color=\"#336699\" style=\"font-size:12px;font-weight:bold;\"> 말 " + n
            + u" <img src=\"zqskin://skin/ZelvoQuil/Emoticon/a1-haha.gif\" align=\"absmiddle\"> </font> | "
              u"padding-left: 10px; | \n\n";
    }
    expected += u"_대화방_ &lt;i&gt;닫힘&lt;/i&gt; | border: 1px solid rgb(222, 241, 151); padding: 3px; | #F5FAE7";
    EXPECT_EQ(U8(Run(*history, kRowsScript)), U8(expected));
    EXPECT_GT(ScrollAtEnd(*history, 200).scrollTop, 0);
    Shot(*history, "history_rows");
    history->Destroy();
}

// Whatever a peer sends, the page holds only our markup: the rebuilt font tag, line
// breaks, links and emoticon pictures, and the peer's text as text.
TEST_F(WebHistory, NothingFromAPeerBecomesMarkupBeyondTheRebuiltTag)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    ASSERT_TRUE(Ready(*history));
    const std::u16string hostile[] = {
        u"<font face=\"x\" onmouseover=\"alert(1)\"><script>alert(2)</script>",
        u"<font face=\"x\" color=#000000 style=\"font-size:12px;\"><img src=x onerror=alert(3)>",
        u"<font face=\"\"><iframe src=\"javascript:alert(4)\">\" color=#000000 style=\"font-size:12px;\">",
        u"</font></td></tr></table><script>alert(5)</script>",
        u"<font face='x' color=#000000 style='font-size:12px;'>",
    };
    for (const std::u16string& tag : hostile)
        history->AddChatMessage(u"<b onclick=alert(6)>나쁜</b>", tag,
            u"<script>alert(7)</script>\"onmouseover=\"alert(8) http://x.invalid/\"onclick=\"alert(9)\" /하하");
    history->AddNotice(u"<img src=x onerror=alert(10)>");

    // Every element and attribute inside the table, once each.
    const std::u16string markup = Run(*history, uR"((() => {
        const seen = new Set();
        for (const e of document.getElementById('tbl').querySelectorAll('*')) {
            seen.add(e.tagName);
            for (const a of e.attributes)
                seen.add(e.tagName + '.' + a.name + (a.name === 'face' ? '=' + a.value : ''));
        }
        return [...seen].sort().join(' ');
    })())");
    EXPECT_EQ(U8(markup),
        "A A.href A.target B FONT FONT.color FONT.face=돋움 FONT.style IMG IMG.align IMG.src TBODY TD TD.bgcolor "
        "TD.style TR");
    EXPECT_EQ(Run(*history, u"document.scripts.length"), u"0");
    // The peer's text shows as it was typed.
    EXPECT_EQ(U8(Run(*history, u"document.getElementById('tbl').rows[1].cells[0].textContent")),
        " <script>alert(7)</script>\"onmouseover=\"alert(8) http://x.invalid/\"onclick=\"alert(9)\"  ");
    EXPECT_EQ(U8(Run(*history, u"document.getElementById('tbl').rows[0].cells[0].textContent")),
        "<b onclick=alert(6)>나쁜</b>님의 말:");
    history->Destroy();
}

TEST_F(WebHistory, EveryEmoticonShowsItsPicture)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    std::u16string all;
    for (const std::u16string_view code : EmoticonCodes)
        all += std::u16string(code) + u" ";
    history->AddChatMessage(u"여우", kFontTag, all);
    ASSERT_TRUE(Ready(*history));
    // Each picture is a 22-pixel image served by the program itself.
    const std::u16string loaded = uR"(
        [...document.images].filter(i => i.complete && i.naturalWidth === 22 && i.naturalHeight === 22).length)";
    std::u16string count;
    EXPECT_TRUE(PumpUntil([&] { return (count = Run(*history, loaded)) == u"113"; })) << U8(count);
    const std::u16string sources = Run(*history, u"[...document.images].map(i => i.src).join(' ')");
    std::u16string expected;
    for (const std::u16string_view image : EmoticonImages) {
        std::u16string file(image);
        if (const size_t blank = file.find(u' '); blank != std::u16string::npos)
            file.replace(blank, 1, u"%20");
        expected += (expected.empty() ? u"" : u" ") + (u"zqskin://skin/ZelvoQuil/Emoticon/" + file);
    }
    EXPECT_EQ(U8(sources), U8(expected));
    ScrollAtEnd(*history, 200);
    Shot(*history, "history_emoticons");
    history->Destroy();
}

TEST_F(WebHistory, KeepsTheEndInViewAfterAppendsAndRelayoutAndClears)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    ASSERT_TRUE(Ready(*history));
    history->AddChatMessage(u"여우", kFontTag, u"짧은 말");
    EXPECT_EQ(ScrollAtEnd(*history, 200).scrollTop, 0);
    EXPECT_EQ(Run(*history, u"document.body.getAttribute('scroll')"), u"no");

    for (int i = 0; i < 30; ++i)
        history->AddChatMessage(u"여우", kFontTag, std::u16string(40 + i, u'가'));
    const os::WebScrollMetrics tall = ScrollAtEnd(*history, 200);
    ASSERT_GT(tall.scrollHeight, tall.clientHeight);
    EXPECT_EQ(Run(*history, u"document.body.getAttribute('scroll')"), u"yes");
    // The last row shows at the bottom of the view.
    EXPECT_EQ(Run(*history, uR"((() => {
        const rows = document.getElementById('tbl').rows;
        const bottom = rows[rows.length - 1].getBoundingClientRect().bottom;
        return Math.round(bottom) <= innerHeight && bottom > innerHeight - 40;
    })())"),
        u"true");

    // A taller window: the view follows the control and stays at the end.
    history->BottomAnchor().SetAbsolute(20 + 260 - 1);
    history->Relayout();
    const os::Rect frame = os::GetWindowRect(m_window.view);
    EXPECT_EQ(os::GetWindowRect(ViewOf(*history).Window()),
        (os::Rect { frame.left + 10, frame.top + 20, frame.left + 390, frame.top + 280 }));
    EXPECT_GT(ScrollAtEnd(*history, 260).scrollTop, 0);
    Shot(*history, "history_end_in_view");

    history->Clear();
    EXPECT_EQ(Run(*history, u"document.getElementById('tbl').rows.length"), u"0");
    EXPECT_EQ(ScrollAtEnd(*history, 260).scrollTop, 0);
    EXPECT_EQ(Run(*history, u"document.body.getAttribute('scroll')"), u"no");
    history->AddNotice(u"다시");
    EXPECT_EQ(Run(*history, u"document.getElementById('tbl').rows.length"), u"1");
    history->Destroy();
}

TEST_F(WebHistory, CtrlCCopiesWhatTheUserSelected)
{
    auto* history = Make<CRZChatWebBrowserCtrl>();
    history->AddChatMessage(u"여우", kFontTag, u"a < b && c");
    ASSERT_TRUE(Ready(*history));
    // The user drags across the message's text.
    const os::Rect view = os::GetWindowRect(ViewOf(*history).Window());
    const std::u16string box = Run(*history, uR"((() => {
        const r = document.getElementById('tbl').rows[1].cells[0].getBoundingClientRect();
        return Math.round(r.left) + ' ' + Math.round(r.top + r.height / 2) + ' ' + Math.round(r.right);
    })())");
    int left = 0;
    int middle = 0;
    int right = 0;
    ASSERT_EQ(std::sscanf(U8(box).c_str(), "%d %d %d", &left, &middle, &right), 3);
    m_display.MouseMove({ view.left + left + 1, view.top + middle });
    m_display.MouseDown({ view.left + left + 1, view.top + middle });
    m_display.MouseMove({ view.left + right - 2, view.top + middle });
    m_display.MouseUp({ view.left + right - 2, view.top + middle });
    ASSERT_TRUE(PumpUntil([&] { return !Run(*history, u"getSelection().toString()").empty(); }));
    EXPECT_EQ(U8(Run(*history, u"getSelection().toString().trim()")), "a < b && c");

    os::SetClipboardText(u"before");
    os::SetFocus(m_window.view);
    m_view.Host().SetFocusCtrl(history);
    m_display.KeyDown(os::kVkControl);
    m_display.KeyDown('C');
    ASSERT_TRUE(m_display.Settle());
    m_display.KeyUp('C');
    m_display.KeyUp(os::kVkControl);
    EXPECT_TRUE(PumpUntil([] { return os::GetClipboardText().value_or(u"") != u"before"; }));
    EXPECT_EQ(U8(os::GetClipboardText().value_or(u"")), "a < b && c");
    history->Destroy();
}

TEST_F(WebHistory, TheNoteShowsItsTextAndHidesWithTheControl)
{
    auto* note = Make<CRZNoteWebBrowserCtrl>();
    note->SetText(u"약속 &amp; 장소: http://www.zelvo.invalid/map?a=1&amp;b=2<br>내일");
    ASSERT_TRUE(Ready(*note));
    EXPECT_EQ(U8(Run(*note, u"document.getElementById('notetd').innerHTML")),
        "<span style=\"font-size:12px;color:#686567;\">약속 &amp; 장소: "
        "<a href=\"http://www.zelvo.invalid/map?a=1&amp;b=2\" target=\"_blank\">"
        "http://www.zelvo.invalid/map?a=1&amp;b=2</a><br>내일</span>");
    Shot(*note, "note_body");

    const os::WindowId view = ViewOf(*note).Window();
    EXPECT_TRUE(os::IsWindowVisible(view));
    note->SetFlag(kSkinVisible, 0);
    EXPECT_FALSE(os::IsWindowVisible(view));
    EXPECT_FALSE(note->GetFlags() & kSkinVisible);
    note->SetFlag(kSkinVisible, 1);
    EXPECT_TRUE(os::IsWindowVisible(view));

    note->SetText(u"다른 쪽지");
    EXPECT_EQ(U8(Run(*note, u"document.getElementById('notetd').textContent")), "다른 쪽지");
    note->Destroy();
}

// A click on a link: the portal's own pages go through the core to the user's browser
// and open no window; every other address opens a window of the view's own (here a
// page on this machine, whatever the address pretends to be).
TEST_F(WebHistory, AClickOnALinkToThePortalGoesThroughTheCoreToTheBrowser)
{
    zqtest::TempHome home;
    const std::filesystem::path bin = home.Path() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    zqtest::ScopedEnv path("PATH", bin.string());
    zqtest::ScopedEnv browser("BROWSER", std::nullopt);
    zqtest::ScopedEnv domain("ZQ_PORTAL_DOMAIN", std::nullopt);
    std::vector<std::vector<std::string>> started;
    const os::SpawnHook previous = os::SetSpawnHook([&](const std::vector<std::string>& words, uint32_t*) {
        started.push_back(words);
        return true;
    });
    ASSERT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
    SetCoreApi(nullptr);
    zqtest::HttpServer server;
    server.Route("/page", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "page" });
    const std::string local = server.HostPort();

    auto* history = Make<CRZChatWebBrowserCtrl>();
    ASSERT_TRUE(Ready(*history));
    struct Case {
        std::string typed; // the address in the message
        std::string opened; // in the user's browser; empty: a window of the view's own
        std::string window; // the address that window shows
    } const cases[] = {
        { "http://zelvo.invalid/", "http://zelvo.invalid/", "" },
        { "http://www.zelvo.invalid/board?no=1&page=2", "http://www.zelvo.invalid/board?no=1&page=2", "" },
        { "http://GUILD.ZELVO.INVALID/home", "http://guild.zelvo.invalid/home", "" },
        { "https://shop.zelvo.invalid/item", "https://shop.zelvo.invalid/item", "" },
        { "http://www.zelvo.invalid@" + local + "/page", "", "http://www.zelvo.invalid@" + local + "/page" },
        { "http://" + local + "\\@www.zelvo.invalid/page", "", "http://" + local + "/@www.zelvo.invalid/page" },
        { "http://" + local + "/page?zelvo.invalid", "", "http://" + local + "/page?zelvo.invalid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zqcore::Reset();
        started.clear();
        history->Clear();
        history->AddChatMessage(u"여우", kFontTag, U16(c.typed));
        const std::u16string at = Run(*history, uR"((() => {
            const r = document.links[0].getBoundingClientRect();
            return Math.round(r.left + 4) + ' ' + Math.round(r.top + r.height / 2);
        })())");
        int x = 0;
        int y = 0;
        ASSERT_EQ(std::sscanf(U8(at).c_str(), "%d %d", &x, &y), 2);
        const os::Rect view = os::GetWindowRect(ViewOf(*history).Window());
        m_display.Click({ view.left + x, view.top + y });
        if (!c.opened.empty()) {
            ASSERT_TRUE(PumpUntil([&] { return !started.empty(); }));
            EXPECT_EQ(started, (std::vector<std::vector<std::string>> { { (bin / "xdg-open").string(), c.opened } }));
            const auto asked = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
            ASSERT_NE(asked, nullptr);
            EXPECT_EQ(U8(static_cast<const CRZGetUrlExFunc&>(*asked).m_pageUrl), c.opened);
            EXPECT_TRUE(os::webtest::PopupAddresses().empty());
        } else {
            ASSERT_TRUE(PumpUntil([] { return !os::webtest::PopupAddresses().empty(); }));
            EXPECT_EQ(U8(os::webtest::PopupAddresses().front()), c.window);
            os::webtest::ClosePopups();
            EXPECT_EQ(zqcore::LastRequest(CRZGetUrlExFunc::kCode), nullptr);
            EXPECT_TRUE(started.empty());
        }
    }
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    history->Destroy();
    os::SetSpawnHook(previous);
}

} // namespace
