#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "platform/app_util.h"
#include "platform/packet.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/registry_functions.h"
#include "testing/test_support.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using zqtest::FromHex;

constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void PutBE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An "ssi3" file around a payload: the block header with the checksum flag alone and key
// 0, the payload's Adler-32 (sums from 0) in it, the block's Adler-32 in front.
std::vector<uint8_t> SsiFile(const std::vector<uint8_t>& payload)
{
    const auto size = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> block { 0x18 };
    PutBE(block, 12 + size, 3);
    block.push_back(0x04);
    PutBE(block, size, 3);
    PutBE(block, 0, 4);
    PutBE(block, PacketAdler32(payload.data(), payload.size()), 4);
    block.insert(block.end(), payload.begin(), payload.end());
    std::vector<uint8_t> file { 's', 's', 'i', '3' };
    const uint32_t check = PacketAdler32(block.data(), block.size());
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(check >> (8 * i)));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// Version 106, flags 0-30 each one byte, six dwords, four counted UTF-16 strings.
const std::vector<uint8_t> kVersion106
    = FromHex("6A000000 |"
              "01 00 00 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 00 01 01 00 01 01 00 00 00 01 00 01 |"
              "02000000 05000000 02000000 01000000 01000000 30750000 |"
              "0100 7700 | 0100 7800 | 0100 7900 | 0100 7A00");

// Version 104: flags 0-28, integers 0-5, strings 0 and 1.
const std::vector<uint8_t> kVersion104
    = FromHex("68000000 |"
              "00 01 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 |"
              "0A000000 0B000000 0C000000 0D000000 0E000000 60EA0000 |"
              "0200 6100 6200 | 0000");

class Options : public testing::Test {
protected:
    void SetUp() override
    {
        SetCoreApi(nullptr);
        zqcore::Reset();
    }
    void TearDown() override { zqcore::StopEventThread(); }

    fs::path ConfigFile() const { return os::Utf16ToUtf8(GetUserDataPath(u"Config.cfg")); }

    void WriteConfig(const std::vector<uint8_t>& payload) const
    {
        const std::vector<uint8_t> file = SsiFile(payload);
        ASSERT_TRUE(os::WriteFileAtomically(ConfigFile(), file.data(), file.size()));
    }

    std::vector<uint8_t> SavedPayload() const
    {
        std::vector<uint8_t> file;
        EXPECT_TRUE(os::ReadWholeFile(ConfigFile(), file));
        EXPECT_GE(file.size(), 24u);
        if (file.size() < 24)
            return {};
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ssi3");
        EXPECT_EQ(file[8], 0x18);
        EXPECT_EQ(file[12], 0x04) << "checksummed only";
        CSPacketReader reader;
        EXPECT_EQ(UnpackPacketFile(file.data(), file.size(), reader), 1);
        return std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetSize());
    }

    std::u16string RunEntry() const
    {
        char16_t value[1024] {};
        if (!RegReadTyped(
                os::RegistryRoot::CurrentUser, kRunKey, u"ZelvoQuil", os::RegistryType::String, value, sizeof value))
            return u"<none>";
        return value;
    }

    fs::path AutostartFile() const { return os::UserFolderPath(os::UserFolder::Autostart) / "zelvoquil.desktop"; }

    zqtest::TempHome m_home;
};

