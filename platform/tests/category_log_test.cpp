#include "platform/category_log.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/encoding.h"
#include "platform/install_locations.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

class RecordingCallback final : public CRZCategoryLogDumpCallback {
public:
    void OnCategoryLogDumped(uint16_t category) override { dumped.push_back(category); }
    std::vector<uint16_t> dumped;
};

// The shared common folder's "ExData", as the installed client finds it.
std::filesystem::path ExData()
{
    std::u16string common;
    EXPECT_TRUE(GetSharedCommonFolder(common, false));
    return std::filesystem::path(os::Utf16ToUtf8(common)) / "ExData";
}

size_t FileCount(const std::filesystem::path& folder)
{
    if (!std::filesystem::exists(folder))
        return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(CategoryLog, TypeDecidesWhichCategoriesTakeLines)
{
    CRZCategoryLog log;
    log.SetType(2);
    log.Write(1, u"%s, kept %d", u"CRZView::OnTimer", 3);
    log.Write(5, u"dropped");
    const auto lines = log.GetLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].ends_with(u"] <0x" + os::Format(u"%04x", os::CurrentThreadId()) + u"> CRZView::OnTimer, kept 3\r\n"));
    EXPECT_TRUE(log.GetLines(5).empty());

    CRZCategoryLog other;
    other.SetType(4);
    other.Write(1, u"dropped");
    other.Write(0, u"dropped");
    EXPECT_TRUE(other.GetLines(1).empty());
}

