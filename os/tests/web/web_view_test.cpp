#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/sync/thread.h"
#include "os/tests/web/web_test_support.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "os/web/web_view_testing.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace {

using os::WebMenuAction;
using os::WebMenuContext;
using webtest::Page;
using webtest::PumpUntil;

std::filesystem::path SnapshotFolder()
{
    const std::filesystem::path folder = zqtest::BuildDir() / "web_snapshots";
    std::filesystem::create_directories(folder);
    return folder;
}

std::u16string U16(std::string_view text)
{
    return os::Utf8ToUtf16(text);
}

// What a caller does to text before it goes into HTML.
std::u16string Escape(std::u16string_view text)
{
    std::u16string out;
    for (const char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

TEST(WebView, ShowsAPageFromTextInsideItsWindow)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    Page page;
    ASSERT_TRUE(page.Load(u"<html><body style='margin:0;background:#ff8000'>"
                          u"<div style='width:100px;height:50px;background:#0000ff'></div>"
                          u"<p style='font:20px sans-serif'>한글 text</p></body></html>"));
    EXPECT_EQ(page.client.loads.back().first, u"about:blank");
    ASSERT_TRUE(page.Drawn());
    const os::Bitmap shot = display.Snapshot();
    EXPECT_TRUE(shot.SavePng(SnapshotFolder() / "page_from_text.png"));

    const os::Point view = page.Screen(0, 0);
    EXPECT_EQ(shot.PixelAt(Page::kWindow.left + 3, Page::kWindow.top + 3), webtest::kWindowColour);
    EXPECT_EQ(shot.PixelAt(view.x + 50, view.y + 25), 0xFF00'00FFu);
    EXPECT_EQ(shot.PixelAt(view.x + 300, view.y + 250), 0xFFFF'8000u);
    // Nothing of it spills out of its rectangle.
    EXPECT_EQ(shot.PixelAt(view.x + Page::kView.Width() + 2, view.y + 250), webtest::kWindowColour);

    // Moved and hidden, it goes with its window.
    page.view->Move({ 20, 40, 220, 140 });
    ASSERT_TRUE(page.Drawn());
    os::Bitmap moved = display.Snapshot();
    EXPECT_EQ(moved.PixelAt(view.x + 300, view.y + 250), webtest::kWindowColour);
    EXPECT_EQ(moved.PixelAt(page.Screen(150, 80).x, page.Screen(150, 80).y), 0xFFFF'8000u);
    page.view->Hide();
    ASSERT_TRUE(page.Drawn());
    EXPECT_EQ(display.Snapshot().PixelAt(page.Screen(150, 80).x, page.Screen(150, 80).y), webtest::kWindowColour);
    page.view->Show();
    ASSERT_TRUE(page.Drawn());
    EXPECT_EQ(display.Snapshot().PixelAt(page.Screen(150, 80).x, page.Screen(150, 80).y), 0xFFFF'8000u);
}

// The chat history's page: no doctype, a table that only grows, no scroll bar at first.
constexpr char16_t kChatPage[]
    = u"<HTML>\n\t<HEAD>\n\t\t<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>\n"
      u"\t</HEAD>\n\t<BODY  BGCOLOR=#ffffff LEFTMARGIN=5 TOPMARGIN=5 SCROLL='no'>\n"
      u"\t\t<TABLE ID=tbl WIDTH=100% BORDER=0 CELLPADDING=2 CELLSPACING=0 "
      u"style='word-break:break-all;font-size:12;table-Layout:fixed' >\n"
      u"\t\t</TABLE>\n\t</BODY>\n</HTML>";

TEST(WebView, AppendsRowsInOrderAndKeepsTheEndInView)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    Page page;
    ASSERT_TRUE(page.Load(kChatPage));
    const std::u16string overflow = u"getComputedStyle(document.documentElement).overflow";
    EXPECT_EQ(page.Run(overflow).value, u"hidden"); // scroll='no'

    // Each row, then what the history does to keep its end in view: a scroll bar once
    // the rows overflow, and the scroll top at the end.
    constexpr int kRows = 200;
    int kept = 0;
    std::vector<std::u16string> texts;
    for (int i = 0; i < kRows; ++i) {
        texts.push_back(U16("<row " + std::to_string(i) + "> & \"quoted\" ") + u"한글");
        os::WebTableCell cell { Escape(texts.back()) };
        if (i % 2)
            cell.style = u"padding-left:10px";
        if (i % 10 == 0)
            cell.background = u"#F5FAE7";
        page.view->AppendTableRow(u"tbl", { cell });
        page.view->ReadScrollMetrics([&](const os::WebScrollMetrics& metrics) {
            ++kept;
            if (metrics.clientHeight < metrics.scrollHeight) {
                page.view->SetBodyScroll(u"yes");
                page.view->SetScrollTop(metrics.scrollHeight - metrics.clientHeight);
            }
        });
    }
    ASSERT_TRUE(PumpUntil([&] { return kept == kRows; }));

    // Read back from the document: every row, in order, its text shown literally.
    const os::WebScriptResult cells = page.Run(
        u"Array.from(document.querySelectorAll('#tbl tr')).map(r => r.cells.length + ':' + r.textContent).join('\\n')");
    ASSERT_TRUE(cells.ok) << os::Utf16ToUtf8(cells.error);
    std::u16string expected;
    for (const std::u16string& text : texts)
        expected += (expected.empty() ? u"1:" : u"\n1:") + text;
    EXPECT_EQ(cells.value, expected);
    const std::u16string html = page.Run(u"document.documentElement.outerHTML").value;
    EXPECT_NE(html.find(u"<td bgcolor=\"#F5FAE7\">&lt;row 0&gt; &amp; \"quoted\" 한글</td>"), std::u16string::npos);
    EXPECT_NE(html.find(u"<td style=\"padding-left: 10px;\">&lt;row 1&gt;"), std::u16string::npos);

    std::optional<os::WebScrollMetrics> end;
    page.view->ReadScrollMetrics([&](const os::WebScrollMetrics& metrics) { end = metrics; });
    std::optional<std::u16string> scroll;
    page.view->ReadBodyScroll([&](const std::u16string& value) { scroll = value; });
    ASSERT_TRUE(PumpUntil([&] { return end && scroll; }));
    EXPECT_GT(end->scrollTop, 0);
    EXPECT_EQ(end->scrollTop, end->scrollHeight - end->clientHeight);
    EXPECT_EQ(*scroll, u"yes");
    EXPECT_EQ(page.Run(overflow).value, u"visible");

    ASSERT_TRUE(page.Drawn());
    EXPECT_TRUE(display.Snapshot().SavePng(SnapshotFolder() / "rows_at_the_end.png"));

    // Replacing the table empties the history; a missing element changes nothing.
    page.view->SetOuterHtml(u"tbl", u"<TABLE ID=tbl></TABLE>");
    page.view->SetInnerHtml(u"nothing-here", u"<b>x</b>");
    page.view->AppendTableRow(u"nothing-here", { { u"x" } });
    page.view->SetInnerHtml(u"tbl", u"<tr><td id=note>note &amp; text</td></tr>");
    EXPECT_EQ(page.Run(u"document.body.textContent.trim()").value, u"note & text");
}

TEST(WebView, ScriptResultsComeBackOnTheOwnersThread)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    os::Thread owner;
    std::vector<uint32_t> deliveredOn;
    ASSERT_TRUE(owner.Start([&] {
        Page page;
        EXPECT_TRUE(page.Load(u"<title>Titled</title><p id=p>text</p>"));
        struct Case {
            const char16_t* script;
            bool ok;
            const char16_t* value;
        };
        const Case cases[] = {
            { u"1 + 2", true, u"3" },
            { u"document.getElementById('p').textContent", true, u"text" },
            { u"document.title", true, u"Titled" },
            { u"[1, 'x', { b: true }]", true, u"[1,\"x\",{\"b\":true}]" },
            { u"null", true, u"" },
            { u"undefined", true, u"" },
        };
        for (const Case& c : cases) {
            const os::WebScriptResult result = page.Run(c.script);
            EXPECT_EQ(result.ok, c.ok) << os::Utf16ToUtf8(c.script);
            EXPECT_EQ(result.value, c.value) << os::Utf16ToUtf8(c.script);
        }
        const os::WebScriptResult thrown = page.Run(u"throw new Error('broken on purpose')");
        EXPECT_FALSE(thrown.ok);
        EXPECT_NE(thrown.error.find(u"broken on purpose"), std::u16string::npos);

        bool done = false;
        page.view->RunScript(u"1", [&](const os::WebScriptResult&) {
            deliveredOn.push_back(os::CurrentThreadId());
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        EXPECT_EQ(page.client.titles, std::vector<std::u16string> { u"Titled" });
        for (uint32_t thread : page.client.threads)
            deliveredOn.push_back(thread);
        return 0;
    }));
    const uint32_t ownerId = owner.Id();
    EXPECT_EQ(owner.Join(), 0);
    ASSERT_EQ(deliveredOn.size(), 2u);
    EXPECT_EQ(deliveredOn[0], ownerId);
    EXPECT_EQ(deliveredOn[1], ownerId);
}

TEST(WebView, DestroyedWhileAScriptRunsDeliversNothingAndKeepsNothing)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::HttpServer server;
    // The script waits for this answer, which comes only once the view is gone.
    server.Route("/slow",
        zqtest::HttpReply { 200, { { "Access-Control-Allow-Origin", "*" } }, "late", std::chrono::milliseconds(500) });
    Page page;
    ASSERT_TRUE(page.Load(u"<p>waiting</p>"));

    bool delivered = false;
    // What the call holds, which wakes this thread when it is let go of.
    struct Held {
        uint32_t thread { os::CurrentThreadId() };
        ~Held() { os::PostToThread(thread, os::kMsgNull); }
    };
    auto held = std::make_shared<Held>();
    const std::weak_ptr<Held> watch = held;
    const std::u16string script = U16("const x = new XMLHttpRequest(); x.open('GET', '" + server.Url("/slow")
        + "', false); x.send(); x.responseText");
    page.view->RunScript(
        script, [&delivered, held = std::move(held)](const os::WebScriptResult&) { delivered = true; });
    ASSERT_TRUE(server.WaitForRequests(1)); // it runs now
    page.view.reset();
    // What the call held is let go of, so nothing can come of it any more.
    ASSERT_TRUE(PumpUntil([&] { return watch.expired(); }));
    EXPECT_FALSE(delivered);
}

void RightClick(os::HeadlessDisplay& display, Page& page, WebMenuContext what)
{
    webtest::RightClick(display, *page.view, what);
}

TEST(WebView, ContextMenusFollowTheOwnersPolicy)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    os::WebViewOptions options;
    options.menus.actions.fill(WebMenuAction::AskOwner);
    Page page(options);
    ASSERT_TRUE(page.Load(webtest::kMenuPage));
    page.Run(webtest::kCountMenus);

    // The owner hears where, and of what.
    for (const WebMenuContext context : { WebMenuContext::Selection, WebMenuContext::Link, WebMenuContext::Page }) {
        const size_t before = page.client.menus.size();
        RightClick(display, page, context);
        ASSERT_TRUE(PumpUntil([&] { return page.client.menus.size() > before; }));
        EXPECT_EQ(page.client.menus.back().first, context);
    }
    EXPECT_EQ(page.client.menus.back().second, page.Screen(200, 200));
    EXPECT_TRUE(os::webtest::ShownViewMenu().empty());

    // Nothing on a link, the view's own menu on the page.
    os::WebMenuPolicy policy = options.menus;
    policy.Set(WebMenuContext::Link, WebMenuAction::Nothing);
    policy.Set(WebMenuContext::Page, WebMenuAction::ViewMenu);
    page.view->SetMenuPolicy(policy);
    const size_t asked = page.client.menus.size();
    RightClick(display, page, WebMenuContext::Link);
    EXPECT_EQ(page.client.menus.size(), asked);
    RightClick(display, page, WebMenuContext::Selection);
    ASSERT_EQ(page.client.menus.size(), asked + 1);
    EXPECT_EQ(page.client.menus.back().first, WebMenuContext::Selection);
    EXPECT_TRUE(os::webtest::ShownViewMenu().empty());

    RightClick(display, page, WebMenuContext::Page);
    std::vector<std::u16string> items;
    ASSERT_TRUE(webtest::PollUntil([&] { return !(items = os::webtest::ShownViewMenu()).empty(); }));
    os::webtest::CloseViewMenus();
    EXPECT_EQ(page.client.menus.size(), asked + 1);
}

TEST(WebView, NewWindowRequestsAreTheOwnersToAnswer)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::HttpServer server;
    server.Route("/popup", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "<title>Popup</title>popup" });
    const std::u16string url = U16(server.Url("/popup"));
    for (const os::NewWindowAnswer answer : { os::NewWindowAnswer::Cancel, os::NewWindowAnswer::Allow }) {
        Page page;
        page.client.answer = answer;
        ASSERT_TRUE(page.Load(u"<a href='" + url + u"' target='_blank' style='font:40px sans-serif'>open</a>"));
        display.Click(page.Screen(20, 20));
        ASSERT_TRUE(PumpUntil([&] { return !page.client.newWindows.empty(); }));
        EXPECT_EQ(page.client.newWindows, std::vector<std::u16string> { url });
        if (answer == os::NewWindowAnswer::Allow) {
            EXPECT_TRUE(webtest::PollUntil(
                [&] { return os::webtest::PopupAddresses() == std::vector<std::u16string> { url }; }));
            EXPECT_TRUE(server.WaitForRequests(1));
            os::webtest::ClosePopups();
        } else {
            ASSERT_TRUE(page.Drawn()); // the answer reached the view before this
            EXPECT_TRUE(os::webtest::PopupAddresses().empty());
            EXPECT_TRUE(server.Requests().empty());
        }
        // The view itself stays where it was.
        EXPECT_EQ(page.Run(u"location.href").value, u"about:blank");
    }
}

TEST(WebView, PagesCannotReachFilesAndRunTheirScriptsOnlyWhenAllowed)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::TempHome home;
    const std::filesystem::path picture = home.Path() / "secret.png";
    ASSERT_TRUE(os::Bitmap(8, 8).SavePng(picture));
    const std::u16string file = U16("file://" + picture.string());

    for (const bool scripts : { false, true }) {
        os::WebViewOptions options;
        options.pageScripts = scripts;
        Page page(options);
        ASSERT_TRUE(page.Load(u"<title>before</title><script>document.title = 'ran'</script>"
                              u"<img id=i src='"
            + file + u"'><a href='" + file + u"' style='font:40px sans-serif'>file</a>"));
        EXPECT_EQ(page.Run(u"document.title").value, scripts ? u"ran" : u"before");
        EXPECT_EQ(page.Run(u"document.getElementById('i').naturalWidth").value, u"0");
        // A link to a file goes nowhere.
        const size_t loads = page.client.loads.size();
        display.Click(page.Screen(20, 60));
        ASSERT_TRUE(page.Drawn());
        EXPECT_EQ(page.client.loads.size(), loads);
        EXPECT_EQ(page.Run(u"location.href").value, u"about:blank");
    }

    Page page;
    for (const char16_t* refused : { u"file:///etc/passwd", u"FILE:///etc/passwd", u"javascript:alert(1)", u"blank" })
        EXPECT_FALSE(page.view->Navigate(refused)) << os::Utf16ToUtf8(refused);
}

