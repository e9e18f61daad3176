#include "stream/records/chat_room_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace streamtest;

namespace {

// Words 1 to 8 as 1 to 8, the 3b (memory) word 0x3B, texts "s", "L" and "p", the room
// value 0x0000000A0000000B.
template <class Room> void FillCommon(Room& room)
{
    room.m_roomWord1 = 1;
    room.m_roomWord3 = 3;
    RZCopyWide(room.m_roomName, u"s");
    RZCopyWide(room.m_longText, u"L");
    room.m_roomWord4 = 4;
    room.m_roomWord5 = 5;
    room.m_roomWord6 = 6;
    RZCopyWide(room.m_password, u"p");
    room.m_roomValue = 0x0000000A0000000Bull;
    room.m_state = 7;
    room.m_roomWord8 = 8;
}

CRZChatRoomInfoRecord SampleFixedRoom()
{
    CRZChatRoomInfoRecord room;
    FillCommon(room);
    room.m_roomSerialLow = 2;
    room.m_memoryWord = 0x3B;
    const char16_t* texts[] = { u"1", u"2", u"3", u"4", u"5" };
    for (int i = 0; i < CRZChatRoomInfoRecord::kRoomTexts; ++i)
        RZCopyWide(room.m_roomTexts[i], texts[i]);
    return room;
}

std::vector<std::u16string> RoomTexts(const CRZChatRoomInfoRecord& room)
{
    std::vector<std::u16string> texts;
    for (const auto& text : room.m_roomTexts)
        texts.emplace_back(text);
    return texts;
}

TEST(ChatRoomRecords, DefaultsWriteTheirFieldsAsLaidOut)
{
    CRZChatRoomEntryRecord entry;
    EXPECT_EQ(WrittenHex(entry), Hex("01 01 65 6D 02 00 00 00  00 00"));
    CRZChatRoomInfoRecord room;
    EXPECT_EQ(WrittenHex(room),
        Hex("01 01 69 72 30 00 00 00"
            "00 00 00 00  00 00 00 00  00 00 00 00" // words 1 to 3
            "00  00" // short text 1, long text
            "00 00 00 00  00 00 00 00  00 00 00 00" // words 4 to 6
            "00  00 00 00 00 00 00 00 00" // password, room value
            "00 00 00 00  00 00 00 00" // words 7, 8
            "00 00 00 00 00")); // room texts 1 to 5
    CRZChatRoomMemberListRecord members;
    EXPECT_EQ(WrittenHex(members), Hex("01 01 61 6D 04 00 00 00  00 00 00 00"));
    CRZChatRoomInfoExRecord ex;
    EXPECT_EQ(WrittenHex(ex),
        Hex("01 01 65 72 37 00 00 00"
            "00 00 00 00  00 00 00 00 00 00 00 00" // word 1, serial
            "00 00 00 00  00 00 00 00  00 00" // words 3, 3b, short text 1, long text
            "00 00 00 00  00 00 00 00  00 00 00 00  00" // words 4 to 6, password
            "00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00" // room value, words 7, 8
            "00 00 00 00")); // no entries
}

TEST(ChatRoomRecords, FixedRoomTravelsWordsSevenAndEightBeforeItsTexts)
{
    CRZChatRoomInfoRecord room = SampleFixedRoom();
    const std::string golden = Hex("01 01 69 72 40 00 00 00"
                                   "01 00 00 00  02 00 00 00  03 00 00 00"
                                   "04 73 00  04 4C 00"
                                   "04 00 00 00  05 00 00 00  06 00 00 00"
                                   "04 70 00  0B 00 00 00 0A 00 00 00"
                                   "07 00 00 00  08 00 00 00"
                                   "04 31 00  04 32 00  04 33 00  04 34 00  04 35 00");
    EXPECT_EQ(WrittenHex(room), golden);

    const CRZChatRoomInfoRecord copy = RoundTrip(room);
    EXPECT_EQ(copy.m_state, 7u);
    EXPECT_EQ(copy.m_roomWord8, 8u);
    EXPECT_EQ(RoomTexts(copy), RoomTexts(room));
    EXPECT_EQ(copy.m_roomValue, room.m_roomValue);
    EXPECT_EQ(copy.m_memoryWord, 0u); // never travels...
    CRZChatRoomInfoRecord assigned;
    assigned = room;
    EXPECT_EQ(assigned.m_memoryWord, 0x3Bu); // ...but is copied
    EXPECT_EQ(WrittenHex(assigned), golden);
}

TEST(ChatRoomRecords, ExtendedRoomTravelsItsEntriesLast)
{
    CRZChatRoomInfoExRecord room;
    FillCommon(room);
    room.m_roomSerial = CRZSerial64(0x80000002, 0x90000001);
    room.m_gameCode = 0x3B;
    room.m_entries.emplace_back(3, u"x");
    EXPECT_EQ(WrittenHex(room),
        Hex("01 01 65 72 49 00 00 00"
            "01 00 00 00  01 00 00 90 02 00 00 80  03 00 00 00  3B 00 00 00"
            "04 73 00  04 4C 00"
            "04 00 00 00  05 00 00 00  06 00 00 00"
            "04 70 00  0B 00 00 00 0A 00 00 00"
            "07 00 00 00  08 00 00 00"
            "01 00 00 00  01 01 65 6D 04 00 00 00 03 04 78 00"));

    room.m_entries.emplace_back(200, u"되돌이");
    const CRZChatRoomInfoExRecord copy = RoundTrip(room);
    EXPECT_EQ(copy.m_roomSerial, room.m_roomSerial);
    ASSERT_EQ(copy.m_entries.size(), 2u);
    EXPECT_EQ(copy.m_entries[1].m_kind, 200);
    EXPECT_EQ(std::u16string(copy.m_entries[1].m_text), u"되돌이");
}

TEST(ChatRoomRecords, EntryListStopsWhereTheEntriesEnd)
{
    const std::string entryX = "01 01 65 6D 04 00 00 00 03 04 78 00";
    const std::string head = "00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00  00 00"
                             "00 00 00 00  00 00 00 00  00 00 00 00  00"
                             "00 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00";
    struct Case {
        const char* name;
        std::string entries; // count and blocks
        size_t expected;
    };
    const Case cases[] = {
        { "count above the blocks present", "03 00 00 00" + entryX, 1 },
        { "a block of another tag", "02 00 00 00" + entryX + "01 01 69 72 00 00 00 00", 1 },
        { "a huge count", "FF FF FF FF" + entryX + entryX, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> body = zqtest::FromHex(head + c.entries);
        std::vector<uint8_t> block = zqtest::FromHex("01 01 65 72 00 00 00 00");
        RZStore32(block.data() + 4, static_cast<uint32_t>(body.size()));
        block.insert(block.end(), body.begin(), body.end());
        CRZChatRoomInfoExRecord room;
        room.m_entries.resize(7); // old entries are replaced
        EXPECT_EQ(ReadHex(room, zqtest::ToHex(block)), 1);
        ASSERT_EQ(room.m_entries.size(), c.expected);
        EXPECT_EQ(std::u16string(room.m_entries[0].m_text), u"x");
    }
}

TEST(ChatRoomRecords, FixedRoomFromExtendedTakesEntriesOfKindsOneToFive)
{
    using Texts = std::vector<std::u16string>;
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, const char16_t*>> entries;
        Texts expected; // starting from a room holding "o1" to "o5"
    };
    const Case cases[] = {
        { "later entry of a kind wins, others skipped", { { 3, u"first" }, { 9, u"nine" }, { 3, u"third" } },
            { u"o1", u"o2", u"third", u"o4", u"o5" } },
        { "kinds outside 1 to 5", { { 0, u"zero" }, { 6, u"six" }, { 255, u"max" } },
            { u"o1", u"o2", u"o3", u"o4", u"o5" } },
        { "every kind, empty text included", { { 5, u"e" }, { 4, u"" }, { 1, u"a" }, { 2, u"b" }, { 3, u"c" } },
            { u"a", u"b", u"c", u"", u"e" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRZChatRoomInfoExRecord ex;
        for (const auto& [kind, text] : c.entries)
            ex.m_entries.emplace_back(kind, text);
        CRZChatRoomInfoRecord room;
        const char16_t* old[] = { u"o1", u"o2", u"o3", u"o4", u"o5" };
        for (int i = 0; i < CRZChatRoomInfoRecord::kRoomTexts; ++i)
            RZCopyWide(room.m_roomTexts[i], old[i]);
        room.FillFrom(ex);
        EXPECT_EQ(RoomTexts(room), c.expected);
    }

    // The scalar fields; word 2 is the serial's low half, top bit and all.
    CRZChatRoomInfoExRecord ex;
    FillCommon(ex);
    ex.m_roomSerial = CRZSerial64(0x12345678, 0x80000001);
    ex.m_gameCode = 0x3B;
    CRZChatRoomInfoRecord room;
    room.FillFrom(ex);
    CRZChatRoomInfoRecord expected = SampleFixedRoom();
    expected.m_roomSerialLow = 0x80000001;
    for (auto& text : expected.m_roomTexts)
        text[0] = 0;
    EXPECT_EQ(WrittenHex(room), WrittenHex(expected));
    EXPECT_EQ(room.m_memoryWord, 0x3Bu);
}

TEST(ChatRoomRecords, ExtendedFromFixedCarriesFiveEntriesAndComesBack)
{
    CRZChatRoomInfoRecord room = SampleFixedRoom();
    room.m_roomSerialLow = 0x80000000;
    room.m_roomTexts[3][0] = 0; // an empty text still gets its entry
    const CRZChatRoomInfoExRecord ex(room);
    EXPECT_EQ(ex.m_roomSerial.GetValue(), 0x80000000ull);
    EXPECT_EQ(ex.m_gameCode, 0x3Bu);
    ASSERT_EQ(ex.m_entries.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ex.m_entries[i].m_kind, i + 1);
        EXPECT_EQ(std::u16string(ex.m_entries[i].m_text), RoomTexts(room)[i]);
    }

    CRZChatRoomInfoRecord back;
    back.FillFrom(ex);
    EXPECT_EQ(WrittenHex(back), WrittenHex(room));
    EXPECT_EQ(back.m_memoryWord, room.m_memoryWord);
}

TEST(ChatRoomRecords, MemberListRoundTrip)
{
    CRZChatRoomMemberListRecord list;
    list.m_members.resize(2);
    RZCopyWide(list.m_members[0].m_name, u"방장");
    list.m_members[0].m_serial = CRZSerial64(1, 2);
    list.m_members[1].m_memberWord4 = 4;
    const CRZChatRoomMemberListRecord copy = RoundTrip(list);
    ASSERT_EQ(copy.m_members.size(), 2u);
    EXPECT_EQ(std::u16string(copy.m_members[0].m_name), u"방장");
    EXPECT_EQ(copy.m_members[0].m_serial, CRZSerial64(1, 2));
    EXPECT_EQ(copy.m_members[1].m_memberWord4, 4u);

    list.m_members.clear();
    CRZChatRoomMemberListRecord emptied = copy;
    EXPECT_EQ(ReadHex(emptied, WrittenHex(list)), 1);
    EXPECT_TRUE(emptied.m_members.empty());
}

} // namespace
