#include "testing/journey.h"

#include "os/gfx/graphics.h"
#include "os/gfx/sanitizer_suppressions.h"
#include "testing/child_process.h"
#include "testing/http_server.h"
#include "testing/stack_dump.h"
#include "testing/test_support.h"
#include "testing/xdrive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

extern char** environ;

namespace zqtest {

namespace {

using Clock = std::chrono::steady_clock;
// How often a wait looks again.
constexpr std::chrono::milliseconds kPollStep { 50 };

int Channel(uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

// The largest difference of one channel between two colours.
int Distance(uint32_t a, uint32_t b)
{
    return std::max({ std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
        std::abs(Channel(a, 0) - Channel(b, 0)) });
}

// A shade anyone tells from its neighbour: less is anti-aliasing noise or a soft gradient.
constexpr int kFaintShade = 24;

Box Clip(const Box& box, int width, int height)
{
    const int left = std::max(box.x, 0);
    const int top = std::max(box.y, 0);
    const int right = std::min(box.Right(), width);
    const int bottom = std::min(box.Bottom(), height);
    return { left, top, std::max(right - left, 0), std::max(bottom - top, 0) };
}

// Waits for a child with a ceiling: its exit status, or nothing.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds wait)
{
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return std::nullopt;
    pollfd ended { process, POLLIN, 0 };
    int ready = 0;
    do
        ready = poll(&ended, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    close(process);
    int status = 0;
    if (ready <= 0 || waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    return status;
}

// Ends a child of ours: asked first, killed when it does not listen.
void EndChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (!WaitForChild(pid, std::chrono::seconds(10))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Starts a program with its output in the log; `keepFd` stays open in it. Its environment
// is ours with the settings.
pid_t Start(const std::vector<std::string>& words, const std::filesystem::path& log, int keepFd = -1,
    const ProgramSettings& settings = {})
{
    std::vector<std::string> variables;
    for (char** at = environ; *at; ++at) {
        const std::string_view variable(*at);
        if (!settings.count(std::string(variable.substr(0, variable.find('=')))))
            variables.emplace_back(variable);
    }
    for (const auto& [name, value] : settings)
        if (value)
            variables.push_back(name + "=" + *value);
    ChildSetup setup;
    setup.Open(STDIN_FILENO, "/dev/null", O_RDONLY)
        .Open(STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_APPEND, 0644)
        .Dup(STDOUT_FILENO, STDERR_FILENO)
        .Environment(std::move(variables));
    if (keepFd >= 0)
        setup.Dup(keepFd, keepFd);
    return StartChild(words, setup);
}

struct ProcessInfo {
    pid_t parent { 0 };
    char state { '?' };
    std::string name;
};

// Every process the machine runs, by id.
std::map<pid_t, ProcessInfo> Processes()
{
    std::map<pid_t, ProcessInfo> all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size())
            continue;
        ProcessInfo info;
        info.name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        rest >> info.state >> info.parent;
        all[std::stoi(name)] = info;
    }
    return all;
}

std::string WithOption(const char* variable, const std::string& option)
{
    const char* options = std::getenv(variable);
    return options && *options ? std::string(options) + ":" + option : option;
}

std::string JourneyName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "journey";
    std::string folder;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isupper(static_cast<unsigned char>(c))) {
            if (i > 0)
                folder += '_';
            folder += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
    }
    return folder;
}

} // namespace

// ---- Picture --------------------------------------------------------------------------

Picture::Picture(os::Bitmap pixels)
    : m_pixels(std::move(pixels))
{
}

int Picture::Count(const Box& box, const std::function<bool(uint32_t)>& test) const
{
    const Box clipped = Clip(box, Width(), Height());
    int count = 0;
    for (int y = clipped.y; y < clipped.Bottom(); ++y)
        for (int x = clipped.x; x < clipped.Right(); ++x)
            count += test(At(x, y)) ? 1 : 0;
    return count;
}

int Picture::Colours(const Box& box) const
{
    std::set<uint32_t> colours;
    Count(box, [&](uint32_t c) {
        colours.insert(c);
        return false;
    });
    return static_cast<int>(colours.size());
}

uint32_t Picture::Commonest(const Box& box) const
{
    std::unordered_map<uint32_t, int> counts;
    Count(box, [&](uint32_t c) {
        ++counts[c];
        return false;
    });
    uint32_t commonest = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most || (count == most && colour < commonest)) {
            commonest = colour;
            most = count;
        }
    return commonest;
}

