#include "os/html/html_block.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

std::u16string Page(std::u16string_view body)
{
    return u"<html><body><div style=\"font-family:'굴림';font-size:12px;padding:2px\">" + std::u16string(body)
        + u"</div></body></html>";
}

os::Bitmap Drawn(const os::HtmlBlock& block)
{
    os::Bitmap bitmap(block.Width(), std::max(block.Height(), 1));
    os::Graphics graphics(bitmap);
    graphics.Clear(0xFFFFFFFF);
    block.Draw(graphics, 0, 0, os::RectF(0, 0, block.Width(), block.Height()));
    return bitmap;
}

// How many pixels are near the colour; and the rightmost column that is not white.
int CountNear(const os::Bitmap& bitmap, os::Argb color, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const os::Argb c = bitmap.ColorAt(x, y);
            count += std::abs(os::RedOf(c) - os::RedOf(color)) <= tolerance
                && std::abs(os::GreenOf(c) - os::GreenOf(color)) <= tolerance
                && std::abs(os::BlueOf(c) - os::BlueOf(color)) <= tolerance;
        }
    return count;
}

int RightmostInk(const os::Bitmap& bitmap)
{
    int right = -1;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.ColorAt(x, y) != 0xFFFFFFFF)
                right = std::max(right, x);
    return right;
}

TEST(HtmlBlock, FontTagsGiveFaceColourAndSizeAndTheStyleAttributeWins)
{
    os::HtmlBlock plain(Page(u"가나다라"), nullptr);
    os::HtmlBlock big(Page(u"<font face=\"돋움\" color=#FF0000 style=\"font-size:24px;\">가나다라</font>"), nullptr);
    // The style attribute comes after the tag's own attributes, as in a browser.
    os::HtmlBlock styled(Page(u"<font color=#FF0000 style=\"color:#0000FF;font-size:24px\">가나다라</font>"), nullptr);
    plain.Layout(300);
    big.Layout(300);
    styled.Layout(300);
    EXPECT_GT(big.Height(), plain.Height() + 8);
    const os::Bitmap red = Drawn(big);
    EXPECT_GT(CountNear(red, 0xFFFF0000), 20);
    EXPECT_EQ(CountNear(Drawn(plain), 0xFFFF0000), 0);
    const os::Bitmap blue = Drawn(styled);
    EXPECT_GT(CountNear(blue, 0xFF0000FF), 10);
    EXPECT_EQ(CountNear(blue, 0xFFFF0000), 0);
    EXPECT_EQ(U8(big.Text()), "가나다라");
}

// Hangul, CJK and long runs of anything break anywhere; nothing is drawn past the width.
TEST(HtmlBlock, LongLinesWrapWithinTheWidth)
{
    struct Case {
        const char* name;
        std::u16string text;
    } const cases[] = {
        { "hangul", std::u16string(60, u'가') },
        { "han", std::u16string(60, u'漢') },
        { "address", u"http://www.zelvo.invalid/" + std::u16string(80, u'a') },
        { "mixed", u"말씀하신 자료는 http://x.invalid/" + std::u16string(50, u'b') + u" 입니다" },
    };
    os::HtmlBlock line(Page(u"가"), nullptr);
    const int lineHeight = line.Layout(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::HtmlBlock block(Page(c.text), nullptr);
        EXPECT_GE(block.Layout(120), 3 * lineHeight - 4);
        EXPECT_LT(RightmostInk(Drawn(block)), 120);
        EXPECT_EQ(block.Text(), c.text);
        for (const os::RectF& box : block.RangeBoxes(0, c.text.size()))
            EXPECT_LE(box.Right(), 120.5f);
    }
    // Short words keep whole: "word" is never cut at a line's end.
    os::HtmlBlock words(Page(u"one two three four five six seven eight"), nullptr);
    words.Layout(60);
    for (const os::RectF& box : words.RangeBoxes(0, words.Text().size()))
        EXPECT_LE(box.Right(), 60.5f);
    EXPECT_EQ(U8(words.Text()), "one two three four five six seven eight");
}

