// The friend groups' saved expanded state ("ugsi.dat") and the sort option.
#include "os/text/encoding.h"
#include "platform/app_util.h"
#include "platform/packet.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"
#include "testing/test_support.h"
#include "views/main/group_state_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GroupStateStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ClearGroupStates(); }
    void TearDown() override { ClearGroupStates(); }

    static std::u16string UserFile() { return GetUserDataPath(kGroupStateFileName); }

    // The payload of a file read back.
    static std::vector<uint8_t> ReadPayload(const std::u16string& path)
    {
        CSPacketReader reader;
        if (!LoadPacketFile(path, reader))
            return {};
        return std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetSize());
    }
    static int Expanded(const CRZGroupStateKey& key)
    {
        int expanded = -1;
        return GetGroupExpanded(key, expanded) ? expanded : -1;
    }

    zqtest::TempHome m_home;
};

// A payload: the version and the count, then the entries' bytes.
std::vector<uint8_t> Payload(uint32_t version, uint32_t count, const std::vector<uint8_t>& entries)
{
    std::vector<uint8_t> out = zqtest::FromHex("00000000 00000000");
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(version >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    }
    out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

void WritePlainFile(const std::u16string& path, const std::vector<uint8_t>& payload)
{
    CSPacketWriter writer;
    for (uint8_t byte : payload)
        writer.WriteByte(byte);
    ASSERT_EQ(writer.Pack(true, true, true, 0), 1);
    ASSERT_EQ(SavePacketFile(path, writer), 1);
}

TEST_F(GroupStateStoreTest, SavedStatesComeBackAndAreWrittenInUnsignedKeyOrder)
{
    const CRZGroupStateKey high { 0x80000000, kRZHomePortalGameCode, 1, 0, 7 };
    const CRZGroupStateKey low { 0x7FFFFFFF, kRZHomePortalGameCode, 1, 11, 0 };
    const CRZGroupStateKey otherCategory { 0x7FFFFFFF, kRZHomePortalGameCode, 1, 0, 8 };
    EXPECT_EQ(SetGroupExpanded(high, 0), 1);
    EXPECT_EQ(SetGroupExpanded(low, 1), 1);
    EXPECT_EQ(SetGroupExpanded(otherCategory, 0), 1);
    EXPECT_EQ(SetGroupExpanded(otherCategory, 1), 1); // overwritten, not added
    EXPECT_EQ(GetGroupStateCount(), 3u);
    SaveGroupStates();

    // Version 100, three entries in ascending order of the words compared unsigned.
    const std::vector<uint8_t> expected = zqtest::FromHex("64000000 03000000"
                                                          "ffffff7f 00000100 01000000 00000000 08000000 01"
                                                          "ffffff7f 00000100 01000000 0b000000 00000000 01"
                                                          "00000080 00000100 01000000 00000000 07000000 00");
    EXPECT_EQ(zqtest::ToHex(ReadPayload(UserFile())), zqtest::ToHex(expected));

    ClearGroupStates();
    LoadGroupStates();
    EXPECT_EQ(GetGroupStateCount(), 3u);
    EXPECT_EQ(Expanded(high), 0);
    EXPECT_EQ(Expanded(low), 1);
    EXPECT_EQ(Expanded(otherCategory), 1);
    EXPECT_EQ(EraseGroupState(high), 1);
    EXPECT_EQ(EraseGroupState(high), 0);
    EXPECT_EQ(Expanded(high), -1);
}

TEST_F(GroupStateStoreTest, DamagedOldOrShortFilesLoadWhatIsWhole)
{
    const std::vector<uint8_t> entry = zqtest::FromHex("01000000 00000100 01000000 00000000 05000000 00");
    const CRZGroupStateKey key { 1, kRZHomePortalGameCode, 1, 0, 5 };
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        size_t count;
    };
    // The same key again, with the flag set.
    std::vector<uint8_t> twice = entry;
    twice.insert(twice.end(), entry.begin(), entry.end() - 1);
    twice.push_back(1);
    std::vector<uint8_t> cut = entry;
    cut.insert(cut.end(), entry.begin(), entry.end() - 1);
    const Case cases[] = {
        { "version 99", Payload(99, 1, entry), 0 },
        { "version 101", Payload(101, 1, entry), 1 },
        { "count beyond the entries", Payload(100, 5, entry), 1 },
        { "a cut second entry", Payload(100, 2, cut), 1 },
        { "a key twice keeps the later flag", Payload(100, 2, twice), 1 },
        { "no count", zqtest::FromHex("64000000"), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGroupExpanded({ 9, 9, 9, 9, 9 }, 1); // whatever a load finds replaces this
        WritePlainFile(UserFile(), c.payload);
        LoadGroupStates();
        EXPECT_EQ(GetGroupStateCount(), c.count);
        if (c.count) {
            EXPECT_EQ(Expanded(key), std::string(c.what).starts_with("a key twice") ? 1 : 0);
        }
    }

    // Bytes that are no packet file at all.
    SetGroupExpanded(key, 1);
    std::filesystem::remove(os::Utf16ToUtf8(UserFile()));
    {
        std::FILE* file = std::fopen(os::Utf16ToUtf8(UserFile()).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("ssi3 not really", file);
        std::fclose(file);
    }
    LoadGroupStates();
    EXPECT_EQ(GetGroupStateCount(), 0u);
}

TEST_F(GroupStateStoreTest, TheUserFileWinsOverTheOneBesideTheProgram)
{
    const std::u16string beside = GetModulePath(nullptr, kGroupStateFileName);
    // The program's folder belongs to the build; the file goes again when the test ends.
    struct Remover {
        std::string path;
        ~Remover() { std::filesystem::remove(path); }
    } remover { os::Utf16ToUtf8(beside) };
    WritePlainFile(beside, Payload(100, 1, zqtest::FromHex("01000000 00000100 01000000 00000000 05000000 00")));

    LoadGroupStates();
    EXPECT_EQ(Expanded({ 1, kRZHomePortalGameCode, 1, 0, 5 }), 0) << "only the program's file is there";
    SaveGroupStates();
    EXPECT_TRUE(std::filesystem::exists(os::Utf16ToUtf8(UserFile()))) << "the save goes to the user's folder";

    WritePlainFile(UserFile(), Payload(100, 1, zqtest::FromHex("02000000 00000100 01000000 00000000 06000000 01")));
    LoadGroupStates();
    EXPECT_EQ(GetGroupStateCount(), 1u);
    EXPECT_EQ(Expanded({ 2, kRZHomePortalGameCode, 1, 0, 6 }), 1);
    EXPECT_EQ(Expanded({ 1, kRZHomePortalGameCode, 1, 0, 5 }), -1);
}

TEST_F(GroupStateStoreTest, SettingTheSortModeAlwaysWritesTheLocalSetting)
{
    CRZFriendSortOption& option = CRZFriendSortOption::GetInstance();
    option.Set(CRZFriendSortOption::kByGroup);
    SetLocalInt(kLocalIntSortMode, 0);
    option.Set(CRZFriendSortOption::kByGroup);
    EXPECT_EQ(GetLocalInt(kLocalIntSortMode), 2);
    option.Set(CRZFriendSortOption::kByState);
    EXPECT_EQ(option.Get(), 1);
    EXPECT_EQ(GetLocalInt(kLocalIntSortMode), 1);
    option.Set(CRZFriendSortOption::kByGroup);
}

} // namespace
