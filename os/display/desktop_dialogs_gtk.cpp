// The system message box, the file and folder choosers and the font chooser, as GTK
// dialogs, and the system popup menu as a GtkMenu.

#include "os/display/desktop_screen_gtk.h"
#include "os/shell/file_dialog.h"
#include "os/shell/font_dialog.h"
#include "os/shell/message_box.h"
#include "os/shell/popup_menu.h"
#include "os/text/encoding.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace os {

namespace {

// While a dialog is up its owner takes no input, as the dialog is modal to it.
class OwnerDisabled {
public:
    explicit OwnerDisabled(WindowId owner)
        : m_owner(owner ? detail::TopLevelOf(owner) : 0)
    {
        if (m_owner && IsWindowEnabled(m_owner))
            EnableWindow(m_owner, false);
        else
            m_owner = 0;
    }
    ~OwnerDisabled()
    {
        if (m_owner)
            EnableWindow(m_owner, true);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    WindowId m_owner;
};

// On the GTK thread: puts the dialog above its owner's window, in a window group of
// its own so that its modality holds no other window.
void PlaceDialog(GtkWidget* dialog, WindowId owner)
{
    if (Mirror* mirror = FindMirror(owner ? detail::TopLevelOf(owner) : 0))
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(mirror->widget));
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(dialog));
    g_object_unref(group); // the dialog keeps it
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    KeepDialogInFront(dialog);
}

// GTK sizes a file chooser by its font alone, larger than a screen may have room for (over
// 1000 by 800 pixels with ours), and sizes it so again whenever what it holds changes (the
// status line under a folder chooser): ours take a usual chooser's size instead, smaller
// where the work area of the owner's monitor is.
void SizeChooser(GtkWidget* dialog, WindowId owner)
{
    constexpr int kWidth = 800, kHeight = 600;
    GdkDisplay* display = gtk_widget_get_display(dialog);
    GdkMonitor* monitor = nullptr;
    if (Mirror* mirror = FindMirror(owner ? detail::TopLevelOf(owner) : 0))
        monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(mirror->widget));
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    int width = kWidth, height = kHeight;
    if (monitor) {
        GdkRectangle work {};
        gdk_monitor_get_workarea(monitor, &work);
        width = std::min(width, work.width * 9 / 10);
        height = std::min(height, work.height * 9 / 10);
    }
    gtk_window_resize(GTK_WINDOW(dialog), width, height);
    struct Size {
        int width, height;
    };
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))));
    for (GList* child = children; child; child = child->next) {
        if (!GTK_IS_FILE_CHOOSER_WIDGET(child->data))
            continue;
        // After the dialog's own answer, which resizes it to GTK's size.
        g_signal_connect_data(
            child->data, "default-size-changed", G_CALLBACK(+[](GtkWidget* chooser, gpointer data) {
                const auto* size = static_cast<const Size*>(data);
                if (GtkWidget* top = gtk_widget_get_toplevel(chooser); GTK_IS_WINDOW(top))
                    gtk_window_resize(GTK_WINDOW(top), size->width, size->height);
            }),
            new Size { width, height }, [](gpointer data, GClosure*) { delete static_cast<Size*>(data); },
            G_CONNECT_AFTER);
    }
    g_list_free(children);
}

// Answers once, with what the response gives, and closes the dialog.
template <class T>
void OnResponse(GtkWidget* dialog, std::function<T(GtkWidget*, gint)> read, std::function<void(T)> reply)
{
    struct Pending {
        std::function<T(GtkWidget*, gint)> read;
        std::function<void(T)> reply;
    };
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkWidget* widget, gint response, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            if (!pending->reply)
                return;
            auto reply = std::move(pending->reply);
            pending->reply = nullptr;
            reply(pending->read(widget, response));
            gtk_widget_destroy(widget);
        }),
        new Pending { std::move(read), std::move(reply) },
        [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
}

int AnswerOf(MessageBoxButtons buttons, gint response)
{
    switch (buttons) {
    case MessageBoxButtons::Ok: return kMessageBoxOk;
    case MessageBoxButtons::OkCancel: return response == GTK_RESPONSE_OK ? kMessageBoxOk : kMessageBoxCancel;
    case MessageBoxButtons::YesNo: return response == GTK_RESPONSE_YES ? kMessageBoxYes : kMessageBoxNo;
    }
    return kMessageBoxCancel;
}

