#pragma once

// What the account changed in its world, kept between runs as the portal's servers keep
// it for an account: its name, profile text and disclosure, its configuration values
// (the reception settings), its friend groups and friends with their blocks, memos and
// requests not yet confirmed, its notes with their read and saved state, and the senders
// whose notes it refuses. Friends' own states (online, the game they play) stay the
// world's.
//
// Each world keeps its own file in the stand-in's folder (state_file.h): the built-in
// world "demo-world.state", a world file one named after that file's path. The state
// carries a fingerprint of the world it was made from, so that a world that changed since
// (a world file edited, a newer built-in world) starts from itself again instead of from
// a state that no longer fits it.
#include "core/state_file.h"
#include "core/world.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zqcore {

class RZAccountStateStore {
public:
    // The world whose changes are kept from now on, as it was before any: the built-in
    // world when worldFile is empty, else the world read from that file.
    void Rebase(const RZWorld& base, const std::string& worldFile);
    // Puts the kept changes over the world Rebase was given (the world itself); a state
    // of another world is left unread (Missing).
    RZStateRead Load(RZWorld& world, std::filesystem::path& aside);
    // The frame to keep for the world as it stands (with the world lock held).
    std::vector<uint8_t> Snapshot(const RZWorld& world) const;
    // Writes a snapshot unless it is the one written last (serialise callers); false when
    // the file could not take it.
    [[nodiscard]] bool Write(std::vector<uint8_t> frame);

    const RZStateFile& File() const { return m_file; }

private:
    RZStateFile m_file { "demo-world.state" };
    uint64_t m_fingerprint { 0 };
    std::vector<uint8_t> m_written; // the frame the file holds, as far as we know
};

// Whether an answered request of this code may have changed what RZAccountStateStore or
// a family keeps (RZAnswerFamily::SaveKept).
bool MayChangeKeptState(uint32_t code);

// The text of the box that tells the user, once, that kept files were damaged; each is
// named where it was set aside (an empty path: it could not be moved).
std::u16string DamagedStateNotice(const std::vector<std::filesystem::path>& asides);
// The text of the box that tells the user, once a run, that what he changed could not be
// kept (the file it was to go to).
std::u16string UnsavedStateNotice(const std::filesystem::path& file);

} // namespace zqcore
