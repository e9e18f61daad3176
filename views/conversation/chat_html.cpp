#include "views/conversation/chat_html.h"

#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "views/conversation/emoticons.h"

#include <cstdlib>

namespace {

constexpr std::u16string_view kHttp = u"http://";
constexpr std::u16string_view kHttps = u"https://";
constexpr std::u16string_view kUrlPunctuation = u"-.:/\\?&#=;_@+$!*'(),~[]%";
// A "&" of an address, as escaping wrote it.
constexpr std::u16string_view kEscapedAmpersand = u"&amp;";
constexpr size_t kMaxSizeDigits = 3;

bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsLeadingBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Each emoticon code as its picture. A code begins at a "/" and holds no other, so two
// codes never overlap and one pass from the left, trying the codes in table order at
// each "/", replaces what replacing code after code in table order would; a picture
// tag holds no code, so nothing is replaced twice.
std::u16string WithEmoticons(std::u16string_view html)
{
    const auto& tags = EmoticonTags();
    std::u16string out;
    out.reserve(html.size());
    size_t done = 0;
    for (size_t at = html.find(u'/'); at != std::u16string_view::npos; at = html.find(u'/', at)) {
        const int code = EmoticonAt(html, at);
        if (code < 0) {
            ++at;
            continue;
        }
        out.append(html.substr(done, at - done));
        out += tags[static_cast<size_t>(code)];
        at += EmoticonCodes[static_cast<size_t>(code)].size();
        done = at;
    }
    out.append(html.substr(done));
    return out;
}

// Reads `literal` at `at`, moving past it.
bool Take(std::u16string_view text, size_t& at, std::u16string_view literal)
{
    if (text.substr(at, literal.size()) != literal)
        return false;
    at += literal.size();
    return true;
}

bool IsFaceCharacter(char16_t c)
{
    return c >= 0x20 && c != 0x7F && c != u'"' && c != u'<' && c != u'>' && c != u'&' && c != u'\'' && c != u'\\';
}

} // namespace

bool IsUrlCharacter(char16_t c)
{
    return IsAsciiAlnum(c) || kUrlPunctuation.find(c) != std::u16string_view::npos;
}

std::u16string EscapeChatText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                out += u"<br>";
                ++i;
            } else {
                out += c;
            }
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::u16string LinkifyUrls(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t http = text.find(kHttp);
        const size_t https = text.find(kHttps);
        const size_t at = std::min(http, https);
        if (at == std::u16string_view::npos) {
            out.append(text);
            break;
        }
        out.append(text.substr(0, at));
        size_t end = at;
        while (end < text.size() && IsUrlCharacter(text[end])) {
            if (text[end] != u'&')
                ++end;
            else if (text.substr(end, kEscapedAmpersand.size()) == kEscapedAmpersand)
                end += kEscapedAmpersand.size();
            else
                break;
        }
        const std::u16string_view url = text.substr(at, end - at);
        out += u"<a href=\"";
        out.append(url);
        out += u"\" target=\"_blank\">";
        out.append(url);
        out += u"</a>";
        text.remove_prefix(end);
    }
    return out;
}

std::u16string FormatMessageHtml(std::u16string_view text)
{
    std::u16string html = EscapeChatText(text);
    size_t spaces = 0;
    while (spaces < html.size() && html[spaces] == u' ')
        ++spaces;
    if (spaces > 0) {
        size_t blanks = spaces;
        while (blanks < html.size() && IsLeadingBlank(html[blanks]))
            ++blanks;
        std::u16string indent;
        indent.reserve(spaces * 6);
        for (size_t i = 0; i < spaces; ++i)
            indent += u"&nbsp;";
        html.replace(0, blanks, indent);
    }
    return WithEmoticons(LinkifyUrls(html));
}

std::u16string ReplaceEmoticons(std::u16string_view text)
{
    return WithEmoticons(EscapeChatText(text));
}

std::u16string BuildChatFontTag(const RZChatFontStyle& style)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string tag = u"<font face=\"" + style.face + u"\" color=#";
    for (int shift = 20; shift >= 0; shift -= 4)
        tag += kHex[(style.color >> shift) & 0xF];
    tag += u" style=\"font-size:" + os::Utf8ToUtf16(std::to_string(style.size)) + u"px;";
    if (style.bold)
        tag += u"font-weight:bold;";
    if (style.italic)
        tag += u"font-style:italic;";
    if (style.underline)
        tag += u"text-decoration:underline;";
    tag += u"\">";
    return tag;
}

bool ParseChatFontTag(std::u16string_view tag, RZChatFontStyle& out)
{
    RZChatFontStyle style;
    size_t at = 0;
    if (!Take(tag, at, u"<font face=\""))
        return false;
    const size_t faceEnd = tag.find(u'"', at);
    if (faceEnd == std::u16string_view::npos || faceEnd == at || faceEnd - at > kRZMaxFontFace)
        return false;
    for (size_t i = at; i < faceEnd; ++i)
        if (!IsFaceCharacter(tag[i]))
            return false;
    style.face = tag.substr(at, faceEnd - at);
    at = faceEnd;
    if (!Take(tag, at, u"\" color=#") || at + 6 > tag.size())
        return false;
    for (int i = 0; i < 6; ++i) {
        const int digit = os::AsciiHexValue(tag[at++]);
        if (digit < 0)
            return false;
        style.color = style.color << 4 | static_cast<uint32_t>(digit);
    }
    if (!Take(tag, at, u" style=\"font-size:"))
        return false;
    // As "%d" writes it: no leading zero; a size of 0 would hide the text.
    size_t digits = 0;
    style.size = 0;
    while (at < tag.size() && tag[at] >= u'0' && tag[at] <= u'9' && digits <= kMaxSizeDigits) {
        if (digits == 0 && tag[at] == u'0')
            return false;
        style.size = style.size * 10 + (tag[at++] - u'0');
        ++digits;
    }
    if (digits == 0 || digits > kMaxSizeDigits || !Take(tag, at, u"px;"))
        return false;
    style.size = ChatFontSizeWithin(style.size);
    style.bold = Take(tag, at, u"font-weight:bold;");
    style.italic = Take(tag, at, u"font-style:italic;");
    style.underline = Take(tag, at, u"text-decoration:underline;");
    if (!Take(tag, at, u"\">") || at != tag.size())
        return false;
    out = std::move(style);
    return true;
}

std::u16string SafeChatFontTag(std::u16string_view tag)
{
    RZChatFontStyle style;
    return ParseChatFontTag(tag, style) ? BuildChatFontTag(style) : std::u16string(kRZDefaultFontTag);
}
