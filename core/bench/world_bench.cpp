// Reading world files of many friends: the time grows with the text, never with the
// square of the friends.
#include "core/bench/large_world.h"
#include "core/world.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParseLargeWorld(benchmark::State& state)
{
    const std::string text = LargeRZWorldText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        RZWorld world;
        std::string error;
        if (!ParseRZWorld(text, world, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(world.m_friends.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeWorld)->Arg(1'000)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

} // namespace
