// The system popup menu on the desktop: a GtkMenu at the point, answered on the asking
// thread.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/display/gtk_thread.h"
#include "os/shell/popup_menu.h"
#include "os/text/encoding.h"
#include "testing/test_support.h"

#include <gtk/gtk.h>

#include <chrono>
#include <future>

namespace {

using desktoptest::Desktop;
using desktoptest::TestWindow;

struct Shown {
    std::vector<std::string> labels;
    os::Rect place; // on the screen
};

// Once the menu that the call shows is on the screen, records it and chooses the item
// at the index as a user does (-1: closes it without a choice). False when no menu came.
bool Choose(std::future<void>& asking, int index, Shown& shown)
{
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < limit) {
        Desktop()->Flush();
        os::gtk::CallOnGtkThread([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w && !answered; w = w->next) {
                GtkWidget* window = GTK_WIDGET(w->data);
                GtkWidget* menu = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
                if (!menu || !GTK_IS_MENU(menu) || !gtk_widget_get_mapped(window))
                    continue;
                int x = 0, y = 0;
                gtk_window_get_position(GTK_WINDOW(window), &x, &y);
                shown.place
                    = { x, y, x + gtk_widget_get_allocated_width(window), y + gtk_widget_get_allocated_height(window) };
                GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
                for (GList* item = items; item; item = item->next)
                    shown.labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
                if (index < 0)
                    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
                else
                    gtk_menu_shell_activate_item(
                        GTK_MENU_SHELL(menu), GTK_WIDGET(g_list_nth_data(items, static_cast<guint>(index))), TRUE);
                g_list_free(items);
                answered = true;
            }
            g_list_free(windows);
        });
        if (!answered)
            asking.wait_for(std::chrono::milliseconds(50));
    }
    return answered && asking.wait_for(zqtest::kHangCeiling) == std::future_status::ready;
}

TEST(DesktopPopupMenu, ShowsTheItemsAtThePointAndAnswersTheChoice)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow owner({ 100, 100, 400, 300 });
    Desktop()->Flush();
    for (const int index : { 1, -1 }) {
        uint32_t chosen = 99;
        auto asking = std::async(std::launch::async, [&] {
            owner.thread.Run([&] {
                chosen = os::TrackPopupMenu({ owner.id, { 250, 180 }, { { 32772, u"Menu1" }, { 32773, u"메뉴 2" } } });
            });
        });
        Shown shown;
        ASSERT_TRUE(Choose(asking, index, shown));
        EXPECT_EQ(shown.labels, (std::vector<std::string> { "Menu1", "메뉴 2" }));
        EXPECT_EQ(shown.place.left, 250);
        EXPECT_EQ(shown.place.top, 180);
        EXPECT_EQ(chosen, index < 0 ? 0u : 32773u);
    }
}

} // namespace
