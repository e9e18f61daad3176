// The drop target of the desktop display: files dragged over our windows from other
// programs, and dropped on them.

#include "os/display/desktop_mirror_gtk.h"
#include "os/text/encoding.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"

#include <utility>

namespace os {

namespace {

// Files dragged from other programs.
constexpr const char* kUriList = "text/uri-list";

// Local files only: a web address is no file to take.
std::vector<std::u16string> PathsOf(GtkSelectionData* data)
{
    std::vector<std::u16string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = uris; *uri; ++uri) {
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                paths.push_back(Utf8ToUtf16(path));
                g_free(path);
            }
        }
        g_strfreev(uris);
    }
    return paths;
}

void ForgetDrag(Mirror& mirror)
{
    mirror.drag = nullptr;
    mirror.dragPaths.reset();
    mirror.dropping = false;
}

// The files go to the window under the point, on its owner's thread (kMsgDropFiles, or
// the last step of a drag of a file list).
void FinishDrop(Mirror& mirror, GdkDragContext* context, Point at, std::vector<std::u16string> paths, guint time)
{
    const bool taken = !paths.empty() && DropTargetAt(at);
    ToOwner(mirror, [at, paths = std::move(paths)] { input::DropFiles(at, paths); });
    gtk_drag_finish(context, taken, FALSE, time);
    ForgetDrag(mirror);
}

gboolean OnDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, Mirror* mirror)
{
    const Point at { mirror->rect.left + x, mirror->rect.top + y };
    mirror->dragAt = at;
    if (mirror->drag != context) {
        // A new drag here: its files are asked for once, and the windows hear of it
        // when they arrive.
        ForgetDrag(*mirror);
        mirror->drag = context;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    } else if (mirror->dragPaths && !mirror->dragPaths->empty()) {
        const uint64_t step = NextOutsideDragStep();
        ToOwner(*mirror, [step, at, paths = *mirror->dragPaths] { OutsideDragOver(step, at, paths); });
    }
    // Until the files are known, a window that takes files says yes.
    const bool files = !mirror->dragPaths || !mirror->dragPaths->empty();
    gdk_drag_status(context, files && DropTargetAt(at) ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
}

gboolean CheckDragGone(gpointer data)
{
    auto* mirror = static_cast<Mirror*>(data);
    mirror->pendingDragLeave = 0;
    if (!mirror->dropping) {
        const uint64_t step = mirror->dragLeaveStep;
        ToOwner(*mirror, [step] { OutsideDragLeave(step); });
        ForgetDrag(*mirror);
    }
    return G_SOURCE_REMOVE;
}

// GTK says leave before a drop too: the windows hear it only when no drop follows.
void OnDragLeave(GtkWidget*, GdkDragContext*, guint, Mirror* mirror)
{
    mirror->dragLeaveStep = NextOutsideDragStep();
    if (!mirror->pendingDragLeave)
        mirror->pendingDragLeave = g_idle_add(CheckDragGone, mirror);
}

gboolean OnDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, Mirror* mirror)
{
    if (mirror->pendingDragLeave) {
        g_source_remove(mirror->pendingDragLeave);
        mirror->pendingDragLeave = 0;
    }
    mirror->dragAt = { mirror->rect.left + x, mirror->rect.top + y };
    if (mirror->drag == context && mirror->dragPaths) {
        FinishDrop(*mirror, context, mirror->dragAt, *mirror->dragPaths, time);
        return TRUE;
    }
    mirror->dropping = true;
    // The files were asked for already, unless the drop is the first we hear of it.
    if (mirror->drag != context) {
        mirror->drag = context;
        gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
    }
    return TRUE;
}

void OnDragData(
    GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time, Mirror* mirror)
{
    if (mirror->drag != context)
        return; // a drag that went away meanwhile
    std::vector<std::u16string> paths = PathsOf(data);
    const Point at = mirror->dragAt;
    if (mirror->dropping) {
        FinishDrop(*mirror, context, at, std::move(paths), time);
        return;
    }
    // Asked for while the files pass over: the windows hear of them from now on.
    mirror->dragPaths = paths;
    if (!paths.empty()) {
        const uint64_t step = NextOutsideDragStep();
        ToOwner(*mirror, [step, at, paths = std::move(paths)] { OutsideDragOver(step, at, paths); });
    }
}

} // namespace

void ConnectDropTarget(GtkWidget* widget, Mirror* m)
{
    static const GtkTargetEntry kTargets[] = { { const_cast<gchar*>(kUriList), 0, 0 } };
    gtk_drag_dest_set(widget, GtkDestDefaults(0), kTargets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnDragMotion), m);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnDragLeave), m);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDragDrop), m);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragData), m);
}

} // namespace os
