#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace os {

// Replaces the file with the bytes: they go to a temporary file beside it, which is
// flushed and then renamed over the old one, so that a reader or a crash sees either
// the old or the new contents, never half of them. The folder must exist.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, unsigned mode = 0600);

// The whole file; false when it cannot be opened or read, or is larger than maxSize.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t maxSize = SIZE_MAX);

} // namespace os
