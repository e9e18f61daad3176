#pragma once

#include "stream/serializable.h"
#include "stream/value_types.h"

#include <cstdint>
#include <vector>

// The 16-byte key of a user in the older session requests: serial and two words. The
// newer forms carry the 24-byte CRZUserKey instead. Both travel as bare fields.
struct CRZShortUserKey {
    CRZSerial64 m_serial;
    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    bool operator==(const CRZShortUserKey&) const = default;
};

// Bytes of one key on the wire.
template <class Key> inline constexpr uint32_t kRZKeyWireSize = 24;
template <> inline constexpr uint32_t kRZKeyWireSize<CRZShortUserKey> = 16;

inline void RZTransferKey(CRZArchive& ar, CRZShortUserKey& key)
{
    ar.U64(key.m_serial);
    ar.U32(key.m_word1);
    ar.U32(key.m_word2);
}

inline void RZTransferKey(CRZArchive& ar, CRZUserKey& key)
{
    ar.UserKey(key);
}

// u32 count, then each key's bare fields. Reading replaces the list and stops at the last
// whole key the body holds, whatever the count says.
template <class Key> void RZTransferKeyList(CRZArchive& ar, std::vector<Key>& keys)
{
    ar.BareList(keys, kRZKeyWireSize<Key>, [](CRZArchive& a, Key& key) { RZTransferKey(a, key); });
}
