// skin_art DESCRIPTION FOLDER
//
// Draws every picture of the skin's art description into FOLDER as PNG files.
#include "os/gfx/sanitizer_suppressions.h"
#include "tools/skin_art/art.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: skin_art DESCRIPTION FOLDER\n", stderr);
        return 2;
    }
    const std::vector<std::string> errors = DrawAllArt(argv[1], argv[2]);
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}

// Read by the sanitizers in sanitizer builds: the text stack's own synchronisation and
// caches are invisible to them.
extern "C" const char* __lsan_default_suppressions()
{
    return os::kTextStackLeakSuppressions;
}

extern "C" const char* __tsan_default_suppressions()
{
    return os::kTextStackRaceSuppressions;
}