int Picture::Ink(const Box& box) const
{
    const uint32_t background = Commonest(box);
    return Count(box, [&](uint32_t c) { return Distance(c, background) > kFaintShade; });
}

int Picture::Coloured(const Box& box) const
{
    return Count(box, [](uint32_t c) {
        const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
        return std::max({ r, g, b }) - std::min({ r, g, b }) > 60;
    });
}

bool Picture::SameAs(const Picture& other, const Box& box) const
{
    if (other.Width() != Width() || other.Height() != Height())
        return false;
    const Box clipped = Clip(box, Width(), Height());
    for (int y = clipped.y; y < clipped.Bottom(); ++y)
        for (int x = clipped.x; x < clipped.Right(); ++x)
            if (At(x, y) != other.At(x, y))
                return false;
    return true;
}

namespace {

// The text drawn as the program draws it, black on nothing: its coverage, cut to the ink.
struct Glyphs {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> coverage; // row by row
    // Where the text surely is (coverage nearly full) and surely is not (none), as
    // offsets into the box; a match needs both to agree with the screen.
    std::vector<std::pair<int, int>> ink;
    std::vector<std::pair<int, int>> clear;
};

Glyphs Draw(std::u16string_view text, const os::Font& font)
{
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap | os::StringFormatFlagsMeasureTrailingSpaces;
    const os::RectF bounds = os::MeasureString(text, font, os::RectF(0, 0, 0, 0), format);
    const int width = static_cast<int>(std::ceil(bounds.width)) + 4;
    const int height = static_cast<int>(std::ceil(bounds.height)) + 4;
    os::Bitmap canvas(width, height);
    {
        os::Graphics graphics(canvas);
        os::TextLayout layout(text, font, format, os::RectF(2, 2, bounds.width + 1, bounds.height + 1));
        layout.Draw(graphics, os::Brush(0xFF000000));
    }
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.PixelAt(x, y) >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Glyphs glyphs;
    if (right < 0)
        return glyphs;
    glyphs.width = right - left + 1;
    glyphs.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint8_t alpha = static_cast<uint8_t>(canvas.PixelAt(x, y) >> 24);
            glyphs.coverage.push_back(alpha);
            if (alpha >= 0xD0)
                glyphs.ink.emplace_back(x - left, y - top);
            else if (alpha == 0)
                glyphs.clear.emplace_back(x - left, y - top);
        }
    // The text's own colour shows best where it covers the most: that point leads the ink,
    // which the search reads the colour from (light grey text on white has little to spare).
    const auto coverage = [&](const std::pair<int, int>& at) {
        return glyphs.coverage[size_t(at.second) * size_t(glyphs.width) + size_t(at.first)];
    };
    const auto fullest = std::max_element(
        glyphs.ink.begin(), glyphs.ink.end(), [&](const auto& a, const auto& b) { return coverage(a) < coverage(b); });
    if (fullest != glyphs.ink.end())
        std::iter_swap(glyphs.ink.begin(), fullest);
    return glyphs;
}

} // namespace

