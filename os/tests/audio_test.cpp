#include "os/audio/audio_mixer.h"
#include "os/audio/mp3_decoder.h"
#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/sync/wait.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>

namespace {

// The sounds the build synthesises beside the test program, with their lengths.
struct SoundFile {
    const char* name;
    int lengthMs;
};
constexpr SoundFile kSounds[] = {
    { "friend_login_notice.mp3", 800 },
    { "friend_gamestart_notice.mp3", 750 },
    { "chat_notice.mp3", 500 },
    { "note_notice.MP3", 900 },
    { "guild_notice.MP3", 800 },
    { "friend_birthday_notice.mp3", 1100 },
    { "friend_levelup_notice.mp3", 1000 },
    { "gift_notice.mp3", 700 },
    { "login.mp3", 320 },
    { "message.mp3", 180 },
    { "email.mp3", 320 },
    { "memo.mp3", 300 },
};

std::filesystem::path SoundPath(const char* name)
{
    return os::ProgramFolder() / "sound" / name;
}

os::AudioBytes ReadBytes(const std::filesystem::path& path)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    EXPECT_TRUE(os::ReadWholeFile(path, *bytes)) << path;
    return bytes;
}

os::AudioBytes Sound(const char* name)
{
    return ReadBytes(SoundPath(name));
}

// `count` silent MPEG-1 layer III frames of 1152 samples each, from a fuzz seed.
os::AudioBytes SilentFrames(int count)
{
    constexpr size_t kFrameBytes = 417;
    const auto seed = ReadBytes(zqtest::SourceDir() / "os/fuzz/seeds/mp3_decode/silent_frames");
    auto out = std::make_shared<std::vector<uint8_t>>();
    for (int i = 0; i < count && seed->size() >= kFrameBytes; ++i)
        out->insert(out->end(), seed->begin(), seed->begin() + kFrameBytes);
    return out;
}