int ShowGtkMessageBox(const MessageBoxRequest& request)
{
    OwnerDisabled disabled(request.owner);
    const int closed = AnswerOf(request.buttons, GTK_RESPONSE_DELETE_EVENT);
    return AskGtk<int>(
        [request](std::function<void(int)> reply) {
            GtkMessageType type = GTK_MESSAGE_OTHER;
            switch (request.icon) {
            case MessageBoxIcon::None: break;
            case MessageBoxIcon::Error: type = GTK_MESSAGE_ERROR; break;
            case MessageBoxIcon::Warning: type = GTK_MESSAGE_WARNING; break;
            case MessageBoxIcon::Information: type = GTK_MESSAGE_INFO; break;
            case MessageBoxIcon::Question: type = GTK_MESSAGE_QUESTION; break;
            }
            const GtkButtonsType buttons = request.buttons == MessageBoxButtons::Ok ? GTK_BUTTONS_OK
                : request.buttons == MessageBoxButtons::OkCancel                    ? GTK_BUTTONS_OK_CANCEL
                                                                                    : GTK_BUTTONS_YES_NO;
            GtkWidget* dialog = gtk_message_dialog_new(
                nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", Utf16ToUtf8(request.text).c_str());
            gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(request.caption).c_str());
            PlaceDialog(dialog, request.owner);
            const MessageBoxButtons kind = request.buttons;
            OnResponse<int>(
                dialog, [kind](GtkWidget*, gint response) { return AnswerOf(kind, response); }, std::move(reply));
            gtk_window_present(GTK_WINDOW(dialog));
        },
        closed);
}

// "*.txt;*.log" holds two patterns.
void AddFilter(GtkFileChooser* chooser, const FileFilter& filter)
{
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, Utf16ToUtf8(filter.name).c_str());
    const std::string patterns = Utf16ToUtf8(filter.pattern);
    size_t start = 0;
    for (;;) {
        const size_t end = patterns.find(';', start);
        const std::string pattern = patterns.substr(start, end - start);
        if (!pattern.empty())
            gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    gtk_file_chooser_add_filter(chooser, gtkFilter);
}

// The folder a folder chooser would choose now: the one picked inside the folder shown,
// else the folder shown; empty when it has no file-system path.
std::u16string FolderUnderCursor(GtkFileChooser* chooser)
{
    std::u16string folder;
    gchar* path = gtk_file_chooser_get_filename(chooser);
    if (!path)
        path = gtk_file_chooser_get_current_folder(chooser);
    if (path) {
        folder = Utf8ToUtf16(path);
        g_free(path);
    }
    return folder;
}

std::vector<std::u16string> ChosenPaths(GtkWidget* dialog, const FileDialogRequest& request)
{
    std::vector<std::u16string> paths;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* name = names; name; name = name->next) {
        std::u16string path = Utf8ToUtf16(static_cast<const char*>(name->data));
        if (request.kind == FileDialogKind::Save && !request.defaultExtension.empty()) {
            const size_t slash = path.rfind(u'/');
            if (path.find(u'.', slash == std::u16string::npos ? 0 : slash + 1) == std::u16string::npos)
                path += u"." + request.defaultExtension;
        }
        paths.push_back(std::move(path));
    }
    g_slist_free_full(names, g_free);
    // Choosing a folder without picking one inside it chooses the one shown.
    if (paths.empty() && request.kind == FileDialogKind::Folder)
        if (std::u16string shown = FolderUnderCursor(GTK_FILE_CHOOSER(dialog)); !shown.empty())
            paths.push_back(std::move(shown));
    return paths;
}

// A folder chooser whose owner follows it: its status line, and what the owner asks of
// it. The owner's thread calls the control; the GTK thread keeps the widgets.
class FolderSession final : public FolderChooserControl, public std::enable_shared_from_this<FolderSession> {
public:
    explicit FolderSession(FolderChooserEvents* events)
        : m_events(events)
    {
    }
    AskerQueue& Handed() { return m_handed; }

