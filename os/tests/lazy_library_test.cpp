#include "os/audio/audio_mixer.h"
#include "os/audio/mp3_decoder.h"
#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/lazy_library.h"
#include "os/base/process.h"
#include "os/text/collate.h"
#include "testing/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unicode/uvernum.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Declared for its type only: no library has it.
extern "C" int zq_no_such_function(int);

namespace {

#define ZQ_LIBC_FUNCTIONS(F) F(getpid) F(getppid)
ZQ_LAZY_FUNCTIONS(Libc, ZQ_LIBC_FUNCTIONS);
#define ZQ_LIBC_AND_MISSING_FUNCTIONS(F) F(getpid) F(zq_no_such_function)
ZQ_LAZY_FUNCTIONS(LibcAndMissing, ZQ_LIBC_AND_MISSING_FUNCTIONS);

const std::string kIcuFile = "libicui18n.so." U_ICU_VERSION_SHORT;

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Whether a library whose file name starts so is mapped into this process.
bool IsLoaded(const std::string& file)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + file) != std::string::npos)
            return true;
    return false;
}

os::AudioBytes Sound(const char* name)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    EXPECT_TRUE(os::ReadWholeFile(os::ProgramFolder() / "sound" / name, *bytes)) << name;
    return bytes;
}

TEST(LazyLibrary, OpensOnceForEveryThreadAndGivesTheLibrarysOwnFunctions)
{
    os::LazyLibrary<Libc> library("libc.so.6");
    std::vector<const Libc*> seen(8);
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] { seen[i] = library.Get(); });
    }
    ASSERT_NE(seen[0], nullptr) << library.Error();
    for (const Libc* table : seen)
        EXPECT_EQ(table, seen[0]);
    EXPECT_EQ(seen[0]->getpid(), getpid());
    EXPECT_EQ(seen[0]->getppid(), getppid());
    EXPECT_EQ(library.Error(), "");

    // A test may put another file in a library's place before its first use.
    os::ReplaceLazyLibraryForTesting("libzq-test-stand-in.so.1", "libc.so.6");
    os::LazyLibrary<Libc> replaced("libzq-test-stand-in.so.1");
    ASSERT_NE(replaced.Get(), nullptr) << replaced.Error();
    EXPECT_EQ(replaced.Get()->getpid(), getpid());
}

template <class Table>
void ExpectMissingAndSaidOnce(os::LazyLibrary<Table>& library, const std::string& file, const std::string& why)
{
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(library.Get(), nullptr);
    EXPECT_EQ(library.Get(), nullptr) << "a failure is remembered";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(library.Error(), testing::HasSubstr(why));
    EXPECT_EQ(Count(said, "zelvoquil: " + file + " "), 1u) << said;
}

TEST(LazyLibrary, AMissingLibraryOrFunctionGivesNoTableAndIsSaidOnce)
{
    os::LazyLibrary<Libc> absent("libzq-absent.so.1");
    ExpectMissingAndSaidOnce(absent, "libzq-absent.so.1", "libzq-absent.so.1");

    os::LazyLibrary<LibcAndMissing> lacking("libc.so.6");
    ExpectMissingAndSaidOnce(lacking, "libc.so.6", "zq_no_such_function");

    os::ReplaceLazyLibraryForTesting("libzq-test-gone.so.1", "libzq-absent.so.2");
    os::LazyLibrary<Libc> gone("libzq-test-gone.so.1");
    ExpectMissingAndSaidOnce(gone, "libzq-test-gone.so.1", "libzq-absent.so.2");
}

// The start-up's own steps and then a first use of each library, in turn; what was loaded
// when it should not have been, or not loaded when it should.
std::string LoadsOnFirstUse()
{
    zqtest::SetEnv("ZQ_AUDIO", std::nullopt);
    std::string wrong;
    auto expect = [&](const char* when, bool alsa, bool mpg123, bool icu) {
        const std::pair<std::string, bool> expected[]
            = { { "libasound.so.2", alsa }, { "libmpg123.so.0", mpg123 }, { kIcuFile, icu } };
        for (const auto& [file, loaded] : expected)
            if (IsLoaded(file) != loaded)
                wrong += std::string(when) + ": " + file + (loaded ? " not loaded\n" : " loaded\n");
    };
    os::VirtualClock clock;
    expect("at first", false, false, false);
    // The sound driver is opened at start-up.
    auto mixer = os::AudioMixer::Open();
    mixer->Settle();
    expect("with the driver open", false, false, false);
    const os::AudioStreamId stream = mixer->OpenStream(Sound("message.mp3"));
    if (!stream)
        wrong += "the sound did not open\n";
    expect("after a decode", false, true, false);
    mixer->Start(stream, 1);
    mixer->Settle();
    expect("after a sound started", true, true, false);
    mixer.reset();
    const os::Collator collator("ko_KR.UTF-8");
    expect("after a collator", true, true, true);
    return wrong;
}

// With the libraries missing: what works without them fails as it does without a sound
// file, a device or a collation.
std::string FailsWithoutThem()
{
    os::ReplaceLazyLibraryForTesting("libmpg123.so.0", "libzq-absent-mpg123.so.0");
    os::ReplaceLazyLibraryForTesting("libasound.so.2", "libzq-absent-asound.so.2");
    os::ReplaceLazyLibraryForTesting(kIcuFile, "libzq-absent-icu.so");
    zqtest::SetEnv("ZQ_AUDIO", std::nullopt);
    std::string wrong;
    const os::AudioBytes sound = Sound("message.mp3");
    if (os::Mp3Decoder::Open(sound) || !os::DecodeMp3(sound).empty())
        wrong += "a sound decoded\n";
    if (os::OpenAlsaDevice() || os::OpenAlsaDevice())
        wrong += "a device opened\n";
    auto mixer = os::AudioMixer::Open();
    if (mixer->OpenStream(sound) != 0)
        wrong += "the mixer opened a stream\n";
    mixer.reset();
    for (const char* locale : { "ko_KR.UTF-8", "C" }) {
        const os::Collator collator(locale);
        // By code units "B" comes before "a"; a reader puts it after.
        if (collator.Compare(u"a", u"B") <= 0 || collator.SortKey(u"B") >= collator.SortKey(u"a")
            || collator.Compare(u"가", u"가") != 0)
            wrong += std::string("not in code-unit order in ") + locale + "\n";
    }
    return wrong;
}

// Ends the process: 0 when nothing was wrong, else 1 with what was said.
[[noreturn]] void ExitWith(const std::string& wrong)
{
    std::fputs(wrong.c_str(), stderr);
    std::exit(wrong.empty() ? 0 : 1);
}

// Each runs in a process of its own (this test program run again for that test alone),
// where nothing has used the libraries yet.
class LazyLibraries : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LazyLibraries, StartUpLoadsNoneOfThemAndEachComesWithItsFirstUse)
{
    EXPECT_EXIT(ExitWith(LoadsOnFirstUse()), testing::ExitedWithCode(0), "");
}

TEST_F(LazyLibraries, MissingOnesFailAsAnUnreadableSoundNoDeviceAndCodeUnitOrder)
{
    // Each is said once however often it is asked for.
    const auto saidOnce = [](const std::string& file) {
        return testing::ResultOf(
            [file](const std::string& said) { return Count(said, "zelvoquil: " + file + " "); }, testing::Eq(1u));
    };
    EXPECT_EXIT(ExitWith(FailsWithoutThem()), testing::ExitedWithCode(0),
        testing::AllOf(saidOnce("libmpg123.so.0"), saidOnce("libasound.so.2"), saidOnce(kIcuFile)));
}

} // namespace
