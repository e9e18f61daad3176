#include "views/conversation/chat_transcript.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(os::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

std::u16string Units(const std::vector<uint8_t>& bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

// The header "젤보퀼 - 대화 내용" and two CR LF, in UTF-16 little-endian.
constexpr const char* kHeaderHex = "24 c8 f4 bc 3c d0 20 00 2d 00 20 00 00 b3 54 d6 20 00 b4 b0 a9 c6"
                                   " 0d 00 0a 00 0d 00 0a 00";

TEST(ChatTranscript, SavesTheLinesAsLittleEndianUnitsAndNothingElse)
{
    zqtest::TempHome home;
    // 2009-03-04 05:06:07 in Seoul (UTC+9) is 2009-03-03 20:06:07 UTC.
    os::VirtualClock clock(1'000'000, 1'236'110'767'000, 9 * 60);
    const fs::path path = home.Path() / "chat.txt";

    CRZChatTranscript transcript;
    transcript.NewLogFile();
    ASSERT_EQ(transcript.SaveToFile(path.u16string()), 1);
    EXPECT_EQ(zqtest::ToHex(FileBytes(path)), zqtest::ToHex(zqtest::FromHex(kHeaderHex)));

    transcript.AddLine(u"여우", u"안녕 :)");
    ASSERT_EQ(transcript.SaveToFile(path.u16string()), 1);
    // "[2009/03/04 05:06:07] 여우 : 안녕 :)" and CR LF.
    const std::string line = "5b 00 32 00 30 00 30 00 39 00 2f 00 30 00 33 00 2f 00 30 00 34 00 20 00"
                             " 30 00 35 00 3a 00 30 00 36 00 3a 00 30 00 37 00 5d 00 20 00"
                             " ec c5 b0 c6 20 00 3a 00 20 00 48 c5 55 b1 20 00 3a 00 29 00 0d 00 0a 00";
    EXPECT_EQ(zqtest::ToHex(FileBytes(path)), zqtest::ToHex(zqtest::FromHex(std::string(kHeaderHex) + line)));
    EXPECT_EQ(transcript.GetLineCount(), 2u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0644));

    // A sender of 63 characters and a text of 1023 make a line of 22 + 63 + 3 + 1023 + 2
    // = 1113 characters: kept whole.
    const std::u16string sender(63, u's');
    const std::u16string text(1023, u't');
    transcript.Reset();
    transcript.AddLine(sender, text);
    const std::u16string kept = transcript.GetRecentText(100000);
    EXPECT_EQ(kept.size(), 15u + 1113u);
    EXPECT_TRUE(kept.ends_with(u"] " + sender + u" : " + text + u"\r\n"));
    // A longer line keeps 1215 characters, never half of a pair.
    transcript.Reset();
    transcript.Append(std::u16string(1214, u'a') + u"\U0001F600");
    EXPECT_EQ(
        transcript.GetRecentText(100000), std::u16string(CRZChatTranscript::kHeader) + std::u16string(1214, u'a'));
}

TEST(ChatTranscript, RecentTextKeepsTheNewestLinesWithinTheBudget)
{
    // After the header (15), lines of 100, 200, 300 and 400 characters: 1015 in all.
    CRZChatTranscript transcript;
    transcript.NewLogFile();
    for (char16_t c : { u'a', u'b', u'c', u'd' })
        transcript.Append(std::u16string((c - u'a' + 1) * 100, c));
    const auto lines = [](std::u16string_view which) {
        std::u16string text;
        for (char16_t c : which)
            text += c == u'h' ? std::u16string(CRZChatTranscript::kHeader) : std::u16string((c - u'a' + 1) * 100, c);
        return text;
    };
    struct Case {
        size_t budget;
        std::u16string_view lines; // h the header, a to d the lines
    } const cases[] = {
        { 1144, u"habcd" }, // 1015 + 128 < 1144: everything
        { 1143, u"abcd" }, // the header no longer fits the margin
        { 1129, u"abcd" },
        { 1128, u"bcd" },
        { 1029, u"bcd" },
        { 1028, u"cd" },
        { 828, u"d" },
        { 529, u"d" },
        { 528, u"" },
        { 0, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const std::u16string recent = transcript.GetRecentText(c.budget);
        EXPECT_EQ(recent, lines(c.lines));
        EXPECT_LT(recent.size(), std::max<size_t>(c.budget, 1));
    }
    // The abuse report's budget over 20,000 characters of lines: only the newest fit.
    transcript.Reset();
    for (int i = 0; i < 200; ++i)
        transcript.Append(std::u16string(98, static_cast<char16_t>(u'가' + i)) + u"\r\n");
    const std::u16string recent = transcript.GetRecentText(15000);
    EXPECT_EQ(recent.size(), 148u * 100u);
    EXPECT_TRUE(recent.starts_with(std::u16string(98, static_cast<char16_t>(u'가' + 52))));
    EXPECT_TRUE(recent.ends_with(std::u16string(98, static_cast<char16_t>(u'가' + 199)) + u"\r\n"));
}

// Writes beyond this many bytes fail (as on a full disk) while it lives.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_saved;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) { nullptr };
};

