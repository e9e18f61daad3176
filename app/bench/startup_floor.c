/* The floor of the start-up benchmark: the least a GTK 3 program on this machine costs to
 * show a window. One window titled "floor" holding one label; it runs until killed. The
 * benchmark starts it with GDK's GL off, as our program runs. */
#include <gtk/gtk.h>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 280, 200);
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("친구 목록 Friends"));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
