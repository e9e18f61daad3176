#include "views/main/group_state_store.h"

#include "os/base/atomic_file.h"
#include "os/base/thread_annotations.h"
#include "os/text/encoding.h"
#include "platform/app_util.h"
#include "platform/packet.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"

#include <filesystem>
#include <map>
#include <vector>

namespace {

// Five key words and the flag byte.
constexpr uint32_t kEntryBytes = 21;
// The largest file read: a packet block's 24-bit length with the file's own header.
constexpr size_t kGroupStateFileLimit = 8 + 4 + size_t { PacketHeader::kMaxLength };

struct GroupStateMap {
    os::Mutex lock;
    std::map<CRZGroupStateKey, int> entries GUARDED_BY(lock);
};

GroupStateMap& Map()
{
    static GroupStateMap map;
    return map;
}

} // namespace

void LoadGroupStates()
{
    std::u16string path = GetUserDataPath(kGroupStateFileName);
    std::error_code error;
    if (!std::filesystem::exists(os::Utf16ToUtf8(path), error))
        path = GetModulePath(nullptr, kGroupStateFileName);
    std::vector<uint8_t> bytes;
    const bool read = os::ReadWholeFile(os::Utf16ToUtf8(path), bytes, kGroupStateFileLimit);
    ReadGroupStateFileBytes(read ? bytes.data() : nullptr, bytes.size());
}

bool ReadGroupStateFileBytes(const uint8_t* data, size_t size)
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    map.entries.clear();
    CSPacketReader reader;
    if (!data || !UnpackPacketFile(data, size, reader))
        return false;
    if (reader.ReadDword() < kGroupStateFileVersion)
        return false;
    const uint32_t count = reader.ReadDword();
    for (uint32_t i = 0; i < count && reader.GetSize() - reader.GetPosition() >= kEntryBytes; ++i) {
        CRZGroupStateKey key;
        key.serialHigh = reader.ReadDword();
        key.gameCode = reader.ReadDword();
        key.characterKey = reader.ReadDword();
        key.groupType = reader.ReadDword();
        key.categoryId = reader.ReadDword();
        map.entries[key] = reader.ReadByte();
    }
    return true;
}

void SaveGroupStates()
{
    GroupStateMap& map = Map();
    CSPacketWriter writer;
    {
        os::MutexLock hold(map.lock);
        writer.WriteDword(kGroupStateFileVersion);
        writer.WriteDword(static_cast<uint32_t>(map.entries.size()));
        for (const auto& [key, expanded] : map.entries) {
            writer.WriteDword(key.serialHigh);
            writer.WriteDword(key.gameCode);
            writer.WriteDword(key.characterKey);
            writer.WriteDword(key.groupType);
            writer.WriteDword(key.categoryId);
            writer.WriteByte(static_cast<uint8_t>(expanded));
        }
    }
    // The file is written with the lock released.
    if (writer.Pack(true, true, true, 0))
        SavePacketFile(GetUserDataPath(kGroupStateFileName), writer);
}

int GetGroupExpanded(const CRZGroupStateKey& key, int& expanded)
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    const auto found = map.entries.find(key);
    if (found == map.entries.end())
        return 0;
    expanded = found->second;
    return 1;
}

int SetGroupExpanded(const CRZGroupStateKey& key, int expanded)
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    map.entries[key] = expanded;
    return 1;
}

int EraseGroupState(const CRZGroupStateKey& key)
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    return map.entries.erase(key) != 0 ? 1 : 0;
}

void ClearGroupStates()
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    map.entries.clear();
}

size_t GetGroupStateCount()
{
    GroupStateMap& map = Map();
    os::MutexLock hold(map.lock);
    return map.entries.size();
}

CRZFriendSortOption& CRZFriendSortOption::GetInstance()
{
    // Lives to the process's end: the main frame's thread may still read it during exit.
    static CRZFriendSortOption* option = new CRZFriendSortOption();
    return *option;
}

void CRZFriendSortOption::Set(int mode)
{
    m_mode = mode;
    SetLocalInt(kLocalIntSortMode, mode);
}
