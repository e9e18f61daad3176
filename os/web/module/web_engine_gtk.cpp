// The web engine's module: the GTK thread's side of web views on WebKitGTK. The engine
// (one web context for the process, made with the first view), the views and what they
// tell their owners, the pictures of views drawn off screen, the windows pages open, and
// our own URI schemes. Only this module links WebKitGTK; the program loads it with its
// first web view (os/web/web_engine.h).

#include "os/base/paths.h"
#include "os/display/gtk_thread.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "os/web/web_engine.h"
#include "os/web/web_view_core.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace os {

namespace {

// The world our document operations run in: the page's scripts cannot see or change
// what they use there.
constexpr char kOwnWorld[] = "zelvoquil";

// A body whose "scroll" attribute says "no" shows no scroll bars, as pages written for
// it expect.
constexpr char kScrollStyle[] = "html:has(> body[scroll=\"no\" i]) { overflow: hidden !important; }";

// What pages may navigate to besides our own schemes: never a file.
constexpr const char* kWebSchemes[] = { "http", "https", "about", "data", "blob" };

// A view's GTK side.
struct WebKitCore final : WebView::Core {
    WebKitWebView* view { nullptr }; // our own reference; null once destroyed
    GtkWidget* holder { nullptr }; // the off-screen window holding it, or null
    GCancellable* cancel { nullptr }; // ends what is under way when the view goes
    std::string failedUrl; // the load that failed, until its end is told
    GdkRectangle geometry {}; // the window size the page asked for last
    bool pictureBusy { false }; // a picture is being taken
    bool pictureAgain { false }; // and another one is wanted after it

    ~WebKitCore() override;
    void Start(WindowId topLevel, const Rect& place, bool visible, bool pageScripts) override;
    void Destroy() override;
    void Place(const Rect& place) override;
    void SetVisible(bool visible) override;
    void Navigate(const std::string& url) override;
    void LoadHtml(const std::string& html, const std::string& baseUrl) override;
    void Evaluate(const std::string& script, bool ownWorld,
        const std::vector<std::pair<std::string, std::string>>& args,
        std::function<void(WebScriptResult)> done) override;
    void CopySelection() override;
    void Mouse(const WebMouse& mouse) override;
    void WhenDrawn(std::function<void()> done) override;

    // Off screen: takes a picture of what the view shows and hands it to the owner,
    // then runs `after` (on the GTK thread); one at a time.
    void TakePicture(std::function<void()> after = {});
    std::shared_ptr<WebKitCore> Self() { return std::static_pointer_cast<WebKitCore>(shared_from_this()); }
};

// The GTK thread's.
struct Engine {
    WebKitWebContext* context { nullptr };
    WebKitUserContentManager* content { nullptr };
    std::set<std::string> schemes; // registered with the context
    std::vector<WebKitCore*> views; // the live ones, the oldest first
    std::vector<GtkWidget*> popups; // windows that pages opened
};
Engine* g_engine = nullptr;

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer)
{
    const std::shared_ptr<const WebSchemeHandler> handler
        = FindWebScheme(webkit_uri_scheme_request_get_scheme(request));
    std::optional<WebResource> resource;
    // An escaped NUL gives no path at all.
    if (char* path = handler ? g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr) : nullptr) {
        resource = (*handler)(Utf8ToUtf16(path));
        g_free(path);
    }
    if (!resource) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* kept = new std::string(std::move(resource->bytes));
    const gsize size = kept->size();
    GBytes* bytes = g_bytes_new_with_free_func(
        kept->data(), size, [](gpointer data) { delete static_cast<std::string*>(data); }, kept);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    const std::string& mime = resource->mimeType;
    webkit_uri_scheme_request_finish(
        request, stream, static_cast<gint64>(size), mime.empty() ? "application/octet-stream" : mime.c_str());
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void RegisterWithContext(Engine& engine, const std::string& scheme)
{
    if (!engine.schemes.insert(scheme).second)
        return;
    webkit_web_context_register_uri_scheme(engine.context, scheme.c_str(), OnSchemeRequest, nullptr, nullptr);
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    webkit_download_cancel(download); // pages never write files
}

