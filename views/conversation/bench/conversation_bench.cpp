// The chat history and the transcript under load: appending a message row (target: at
// most 2 ms median per row over 1,000 rows), the memory one history holds after
// 10,000 rows, and saving a transcript of 100,000 lines.
#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "views/conversation/chat_transcript.h"
#include "views/conversation/history_ctrls.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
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

// A history on the headless screen, its page loaded.
struct History {
    History()
    {
        history.CreateAt(0, 0, 400, 300);
        display.Settle();
    }
    ~History() { history.Destroy(); }

    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    CRZChatWebBrowserCtrl history;
};

int64_t ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

void BM_AddChatMessageOver1000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto history = std::make_unique<History>();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            history->history.AddChatMessage(
                u"별빛여우@젤보", u"<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">", Message(i));
        state.PauseTiming();
        history.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddChatMessageOver1000Rows)->Unit(benchmark::kMillisecond);

void BM_HistoryMemoryAfter10000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        History history;
        for (int i = 0; i < 10000; ++i)
            history.history.AddChatMessage(u"별빛여우@젤보", u"", Message(i));
        state.counters["resident_mb"] = static_cast<double>(ResidentBytes() - before) / (1 << 20);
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
