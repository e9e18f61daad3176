#include "os/audio/audio_device.h"
#include "os/audio/audio_mixer.h"
#include "os/audio/mp3_decoder.h"
#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/process.h"
#include "shell/sound_manager.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> Decoded(const fs::path& file)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    EXPECT_TRUE(os::ReadWholeFile(file, *bytes)) << file;
    return os::DecodeMp3(bytes);
}

bool IsSilent(const std::vector<int16_t>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) < 64; });
}

// The driver on the null device (ZQ_AUDIO=null) and the virtual clock, recording what it
// plays; the sounds are those the build put beside the test program.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_audio.emplace("ZQ_AUDIO", "null");
        manager->StartDriver();
        ASSERT_NE(SoundDriver(), nullptr);
    }
    void TearDown() override
    {
        manager->StopDriver();
        m_audio.reset();
    }

    static void Settle()
    {
        if (os::AudioMixer* driver = SoundDriver())
            driver->Settle();
    }

    // Lets the clock run until no sound plays; every end notice has been told then.
    void PlayOut()
    {
        for (int i = 0; i < 100; ++i) {
            Settle();
            if (!IsAnySoundPlaying())
                return;
            clock.Advance(250);
        }
        FAIL() << "still playing";
    }

    CRZSoundManager* manager { CRZSoundManager::GetInstance() };
    os::VirtualClock clock;
    os::AudioRecording recording;

private:
    std::optional<zqtest::ScopedEnv> m_audio;
};

TEST_F(SoundManagerTest, SoundFolderIsBesideTheProgram)
{
    EXPECT_EQ(fs::path(manager->SoundFolder()), os::ProgramFolder() / "sound/");
}

TEST_F(SoundManagerTest, EachNotificationSoundPlaysByIndexAndByButtonName)
{
    const struct {
        const char16_t* button;
        const char* file;
        int lengthMs;
    } sounds[] = {
        { u"btn_play_login", "friend_login_notice.mp3", 800 },
        { u"btn_play_game", "friend_gamestart_notice.mp3", 750 },
        { u"btn_play_chat", "chat_notice.mp3", 500 },
        { u"btn_play_note", "note_notice.MP3", 900 },
        { u"btn_play_guild", "guild_notice.MP3", 800 },
        { u"btn_play_birthday", "friend_birthday_notice.mp3", 1100 },
        { u"btn_play_levelup", "friend_levelup_notice.mp3", 1000 },
        { u"btn_play_gift", "gift_notice.mp3", 700 },
    };
    for (int index = 0; index < CRZSoundManager::kSoundCount; ++index) {
        const auto& sound = sounds[index];
        SCOPED_TRACE(sound.file);
        const std::vector<int16_t> file = Decoded(os::ProgramFolder() / "sound" / sound.file);

        recording.Clear();
        EXPECT_EQ(manager->PlayByIndex(index), 1);
        EXPECT_TRUE(IsAnySoundPlaying());
        PlayOut();
        const std::vector<int16_t> byIndex = recording.Samples();
        EXPECT_EQ(byIndex.size(), size_t(sound.lengthMs) * os::kAudioRate / 1000 * os::kAudioChannels);
        EXPECT_FALSE(IsSilent(byIndex));
        EXPECT_TRUE(byIndex == file);

        recording.Clear();
        EXPECT_EQ(manager->PlayByButtonName(sound.button), 1);
        PlayOut();
        EXPECT_TRUE(recording.Samples() == file);
        EXPECT_EQ(OpenSoundStreamCount(), 0u);
    }
}

TEST_F(SoundManagerTest, UnknownIndexesAndButtonNamesPlayNothing)
{
    EXPECT_EQ(manager->PlayByIndex(8), 0);
    EXPECT_EQ(manager->PlayByIndex(-1), 0);
    EXPECT_EQ(manager->PlayByButtonName(u"BTN_PLAY_NOTE"), 0); // names compare exactly
    EXPECT_EQ(manager->PlayByButtonName(u"btn_play"), 0);
    EXPECT_EQ(manager->PlayByButtonName(nullptr), 0);
    PlayLegacySound(4);
    PlayLegacySound(-1);
    EXPECT_EQ(OpenSoundStreamCount(), 0u);
    PlayOut();
    EXPECT_EQ(recording.FrameCount(), 0u);
}

TEST_F(SoundManagerTest, TheOlderPlayerPlaysItsFourSounds)
{
    const char* files[] = { "login.mp3", "message.mp3", "email.mp3", "memo.mp3" };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(files[index]);
        recording.Clear();
        PlayLegacySound(index);
        PlayOut();
        EXPECT_TRUE(recording.Samples() == Decoded(os::ProgramFolder() / "sound" / files[index]));
        EXPECT_FALSE(IsSilent(recording.Samples()));
    }
}

