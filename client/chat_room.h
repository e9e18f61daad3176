#pragma once

#include "stream/records/chat_room_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <vector>

// One guild chat room of the core, named by the serial key of the event that created it.
// Every request carries that key as its request value. Used only by the thread of the
// window that owns it.
class CRZChatRoom {
public:
    CRZChatRoom() = default;
    virtual ~CRZChatRoom() = default;

    void SetSerialKey(uint32_t key) { m_serialKey = key; }
    uint32_t GetSerialKey() const { return m_serialKey; }

    uint32_t RegisterCallback(uint32_t window, uint32_t message);
    uint32_t Close();
    // Each non-null item is sent and sets its mask bit: the title (bit 1), three words
    // (2, 4, 8), a 64-bit value (0x10) and a short text (0x20).
    uint32_t ChangeRoomInfo(const char16_t* title, const uint32_t* word1, const uint32_t* word2, const uint32_t* word3,
        const uint64_t* value, const char16_t* shortText);
    uint32_t InviteUser(const char16_t* text1, const char16_t* text2);
    uint32_t BanUser(uint32_t serialLow, uint32_t serialHigh);
    // `words` points at ten values, or is null for ten zeros.
    uint32_t SendChatMessage(const uint64_t* words, const CRZChatMessageRecord& message);
    int GetMemberInfo(CRZChatRoomMemberRecord& member);
    // On success the reply replaces the cache and the caller's record.
    int GetRoomInfoEx(CRZChatRoomInfoExRecord& room);
    int GetMemberList(std::vector<CRZChatRoomMemberRecord>& members);

private:
    uint32_t m_serialKey { 0 };
    CRZChatRoomInfoExRecord m_roomInfo;
};
