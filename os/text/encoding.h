#pragma once

#include <string>
#include <string_view>

namespace os {

// The two halves of a surrogate pair: a character above U+FFFF is a high unit
// followed by a low one, and text is never cut between them.
constexpr bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Text is UTF-16 in memory. These are the explicit conversions to and from the two
// narrow encodings the program meets: UTF-8 and the "ANSI code page".
//
// None of them fails or stops early. Ill-formed input is replaced, never dropped
// silently and never read past its end:
//  - UTF-8 -> UTF-16: every maximal ill-formed subsequence (a stray continuation
//    byte, a truncated sequence, an overlong form, an encoded surrogate, a value
//    above U+10FFFF, a byte C0, C1 or F5-FF) becomes one U+FFFD, and decoding goes
//    on with the next byte that could start a character.
//  - UTF-16 -> UTF-8: an unpaired surrogate becomes U+FFFD (EF BF BD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The "ANSI code page": the narrow encoding of the texts in stored files and on the
// wire, a process setting that defaults to CP949 (Korean). Conversions go through iconv.
//  - ANSI -> UTF-16: a byte that does not start a valid character becomes one
//    U+FFFD and decoding goes on with the next byte (so a broken double-byte
//    character costs one replacement and its trail byte is read afresh); a
//    character cut off at the end becomes one U+FFFD.
//  - UTF-16 -> ANSI: a character the code page cannot express, and an unpaired
//    surrogate, become '?'.
// If iconv cannot open the code page at all, bytes below 0x80 are taken as ASCII
// and everything else is replaced as above.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);

// Changes the code page (an iconv name such as "CP949"). Returns false, and keeps
// the current one, when iconv does not know the name. Safe to call from any thread;
// conversions already running finish with the old one.
bool SetAnsiCodePage(std::string_view iconvName);
std::string AnsiCodePage();

} // namespace os