TEST_F(SoundManagerTest, IsAnySoundPlayingFollowsTheStreams)
{
    EXPECT_FALSE(IsAnySoundPlaying());
    manager->PlayByIndex(2); // 500 ms
    manager->PlayByIndex(5); // 1100 ms
    Settle(); // both are mixed as far as the device takes before the clock moves
    EXPECT_TRUE(IsAnySoundPlaying());
    EXPECT_EQ(OpenSoundStreamCount(), 2u);

    clock.Advance(700);
    Settle();
    EXPECT_EQ(OpenSoundStreamCount(), 1u); // the first ended and was closed
    EXPECT_TRUE(IsAnySoundPlaying());

    clock.Advance(500);
    Settle();
    EXPECT_EQ(OpenSoundStreamCount(), 0u);
    EXPECT_FALSE(IsAnySoundPlaying());
}

TEST_F(SoundManagerTest, StoppingCutsEveryStreamOff)
{
    // Stopping all streams, then stopping the driver while sounds play: the list empties,
    // nothing more sounds and no end notice follows.
    for (bool driverToo : { false, true }) {
        SCOPED_TRACE(driverToo ? "StopDriver" : "StopAllSoundStreams");
        recording.Clear();
        manager->PlayByIndex(5);
        manager->PlayByIndex(6);
        Settle();
        clock.Advance(200);
        Settle();
        EXPECT_TRUE(IsAnySoundPlaying());
        if (driverToo)
            manager->StopDriver();
        else
            StopAllSoundStreams();
        EXPECT_EQ(OpenSoundStreamCount(), 0u);
        EXPECT_FALSE(IsAnySoundPlaying());
        const size_t heard = recording.FrameCount();
        clock.Advance(2000);
        Settle();
        EXPECT_EQ(recording.FrameCount(), heard);
        EXPECT_LT(heard, size_t { os::kAudioRate / 2 });
    }
    // With the driver closed, plays answer as usual and sound nothing.
    EXPECT_EQ(SoundDriver(), nullptr);
    EXPECT_EQ(manager->PlayByIndex(0), 1);
    EXPECT_EQ(manager->PlayByButtonName(u"btn_play_gift"), 1);
    EXPECT_FALSE(IsAnySoundPlaying());
    EXPECT_EQ(OpenSoundStreamCount(), 0u);
}

TEST_F(SoundManagerTest, StopOthersStopsOnlyWhenAskedAndBadFilesPlayNothing)
{
    const zqtest::TempFolder scratch;
    const fs::path folder = scratch.Path();
    const std::vector<int16_t> chat = Decoded(os::ProgramFolder() / "sound" / "chat_notice.mp3");
    {
        auto whole = std::make_shared<std::vector<uint8_t>>();
        ASSERT_TRUE(os::ReadWholeFile(os::ProgramFolder() / "sound" / "chat_notice.mp3", *whole));
        ASSERT_TRUE(os::WriteFileAtomically(folder / "cut.mp3", whole->data(), whole->size() - 100));
        const char text[] = "not a sound";
        ASSERT_TRUE(os::WriteFileAtomically(folder / "text.mp3", text, sizeof text));
    }
    for (const char* bad : { "cut.mp3", "text.mp3", "missing.mp3" }) {
        PlaySoundStream((folder / bad).u16string(), false);
        EXPECT_EQ(OpenSoundStreamCount(), 0u) << bad;
    }

    const fs::path chatFile = os::ProgramFolder() / "sound" / "chat_notice.mp3";
    manager->PlayByIndex(6);
    PlaySoundStream(chatFile.u16string(), false);
    EXPECT_EQ(OpenSoundStreamCount(), 2u);
    Settle();
    recording.Clear();
    PlaySoundStream(chatFile.u16string(), true);
    EXPECT_EQ(OpenSoundStreamCount(), 1u);
    PlayOut();
    // Only the last chat sound was left to play.
    EXPECT_TRUE(recording.Samples() == chat);
}

// End notices close their own streams on the driver's thread while other threads play,
// ask and stop: the two locks are never taken in opposite orders (ThreadSanitizer checks
// the order as well), so nothing waits for ever.
TEST_F(SoundManagerTest, EndNoticesRaceWithPlayersAndStopsWithoutDeadlock)
{
    std::atomic<bool> done { false };
    std::thread asker([&] {
        while (!done) {
            (void)IsAnySoundPlaying();
            if (OpenSoundStreamCount() < 4)
                PlayLegacySound(1);
        }
    });
    for (int round = 0; round < 40; ++round) {
        manager->PlayByIndex(round % CRZSoundManager::kSoundCount);
        manager->PlayByIndex(2);
        clock.Advance(150);
        if (round % 10 == 9) {
            // Notices may be on their way while the driver goes.
            manager->StopDriver();
            manager->StartDriver();
        }
    }
    done = true;
    asker.join();
    PlayOut();
    EXPECT_EQ(OpenSoundStreamCount(), 0u);
}

} // namespace