TEST(ChatTranscript, AFailedSaveIsReportedAndLeavesTheOldFileAsItWas)
{
    zqtest::TempHome home;
    const fs::path folder = home.Path() / "saved";
    fs::create_directories(folder);
    const fs::path path = folder / "chat.txt";
    std::ofstream(path) << "the earlier save";
    const std::vector<uint8_t> before = FileBytes(path);

    CRZChatTranscript transcript;
    transcript.NewLogFile();
    for (int i = 0; i < 2000; ++i)
        transcript.AddLine(u"여우", u"한 줄 한 줄 적어 둡니다");

    EXPECT_EQ(transcript.SaveToFile((home.Path() / "no such folder" / "chat.txt").u16string()), 0);
    {
        // The disk fills up halfway through the text.
        FileSizeCap cap(4096);
        EXPECT_EQ(transcript.SaveToFile(path.u16string()), 0);
    }
    if (::geteuid() != 0) {
        // File modes do not bind root.
        fs::permissions(folder, fs::perms(0555));
        EXPECT_EQ(transcript.SaveToFile(path.u16string()), 0);
        fs::permissions(folder, fs::perms(0755));
    }
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
    EXPECT_FALSE(CRZChatTranscript::kSaveFailedText.empty());
}

// A peer who keeps sending: the transcript keeps its header and the newest lines, and
// saves and reports those.
TEST(ChatTranscript, ATranscriptPastItsBoundKeepsItsHeaderAndTheNewestLines)
{
    zqtest::TempHome home;
    const fs::path path = home.Path() / "long.txt";
    CRZChatTranscript transcript;
    transcript.NewLogFile();
    // Lines of the longest kind, each marked with its number.
    std::u16string line(CRZChatTranscript::kMaxLineUnits, u'x');
    const auto mark = [](uint32_t i) { return static_cast<char16_t>(u'가' + i % 10000); };
    constexpr uint32_t kMax = CRZChatTranscript::kMaxLines;
    constexpr uint32_t kLines = kMax + 1234;
    for (uint32_t i = 0; i < kLines; ++i) {
        line[0] = mark(i);
        transcript.Append(line);
        ASSERT_EQ(transcript.GetLineCount(), std::min(i + 1, kMax) + 1) << i;
    }
    ASSERT_EQ(transcript.SaveToFile(path.u16string()), 1);
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 2 * (15 + size_t { kMax } * CRZChatTranscript::kMaxLineUnits));
    const std::u16string text = Units(bytes);
    EXPECT_TRUE(text.starts_with(CRZChatTranscript::kHeader));
    for (uint32_t kept = 0; kept < kMax; ++kept) {
        const size_t at = 15 + size_t { kept } * CRZChatTranscript::kMaxLineUnits;
        ASSERT_EQ(text[at], mark(kLines - kMax + kept)) << kept;
        ASSERT_EQ(text[at + 1], u'x') << kept;
    }
    // The abuse report's text is the newest of them.
    const std::u16string recent = transcript.GetRecentText(15000);
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent[recent.size() - CRZChatTranscript::kMaxLineUnits], mark(kLines - 1));

    transcript.Reset();
    transcript.AddLine(u"여우", u"다시");
    EXPECT_EQ(transcript.GetLineCount(), 2u);
    EXPECT_TRUE(transcript.GetRecentText(100000).starts_with(CRZChatTranscript::kHeader));
}

} // namespace
