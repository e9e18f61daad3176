#pragma once

// Journeys: the real program, started from the build folder as a user starts it, on an X
// server of the journey's own (Xvfb) with a standard window manager (openbox) and, when
// asked, a system tray (trayer); driven only through the server (pointer, keys, typed
// text, the clipboard) and judged only by what the screen shows. Each journey runs in a
// fresh home against the stand-in core's demo world, and writes the pictures of its steps,
// cropped to their windows, into build/<tree>/journeys/<journey>/.
//
// A journey is a test of a fixture derived from `Journey`:
//
//   TEST_F(Journey, FirstStart)
//   {
//       StartProgram();
//       const ShownWindow login = WaitForWindow("QUIL LOGIN");
//       Type("demo");
//       ...
//       EXPECT_TRUE(WaitForText(main, u"하늘", ListFont(), "a friend online in the list"));
//   }
//
// Every wait polls the screen until the thing is there and fails the journey only after
// kJourneyWait, which only a hang reaches.

#include "os/gfx/bitmap.h"
#include "os/gfx/font.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct XdDisplay;

namespace zqtest {

class HttpServer;
class LoopbackPort;
class TempHome;

// Settings of a program's environment that differ from the test's own: a value, or
// nothing to start it without the variable.
using ProgramSettings = std::map<std::string, std::optional<std::string>>;

constexpr std::chrono::seconds kJourneyWait { 90 };

// A rectangle in pixels: of a window on the screen, or of a part of a window's picture.
struct Box {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < Right() && py < Bottom(); }
    bool Overlaps(const Box& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
    bool operator==(const Box&) const = default;
};

// A top-level window the server shows: its X id and title, and where it was when found.
struct ShownWindow {
    unsigned long id { 0 };
    std::string title;
    Box rect; // on the screen, the client area (without the window manager's frame)
    bool wholeScreen { false }; // stands for the screen, not a window

    explicit operator bool() const { return id != 0 || wholeScreen; }
};

// What a window (or the screen) showed at one moment, cropped to it: opaque 0xFFRRGGBB.
class Picture {
public:
    Picture() = default;
    explicit Picture(os::Bitmap pixels);

    int Width() const { return m_pixels.Width(); }
    int Height() const { return m_pixels.Height(); }
    Box Whole() const { return { 0, 0, Width(), Height() }; }
    bool IsEmpty() const { return m_pixels.IsEmpty(); }
    uint32_t At(int x, int y) const { return m_pixels.PixelAt(x, y) | 0xFF000000u; }
    const os::Bitmap& Pixels() const { return m_pixels; }

    // The pixels of the box (clipped to the picture) that the test accepts.
    int Count(const Box& box, const std::function<bool(uint32_t)>& test) const;
    // How many different colours the box holds (a blank area holds one).
    int Colours(const Box& box) const;
    // The colour most pixels of the box have.
    uint32_t Commonest(const Box& box) const;
    // Pixels of the box that differ from its commonest colour by more than a faint shade:
    // text, lines, pictures.
    int Ink(const Box& box) const;
    // Pixels of the box whose red, green and blue differ markedly: colour, not grey.
    int Coloured(const Box& box) const;
    // The same pixels in the box as the other picture (same size).
    bool SameAs(const Picture& other, const Box& box) const;

    // Where the text, drawn in that font as the program's own text is drawn, shows in the
    // box (its ink's top-left corner in this picture), in whatever colour on whatever plain
    // background; nothing when it does not.
    std::optional<Box> Find(std::u16string_view text, const os::Font& font, const Box& within) const;
    std::optional<Box> Find(std::u16string_view text, const os::Font& font) const { return Find(text, font, Whole()); }

    Picture Crop(const Box& box) const;
    bool Save(const std::filesystem::path& path) const;

private:
    os::Bitmap m_pixels;
};

// The real program, started from the build folder; killed when the object goes unless it
// has ended by itself.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& arguments, const std::filesystem::path& log,
        const ProgramSettings& settings = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid != 0; }
    // Its exit code once it has ended by itself (-1 when it hung past the wait or died of a
    // signal).
    int WaitForExit(std::chrono::milliseconds wait = kJourneyWait);
    void Kill();

private:
    pid_t m_pid { 0 };
};

// The X server, window manager and tray of one journey.
class JourneyDesktop {
public:
    struct Options {
        bool tray { false };
        int width { 1280 };
        int height { 1024 };
    };
    explicit JourneyDesktop(const Options& options, const std::filesystem::path& logs);
    ~JourneyDesktop();
    JourneyDesktop(const JourneyDesktop&) = delete;
    JourneyDesktop& operator=(const JourneyDesktop&) = delete;

    // Empty when something did not start (the reason went to the test's failures).
    const std::string& Display() const { return m_display; }
    XdDisplay* Connection() const { return m_connection; }
    // Its own processes, which are not the program's leftovers.
    const std::vector<pid_t>& Processes() const { return m_processes; }

private:
    pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log, int keepFd = -1);
    bool WaitForWindowManager();

    std::vector<pid_t> m_processes;
    std::string m_display;
    XdDisplay* m_connection { nullptr };
};

class Journey : public ::testing::Test {
protected:
    explicit Journey(JourneyDesktop::Options options = {});
    ~Journey() override;
    void SetUp() override;
    void TearDown() override;

    // The fresh home the program lives in (ZQ_HOME, HOME and the XDG folders).
    const std::filesystem::path& Home() const;
    // Where the journey's pictures go.
    const std::filesystem::path& Pictures() const { return m_pictures; }
    HttpServer& PortalServer() { return *m_server; }