TEST(WebView, OwnSchemesServeTheProgramsResources)
{
    SKIP_WITHOUT_X();
    struct Case {
        const char* name;
        bool taken;
    };
    for (const Case& c :
        { Case { "zqtest", true }, Case { "zq-emo.2", true }, Case { "http", false }, Case { "file", false },
            Case { "Zqtest", false }, Case { "2zq", false }, Case { "zq test", false }, Case { "", false } }) {
        EXPECT_EQ(os::RegisterWebScheme(c.name, [](std::u16string_view) { return std::nullopt; }), c.taken) << c.name;
    }

    zqtest::TempHome home;
    os::Bitmap red(40, 40);
    for (int y = 0; y < 40; ++y)
        std::fill(red.Row(y), red.Row(y) + 40, 0xFFFF'0000u);
    ASSERT_TRUE(red.SavePng(home.Path() / "red.png"));
    std::ifstream in(home.Path() / "red.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::mutex lock;
    std::vector<std::u16string> asked;
    ASSERT_TRUE(os::RegisterWebScheme("zqtest", [&](std::u16string_view path) -> std::optional<os::WebResource> {
        std::lock_guard hold(lock);
        asked.emplace_back(path);
        if (path == u"/pictures/red.png" || path == u"/그림.png")
            return os::WebResource { png, "image/png" };
        return std::nullopt;
    }));

    os::HeadlessDisplay display;
    Page page;
    ASSERT_TRUE(page.Load(u"<body style='margin:0;background:#fff'>"
                          u"<img id=a src='zqtest:/pictures/red.png'><img id=b src='zqtest:/%EA%B7%B8%EB%A6%BC.png'>"
                          u"<img id=c src='zqtest:/missing.png'></body>"));
    EXPECT_EQ(page.Run(u"['a','b','c'].map(i => document.getElementById(i).naturalWidth).join()").value, u"40,40,0");
    {
        std::lock_guard hold(lock);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::u16string> { u"/missing.png", u"/pictures/red.png", u"/그림.png" }));
    }
    ASSERT_TRUE(page.Drawn());
    const os::Point at = page.Screen(20, 20);
    EXPECT_EQ(display.Snapshot().PixelAt(at.x, at.y), 0xFFFF'0000u);
}

TEST(WebView, LoadsWaitForTheOwnersAnswerWhenItAsks)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::HttpServer server;
    server.Route("/yes", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "<p>yes</p>" });
    server.Route("/no", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "<p>no</p>" });
    const std::u16string yes = U16(server.Url("/yes"));
    const std::u16string no = U16(server.Url("/no"));
    Page page({ .askNavigations = true });
    page.client.refused = { no };
    ASSERT_TRUE(page.Load(u"<a href='" + no + u"' style='display:block;font:40px sans-serif'>no</a><a href='" + yes
        + u"' style='display:block;font:40px sans-serif'>yes</a>"));
    // A refused link: the view stays on its page and the server hears nothing.
    display.Click(page.Screen(20, 20));
    ASSERT_TRUE(PumpUntil([&] {
        return std::ranges::any_of(page.client.navigations, [&](const os::WebNavigation& n) { return n.url == no; });
    }));
    ASSERT_TRUE(page.Drawn());
    EXPECT_EQ(page.Run(u"location.href").value, u"about:blank");
    EXPECT_TRUE(server.Requests().empty());
    const os::WebNavigation& clicked = page.client.navigations.back();
    EXPECT_EQ(clicked.url, no);
    EXPECT_TRUE(clicked.linkClicked);
    // An allowed one loads; so does the owner's own navigation, asked about as well.
    display.Click(page.Screen(20, 70));
    ASSERT_TRUE(PumpUntil([&] { return !page.client.loads.empty() && page.client.loads.back().first == yes; }));
    EXPECT_EQ(page.client.loads.back().second, true);
    ASSERT_TRUE(page.view->Navigate(no));
    ASSERT_TRUE(PumpUntil([&] { return page.client.navigations.back().url == no; }));
    EXPECT_FALSE(page.client.navigations.back().linkClicked);
    ASSERT_TRUE(page.Drawn());
    EXPECT_EQ(page.Run(u"location.href").value, yes);
    EXPECT_EQ(page.client.threads, std::set<uint32_t> { os::CurrentThreadId() });
}