TEST_F(Options, WithoutAFileTheDefaultsApplyAndAutoStartIsWritten)
{
    SetOptionFlag(kOptionAutoHide, 1);
    SetOptionInt(kOptionAwayMinutes, 99);
    LoadConfigFile();
    for (int i = 0; i < kOptionFlagCount; ++i) {
        if (i == kOptionChatHistory || i == kOptionCoreKey4 || i == kOptionShowNews || i == kOptionAcceptFriendRequests)
            continue; // kept by the core
        SCOPED_TRACE(i);
        const bool off = i == 1 || i == 2 || i == 22 || i == 26 || i == 27 || i == 29;
        EXPECT_EQ(GetOptionFlag(i), !off);
    }
    for (auto [index, value] : { std::pair { 0, 2 }, { 1, 5 }, { 2, 2 }, { 5, 30000 } })
        EXPECT_EQ(GetOptionInt(index), value) << index;
    EXPECT_EQ(RunEntry(), u"\"" + GetModulePath() + u"\"");
    EXPECT_TRUE(fs::exists(AutostartFile()));

    // Saving with auto-start off removes the entry; then the file holds the defaults.
    SetOptionFlag(kOptionAutoStart, 0);
    SaveConfigFile();
    EXPECT_EQ(RunEntry(), u"<none>");
    EXPECT_FALSE(fs::exists(AutostartFile()));
    EXPECT_FALSE(SyncAutoStart());
    EXPECT_EQ(RunEntry(), u"<none>");
}

TEST_F(Options, ANamedPipeInPlaceOfTheFileGivesTheDefaults)
{
    SetOptionInt(kOptionAwayMinutes, 99);
    fs::create_directories(ConfigFile().parent_path());
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(ConfigFile(), [] { LoadConfigFile(); }));
    EXPECT_EQ(GetOptionInt(kOptionAwayMinutes), 5);
}

TEST_F(Options, OlderVersionsReadTheirFieldsAndKeepTheRest)
{
    WriteConfig(kVersion106);
    LoadConfigFile();
    EXPECT_FALSE(GetOptionFlag(1)) << "the 106 file was read";

    auto v101 = kVersion106;
    v101[0] = 101;
    WriteConfig(v101);
    SetOptionFlag(27, 1);
    LoadConfigFile();
    EXPECT_FALSE(GetOptionFlag(27)) << "a version 101 file gives the defaults";
    EXPECT_EQ(GetOptionInt(5), 30000);

    WriteConfig(kVersion106); // strings w x y z into memory
    LoadConfigFile();
    WriteConfig(kVersion104);
    SetOptionFlag(29, 1);
    LoadConfigFile();
    EXPECT_TRUE(GetOptionFlag(1));
    EXPECT_TRUE(GetOptionFlag(2));
    EXPECT_FALSE(GetOptionFlag(0));
    EXPECT_FALSE(GetOptionFlag(28)) << "cleared whatever the file held";
    EXPECT_FALSE(GetOptionFlag(29)) << "not in a 104 file: its default";
    EXPECT_EQ(GetOptionInt(0), 10);
    EXPECT_EQ(GetOptionInt(5), 60000);

    // Saving shows every field, the byte value of flag 2 and the strings that the 104
    // file did not hold included.
    SaveConfigFile();
    EXPECT_EQ(SavedPayload(),
        FromHex("6A000000 |"
                "00 01 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 |"
                "0A000000 0B000000 0C000000 0D000000 0E000000 60EA0000 |"
                "0200 6100 6200 | 0000 | 0100 7900 | 0100 7A00"));
}

