#pragma once

// What the sanitizers must not report about the text stack, for every program that
// draws text (the tests, the tools) to return from its __lsan_default_suppressions
// and __tsan_default_suppressions. Fontconfig keeps its caches behind encoded offsets
// that the leak checker cannot follow, so everything it holds looks leaked. The text
// stack (glib's slices and locks, pango's shared cairo renderer, harfbuzz's and
// fontconfig's lazily published tables) synchronises with futexes and atomics inside
// uninstrumented libraries, which the thread checker cannot see, and so do GObject and
// GIO under GTK (the file chooser reads folders on threads of its own; GObject's type
// lock, taken again by the thread holding it, looks like a double lock); our own code
// that calls them is still checked. GTK's accessibility bridge (on D-Bus) and GLib keep
// what they made for the life of the process, reached through pointers the leak
// checker cannot see either, and so does the web engine's JavaScript runtime in the
// program's process. The web engine synchronises its own threads with atomics and
// parking lots of its own. GDK drops the areas still to be drawn of a window that another
// program destroyed (regions it copied with cairo_region_copy, which our own code never
// calls).
namespace os {

inline constexpr char kTextStackLeakSuppressions[] = "leak:libfontconfig.so\n"
                                                     "leak:libdbus-1.so\n"
                                                     "leak:libglib-2.0.so\n"
                                                     "leak:libjavascriptcoregtk-4.1.so\n"
                                                     "leak:cairo_region_copy\n";
inline constexpr char kTextStackRaceSuppressions[] = "race:libfontconfig.so\n"
                                                     "race:libcairo.so\n"
                                                     "called_from_lib:libglib-2.0.so\n"
                                                     "called_from_lib:libgio-2.0.so\n"
                                                     "race:libgobject-2.0.so\n"
                                                     "race:libgio-2.0.so\n"
                                                     "mutex:libgobject-2.0.so\n"
                                                     "called_from_lib:libharfbuzz.so\n"
                                                     "called_from_lib:libjavascriptcoregtk-4.1.so\n"
                                                     "called_from_lib:libwebkit2gtk-4.1.so\n"
                                                     "race:libjavascriptcoregtk-4.1.so\n"
                                                     "race:libwebkit2gtk-4.1.so\n";

} // namespace os
