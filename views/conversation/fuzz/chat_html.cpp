// Runs peer input through what the chat history makes of it: the input's UTF-16
// little-endian units, up to the first U+0001, are a font tag, the rest the message
// text (the whole input is both when there is no U+0001). Whatever comes out may hold
// markup of ours only: every "<" and ">" belongs to a line break, a link, an emoticon
// picture or the rebuilt font tag, every "&" begins one of our entities, and a link's
// address holds no entity but "&amp;"; the font size is one the font dialog offers. The
// row is then laid out and measured as the history draws it.
#include "views/conversation/chat_html.h"

#include "os/gfx/sanitizer_suppressions.h"
#include "os/html/html_block.h"
#include "views/conversation/emoticons.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Take(std::u16string_view html, size_t& at, std::u16string_view literal)
{
    if (html.substr(at, literal.size()) != literal)
        return false;
    at += literal.size();
    return true;
}

// A link as LinkifyUrls writes it, at html[at]: the same address twice.
bool TakeLink(std::u16string_view html, size_t& at)
{
    size_t i = at;
    if (!Take(html, i, u"<a href=\""))
        return false;
    const size_t start = i;
    while (i < html.size() && html[i] != u'"') {
        if (!IsUrlCharacter(html[i]))
            return false;
        // An address holds no markup: its one entity is the "&" the peer typed.
        if (html[i] != u'&')
            ++i;
        else if (!Take(html, i, u"&amp;"))
            return false;
    }
    const std::u16string_view url = html.substr(start, i - start);
    if (!Take(html, i, u"\" target=\"_blank\">") || !Take(html, i, url) || !Take(html, i, u"</a>"))
        return false;
    at = i;
    return true;
}

bool TakeEmoticon(std::u16string_view html, size_t& at)
{
    for (const std::u16string& tag : EmoticonTags())
        if (Take(html, at, tag))
            return true;
    return false;
}

void Check(std::u16string_view html)
{
    for (size_t at = 0; at < html.size();) {
        const char16_t c = html[at];
        if (c == u'<') {
            if (!Take(html, at, u"<br>") && !TakeLink(html, at) && !TakeEmoticon(html, at))
                std::abort();
            continue;
        }
        if (c == u'>')
            std::abort();
        if (c == u'&') {
            if (!Take(html, at, u"&amp;") && !Take(html, at, u"&lt;") && !Take(html, at, u"&gt;")
                && !Take(html, at, u"&nbsp;"))
                std::abort();
            continue;
        }
        ++at;
    }
}

} // namespace

// Laying rows out loads fonts, whose caches the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    return os::kTextStackLeakSuppressions;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const size_t split = units.find(u'\u0001');
    const std::u16string_view tag = split == std::u16string::npos ? units : std::u16string_view(units).substr(0, split);
    const std::u16string_view text
        = split == std::u16string::npos ? units : std::u16string_view(units).substr(split + 1);

    const std::u16string html = FormatMessageHtml(text);
    Check(html);
    Check(ReplaceEmoticons(text));

    // The font tag: ours again, exactly as we build it, or the default one.
    const std::u16string rebuilt = SafeChatFontTag(tag);
    RZChatFontStyle style;
    if (!ParseChatFontTag(rebuilt, style) || BuildChatFontTag(style) != rebuilt)
        std::abort();
    if (rebuilt != kRZDefaultFontTag && (!ParseChatFontTag(tag, style) || BuildChatFontTag(style) != rebuilt))
        std::abort();
    // Within the sizes the font dialog offers.
    if (style.size < kRZMinChatFontSize || style.size > kRZMaxChatFontSize)
        std::abort();

    // As the history lays the row out: text that is shown has a place in it. Our markup
    // is never deep enough to lose an element to the limits.
    const std::u16string row = u"<html><body><div>" + rebuilt + u" " + html + u" </font></div></body></html>";
    if (os::LimitHtmlNesting(row) != os::LimitHtmlNesting(row, SIZE_MAX, SIZE_MAX))
        std::abort();
    os::HtmlBlock block(row, nullptr);
    block.Layout(120);
    const size_t at = block.IndexAt(60, float(block.Height()) / 2);
    if (at > block.Text().size())
        std::abort();
    for (const os::RectF& box : block.RangeBoxes(0, block.Text().size()))
        if (box.width < 0 || box.height < 0)
            std::abort();
    return 0;
}
