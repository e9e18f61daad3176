// Writing and reading the stream: a realistic reply (a group of small friend records with
// strings), and groups of 100 to 100,000 friends written by our writer beside the same
// group serialised as a protobuf message. The time per friend ("per_record") should stay
// flat as the group grows: the writer's cost is linear in the bytes it writes.
#include "stream/tests/test_records.h"

#include "os/text/encoding.h"

#include "stream/bench/group.pb.h"

#include <benchmark/benchmark.h>

#include <string>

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

void SetPerRecord(benchmark::State& state, int64_t records, int64_t bytes)
{
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(state.iterations() * records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A group of 100 to 100,000 friends, written into a fresh stream and framed.
void WriteFriends(benchmark::State& state)
{
    const int64_t records = state.range(0);
    streamtest::Group group = streamtest::MakeGroup(static_cast<size_t>(records));
    int64_t bytes = 0;
    for (auto _ : state) {
        CRZStreamBuffer stream;
        group.Serialize(stream);
        benchmark::DoNotOptimize(stream.Finalize());
        bytes += stream.GetTotalSize();
    }
    SetPerRecord(state, records, bytes);
}
BENCHMARK(WriteFriends)->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void SetPerson(zqbench::Person& person, const streamtest::Person& from)
{
    person.set_name(os::Utf16ToUtf8(from.m_name));
    person.set_serial(from.m_serial.GetValue());
    person.set_status(from.m_status);
    person.set_kind(from.m_kind);
}

// The peer: the same group as a protobuf message, serialised into a fresh string.
void ProtobufFriends(benchmark::State& state)
{
    const int64_t records = state.range(0);
    const streamtest::Group source = streamtest::MakeGroup(static_cast<size_t>(records));
    zqbench::Group group;
    group.set_id(source.m_id);
    group.set_title(os::Utf16ToUtf8(source.m_title.Get()));
    SetPerson(*group.mutable_owner(), source.m_owner);
    for (const streamtest::Friend& from : source.m_members) {
        zqbench::Friend* member = group.add_members();
        SetPerson(*member->mutable_person(), from);
        member->set_group(from.m_group);
        member->set_since(from.m_since);
    }
    group.set_data(source.m_data, source.m_dataLength);
    group.set_tail(source.m_tail);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        group.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
        bytes += static_cast<int64_t>(out.size());
    }
    SetPerRecord(state, records, bytes);
}
BENCHMARK(ProtobufFriends)->Arg(100)->Arg(1'000)->Arg(10'000)->Arg(100'000);

} // namespace
