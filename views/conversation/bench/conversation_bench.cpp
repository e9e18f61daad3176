// The chat history and the transcript under load, on the headless display with the
// shipped skin:
// - one message added to a history of 10,000 rows (target: at most 0.5 ms);
// - one wheel notch through a history of 10,000 rows, the control repainted (at most
//   2 ms);
// - the memory of one empty history and of ten histories of 1,000 rows each, every one
//   drawn once (targets for the program with one chat open: +8 MB, with ten: +40 MB);
// - a chat window's view built from its template and shown to its first picture (the
//   part of opening a chat that the history used to dominate; at most 50 ms);
// - saving a transcript of 100,000 lines.
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/messages.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"
#include "views/conversation/chat_pane.h"
#include "views/conversation/chat_transcript.h"
#include "views/conversation/history_ctrls.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Every message differs from the others (no two rows share a layout).
std::u16string Message(int i)
{
    static const std::u16string kTexts[] = {
        u"안녕하세요, 오늘 저녁에 같이 게임 하실래요? /하하",
        u"see http://www.zelvo.invalid/board/view.aspx?no=1234&page=2 for the rules",
        u"  들여쓴 줄\r\n둘째 줄 <b>굵게</b> & 끝",
    };
    std::u16string text = kTexts[i % 3] + u" ";
    for (const char c : std::to_string(i))
        text += char16_t(c);
    return text;
}

const std::u16string kFontTag = u"<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">";
constexpr int kWidth = 420;
constexpr int kHeight = 320;

// The shipped skin, loaded once for the run.
void LoadSkin()
{
    static const bool loaded = CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()) == 1;
    (void)loaded;
}

// Histories in one skin window on the headless screen.
class Scene {
public:
    Scene() { LoadSkin(); }
    ~Scene()
    {
        for (CRZChatWebBrowserCtrl* history : m_histories)
            history->Destroy();
    }

    CRZChatWebBrowserCtrl* Add(int rows)
    {
        auto* history = CSkinCtrl::CreateAt(
            m_view.Host(), std::make_unique<CRZChatWebBrowserCtrl>(), 10, 10, kWidth - 20, kHeight - 20);
        history->SetFlag(kSkinVisible | kSkinTabStop, SkinFlagState::Set);
        for (int i = 0; i < rows; ++i)
            history->AddChatMessage(u"별빛여우@젤보", kFontTag, Message(i));
        Paint(*history);
        m_histories.push_back(history);
        return history;
    }
    // What the window's paint does for the control.
    void Paint(CRZChatWebBrowserCtrl& history)
    {
        os::Graphics graphics(m_canvas);
        const CSkinRect r = history.GetRect();
        history.Draw(graphics, r, r, r);
    }
    void Wheel(int notches)
    {
        m_view.Host().OnMouseMessage(
            os::kMsgMouseWheel, os::WParam(uint16_t(-120 * notches)) << 16, os::PackPoint(100, 100));
    }

private:
    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 0, 0, kWidth, kHeight }, false };
    os::Bitmap m_canvas { kWidth, kHeight };
    std::vector<CRZChatWebBrowserCtrl*> m_histories;
};

int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// A line of /proc/self/status in bytes ("RssAnon", "RssFile").
int64_t StatusBytes(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
            return std::stoll(line.substr(key.size() + 1)) * 1024;
    return 0;
}

