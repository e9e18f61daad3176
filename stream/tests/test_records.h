#pragma once

// Small records that exercise every transfer form: shared by the tests, the fuzz target
// and the benchmark of the stream core.

#include "stream/serializable.h"

#include <vector>

namespace streamtest {

// 'ui' level 1: s32, u64, u32, byte in a 32-bit member.
class Person : public CRZSerializable {
public:
    Person()
        : CRZSerializable(RZTag('u', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.Text(m_name);
        ar.U64(m_serial);
        ar.U32(m_status);
        ar.U8(m_kind);
    }
    char16_t m_name[32] {};
    CRZSerial64 m_serial;
    uint32_t m_status { 0 };
    uint32_t m_kind { 0 };
};

// 'ui' level 2: a u16 always, and a u32 tail only while it is the most derived level.
class Friend : public Person {
public:
    Friend() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<Person>(*this);
        ar.U16(m_group);
        if (GetVersion() == 2)
            ar.U32(m_since);
    }
    uint16_t m_group { 0 };
    uint32_t m_since { 0 };
};

// 'ui' level 3: carries the level-2 tail member at a place of its own.
class BestFriend : public Friend {
public:
    BestFriend() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<Friend>(*this);
        ar.U32(m_since);
        ar.Text(m_note);
    }
    CRZFixedString<64> m_note;
};

// 'Gr': a fixed-string title, an embedded record, a list, a blob.
class Group : public CRZSerializable {
public:
    Group()
        : CRZSerializable(RZTag('G', 'r'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.U32(m_id);
        ar.Text(m_title);
        ar.Record(m_owner);
        ar.List(m_members);
        ar.Blob(m_data, m_dataLength, sizeof(m_data));
        ar.U32(m_tail);
    }
    uint32_t m_id { 0 };
    CRZFixedString<32> m_title;
    Person m_owner;
    std::vector<Friend> m_members;
    uint8_t m_data[16] {};
    uint32_t m_dataLength { 0 };
    uint32_t m_tail { 0 };
};

// A group of `members` friends with short names, as a realistic reply.
inline Group MakeGroup(size_t members)
{
    Group group;
    group.m_id = 77;
    group.m_title = u"어린이 길드";
    RZCopyWide(group.m_owner.m_name, u"owner");
    group.m_owner.m_serial = CRZSerial64(1, 2);
    for (size_t i = 0; i < members; ++i) {
        Friend f;
        RZCopyWide(f.m_name, i % 2 ? u"friend-odd" : u"친구");
        f.m_serial = CRZSerial64::FromValue(0x100000000ull + i);
        f.m_status = 10 + static_cast<uint32_t>(i % 4);
        f.m_kind = 1;
        f.m_group = static_cast<uint16_t>(i);
        f.m_since = 2020;
        group.m_members.push_back(f);
    }
    const uint8_t data[] = { 1, 2, 3, 4, 5 };
    std::memcpy(group.m_data, data, sizeof data);
    group.m_dataLength = sizeof data;
    group.m_tail = 0xFEEDu;
    return group;
}

} // namespace streamtest