int PeakOf(std::span<const int16_t> samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(Mp3Decoder, BuiltSoundsHaveTheirLengthAndAreCleanWaveforms)
{
    constexpr size_t kQuarterMs = os::kAudioRate / 4000 * os::kAudioChannels;
    constexpr size_t kFiveMs = os::kAudioRate / 200 * os::kAudioChannels;
    for (const SoundFile& sound : kSounds) {
        SCOPED_TRACE(sound.name);
        const std::vector<int16_t> pcm = os::DecodeMp3(Sound(sound.name));
        ASSERT_EQ(pcm.size(), static_cast<size_t>(sound.lengthMs) * os::kAudioRate / 1000 * os::kAudioChannels);
        // Mono doubled: both channels alike.
        for (size_t i = 0; i < pcm.size(); i += 2)
            ASSERT_EQ(pcm[i], pcm[i + 1]);
        // Loud enough to hear, far from full scale (two at once must not clip); short fades
        // at both ends, so no click and no lost onset.
        const int peak = PeakOf(pcm);
        EXPECT_GT(peak, 12000);
        EXPECT_LT(peak, 17500);
        const std::span<const int16_t> all(pcm);
        EXPECT_LT(PeakOf(all.first(kQuarterMs)), peak / 100);
        EXPECT_GT(PeakOf(all.first(kFiveMs)), peak / 5);
        EXPECT_LT(PeakOf(all.last(kQuarterMs)), peak / 100);
    }
}

TEST(Mp3Decoder, DamagedFilesOpenAsNothing)
{
    const os::AudioBytes whole = Sound("chat_notice.mp3");
    ASSERT_TRUE(os::Mp3Decoder::Open(whole));
    for (size_t cut = 64; cut < whole->size(); cut += 64) {
        auto part = std::make_shared<const std::vector<uint8_t>>(whole->begin(), whole->begin() + cut);
        EXPECT_FALSE(os::Mp3Decoder::Open(part)) << "cut at " << cut;
    }
    std::mt19937 random(27);
    for (size_t size : { 1, 4, 417, 5000, 70000 }) {
        auto noise = std::make_shared<std::vector<uint8_t>>(size);
        for (uint8_t& b : *noise)
            b = static_cast<uint8_t>(random());
        EXPECT_FALSE(os::Mp3Decoder::Open(noise)) << size << " random bytes";
    }
    EXPECT_FALSE(os::Mp3Decoder::Open(std::make_shared<const std::vector<uint8_t>>()));
}

TEST(Mp3Decoder, OtherLayersRatesAndTagsComeOutInOurFormat)
{
    // Hand-built files of silent frames (the fuzz target's seeds).
    const struct {
        const char* seed;
        size_t frames; // at 44.1 kHz, 0 = does not open
    } cases[] = {
        { "silent_frames", 3 * 1152 }, // MPEG-1 layer III, mono
        { "layer2_stereo", 3 * 1152 },
        { "mpeg2_22khz", 4 * 576 * 2 }, // 22.05 kHz resampled
        { "id3_then_frames", 2 * 1152 }, // a tag before the first frame
        { "info_promises_more", 0 }, // the header frame counts ten frames, two follow
        { "cut_in_frame", 0 },
        { "random_bytes", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        const auto bytes = ReadBytes(zqtest::SourceDir() / "os/fuzz/seeds/mp3_decode" / c.seed);
        const auto decoder = os::Mp3Decoder::Open(bytes);
        EXPECT_EQ(decoder ? decoder->FrameCount() : 0, c.frames);
        EXPECT_EQ(os::DecodeMp3(bytes).size(), c.frames * os::kAudioChannels);
    }
}

// A mixer on the null device with the virtual clock, recording what it plays.
class MixerTest : public ::testing::Test {
protected:
    explicit MixerTest(uint64_t failAfterFrames = UINT64_MAX)
        : mixer(os::OpenNullDevice(failAfterFrames))
    {
    }
    explicit MixerTest(os::AudioDeviceOpener openDevice)
        : mixer(std::move(openDevice))
    {
    }

    os::AudioStreamId Open(const char* name)
    {
        const os::AudioStreamId id = mixer.OpenStream(SoundPath(name));
        EXPECT_NE(id, 0u) << name;
        return id;
    }

    // Lets the clock run until nothing plays.
    void PlayOut()
    {
        for (int i = 0; i < 100; ++i) {
            mixer.Settle();
            if (!AnyPlaying())
                return;
            clock.Advance(250);
        }
        FAIL() << "still playing";
    }

    bool AnyPlaying()
    {
        for (os::AudioStreamId id : started)
            if (mixer.Status(id) == os::AudioStreamStatus::Playing)
                return true;
        return false;
    }

    // Starts the stream and lets the mixer fill the device before the clock moves.
    bool Start(os::AudioStreamId id, int loops = 1, os::AudioEndNotice notice = {})
    {
        started.push_back(id);
        const bool started = mixer.Start(id, loops, std::move(notice));
        mixer.Settle();
        return started;
    }

    // Starts the files on the same period: behind a silent stream that keeps the device
    // full, so that the mixer waits for the clock meanwhile. What they played, from their
    // first frame on.
    std::vector<int16_t> PlayTogether(std::initializer_list<const char*> names)
    {
        const os::AudioStreamId bed = mixer.OpenStream(SilentFrames(8));
        EXPECT_TRUE(Start(bed, 0));
        mixer.Settle();
        const size_t before = recording.Samples().size();
        for (const char* name : names)
            EXPECT_TRUE(Start(Open(name)));
        mixer.Close(bed);
        PlayOut();
        const std::vector<int16_t> all = recording.Samples();
        return { all.begin() + static_cast<std::ptrdiff_t>(before), all.end() };
    }

    os::VirtualClock clock;
    os::AudioRecording recording;
    os::AudioMixer mixer;
    std::vector<os::AudioStreamId> started;
};

TEST_F(MixerTest, PlaysAStreamAsDecodedLoopedAsAsked)
{
    const std::vector<int16_t> once = os::DecodeMp3(Sound("message.mp3"));
    for (int loops : { 1, 2, 3 }) {
        SCOPED_TRACE(loops);
        recording.Clear();
        const os::AudioStreamId id = Open("message.mp3");
        ASSERT_TRUE(Start(id, loops));
        EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Playing);
        EXPECT_FALSE(mixer.Start(id, 1)); // already started
        PlayOut();
        EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Done);
        std::vector<int16_t> expected;
        for (int i = 0; i < loops; ++i)
            expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_TRUE(recording.Samples() == expected);
        mixer.Close(id);
        EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Closed);
    }
}

