#pragma once

#include "stream/tests/stream_helpers.h"
#include "testing/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skintest {

// Hex of one little-endian u32.
inline std::string U32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x ", value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF,
        value >> 24 & 0xFF);
    return text;
}

// Hex of a one-letter template string: the count 1 as a one-byte varint (1 << 2), then
// the UTF-16 unit.
inline std::string S(char letter)
{
    char text[16];
    std::snprintf(text, sizeof text, "04 %02x 00 ", static_cast<unsigned>(letter));
    return text;
}

// One element object: descriptor "RI", the version, flag 1, the body length, the body.
inline std::vector<uint8_t> ElementBlock(uint8_t version, const std::string& bodyHex)
{
    const std::vector<uint8_t> body = zqtest::FromHex(bodyHex);
    std::vector<uint8_t> block = zqtest::FromHex("01");
    block.push_back(version);
    block.push_back(0x49);
    block.push_back(0x52);
    const std::vector<uint8_t> length = zqtest::FromHex(U32(static_cast<uint32_t>(body.size())));
    block.insert(block.end(), length.begin(), length.end());
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// The base part of a childless element: type, seven empty strings, width 5, height 6,
// flags 1, z-order 7, no children.
inline std::string BasePart(uint32_t type)
{
    return U32(type) + "00 00 00 00 00 00 00 " + U32(5) + U32(6) + U32(1) + U32(7) + U32(0);
}

} // namespace skintest
