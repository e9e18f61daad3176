#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of ISO 3309 / ITU-T V.42 (reflected 0xEDB88320), continuing from `start`:
// start 0 gives the standard CRC-32. A null data pointer returns start unchanged.
uint32_t Crc32(uint32_t start, const void* data, size_t length);

// CRC-16 with the CCITT polynomial 0x1021, most significant bit first, no inversion,
// continuing from `start` (start 0: the XMODEM variant).
uint16_t Crc16(uint16_t start, const void* data, size_t length);
