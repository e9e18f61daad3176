// Packing and unpacking a typical options-sized payload, with zlib's own compress2
// and uncompress on the same bytes as the floor that the packet code adds to.
#include "platform/packet.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

CSPacketWriter MakePayload(size_t records)
{
    CSPacketWriter writer;
    for (size_t i = 0; i < records; ++i) {
        writer.WriteDword(static_cast<uint32_t>(i));
        writer.WriteString(u"친구 목록 항목 friend-list entry");
        writer.WriteInt64(0x0102030405060708ull * i);
        writer.WriteByte(static_cast<uint8_t>(i));
    }
    return writer;
}

void BM_Pack(benchmark::State& state)
{
    const bool compress = state.range(1) != 0;
    CSPacketWriter writer = MakePayload(static_cast<size_t>(state.range(0)));
    PacketPlaceholder stamp = writer.ReserveByte();
    uint32_t round = 0;
    for (auto _ : state) {
        stamp.Set(++round); // drops the current block, so that every round packs
        benchmark::DoNotOptimize(writer.Pack(true, compress, true, 0x1234));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * writer.GetSize());
}

void BM_Unpack(benchmark::State& state)
{
    const bool compress = state.range(1) != 0;
    CSPacketWriter writer = MakePayload(static_cast<size_t>(state.range(0)));
    writer.Pack(true, compress, true, 0x1234);
    CSPacketReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Unpack(writer.GetPackedData(), nullptr, 0, writer.GetPackedSize()));
    state.SetBytesProcessed(int64_t(state.iterations()) * writer.GetSize());
}

void BM_ZlibCompress2(benchmark::State& state)
{
    CSPacketWriter writer = MakePayload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(compressBound(writer.GetSize()));
    for (auto _ : state) {
        uLongf length = out.size();
        benchmark::DoNotOptimize(compress2(out.data(), &length, writer.GetData(), writer.GetSize(), 5));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * writer.GetSize());
}

void BM_ZlibUncompress(benchmark::State& state)
{
    CSPacketWriter writer = MakePayload(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> packed(compressBound(writer.GetSize()));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, writer.GetData(), writer.GetSize(), 5);
    std::vector<uint8_t> out(writer.GetSize());
    for (auto _ : state) {
        uLongf length = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &length, packed.data(), packedSize));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * writer.GetSize());
}

} // namespace

BENCHMARK(BM_Pack)->ArgsProduct({ { 32, 1024 }, { 0, 1 } });
BENCHMARK(BM_Unpack)->ArgsProduct({ { 32, 1024 }, { 0, 1 } });
BENCHMARK(BM_ZlibCompress2)->Arg(32)->Arg(1024);
BENCHMARK(BM_ZlibUncompress)->Arg(32)->Arg(1024);