    // GTK thread: adds the status line under the chooser and follows it until it goes.
    void Attach(GtkWidget* dialog)
    {
        m_dialog = dialog;
        m_status = gtk_label_new("");
        gtk_widget_set_name(m_status, kFolderStatusName);
        gtk_label_set_xalign(GTK_LABEL(m_status), 0);
        gtk_label_set_single_line_mode(GTK_LABEL(m_status), TRUE);
        gtk_widget_show(m_status);
        gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(dialog), m_status);
        auto* self = new std::shared_ptr<FolderSession>(shared_from_this());
        const auto release
            = [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<FolderSession>*>(data); };
        g_signal_connect_data(dialog, "map", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            (*static_cast<std::shared_ptr<FolderSession>*>(data))->Initialized();
        }),
            self, release, GConnectFlags(0));
        // After the chooser's own handlers, which make OK pressable again on every change.
        for (const char* changed : { "selection-changed", "current-folder-changed" })
            g_signal_connect_after(dialog, changed, G_CALLBACK(+[](GtkWidget*, gpointer data) {
                (*static_cast<std::shared_ptr<FolderSession>*>(data))->Changed();
            }),
                self);
        g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto& session = **static_cast<std::shared_ptr<FolderSession>*>(data);
            session.m_dialog = session.m_status = nullptr;
        }),
            self);
    }

    void EnableOk(bool enable) override
    {
        OnGtk([enable](FolderSession& s) {
            s.m_ok = enable;
            s.ApplyOk();
        });
    }
    void SetSelection(std::u16string_view folder) override
    {
        OnGtk([path = Utf16ToUtf8(folder)](FolderSession& s) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(s.m_dialog), path.c_str());
        });
    }
    void SetStatusText(std::u16string_view text) override
    {
        OnGtk(
            [line = Utf16ToUtf8(text)](FolderSession& s) { gtk_label_set_text(GTK_LABEL(s.m_status), line.c_str()); });
    }

    static constexpr char kFolderStatusName[] = "zq-folder-status";

private:
    // Runs on the GTK thread while the chooser is there.
    void OnGtk(std::function<void(FolderSession&)> work)
    {
        gtk::RunOnGtkThread([self = shared_from_this(), work = std::move(work)] {
            if (self->m_dialog)
                work(*self);
        });
    }
    // GTK thread: tells the owner, on its own thread.
    void Initialized()
    {
        if (std::exchange(m_initialized, true))
            return;
        // The owner's thread runs these only while it waits for the chooser, which its
        // share of the session outlives.
        m_handed.Post([this] { m_events->OnInitialized(*this); });
        Changed();
    }
    void ApplyOk()
    {
        if (m_ok)
            gtk_dialog_set_response_sensitive(GTK_DIALOG(m_dialog), GTK_RESPONSE_ACCEPT, *m_ok);
    }
    void Changed()
    {
        if (!m_initialized || !m_dialog)
            return;
        // The owner's word on OK holds until the owner changes it.
        ApplyOk();
        std::u16string folder = FolderUnderCursor(GTK_FILE_CHOOSER(m_dialog));
        if (m_told && folder == m_shown)
            return;
        m_told = true;
        m_shown = folder;
        m_handed.Post([this, folder = std::move(folder)] { m_events->OnSelectionChanged(*this, folder); });
    }

    FolderChooserEvents* m_events; // the owner's; called on its thread only
    AskerQueue m_handed;
    // The GTK thread's.
    GtkWidget* m_dialog { nullptr };
    GtkWidget* m_status { nullptr };
    bool m_initialized { false };
    bool m_told { false };
    std::u16string m_shown;
    std::optional<bool> m_ok; // what the owner said of OK, if anything
};

