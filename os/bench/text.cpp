// The formatter on the program's hot formats (every log line starts with the
// first one) and the encoding conversions on Korean and ASCII text.
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <benchmark/benchmark.h>

namespace {

const std::u16string kKorean = u"안녕하세요, 오늘 저녁에 같이 게임 한 판 어때요? ZelvoQuil 채팅 테스트 문장입니다.";

void BM_FormatLogPrefix(benchmark::State& state)
{
    for (auto _ : state) {
        std::u16string line = os::Format(u"[%02d/%02d %02d:%02d:%02d.%03d] <0x%04x> ", 12, 14, 9, 5, 3, 7, 0xa1b);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatLogPrefix);

void BM_FormatFixedBuffer(benchmark::State& state)
{
    char16_t buffer[260];
    for (auto _ : state) {
        os::FormatTo(buffer, u"ZVL_%u_%u_%016I64X_%08X.log", 1u, 20261214u, 0x1234ABCD5678EF00ull, 0xBEEFu);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_FormatFixedBuffer);

void BM_FormatStringsAndFloat(benchmark::State& state)
{
    for (auto _ : state) {
        std::u16string text = os::Format(u"%s님: %s (%.2f%%) %S", u"김철수", kKorean, 99.5, "ascii narrow");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatStringsAndFloat);

void BM_Utf8RoundTrip(benchmark::State& state)
{
    const std::string utf8 = os::Utf16ToUtf8(kKorean);
    for (auto _ : state) {
        std::u16string wide = os::Utf8ToUtf16(utf8);
        std::string back = os::Utf16ToUtf8(wide);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8RoundTrip);

void BM_AnsiRoundTripKorean(benchmark::State& state)
{
    const std::string ansi = os::Utf16ToAnsi(kKorean);
    for (auto _ : state) {
        std::u16string wide = os::AnsiToUtf16(ansi);
        std::string back = os::Utf16ToAnsi(wide);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ansi.size()));
}
BENCHMARK(BM_AnsiRoundTripKorean);

void BM_AnsiRoundTripAscii(benchmark::State& state)
{
    const std::string ansi = "C:\\Program Files\\Zelvo\\ZelvoQuil\\sound\\login.mp3";
    for (auto _ : state) {
        std::u16string wide = os::AnsiToUtf16(ansi);
        std::string back = os::Utf16ToAnsi(wide);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_AnsiRoundTripAscii);

} // namespace
