// The owner's side of a web view: its child window, and the calls that hand work to the
// GTK thread.

#include "os/web/web_view.h"

#include "os/base/process.h"
#include "os/display/desktop_display.h"
#include "os/display/gtk_thread.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "os/ui/window_registry.h"
#include "os/web/web_engine.h"
#include "os/web/web_view_core.h"

#include <cassert>
#include <charconv>

namespace os {

namespace {

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

// A string for JSON.parse.
void AppendJsonString(std::string& out, std::u16string_view text)
{
    out += '"';
    for (const char c : Utf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The document operations, each a function body run in our own script world with its
// arguments by name. The viewport scrolls through document.scrollingElement: the body
// of a page without a doctype, the root element of one with it.
constexpr const char kAppendRow[] = R"(
const table = document.getElementById(id);
if (!table || typeof table.insertRow !== 'function')
    return false;
const row = table.insertRow(-1);
for (const c of JSON.parse(cells)) {
    const cell = row.insertCell(-1);
    if (c.background)
        cell.bgColor = c.background;
    if (c.style)
        cell.style.cssText = c.style;
    cell.innerHTML = c.html;
}
return true;)";

constexpr const char kSetOuterHtml[] = R"(
const element = document.getElementById(id);
if (!element || !element.parentNode)
    return false;
element.outerHTML = html;
return true;)";

constexpr const char kSetInnerHtml[] = R"(
const element = document.getElementById(id);
if (!element)
    return false;
element.innerHTML = html;
return true;)";

constexpr const char kReadScroll[] = R"(
const s = document.scrollingElement || document.body;
return s ? s.scrollHeight + ' ' + s.clientHeight + ' ' + s.scrollTop : '';)";

constexpr const char kSetScrollTop[] = R"(
const s = document.scrollingElement || document.body;
if (s)
    s.scrollTop = Number(top);)";

constexpr const char kReadBodyScroll[] = R"(
return (document.body && document.body.getAttribute('scroll')) || '';)";

constexpr const char kSetBodyScroll[] = R"(
if (document.body)
    document.body.setAttribute('scroll', value);)";

WindowId TopLevelAncestor(WindowId window)
{
    for (WindowId parent = GetParent(window); parent; parent = GetParent(window))
        window = parent;
    return window;
}

// GDK's modifier and button bits for a mouse message's flags.
uint32_t GdkState(WParam keys)
{
    uint32_t state = 0;
    if (keys & kMouseShift)
        state |= 1u << 0; // GDK_SHIFT_MASK
    if (keys & kMouseControl)
        state |= 1u << 2; // GDK_CONTROL_MASK
    if (keys & kMouseLButton)
        state |= 1u << 8; // GDK_BUTTON1_MASK
    if (keys & kMouseMButton)
        state |= 1u << 9;
    if (keys & kMouseRButton)
        state |= 1u << 10;
    return state;
}

} // namespace

// The view's child window: it shows the picture of a view drawn off screen (white until
// there is one) and hands such a view the mouse.
class WebView::Host final : public WindowHandler {
public:
    std::shared_ptr<Core> core;
    std::shared_ptr<Bitmap> picture;