void BM_AddChatMessageAt10000Rows(benchmark::State& state)
{
    Scene scene;
    CRZChatWebBrowserCtrl* history = scene.Add(10'000);
    int i = 0;
    for (auto _ : state)
        history->AddChatMessage(u"별빛여우@젤보", kFontTag, Message(i++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddChatMessageAt10000Rows)->Unit(benchmark::kMicrosecond);

// The same with the repaint that shows the new row at the end.
void BM_AddChatMessageAt10000RowsShown(benchmark::State& state)
{
    Scene scene;
    CRZChatWebBrowserCtrl* history = scene.Add(10'000);
    int i = 0;
    for (auto _ : state) {
        history->AddChatMessage(u"별빛여우@젤보", kFontTag, Message(i++));
        scene.Paint(*history);
    }
}
BENCHMARK(BM_AddChatMessageAt10000RowsShown)->Unit(benchmark::kMicrosecond);

// One notch per iteration, up through the history and down again, repainted each time.
void BM_WheelStepOver10000Rows(benchmark::State& state)
{
    Scene scene;
    CRZChatWebBrowserCtrl* history = scene.Add(10'000);
    int direction = 1;
    for (auto _ : state) {
        const int64_t before = history->GetDocument()->Scroll().scrollTop;
        scene.Wheel(direction);
        if (history->GetDocument()->Scroll().scrollTop == before)
            direction = -direction;
        scene.Paint(*history);
    }
}
BENCHMARK(BM_WheelStepOver10000Rows)->Unit(benchmark::kMicrosecond);

void BM_HistoryMemory(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene;
        const int64_t before = ResidentBytes();
        const int64_t anonBefore = StatusBytes("RssAnon");
        const int64_t fileBefore = StatusBytes("RssFile");
        scene.Add(0);
        state.counters["one_empty_mb"] = double(ResidentBytes() - before) / (1 << 20);
        for (int i = 0; i < 10; ++i)
            scene.Add(1'000);
        state.counters["ten_of_1000_mb"] = double(ResidentBytes() - before) / (1 << 20);
        // Of which the heap and the like, and pages of files (the fonts' first glyphs,
        // libraries' code first run), which a program that showed its main window
        // has partly paid for already.
        state.counters["ten_anon_mb"] = double(StatusBytes("RssAnon") - anonBefore) / (1 << 20);
        state.counters["ten_file_mb"] = double(StatusBytes("RssFile") - fileBefore) / (1 << 20);
    }
}
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A peer who keeps sending messages of the longest kind into one window: what the window
// holds (its history and its transcript) after 5,000 of them and after 20,000.
void BM_MemoryOfAPeerWhoKeepsSending(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene;
        CRZChatWebBrowserCtrl* history = scene.Add(0);
        CRZChatTranscript transcript;
        transcript.NewLogFile();
        const int64_t before = ResidentBytes();
        for (int i = 0; i < 20'000; ++i) {
            std::u16string text = Message(i);
            while (text.size() < 1023)
                text += u" 길게 이어지는 말";
            text.resize(1023);
            history->AddChatMessage(u"별빛여우@젤보", kFontTag, text);
            transcript.AddLine(u"별빛여우@젤보", text);
            if (i + 1 == 5'000)
                state.counters["at_5000_mb"] = double(ResidentBytes() - before) / (1 << 20);
        }
        state.counters["at_20000_mb"] = double(ResidentBytes() - before) / (1 << 20);
    }
}
BENCHMARK(BM_MemoryOfAPeerWhoKeepsSending)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenChatWindowToFirstPicture(benchmark::State& state)
{
    LoadSkin();
    RegisterConversationControls();
    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    for (auto _ : state) {
        CSkinView view;
        skintest::ViewWindow window { view, { 0, 0, 380, 520 }, false };
        auto* pane = CSkinCtrl::CreateFromTemplate(view.Host(), std::make_unique<CRZChatPane>(), u"chat_pane");
        if (!pane) {
            state.SkipWithError("no chat pane");
            return;
        }
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
        pane->GetHistory()->AddChatMessage(u"하늘@젤보", kFontTag, Message(0));
        if (!display.Settle())
            state.SkipWithError("the window did not settle");
        state.PauseTiming();
        pane->Destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenChatWindowToFirstPicture)->Unit(benchmark::kMillisecond);

// What is saved after 100,000 lines: the header and the newest lines the transcript keeps.
void BM_SaveTranscriptAfter100000Lines(benchmark::State& state)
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
BENCHMARK(BM_SaveTranscriptAfter100000Lines)->Unit(benchmark::kMillisecond);

} // namespace
