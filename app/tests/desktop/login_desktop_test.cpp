// The program on the desktop display of an X server, against the stand-in core's demo
// world, used as a person uses it: the id and password typed into the login window through
// the server (XTest), the main window's picture after the login read back from the screen.
#include "app/testing/program_process.h"
#include "os/gfx/image.h"
#include "testing/child_process.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitSeconds = 60; // a hang, not a slow machine

struct Run {
    int code { -1 };
    std::string out;
};

// Runs the X driver (testing/xdrive.c) with the arguments and waits for it.
Run Xdrive(const std::vector<std::string>& args)
{
    Run run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    std::vector<std::string> words { ZQ_XDRIVE };
    words.insert(words.end(), args.begin(), args.end());
    const pid_t child = zqtest::StartChild(words, zqtest::ChildSetup().Dup(out[1], STDOUT_FILENO).Close(out[0]));
    const bool spawned = child != 0;
    close(out[1]);
    char buffer[256];
    for (ssize_t n; spawned && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.out.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    if (spawned && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    return run;
}

struct ScreenRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

// The window of that title once it shows.
std::optional<ScreenRect> WaitForWindow(const std::string& title)
{
    const Run run = Xdrive({ "wait", title, std::to_string(kWaitSeconds) });
    ScreenRect rect;
    std::istringstream in(run.out);
    if (run.code != 0 || !(in >> rect.x >> rect.y >> rect.width >> rect.height))
        return std::nullopt;
    return rect;
}

// The screen as a PNG file at the path, read back.
std::unique_ptr<os::Image> Screenshot(const std::filesystem::path& path)
{
    return Xdrive({ "shot", path.string() }).code == 0 ? os::Image::Load(path) : nullptr;
}

// The rectangle's pixels of a picture, row by row.
std::vector<uint32_t> Crop(const os::Bitmap& picture, const ScreenRect& rect)
{
    std::vector<uint32_t> pixels;
    for (int y = rect.y; y < rect.y + rect.height && y < picture.Height(); ++y)
        for (int x = rect.x; x < rect.x + rect.width && x < picture.Width(); ++x)
            pixels.push_back(picture.PixelAt(x, y));
    return pixels;
}

// The GL libraries and drivers that a process has mapped, one path a line: the GL
// dispatch and vendor libraries, the compiler they bring and the drivers.
std::string GlLibrariesMapped(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string name = line.substr(slash + 1);
        const bool gl = name.starts_with("libGL") || name.starts_with("libEGL") || name.starts_with("libLLVM")
            || name.starts_with("libgallium") || name.find("_dri.so") != std::string::npos;
        const std::string path = line.substr(line.find('/'));
        if (gl && found.find(path) == std::string::npos)
            found += path + "\n";
    }
    return found;
}

// The program draws everything with cairo: a start on the desktop maps no GL library.
TEST(ProgramOnTheDesktop, StartsWithoutGl)
{
    if (!std::getenv("ZQ_XVFB"))
        GTEST_SKIP() << "opens windows only on a virtual X server of its own (scripts/with-xvfb)";
    zqtest::UseTempHomeForDesktop();
    apptest::ProgramScene scene("desktop");

    apptest::ProgramProcess program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForWindow("QUIL LOGIN"));
    EXPECT_EQ(GlLibrariesMapped(program.Pid()), "");
}

// Keys and clicks go to whatever the server shows: only to one started for the tests.
bool OwnServer()
{
    return std::getenv("ZQ_XVFB") != nullptr;
}

// The screen's pixels in the rectangle once two shots in a row agree (animations and
// fades are over), or the last shot at the ceiling; empty when no shot could be taken. The
// shots are taken in the test's home (ZQ_HOME); the last one is put in skin_snapshots/
// whole, so that runs side by side never read each other's half-written shot.
std::vector<uint32_t> SettledPixels(const ScreenRect& rect, const std::string& name)
{
    const char* home = std::getenv("ZQ_HOME");
    if (!home)
        return {};
    const std::filesystem::path shot = std::filesystem::path(home) / name;
    std::unique_ptr<os::Image> screen = Screenshot(shot);
    for (int i = 0; i < 50 && screen; ++i) {
        std::unique_ptr<os::Image> again = Screenshot(shot);
        if (!again || Crop(again->Current(), rect) == Crop(screen->Current(), rect))
            break;
        screen = std::move(again);
    }
    const std::filesystem::path folder = zqtest::BuildDir() / "skin_snapshots";
    const std::filesystem::path part = folder / (name + "." + std::to_string(getpid()) + ".part");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::copy_file(shot, part, std::filesystem::copy_options::overwrite_existing, error))
        std::filesystem::rename(part, folder / name, error);
    return screen ? Crop(screen->Current(), rect) : std::vector<uint32_t> {};
}