TEST_F(Options, SaveThenLoadGivesEverythingBackButTheClearedFlag)
{
    LoadConfigFile();
    for (int i = 0; i < kOptionFlagCount; ++i)
        SetOptionFlag(i, i % 3 == 0 ? 1 : 0);
    SetOptionFlag(kOptionCleared, 1);
    SetOptionFlag(kOptionAutoStart, 0);
    for (int i = 0; i < kOptionIntCount; ++i)
        SetOptionInt(i, -1000 * i - 1);
    SaveConfigFile();
    ResetOptionDefaults();
    LoadConfigFile();
    for (int i = 0; i < kOptionFlagCount; ++i) {
        SCOPED_TRACE(i);
        if (i == kOptionChatHistory || i == kOptionCoreKey4 || i == kOptionShowNews || i == kOptionAcceptFriendRequests)
            continue;
        EXPECT_EQ(GetOptionFlag(i), i != kOptionCleared && i != kOptionAutoStart && i % 3 == 0);
    }
    for (int i = 0; i < kOptionIntCount; ++i) {
        if (i == kOptionNoteReception || i == kOptionGameInviteReception)
            continue;
        EXPECT_EQ(GetOptionInt(i), -1000 * i - 1) << i;
    }

    // The folders and dates kept in the core come back from the file into a core that
    // forgot them (a new run), while a value the core holds stays.
    for (int i = 0; i < kOptionStringCount; ++i)
        SetOptionString(i, (u"/home/폴더" + std::u16string(1, char16_t(u'0' + i))).c_str());
    SaveConfigFile();
    zqcore::Reset();
    SetOptionString(kOptionReceiveFolder, u"/home/새 폴더");
    LoadConfigFile();
    for (auto [index, text] :
        { std::pair { kOptionHistoryFolder, u"/home/폴더0" }, { kOptionReceiveFolder, u"/home/새 폴더" },
            { kOptionNewsPauseDate, u"/home/폴더2" }, { kOptionAdToastDate, u"/home/폴더3" } }) {
        std::u16string read;
        GetOptionString(read, index);
        EXPECT_EQ(read, text) << index;
    }

    // A corrupt file gives the defaults.
    std::vector<uint8_t> file;
    ASSERT_TRUE(os::ReadWholeFile(ConfigFile(), file));
    file.back() ^= 0x40;
    ASSERT_TRUE(os::WriteFileAtomically(ConfigFile(), file.data(), file.size()));
    LoadConfigFile();
    EXPECT_EQ(GetOptionInt(1), 5);
}

TEST_F(Options, CoreKeptOptionsGoThroughTheClient)
{
    CRZClient& client = CRZClient::GetInstance();
    for (auto [core, on] : { std::pair { 3u, true }, { 1u, false }, { 2u, false }, { 0x83u, false } }) {
        ASSERT_EQ(client.ChangeConfig8(core), 1u);
        EXPECT_EQ(GetOptionFlag(kOptionAcceptFriendRequests), on) << core;
    }
    SetOptionFlag(kOptionAcceptFriendRequests, 1);
    EXPECT_EQ(client.GetConfig8(), 3u);
    SetOptionFlag(kOptionAcceptFriendRequests, 0);
    EXPECT_EQ(client.GetConfig8(), 1u);

    // Flags in the local configuration: "1" or "0" under their key.
    for (auto [index, key] :
        { std::pair { kOptionChatHistory, 2u }, { kOptionCoreKey4, 4u }, { kOptionShowNews, 9u } }) {
        SCOPED_TRACE(index);
        SetOptionFlag(index, 1);
        EXPECT_TRUE(GetOptionFlag(index));
        char16_t value[1024] {};
        ASSERT_EQ(client.GetLocalConfig(key, value), 1);
        EXPECT_EQ(std::u16string(value), u"1");
        SetOptionFlag(index, 0);
        EXPECT_FALSE(GetOptionFlag(index));
        ASSERT_EQ(client.ChangeLocalConfig(key, u"12"), 1u);
        EXPECT_TRUE(GetOptionFlag(index)) << "begins with 1";
    }

    SetOptionInt(kOptionNoteReception, 2);
    SetOptionInt(kOptionGameInviteReception, 3);
    EXPECT_EQ(client.GetConfig2(), 2u);
    EXPECT_EQ(GetOptionInt(kOptionNoteReception), 2);
    EXPECT_EQ(GetOptionInt(kOptionGameInviteReception), 3);

    for (auto [index, key] : { std::pair { 0, 3u }, { 1, 1u }, { 2, 8u }, { 3, 7u } }) {
        const std::u16string text = u"/home/폴더" + std::u16string(1, char16_t(u'0' + index));
        SetOptionString(index, text.c_str());
        char16_t value[1024] {};
        ASSERT_EQ(client.GetLocalConfig(key, value), 1);
        EXPECT_EQ(std::u16string(value), text);
        std::u16string read;
        GetOptionString(read, index);
        EXPECT_EQ(read, text);
    }
    std::u16string none = u"x";
    GetOptionString(none, 4);
    EXPECT_EQ(none, u"");

    // A failed core request reads as off.
    zqcore::RZScript fail;
    fail.fail = true;
    zqcore::Script(0x2006, fail);
    EXPECT_FALSE(GetOptionFlag(kOptionChatHistory));
}