TEST(CategoryLog, LinePrefixCarriesLocalTimeAndThread)
{
    os::VirtualClock clock(1'000'000, 1'767'225'600'000 + 61'042, 9 * 60); // 2026-01-01 09:01:01.042 local
    CRZCategoryLog log;
    log.AddCategory(1);
    log.Write(1, u"x");
    EXPECT_EQ(log.GetLines(1).at(0), os::Format(u"[01/01 09:01:01.042] <0x%04x> x\r\n", os::CurrentThreadId()));
}

TEST(CategoryLog, CategoryZeroReachesEveryEnabledCategory)
{
    CRZCategoryLog log;
    log.AddCategory(1);
    log.AddCategory(7);
    log.Write(0, u"all");
    log.Write(7, u"seven");
    EXPECT_EQ(log.GetLines(1).size(), 1u);
    EXPECT_EQ(log.GetLines(7).size(), 2u);

    log.Clear(7);
    log.Write(0, u"all again");
    log.Write(7, u"seven again");
    EXPECT_EQ(log.GetLines(1).size(), 2u);
    EXPECT_TRUE(log.GetLines(7).empty());
    log.AddCategory(7); // a cleared category stays cleared
    log.Write(7, u"still dropped");
    EXPECT_TRUE(log.GetLines(7).empty());
}

TEST(CategoryLog, OldestLinesLeaveAtTheBound)
{
    CRZCategoryLog log;
    log.AddCategory(1);
    log.Write(1, u"");
    const size_t frame = log.GetLines(1).at(0).size(); // prefix and CR LF
    log.Clear(1);

    // Lines of exactly 100 characters: 51 of them are 10,200 bytes, 52 would be 10,400.
    CRZCategoryLog bounded;
    bounded.AddCategory(1);
    const std::u16string filler(100 - frame - 3, u'.');
    for (int i = 1; i <= 51; ++i)
        bounded.Write(1, u"%03d%s", i, filler);
    auto lines = bounded.GetLines(1);
    ASSERT_EQ(lines.size(), 51u);
    ASSERT_EQ(lines.front().size(), 100u);
    bounded.Write(1, u"%03d%s", 52, filler);
    lines = bounded.GetLines(1);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_NE(lines.front().find(u"> 002"), std::u16string::npos);
    EXPECT_NE(lines.back().find(u"> 052"), std::u16string::npos);

    // One line over 5,120 characters pushes out everything, itself included.
    bounded.Write(1, u"%s", std::u16string(5'121 - frame, u'x'));
    EXPECT_TRUE(bounded.GetLines(1).empty());
    bounded.Write(1, u"%s", std::u16string(5'120 - frame, u'x'));
    EXPECT_EQ(bounded.GetLines(1).size(), 1u);
}

TEST(CategoryLog, DumpWritesUtf16WithoutMarkAndEmptiesTheCategory)
{
    zqtest::TempHome home;
    os::VirtualClock clock(0x1234, 1'767'225'600'000, 9 * 60); // tick 0x1234, 01/01 09:00:00.000 local
    RecordingCallback callback;
    CRZCategoryLog log;
    log.SetType(2);
    log.SetDumpCallback(&callback);
    log.Write(1, u"가");
    log.Write(1, u"b");
    const auto lines = log.GetLines(1);

    log.Dump(1, true);
    // Program 1.0.0.5, as the test program declares.
    const std::filesystem::path file = ExData() / "ZVL_1_2_0001000000000005_00001234.log";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::ReadWholeFile(file, bytes));
    // "[01/" in UTF-16LE, no byte-order mark; the first line ends in "가" CR LF.
    EXPECT_EQ(zqtest::ToHex(bytes.data(), 8), "5b 00 30 00 31 00 2f 00");
    const size_t firstEnd = lines[0].size() * 2;
    EXPECT_EQ(zqtest::ToHex(bytes.data() + firstEnd - 6, 6), "00 ac 0d 00 0a 00");
    EXPECT_EQ(bytes.size(), (lines[0].size() + lines[1].size()) * 2);
    EXPECT_EQ(bytes.back(), 0x00);
    EXPECT_TRUE(log.GetLines(1).empty());
    EXPECT_EQ(callback.dumped, std::vector<uint16_t> { 1 });

    // Nothing left: the second dump only notifies.
    std::filesystem::remove(file);
    log.Dump(1, true);
    EXPECT_EQ(FileCount(ExData()), 0u);
    EXPECT_EQ(callback.dumped, (std::vector<uint16_t> { 1, 1 }));
    log.Dump(1, false);
    EXPECT_EQ(callback.dumped.size(), 2u);
}

TEST(CategoryLog, DumpsThatDoNothing)
{
    zqtest::TempHome home;
    RecordingCallback callback;
    CRZCategoryLog log;
    log.AddCategory(1);
    log.AddCategory(2);
    log.SetDumpCallback(&callback);
    log.Write(0, u"line");

    log.Dump(0, true); // category 0 has no record
    log.Dump(9, true); // never registered
    log.Clear(2);
    log.Dump(2, true); // cleared
    EXPECT_TRUE(callback.dumped.empty());
    EXPECT_EQ(FileCount(ExData()), 0u);

    // A file where the folder should be: no dump, the lines stay, the view is told.
    std::filesystem::create_directories(ExData().parent_path());
    std::ofstream(ExData()) << "in the way";
    log.Dump(1, true);
    EXPECT_EQ(log.GetLines(1).size(), 1u);
    EXPECT_EQ(callback.dumped, std::vector<uint16_t> { 1 });
}

TEST(CategoryLog, WritersOnManyThreadsKeepCategoriesAlike)
{
    CRZCategoryLog log;
    log.AddCategory(1);
    log.AddCategory(2);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 300; ++i)
                log.Write(0, u"thread %d line %d", t, i);
        });
    }
    for (auto& writer : writers)
        writer.join();
    const auto first = log.GetLines(1);
    EXPECT_EQ(first, log.GetLines(2)); // every line went to both in one step
    size_t bytes = 0;
    for (const auto& line : first) {
        EXPECT_TRUE(line.ends_with(u"\r\n"));
        bytes += line.size() * 2;
    }
    EXPECT_LE(bytes, CRZCategoryLog::kMaxBytes);
    EXPECT_GT(bytes + first.back().size() * 2, CRZCategoryLog::kMaxBytes);
}

} // namespace
