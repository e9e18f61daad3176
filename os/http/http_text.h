#pragma once

#include <string_view>

namespace os {

// Header lines and cookie parts: blanks and line ends around them do not count.
inline std::string_view TrimHttpBlanks(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

} // namespace os
