// Attaches arbitrary bytes (as given, and wrapped in a valid frame) and runs every read
// form over them: plain reads, object blocks with bounded reads, and records with
// levels, embedded records, lists and blobs.
#include "stream/object_block.h"
#include "stream/tests/stream_helpers.h"
#include "stream/tests/test_records.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadEverything(CRZStreamBuffer& stream, const uint8_t* plan, size_t planSize)
{
    CRZStreamReader reader(&stream);
    char16_t text[8];
    uint8_t blob[8];
    char narrow[8];
    // The plan bytes choose the next read until the stream stops moving.
    for (size_t step = 0; step < planSize * 2 + 8; ++step) {
        const uint8_t op = plan[step % planSize];
        const uint32_t before = stream.GetCursor();
        switch (op % 12) {
        case 0: reader.ReadVarUInt(); break;
        case 1: reader.ReadU8(); break;
        case 2: reader.ReadU16(); break;
        case 3: reader.ReadU32(); break;
        case 4: reader.ReadU64(); break;
        case 5:
            if (op & 0x20)
                reader.ReadAString(narrow, op % 9);
            else
                reader.ReadWString(text, op % 9);
            break;
        case 6:
            if (op & 0x20)
                reader.ReadAString();
            else
                reader.ReadString();
            break;
        case 7: reader.ReadBlob(blob, op % 9); break;
        case 8: {
            const uint16_t tags[] = { RZTag('u', 'i'), RZTag('G', 'r'), RZTag('c', 'i') };
            CRZObjectReader block(&stream, tags[op % 3]);
            block.ReadWString(text, 8);
            block.ReadWString();
            block.ReadBlob(blob, 8);
            block.ReadU64();
            block.NextBlockFits();
            break;
        }
        case 9: {
            streamtest::BestFriend best;
            best.SetFlag(op & 0x10 ? 2 : 1);
            best.Deserialize(stream);
            break;
        }
        case 10: {
            streamtest::Group group;
            group.Deserialize(stream);
            break;
        }
        default: {
            streamtest::Person person;
            person.CopyFrom(streamtest::Group());
            stream.Rewind();
            break;
        }
        }
        if (stream.GetCursor() == before && op % 12 != 11 && step > planSize)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The bytes as a received frame: checked against the size given, read in place and
    // as a copy.
    for (int borrow : { 1, 0 }) {
        CRZStreamBuffer stream;
        if (stream.Attach(data, size, borrow))
            ReadEverything(stream, data, size);
    }
    // The bytes as a payload inside a valid frame.
    const std::vector<uint8_t> frame = streamtest::Frame(std::vector<uint8_t>(data, data + size));
    CRZStreamBuffer stream;
    if (stream.Attach(frame.data(), frame.size(), 1))
        ReadEverything(stream, data, size);
    return 0;
}