    LResult OnMessage(WindowId window, uint32_t message, WParam wParam, LParam lParam) override
    {
        switch (message) {
        case kMsgPaint: {
            PaintContext paint(window);
            Graphics graphics(paint.Surface());
            graphics.Clear(0xFFFF'FFFF);
            if (picture)
                graphics.DrawImage(*picture, 0, 0);
            return 0;
        }
        case kMsgMouseMove:
        case kMsgLButtonDown:
        case kMsgLButtonUp:
        case kMsgLButtonDblClk:
        case kMsgRButtonDown:
        case kMsgRButtonUp:
        case kMsgRButtonDblClk:
        case kMsgMButtonDown:
        case kMsgMButtonUp:
        case kMsgMButtonDblClk:
        case kMsgMouseWheel:
            if (core && core->offscreen)
                Forward(window, message, wParam, lParam);
            return 0;
        default: return 0;
        }
    }

private:
    void Forward(WindowId window, uint32_t message, WParam wParam, LParam lParam)
    {
        WebMouse mouse;
        mouse.at = { LowWord(lParam), HighWord(lParam) };
        mouse.state = GdkState(wParam);
        switch (message) {
        case kMsgMouseMove: mouse.kind = WebMouse::Kind::Move; break;
        case kMsgLButtonDown:
        case kMsgRButtonDown:
        case kMsgMButtonDown: mouse.kind = WebMouse::Kind::Press; break;
        case kMsgLButtonDblClk:
        case kMsgRButtonDblClk:
        case kMsgMButtonDblClk: mouse.kind = WebMouse::Kind::DoublePress; break;
        case kMsgMouseWheel:
            mouse.kind = WebMouse::Kind::Wheel;
            mouse.at = ScreenToClient(window, mouse.at);
            mouse.wheelSteps = HighWord(static_cast<LParam>(wParam)) / kWheelDelta;
            break;
        default: mouse.kind = WebMouse::Kind::Release; break;
        }
        switch (message) {
        case kMsgLButtonDown:
        case kMsgLButtonUp:
        case kMsgLButtonDblClk: mouse.button = 1; break;
        case kMsgMButtonDown:
        case kMsgMButtonUp:
        case kMsgMButtonDblClk: mouse.button = 2; break;
        case kMsgRButtonDown:
        case kMsgRButtonUp:
        case kMsgRButtonDblClk: mouse.button = 3; break;
        default: break;
        }
        if (mouse.kind == WebMouse::Kind::Wheel && mouse.wheelSteps == 0)
            return;
        gtk::RunOnGtkThread([core = core, mouse] { core->Mouse(mouse); });
    }
};

std::unique_ptr<WebView> WebView::Create(
    WindowId parent, const Rect& rect, WebViewClient* client, const WebViewOptions& options, std::string* error)
{
    if (!IsWindow(parent)) {
        if (error)
            *error = "the parent window does not exist";
        return nullptr;
    }
    if (!gtk::StartGtkThread(error))
        return nullptr;
    WebEngine* engine = LoadWebEngine(error);
    if (!engine)
        return nullptr;
    std::unique_ptr<WebView> view(new WebView);
    view->m_thread = CurrentThreadId();
    view->m_host = std::make_unique<Host>();
    CreateParams params;
    params.parent = parent;
    params.rect = rect;
    params.visible = options.visible;
    view->m_window = CreateWindow(*view->m_host, params);
    if (!view->m_window) {
        if (error)
            *error = "the view's window could not be made";
        return nullptr;
    }
    std::shared_ptr<Core> core = engine->NewView();
    core->window = view->m_window;
    core->client = client;
    // Under the desktop display the view lives in the top-level window's GTK window;
    // under any other it is drawn off screen, into its window's picture.
    core->offscreen = dynamic_cast<DesktopDisplay*>(&CurrentDisplay()) == nullptr;
    core->policy = options.menus;
    core->askNavigations = options.askNavigations;
    Host* host = view->m_host.get();
    core->showPicture = [host, window = view->m_window](std::shared_ptr<Bitmap> picture) {
        host->picture = std::move(picture);
        InvalidateWindow(window);
    };
    host->core = core;
    view->m_core = core;

    const WindowId top = TopLevelAncestor(view->m_window);
    const Rect place = view->PlaceInTopLevel(rect);
    const bool visible = options.visible;
    const bool pageScripts = options.pageScripts;
    if (!gtk::RunOnGtkThread(
            [core, top, place, visible, pageScripts] { core->Start(top, place, visible, pageScripts); })) {
        if (error)
            *error = "the GTK thread has ended";
        return nullptr; // the destructor takes the window down
    }
    return view;
}

WebView::~WebView()
{
    CheckThread();
    // The window goes first, and with it every delivery still queued for it.
    if (m_window)
        DestroyWindow(m_window);
    if (m_core) {
        m_host->core.reset();
        gtk::RunOnGtkThread([core = m_core] { core->Destroy(); });
    }
}

Rect WebView::PlaceInTopLevel(const Rect& rect) const
{
    const Point origin = ClientToScreen(m_window, { 0, 0 });
    const Rect top = GetWindowRect(TopLevelAncestor(m_window));
    return Rect { 0, 0, rect.Width(), rect.Height() }.Offset(origin.x - top.left, origin.y - top.top);
}

void WebView::CheckThread() const
{
    assert(!m_thread || CurrentThreadId() == m_thread); // a view is driven from its owner's thread only
}

bool WebView::Navigate(std::u16string_view url)
{
    CheckThread();
    const std::string address = Utf8(url);
    // Only what a page of the web may be: never a file.
    const std::string_view scheme = std::string_view(address).substr(0, address.find(':'));
    std::string lower(scheme);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (address.find(':') == std::string::npos || (lower != "http" && lower != "https" && lower != "about"))
        return false;
    gtk::RunOnGtkThread([core = m_core, address] { core->Navigate(address); });
    return true;
}

void WebView::LoadHtml(std::u16string_view html, std::u16string_view baseUrl)
{
    CheckThread();
    gtk::RunOnGtkThread([core = m_core, text = Utf8(html), base = Utf8(baseUrl)] { core->LoadHtml(text, base); });
}

void WebView::RunScript(std::u16string_view script, std::function<void(const WebScriptResult&)> done)
{
    CheckThread();
    auto core = m_core;
    gtk::RunOnGtkThread([core, text = Utf8(script), done = std::move(done)]() mutable {
        core->Evaluate(text, false, {}, [core, done = std::move(done)](WebScriptResult result) {
            if (done)
                core->ToOwner([done, result = std::move(result)] { done(result); });
        });
    });
}

void WebView::CallInOwnWorld(const char* body, std::vector<std::pair<std::string, std::string>> args,
    std::function<void(const WebScriptResult&)> done)
{
    CheckThread();
    auto core = m_core;
    gtk::RunOnGtkThread([core, body = std::string(body), args = std::move(args), done = std::move(done)]() mutable {
        core->Evaluate(body, true, args, [core, done = std::move(done)](WebScriptResult result) {
            if (done)
                core->ToOwner([done, result = std::move(result)] { done(result); });
        });
    });
}

void WebView::AppendTableRow(std::u16string_view tableId, const std::vector<WebTableCell>& cells)
{
    std::string json = "[";
    for (const WebTableCell& cell : cells) {
        if (json.size() > 1)
            json += ',';
        json += "{\"html\":";
        AppendJsonString(json, cell.html);
        json += ",\"style\":";
        AppendJsonString(json, cell.style);
        json += ",\"background\":";
        AppendJsonString(json, cell.background);
        json += '}';
    }
    json += ']';
    CallInOwnWorld(kAppendRow, { { "id", Utf8(tableId) }, { "cells", std::move(json) } });
}

void WebView::SetOuterHtml(std::u16string_view id, std::u16string_view html)
{
    CallInOwnWorld(kSetOuterHtml, { { "id", Utf8(id) }, { "html", Utf8(html) } });
}

void WebView::SetInnerHtml(std::u16string_view id, std::u16string_view html)
{
    CallInOwnWorld(kSetInnerHtml, { { "id", Utf8(id) }, { "html", Utf8(html) } });
}

void WebView::ReadScrollMetrics(std::function<void(const WebScrollMetrics&)> done)
{
    CallInOwnWorld(kReadScroll, {}, [done = std::move(done)](const WebScriptResult& result) {
        WebScrollMetrics metrics;
        const std::string text = Utf8(result.value);
        const char* at = text.data();
        const char* end = text.data() + text.size();
        for (int* field : { &metrics.scrollHeight, &metrics.clientHeight, &metrics.scrollTop }) {
            while (at < end && *at == ' ')
                ++at;
            at = std::from_chars(at, end, *field).ptr;
        }
        if (done)
            done(metrics);
    });
}

void WebView::SetScrollTop(int top)
{
    CallInOwnWorld(kSetScrollTop, { { "top", std::to_string(top) } });
}

void WebView::ReadBodyScroll(std::function<void(const std::u16string&)> done)
{
    CallInOwnWorld(kReadBodyScroll, {}, [done = std::move(done)](const WebScriptResult& result) {
        if (done)
            done(result.value);
    });
}

void WebView::SetBodyScroll(std::u16string_view value)
{
    CallInOwnWorld(kSetBodyScroll, { { "value", Utf8(value) } });
}

void WebView::CopySelection()
{
    CheckThread();
    gtk::RunOnGtkThread([core = m_core] { core->CopySelection(); });
}

void WebView::Show()
{
    CheckThread();
    ShowWindow(m_window, ShowCommand::ShowNoActivate);
    gtk::RunOnGtkThread([core = m_core] { core->SetVisible(true); });
}

void WebView::Hide()
{
    CheckThread();
    ShowWindow(m_window, ShowCommand::Hide);
    gtk::RunOnGtkThread([core = m_core] { core->SetVisible(false); });
}

void WebView::Move(const Rect& rect)
{
    CheckThread();
    MoveWindow(m_window, rect);
    gtk::RunOnGtkThread([core = m_core, place = PlaceInTopLevel(rect)] { core->Place(place); });
}

void WebView::SetMenuPolicy(const WebMenuPolicy& policy)
{
    CheckThread();
    gtk::RunOnGtkThread([core = m_core, policy] { core->policy = policy; });
}

void WebView::WhenDrawn(std::function<void()> done)
{
    CheckThread();
    auto core = m_core;
    gtk::RunOnGtkThread([core, done = std::move(done)]() mutable {
        core->WhenDrawn([core, done = std::move(done)] {
            if (done)
                core->ToOwner(done);
        });
    });
}

void WebView::Core::ToOwner(std::function<void()> function) const
{
    PostToOwnerThread(window, std::move(function));
}

} // namespace os
