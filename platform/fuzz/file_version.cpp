// The file-version reader over arbitrary bytes standing for a file.
#include "platform/system_info.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadElfFileVersion([&](uint64_t offset, size_t count, void* dest) {
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(dest, data + offset, count);
        return true;
    });
    return 0;
}
