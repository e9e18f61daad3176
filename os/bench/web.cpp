// Web views as the chat history uses them: rows appended one at a time to a table, each
// followed by reading the scroll heights (what the history does to keep its end in
// view), time per row; and the resident memory of one and of ten views with a page
// each, of this process and of the engine's processes under it.

#include "os/display/gtk_thread.h"
#include "os/display/headless_display.h"
#include "os/tests/web/web_test_support.h"
#include "os/ui/window.h"
#include "os/web/web_view.h"
#include "testing/test_support.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using webtest::PumpUntil;

class Loads : public os::WebViewClient {
public:
    int finished { 0 };
    void OnLoadFinished(const std::u16string&, bool) override { ++finished; }
};

class Blank : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

constexpr char16_t kChatPage[] = u"<HTML><BODY BGCOLOR=#ffffff LEFTMARGIN=5 TOPMARGIN=5 SCROLL='no'>"
                                 u"<TABLE ID=tbl WIDTH=100% BORDER=0 CELLPADDING=2 CELLSPACING=0 "
                                 u"style='word-break:break-all;font-size:12;table-Layout:fixed'></TABLE></BODY></HTML>";

// A window with a view showing the chat page.
struct View {
    Blank blank;
    Loads client;
    os::WindowId window { 0 };
    std::unique_ptr<os::WebView> view;

    explicit View(int index)
    {
        os::CreateParams params;
        params.rect = { 10 * index, 10 * index, 10 * index + 400, 10 * index + 500 };
        params.visible = true;
        window = os::CreateWindow(blank, params);
        view = os::WebView::Create(window, { 0, 0, 400, 500 }, &client);
        if (view)
            view->LoadHtml(kChatPage);
    }
    ~View()
    {
        view.reset();
        os::DestroyWindow(window);
    }
    bool Loaded()
    {
        return view && PumpUntil([&] { return client.finished > 0; });
    }
};

void BM_AppendChatRow(benchmark::State& state)
{
    zqtest::UseTempHomeForDesktop(); // what the engine writes
    os::gtk::DisableGl();
    os::HeadlessDisplay display;
    View page(0);
    if (!page.Loaded()) {
        state.SkipWithError("no web view (is there an X display?)");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        const std::u16string text
            = u"친구 " + std::u16string(1, u'0' + row % 10) + u" : 안녕하세요, a line of chat &amp; more";
        page.view->AppendTableRow(u"tbl", { { text, row % 2 ? u"padding-left:10px" : u"", u"" } });
        bool kept = false;
        page.view->ReadScrollMetrics([&](const os::WebScrollMetrics& metrics) {
            if (metrics.clientHeight < metrics.scrollHeight)
                page.view->SetScrollTop(metrics.scrollHeight - metrics.clientHeight);
            kept = true;
        });
        PumpUntil([&] { return kept; });
        ++row;
    }
}
BENCHMARK(BM_AppendChatRow)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// VmRSS of a process in KiB; 0 when it is gone.
long ResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

void BM_ResidentMemory(benchmark::State& state)
{
    zqtest::UseTempHomeForDesktop();
    os::gtk::DisableGl();
    os::HeadlessDisplay display;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<View>> views;
        for (int i = 0; i < count; ++i) {
            views.push_back(std::make_unique<View>(i));
            if (!views.back()->Loaded()) {
                state.SkipWithError("no web view (is there an X display?)");
                return;
            }
        }
        state.counters["program_MiB"] = double(ResidentKiB(getpid())) / 1024;
        long engine = 0;
        for (const int pid : webtest::ProcessesUnderUs())
            engine += ResidentKiB(pid);
        state.counters["engine_MiB"] = double(engine) / 1024;
    }
}
BENCHMARK(BM_ResidentMemory)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
