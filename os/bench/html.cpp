// Laying out HTML blocks (os/html): a chat row as the history makes it, and the worst
// markup of up to 64 KB we know of, each from its markup to its height. Every one should
// take well under a second.
#include "os/html/html_block.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr size_t kMaxMarkup = 64 * 1024;

// The words of a long message: Latin words of their own and Hangul syllables, each
// different, so that no measured word is found again.
std::u16string Words(size_t count)
{
    std::u16string text;
    for (size_t i = 0; i < count; ++i) {
        if (i % 2)
            text += char16_t(u'가' + i % 11172);
        else
            text += u"w" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26 % 26));
        text += u' ';
    }
    return text;
}

void LayOut(benchmark::State& state, const std::u16string& html)
{
    if (html.size() > kMaxMarkup) {
        state.SkipWithError("the markup is larger than 64 KB");
        return;
    }
    for (auto _ : state) {
        os::HtmlBlock block(html, nullptr);
        benchmark::DoNotOptimize(block.Layout(400));
    }
    state.counters["units"] = double(html.size());
}

void BM_ChatRow(benchmark::State& state)
{
    LayOut(state,
        u"<html><body><div style=\"padding-left:10px;\"><font face=\"돋움\" color=#000000 "
        u"style=\"font-size:12px;\"> 오늘 저녁에 같이 게임 한 판 어때요? <a href=\"http://a.invalid/\">"
        u"http://a.invalid/</a> </font></div></body></html>");
}
BENCHMARK(BM_ChatRow)->Unit(benchmark::kMillisecond);

// Tables nested `levels` deep (the limit is the worst), with the words in the innermost.
void BM_NestedTables(benchmark::State& state)
{
    const auto levels = static_cast<size_t>(state.range(0));
    std::u16string html;
    for (size_t i = 0; i < levels; ++i)
        html += u"<table><tr><td>";
    html += Words(static_cast<size_t>(state.range(1)));
    for (size_t i = 0; i < levels; ++i)
        html += u"</td></tr></table>";
    LayOut(state, html);
}
BENCHMARK(BM_NestedTables)
    ->Args({ 1, 16000 }) // as many different words as 64 KB holds
    ->Args({ 4, 3000 })
    ->Args({ int64_t(os::kMaxHtmlTableNesting), 300 })
    ->Args({ int64_t(os::kMaxHtmlTableNesting), 3000 })
    ->Args({ 32, 3000 })
    ->Unit(benchmark::kMillisecond);

// The same with a cell of words beside each level's table, so that every level has
// content of its own to lay out again.
void BM_NestedTablesWordsAtEveryLevel(benchmark::State& state)
{
    const size_t levels = os::kMaxHtmlTableNesting;
    const std::u16string words = Words(static_cast<size_t>(state.range(0)) / levels);
    std::u16string html;
    for (size_t i = 0; i < levels; ++i)
        html += u"<table><tr><td>" + words + u"</td><td>";
    for (size_t i = 0; i < levels; ++i)
        html += u"</td></tr></table>";
    LayOut(state, html);
}
BENCHMARK(BM_NestedTablesWordsAtEveryLevel)->Arg(3000)->Unit(benchmark::kMillisecond);

// End tags the parser ignores ("</td>" inside a nested table) that a count of tags would
// take as closing: tables nine deep, and more.
void BM_IgnoredEndTags(benchmark::State& state)
{
    std::u16string html = u"<table><td>";
    for (int64_t i = 0; i < state.range(0); ++i)
        html += u"<table></td><td>";
    html += Words(static_cast<size_t>(state.range(1)));
    LayOut(state, html);
}
BENCHMARK(BM_IgnoredEndTags)->Args({ 9, 10 })->Args({ 9, 300 })->Args({ 400, 3000 })->Unit(benchmark::kMillisecond);

// Markup made to be deep (or large), repeated up to 64 KB.
void BM_DeepMarkup(benchmark::State& state, const char16_t* repeated)
{
    std::u16string html;
    while (html.size() + std::char_traits<char16_t>::length(repeated) + 8 <= kMaxMarkup)
        html += repeated;
    html += u"깊다";
    LayOut(state, html);
}
BENCHMARK_CAPTURE(BM_DeepMarkup, inline, u"<b>")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepMarkup, blocks, u"<div>")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepMarkup, styled, u"<div style=\"display:table-cell\">")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeepMarkup, tables, u"<table><tr><td>x")->Unit(benchmark::kMillisecond);
// Blocks left open inside tables whose end tags close the tables but not them.
BENCHMARK_CAPTURE(BM_DeepMarkup, misnested, u"<div><table></div></table>")->Unit(benchmark::kMillisecond);
// Formatting that the parser opens again in every paragraph: many elements, few tags.
BENCHMARK_CAPTURE(BM_DeepMarkup, reopened, u"<p><b><i><u>x</p>")->Unit(benchmark::kMillisecond);
// As many elements as 64 KB can hold, side by side.
BENCHMARK_CAPTURE(BM_DeepMarkup, flat, u"<b>x</b>")->Unit(benchmark::kMillisecond);

} // namespace