std::optional<Box> Picture::Find(std::u16string_view text, const os::Font& font, const Box& within) const
{
    const Glyphs glyphs = Draw(text, font);
    if (glyphs.ink.empty() || glyphs.clear.empty())
        return std::nullopt;
    const Box area = Clip(within, Width(), Height());
    // A few points of each kind, spread over the text, turn most places down at once.
    std::array<std::pair<int, int>, 4> inkProbe, clearProbe;
    for (size_t i = 0; i < inkProbe.size(); ++i) {
        inkProbe[i] = glyphs.ink[i * (glyphs.ink.size() - 1) / (inkProbe.size() - 1)];
        clearProbe[i] = glyphs.clear[i * (glyphs.clear.size() - 1) / (clearProbe.size() - 1)];
    }
    // Hinting and the last bit of anti-aliasing may differ where the program draws its text
    // into another surface: most, not all, of each kind must agree.
    constexpr double kAgreeing = 0.92;
    for (int y = area.y; y + glyphs.height <= area.Bottom(); ++y)
        for (int x = area.x; x + glyphs.width <= area.Right(); ++x) {
            const uint32_t ink = At(x + glyphs.ink[0].first, y + glyphs.ink[0].second);
            const uint32_t background = At(x + glyphs.clear[0].first, y + glyphs.clear[0].second);
            const int contrast = Distance(ink, background);
            if (contrast < 3 * kFaintShade)
                continue;
            const int near = contrast / 3;
            bool probable = true;
            for (size_t i = 0; i < inkProbe.size() && probable; ++i)
                probable = Distance(At(x + inkProbe[i].first, y + inkProbe[i].second), ink) <= near
                    && Distance(At(x + clearProbe[i].first, y + clearProbe[i].second), background) <= near;
            if (!probable)
                continue;
            size_t inkAgrees = 0, clearAgrees = 0;
            for (const auto& [dx, dy] : glyphs.ink)
                inkAgrees += Distance(At(x + dx, y + dy), ink) <= near ? 1 : 0;
            for (const auto& [dx, dy] : glyphs.clear)
                clearAgrees += Distance(At(x + dx, y + dy), background) <= near ? 1 : 0;
            if (inkAgrees >= kAgreeing * double(glyphs.ink.size())
                && clearAgrees >= kAgreeing * double(glyphs.clear.size()))
                return Box { x, y, glyphs.width, glyphs.height };
        }
    return std::nullopt;
}

Picture Picture::Crop(const Box& box) const
{
    const Box clipped = Clip(box, Width(), Height());
    os::Bitmap part(clipped.width, clipped.height);
    for (int y = 0; y < clipped.height; ++y)
        std::copy_n(m_pixels.Row(clipped.y + y) + clipped.x, clipped.width, part.Row(y));
    return Picture(std::move(part));
}

bool Picture::Save(const std::filesystem::path& path) const
{
    return m_pixels.SavePng(path);
}

// ---- ProgramProcess -------------------------------------------------------------------

ProgramProcess::ProgramProcess(
    const std::vector<std::string>& arguments, const std::filesystem::path& log, const ProgramSettings& settings)
{
    std::vector<std::string> words { (BuildDir() / "zelvoquil").string() };
    words.insert(words.end(), arguments.begin(), arguments.end());
    m_pid = Start(words, log, -1, settings);
}

ProgramProcess::~ProgramProcess()
{
    Kill();
}