TEST_F(MixerTest, LoopsAFileThatEndsOnAPeriodsEdge)
{
    // Eight frames of 1152 samples: exactly nine periods.
    static_assert(8 * 1152 % os::AudioMixer::kPeriodFrames == 0);
    const os::AudioStreamId id = mixer.OpenStream(SilentFrames(8));
    ASSERT_TRUE(Start(id, 2));
    PlayOut();
    EXPECT_EQ(recording.FrameCount(), 2u * 8 * 1152);
}

TEST_F(MixerTest, PlaysAtThePaceOfTheClock)
{
    const os::AudioStreamId id = Open("friend_birthday_notice.mp3"); // 1100 ms
    ASSERT_TRUE(Start(id));
    mixer.Settle();
    // Only what a sound card would buffer is mixed before time passes.
    EXPECT_LT(recording.FrameCount(), size_t { os::kAudioRate / 5 });
    clock.Advance(900);
    mixer.Settle();
    EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Playing);
    EXPECT_GE(recording.FrameCount(), size_t { os::kAudioRate * 9 / 10 });
    clock.Advance(300);
    mixer.Settle();
    EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Done);
    EXPECT_EQ(recording.FrameCount(), size_t { os::kAudioRate * 11 / 10 });
}

TEST_F(MixerTest, StreamsAtOnceAddUpAndSaturateInsteadOfWrapping)
{
    const std::vector<int16_t> a = os::DecodeMp3(Sound("friend_levelup_notice.mp3"));
    const std::vector<int16_t> b = os::DecodeMp3(Sound("gift_notice.mp3"));
    const std::vector<int16_t> two = PlayTogether({ "friend_levelup_notice.mp3", "gift_notice.mp3" });
    ASSERT_EQ(two.size(), std::max(a.size(), b.size()));
    for (size_t i = 0; i < two.size(); ++i) {
        const int sum = a[i] + (i < b.size() ? b[i] : 0);
        ASSERT_LT(std::abs(sum), 32767) << "two sounds reach full scale at " << i;
        ASSERT_EQ(two[i], sum) << i;
    }

    // Four copies of one sound go past full scale: the sum is held at its limits.
    const char* levelUp = "friend_levelup_notice.mp3";
    const std::vector<int16_t> four = PlayTogether({ levelUp, levelUp, levelUp, levelUp });
    ASSERT_EQ(four.size(), a.size());
    int clipped = 0;
    for (size_t i = 0; i < four.size(); ++i) {
        ASSERT_EQ(four[i], std::clamp(4 * a[i], -32768, 32767)) << i;
        clipped += std::abs(4 * a[i]) > 32767;
    }
    EXPECT_GT(clipped, 0);
}

TEST_F(MixerTest, EndNoticeMayCloseItsStreamAndCallTheMixer)
{
    os::Event told(true);
    std::atomic<os::AudioStreamId> toldId { 0 };
    std::atomic<int> statusInNotice { -1 };
    const os::AudioStreamId id = Open("memo.mp3");
    ASSERT_TRUE(Start(id, 1, [&](os::AudioMixer& from, os::AudioStreamId stream) {
        // Under the mixer's own lock either call would never return.
        statusInNotice = static_cast<int>(from.Status(stream));
        from.Close(stream);
        toldId = stream;
        told.Set();
    }));
    clock.Advance(1000);
    ASSERT_TRUE(told.Wait(std::chrono::milliseconds(zqtest::kHangCeiling).count()));
    EXPECT_EQ(toldId.load(), id);
    EXPECT_EQ(statusInNotice.load(), static_cast<int>(os::AudioStreamStatus::Done));
    mixer.Settle();
    EXPECT_EQ(mixer.Status(id), os::AudioStreamStatus::Closed);
}