Engine& TheEngine()
{
    if (g_engine)
        return *g_engine;
    g_engine = new Engine;
    // Cookies and caches of the pages we show live in our own folders, unless asked to
    // keep them in memory only (ZQ_WEB_STORAGE=memory: tests, whose homes go before the
    // engine's helper processes do).
    const char* storage = std::getenv("ZQ_WEB_STORAGE");
    const bool inMemory = storage && std::string_view(storage) == "memory";
    const std::filesystem::path data = inMemory ? std::filesystem::path() : EnsureUserFolder(UserFolder::Data);
    const std::filesystem::path cache = inMemory ? std::filesystem::path() : EnsureUserFolder(UserFolder::Cache);
    WebKitWebsiteDataManager* manager = !data.empty() && !cache.empty()
        ? webkit_website_data_manager_new(
            "base-data-directory", (data / "web").c_str(), "base-cache-directory", (cache / "web").c_str(), nullptr)
        : webkit_website_data_manager_new_ephemeral();
    g_engine->context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // Web content runs confined, before any of it starts.
    webkit_web_context_set_sandbox_enabled(g_engine->context, TRUE);
    webkit_web_context_set_cache_model(g_engine->context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    g_signal_connect(g_engine->context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);

    g_engine->content = webkit_user_content_manager_new();
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        kScrollStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(g_engine->content, sheet);
    webkit_user_style_sheet_unref(sheet);

    for (const std::string& name : StartWebSchemes())
        RegisterWithContext(*g_engine, name);
    return *g_engine;
}

bool IsOurScheme(const char* scheme)
{
    return FindWebScheme(scheme) != nullptr;
}

bool AllowedAddress(const char* uri)
{
    char* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
    if (!scheme)
        return false;
    std::string name(scheme);
    g_free(scheme);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::ranges::find(kWebSchemes, name) != std::end(kWebSchemes) || IsOurScheme(name.c_str());
}

WebKitSettings* MakeSettings(bool pageScripts)
{
    // Scripts stay on for our own calls; the page's own run only where asked for. The
    // engine has no plugins to turn off. Pages are drawn without GL, as everything else
    // of the program is (the display opens with GDK's GL off).
    return webkit_settings_new_with_settings("enable-javascript", TRUE, "enable-javascript-markup",
        gboolean(pageScripts), "javascript-can-open-windows-automatically", FALSE, "allow-file-access-from-file-urls",
        FALSE, "allow-universal-access-from-file-urls", FALSE, "enable-developer-extras", FALSE,
        "enable-write-console-messages-to-stdout", FALSE, "hardware-acceleration-policy",
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
}

// Requests every view refuses, ours and those pages open alike.
gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer)
{
    webkit_file_chooser_request_cancel(request); // no files for pages
    return TRUE;
}

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer)
{
    return TRUE; // no printing (it could write files)
}

gboolean OnNotification(WebKitWebView*, WebKitNotification*, gpointer)
{
    return TRUE;
}

void Harden(WebKitWebView* view)
{
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnFileChooser), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(OnPrint), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(OnNotification), nullptr);
}

// A new-window or navigation request waiting for the owner's answer. Dropped unanswered
// (the view went before the owner heard of it), it is refused.
struct HeldDecision {
    WebKitPolicyDecision* decision { nullptr }; // a reference of our own
    bool answered { false };

    explicit HeldDecision(WebKitPolicyDecision* d)
        : decision(WEBKIT_POLICY_DECISION(g_object_ref(d)))
    {
    }
    ~HeldDecision()
    {
        if (answered)
            return;
        gtk::RunOnGtkThread([d = decision] {
            webkit_policy_decision_ignore(d);
            g_object_unref(d);
        });
    }
    void Answer(bool allow)
    {
        if (allow)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
        answered = true;
    }
};

GtkWidget* OpenPopup(WebKitWebView* opener, bool offscreen);

