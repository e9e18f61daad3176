#include "stream/directories.h"
#include "stream/serializable.h"
#include "stream/tests/stream_helpers.h"
#include "stream/tests/test_records.h"

#include <gtest/gtest.h>

using namespace streamtest;
using zqtest::FromHex;
using zqtest::ToHex;

namespace {

std::string Written(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    return ToHex(Payload(stream));
}

std::string Hex(std::string_view hex)
{
    return ToHex(FromHex(hex));
}

BestFriend SampleBestFriend()
{
    BestFriend f;
    RZCopyWide(f.m_name, u"a");
    f.m_serial = CRZSerial64(0, 5);
    f.m_status = 10;
    f.m_kind = 1;
    f.m_group = 3;
    f.m_since = 7;
    return f;
}

// The fields of Person as written for SampleBestFriend: s32 "a", u64 5, u32 10, byte 1.
constexpr const char* kPersonFields = "04 61 00  05 00 00 00 00 00 00 00  0A 00 00 00  01";

TEST(Serializable, EveryLevelWritesIntoOneBlockWithItsVersionGuardedTail)
{
    BestFriend best = SampleBestFriend();
    Friend level2;
    level2 = best;
    EXPECT_EQ(level2.GetVersion(), 2);
    // Level 2 is the most derived class here: its u32 tail follows the u16.
    EXPECT_EQ(Written(level2), Hex(std::string("01 02 69 75 16 00 00 00") + kPersonFields + "03 00  07 00 00 00"));
    // At level 3 the level-2 tail is not written; level 3 writes the member itself.
    EXPECT_EQ(Written(best), Hex(std::string("01 03 69 75 17 00 00 00") + kPersonFields + "03 00  07 00 00 00  00"));
}

TEST(Serializable, FlagTwoWritesBaseLevelsAsInnerBlocksAndReadsThemBack)
{
    BestFriend best = SampleBestFriend();
    best.m_note = u"n";
    best.SetFlag(2);
    const std::string golden = Hex(std::string("02 03 69 75 29 00 00 00" // the object
                                               "  02 03 69 75 1A 00 00 00" // its Friend part
                                               "    02 03 69 75 10 00 00 00")
        + kPersonFields // its Person part
        + "    03 00" // Friend's u16; its tail is not written at version 3
          "  07 00 00 00  04 6E 00");
    EXPECT_EQ(Written(best), golden);

    // The enclosing descriptor's flag byte decides how a base part is read, not the
    // flag of the object being filled.
    Attached blocks(Frame(golden));
    BestFriend readBlocks; // flag 1
    EXPECT_EQ(readBlocks.Deserialize(blocks.stream), 1);
    EXPECT_EQ(std::u16string(readBlocks.m_name), u"a");
    EXPECT_EQ(readBlocks.m_group, 3);
    EXPECT_EQ(readBlocks.m_since, 7u);
    EXPECT_EQ(std::u16string(readBlocks.m_note), u"n");
    EXPECT_EQ(blocks.stream.GetCursor(), blocks.stream.GetPayloadEnd());

    BestFriend flat = SampleBestFriend();
    Attached inline_(Frame(Written(flat)));
    BestFriend readInline;
    readInline.SetFlag(2);
    EXPECT_EQ(readInline.Deserialize(inline_.stream), 1);
    EXPECT_EQ(readInline.m_status, 10u);
    EXPECT_EQ(readInline.m_since, 7u);
}

TEST(Serializable, CopyFromFillsTheSharedLevelsOfAnotherClassOfTheTag)
{
    BestFriend best = SampleBestFriend();
    Person person;
    person.CopyFrom(best);
    EXPECT_EQ(std::u16string(person.m_name), u"a");
    EXPECT_EQ(person.m_status, 10u);
    EXPECT_EQ(person.GetVersion(), 1);

    BestFriend target = SampleBestFriend();
    target.m_note = u"stale";
    Person source;
    RZCopyWide(source.m_name, u"p");
    target.CopyFrom(source);
    EXPECT_EQ(std::u16string(target.m_name), u"p");
    EXPECT_EQ(target.m_group, 0) << "fields the source lacks read as 0";
    EXPECT_EQ(target.m_since, 0u);
    EXPECT_EQ(std::u16string(target.m_note), u"");
    EXPECT_EQ(target.GetVersion(), 3);

    Group group;
    group.m_id = 4;
    EXPECT_EQ(&group.CopyFrom(best), &group);
    EXPECT_EQ(group.m_id, 4u) << "a block of another tag changes nothing";
}

TEST(Serializable, AssignmentCopiesMembersButKeepsTheTargetHeader)
{
    Group source = MakeGroup(2);
    Group target;
    target.SetFlag(2);
    target = source;
    EXPECT_EQ(target.GetFlag(), 2);
    EXPECT_EQ(Written(target), Written(source).replace(0, 2, "02"));
    Group copy(target);
    EXPECT_EQ(copy.GetFlag(), 2) << "a copy takes the header too";
}

// A record holding nothing but a list and a byte behind it.
class Roster : public CRZSerializable {
public:
    Roster()
        : CRZSerializable(RZTag('R', 'o'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.List(m_friends);
        ar.U8(m_after);
    }
    std::vector<Friend> m_friends;
    uint8_t m_after { 0 };
};

TEST(Serializable, ListsReplaceTheContainerAndStopWhereTheDataStops)
{
    Roster empty;
    EXPECT_EQ(Written(empty), Hex("01 01 6F 52 05 00 00 00  00 00 00 00  00"));

    Roster roster;
    roster.m_friends.resize(2);
    roster.m_friends[0].m_group = 1;
    roster.m_friends[1].m_group = 2;
    roster.m_after = 9;
    Attached written(Frame(Written(roster)));
    Roster read;
    read.m_friends.resize(5);
    ASSERT_EQ(read.Deserialize(written.stream), 1);
    ASSERT_EQ(read.m_friends.size(), 2u);
    EXPECT_EQ(read.m_friends[1].m_group, 2);
    EXPECT_EQ(read.m_after, 9);

    // Count 0 removes what the container held.
    Attached none(Frame("01 01 6F 52 05 00 00 00  00 00 00 00  01"));
    ASSERT_EQ(read.Deserialize(none.stream), 1);
    EXPECT_TRUE(read.m_friends.empty());

    // A count far beyond the data: one whole element with group 5 and status 12, one
    // whose body stops after its name (it must not inherit the first one's fields), then
    // a refused element. Reading stops there, without appending it.
    const std::string ui = "01 02 69 75";
    const std::string person = "04 61 00  00 00 00 00 00 00 00 00  0C 00 00 00  01";
    Attached many(Frame("01 01 6F 52 35 00 00 00  FF FF FF FF" + ui + " 16 00 00 00" + person + " 05 00  00 00 00 00"
        + ui + " 03 00 00 00  04 62 00  01 01 69 63 00 00 00 00 "));
    Roster big;
    EXPECT_EQ(big.Deserialize(many.stream), 1);
    ASSERT_EQ(big.m_friends.size(), 2u);
    EXPECT_EQ(big.m_friends[0].m_group, 5);
    EXPECT_EQ(big.m_friends[0].m_status, 12u);
    EXPECT_EQ(std::u16string(big.m_friends[1].m_name), u"b");
    EXPECT_EQ(big.m_friends[1].m_group, 0);
    EXPECT_EQ(big.m_friends[1].m_status, 0u);

    // An element whose stated body passes the list's block is not appended.
    Attached overlong(Frame("01 01 6F 52 0F 00 00 00  01 00 00 00" + ui + " 40 00 00 00  04 62 00"));
    EXPECT_EQ(big.Deserialize(overlong.stream), 1);
    EXPECT_TRUE(big.m_friends.empty());
}

class Servers : public CRZSerializable {
public:
    Servers()
        : CRZSerializable(RZTag('S', 'v'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.BareList(
            m_servers, CRZServerAddress::kMinWireSize,
            [](CRZArchive& a, CRZServerAddress& address) { a.ServerAddress(address); }, m_mode);
    }
    std::vector<CRZServerAddress> m_servers;
    RZListRead m_mode { RZListRead::Replace };
};

TEST(Serializable, BareListsStopWhenLessThanOneElementRemains)
{
    Servers servers;
    servers.m_servers.emplace_back(0, 0x10, u"abc", 0x50);
    const std::string entry = "00 00 00 00  10 00 00 00  0C 61 00 62 00 63 00  50 00";
    EXPECT_EQ(Written(servers), Hex("01 01 76 53 15 00 00 00  01 00 00 00" + entry));

    // Count 3, one entry, then ten bytes: fewer than an entry needs.
    Attached in(Frame("01 01 76 53 1F 00 00 00  03 00 00 00" + entry + "01 02 03 04 05 06 07 08 09 0A"));
    Servers read;
    read.m_servers.emplace_back(1, 1, u"old", 1);
    read.m_mode = RZListRead::Append;
    EXPECT_EQ(read.Deserialize(in.stream), 1);
    ASSERT_EQ(read.m_servers.size(), 2u);
    EXPECT_EQ(std::u16string(read.m_servers[1].GetHost()), u"abc");
    EXPECT_EQ(read.m_servers[1].GetPort(), 0x50);
}

// Every prefix of a fully written object reads without a fault; the whole reads back equal.
TEST(Serializable, EveryTruncationOfAnObjectReadsSafely)
{
    Group group = MakeGroup(6);
    CRZStreamBuffer stream;
    group.Serialize(stream);
    const std::vector<uint8_t> payload = Payload(stream);
    const std::vector<uint8_t> frame = Frame(payload);
    for (size_t cut = 0; cut <= payload.size(); ++cut) {
        Attached in(Frame(std::vector<uint8_t>(payload.begin(), payload.begin() + cut)));
        Group read;
        EXPECT_EQ(read.Deserialize(in.stream), cut >= 4 ? 1 : 0) << cut;
        EXPECT_LE(in.stream.GetCursor(), in.stream.GetPayloadEnd());
        if (cut == payload.size()) {
            EXPECT_EQ(Written(read), ToHex(payload));
            EXPECT_EQ(read.m_members.size(), 6u);
            EXPECT_EQ(std::u16string(read.m_title), u"어린이 길드");
        }
        // The whole frame offered with fewer bytes than it states is refused.
        std::vector<uint8_t> exact(frame.begin(), frame.begin() + std::min(frame.size(), cut + 12));
        CRZStreamBuffer offered;
        EXPECT_EQ(offered.Attach(exact.data(), exact.size(), 1), cut == payload.size() ? 1 : 0);
    }
}

TEST(Serializable, FixedStringsOwnABufferOnlyOnceWritten)
{
    CRZFixedString<64> empty;
    EXPECT_FALSE(empty.IsOwned());
    EXPECT_EQ(std::u16string(empty.Get()), u"");
    EXPECT_TRUE(empty.GetBuffer() && empty.IsOwned());

    CRZFixedString<32> cut(std::u16string(40, u'k').c_str());
    EXPECT_EQ(cut.Length(), 31u);
    cut = nullptr;
    EXPECT_FALSE(cut.IsOwned());

    CRZFixedString<32> ownedEmpty;
    ownedEmpty.Ensure();
    CRZFixedString<32> copy(ownedEmpty);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(std::u16string(copy.Get()), u"");

    // Reading an empty string into an empty fixed string allocates nothing.
    BestFriend best = SampleBestFriend();
    Attached in(Frame(Written(best)));
    BestFriend read;
    read.Deserialize(in.stream);
    EXPECT_FALSE(read.m_note.IsOwned());
}

TEST(Serializable, SmallValueTypes)
{
    EXPECT_EQ(RZMake64(1, 0x80000000), 0x0000000180000000ull);
    EXPECT_EQ(RZHigh32(0x0000000180000000ull), 1u);
    EXPECT_EQ(CRZSerial64(1, 0x80000000).GetValue(), 0x0000000180000000ull);
    CRZUserKey a, b;
    b.m_characterKey = 1;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(CRZTripleKey(7, 2, 1).Matches(7, 0x100000002ull));
    EXPECT_FALSE(CRZTripleKey(7, 2, 1).Matches(8, 0x100000002ull));

    CRZServerAddress address(0, 0x10, u"host.example", 8080);
    const CRZHostPort endpoint = address.GetEndpoint();
    EXPECT_EQ(std::u16string(endpoint.GetHostText()), u"host.example");
    EXPECT_EQ(endpoint.GetPort(), 8080);
    address.SetHost(nullptr);
    EXPECT_EQ(std::u16string(address.GetHost()), u"");

    char16_t buffer[8];
    size_t position = 0;
    EXPECT_EQ(RZAppendWide(buffer, 8, u"abc", position), 1);
    EXPECT_EQ(RZAppendWide(buffer, 8, u"defg", position), 1); // 7 units and the terminator
    EXPECT_EQ(RZAppendWide(buffer, 8, u"h", position), 0);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(std::u16string(buffer), u"abcdefg");
}

} // namespace

namespace {

TEST(Directories, CreatesEveryLevelBeforeASlash)
{
    zqtest::TempHome home;
    const std::u16string root = home.Path().u16string();
    std::filesystem::create_directories(home.Path() / "x"); // an existing level does not stop the walk
    CreateDirectoriesAlongPath((root + u"/x/y/z").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "x" / "y"));
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "x" / "y" / "z"));
    CreateDirectoriesAlongPath((root + u"/x/y/한글/").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "x" / "y" / "한글"));

    // Only the first 259 units count: nothing beyond them is created.
    std::u16string longPath = root + u"/";
    while (longPath.size() < 250)
        longPath += u'a';
    longPath += u"/bbbbbbbbbbbbbbbb/c";
    CreateDirectoriesAlongPath(longPath.c_str());
    const std::filesystem::path created(longPath.substr(0, longPath.find(u"/bbb")));
    EXPECT_TRUE(std::filesystem::is_directory(created));
    EXPECT_FALSE(std::filesystem::exists(created / "bbbbbbbbbbbbbbbb"));
}

} // namespace