TEST(WebView, TellsItsOwnerOfTitlesLoadsResizeAndCloseRequests)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::HttpServer server;
    server.Route(
        "/page", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "<title>Served</title>served" });
    {
        // A page that was never left may close its window.
        Page page;
        ASSERT_TRUE(page.view->Navigate(U16(server.Url("/page"))));
        ASSERT_TRUE(PumpUntil([&] { return !page.client.loads.empty() && !page.client.titles.empty(); }));
        EXPECT_EQ(page.client.loads.back(), std::make_pair(U16(server.Url("/page")), true));
        EXPECT_EQ(page.client.titles.back(), u"Served");
        // Its own resize requests: each dimension that changes, as the page asked.
        page.Run(u"window.resizeTo(520, 360)");
        ASSERT_TRUE(PumpUntil([&] { return page.client.sizes.size() == 2; }));
        page.Run(u"window.resizeTo(520, 400)");
        ASSERT_TRUE(PumpUntil([&] { return page.client.sizes.size() == 3; }));
        EXPECT_EQ(page.client.sizes, (std::vector<std::pair<char, int>> { { 'w', 520 }, { 'h', 360 }, { 'h', 400 } }));
        page.Run(u"window.close()");
        EXPECT_TRUE(PumpUntil([&] { return page.client.closeRequests == 1; }));
    }

    // Nothing listens there any more.
    std::u16string gone;
    {
        zqtest::HttpServer closed;
        gone = U16(closed.Url("/gone"));
    }
    Page page;
    ASSERT_TRUE(page.view->Navigate(gone));
    ASSERT_TRUE(PumpUntil([&] { return !page.client.loads.empty(); }));
    EXPECT_EQ(page.client.loads.front(), std::make_pair(gone, false));
    // Nothing else loads after it: the owner's next page comes as asked.
    ASSERT_TRUE(page.Load(u"<p>after</p>"));
    EXPECT_EQ(page.client.loads.size(), 2u);
}

