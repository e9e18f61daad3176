// A multi-line edit holding 10,000 lines: typing at the end and paging down, each
// followed by the repaint it asks for, stay well under a millisecond.
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/input.h"
#include "skin/controls/multi_edit_ctrl.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 10000;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

std::u16string TenThousandLines()
{
    std::u16string text;
    for (int i = 0; i < kLines; ++i) {
        if (i)
            text += u'\n';
        text += i % 3 ? u"The quick brown fox jumps over the lazy dog " : u"다람쥐 헌 쳇바퀴에 타고파 ";
        text += std::u16string(1, char16_t(u'0' + i % 10));
    }
    return text;
}

// A focused edit of the size of a note box, its text laid out and drawn once.
struct Box {
    Box()
    {
        edit.CreateAt(0, 0, kWidth, kHeight);
        edit.SetFlag(kSkinVisible, SkinFlagState::Set);
        edit.SetFont(os::Font(u"돋움", 12));
        edit.OnFocusChanged(nullptr, &edit);
        edit.SetText(TenThousandLines());
    }
    void Draw() { edit.Draw(graphics, {}, {}, {}); }

    CSkinMultiEditCtrl edit;
    os::Bitmap surface { kWidth, kHeight };
    os::Graphics graphics { surface };
};

void BM_OpenTenThousandLines(benchmark::State& state)
{
    const std::u16string text = TenThousandLines();
    Box box;
    for (auto _ : state) {
        box.edit.SetText(u"");
        box.edit.SetText(text);
        box.edit.SetCaret(static_cast<int32_t>(text.size()));
        box.Draw();
    }
}
BENCHMARK(BM_OpenTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_TypeAtTheEnd(benchmark::State& state)
{
    Box box;
    box.edit.SetCaret(static_cast<int32_t>(box.edit.GetText().size()));
    box.Draw();
    for (auto _ : state) {
        box.edit.OnChar(u'x');
        box.Draw();
        state.PauseTiming();
        box.edit.OnChar(os::kVkBack);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state)
{
    Box box;
    box.edit.SetCaret(0);
    box.Draw();
    const int32_t end = static_cast<int32_t>(box.edit.GetText().size());
    for (auto _ : state) {
        box.edit.OnKeyDown(os::kVkNext, 1, 0, 0, 0);
        box.Draw();
        if (box.edit.GetCaret() == end) {
            state.PauseTiming();
            box.edit.SetCaret(0);
            box.Draw();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

} // namespace