// Navigations, new windows and responses, for our views (core set) and for the
// windows pages opened (core null).
gboolean OnDecidePolicy(
    WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, WebKitCore* core)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!AllowedAddress(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            if (!core || !core->askNavigations)
                return FALSE;
            // The load waits, unanswered, while the owner decides on its own thread.
            auto held = std::make_shared<HeldDecision>(decision);
            WebNavigation navigation { Utf8ToUtf16(uri),
                webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED };
            core->ToOwner([client = core->client, navigation = std::move(navigation), held] {
                const bool allow = client && client->OnNavigation(navigation) == NavigationAnswer::Allow;
                gtk::RunOnGtkThread([held, allow] { held->Answer(allow); });
            });
            return TRUE;
        }
        if (!core) {
            // A window a page opened keeps what it opens in itself.
            webkit_web_view_load_uri(view, uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        auto held = std::make_shared<HeldDecision>(decision);
        core->ToOwner([client = core->client, url = Utf8ToUtf16(uri), held] {
            const bool allow = client && client->OnNewWindow(url) == NewWindowAnswer::Allow;
            gtk::RunOnGtkThread([held, allow] { held->Answer(allow); });
        });
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // What cannot be shown would be a download.
        if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

WebMenuContext ContextOf(WebKitHitTestResult* hit)
{
    if (webkit_hit_test_result_context_is_selection(hit))
        return WebMenuContext::Selection;
    if (webkit_hit_test_result_context_is_image(hit))
        return WebMenuContext::Image;
    if (webkit_hit_test_result_context_is_link(hit))
        return WebMenuContext::Link;
    if (webkit_hit_test_result_context_is_editable(hit))
        return WebMenuContext::Editable;
    return WebMenuContext::Page;
}

// The view's own menu offers nothing that would download.
void RemoveDownloads(WebKitContextMenu* menu)
{
    static constexpr WebKitContextMenuAction kDownloads[]
        = { WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK };
    std::vector<WebKitContextMenuItem*> doomed;
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (std::ranges::find(kDownloads, webkit_context_menu_item_get_stock_action(entry)) != std::end(kDownloads))
            doomed.push_back(entry);
    }
    for (WebKitContextMenuItem* entry : doomed)
        webkit_context_menu_remove(menu, entry);
}

gboolean OnContextMenu(
    WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit, WebKitCore* core)
{
    const WebMenuContext context = ContextOf(hit);
    switch (core->policy.For(context)) {
    case WebMenuAction::ViewMenu: RemoveDownloads(menu); return FALSE;
    case WebMenuAction::Nothing: return TRUE;
    case WebMenuAction::AskOwner: {
        gdouble x = 0, y = 0;
        if (!event || !gdk_event_get_coords(event, &x, &y)) {
            // From the keyboard: where the pointer is.
            GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(core->view));
            GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
            gdk_window_get_device_position_double(window, pointer, &x, &y, nullptr);
        }
        const Point at { static_cast<int>(x), static_cast<int>(y) };
        core->ToOwner([client = core->client, window = core->window, context, at] {
            if (client)
                client->OnContextMenu(context, ClientToScreen(window, at));
        });
        return TRUE;
    }
    }
    return TRUE;
}

GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction*, WebKitCore* core)
{
    return OpenPopup(view, core->holder != nullptr);
}

void OnClose(WebKitWebView*, WebKitCore* core)
{
    core->ToOwner([client = core->client] {
        if (client)
            client->OnCloseRequested();
    });
}

void OnTitle(WebKitWebView* view, GParamSpec*, WebKitCore* core)
{
    const char* title = webkit_web_view_get_title(view);
    core->ToOwner([client = core->client, text = Utf8ToUtf16(title ? title : "")] {
        if (client)
            client->OnTitleChanged(text);
    });
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitCore* core)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    const char* current = webkit_web_view_get_uri(view);
    std::string url = current ? current : "";
    const bool ok = core->failedUrl.empty();
    if (!ok)
        url = std::exchange(core->failedUrl, {});
    core->ToOwner([client = core->client, url = Utf8ToUtf16(url), ok] {
        if (client)
            client->OnLoadFinished(url, ok);
    });
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error, WebKitCore* core)
{
    // A load the owner stopped by starting another one is no failure.
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        core->failedUrl = failingUri && *failingUri ? failingUri : "about:blank";
    // No error page of the engine's: it would load after the failure and race with
    // whatever the owner loads on hearing of it. The view stays as it was.
    return TRUE;
}

// The page asks for another size of its window (resizeTo, resizeBy): the owner hears of
// each dimension that changed.
void OnGeometry(WebKitWindowProperties* properties, GParamSpec*, WebKitCore* core)
{
    GdkRectangle geometry {};
    webkit_window_properties_get_geometry(properties, &geometry);
    const bool width = geometry.width != core->geometry.width;
    const bool height = geometry.height != core->geometry.height;
    core->geometry = geometry;
    if (!width && !height)
        return;
    core->ToOwner([client = core->client, geometry, width, height] {
        if (client && width)
            client->OnWindowSetWidth(geometry.width);
        if (client && height)
            client->OnWindowSetHeight(geometry.height);
    });
}