// Waits until the rectangle shows something else than `before`; what it shows then.
std::vector<uint32_t> PixelsChangedFrom(
    const ScreenRect& rect, const std::vector<uint32_t>& before, const std::string& name)
{
    std::vector<uint32_t> now = SettledPixels(rect, name);
    for (int i = 0; i < 100 && now == before; ++i)
        now = SettledPixels(rect, name);
    return now;
}

// The user types the demo account's id and password into the login window; the main
// window then draws the logged-in user's picture, and the end of the desktop's session
// ends the program well.
TEST(ProgramOnTheDesktop, LogsInWithWhatTheUserTypesAndShowsTheMainWindow)
{
    if (!OwnServer())
        GTEST_SKIP() << "types through XTest only on a virtual X server of its own (scripts/with-xvfb)";
    zqtest::UseTempHomeForDesktop(); // GTK's own settings and caches
    apptest::ProgramScene scene("desktop");

    apptest::ProgramProcess program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForWindow("QUIL LOGIN")) << "the login window shows after start-up";

    for (const std::vector<std::string>& input : std::vector<std::vector<std::string>> {
             { "type", "demo" }, { "key", "Tab" }, { "type", "zelvo1234" }, { "key", "Return" } })
        ASSERT_EQ(Xdrive(input).code, 0);
    ASSERT_TRUE(program.WaitForReport()) << "the main window drew itself after the login";
    EXPECT_EQ(Xdrive({ "gone", "QUIL LOGIN", std::to_string(kWaitSeconds) }).code, 0);
    const std::optional<ScreenRect> main = WaitForWindow("ZelvoQuil");
    ASSERT_TRUE(main);

    // The screen once the main window's picture has settled (its fade has ended).
    const std::vector<uint32_t> after = SettledPixels(*main, "main_window_desktop_login.png");
    ASSERT_FALSE(after.empty());
    EXPECT_NE(std::count(after.begin(), after.end(), after.front()), static_cast<std::ptrdiff_t>(after.size()))
        << "the main window shows more than one colour";

    // The end of the desktop's session ends the program well.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
}

// The login window by the keyboard: Enter with the password still empty takes the focus
// there; Tab walks on to the choices with a mark on the one that has the focus; a click
// on a choice's label ticks it, and Enter after it still logs in.
TEST(ProgramOnTheDesktop, TheLoginWindowWorksFromTheKeyboard)
{
    if (!OwnServer())
        GTEST_SKIP() << "types through XTest only on a virtual X server of its own (scripts/with-xvfb)";
    zqtest::UseTempHomeForDesktop(); // GTK's own settings and caches
    apptest::ProgramScene scene("desktop");
    apptest::ProgramProcess program;
    ASSERT_TRUE(program.Started());
    const std::optional<ScreenRect> login = WaitForWindow("QUIL LOGIN");
    ASSERT_TRUE(login);
    // "아이디 저장": its box and its label, as the login template places them.
    const ScreenRect saveId { login->x + 40, login->y + 263, 100, 22 };
    const std::vector<uint32_t> plain = SettledPixels(saveId, "login_keys_plain.png");
    ASSERT_FALSE(plain.empty());

    ASSERT_EQ(Xdrive({ "type", "demo" }).code, 0);
    ASSERT_EQ(Xdrive({ "key", "Return" }).code, 0); // no password yet: it takes the focus
    ASSERT_EQ(Xdrive({ "type", "zelvo1234" }).code, 0);
    ASSERT_EQ(Xdrive({ "key", "Tab" }).code, 0);
    const std::vector<uint32_t> marked = PixelsChangedFrom(saveId, plain, "login_keys_focus.png");
    EXPECT_NE(marked, plain) << "the choice with the focus shows a mark";

    ASSERT_EQ(Xdrive({ "click", std::to_string(login->x + 90), std::to_string(login->y + 274) }).code, 0);
    const std::vector<uint32_t> ticked = PixelsChangedFrom(saveId, marked, "login_keys_ticked.png");
    EXPECT_NE(ticked, marked) << "a click on the label ticks the box";
    ASSERT_EQ(Xdrive({ "key", "Return" }).code, 0);
    EXPECT_TRUE(program.WaitForReport()) << "Enter after the click logs in with the typed password";
}

} // namespace
