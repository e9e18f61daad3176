#include "os/tests/web/web_test_support.h"

#include "os/base/process.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/graphics.h"
#include "os/sync/wait.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "testing/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace webtest {

namespace {

// The engine keeps its data under the program's folders, and GTK its settings in the
// home: one home for the whole run, since the engine lives as long as the process.
class WebEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!HaveDisplay())
            return;
        zqtest::UseTempHomeForDesktop();
        zqtest::SetEnv("MESA_SHADER_CACHE_DISABLE", "true"); // it would outlive the home
        os::gtk::DisableGl(); // as the program does
        os::gtk::DeferTheme();
        // GTK's thread and the engine's, started by the first web view, read the
        // environment for the rest of the run.
        zqtest::FixEnvironment();
    }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WebEnvironment);

struct ProcessStat {
    char state { 0 };
    int parent { 0 };
};

// A process's state and parent, from /proc; a zero state when it is gone.
ProcessStat StatOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    ProcessStat result;
    if (!std::getline(stat, line))
        return result;
    // pid (comm) state ppid ...: the name may hold spaces and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return result;
    std::istringstream rest(line.substr(close + 1));
    rest >> result.state >> result.parent;
    return result;
}

} // namespace

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

namespace {

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        os::Message message;
        while (os::Peek(message, os::PeekMode::Remove))
            os::Dispatch(message);
        if (done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        os::WaitAny({}, static_cast<uint32_t>(std::min(left, step).count()), true);
    }
}

} // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return Pump(done, limit, limit);
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return Pump(done, limit, std::chrono::milliseconds(10));
}

os::WebScriptResult RunScript(os::WebView& view, std::u16string_view script)
{
    std::optional<os::WebScriptResult> result;
    view.RunScript(script, [&](const os::WebScriptResult& r) { result = r; });
    PumpUntil([&] { return result.has_value(); });
    return result.value_or(os::WebScriptResult {});
}

void RightClick(os::HeadlessDisplay& display, os::WebView& view, os::WebMenuContext what)
{
    os::Point at { 200, 200 };
    switch (what) {
    case os::WebMenuContext::Selection:
        RunScript(
            view, u"document.activeElement.blur(); getSelection().selectAllChildren(document.getElementById('s'))");
        at = { 20, 10 };
        break;
    case os::WebMenuContext::Link: at = { 20, 50 }; break;
    default: RunScript(view, u"getSelection().removeAllRanges()"); break;
    }
    const std::string before = os::Utf16ToUtf8(RunScript(view, u"window.menus").value);
    const std::u16string handled = os::Utf8ToUtf16(std::to_string(std::atoi(before.c_str()) + 1));
    const os::Point screen = os::ClientToScreen(view.Window(), at);
    display.MouseMove(screen);
    display.Click(screen, os::MouseButton::Right);
    EXPECT_TRUE(PollUntil([&] { return RunScript(view, u"window.menus").value == handled; }));
}

os::NewWindowAnswer Recorder::OnNewWindow(const std::u16string& url)
{
    threads.insert(os::CurrentThreadId());
    newWindows.push_back(url);
    return answer;
}

void Recorder::OnContextMenu(os::WebMenuContext context, os::Point screen)
{
    threads.insert(os::CurrentThreadId());
    menus.emplace_back(context, screen);
}

void Recorder::OnTitleChanged(const std::u16string& title)
{
    threads.insert(os::CurrentThreadId());
    titles.push_back(title);
}

void Recorder::OnCloseRequested()
{
    threads.insert(os::CurrentThreadId());
    ++closeRequests;
}

void Recorder::OnWindowSetWidth(int width)
{
    threads.insert(os::CurrentThreadId());
    sizes.emplace_back('w', width);
}

void Recorder::OnWindowSetHeight(int height)
{
    threads.insert(os::CurrentThreadId());
    sizes.emplace_back('h', height);
}

void Recorder::OnLoadFinished(const std::u16string& url, bool succeeded)
{
    threads.insert(os::CurrentThreadId());
    loads.emplace_back(url, succeeded);
}

os::NavigationAnswer Recorder::OnNavigation(const os::WebNavigation& navigation)
{
    threads.insert(os::CurrentThreadId());
    navigations.push_back(navigation);
    return refused.contains(navigation.url) ? os::NavigationAnswer::Cancel : os::NavigationAnswer::Allow;
}

os::LResult Painter::OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam)
{
    if (message == os::kMsgPaint) {
        os::PaintContext paint(window);
        os::Graphics(paint.Surface()).Clear(kWindowColour);
    }
    return 0;
}

Page::Page(const os::WebViewOptions& options, os::Rect windowRect, os::Rect viewRect)
{
    os::CreateParams params;
    params.rect = windowRect;
    params.visible = true;
    window = os::CreateWindow(m_painter, params);
    std::string error;
    view = os::WebView::Create(window, viewRect, &client, options, &error);
    EXPECT_TRUE(view) << error;
}

Page::~Page()
{
    view.reset();
    os::DestroyWindow(window);
}

bool Page::Load(std::u16string_view html)
{
    const size_t before = client.loads.size();
    view->LoadHtml(html);
    return PumpUntil([&] { return client.loads.size() > before; }) && client.loads.back().second;
}

os::WebScriptResult Page::Run(std::u16string_view script)
{
    return RunScript(*view, script);
}

bool Page::Drawn()
{
    bool drawn = false;
    view->WhenDrawn([&] { drawn = true; });
    if (!PumpUntil([&] { return drawn; }))
        return false;
    os::UpdateWindow(window);
    os::UpdateWindow(view->Window());
    return true;
}

os::Point Page::Screen(int x, int y) const
{
    return os::ClientToScreen(view->Window(), { x, y });
}

std::vector<int> ProcessesUnderUs()
{
    const int self = getpid();
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int process = std::stoi(name);
        const char state = StatOf(process).state;
        if (state == 0 || state == 'Z' || state == 'X')
            continue; // it has ended
        for (int pid = StatOf(process).parent; pid > 1; pid = StatOf(pid).parent) {
            if (pid == self) {
                found.push_back(process);
                break;
            }
        }
    }
    return found;
}

int WebContentProcesses()
{
    int count = 0;
    for (const int pid : ProcessesUnderUs()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string command;
        if (std::getline(comm, command) && command.rfind("WebKitWebProces", 0) == 0)
            ++count;
    }
    return count;
}

} // namespace webtest