void OnViewDestroyed(GtkWidget*, WebKitCore* core)
{
    core->Destroy(); // its top-level window went first
}

gboolean OnDamage(GtkWidget*, GdkEvent*, WebKitCore* core)
{
    core->TakePicture();
    return FALSE;
}

// Windows that pages open: a GTK window of their own (off screen under the headless
// display), which goes when the page closes it.
void OnPopupReady(WebKitWebView* view, gpointer)
{
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GdkRectangle geometry {};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    if (geometry.width > 0 && geometry.height > 0) {
        if (GTK_IS_OFFSCREEN_WINDOW(window))
            gtk_widget_set_size_request(GTK_WIDGET(view), geometry.width, geometry.height);
        else
            gtk_window_resize(GTK_WINDOW(window), geometry.width, geometry.height);
    }
    gtk_widget_show_all(window);
}

void OnPopupClose(WebKitWebView* view, gpointer)
{
    gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

void OnPopupTitle(WebKitWebView* view, GParamSpec*, gpointer)
{
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    const char* title = webkit_web_view_get_title(view);
    if (GTK_IS_WINDOW(window) && !GTK_IS_OFFSCREEN_WINDOW(window))
        gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

void OnPopupGone(GtkWidget* window, gpointer)
{
    if (g_engine)
        std::erase(g_engine->popups, window);
}

GtkWidget* OpenPopup(WebKitWebView* opener, bool offscreen)
{
    constexpr int kWidth = 800, kHeight = 600;
    GtkWidget* view = webkit_web_view_new_with_related_view(opener);
    Harden(WEBKIT_WEB_VIEW(view));
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(OnPopupReady), nullptr);
    g_signal_connect(view, "close", G_CALLBACK(OnPopupClose), nullptr);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnPopupTitle), nullptr);
    GtkWidget* window = offscreen ? gtk_offscreen_window_new() : gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (offscreen)
        gtk_widget_set_size_request(view, kWidth, kHeight);
    else
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(OnPopupGone), nullptr);
    TheEngine().popups.push_back(window);
    return view;
}

// Pictures and scripts under way hold the view's core until they end.
struct PendingScript {
    std::shared_ptr<WebKitCore> core;
    std::function<void(WebScriptResult)> done;
};

struct PendingPicture {
    std::shared_ptr<WebKitCore> core;
    std::function<void()> after;
    bool automatic { false };
};

std::u16string ValueText(JSCValue* value)
{
    if (jsc_value_is_undefined(value) || jsc_value_is_null(value))
        return {};
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    std::u16string result = Utf8ToUtf16(text ? text : "");
    g_free(text);
    return result;
}

void FinishScript(PendingScript* data, JSCValue* value, GError* error)
{
    std::unique_ptr<PendingScript> pending(data);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    WebScriptResult result;
    if (value) {
        result.ok = true;
        result.value = ValueText(value);
        g_object_unref(value);
    } else if (error) {
        result.error = Utf8ToUtf16(error->message);
    }
    if (error)
        g_error_free(error);
    if (!cancelled && pending->core->view && pending->done)
        pending->done(std::move(result));
}

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    FinishScript(static_cast<PendingScript*>(data), value, error);
}

void OnCalled(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    FinishScript(static_cast<PendingScript*>(data), value, error);
}

std::shared_ptr<Bitmap> BitmapFrom(cairo_surface_t* surface)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    auto bitmap = std::make_shared<Bitmap>(width, height);
    if (bitmap->IsEmpty())
        return bitmap;
    // Whatever the engine gave, drawn into our layout.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(bitmap->Pixels()), CAIRO_FORMAT_ARGB32, width, height, bitmap->Stride());
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return bitmap;
}

void OnSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingPicture> pending(static_cast<PendingPicture*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error)
        g_error_free(error);
    WebKitCore& core = *pending->core;
    if (surface) {
        if (!cancelled && core.view && core.holder) {
            std::shared_ptr<Bitmap> picture = BitmapFrom(surface);
            core.ToOwner([show = core.showPicture, picture] { show(picture); });
        }
        cairo_surface_destroy(surface);
    }
    if (cancelled || !core.view)
        return;
    if (pending->automatic) {
        core.pictureBusy = false;
        if (core.pictureAgain) {
            core.pictureAgain = false;
            core.TakePicture();
        }
    }
    if (pending->after)
        pending->after();
}

} // namespace

WebKitCore::~WebKitCore()
{
    if (cancel)
        g_object_unref(cancel);
}

