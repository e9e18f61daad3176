// Feeds arbitrary bytes, read as UTF-8 markup, to the limits an HTML block puts on it
// before litehtml sees it: whatever the markup, what litehtml parses from the written
// markup nests no deeper than the limits, and the parser never worked on a tree much
// deeper than the guard allows. Each seed is also laid out once.
#include "os/gfx/sanitizer_suppressions.h"
#include "os/html/html_block.h"
#include "os/text/encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

enum class Counted { All, Tables }; // tables: tables, and elements with a style

// How deep the elements of written markup (every element closed but the void ones) nest.
size_t Nesting(std::u16string_view html, Counted counted = Counted::All)
{
    static constexpr std::u16string_view kVoid[] = { u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed",
        u"frame", u"hr", u"img", u"input", u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr" };
    std::u16string open; // 1 for an element that counts, 0 for one that does not
    size_t depth = 0;
    size_t deepest = 0;
    for (size_t at = html.find(u'<'); at != std::u16string_view::npos; at = html.find(u'<', at + 1)) {
        if (html.substr(at, 2) == u"</") {
            if (!open.empty()) {
                depth -= open.back();
                open.pop_back();
            }
            continue;
        }
        size_t nameEnd = at + 1;
        while (nameEnd < html.size() && html[nameEnd] != u' ' && html[nameEnd] != u'>')
            ++nameEnd;
        const std::u16string_view name = html.substr(at + 1, nameEnd - at - 1);
        bool isVoid = false;
        for (const std::u16string_view v : kVoid)
            isVoid = isVoid || v == name;
        if (isVoid)
            continue;
        // Quoted values hold no '>': it is written as it is, but only inside quotes.
        size_t end = nameEnd;
        for (bool quoted = false; end < html.size() && (quoted || html[end] != u'>'); ++end)
            quoted ^= html[end] == u'"';
        const bool counts = counted == Counted::All || name == u"table"
            || html.substr(at, end - at).find(u" style=\"") != std::u16string_view::npos;
        open += char16_t(counts);
        depth += counts;
        deepest = std::max(deepest, depth);
        at = end;
    }
    return deepest;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

// Laying blocks out loads fonts, whose caches the leak checker cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    return os::kTextStackLeakSuppressions;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::u16string markup = os::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    // The tree the parser built, as the guard let it: a few hundred levels at most.
    Check(Nesting(os::LimitHtmlNesting(markup, SIZE_MAX, SIZE_MAX)) <= 4 * 256 + 3);
    // What litehtml parses from what a block hands it keeps to the limits: the markup as
    // written parses to the same tree.
    const std::u16string limited = os::LimitHtmlNesting(markup);
    const std::u16string reparsed = os::LimitHtmlNesting(limited, SIZE_MAX, SIZE_MAX);
    Check(Nesting(reparsed) <= os::kMaxHtmlNesting);
    Check(Nesting(reparsed, Counted::Tables) <= os::kMaxHtmlTableNesting);
    if (size < 4096) {
        os::HtmlBlock block(markup, nullptr);
        block.Layout(200);
    }
    return 0;
}