TEST(HtmlBlock, TextPositionsBoxesAndLinks)
{
    os::HtmlBlock block(
        Page(u"<b>여우</b>님의 말:<br>보세요 <a href=\"http://www.zelvo.invalid/a?b=1&amp;c=2\">여기</a> 끝"), nullptr);
    block.Layout(400);
    const std::u16string& text = block.Text();
    EXPECT_EQ(U8(text), "여우님의 말:\n보세요 여기 끝");

    // Each character's box, and the gap nearest to a point inside it.
    const size_t link = text.find(u"여기");
    const std::vector<os::RectF> boxes = block.RangeBoxes(link, link + 2);
    ASSERT_EQ(boxes.size(), 2u); // one piece per Hangul character
    const os::RectF first = boxes[0];
    EXPECT_GT(first.y, 10.0f); // the second line
    EXPECT_EQ(block.IndexAt(first.x + 1, first.y + 2), link);
    EXPECT_EQ(block.IndexAt(first.Right() - 1, first.y + 2), link + 1);
    // Beside a line: its ends; above and below everything: the text's.
    EXPECT_EQ(block.IndexAt(399, 4), text.find(u'\n'));
    EXPECT_EQ(block.IndexAt(0, first.y + 2), text.find(u'\n') + 1);
    EXPECT_EQ(block.IndexAt(-50, -50), 0u);
    EXPECT_EQ(block.IndexAt(500, 500), text.size());

    EXPECT_EQ(U8(block.LinkAt(first.x + 2, first.y + 2)), "http://www.zelvo.invalid/a?b=1&c=2");
    EXPECT_EQ(U8(block.LinkAt(2, 4)), "");
    EXPECT_TRUE(block.RangeBoxes(3, 3).empty());
}

// Words are drawn where they were measured: the space between two Latin words stays blank
// and no glyph reaches past the end of the text's last box (the selection's highlight).
TEST(HtmlBlock, TextIsDrawnWhereItWasMeasured)
{
    const char16_t* const bodies[] = {
        u"hello there",
        u"<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">hello there</font>",
        u"<font face=\"돋움\" color=#000000>\"hello there\"잘 받았어요!</font>",
        u"<b>Wide WORDS wrap</b> and then more words after them",
    };
    for (const char16_t* body : bodies) {
        SCOPED_TRACE(U8(body));
        os::HtmlBlock block(Page(body), nullptr);
        block.Layout(300);
        const os::Bitmap drawn = Drawn(block);
        const std::u16string& text = block.Text();
        const auto inkIn = [&](int left, int right) {
            for (int x = std::max(left, 0); x < std::min(right, drawn.Width()); ++x)
                for (int y = 0; y < drawn.Height(); ++y)
                    if (drawn.ColorAt(x, y) != 0xFFFFFFFF)
                        return true;
            return false;
        };
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            if (text[i] != u' ' || text[i - 1] == u' ' || text[i + 1] == u' ')
                continue;
            const std::vector<os::RectF> space = block.RangeBoxes(i, i + 1);
            ASSERT_EQ(space.size(), 1u);
            // The space's box, less a pixel either side for anti-aliasing.
            EXPECT_FALSE(inkIn(int(std::ceil(space[0].x)) + 1, int(std::floor(space[0].Right())) - 1))
                << "ink in the space at " << i;
        }
        const std::vector<os::RectF> boxes = block.RangeBoxes(0, text.size());
        ASSERT_FALSE(boxes.empty());
        float right = 0;
        for (const os::RectF& box : boxes)
            right = std::max(right, box.Right());
        EXPECT_LE(RightmostInk(drawn), int(std::ceil(right)) + 1);
    }
}