void WebKitCore::Start(WindowId topLevel, const Rect& place, bool visible, bool pageScripts)
{
    Engine& engine = TheEngine();
    WebKitSettings* settings = MakeSettings(pageScripts);
    // Related views share their web content process.
    WebKitWebView* related = engine.views.empty() ? nullptr : engine.views.front()->view;
    GObject* object = related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                          settings, "user-content-manager", engine.content, nullptr))
                              : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context, "settings",
                                  settings, "user-content-manager", engine.content, nullptr));
    g_object_unref(settings);
    view = WEBKIT_WEB_VIEW(g_object_ref_sink(object));
    cancel = g_cancellable_new();
    engine.views.push_back(this);

    Harden(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "destroy", G_CALLBACK(OnViewDestroyed), this);
    g_signal_connect(webkit_web_view_get_window_properties(view), "notify::geometry", G_CALLBACK(OnGeometry), this);

    GtkWidget* widget = GTK_WIDGET(view);
    GtkWidget* container = offscreen ? nullptr : gtk::TopLevelContainer(topLevel);
    gtk_widget_set_size_request(widget, std::max(place.Width(), 0), std::max(place.Height(), 0));
    if (container) {
        gtk_fixed_put(GTK_FIXED(container), widget, place.left, place.top);
    } else {
        holder = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(holder), widget);
        g_signal_connect(holder, "damage-event", G_CALLBACK(OnDamage), this);
        gtk_widget_show(holder);
    }
    gtk_widget_set_visible(widget, visible);
}

void WebKitCore::Destroy()
{
    if (!view)
        return;
    g_cancellable_cancel(cancel);
    if (g_engine)
        std::erase(g_engine->views, this);
    WebKitWebView* gone = view;
    view = nullptr;
    g_signal_handlers_disconnect_by_data(gone, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_window_properties(gone), this);
    if (holder) {
        g_signal_handlers_disconnect_by_data(holder, this);
        gtk_widget_destroy(holder);
        holder = nullptr;
    } else {
        gtk_widget_destroy(GTK_WIDGET(gone)); // out of its top-level window
    }
    g_object_unref(gone);
}

void WebKitCore::Place(const Rect& place)
{
    if (!view)
        return;
    GtkWidget* widget = GTK_WIDGET(view);
    gtk_widget_set_size_request(widget, std::max(place.Width(), 0), std::max(place.Height(), 0));
    if (holder) {
        gtk_window_resize(GTK_WINDOW(holder), std::max(place.Width(), 1), std::max(place.Height(), 1));
    } else if (GtkWidget* parent = gtk_widget_get_parent(widget); parent && GTK_IS_FIXED(parent)) {
        gtk_fixed_move(GTK_FIXED(parent), widget, place.left, place.top);
    }
}

void WebKitCore::SetVisible(bool visible)
{
    if (view)
        gtk_widget_set_visible(GTK_WIDGET(view), visible);
}

void WebKitCore::Navigate(const std::string& url)
{
    if (view)
        webkit_web_view_load_uri(view, url.c_str());
}

