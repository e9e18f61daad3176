#include "os/http/http_text.h"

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

} // namespace os
