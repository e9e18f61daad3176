#pragma once

#include "os/audio/audio_mixer.h"

#include <cstddef>
#include <string>

// The notification sounds by index.
enum RZSoundIndex : int {
    kRZSoundFriendLogin = 0,
    kRZSoundGameStart = 1,
    kRZSoundChat = 2,
    kRZSoundNote = 3,
    kRZSoundGuild = 4,
    kRZSoundBirthday = 5,
    kRZSoundLevelUp = 6,
    kRZSoundGift = 7,
};

// The notification sounds: short mp3 files in the "sound" folder beside the program,
// played as streams of the sound driver (os/audio). Several may sound at once; each stream
// is closed when it has played to its end. Every failure is silent: no output, a missing
// file or one that is not a whole mp3 plays nothing and tells no one.
class CRZSoundManager {
public:
    // The eight notification sounds, in index order.
    static constexpr int kSoundCount = 8;

    // The process's manager, made on first use and kept for the life of the process.
    static CRZSoundManager* GetInstance();

    virtual ~CRZSoundManager() = default;
    CRZSoundManager(const CRZSoundManager&) = delete;
    CRZSoundManager& operator=(const CRZSoundManager&) = delete;

    // Opens the driver: ALSA's default device, or a device that plays into nothing when
    // there is no usable output (or ZQ_AUDIO=null). The device itself, and the sound
    // libraries, are opened when the first sound plays. Once at start-up; again does nothing.
    void StartDriver();
    // Closes every stream, then the driver. Once at shut-down.
    void StopDriver();

    // Plays the index's sound beside any playing ones: 1 when the index is 0 to 7 (whether
    // or not anything is heard), else 0.
    int PlayByIndex(int index);
    // Plays the sound whose preview button in the settings has exactly this name: 1 when
    // there is one, else 0.
    int PlayByButtonName(const char16_t* buttonName);

    // The program's folder followed by "sound/".
    const std::u16string& SoundFolder() const { return m_soundFolder; }

private:
    CRZSoundManager();

    std::u16string m_soundFolder;
};

// The stream player under the manager, shared by every thread.

// Starts one stream of the file, once; with stopOthers, every playing stream stops first.
// Nothing while the driver is closed.
void PlaySoundStream(const std::u16string& path, bool stopOthers);
// Closes every open stream.
void StopAllSoundStreams();
// True when an open stream is playing.
bool IsAnySoundPlaying();
// The end notice of every stream: forgets the stream, then closes it once the player's
// lock is released (the driver's calls take the driver's own lock).
void OnSoundStreamEnd(os::AudioMixer& driver, os::AudioStreamId stream);
// The older player: index 0 to 3 plays "login.mp3", "message.mp3", "email.mp3" or
// "memo.mp3" from the sound folder; other indexes play nothing.
void PlayLegacySound(int index);

// Streams started and not yet closed.
size_t OpenSoundStreamCount();
// The open driver, or null (tests settle it on the virtual clock).
os::AudioMixer* SoundDriver();
