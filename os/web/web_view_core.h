#pragma once

// The GTK thread's side of a web view, for os/web's own files. Every member function
// runs on the GTK thread; the owner's side hands them over with gtk::RunOnGtkThread,
// in order, and they answer by posting to the view's window.

#include "os/gfx/bitmap.h"
#include "os/web/web_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;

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
    bool offscreen { false };
    // The owner's side: takes a new picture (under the headless display).
    std::function<void(std::shared_ptr<Bitmap>)> showPicture; // runs on the owner's thread

    // The GTK thread's.
    WebKitWebView* view { nullptr }; // our own reference; null once destroyed
    GtkWidget* holder { nullptr }; // the off-screen window holding it, or null
    GCancellable* cancel { nullptr }; // ends what is under way when the view goes
    WebMenuPolicy policy;
    std::string failedUrl; // the load that failed, until its end is told
    bool pictureBusy { false }; // a picture is being taken
    bool pictureAgain { false }; // and another one is wanted after it

    ~Core();
    // place: the view's rectangle in its top-level window.
    void Start(WindowId topLevel, const Rect& place, bool visible, bool pageScripts);
    void Destroy();
    void Place(const Rect& place);
    void SetVisible(bool visible);
    void Navigate(const std::string& url);
    void LoadHtml(const std::string& html, const std::string& baseUrl);
    // A script in the page's world (ownWorld false) or a function body in ours, with
    // string arguments by name; `done` runs on the GTK thread unless the view went.
    void Evaluate(const std::string& script, bool ownWorld,
        const std::vector<std::pair<std::string, std::string>>& args, std::function<void(WebScriptResult)> done);
    void CopySelection();
    void Mouse(const WebMouse& mouse);
    void WhenDrawn(std::function<void()> done);

    // Posts a function to the owner's thread, through the view's window.
    void ToOwner(std::function<void()> function) const;
    // Off screen: takes a picture of what the view shows and hands it to the owner,
    // then runs `after` (on the GTK thread); one at a time.
    void TakePicture(std::function<void()> after = {});
};

} // namespace os