void WebKitCore::LoadHtml(const std::string& html, const std::string& baseUrl)
{
    if (view)
        webkit_web_view_load_html(view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void WebKitCore::Evaluate(const std::string& script, bool ownWorld,
    const std::vector<std::pair<std::string, std::string>>& args, std::function<void(WebScriptResult)> done)
{
    if (!view)
        return;
    auto* pending = new PendingScript { Self(), std::move(done) };
    if (!ownWorld) {
        webkit_web_view_evaluate_javascript(
            view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, cancel, OnEvaluated, pending);
        return;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : args)
        g_variant_builder_add(&builder, "{sv}", name.c_str(), g_variant_new_string(value.c_str()));
    webkit_web_view_call_async_javascript_function(view, script.data(), static_cast<gssize>(script.size()),
        g_variant_builder_end(&builder), kOwnWorld, nullptr, cancel, OnCalled, pending);
}

void WebKitCore::CopySelection()
{
    if (!view)
        return;
    if (!holder) {
        webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
        return;
    }
    // Off screen the program's clipboard is the display's, not GTK's.
    Evaluate("return String(getSelection());", true, {}, [this](WebScriptResult result) {
        if (result.ok && !result.value.empty())
            ToOwner([text = std::move(result.value)] { SetClipboardText(text); });
    });
}

void WebKitCore::Mouse(const WebMouse& mouse)
{
    if (!view || !holder)
        return;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
    if (!window)
        return;
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    const guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    auto send = [&](GdkEventType type) {
        GdkEvent* event = gdk_event_new(type);
        event->any.window = GDK_WINDOW(g_object_ref(window));
        event->any.send_event = TRUE;
        // Motion, scroll and button events keep these fields alike.
        auto place = [&](auto& fields) {
            fields.time = time;
            fields.x = mouse.at.x;
            fields.y = mouse.at.y;
            fields.x_root = originX + mouse.at.x;
            fields.y_root = originY + mouse.at.y;
            fields.state = mouse.state;
        };
        switch (type) {
        case GDK_MOTION_NOTIFY: place(event->motion); break;
        case GDK_SCROLL:
            place(event->scroll);
            event->scroll.direction = mouse.wheelSteps > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
            break;
        default:
            place(event->button);
            event->button.button = static_cast<guint>(mouse.button);
            break;
        }
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    };
    switch (mouse.kind) {
    case WebMouse::Kind::Move: send(GDK_MOTION_NOTIFY); break;
    case WebMouse::Kind::Press: send(GDK_BUTTON_PRESS); break;
    case WebMouse::Kind::DoublePress:
        // As GDK tells it: the second press, then the double press.
        send(GDK_BUTTON_PRESS);
        send(GDK_2BUTTON_PRESS);
        break;
    case WebMouse::Kind::Release: send(GDK_BUTTON_RELEASE); break;
    case WebMouse::Kind::Wheel:
        for (int i = 0; i < std::abs(mouse.wheelSteps); ++i)
            send(GDK_SCROLL);
        break;
    }
}

void WebKitCore::TakePicture(std::function<void()> after)
{
    if (!view)
        return;
    const bool automatic = !after;
    if (automatic) {
        if (pictureBusy) {
            pictureAgain = true;
            return;
        }
        pictureBusy = true;
    }
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancel, OnSnapshot,
        new PendingPicture { Self(), std::move(after), automatic });
}

void WebKitCore::WhenDrawn(std::function<void()> done)
{
    if (!view)
        return;
    // The engine draws the picture from the page as it stands after everything asked
    // before: on screen it is there too by then.
    TakePicture([done = std::move(done)] { done(); });
}

namespace {

// The menus of ours shown now: GtkMenus in their popup windows.
std::vector<GtkWidget*> ShownMenus()
{
    std::vector<GtkWidget*> menus;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (!gtk_widget_get_visible(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP)
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (child && GTK_IS_MENU(child))
            menus.push_back(child);
    }
    g_list_free(windows);
    return menus;
}

class WebKitEngine final : public WebEngine {
public:
    std::shared_ptr<WebView::Core> NewView() override { return std::make_shared<WebKitCore>(); }

    void AddScheme(const std::string& scheme) override { RegisterWithContext(TheEngine(), scheme); }

    std::vector<std::u16string> PopupAddresses() override
    {
        std::vector<std::u16string> addresses;
        gtk::CallOnGtkThread([&] {
            if (!g_engine)
                return;
            for (GtkWidget* window : g_engine->popups) {
                const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))));
                addresses.push_back(Utf8ToUtf16(uri ? uri : ""));
            }
        });
        return addresses;
    }

    void ClosePopups() override
    {
        gtk::CallOnGtkThread([] {
            while (g_engine && !g_engine->popups.empty())
                gtk_widget_destroy(g_engine->popups.front());
        });
    }

    std::vector<std::u16string> ShownViewMenu() override
    {
        std::vector<std::u16string> labels;
        gtk::CallOnGtkThread([&] {
            for (GtkWidget* menu : ShownMenus()) {
                GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
                for (GList* item = items; item; item = item->next) {
                    if (GTK_IS_MENU_ITEM(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
                        labels.push_back(Utf8ToUtf16(label ? label : ""));
                    }
                }
                g_list_free(items);
            }
        });
        return labels;
    }

    void CloseViewMenus() override
    {
        gtk::CallOnGtkThread([] {
            for (GtkWidget* menu : ShownMenus())
                gtk_menu_popdown(GTK_MENU(menu));
        });
    }
};

} // namespace

} // namespace os

extern "C" __attribute__((visibility("default"))) os::WebEngine* ZqWebEngine()
{
    static auto* engine = new os::WebKitEngine; // lives as long as the module: to the end
    return engine;
}