std::vector<std::u16string> ShowGtkFileDialog(const FileDialogRequest& request)
{
    using Paths = std::vector<std::u16string>;
    OwnerDisabled disabled(request.owner);
    const std::shared_ptr<FolderSession> session = request.kind == FileDialogKind::Folder && request.events
        ? std::make_shared<FolderSession>(request.events)
        : nullptr;
    return AskGtk<Paths>(
        [request, session](std::function<void(Paths)> reply) {
            GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
            const char* accept = "_Open";
            if (request.kind == FileDialogKind::Save) {
                action = GTK_FILE_CHOOSER_ACTION_SAVE;
                accept = "_Save";
            } else if (request.kind == FileDialogKind::Folder) {
                action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
                accept = "_Select";
            }
            GtkWidget* dialog = gtk_file_chooser_dialog_new(Utf16ToUtf8(request.title).c_str(), nullptr, action,
                "_Cancel", GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            gtk_file_chooser_set_local_only(chooser, TRUE);
            gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogKind::Open && request.multiple);
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.overwritePrompt);
            if (!request.folder.empty())
                gtk_file_chooser_set_current_folder(chooser, Utf16ToUtf8(request.folder).c_str());
            if (request.kind == FileDialogKind::Save && !request.fileName.empty())
                gtk_file_chooser_set_current_name(chooser, Utf16ToUtf8(request.fileName).c_str());
            for (const FileFilter& filter : request.filters)
                AddFilter(chooser, filter);
            if (session)
                session->Attach(dialog);
            // Return in the location field (a path typed) makes the chooser put the field
            // away, unrealized, while it keeps the focus: the key's release would be handed
            // to it, which GTK refuses loudly. A key for a field put away goes nowhere.
            for (const char* key : { "key-press-event", "key-release-event" })
                g_signal_connect(dialog, key, G_CALLBACK(+[](GtkWidget* window, GdkEventKey*, gpointer) -> gboolean {
                    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
                    return focus && !gtk_widget_get_realized(focus);
                }),
                    nullptr);
            PlaceDialog(dialog, request.owner);
            SizeChooser(dialog, request.owner);
            OnResponse<Paths>(
                dialog,
                [request](GtkWidget* widget, gint response) {
                    return response == GTK_RESPONSE_ACCEPT ? ChosenPaths(widget, request) : Paths {};
                },
                std::move(reply));
            gtk_window_present(GTK_WINDOW(dialog));
        },
        Paths {}, session ? &session->Handed() : nullptr);
}

// The font chooser with the effects it lacks (underline, strike-out, colour) below it.
// A size the chooser gives in points is turned into pixels at 96 per inch.
std::optional<FontChoice> ShowGtkFontDialog(const FontDialogRequest& request)
{
    using Answer = std::optional<FontChoice>;
    OwnerDisabled disabled(request.owner);
    return AskGtk<Answer>(
        [request](std::function<void(Answer)> reply) {
            const FontChoice& initial = request.initial;
            GtkWidget* dialog = gtk_dialog_new_with_buttons(Utf16ToUtf8(request.title).c_str(), nullptr,
                GTK_DIALOG_MODAL, "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
            GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
            GtkWidget* chooser = gtk_font_chooser_widget_new();
            PangoFontDescription* font = pango_font_description_new();
            pango_font_description_set_family(font, Utf16ToUtf8(initial.face).c_str());
            pango_font_description_set_absolute_size(font, initial.pixelSize * PANGO_SCALE);
            pango_font_description_set_weight(font, initial.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            pango_font_description_set_style(font, initial.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
            gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(chooser), font);
            pango_font_description_free(font);
            gtk_box_pack_start(GTK_BOX(area), chooser, TRUE, TRUE, 0);
            GtkWidget* effects = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
            GtkWidget* underline = gtk_check_button_new_with_label("밑줄");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(underline), initial.underline);
            GtkWidget* strikeOut = gtk_check_button_new_with_label("취소선");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(strikeOut), initial.strikeOut);
            const GdkRGBA rgba { RedOf(initial.color) / 255.0, GreenOf(initial.color) / 255.0,
                BlueOf(initial.color) / 255.0, 1.0 };
            GtkWidget* color = gtk_color_button_new_with_rgba(&rgba);
            gtk_box_pack_start(GTK_BOX(effects), underline, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(effects), strikeOut, FALSE, FALSE, 0);
            gtk_box_pack_end(GTK_BOX(effects), color, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(area), effects, FALSE, FALSE, 6);
            PlaceDialog(dialog, request.owner);
            OnResponse<Answer>(
                dialog,
                [chooser, underline, strikeOut, color](GtkWidget*, gint response) -> Answer {
                    if (response != GTK_RESPONSE_ACCEPT)
                        return std::nullopt;
                    FontChoice choice;
                    PangoFontDescription* chosen = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(chooser));
                    if (!chosen)
                        return std::nullopt;
                    const char* family = pango_font_description_get_family(chosen);
                    choice.face = Utf8ToUtf16(family ? family : "");
                    const double size = static_cast<double>(pango_font_description_get_size(chosen)) / PANGO_SCALE;
                    const double pixels
                        = pango_font_description_get_size_is_absolute(chosen) ? size : size * 96.0 / 72.0;
                    choice.pixelSize = std::max(1, static_cast<int>(pixels + 0.5));
                    choice.bold = pango_font_description_get_weight(chosen) >= PANGO_WEIGHT_SEMIBOLD;
                    choice.italic = pango_font_description_get_style(chosen) != PANGO_STYLE_NORMAL;
                    pango_font_description_free(chosen);
                    choice.underline = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(underline));
                    choice.strikeOut = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(strikeOut));
                    GdkRGBA picked {};
                    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(color), &picked);
                    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
                    choice.color = 0xFF000000u | byte(picked.red) << 16 | byte(picked.green) << 8 | byte(picked.blue);
                    return choice;
                },
                std::move(reply));
            gtk_widget_show_all(dialog);
            gtk_window_present(GTK_WINDOW(dialog));
        },
        Answer {});
}