// Pictures take their owner's size and stand for its text; unknown ones take no room.
TEST(HtmlBlock, PicturesComeFromTheOwner)
{
    struct Owner : os::HtmlPictures {
        os::Bitmap picture { 22, 22 };
        const os::Bitmap* Picture(std::u16string_view src) override { return src == u"/p.gif" ? &picture : nullptr; }
        std::u16string PictureText(std::u16string_view src) override { return src == u"/p.gif" ? u"/하하" : u""; }
    } owner;
    os::Graphics(owner.picture).Clear(0xFF00C000);
    os::HtmlBlock block(Page(u"앞 <img src=\"/p.gif\" align=absmiddle > <img src=\"/x.gif\"> 뒤"), &owner);
    block.Layout(300);
    EXPECT_EQ(U8(block.Text()), "앞 /하하  뒤");
    EXPECT_GE(block.Height(), 22);
    EXPECT_EQ(CountNear(Drawn(block), 0xFF00C000, 0), 22 * 22);
}

std::u16string Document(std::u16string_view body)
{
    return u"<html><head></head><body>" + std::u16string(body) + u"</body></html>";
}

// How deep the elements of written markup (every element closed) nest whose tags start
// with one of the texts.
size_t Nesting(std::u16string_view html, std::initializer_list<std::u16string_view> starts)
{
    size_t depth = 0;
    size_t deepest = 0;
    std::vector<bool> counted;
    for (size_t at = html.find(u'<'); at != std::u16string_view::npos; at = html.find(u'<', at + 1)) {
        if (html.substr(at, 2) == u"</") {
            if (!counted.empty()) {
                depth -= counted.back();
                counted.pop_back();
            }
            continue;
        }
        const size_t end = html.find(u'>', at);
        const std::u16string_view tag = html.substr(at, end - at);
        static constexpr std::u16string_view kVoid[] = { u"<br", u"<img", u"<hr", u"<col " };
        if (std::any_of(std::begin(kVoid), std::end(kVoid), [&](auto v) { return tag.starts_with(v); }))
            continue;
        const bool counts = std::any_of(starts.begin(), starts.end(),
            [&](std::u16string_view s) { return tag.starts_with(s) || tag.find(s) != std::u16string_view::npos; });
        counted.push_back(counts);
        depth += counts;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

// Markup nested past the limit loses the elements that nest too deep as the parser builds
// them, and is written again as the parser built it.
TEST(HtmlBlock, MarkupNestedTooDeepIsFlattenedAsParsed)
{
    struct Case {
        const char* what;
        std::u16string_view html;
        std::u16string_view body; // at a limit of four levels: html, body and two more
    } const cases[] = {
        { "a third level in the body goes", u"<b><i><u>x</u></i></b>", u"<b><i>x</i></b>" },
        { "upper case", u"<B><I><U>x</U></I></B>", u"<b><i>x</i></b>" },
        { "siblings do not nest", u"<b>1</b><i>2</i><u><s>3</s></u>", u"<b>1</b><i>2</i><u><s>3</s></u>" },
        { "void elements never stay open", u"<b><br><img src=a.gif><hr/><i>x</i></b>",
            u"<b><br><img src=\"a.gif\"><hr><i>x</i></b>" },
        { "what the parser closes is closed", u"<p>a<p>b<p>c</p>d", u"<p>a</p><p>b</p><p>c</p>d" },
        { "an end tag the parser ignores closes nothing", u"<div><table></div></table>x", u"<div>x</div>" },
        { "attributes are quoted", u"<b x=a' y=\"&quot;&amp;\"><i>y</i>'>z</b>",
            u"<b x=\"a'\" y=\"&quot;&amp;\"><i>y</i>'&gt;z</b>" },
        { "comments and declarations are text", u"<!-- </b> --><!DOCTYPE html><?x?></ >a < b",
            u"&lt;!--  --&gt;&lt;!DOCTYPE html&gt;&lt;?x?&gt;&lt;/ &gt;a &lt; b" },
        { "elements of other content lose their tags",
            u"<style>b{}</style><script>1</script><svg><b><i><u>x</u></i></b></svg>", u"b{}1<b><i>x</i></b>" },
        { "a tag the markup ends inside is dropped", u"a<b title=\"x>", u"a" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(os::LimitHtmlNesting(c.html, 4, SIZE_MAX)), U8(Document(c.body)));
    }
    // What the chat history makes of a message keeps all it has.
    const std::u16string row
        = u"<html><body><div style=\"padding-left:10px;\"><font face=\"돋움\" color=#000000 "
          u"style=\"font-size:12px;\"> 보세요 <a href=\"http://a.invalid/?b=1&amp;c=2\" "
          u"target=\"_blank\">http://a.invalid/?b=1&amp;c=2</a><br>&lt;끝&gt; "
          u"<img src=\"/ZelvoQuil/Emoticon/a1-haha.gif\" align=absmiddle > </font></div></body></html>";
    EXPECT_EQ(U8(os::LimitHtmlNesting(row)), U8(os::LimitHtmlNesting(row, SIZE_MAX, SIZE_MAX)));

    // A thousand levels, each indenting its text by a pixel: the text is laid out a few
    // levels in, as the limits keep them; and so it is when every level's end tag is one
    // the parser ignores (it closes a table, not the box), however a count of tags reads it.
    for (const std::u16string_view level :
        { u"<div style=\"padding-left:1px\">", u"<div style=\"padding-left:1px\"><table></div></table>" }) {
        SCOPED_TRACE(U8(level));
        std::u16string deep = u"<html><body>";
        for (int i = 0; i < 1000; ++i)
            deep += level;
        deep += u"깊다";
        for (int i = 0; i < 1000; ++i)
            deep += u"</div>";
        os::HtmlBlock indented(deep + u"</body></html>", nullptr);
        indented.Layout(2000);
        EXPECT_EQ(U8(indented.Text()), "깊다");
        const std::vector<os::RectF> boxes = indented.RangeBoxes(0, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_LE(boxes[0].x, float(os::kMaxHtmlTableNesting));
        EXPECT_LE(Nesting(os::LimitHtmlNesting(deep), { u"<" }), os::kMaxHtmlNesting);
    }
}

// Markup keeps the structure the parser gives it, sloppy (end tags left out, as HTML
// allows) or not: the limits count what the parser builds, not the tags.
TEST(HtmlBlock, SloppyAndWellFormedMarkupKeepTheirStructure)
{
    const std::u16string_view sloppy
        = u"<table><tr><td>1<td>2<td>3<td>4<td>5<td>6<td>7</table><table><tr><td>x</td></tr></table>";
    EXPECT_EQ(U8(os::LimitHtmlNesting(sloppy)),
        U8(Document(u"<table><tbody><tr><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td><td>6</td><td>7</td>"
                    u"</tr></tbody></table><table><tbody><tr><td>x</td></tr></tbody></table>")));
    std::u16string tables;
    for (size_t i = 0; i < os::kMaxHtmlTableNesting; ++i)
        tables += u"<table><tr><td>" + std::u16string(1, char16_t(u'a' + i));
    for (size_t i = 0; i < os::kMaxHtmlTableNesting; ++i)
        tables += u"</td></tr></table>";
    std::u16string paragraphs;
    for (int i = 0; i < 300; ++i)
        paragraphs += u"<p>문단 <b>굵게<i>기울여";
    const std::u16string_view cases[] = {
        sloppy,
        tables,
        u"<ul><li>1<li>2<ol><li>a<li>b</ol><li>3</ul><dl><dt>t<dd>d<dt>u<dd>e</dl>",
        u"<table><caption>c<colgroup><col><col><thead><tr><th>h<th>i<tbody><tr><td>1<td>2<tfoot><tr><td>f</table>",
        paragraphs,
    };
    for (const std::u16string_view html : cases) {
        SCOPED_TRACE(U8(html.substr(0, 80)));
        EXPECT_EQ(U8(os::LimitHtmlNesting(html)), U8(os::LimitHtmlNesting(html, SIZE_MAX, SIZE_MAX)));
    }
    EXPECT_EQ(Nesting(os::LimitHtmlNesting(tables), { u"<table" }), os::kMaxHtmlTableNesting);

    os::HtmlBlock block(sloppy, nullptr);
    block.Layout(400);
    EXPECT_EQ(U8(block.Text()), "1234567x");
    const std::vector<os::RectF> six = block.RangeBoxes(5, 6);
    const std::vector<os::RectF> x = block.RangeBoxes(7, 8);
    ASSERT_EQ(six.size(), 1u);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_GT(x[0].y, six[0].y) << "the second table is below the first";
}

// Each level of table layout lays its content out again, so tables nest only a few
// levels: tables, and any element with a style of its own (which may make it a table, a
// row or a cell), count against a budget of their own.
TEST(HtmlBlock, TablesNestOnlyAFewLevels)
{
    struct Case {
        const char* what;
        std::u16string_view html;
        std::u16string_view body; // at a table budget of two
    } const cases[] = {
        { "a third table goes with its parts",
            u"<table><td><table><td><table><tr><td>x</td><td>y</td></tr></table></td></table></td></table>",
            u"<table><tbody><tr><td><table><tbody><tr><td>xy</td></tr></tbody></table></td></tr></tbody></table>" },
        { "tables side by side do not nest", u"<table><td>1</td></table><table><td>2</td></table>",
            u"<table><tbody><tr><td>1</td></tr></tbody></table><table><tbody><tr><td>2</td></tr></tbody></table>" },
        { "a styled element past the budget loses its style",
            u"<div style=\"display:table-cell\"><div STYLE='display:table-cell'><div style=\"color:red\" "
            u"title=t>x</div></div></div>",
            u"<div style=\"display:table-cell\"><div style=\"display:table-cell\"><div title=\"t\">x</div></div>"
            u"</div>" },
        { "a style only in a value or a longer name is none", u"<p title=\"style=x\" data-style=1>x</p>",
            u"<p title=\"style=x\" data-style=\"1\">x</p>" },
        { "other elements cost no budget", u"<b><i><table><td><u>x</u></td></table></i></b>",
            u"<b><i><table><tbody><tr><td><u>x</u></td></tr></tbody></table></i></b>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(os::LimitHtmlNesting(c.html, os::kMaxHtmlNesting, 2)), U8(Document(c.body)));
    }

    // Tables, and boxes styled as tables, sixteen levels deep, some with end tags the
    // parser ignores: well inside the nesting limit, but seconds to days of layout as they
    // stand.
    const std::u16string_view kinds[][2] = {
        { u"<table><td>", u"</td></table>" },
        { u"<table></td><td>", u"" },
        { u"<div style=\"display:table-cell\">", u"</div>" },
        { u"<span style=\"display:inline-table\">", u"</span>" },
    };
    for (const auto& [open, close] : kinds) {
        SCOPED_TRACE(U8(open));
        std::u16string deep = u"<table><td>";
        for (int i = 0; i < 16; ++i)
            deep += open;
        deep += u"깊다";
        for (int i = 0; i < 16; ++i)
            deep += close;
        EXPECT_LE(Nesting(os::LimitHtmlNesting(deep), { u"<table", u"style=" }), os::kMaxHtmlTableNesting);
        os::HtmlBlock block(deep, nullptr);
        block.Layout(400);
        EXPECT_EQ(U8(block.Text()), "깊다");
        EXPECT_GT(block.Height(), 0);
    }
}

// A hundred thousand levels, which would take litehtml tens of gigabytes: laid out like
// a few dozen.
TEST(HtmlBlock, MarkupOfAHundredThousandLevelsIsLaidOutLikeAFewDozen)
{
    std::u16string deep;
    for (int i = 0; i < 100'000; ++i)
        deep += i % 2 ? u"<span>" : u"<b>";
    deep += u"깊다";
    os::HtmlBlock block(Page(deep), nullptr);
    block.Layout(400);
    EXPECT_EQ(U8(block.Text()), "깊다");
    EXPECT_GT(block.Height(), 0);
}

// Each thread lays out with its own litehtml and pango state.
TEST(HtmlBlock, ThreadsLayOutTheirOwnBlocks)
{
    int heights[4] = {};
    std::vector<std::thread> threads;
    for (int& height : heights)
        threads.emplace_back([&height] {
            for (int i = 0; i < 20; ++i) {
                os::HtmlBlock block(Page(std::u16string(40, u'가')), nullptr);
                height = block.Layout(100);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int height : heights)
        EXPECT_EQ(height, heights[0]);
}

} // namespace
