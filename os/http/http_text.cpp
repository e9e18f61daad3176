#include "os/http/http_text.h"

#include "os/text/encoding.h"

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

} // namespace os