uint32_t ShowGtkPopupMenu(const PopupMenuRequest& request)
{
    return AskGtk<uint32_t>(
        [request](std::function<void(uint32_t)> reply) {
            struct Tracking {
                std::function<void(uint32_t)> reply;
                uint32_t chosen { 0 };
            };
            auto* tracking = new Tracking { std::move(reply) };
            GtkWidget* menu = gtk_menu_new();
            for (const PopupMenuItem& item : request.items) {
                GtkWidget* entry = gtk_menu_item_new_with_label(Utf16ToUtf8(item.text).c_str());
                g_object_set_data(G_OBJECT(entry), "zq-id", GUINT_TO_POINTER(item.id));
                g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                    static_cast<Tracking*>(data)->chosen
                        = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), "zq-id"));
                }),
                    tracking);
                gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
            }
            gtk_widget_show_all(menu);
            // A chosen item is activated after the menu closes: answer once both are done.
            g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                g_object_set_data(G_OBJECT(widget), "zq-tracking", data);
                g_idle_add(
                    +[](gpointer menu) -> gboolean {
                        auto* tracking = static_cast<Tracking*>(g_object_get_data(G_OBJECT(menu), "zq-tracking"));
                        tracking->reply(tracking->chosen);
                        gtk_widget_destroy(GTK_WIDGET(menu));
                        delete tracking;
                        return G_SOURCE_REMOVE;
                    },
                    widget);
            }),
                tracking);
            GdkWindow* anchor = nullptr;
            GdkRectangle at { request.screen.x, request.screen.y, 1, 1 };
            if (Mirror* mirror = FindMirror(request.owner ? detail::TopLevelOf(request.owner) : 0)) {
                anchor = gtk_widget_get_window(mirror->widget);
                int x = 0, y = 0;
                if (anchor) {
                    gdk_window_get_origin(anchor, &x, &y);
                    at.x -= x;
                    at.y -= y;
                }
            }
            if (!anchor) {
                anchor = gdk_screen_get_root_window(gdk_screen_get_default());
                at = { request.screen.x, request.screen.y, 1, 1 };
            }
            gtk_menu_popup_at_rect(
                GTK_MENU(menu), anchor, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
            // No grab (another program holds it): the menu never shows, and nothing is chosen.
            if (!gtk_widget_get_visible(menu)) {
                g_signal_handlers_disconnect_by_data(menu, tracking);
                tracking->reply(0);
                delete tracking;
                gtk_widget_destroy(menu);
            }
        },
        0u);
}

} // namespace

void InstallGtkDialogs(bool install)
{
    SetDisplayMessageBox(install ? MessageBoxHandler(ShowGtkMessageBox) : MessageBoxHandler());
    SetDisplayFileDialog(install ? FileDialogHandler(ShowGtkFileDialog) : FileDialogHandler());
    SetDisplayFontDialog(install ? FontDialogHandler(ShowGtkFontDialog) : FontDialogHandler());
    SetDisplayPopupMenu(install ? PopupMenuHandler(ShowGtkPopupMenu) : PopupMenuHandler());
}

} // namespace os
