#pragma once

#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"
#include "skin/host_ctrl.h"
#include "skin/view.h"

#include <memory>
#include <string>
#include <vector>

namespace skintest {

// A control that fills its rectangle with one colour and logs what reaches it.
class Swatch : public CSkinCtrl {
public:
    Swatch(std::vector<std::string>* log, std::string tag, os::Argb fill)
        : color(fill)
        , m_log(log)
        , m_tag(std::move(tag))
    {
    }

    void Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&) override
    {
        const CSkinRect r = GetRect();
        if (color)
            graphics.FillRectangle(os::Brush(color), os::RectF(r.x, r.y, r.width, r.height));
    }
    void OnTimer(uint32_t id, uint32_t user) override { Log("timer", id, user); }
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override
    {
        Log("notify", code, value);
        CSkinCtrl::OnNotify(code, sender, value);
    }
    void OnActiveChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl) override
    {
        Log(newCtrl == this ? "active" : "inactive");
        CSkinCtrl::OnActiveChanged(oldCtrl, newCtrl);
    }
    void OnFocusChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl) override
    {
        Log(newCtrl == this ? "focus" : "unfocus");
        CSkinCtrl::OnFocusChanged(oldCtrl, newCtrl);
    }
    void Copy() override { Log("copy"); }
    void Cut() override { Log("cut"); }
    void Paste() override { Log("paste"); }
    void OnMouseEnter() override { Log("enter"); }
    void OnMouseLeave() override { Log("leave"); }
    void OnMouseMove(uint32_t, int32_t x, int32_t y) override { Log("move", x, y); }
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override
    {
        Log("down", x, y);
        CSkinCtrl::OnMouseLButtonDown(keys, x, y);
    }
    void OnMouseLButtonUp(uint32_t, int32_t x, int32_t y) override { Log("up", x, y); }
    void OnMouseLButtonDblClick(uint32_t, int32_t x, int32_t y) override { Log("dblclick", x, y); }
    void OnMouseRButtonDown(uint32_t, int32_t x, int32_t y) override { Log("rdown", x, y); }
    void OnMouseRButtonUp(uint32_t, int32_t x, int32_t y) override { Log("rup", x, y); }
    void OnMouseWheel(uint32_t, int32_t x, int32_t y, int32_t delta) override { Log("wheel", x, y, delta); }
    int OnSetCursor(int32_t x, int32_t y) override
    {
        Log("cursor", x, y);
        return 1;
    }
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t scan, int extended, int previous) override
    {
        Log("keydown", key, repeat, scan, extended, previous);
    }
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t scan, int extended, int previous) override
    {
        Log("keyup", key, repeat, scan, extended, previous);
    }
    void OnChar(uint32_t character) override { Log("char", character); }
    void OnImeStartComposition() override { Log("imestart"); }
    void OnImeComposition(uintptr_t wParam, intptr_t lParam) override { Log("imecompose", wParam, lParam); }
    void OnImeEndComposition() override { Log("imeend"); }

    os::Argb color;

private:
    template <class... T> void Log(const char* what, T... values)
    {
        std::string line = m_tag + " " + what;
        ((line += " " + std::to_string(values)), ...);
        if (m_log)
            m_log->push_back(line);
    }

    std::vector<std::string>* m_log;
    std::string m_tag;
};

// The shell's tooltip bubble and animation option, recorded.
class FakeShell : public ISkinShellServices {
public:
    void HideBubble() override
    {
        calls.push_back("hide");
        visible = 0;
    }
    int IsBubbleVisible() override { return visible; }
    void ShowBubble(std::u16string_view text, int32_t x, int32_t y, os::WindowId frame) override
    {
        std::string line = "show ";
        for (char16_t c : text)
            line += static_cast<char>(c);
        calls.push_back(line + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(frame));
        visible = 1;
    }
    int IsNoAnimation() override { return noAnimation; }
    void HidePopupMenus() override
    {
        calls.push_back("hide menus");
        for (os::WindowId menu : menus)
            os::ShowWindow(menu, os::ShowCommand::Hide);
    }
    void PostMainCommand(uint32_t command, std::span<const uint8_t> data) override
    {
        std::string line = "command " + std::to_string(command);
        for (uint8_t byte : data)
            line += " " + std::to_string(byte);
        calls.push_back(line);
    }

    std::vector<std::string> calls;
    // The menu windows that HidePopupMenus hides.
    std::vector<os::WindowId> menus;
    int visible { 0 };
    int noAnimation { 0 };
};

// A headless screen on virtual time, with the fake shell registered and a log that
// the test's controls share.
struct Screen {
    Screen() { m_previous = SetSkinShellServices(&shell); }
    ~Screen() { SetSkinShellServices(m_previous); }

    // A control placed by coordinates under `parent`, with exactly these flags.
    Swatch* Add(CSkinCtrl* parent, const std::string& tag, CSkinRect r, uint32_t flags, os::Argb color = 0)
    {
        auto swatch = std::make_unique<Swatch>(&log, tag, color);
        swatch->SetFlag(0xFFFFFFFF, SkinFlagState::Clear);
        swatch->SetFlag(flags, SkinFlagState::Set);
        return CSkinCtrl::CreateAt(*parent, std::move(swatch), r.x, r.y, r.width, r.height);
    }

    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    FakeShell shell;
    std::vector<std::string> log;

private:
    ISkinShellServices* m_previous { nullptr };
};

class FrameHandler : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

// A visible top-level frame at the screen rectangle with the view filling it; both go
// with this object (declare the view first, so that it outlives its window).
struct ViewWindow {
    ViewWindow(os::WindowHandler& viewHandler, const os::Rect& rect, bool layered)
    {
        frame = os::CreateWindow(handler, { .rect = rect, .visible = true, .layered = layered });
        view = os::CreateWindow(
            viewHandler, { .parent = frame, .rect = { 0, 0, rect.Width(), rect.Height() }, .visible = true });
    }
    ~ViewWindow() { os::DestroyWindow(frame); }

    FrameHandler handler;
    os::WindowId frame { 0 };
    os::WindowId view { 0 };
};

// One opaque view window on a screen with its client area at (100, 100), for tests
// that drive a window with the mouse and keys; points are client coordinates.
struct ViewScreen {
    ViewScreen(int width, int height)
        : window(view, { 100, 100, 100 + width, 100 + height }, false)
    {
    }
    static os::Point At(int x, int y) { return { 100 + x, 100 + y }; }
    // A click, then time enough that the next one is no double click.
    bool Click(int x, int y)
    {
        screen.display.Click(At(x, y));
        return screen.display.AdvanceTime(1000);
    }

    Screen screen;
    CSkinView view;
    ViewWindow window;
};

} // namespace skintest