TEST_F(Options, OutOfRangeIndexesChangeNothing)
{
    LoadConfigFile();
    SetOptionFlag(-1, 1);
    SetOptionFlag(kOptionFlagCount, 1);
    SetOptionInt(-1, 7);
    SetOptionInt(kOptionIntCount, 7);
    EXPECT_FALSE(GetOptionFlag(kOptionFlagCount));
    EXPECT_EQ(GetOptionInt(kOptionIntCount), 0);
    EXPECT_EQ(GetOptionInt(-1), 0);
}

TEST_F(Options, SyncAutoStartRewritesAnExistingEntry)
{
    const std::u16string old = u"\"/old/place/zelvoquil\"";
    ASSERT_EQ(RegWriteTyped(os::RegistryRoot::CurrentUser, kRunKey, u"ZelvoQuil", os::RegistryType::String, old.c_str(),
                  static_cast<uint32_t>((old.size() + 1) * 2)),
        1);
    EXPECT_TRUE(SyncAutoStart());
    EXPECT_EQ(RunEntry(), u"\"" + GetModulePath() + u"\"");
    EXPECT_TRUE(fs::exists(AutostartFile()));
}

class FullScreenHandler : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

TEST_F(Options, FullScreenByTheCoreOrByTheWindowInFront)
{
    CRZClient& client = CRZClient::GetInstance();
    const std::vector<os::MonitorInfo> monitors = os::GetMonitors();
    ASSERT_FALSE(monitors.empty());
    const os::Rect screen = monitors.front().full;

    FullScreenHandler handler;
    os::CreateParams small;
    small.rect = { 10, 10, 300, 200 };
    small.visible = true;
    const os::WindowId window = os::CreateWindow(handler, small);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(os::SetForegroundWindow(window));
    EXPECT_FALSE(IsFullScreenAppActive());

    ASSERT_EQ(client.SetSessionValue(u"FullScreenMode", u"1", 0), 1u);
    EXPECT_TRUE(IsFullScreenAppActive()) << "the core says so, whatever is in front";
    ASSERT_EQ(client.SetSessionValue(u"FullScreenMode", u"0", 0), 1u);
    EXPECT_FALSE(IsFullScreenAppActive());

    // A child in front counts by its top-level window.
    os::CreateParams childParams;
    childParams.parent = window;
    childParams.rect = { 0, 0, 10, 10 };
    childParams.visible = true;
    const os::WindowId child = os::CreateWindow(handler, childParams);
    ASSERT_NE(child, 0u);
    ASSERT_TRUE(os::MoveWindow(window, screen));
    EXPECT_TRUE(IsFullScreenAppActive());
    os::DestroyWindow(window);
    EXPECT_FALSE(IsFullScreenAppActive());
}

TEST(OptionBindings, PagesAsTheSettingsWindowHasThem)
{
    const int rows[kOptionBindingPageCount] = { 9, 0, -1, 3, 3, 16 };
    for (int page = 0; page < kOptionBindingPageCount; ++page) {
        SCOPED_TRACE(page);
        const RZOptionBinding* table = GetOptionBindings(page);
        if (rows[page] < 0) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        int n = 0;
        while (table[n].index != -1)
            ++n;
        EXPECT_EQ(n, rows[page]);
    }
    const RZOptionBinding* files = GetOptionBindings(4);
    EXPECT_EQ(files[0].index, 1);
    EXPECT_EQ(files[0].kind, RZOptionBinding::kFolderEdit);
    EXPECT_EQ(std::u16string(files[0].control), u"edit_recvfolder");
    EXPECT_EQ(std::u16string(GetOptionBindings(5)[15].control), u"chk_gift_sound");
    EXPECT_EQ(GetOptionBindings(6), nullptr);
}

} // namespace