int ProgramProcess::WaitForExit(std::chrono::milliseconds wait)
{
    if (!m_pid)
        return -1;
    const std::optional<int> status = WaitForChild(m_pid, wait);
    if (!status) {
        DumpStacks(m_pid, "it did not end in time");
        return -1;
    }
    m_pid = 0;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

void ProgramProcess::Kill()
{
    if (m_pid) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
}

// ---- JourneyDesktop -------------------------------------------------------------------

JourneyDesktop::JourneyDesktop(const Options& options, const std::filesystem::path& logs)
{
    // The server names its display on a pipe once it listens.
    int named[2];
    if (pipe2(named, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the X server";
        return;
    }
    const pid_t server = Spawn({ "Xvfb", "-displayfd", std::to_string(named[1]), "-screen", "0",
                                   std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                   "-nolisten", "tcp", "-noreset" },
        logs / "xvfb.log", named[1]);
    close(named[1]);
    std::string number;
    pollfd readable { named[0], POLLIN, 0 };
    for (auto end = Clock::now() + kJourneyWait; server && Clock::now() < end;) {
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(named[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(named[0]);
    if (number.empty()) {
        ADD_FAILURE() << "the X server did not start (" << (logs / "xvfb.log").string() << ")";
        return;
    }
    const std::string display = ":" + number;
    m_connection = xd_open(display.c_str());
    if (!m_connection) {
        ADD_FAILURE() << "no connection to the X server " << display;
        return;
    }
    // The journey is the only keyboard here: its taps must not repeat when the machine is slow.
    xd_key_repeat(m_connection, 0);
    SetEnv("DISPLAY", display);
    Spawn({ "openbox", "--sm-disable" }, logs / "openbox.log");
    if (!xd_wait_owner(m_connection, "WM_S0", double(kJourneyWait.count()))) {
        ADD_FAILURE() << "the window manager did not start (" << (logs / "openbox.log").string() << ")";
        return;
    }
    if (options.tray) {
        Spawn({ "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                  "--SetDockType", "true", "--transparent", "false", "--tint", "0x404040" },
            logs / "tray.log");
        if (!xd_wait_owner(m_connection, "_NET_SYSTEM_TRAY_S0", double(kJourneyWait.count()))) {
            ADD_FAILURE() << "the system tray did not start (" << (logs / "tray.log").string() << ")";
            return;
        }
    }
    m_display = display;
}

JourneyDesktop::~JourneyDesktop()
{
    xd_close(m_connection);
    // The server last: the others end with their connection to it.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        EndChild(*it);
}

pid_t JourneyDesktop::Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log, int keepFd)
{
    const pid_t pid = Start(argv, log, keepFd);
    if (pid)
        m_processes.push_back(pid);
    else
        ADD_FAILURE() << "cannot start " << argv.front();
    return pid;
}

// ---- Journey --------------------------------------------------------------------------

Journey::Journey(JourneyDesktop::Options options)
    : m_options(options)
{
}

Journey::~Journey() = default;

void Journey::SetUp()
{
    // Whatever the program leaves running when it ends comes to us, so that we see it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The environment is set up while the journey runs alone, before its server's threads
    // start; what only the program needs goes to it alone (SetProgramSetting).
    m_home = std::make_unique<TempHome>();
    for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        SetEnv(name, m_home->Path().string());
    SetEnv("XDG_RUNTIME_DIR", m_home->Path().string());
    SetEnv("NO_AT_BRIDGE", "1");
    SetEnv("GSETTINGS_BACKEND", "memory");
    SetEnv("ZQ_DISPLAY", "desktop");
    SetEnv("ZQ_AUDIO", "null");
    SetEnv("ZQ_CORE_WORLD", std::nullopt);
    SetEnv("WAYLAND_DISPLAY", std::nullopt);
    SetEnv("ZQ_CORE_PASSWORD", "zelvo1234");
    LoopbackPort port;
    SetEnv("ZQ_PLATFORM_URL", port.Url(""));

    // Under the sanitizers the program leaves out what the tests leave out.
    const std::filesystem::path leaks = m_home->Path() / "leak_suppressions.txt";
    const std::filesystem::path races = m_home->Path() / "race_suppressions.txt";
    std::ofstream(leaks) << os::kTextStackLeakSuppressions;
    std::ofstream(races) << os::kTextStackRaceSuppressions;
    SetEnv("LSAN_OPTIONS", WithOption("LSAN_OPTIONS", "suppressions=" + leaks.string()));
    // The leak check at the exit reads every thread's dynamic TLS as the runtime recorded it;
    // with the web engine's threads that record holds stale blocks and the check itself
    // crashes (exit code 1). Without the record it still scans the threads' static TLS.
    SetEnv("ASAN_OPTIONS", WithOption("ASAN_OPTIONS", "intercept_tls_get_addr=0"));
    SetEnv("TSAN_OPTIONS", WithOption("TSAN_OPTIONS", "suppressions=" + races.string()));
    const std::filesystem::path undefined = SourceDir() / "testing" / "ubsan_suppressions.txt";
    SetEnv("UBSAN_OPTIONS", WithOption("UBSAN_OPTIONS", "suppressions=" + undefined.string()));

    m_pictures = BuildDir() / "journeys" / JourneyName();
    std::error_code error;
    std::filesystem::remove_all(m_pictures, error);
    std::filesystem::create_directories(m_pictures, error);
    // Its DISPLAY is set as it starts.
    m_desktop = std::make_unique<JourneyDesktop>(m_options, m_pictures);

    // The portal's files the program asks for at start-up: a current version.
    m_server = std::make_unique<HttpServer>(port);
    m_server->Route("/zelvoquil/install/version.xml", HttpReply { 200, {}, "<ZelvoQuil Version=\"1.0.0.1\"/>" });
    ASSERT_FALSE(m_desktop->Display().empty()) << "the journey's desktop did not start";
}

void Journey::SetProgramSetting(const std::string& name, std::optional<std::string> value)
{
    m_programSettings[name] = std::move(value);
}

void Journey::TearDown()
{
    if (HasFailure() && m_desktop && m_desktop->Connection())
        SaveScreen("screen-at-the-end");
    m_program.reset();
    // Whatever the program started and left, by id: nothing else is ours to end.
    const std::vector<pid_t>& desktop = m_desktop ? m_desktop->Processes() : std::vector<pid_t> {};
    for (const auto& [pid, info] : Processes())
        if (info.parent == getpid() && std::find(desktop.begin(), desktop.end(), pid) == desktop.end()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    m_desktop.reset();
    m_server.reset();
    m_home.reset();
}

const std::filesystem::path& Journey::Home() const
{
    return m_home->Path();
}

void Journey::StartProgram(const std::vector<std::string>& arguments)
{
    ++m_starts;
    m_program = std::make_unique<ProgramProcess>(
        arguments, m_pictures / ("program-" + std::to_string(m_starts) + ".log"), m_programSettings);
    ASSERT_TRUE(m_program->Running()) << "the program did not start";
}

std::string Journey::ProgramOutput() const
{
    std::ifstream log(m_pictures / ("program-" + std::to_string(m_starts) + ".log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

int Journey::WaitForProgramExit()
{
    return m_program ? m_program->WaitForExit() : -1;
}

std::vector<std::string> Journey::LeftBehind()
{
    std::vector<std::string> left;
    for (const auto end = Clock::now() + kJourneyWait;; std::this_thread::sleep_for(kPollStep)) {
        left.clear();
        const std::map<pid_t, ProcessInfo> all = Processes();
        const std::vector<pid_t>& desktop = m_desktop->Processes();
        for (const auto& [pid, info] : all) {
            // Ours: below this process, and not the desktop nor anything under it.
            bool ours = false;
            for (pid_t up = pid; up > 1;) {
                if (std::find(desktop.begin(), desktop.end(), up) != desktop.end())
                    break;
                const auto it = all.find(up);
                if (it == all.end())
                    break;
                if (it->second.parent == getpid()) {
                    ours = true;
                    break;
                }
                up = it->second.parent;
            }
            if (!ours)
                continue;
            if (info.state == 'Z') {
                if (info.parent == getpid())
                    waitpid(pid, nullptr, WNOHANG); // ended; its status is no one's news
                continue;
            }
            left.push_back(std::to_string(pid) + " " + info.name);
        }
        if (left.empty() || Clock::now() > end)
            return left;
    }
}

ShownWindow Journey::WaitForWindow(const std::string& title)
{
    XdRect rect {};
    const unsigned long id = xd_wait(m_desktop->Connection(), title.c_str(), double(kJourneyWait.count()), &rect);
    if (!id)
        Fail("the window \"" + title + "\"");
    return ShownWindow { id, title, { rect.x, rect.y, rect.width, rect.height } };
}

ShownWindow Journey::WaitForAnotherWindow(const std::string& title, const std::vector<ShownWindow>& besides)
{
    for (const auto end = Clock::now() + kJourneyWait;; std::this_thread::sleep_for(kPollStep)) {
        std::array<unsigned long, 16> ids {};
        const int count = std::min(
            xd_find_all(m_desktop->Connection(), title.c_str(), ids.data(), int(ids.size())), int(ids.size()));
        for (int i = 0; i < count; ++i) {
            const bool known = std::any_of(
                besides.begin(), besides.end(), [&](const ShownWindow& other) { return other.id == ids[i]; });
            XdRect rect {};
            if (!known && xd_rect(m_desktop->Connection(), ids[i], &rect))
                return ShownWindow { ids[i], title, { rect.x, rect.y, rect.width, rect.height } };
        }
        if (Clock::now() > end) {
            Fail("another window \"" + title + "\"");
            return {};
        }
    }
}

std::vector<ShownWindow> Journey::WindowsTitled(const std::string& title)
{
    std::array<unsigned long, 16> ids {};
    const int count
        = std::min(xd_find_all(m_desktop->Connection(), title.c_str(), ids.data(), int(ids.size())), int(ids.size()));
    std::vector<ShownWindow> windows;
    for (int i = 0; i < count; ++i) {
        XdRect rect {};
        if (xd_rect(m_desktop->Connection(), ids[i], &rect))
            windows.push_back({ ids[i], title, { rect.x, rect.y, rect.width, rect.height } });
    }
    return windows;
}

bool Journey::WaitForWindowGone(const std::string& title)
{
    const bool gone = xd_wait_gone(m_desktop->Connection(), title.c_str(), double(kJourneyWait.count()));
    if (!gone)
        Fail("the window \"" + title + "\" to go");
    return gone;
}

ShownWindow Journey::WaitForPaint(ShownWindow window)
{
    if (!window)
        return window;
    if (!WaitFor(window, "its first picture", [](const Picture& p) { return p.Colours(p.Whole()) > 1; }))
        return ShownWindow {};
    Settled(window);
    if (const std::optional<Box> rect = WhereIs(window))
        window.rect = *rect;
    return window;
}

ShownWindow Journey::Screen()
{
    const XdRect screen = xd_screen(m_desktop->Connection());
    return ShownWindow { 0, "the screen", { 0, 0, screen.width, screen.height }, true };
}

std::optional<Box> Journey::WhereIs(const ShownWindow& window)
{
    XdRect rect {};
    if (window.wholeScreen)
        return window.rect;
    if (!window || !xd_rect(m_desktop->Connection(), window.id, &rect))
        return std::nullopt;
    return Box { rect.x, rect.y, rect.width, rect.height };
}

std::vector<std::string> Journey::Titles()
{
    char* text = xd_titles(m_desktop->Connection());
    std::vector<std::string> titles;
    std::istringstream lines(text ? text : "");
    free(text);
    for (std::string line; std::getline(lines, line);)
        titles.push_back(line);
    return titles;
}

std::vector<std::string> Journey::WindowStates(const ShownWindow& window)
{
    char* text = xd_net_states(m_desktop->Connection(), window.id);
    std::vector<std::string> states;
    std::istringstream words(text ? text : "");
    free(text);
    for (std::string word; words >> word;)
        states.push_back(word);
    return states;
}

bool Journey::IsMinimised(const ShownWindow& window)
{
    constexpr int kIconicState = 3; // ICCCM
    return xd_wm_state(m_desktop->Connection(), window.id) == kIconicState;
}

bool Journey::IsActive(const ShownWindow& window)
{
    return window.id && xd_active(m_desktop->Connection()) == window.id;
}

void Journey::ActivateFromTaskbar(const ShownWindow& window)
{
    xd_activate(m_desktop->Connection(), window.id);
}

std::optional<long> Journey::RootProperty(const std::string& name)
{
    const long value = xd_root_cardinal(m_desktop->Connection(), name.c_str());
    return value < 0 ? std::nullopt : std::optional<long>(value);
}

void Journey::Click(const ShownWindow& window, int x, int y, unsigned button)
{
    const Box at = WhereIs(window).value_or(window.rect);
    xd_click(m_desktop->Connection(), at.x + x, at.y + y, button, 1);
}

void Journey::DoubleClick(const ShownWindow& window, int x, int y)
{
    const Box at = WhereIs(window).value_or(window.rect);
    xd_click(m_desktop->Connection(), at.x + x, at.y + y, 1, 2);
}

void Journey::Drag(const ShownWindow& window, int x0, int y0, int x1, int y1)
{
    const Box at = WhereIs(window).value_or(window.rect);
    xd_drag(m_desktop->Connection(), at.x + x0, at.y + y0, at.x + x1, at.y + y1, 1);
}

bool Journey::DragOnto(const ShownWindow& window, int x0, int y0, int x1, int y1, const std::string& what,
    const std::function<bool(const Picture&)>& hovered)
{
    const Box at = WhereIs(window).value_or(window.rect);
    XdDisplay* const connection = m_desktop->Connection();
    // The hand takes the item and pulls it a little along its row, moving a pixel to and fro
    // there until the item's picture shows over the row (the drag began): however late the
    // program reads the moves, the ones it sees are over what was pressed.
    constexpr int kPull = 8;
    xd_press(connection, at.x + x0, at.y + y0, 1);
    const Picture pressed = Settled(window);
    const Box row { x0 - 30, y0 - 4, 60 + kPull, 8 };
    xd_glide(connection, at.x + x0, at.y + y0, at.x + x0 + kPull, at.y + y0);
    int pull = 0;
    if (!WaitFor(window, what + " (picked up)", [&](const Picture& picture) {
            pull ^= 1;
            xd_move(connection, at.x + x0 + kPull + pull, at.y + y0);
            return !picture.SameAs(pressed, row);
        })) {
        xd_release(connection, 1);
        return false;
    }
    xd_glide(connection, at.x + x0 + kPull + pull, at.y + y0, at.x + x1, at.y + y1);
    // A busy program may follow the pointer late: the hand stays on the place, moving a
    // pixel to and fro, until the place shows it is hovered.
    int nudge = 0;
    const bool over = WaitFor(window, what, [&](const Picture& picture) {
        nudge ^= 1;
        xd_move(connection, at.x + x1 + nudge, at.y + y1);
        return hovered(picture);
    });
    xd_release(connection, 1);
    return over;
}

void Journey::ClickOnScreen(int x, int y, unsigned button, int count)
{
    xd_click(m_desktop->Connection(), x, y, button, count);
}

void Journey::MovePointer(const ShownWindow& window, int x, int y)
{
    const Box at = WhereIs(window).value_or(window.rect);
    xd_move(m_desktop->Connection(), at.x + x, at.y + y);
}

void Journey::Resize(const ShownWindow& window, int width, int height)
{
    xd_resize(m_desktop->Connection(), window.id, width, height);
}

void Journey::MoveFromOutside(const ShownWindow& window, int x, int y)
{
    xd_move_window(m_desktop->Connection(), window.id, x, y);
}

void Journey::DestroyFromOutside(const ShownWindow& window)
{
    xd_destroy(m_desktop->Connection(), window.id);
}

void Journey::Key(const std::string& combo)
{
    EXPECT_TRUE(xd_key(m_desktop->Connection(), combo.c_str())) << "no key " << combo;
}

void Journey::Type(const std::string& utf8)
{
    EXPECT_TRUE(xd_type(m_desktop->Connection(), utf8.c_str())) << "cannot type " << utf8;
}

std::optional<std::string> Journey::Clipboard()
{
    char* text = xd_selection(m_desktop->Connection(), "CLIPBOARD", double(kJourneyWait.count()));
    if (!text)
        return std::nullopt;
    std::string copy = text;
    free(text);
    return copy;
}

namespace {

Picture Grab(XdDisplay* connection, const Box& box)
{
    if (box.width <= 0 || box.height <= 0)
        return Picture();
    std::vector<uint32_t> pixels(size_t(box.width) * size_t(box.height));
    const XdRect rect { box.x, box.y, box.width, box.height };
    if (!xd_grab(connection, &rect, pixels.data()))
        return Picture();
    os::Bitmap bitmap(box.width, box.height);
    std::copy(pixels.begin(), pixels.end(), bitmap.Pixels());
    bitmap.MarkDirty();
    return Picture(std::move(bitmap));
}

} // namespace

Picture Journey::Look(const ShownWindow& window)
{
    const std::optional<Box> at = WhereIs(window);
    return at ? Grab(m_desktop->Connection(), *at) : Picture();
}

Picture Journey::LookAtScreen()
{
    const XdRect screen = xd_screen(m_desktop->Connection());
    return Grab(m_desktop->Connection(), { 0, 0, screen.width, screen.height });
}

Picture Journey::Settled(const ShownWindow& window)
{
    Picture last = Look(window);
    for (const auto end = Clock::now() + kJourneyWait; Clock::now() < end;) {
        std::this_thread::sleep_for(4 * kPollStep);
        Picture now = Look(window);
        if (!now.IsEmpty() && now.SameAs(last, now.Whole()))
            return now;
        last = std::move(now);
    }
    return last;
}

std::filesystem::path Journey::NextPicturePath(const std::string& name)
{
    std::string number = std::to_string(++m_shots);
    if (number.size() < 2)
        number.insert(0, 1, '0');
    return m_pictures / (number + "-" + name + ".png");
}

Picture Journey::Shot(const ShownWindow& window, const std::string& name)
{
    Picture picture = Settled(window);
    if (picture.IsEmpty() || !picture.Save(NextPicturePath(name)))
        ADD_FAILURE() << "no picture of " << window.title << " for " << name;
    return picture;
}

bool Journey::WaitUntil(const std::string& what, const std::function<bool()>& test)
{
    for (const auto end = Clock::now() + kJourneyWait;; std::this_thread::sleep_for(kPollStep)) {
        if (test())
            return true;
        if (Clock::now() > end) {
            Fail(what);
            return false;
        }
    }
}

bool Journey::WaitFor(
    const ShownWindow& window, const std::string& what, const std::function<bool(const Picture&)>& test)
{
    for (const auto end = Clock::now() + kJourneyWait;; std::this_thread::sleep_for(kPollStep)) {
        const Picture now = Look(window);
        if (!now.IsEmpty() && test(now))
            return true;
        if (Clock::now() > end) {
            Fail(window.title + ": " + what);
            return false;
        }
    }
}

std::optional<Box> Journey::WaitForText(const ShownWindow& window, std::u16string_view text, const os::Font& font,
    const std::string& what, std::optional<Box> within)
{
    std::optional<Box> found;
    WaitFor(window, what, [&](const Picture& picture) {
        found = picture.Find(text, font, within.value_or(picture.Whole()));
        return found.has_value();
    });
    return found;
}

bool Journey::WaitForChange(const ShownWindow& window, const Picture& before, const Box& box, const std::string& what)
{
    return WaitFor(window, what, [&](const Picture& now) { return !now.SameAs(before, box); });
}

std::filesystem::path Journey::SaveScreen(const std::string& name)
{
    const std::filesystem::path path = NextPicturePath(name);
    LookAtScreen().Save(path);
    return path;
}

void Journey::Fail(const std::string& what)
{
    const std::filesystem::path path = SaveScreen("failed");
    std::string titles;
    for (const std::string& title : Titles())
        titles += "\n  " + title;
    char* stacking = xd_stacking(m_desktop->Connection());
    ADD_FAILURE() << "waited in vain for " << what << "; the screen then: " << path.string()
                  << "\nwindows shown, topmost first:" << titles << "\nthe screen's windows, topmost first:\n"
                  << (stacking ? stacking : "");
    free(stacking);
}

} // namespace zqtest
