#pragma once

#include <string>

// The per-user product folder: the maker's shared folder plus "ZelvoQuil", created when
// missing; the program's own folder when the shared folder cannot be had. With a file
// name, the path of that file in it. The options file and the caches live there.
std::u16string GetUserDataPath(const char16_t* fileName = nullptr);
