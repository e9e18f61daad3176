#pragma once

// The GTK thread's side of a web view, for os/web's own files; the engine's module
// (os/web/web_engine.h) implements it. Every member function runs on the GTK thread; the
// owner's side hands them over with gtk::RunOnGtkThread, in order, and they answer by
// posting to the view's window.

#include "os/gfx/bitmap.h"
#include "os/web/web_view.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os {

// A mouse event for a view drawn off screen, in the view's coordinates.
struct WebMouse {
    enum class Kind : uint8_t { Move, Press, DoublePress, Release, Wheel };
    Kind kind { Kind::Move };
    int button { 0 }; // 1 left, 2 middle, 3 right
    Point at;
    uint32_t state { 0 }; // GDK modifier and button bits
    int wheelSteps { 0 }; // up positive
};

struct WebView::Core : std::enable_shared_from_this<WebView::Core> {
    // Fixed at creation, read on both sides.
    WindowId window { 0 };
    WebViewClient* client { nullptr }; // used on the owner's thread only
    bool askNavigations { false }; // loads wait for the client's answer
    bool offscreen { false };
    // The owner's side: takes a new picture (under the headless display).
    std::function<void(std::shared_ptr<Bitmap>)> showPicture; // runs on the owner's thread

    // The GTK thread's.
    WebMenuPolicy policy;

    virtual ~Core() = default;
    // place: the view's rectangle in its top-level window.
    virtual void Start(WindowId topLevel, const Rect& place, bool visible, bool pageScripts) = 0;
    virtual void Destroy() = 0;
    virtual void Place(const Rect& place) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Navigate(const std::string& url) = 0;
    virtual void LoadHtml(const std::string& html, const std::string& baseUrl) = 0;
    // A script in the page's world (ownWorld false) or a function body in ours, with
    // string arguments by name; `done` runs on the GTK thread unless the view went.
    virtual void Evaluate(const std::string& script, bool ownWorld,
        const std::vector<std::pair<std::string, std::string>>& args, std::function<void(WebScriptResult)> done)
        = 0;
    virtual void CopySelection() = 0;
    virtual void Mouse(const WebMouse& mouse) = 0;
    // Calls back (on the GTK thread) once the view has drawn what it was asked so far.
    virtual void WhenDrawn(std::function<void()> done) = 0;

    // Posts a function to the owner's thread, through the view's window.
    void ToOwner(std::function<void()> function) const;
};

} // namespace os
