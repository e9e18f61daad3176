// Opening a frame: from the request to the main thread until the new frame's first picture
// is on the headless screen, a dialog of the shipped skin on a thread of its own. Reported:
// the median and the worst of the runs, in milliseconds.
#include "os/display/headless_display.h"
#include "os/sync/thread.h"
#include "os/ui/message_queue.h"
#include "shell/frame_thread_manager.h"
#include "shell/frame_views.h"
#include "shell/testing/stand_in_main_view.h"
#include "shell/window_manager.h"
#include "skin/pane.h"
#include "skin/resource_manager.h"
#include "testing/test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

os::Event g_mainUp { true, false };
os::Event g_painted { false, false };
os::Event g_gone { false, false };
std::atomic<os::WindowId> g_frame { 0 };

// A dialog built from the message box's template, telling when it first painted.
class DialogView final : public CRZSkinFrameView<IRZExtraView> {
public:
    void SetRequest(RZExtraDialogRequest&) override { }
    uint32_t GetKind() override { return 0; }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
        if (CSkinPane* pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CSkinPane>(), u"messagebox_pane"))
            pane->SetFlag(kSkinVisible, SkinFlagState::Set);
        g_frame = os::GetParent(m_hWnd);
        return 0;
    }
    os::LResult OnPaint(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        const os::LResult result = CSkinAlphaView::OnPaint(message, wParam, lParam, handled);
        if (!m_painted) {
            m_painted = true;
            g_painted.Set();
        }
        return result;
    }
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        g_gone.Set();
        return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
    }

private:
    bool m_painted { false };
};

void OpenFrameToFirstPicture(benchmark::State& state)
{
    zqtest::TempHome home;
    os::HeadlessDisplay display;
    if (CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()) != 1) {
        state.SkipWithError("no skin package");
        return;
    }
    shelltest::StandInMainView::Register({ .onCreate = [](os::WindowId) { g_mainUp.Set(); } });
    CRZFrameViews::Register<IRZExtraView>([] { return std::make_unique<DialogView>(); });
    os::Event forward;
    os::Thread mainThread;
    mainThread.Start([&] {
        CRZFrameThreadManager manager;
        manager.AddWaitHandle(&forward);
        return manager.Run(u"", os::ShowCommand::Show);
    });
    g_mainUp.Wait();

    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PostOpenFrame(RZFRAME_EXTRA, std::unique_ptr<RZExtraDialogRequest>(std::make_unique<RZAboutRequest>()));
        g_painted.Wait();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1000);
        os::Post(g_frame, os::kMsgClose);
        g_gone.Wait();
    }

    if (const os::WindowId window = CRZFrameRegistry::GetInstance().MainWindow()) {
        os::RunOnOwnerThread(window, [window] {
            CRZWindowManager::GetInstance().CloseAllFrames();
            os::Post(window, WM_RZ_QUITMAINFRAME);
        });
    }
    mainThread.Join();
    CRZFrameViews::Clear();
    CSkinResourceManager::GetInstance()->Clear();

    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
    }
}
BENCHMARK(OpenFrameToFirstPicture)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
