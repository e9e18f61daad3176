// GTK's theme on the desktop: our windows are made without it, and the first widget
// that draws with it gets the desktop's own.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/display/gtk_thread.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using desktoptest::Desktop;
using desktoptest::TestWindow;

// Every real theme gives a window a background; the plain one gives none.
bool HasThemedBackground(GtkWidget* widget)
{
    GdkRGBA* colour = nullptr;
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
    const bool painted = colour && colour->alpha > 0;
    if (colour)
        gdk_rgba_free(colour);
    return painted;
}

// In a process of its own: the theme is loaded once per process, by whichever widget
// comes first.
TEST(DesktopTheme, OurWindowsGoWithoutItAndTheFirstThemedWidgetGetsTheDesktopsOwn)
{
    SKIP_WITHOUT_DESKTOP();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string faults;
            TestWindow ours({ 100, 100, 300, 200 });
            TestWindow layered({ 320, 100, 500, 200 }, true);
            Desktop()->Flush();
            os::gtk::CallOnGtkThread([&] {
                const auto checkOurs = [&](const char* after) {
                    for (const os::WindowId window : { ours.id, layered.id }) {
                        GtkWidget* mirror = os::gtk::TopLevelWidget(window);
                        if (!mirror)
                            faults += "no GtkWindow shows our window; ";
                        else if (HasThemedBackground(mirror))
                            faults += std::string("GTK's theme was loaded ") + after + "; ";
                    }
                };
                checkOurs("with our windows");
                // A tray icon that no tray shows (this server has none) draws nothing.
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                GtkStatusIcon* icon = gtk_status_icon_new_from_icon_name("dialog-information");
                gtk_status_icon_set_visible(icon, TRUE);
                G_GNUC_END_IGNORE_DEPRECATIONS
                checkOurs("for a tray icon that no tray shows");
                // A widget of GTK's drawing, as a dialog is: styled by the real theme
                // from its realisation, before it is shown.
                GtkWidget* dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
                GtkWidget* button = gtk_button_new_with_label("OK");
                gtk_container_add(GTK_CONTAINER(dialog), button);
                gtk_widget_realize(dialog);
                if (!HasThemedBackground(dialog))
                    faults += "a dialog was realised without the desktop's theme; ";
                gtk_widget_destroy(dialog);
                g_object_unref(icon);
            });
            // Children (the web engine's processes) look up the desktop's theme themselves.
            if (const char* theme = std::getenv("GTK_THEME"); theme && std::string(theme) == "ZqPlain")
                faults += "children would inherit the plain theme; ";
            std::fputs(faults.c_str(), stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
