#pragma once

// What the sanitizers must not report about the text stack, for every program that
// draws text (the tests, the tools) to return from its __lsan_default_suppressions
// and __tsan_default_suppressions. Fontconfig keeps its caches behind encoded offsets
// that the leak checker cannot follow, so everything it holds looks leaked. The text
// stack (glib's slices and locks, pango's shared cairo renderer, harfbuzz's and
// fontconfig's lazily published tables) synchronises with futexes and atomics inside
// uninstrumented libraries, which the thread checker cannot see; our own code that
// calls them is still checked.
namespace os {

inline constexpr char kTextStackLeakSuppressions[] = "leak:libfontconfig.so\n";
inline constexpr char kTextStackRaceSuppressions[] = "race:libfontconfig.so\n"
                                                     "race:libcairo.so\n"
                                                     "called_from_lib:libglib-2.0.so\n"
                                                     "called_from_lib:libharfbuzz.so\n";

} // namespace os
