#include "platform/file_log.h"

#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/text/encoding.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::u16string Wide(const std::filesystem::path& path)
{
    return os::Utf8ToUtf16(path.string());
}

// 2026-01-31 23:59:59.123 local time, nine hours east of UTC.
constexpr int kOffset = 9 * 60;
int64_t LastSecondOfJanuary()
{
    os::CalendarTime time;
    time.year = 2026;
    time.month = 1;
    time.day = 31;
    time.hour = 23;
    time.minute = 59;
    time.second = 59;
    time.milliseconds = 123;
    return *os::FromCalendar(time, kOffset);
}

TEST(FileLog, NameModes)
{
    zqtest::TempHome home;
    os::VirtualClock clock(1'000'000, LastSecondOfJanuary(), kOffset);
    const std::string base = (home.Path() / "app").string();
    const std::string pid = std::to_string(os::CurrentProcessId());
    const struct {
        std::string base;
        bool daily;
        int mode;
        const char16_t* suffix;
        std::string expected;
    } cases[] = {
        { base, false, CSFileLog::kNamePlain, nullptr, base + ".log" },
        { base + ".LOG", false, CSFileLog::kNamePlain, nullptr, base + ".log" },
        { base + ".log.log", false, CSFileLog::kNamePlain, nullptr, base + ".log.log" },
        { base, false, CSFileLog::kNameSuffix, u"net", base + ".net.log" },
        { base, false, CSFileLog::kNameSuffix, nullptr, base + ".log" },
        { base, false, CSFileLog::kNameProcessId, nullptr, base + "." + pid + ".log" },
        { base, true, CSFileLog::kNameProcessId, u"net", base + ".2026.01.31.log" },
    };
    for (const auto& c : cases) {
        CSFileLog log(Wide(c.base).c_str(), true, c.daily, false, false, false, c.mode, c.suffix);
        EXPECT_EQ(os::Utf16ToUtf8(log.GetFileName()), c.expected);
        EXPECT_TRUE(std::filesystem::exists(c.expected)) << c.expected;
    }
}

TEST(FileLog, TruncateEmptiesAndAppendKeeps)
{
    zqtest::TempHome home;
    const std::filesystem::path file = home.Path() / "keep.log";
    for (const bool truncate : { false, true }) {
        std::ofstream(file) << "old\n";
        {
            CSFileLog log(Wide(home.Path() / "keep").c_str(), truncate, false, false, false, false);
            log.Write(u"new %d", 1);
        }
        EXPECT_EQ(ReadText(file), truncate ? "new 1\n" : "old\nnew 1\n");
    }
}

TEST(FileLog, LineFormats)
{
    zqtest::TempHome home;
    os::VirtualClock clock(1'000'000, LastSecondOfJanuary(), kOffset);
    const struct {
        bool longStamp;
        bool stamp;
        std::string expected;
    } cases[] = {
        { false, false, "왼쪽 7\n" },
        { true, false, "왼쪽 7\n" },
        { true, true, "2026/01/31 23:59:59.123, 왼쪽 7\n" },
        { false, true, "[01/31 23:59:59] 왼쪽 7\n" },
    };
    for (const auto& c : cases) {
        const std::filesystem::path base = home.Path() / "format";
        {
            CSFileLog log(Wide(base).c_str(), true, false, false, c.longStamp, c.stamp);
            log.Write(u"%s %d", u"왼쪽", 7);
            log.WriteRaw(u"raw%s", u"!");
        }
        EXPECT_EQ(ReadText(base.string() + ".log"), c.expected + "raw!");
    }
}

TEST(FileLog, LinesAreEchoedToTheErrorStream)
{
    zqtest::TempHome home;
    CSFileLog log(Wide(home.Path() / "echo").c_str(), true, false, false, false, false);
    testing::internal::CaptureStderr();
    log.Write(u"seen %s", "twice");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "seen twice\n");
    EXPECT_EQ(ReadText(home.Path() / "echo.log"), "seen twice\n");
}

TEST(FileLog, DailyLogMovesToAFreshFileAfterMidnight)
{
    zqtest::TempHome home;
    os::VirtualClock clock(1'000'000, LastSecondOfJanuary(), kOffset);
    const std::filesystem::path base = home.Path() / "daily";
    const std::string january = base.string() + ".2026.01.31.log";
    const std::string february = base.string() + ".2026.02.01.log";
    std::ofstream(february) << "left from an earlier run\n";

    CSFileLog log(Wide(base).c_str(), true, true, false, false, false);
    log.Write(u"before");
    clock.Advance(877); // 00:00:00.000 on the 1st
    log.Write(u"after");
    log.Write(u"again");

    EXPECT_EQ(ReadText(january), "before\n");
    EXPECT_EQ(ReadText(february), "after\nagain\n");
    EXPECT_EQ(os::Utf16ToUtf8(log.GetFileName()), february);
}

// Lets the test hold the log's lock while another writer waits for it.
class HeldLog : public CSFileLog {
public:
    using CSFileLog::CSFileLog;
    CSLock& Lock() { return m_lock; }
};

TEST(FileLog, AWriterWaitingThroughAFailedRollOverWritesNothing)
{
    zqtest::TempHome home;
    os::VirtualClock clock(1'000'000, LastSecondOfJanuary(), kOffset);
    const std::filesystem::path base = home.Path() / "daily";
    // A folder where the 1st's file belongs makes the roll-over at midnight fail.
    std::filesystem::create_directory(base.string() + ".2026.02.01.log");
    HeldLog log(Wide(base).c_str(), true, true, false, false, false);
    log.Write(u"before");

    std::thread writer;
    {
        CSAutoLock hold(&log.Lock());
        writer = std::thread([&] { log.WriteRaw(u"raw\n"); });
        while (log.Lock().State().lockCount.load() < 2)
            std::this_thread::yield(); // the writer is queued behind us
        clock.Advance(877);
        log.Write(u"after midnight");
    }
    writer.join();
    log.Write(u"later");
    EXPECT_EQ(ReadText(base.string() + ".2026.01.31.log"), "before\n");

    // The next day's roll-over is tried again.
    clock.Advance(24 * 3600 * 1000);
    log.Write(u"next day");
    EXPECT_EQ(ReadText(base.string() + ".2026.02.02.log"), "next day\n");
}

TEST(FileLog, BorrowedStreamStaysOpen)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        CSFileLog log(stream, false, false, false);
        log.Write(u"one");
    }
    std::fputs("two\n", stream); // still open after the log is gone
    std::rewind(stream);
    char text[32] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, stream), 8u);
    EXPECT_STREQ(text, "one\ntwo\n");
    std::fclose(stream);
}

} // namespace
