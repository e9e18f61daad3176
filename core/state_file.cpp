// The stand-in's kept files:
//
//   8 bytes "ZQCORE01" | u64 FNV-1a hash of the frame | frame (stream_buffer.h) holding one object
//
// The hash covers every byte of the frame, so a file cut short or changed anywhere reads
// as damaged rather than as a smaller state.
#include "core/state_file.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/paths.h"
#include "stream/stream_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace zqcore {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = { 'Z', 'Q', 'C', 'O', 'R', 'E', '0', '1' };
constexpr size_t kHeaderBytes = sizeof kMagic + 8;

void Log(const std::string& line)
{
    std::fprintf(stderr, "messenger core: %s\n", line.c_str());
}

// "<name>.damaged-20250131-235959" beside the file, in local time; a number follows when
// that name is taken.
fs::path AsideName(const fs::path& path)
{
    const os::CalendarTime t = os::LocalTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    const std::string base = path.string() + ".damaged-" + stamp;
    fs::path aside = base;
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)) && n < 100; ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

bool IsWhole(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kHeaderBytes + kRZStreamFrameExtra || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    uint64_t stored = 0;
    for (int i = 7; i >= 0; --i)
        stored = stored << 8 | bytes[sizeof kMagic + i];
    return stored == RZHash64(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
}

} // namespace

bool IsCoreStorageOnDisk()
{
    const char* value = std::getenv(kRZCoreStorageSetting);
    return !(value && std::string_view(value) == "memory");
}

fs::path CoreStateFolder()
{
    return os::UserFolderPath(os::UserFolder::Data) / "core";
}

uint64_t RZHash64(const void* data, size_t size, uint64_t seed)
{
    uint64_t hash = seed;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::vector<uint8_t> RZStateFile::Frame(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    if (!frame || stream.HasFailed())
        return {};
    return std::vector<uint8_t>(frame, frame + stream.GetTotalSize());
}

RZStateRead RZStateFile::Read(CRZSerializable& object, fs::path& aside) const
{
    aside.clear();
    const fs::path path = Path();
    // Read once a run, at its start: what a save that was killed left goes.
    os::RemoveAtomicLeftovers(path);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return RZStateRead::Missing;
    std::vector<uint8_t> bytes;
    if (os::ReadWholeFile(path, bytes, kHeaderBytes + kMaxRZStateFileBytes) && IsWhole(bytes)) {
        CRZStreamBuffer stream;
        if (stream.Attach(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes, 1)
            && stream.GetTotalSize() == bytes.size() - kHeaderBytes && object.Deserialize(stream))
            return RZStateRead::Read;
    }
    const fs::path moved = AsideName(path);
    fs::rename(path, moved, error);
    if (!error)
        aside = moved;
    Log(path.string() + " is damaged; "
        + (error ? "it could not be moved aside (" + error.message() + ")" : "kept as " + moved.string())
        + "; starting without it");
    return RZStateRead::Damaged;
}

bool RZStateFile::Write(const std::vector<uint8_t>& frame) const
{
    const fs::path path = Path();
    if (frame.empty() || frame.size() > kMaxRZStateFileBytes) {
        Log(path.string() + " not written: the state is larger than " + std::to_string(kMaxRZStateFileBytes)
            + " bytes");
        return false;
    }
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    const uint64_t hash = RZHash64(frame.data(), frame.size());
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(hash >> (8 * i)));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // The folders are the user's alone, as the data folder is.
    std::error_code error;
    if (!os::EnsureUserFolder(os::UserFolder::Data).empty() && fs::create_directory(path.parent_path(), error))
        fs::permissions(path.parent_path(), fs::perms::owner_all, error);
    if (!os::WriteFileAtomically(path, bytes.data(), bytes.size())) {
        Log(path.string() + " could not be written");
        return false;
    }
    return true;
}

} // namespace zqcore