TEST_F(MixerTest, AStreamClosedBeforeItsEndIsNotToldAndStopsSounding)
{
    std::atomic<int> notices { 0 };
    const os::AudioStreamId id = Open("friend_levelup_notice.mp3");
    ASSERT_TRUE(Start(id, 1, [&](os::AudioMixer&, os::AudioStreamId) { ++notices; }));
    clock.Advance(200);
    mixer.Settle();
    mixer.Close(id);
    const size_t heard = recording.FrameCount();
    clock.Advance(2000);
    mixer.Settle();
    EXPECT_EQ(notices.load(), 0);
    EXPECT_EQ(recording.FrameCount(), heard);
    EXPECT_LT(heard, size_t { os::kAudioRate / 2 });
}

TEST_F(MixerTest, FilesThatAreNotWholeMp3sDoNotOpen)
{
    const zqtest::TempFolder home;
    const std::filesystem::path cut = home.Path() / "cut.mp3";
    const os::AudioBytes whole = Sound("chat_notice.mp3");
    ASSERT_TRUE(os::WriteFileAtomically(cut, whole->data(), whole->size() / 2));
    EXPECT_EQ(mixer.OpenStream(cut), 0u);
    EXPECT_EQ(mixer.OpenStream(home.Path() / "missing.mp3"), 0u);
    EXPECT_EQ(mixer.OpenStream(home.Path()), 0u); // a folder
    EXPECT_FALSE(mixer.Start(0, 1));
    EXPECT_EQ(mixer.Status(0), os::AudioStreamStatus::Closed);
    mixer.Settle();
    EXPECT_EQ(recording.FrameCount(), 0u);
}

// A device that goes away a tenth of a second into the sound.
class VanishingDeviceTest : public MixerTest {
protected:
    VanishingDeviceTest()
        : MixerTest(os::kAudioRate / 10)
    {
    }
};

TEST_F(VanishingDeviceTest, EndsItsStreamsWithTheirNoticesAndPlaysOnIntoNothing)
{
    os::Event told(true);
    const os::AudioStreamId a = Open("friend_login_notice.mp3");
    const os::AudioStreamId b = Open("chat_notice.mp3");
    std::atomic<int> notices { 0 };
    auto notice = [&](os::AudioMixer&, os::AudioStreamId) {
        if (++notices == 2)
            told.Set();
    };
    ASSERT_TRUE(Start(a, 1, notice));
    ASSERT_TRUE(Start(b, 0, notice)); // endless: only the device's end stops it
    clock.Advance(500);
    ASSERT_TRUE(told.Wait(std::chrono::milliseconds(zqtest::kHangCeiling).count()));
    EXPECT_EQ(mixer.Status(a), os::AudioStreamStatus::Done);
    EXPECT_EQ(mixer.Status(b), os::AudioStreamStatus::Done);
    EXPECT_LE(recording.FrameCount(), size_t { os::kAudioRate / 10 });

    // The next sound plays on the null device that took its place.
    recording.Clear();
    ASSERT_TRUE(Start(Open("message.mp3")));
    PlayOut();
    EXPECT_EQ(recording.FrameCount(), size_t { os::kAudioRate * 180 / 1000 });
}

// A mixer whose device is opened by the mixer when it is first needed; the opener counts
// its calls and gives no device.
class LateDeviceTest : public MixerTest {
protected:
    LateDeviceTest()
        : MixerTest(os::AudioDeviceOpener([this] {
            ++opened;
            return std::unique_ptr<os::AudioDevice>();
        }))
    {
    }
    std::atomic<int> opened { 0 };
};

TEST_F(LateDeviceTest, OpensTheDeviceOnceWhenAStreamFirstPlaysAndPlaysIntoNothingWithoutOne)
{
    const os::AudioStreamId first = Open("message.mp3");
    mixer.Settle();
    EXPECT_EQ(opened.load(), 0) << "opened before anything played";
    ASSERT_TRUE(Start(first));
    EXPECT_EQ(opened.load(), 1);
    PlayOut();
    EXPECT_EQ(mixer.Status(first), os::AudioStreamStatus::Done);
    EXPECT_EQ(recording.FrameCount(), size_t { os::kAudioRate * 180 / 1000 });

    ASSERT_TRUE(Start(Open("memo.mp3")));
    PlayOut();
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(recording.FrameCount(), size_t { os::kAudioRate * (180 + 300) / 1000 });
}

} // namespace
