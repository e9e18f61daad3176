#include "platform/helpers.h"

#include "client/call_channel.h"
#include "protocol/my_info_requests.h"

#include "os/base/process.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> g_statInfoEnabled { 0 };

// Decimal digits from `text` up to the first non-digit.
int Digits(std::u16string_view text)
{
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

template <typename Char> Char* SafeCopy(Char* dest, const Char* source, size_t size)
{
    if (!dest || size == 0)
        return dest;
    size_t length = 0;
    if (source)
        while (length < size - 1 && source[length])
            ++length;
    if (length)
        std::memmove(dest, source, length * sizeof(Char));
    dest[length] = 0;
    return dest;
}

template <typename Char> bool IsHexNumber(const Char* text, size_t length)
{
    if (!text)
        return false;
    size_t at = 0;
    if (text[0] == '-')
        at = 1;
    else if ((length == 0 || length >= 3) && text[0] == '0' && text[1] == 'x')
        at = 2;
    size_t examined = 0;
    for (; (length == 0 || at < length) && text[at]; ++at) {
        if (++examined > 256)
            return false;
        const Char c = text[at];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

os::CalendarTime ParseDateTime(std::u16string_view text)
{
    os::CalendarTime time { 0, 0, 0, 0, 0, 0, 0, 0 };
    if (text.size() != 19)
        return time;
    time.year = Digits(text.substr(0, 4));
    time.month = Digits(text.substr(5, 2));
    time.day = Digits(text.substr(8, 2));
    time.hour = Digits(text.substr(11, 2));
    time.minute = Digits(text.substr(14, 2));
    time.second = Digits(text.substr(17, 2));
    return time;
}

std::u16string FormatDateTime(const os::CalendarTime& time)
{
    return os::Format(
        u"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

void SetStatInfoEnabled(uint32_t value)
{
    g_statInfoEnabled.store(value, std::memory_order_relaxed);
}

uint32_t GetStatInfoEnabled()
{
    return g_statInfoEnabled.load(std::memory_order_relaxed);
}

uint32_t SendStatInfo(int32_t statisticId, int32_t gameCode, int32_t value, int32_t extraValue)
{
    if (GetStatInfoEnabled() != 1)
        return 1;
    const auto word = [](int32_t v) { return static_cast<uint32_t>(v); };
    CRZSetStatInfoFunc request(word(statisticId), word(gameCode), word(gameCode), word(value), word(extraValue));
    return CRZCallChannel::GetInstance().CallRZFunc(&request);
}

std::u16string GetDomainArgument(std::u16string_view commandLine)
{
    constexpr std::u16string_view kPrefix = u"-domain:";
    const size_t at = commandLine.find(kPrefix);
    if (at == std::u16string_view::npos)
        return {};
    std::u16string_view rest = commandLine.substr(at + kPrefix.size());
    const size_t end = rest.find_first_of(u" \t");
    return std::u16string(rest.substr(0, end));
}

std::u16string GetProcessCommandLine()
{
    // The arguments joined by blanks make the single command line.
    std::string line;
    for (const std::string& arg : os::CommandLineArgs()) {
        if (!line.empty())
            line += ' ';
        line += arg;
    }
    return os::Utf8ToUtf16(line);
}

std::u16string GetDomainArgument()
{
    return GetDomainArgument(GetProcessCommandLine());
}

char16_t* SafeWcsCopy(char16_t* dest, const char16_t* source, size_t size)
{
    return SafeCopy(dest, source, size);
}

char* SafeStrCopy(char* dest, const char* source, size_t size)
{
    return SafeCopy(dest, source, size);
}

bool AnsiToWide(char16_t* dest, const char* source, size_t capacity)
{
    if (!dest || !source || capacity == 0)
        return false;
    const std::u16string wide = os::AnsiToUtf16(source);
    if (wide.size() > capacity - 1) {
        dest[0] = 0;
        return false;
    }
    std::copy(wide.begin(), wide.end(), dest);
    dest[wide.size()] = 0;
    return true;
}

bool WideToAnsi(char* dest, const char16_t* source, size_t capacity)
{
    if (!dest || !source || capacity == 0)
        return false;
    const std::u16string_view wide(source);
    std::string ansi = os::Utf16ToAnsi(wide);
    const bool whole = ansi.size() <= capacity - 1;
    if (!whole) {
        // Cut after the last character that fits whole, never inside a double-byte one.
        ansi.clear();
        for (size_t at = 0; at < wide.size();) {
            size_t units = (wide[at] >= 0xD800 && wide[at] < 0xDC00 && at + 1 < wide.size()) ? 2 : 1;
            std::string one = os::Utf16ToAnsi(wide.substr(at, units));
            if (ansi.size() + one.size() > capacity - 1)
                break;
            ansi += one;
            at += units;
        }
    }
    std::memcpy(dest, ansi.data(), ansi.size());
    dest[ansi.size()] = 0;
    return whole;
}

bool IsHexNumberA(const char* text, size_t length)
{
    return IsHexNumber(text, length);
}

bool IsHexNumberW(const char16_t* text, size_t length)
{
    return IsHexNumber(text, length);
}

std::u16string UnescapeBackslashes(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            break;
        switch (text[i]) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: out += text[i]; break;
        }
    }
    return out;
}
