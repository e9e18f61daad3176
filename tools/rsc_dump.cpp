// rsc_dump PACKAGE FOLDER
//
// Writes the templates of a skin package as sources (FOLDER/<template>.xml) and its
// embedded files into FOLDER/pictures, the form rsc_pack reads.
#include "tools/skin_source/skin_pack.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: rsc_dump PACKAGE FOLDER\n", stderr);
        return 2;
    }
    const std::vector<std::string> errors = DumpSkin(argv[1], argv[2]);
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    return errors.empty() ? 0 : 1;
}
