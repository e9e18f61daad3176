// Feeds arbitrary bytes to the decoders and, as a format string, to the formatter.
// Byte 0 picks what the rest is: the decoders always run; the formatter reads the
// rest as UTF-16 (odd selector) or as UTF-8 (even selector).
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace {

bool HasUnpairedSurrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // UTF-8: the decoder never leaves a lone surrogate, and what it produced survives
    // a round trip unchanged.
    const std::u16string fromUtf8 = os::Utf8ToUtf16(bytes);
    Check(!HasUnpairedSurrogate(fromUtf8));
    Check(os::Utf8ToUtf16(os::Utf16ToUtf8(fromUtf8)) == fromUtf8);

    // CP949 both ways; whatever it decoded encodes again without loss of length sanity.
    const std::u16string fromAnsi = os::AnsiToUtf16(bytes);
    Check(fromAnsi.size() <= bytes.size());
    const std::string backToAnsi = os::Utf16ToAnsi(fromAnsi);
    Check(backToAnsi.size() <= 2 * fromAnsi.size());

    std::u16string format;
    if (selector & 1) {
        format.resize(bytes.size() / 2);
        for (size_t i = 0; i < format.size(); ++i)
            format[i] = static_cast<char16_t>(
                static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        Check(os::Utf16ToUtf8(format).size() <= 3 * format.size());
    } else {
        format = fromUtf8;
    }
    size_t end = 0;
    os::ParseLong(format, &end, selector % 38);
    Check(end <= format.size());
    os::ParseInt64(format, &end, 0);
    os::ParseULong(format, &end, 16);
    Check(os::AsciiLower(format).size() == format.size());

    // A fixed argument list of every kind; the selector decides how many are given,
    // so directives past the end meet a short list.
    const char narrow[] = "\xC7\xD1 narrow";
    const os::FormatArg all[] = {
        os::FormatArg(-123456789),
        os::FormatArg(std::numeric_limits<uint64_t>::max()),
        os::FormatArg(-2.5e300),
        os::FormatArg(u'\uD55C'),
        os::FormatArg('\xB1'),
        os::FormatArg(u"\uD55C\uAE00 wide"),
        os::FormatArg(narrow),
        os::FormatArg(static_cast<const char16_t*>(nullptr)),
        os::FormatArg(std::numeric_limits<double>::quiet_NaN()),
        os::FormatArg(std::numeric_limits<int64_t>::min()),
    };
    const size_t count = (selector >> 1) % (std::size(all) + 1);
    const std::span<const os::FormatArg> args(all, count);
    const std::u16string formatted = os::FormatArgs(format, args);

    char16_t buffer[32];
    const size_t capacity = selector % (std::size(buffer) + 1);
    const size_t written = os::FormatArgsTo(buffer, capacity, format, args);
    if (capacity > 0) {
        Check(written < capacity && buffer[written] == 0);
        Check(formatted.compare(0, written, buffer, written) == 0);
    } else {
        Check(written == 0);
    }
    return 0;
}
