#pragma once

#include <optional>
#include <string>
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

inline bool IsHttpRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The text as one query value: UTF-8 with everything but the unreserved characters
// (letters, digits, "-", "_", ".", "~") percent-encoded, so that it can neither end the
// value nor add parameters, a fragment or path segments.
std::u16string PercentEncode(std::u16string_view text);
// The bytes a percent-encoded text stands for: each "%" and two hex digits one byte,
// every other character its UTF-8 bytes. None when a "%" is not followed by two hex
// digits.
std::optional<std::string> PercentDecode(std::u16string_view text);

} // namespace os
