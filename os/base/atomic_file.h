#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace os {

// Replaces the file with the bytes: they go to a temporary file beside it, which is
// flushed and then renamed over the old one, so that a reader or a crash sees either
// the old or the new contents, never half of them. The folder must exist.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, unsigned mode = 0600);

// The same in pieces, for contents too large to gather first: Open makes the temporary
// file, Write adds to it, and Commit replaces the file and syncs its folder. A writer
// that goes without Commit, or whose Write failed, removes its temporary file and leaves
// the old one. A writer that was killed leaves its temporary file behind: Open removes
// those of the same path first (see RemoveAtomicLeftovers).
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    [[nodiscard]] bool Open(const std::filesystem::path& path, unsigned mode = 0600);
    [[nodiscard]] bool Write(const void* data, size_t size);
    [[nodiscard]] bool Commit();

private:
    void Discard();

    std::filesystem::path m_path;
    std::string m_temp;
    int m_fd { -1 };
    bool m_ok { false };
};

// Removes the temporary files that writers of the path left when they were killed: in the
// path's own folder, those named as a writer names them ("<name>.XXXXXX", six letters or
// digits), regular files of this user that no live writer holds. Links are neither
// followed nor removed. A program calls it at its start for the files it keeps.
void RemoveAtomicLeftovers(const std::filesystem::path& path);

// Whether a symbolic link in the last component of a path is followed.
enum class FinalLink { Follow, Refuse };

// A descriptor open for reading (close-on-exec, the caller closes it) when the path names
// a regular file of at most maxSize bytes; -1 otherwise. Opening never waits: a named
// pipe, a device or a socket put where a file belongs is refused instead of blocking.
[[nodiscard]] int OpenRegularFile(
    const std::filesystem::path& path, uint64_t maxSize = UINT64_MAX, FinalLink link = FinalLink::Follow);

// Appends the bytes whole or not at all to the regular file at the path, made with the
// mode when it is missing: a write cut short is taken back. A symbolic link in the last
// component is never followed, and opening never waits: a named pipe, a device or a
// socket put where the file belongs is refused.
[[nodiscard]] bool AppendToRegularFile(
    const std::filesystem::path& path, const void* data, size_t size, unsigned mode = 0600);

// The whole file; false when it is not a regular file, cannot be read, or is larger
// than maxSize.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, size_t maxSize = SIZE_MAX);

} // namespace os
