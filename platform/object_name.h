#pragma once

#include <string>
#include <string_view>

// The narrow name of a named object: the prefix, then the wide name, at most 1023
// characters in all. Processes that open the same object build the same name.
std::string ObjectName(std::string_view prefix, const char16_t* name, std::string_view suffix = {});
