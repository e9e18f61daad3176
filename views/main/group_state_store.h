#pragma once

// What the friend list keeps across rebuilds and runs: whether each friend group the user
// has seen is expanded ("ugsi.dat", loaded at start-up and written at shut-down), and the
// friend tree's sort mode.

#include <compare>
#include <cstddef>
#include <cstdint>

// A friend group of one list: words compared in order, each as an unsigned number.
struct CRZGroupStateKey {
    uint32_t serialHigh { 0 }; // high half of the user's own serial
    uint32_t gameCode { 0 }; // owner game key of the list
    uint32_t characterKey { 0 };
    uint32_t groupType { 0 }; // 10 in game, 11 online, 12 offline, 1 default group, 0 category
    uint32_t categoryId { 0 }; // 0 for the status groups and the default group

    auto operator<=>(const CRZGroupStateKey&) const = default;
};

// The version "ugsi.dat" is written with; older files are ignored.
constexpr uint32_t kGroupStateFileVersion = 100;
constexpr char16_t kGroupStateFileName[] = u"ugsi.dat";

// The per-user "ugsi.dat" when it exists, else the one beside the program; a missing,
// damaged or too old file leaves the map empty.
void LoadGroupStates();
// The states from a file's bytes (null: no file), replacing the map's; false when the
// bytes are no group-state file of version 100 or later (the map is then empty).
bool ReadGroupStateFileBytes(const uint8_t* data, size_t size);
// To the per-user "ugsi.dat"; a failed write is ignored.
void SaveGroupStates();
// 1 with the stored flag when the key is known, else 0 (the flag untouched).
int GetGroupExpanded(const CRZGroupStateKey& key, int& expanded);
// Inserts or overwrites; 1.
int SetGroupExpanded(const CRZGroupStateKey& key, int expanded);
// 1 when an entry was removed, else 0.
int EraseGroupState(const CRZGroupStateKey& key);
// Empties the map (for tests, and at exit).
void ClearGroupStates();
// The number of groups known.
size_t GetGroupStateCount();

// The friend tree's sort mode: by online state or by group (the default of every run).
// Used on the main frame's thread.
class CRZFriendSortOption {
public:
    enum Mode : int { kByState = 1, kByGroup = 2 };

    static CRZFriendSortOption& GetInstance();
    virtual ~CRZFriendSortOption() = default;

    int Get() const { return m_mode; }
    // Stores the mode and writes it to the local settings (local int 2), even unchanged.
    void Set(int mode);

private:
    CRZFriendSortOption() = default;

    int m_mode { kByGroup };
};