TEST(WebView, CopiesTheSelectionToTheClipboard)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    Page page;
    ASSERT_TRUE(page.Load(u"<p id=s>Copy <b>this</b> 한글</p><p>not this</p>"));
    page.Run(u"getSelection().selectAllChildren(document.getElementById('s'))");
    page.view->CopySelection();
    EXPECT_TRUE(PumpUntil([] { return os::GetClipboardText() == u"Copy this 한글"; }));
}

TEST(WebView, ViewsOfTheProcessShareOneContentProcess)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    zqtest::HttpServer server;
    server.Route("/", zqtest::HttpReply { 200, { { "Content-Type", "text/html" } }, "<p>served</p>" });
    // Pages from texts and from the web, in views of their own windows.
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 6; ++i) {
        pages.push_back(
            std::make_unique<Page>(os::WebViewOptions {}, os::Rect { 20 * i, 20 * i, 420 + 20 * i, 340 + 20 * i }));
        if (i % 2)
            ASSERT_TRUE(pages.back()->Load(u"<p>text</p>"));
        else
            ASSERT_TRUE(pages.back()->view->Navigate(U16(server.Url("/"))));
    }
    for (const auto& page : pages) {
        ASSERT_TRUE(PumpUntil([&] { return !page->client.loads.empty(); }));
        EXPECT_TRUE(page->client.loads.back().second);
    }
    // One for all of them; the engine may keep one more ready for the next site.
    EXPECT_LE(webtest::WebContentProcesses(), 2);
}

TEST(WebViewDeathTest, WithoutAnXServerNoViewIsMade)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zqtest::SetEnv("DISPLAY", std::nullopt);
            os::HeadlessDisplay display;
            webtest::Recorder client;
            webtest::Painter painter;
            os::CreateParams params;
            params.rect = Page::kWindow;
            const os::WindowId window = os::CreateWindow(painter, params);
            std::string error;
            const bool made = os::WebView::Create(window, Page::kView, &client, {}, &error) != nullptr;
            std::exit(!made && !error.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
