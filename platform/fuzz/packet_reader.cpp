// Unpacks outside bytes as a bare block, as an "ssi3" file and from a file
// descriptor, then runs every read until the payload ends.
#include "platform/packet.h"

#include <algorithm>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void ReadEverything(CSPacketReader& reader)
{
    // The payload's own bytes choose the next read, so every kind meets every layout.
    for (int round = 0; round < 256 && !reader.IsAtEnd(); ++round) {
        char16_t text[8];
        uint8_t bytes[16];
        uint32_t size = 0;
        std::u16string string;
        switch (reader.ReadByte() % 9) {
        case 0: reader.ReadWord(); break;
        case 1: reader.ReadDword(); break;
        case 2: reader.ReadInt64(); break;
        case 3:
            size = sizeof text / sizeof text[0];
            reader.ReadString(text, &size);
            break;
        case 4: reader.ReadString(text, 5u); break;
        case 5: reader.ReadString(string); break;
        case 6:
            size = sizeof bytes;
            reader.ReadBytes(bytes, &size);
            break;
        case 7: {
            size = 0xFFFFFFFF;
            const uint8_t* at = reader.ReadBytes(nullptr, &size);
            volatile uint8_t sink = 0;
            for (uint32_t i = 0; i < size; ++i)
                sink = sink ^ at[i];
            break;
        }
        default: break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSPacketReader reader;
    uint32_t consumed = 0;
    if (reader.Unpack(data, &consumed, 0, size)) {
        if (consumed > size || consumed < 4)
            __builtin_trap();
        // A payload packed again with any flags reads back the same.
        CSPacketWriter writer(reader);
        const uint8_t flags = size > 4 ? data[4] : 0;
        if (writer.Pack(flags & 4, flags & 1, flags & 2, 0)) {
            CSPacketReader again(writer.GetPackedData(), writer.GetPackedSize());
            if (again.GetSize() != reader.GetSize()
                || !std::equal(again.GetData(), again.GetData() + again.GetSize(), reader.GetData()))
                __builtin_trap();
        }
        ReadEverything(reader);
    }

    CSPacketReader file;
    if (UnpackPacketFile(data, size, file))
        ReadEverything(file);

    int fd = memfd_create("packet", MFD_CLOEXEC);
    if (fd >= 0) {
        if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
            lseek(fd, 0, SEEK_SET);
            CSPacketReader fromFile(fd);
            ReadEverything(fromFile);
        }
        close(fd);
    }
    return 0;
}
