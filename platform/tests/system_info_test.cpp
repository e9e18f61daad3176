#include "platform/system_info.h"

#include "os/base/process.h"
#include "os/text/encoding.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The platform tests run as a program of version 1.0.0.5; the category log's dump
// names and the report uploader's queries read it back from the file.
ZQ_FILE_VERSION(1, 0, 0, 5);

namespace {

std::u16string Wide(const std::filesystem::path& path)
{
    return os::Utf8ToUtf16(path.string());
}

TEST(SystemInfo, ParseDottedVersion)
{
    const struct {
        const char16_t* text;
        uint64_t expected;
    } cases[] = {
        { u"4.09.00.0904", (4ull << 48) | (9ull << 32) | 904 },
        { u"7", 7ull << 48 },
        { u"1.2.3.4.5", MakeFileVersion(1, 2, 3, 4) },
        { u"6.1.0-18-amd64", MakeFileVersion(6, 1, 0, 0) },
        { u"", 0 },
        { u"x.2", 2ull << 32 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDottedVersion(c.text), c.expected) << os::Utf16ToUtf8(c.text);
}

TEST(SystemInfo, AdapterAddressNeedsSixBytes)
{
    uint8_t small[5] = { 1, 2, 3, 4, 5 };
    EXPECT_FALSE(GetAdapterMacAddress(small, sizeof(small)));
    EXPECT_EQ(zqtest::ToHex(small, 5), "01 02 03 04 05");
    EXPECT_FALSE(GetAdapterMacAddress(nullptr, 6));
}

TEST(SystemInfo, AdapterAddressFollowsTheRouteToTheProbeAddress)
{
    const std::string previous = GetAdapterProbeAddress();
    // The loopback adapter carries 127.0.0.1, and its hardware address is all zeros.
    SetAdapterProbeAddress("127.0.0.1");
    uint8_t address[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    EXPECT_TRUE(GetAdapterMacAddress(address, sizeof(address)));
    EXPECT_EQ(zqtest::ToHex(address, 8), "00 00 00 00 00 00 09 09");

    SetAdapterProbeAddress("not an address");
    EXPECT_FALSE(GetAdapterMacAddress(address, sizeof(address)));
    SetAdapterProbeAddress(previous);
}

TEST(SystemInfo, FileVersionComesFromTheBinary)
{
    EXPECT_EQ(GetModuleVersion64(nullptr), MakeFileVersion(1, 0, 0, 5));
    EXPECT_EQ(GetFileVersion64(Wide(os::ProgramPath()).c_str()), MakeFileVersion(1, 0, 0, 5));

    zqtest::TempHome home;
    const std::filesystem::path text = home.Path() / "plain.txt";
    std::ofstream(text) << "no version here";
    EXPECT_EQ(GetFileVersion64(Wide(text).c_str()), 0u);
    EXPECT_EQ(GetFileVersion64(Wide(home.Path() / "missing").c_str()), 0u);
    EXPECT_EQ(GetFileVersion64(nullptr), 0u);
    const std::filesystem::path pipe = home.Path() / "pipe";
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] { EXPECT_EQ(GetFileVersion64(Wide(pipe).c_str()), 0u); }));

    // The section table sits at the end of the file: a cut copy has none.
    const std::filesystem::path cut = home.Path() / "cut";
    std::filesystem::copy_file(os::ProgramPath(), cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    EXPECT_EQ(GetFileVersion64(Wide(cut).c_str()), 0u);
}

TEST(SystemInfo, VersionSectionOfAnObjectFile)
{
    // A relocatable object compiled from "ZQ_FILE_VERSION(2, 3, 4, 5);" (the fuzz seed).
    const std::filesystem::path object = zqtest::SourceDir() / "platform/fuzz/seeds/file_version/version_2_3_4_5.o";
    EXPECT_EQ(GetFileVersion64(Wide(object).c_str()), MakeFileVersion(2, 3, 4, 5));
}

TEST(SystemInfo, TextsOfProbes)
{
    EXPECT_EQ(FormatMemoryText(512ull << 20), u"512 MB");
    EXPECT_EQ(FormatMemoryText((512ull << 20) + 1), u"513 MB");
    EXPECT_EQ(FormatCpuName(u"Cpu", 2400), u"Cpu, 2.40 GHz");
    EXPECT_EQ(FormatCpuName(u"Cpu", 1000), u"Cpu, 1.00 GHz");
    EXPECT_EQ(FormatCpuName(u"Cpu", 999), u"Cpu, 999 MHz");
}

TEST(SystemInfo, ProbesAnswerOnThisMachine)
{
    EXPECT_GT(GetPhysicalMemory(), 0u);
    EXPECT_GT(GetFreeDiskSpace(nullptr), 0u);
    EXPECT_NE(GetSystemVolumeSerial(), 0u);
    EXPECT_EQ(GetOSName().rfind(u"Linux ", 0), 0u);
    EXPECT_NE(GetOSVersion64(), 0u);
    EXPECT_FALSE(GetCpuName().empty());
}

} // namespace
