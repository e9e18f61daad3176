// rsc_pack SOURCES PICTURES OUTPUT
//
// Packs the skin's template sources (SOURCES/*.xml) and the pictures they name (files
// of PICTURES) into the skin package OUTPUT ("data.rsc"). The same input always gives
// the same bytes. A source that cannot be packed is refused with its file and line,
// and OUTPUT is left as it was.
#include "os/base/atomic_file.h"
#include "tools/skin_source/skin_pack.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: rsc_pack SOURCES PICTURES OUTPUT\n", stderr);
        return 2;
    }
    const SkinPackResult result = PackSkin(argv[1], argv[2]);
    for (const std::string& error : result.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!result.errors.empty())
        return 1;
    if (!os::WriteFileAtomically(argv[3], result.package.data(), result.package.size(), 0644)) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
