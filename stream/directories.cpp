#include "stream/directories.h"

#include <filesystem>
#include <string>
#include <system_error>

void CreateDirectoriesAlongPath(const char16_t* path)
{
    if (!path)
        return;
    // The working copy holds the system's maximum path length.
    constexpr size_t kMaxPath = 260;
    std::u16string prefix;
    for (size_t i = 0; path[i] && i < kMaxPath - 1; ++i) {
        if (path[i] == u'/' && !prefix.empty()) {
            std::error_code ignored;
            std::filesystem::create_directory(std::filesystem::path(prefix), ignored);
        }
        prefix += path[i];
    }
}
