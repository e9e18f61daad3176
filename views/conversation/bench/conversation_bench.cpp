// The chat history and the transcript under load: appending a message row (target: at
// most 2 ms median per row over 1,000 rows), the memory one history holds after
// 10,000 rows, and saving a transcript of 100,000 lines.
//
// The history shows its page in a web view (an X display is needed; scripts/bench
// gives it one): the figures count the rows until the page holds them all, and the
// memory of the web content processes with ours.
#include "os/display/headless_display.h"
#include "os/tests/web/web_test_support.h"
#include "skin/view.h"
#include "testing/test_support.h"
#include "views/conversation/chat_transcript.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/web_view_document.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::u16string Message(int i)
{
    static const std::u16string kTexts[] = {
        u"안녕하세요, 오늘 저녁에 같이 게임 하실래요? /하하",
        u"see http://www.zelvo.invalid/board/view.aspx?no=1234&page=2 for the rules",
        u"  들여쓴 줄\r\n둘째 줄 <b>굵게</b> & 끝",
    };
    return kTexts[i % 3];
}

const std::u16string kFontTag = u"<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">";

bool PumpUntil(const std::function<bool()>& done)
{
    return webtest::PumpUntil(done, std::chrono::seconds(60));
}

class Frame : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

// A history in a skin window on the headless screen, its page loaded.
struct History {
    History()
    {
        // The web engine keeps its data in the home: a temporary one for the run.
        zqtest::UseTempHomeForDesktop();
        frame = os::CreateWindow(handler, { .rect = { 0, 0, 420, 320 }, .visible = true });
        os::CreateWindow(view, { .parent = frame, .rect = { 0, 0, 420, 320 }, .visible = true });
        history = CSkinCtrl::CreateAt(view.Host(), std::make_unique<CRZChatWebBrowserCtrl>(), 10, 10, 400, 300);
        history->SetFlag(kSkinVisible, 1);
        PumpUntil([&] { return history->GetDocument()->IsReady(); });
    }
    ~History()
    {
        history->Destroy();
        os::DestroyWindow(frame);
    }
    // Waits until the page holds every row asked for.
    bool Finish()
    {
        auto* page = dynamic_cast<CRZWebViewDocument*>(history->GetDocument());
        if (!page)
            return true; // no web view: the rows are in at once
        bool done = false;
        page->View().RunScript(u"0", [&](const os::WebScriptResult&) { done = true; });
        return PumpUntil([&] { return done; });
    }
    bool InWebView() const { return dynamic_cast<CRZWebViewDocument*>(history->GetDocument()) != nullptr; }

    os::HeadlessDisplay display;
    Frame handler;
    CSkinView view;
    os::WindowId frame { 0 };
    CRZChatWebBrowserCtrl* history { nullptr };
};

int64_t ResidentBytes(const std::string& pid)
{
    std::ifstream statm("/proc/" + pid + "/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Ours and that of our child processes (the web engine's).
int64_t ResidentBytesWithChildren()
{
    int64_t total = ResidentBytes("self");
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        if (parent == self)
            total += ResidentBytes(pid);
    }
    return total;
}

void BM_AddChatMessageOver1000Rows(benchmark::State& state)
{
    auto history = std::make_unique<History>();
    if (!history->InWebView())
        state.SetLabel("no web view: the page in process");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            history->history->AddChatMessage(u"별빛여우@젤보", kFontTag, Message(i));
        if (!history->Finish())
            state.SkipWithError("the page did not take the rows");
        state.PauseTiming();
        history->history->Clear();
        history->Finish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddChatMessageOver1000Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_HistoryMemoryAfter10000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        History history;
        history.Finish();
        const int64_t before = ResidentBytesWithChildren();
        for (int i = 0; i < 10000; ++i)
            history.history->AddChatMessage(u"별빛여우@젤보", kFontTag, Message(i));
        if (!history.Finish())
            state.SkipWithError("the page did not take the rows");
        state.counters["resident_mb"] = static_cast<double>(ResidentBytesWithChildren() - before) / (1 << 20);
    }
}
BENCHMARK(BM_HistoryMemoryAfter10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveTranscriptOf100000Lines(benchmark::State& state)
{
    CRZChatTranscript transcript;
    transcript.NewLogFile();
    for (int i = 0; i < 100000; ++i)
        transcript.AddLine(u"별빛여우", Message(i));
    const std::filesystem::path path
        = std::filesystem::temp_directory_path() / ("zq_bench_transcript_" + std::to_string(getpid()) + ".txt");
    for (auto _ : state) {
        if (!transcript.SaveToFile(path.u16string()))
            state.SkipWithError("the transcript was not saved");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveTranscriptOf100000Lines)->Unit(benchmark::kMillisecond);

} // namespace
