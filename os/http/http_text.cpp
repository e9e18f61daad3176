#include "os/http/http_text.h"

#include "os/base/clock.h"
#include "os/http/http_client.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"

#include <algorithm>

namespace os {

std::u16string PercentEncode(std::u16string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string encoded;
    for (const unsigned char byte : Utf16ToUtf8(text)) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '_' || byte == '.' || byte == '~') {
            encoded += static_cast<char16_t>(byte);
        } else {
            encoded += u'%';
            encoded += static_cast<char16_t>(kHex[byte >> 4]);
            encoded += static_cast<char16_t>(kHex[byte & 0xF]);
        }
    }
    return encoded;
}

std::optional<std::string> PercentDecode(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            const size_t end = std::min(text.find(u'%', i), text.size());
            bytes += Utf16ToUtf8(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        const int high = i + 2 < text.size() ? AsciiHexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? AsciiHexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

namespace {

// The index of a name among `names` by its first three letters, any case; -1 when none.
template <size_t N> int IndexOfName(std::string_view word, const char* const (&names)[N])
{
    if (word.size() < 3)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (AsciiEqualNoCase(word.substr(0, 3), names[i]))
            return static_cast<int>(i);
    return -1;
}

bool ReadNumber(std::string_view digits, int& value)
{
    if (digits.empty() || digits.size() > 4)
        return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

int64_t ParseHttpDate(std::string_view text)
{
    static const char* const kMonths[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    static const char* const kWeekdays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    // The three forms HTTP knows, "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94
    // 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994", read as words in any order.
    CalendarTime time;
    int day = -1, month = -1, year = -1, yearDigits = 0;
    bool clock = false;
    constexpr std::string_view separators = " \t,-";
    size_t pos = 0;
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        const size_t end = std::min(text.find_first_of(separators, pos), text.size());
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        if (word.find(':') != std::string_view::npos) {
            const size_t first = word.find(':');
            const size_t second = word.find(':', first + 1);
            if (clock || second == std::string_view::npos || !ReadNumber(word.substr(0, first), time.hour)
                || !ReadNumber(word.substr(first + 1, second - first - 1), time.minute)
                || !ReadNumber(word.substr(second + 1), time.second))
                return -1;
            clock = true;
        } else if (word[0] >= '0' && word[0] <= '9') {
            int number = 0;
            if (!ReadNumber(word, number))
                return -1;
            if (day < 0 && word.size() <= 2) {
                day = number;
            } else if (year < 0) {
                year = number;
                yearDigits = static_cast<int>(word.size());
            } else {
                return -1;
            }
        } else if (month < 0 && IndexOfName(word, kMonths) >= 0) {
            month = IndexOfName(word, kMonths) + 1;
        } else if (IndexOfName(word, kWeekdays) < 0 && !AsciiEqualNoCase(word, "GMT")
            && !AsciiEqualNoCase(word, "UTC")) {
            return -1;
        }
    }
    if (day < 0 || month < 0 || year < 0 || !clock)
        return -1;
    if (yearDigits <= 2)
        year += year < 70 ? 2000 : 1900;
    time.year = year;
    time.month = month;
    time.day = day;
    const std::optional<int64_t> ms = FromCalendar(time);
    return ms ? *ms / 1000 : -1;
}

} // namespace os