    // The program from the build folder, against the demo world, with its output in
    // program-N.log beside the pictures. One at a time.
    void StartProgram(const std::vector<std::string>& arguments = {});
    // A setting of the environment of the programs started from now on (nothing: they
    // start without it). The journey's own environment stays as it is: it is set up before
    // the journey's threads start.
    void SetProgramSetting(const std::string& name, std::optional<std::string> value);
    ProgramProcess& Program() { return *m_program; }
    // What the program started last has written to its output so far.
    std::string ProgramOutput() const;
    // Its exit code once it has ended (-1: it has not, or not by itself).
    int WaitForProgramExit();
    // The processes the program started (web engine helpers, say) still running; waits
    // for them to end first.
    std::vector<std::string> LeftBehind();

    // Windows. Screen() stands for the whole screen wherever a window is asked for:
    // for what shows in no window of a title, such as popup menus.
    ShownWindow Screen();
    ShownWindow WaitForWindow(const std::string& title);
    // A window of that title other than those (a second one of the same title).
    ShownWindow WaitForAnotherWindow(const std::string& title, const std::vector<ShownWindow>& besides);
    bool WaitForWindowGone(const std::string& title);
    // Every window of the title shown now, topmost first (none: an empty list).
    std::vector<ShownWindow> WindowsTitled(const std::string& title);
    // Once it shows a picture of more than one colour that stays the same for a moment
    // (fades and first paints are over); empty when it does not.
    ShownWindow WaitForPaint(ShownWindow window);
    ShownWindow WaitForPaintedWindow(const std::string& title) { return WaitForPaint(WaitForWindow(title)); }
    // Where it is now (empty when it no longer shows).
    std::optional<Box> WhereIs(const ShownWindow& window);
    // The titles of the windows shown, topmost first.
    std::vector<std::string> Titles();
    // What the window manager keeps of a window found before, shown or not: the states it
    // gave it (_NET_WM_STATE_ABOVE, ...), whether it is minimised (an icon with its entry
    // in a taskbar, not hidden), and whether it is the active window.
    std::vector<std::string> WindowStates(const ShownWindow& window);
    bool IsMinimised(const ShownWindow& window);
    bool IsActive(const ShownWindow& window);
    // A click on the window's entry in a taskbar: the window manager brings it back.
    void ActivateFromTaskbar(const ShownWindow& window);
    // What the window manager tells every program in a property of the root window (a
    // number: _NET_SHOWING_DESKTOP); nothing when it is not set.
    std::optional<long> RootProperty(const std::string& name);

    // Hands. Points are in the window's client area.
    void Click(const ShownWindow& window, int x, int y, unsigned button = 1);
    void DoubleClick(const ShownWindow& window, int x, int y);
    void Drag(const ShownWindow& window, int x0, int y0, int x1, int y1);
    // Drags as a hand does (xd_drag), letting go only once the window's picture passes the test (the
    // place dropped on shows it is hovered); false when it never does (let go all the same).
    bool DragOnto(const ShownWindow& window, int x0, int y0, int x1, int y1, const std::string& what,
        const std::function<bool(const Picture&)>& hovered);
    void ClickOnScreen(int x, int y, unsigned button = 1, int count = 1);
    void MovePointer(const ShownWindow& window, int x, int y);
    // Asks for the window to take that size from outside the program, as another program
    // or the window manager's own resize does.
    void Resize(const ShownWindow& window, int width, int height);
    // Asks for the window to go to that place on the screen from outside the program, as
    // another program or the window manager's own move does.
    void MoveFromOutside(const ShownWindow& window, int x, int y);
    // Destroys the window's X window from outside the program, as another program can
    // (xdotool windowclose): nobody asks the program first.
    void DestroyFromOutside(const ShownWindow& window);
    void Key(const std::string& combo);
    void Type(const std::string& utf8);
    // The clipboard's text, or nothing when nobody offers one.
    std::optional<std::string> Clipboard();

    // Eyes.
    Picture Look(const ShownWindow& window);
    Picture LookAtScreen();
    // The window's picture once two looks in a row agree.
    Picture Settled(const ShownWindow& window);
    // Settled, and saved as NN-name.png among the journey's pictures.
    Picture Shot(const ShownWindow& window, const std::string& name);
    // Waits until the test passes (for what shows outside the screen: files, say); false
    // after the wait.
    bool WaitUntil(const std::string& what, const std::function<bool()>& test);
    // Waits until the window's picture passes the test; false (and a picture of the
    // screen saved for the failure) after the wait.
    bool WaitFor(const ShownWindow& window, const std::string& what, const std::function<bool(const Picture&)>& test);
    // Waits until the text shows in the box of the window (the whole window by default).
    std::optional<Box> WaitForText(const ShownWindow& window, std::u16string_view text, const os::Font& font,
        const std::string& what, std::optional<Box> within = std::nullopt);
    // Waits until the window's picture inside the box differs from `before`.
    bool WaitForChange(const ShownWindow& window, const Picture& before, const Box& box, const std::string& what);

    // The whole screen as NN-name.png among the journey's pictures.
    std::filesystem::path SaveScreen(const std::string& name);

private:
    // A failure of the journey, with a picture of the screen and the windows shown.
    void Fail(const std::string& what);
    // Where the next picture goes, numbered in the order taken: "07-name.png".
    std::filesystem::path NextPicturePath(const std::string& name);

    JourneyDesktop::Options m_options;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HttpServer> m_server;
    ProgramSettings m_programSettings;
    std::unique_ptr<JourneyDesktop> m_desktop;
    std::unique_ptr<ProgramProcess> m_program;
    std::filesystem::path m_pictures;
    int m_shots { 0 };
    int m_starts { 0 };
};

} // namespace zqtest
