#pragma once

#include <string>
#include <string_view>

// The narrow name of a named object: the prefix, the wide name in the ANSI code page
// and the suffix, at most 1023 characters in all, so that every process opening the
// object builds the same name.
std::string ObjectName(std::string_view prefix, const char16_t* name, std::string_view suffix = {});
