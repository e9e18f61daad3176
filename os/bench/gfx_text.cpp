// Measuring and drawing the names of a friend list: 1,000 short Korean and Latin names.
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Names()
{
    static const char16_t* const family[] = { u"김", u"이", u"박", u"최", u"정" };
    static const char16_t* const given[] = { u"민준", u"서연", u"지호", u"하은", u"도윤", u"수아" };
    static const char16_t* const latin[] = { u"Player", u"zelvo_fan", u"Night Owl", u"Kim J.", u"ace99" };
    std::vector<std::u16string> names;
    for (int i = 0; i < 1000; ++i) {
        std::u16string name = i % 2 ? std::u16string(family[i % 5]) + given[i % 6] : std::u16string(latin[i % 5]);
        name += u" (" + std::u16string(1, char16_t(u'0' + i % 10)) + u")";
        names.push_back(name);
    }
    return names;
}

void BM_MeasureNames(benchmark::State& state)
{
    const auto names = Names();
    const os::Font font(u"돋움", 11);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap;
    for (auto _ : state)
        for (const auto& name : names)
            benchmark::DoNotOptimize(os::MeasureString(name, font, { 0, 0, 200, 20 }, format));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_MeasureNames)->Unit(benchmark::kMillisecond);

void BM_DrawNames(benchmark::State& state)
{
    const auto names = Names();
    const os::Font font(u"돋움", 11);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap;
    format.trimming = os::StringTrimming::EllipsisCharacter;
    os::Bitmap target(220, 20 * 50);
    os::Graphics graphics(target);
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i)
            graphics.DrawString(names[i], font, { 5, float(20 * (i % 50)), 200, 20 }, format, os::Brush(0xFF595959));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_DrawNames)->Unit(benchmark::kMillisecond);

} // namespace
