#pragma once

// The files in which the stand-in core keeps, between runs, what the portal's servers and
// the core's own local store would keep: each holds one object of ours in a framed
// stream, behind a header that tells our file from any other and a whole file from a
// damaged one. They live in "core" inside the user's data folder.
#include "stream/serializable.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zqcore {

// ZQ_CORE_STORAGE=memory keeps everything of the stand-in in memory only, as every test
// runs it (testing/test_support.cpp sets it): nothing is read or written.
constexpr const char* kRZCoreStorageSetting = "ZQ_CORE_STORAGE";
bool IsCoreStorageOnDisk();

// The stand-in's folder: "core" in the user's data folder (ZQ_HOME, else XDG).
std::filesystem::path CoreStateFolder();

// The largest state file we write or read: room for a world of hundreds of thousands of
// friends, as a world file may have.
constexpr size_t kMaxRZStateFileBytes = 32 * 1024 * 1024;

enum class RZStateRead {
    Missing, // no file: nothing kept yet
    Read, // the object holds what the file kept
    Damaged, // not a whole file of ours: set aside under another name, the object untouched
};

// One kept file in the stand-in's folder.
class RZStateFile {
public:
    explicit RZStateFile(std::string name)
        : m_name(std::move(name))
    {
    }

    std::filesystem::path Path() const { return CoreStateFolder() / m_name; }

    // The object's frame as the file holds it (without the header): what Write writes
    // and what a caller compares to avoid writing the same bytes again. Empty when the
    // object does not fit in a stream.
    static std::vector<uint8_t> Frame(CRZSerializable& object);

    // Reads the file into the object. A damaged file (not ours, cut, changed, of a
    // format we do not know, or larger than kMaxRZStateFileBytes) is renamed beside
    // itself with ".damaged-<time>" and kept; its new path goes to `aside` (empty when
    // it could not be moved) and a line to the standard error. The temporary files of
    // saves that were killed go first.
    RZStateRead Read(CRZSerializable& object, std::filesystem::path& aside) const;
    // Replaces the file atomically with a frame made by Frame; false, with a line to the
    // standard error, when it is too large or cannot be written.
    [[nodiscard]] bool Write(const std::vector<uint8_t>& frame) const;

private:
    std::string m_name;
};

// A 64-bit FNV-1a hash: the check value of a kept file, and the fingerprint of a world.
uint64_t RZHash64(const void* data, size_t size, uint64_t seed = 0xCBF29CE484222325ull);

} // namespace zqcore
