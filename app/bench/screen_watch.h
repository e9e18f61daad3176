#pragma once

// What a person at the screen sees of a program starting, read from the X server: the
// start-up benchmark follows a window's pixels on the server, not a report of the
// program's own. The server tells us when anything on the screen is drawn (DAMAGE on the
// root window); at each such moment we read the window's area back and note when it
// changed. A window shows from its first picture on; it has shown its whole picture once
// that area has stayed the same for a moment, since its last change (fades and late
// paints included; a blinking caret is not a change).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace bench {

int64_t MonotonicNs();

class ScreenWatch {
public:
    // The server of $DISPLAY; check Connected().
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool Connected() const { return m_display != nullptr; }

    struct Shown {
        int64_t firstNs { 0 }; // its first picture
        int64_t atNs { 0 }; // its last change; 0: the window never settled in time
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
        std::vector<uint32_t> pixels; // opaque 0xFFRRGGBB, row by row
    };
    // Follows the viewable top-level window of that title until its picture holds more
    // than one colour, is accepted by `done` (given the window's pixels, row by row, and
    // its size) and has not changed for `settleMs`; gives the moments of the first such
    // picture and of its last change.
    // Gives up after `ceilingMs`, or at once when `alive` says the program has ended.
    using Check = std::function<bool(const std::vector<uint32_t>& pixels, int width, int height)>;
    Shown WaitUntilShown(const std::string& title, int settleMs, int ceilingMs, const std::function<bool()>& alive,
        const Check& done = {});
    // A click of the left button at the screen point, as a person makes it (`count` 2: a
    // double click).
    void Click(int x, int y, int count = 1);
    // A key pressed and let go, as a person types it, to the window with the focus.
    void Key(unsigned long keysym);
    // Asks the window of that title to close, as a window manager's close button does.
    bool Close(const std::string& title);
    // Until no viewable window of that title is left (the last run's), at most `ceilingMs`.
    bool WaitUntilGone(const std::string& title, int ceilingMs);

private:
    unsigned long FindWindow(const std::string& title);
    bool HasTitle(unsigned long window, const std::string& title);
    bool Grab(unsigned long window, Shown& where, std::vector<uint32_t>& pixels);

    Display* m_display { nullptr };
    unsigned long m_damage { 0 };
    int m_damageEvent { 0 };
};

} // namespace bench
