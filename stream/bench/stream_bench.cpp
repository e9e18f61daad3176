// Writing and reading a realistic reply: a 1000-element list of small records with
// strings. Reported as bytes per second of payload.
#include "stream/tests/test_records.h"

#include <benchmark/benchmark.h>

namespace {

void WriteGroup(benchmark::State& state)
{
    streamtest::Group group = streamtest::MakeGroup(1000);
    int64_t bytes = 0;
    for (auto _ : state) {
        CRZStreamBuffer stream;
        group.Serialize(stream);
        benchmark::DoNotOptimize(stream.Finalize());
        bytes += stream.GetPayloadLength();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(WriteGroup);

void ReadGroup(benchmark::State& state)
{
    streamtest::Group group = streamtest::MakeGroup(1000);
    CRZStreamBuffer written;
    group.Serialize(written);
    const uint8_t* frame = written.Finalize();
    int64_t bytes = 0;
    for (auto _ : state) {
        CRZStreamBuffer stream;
        stream.Attach(frame, written.GetTotalSize(), 1);
        streamtest::Group read;
        read.Deserialize(stream);
        benchmark::DoNotOptimize(read.m_members.data());
        bytes += written.GetPayloadLength();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadGroup);

} // namespace
