#include "shell/sound_manager.h"

#include "os/base/process.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

struct NotificationSound {
    std::u16string_view button;
    std::u16string_view file;
};

constexpr std::array<NotificationSound, CRZSoundManager::kSoundCount> kSounds { {
    { u"btn_play_login", u"friend_login_notice.mp3" },
    { u"btn_play_game", u"friend_gamestart_notice.mp3" },
    { u"btn_play_chat", u"chat_notice.mp3" },
    { u"btn_play_note", u"note_notice.MP3" },
    { u"btn_play_guild", u"guild_notice.MP3" },
    { u"btn_play_birthday", u"friend_birthday_notice.mp3" },
    { u"btn_play_levelup", u"friend_levelup_notice.mp3" },
    { u"btn_play_gift", u"gift_notice.mp3" },
} };

constexpr std::array<std::u16string_view, 4> kLegacyFiles { u"login.mp3", u"message.mp3", u"email.mp3", u"memo.mp3" };

// The program's folder with a trailing separator; "./" when the program's path is unknown.
std::u16string ProgramFolderSlash()
{
    const std::u16string program = os::ProgramPath().u16string();
    const size_t slash = program.rfind(u'/');
    return slash == std::u16string::npos ? u"./" : program.substr(0, slash + 1);
}

// The player's state. Its lock is a plain mutex (the functions that the others call while
// holding it have unlocked forms below), so that ThreadSanitizer checks its order against
// the driver's lock: this lock may be held while calling the driver, and the driver never
// holds its own while calling us.
struct Player {
    std::mutex lock;
    std::vector<os::AudioStreamId> streams; // started, not yet closed, in start order
    std::array<std::u16string, kLegacyFiles.size()> legacyPaths; // built on first use
    // Declared last so that, should the process end with the driver open, it stops while the
    // lock its notices take still exists.
    std::unique_ptr<os::AudioMixer> driver;
};

Player& ThePlayer()
{
    static Player player;
    return player;
}

bool IsAnySoundPlayingLocked(Player& player)
{
    if (!player.driver)
        return false;
    return std::any_of(player.streams.begin(), player.streams.end(),
        [&](os::AudioStreamId id) { return player.driver->Status(id) == os::AudioStreamStatus::Playing; });
}

void StopAllSoundStreamsLocked(Player& player)
{
    if (player.driver)
        for (os::AudioStreamId id : player.streams)
            player.driver->Close(id);
    player.streams.clear();
}

} // namespace

CRZSoundManager* CRZSoundManager::GetInstance()
{
    static CRZSoundManager* const instance = new CRZSoundManager();
    return instance;
}

CRZSoundManager::CRZSoundManager()
    : m_soundFolder(ProgramFolderSlash() + u"sound/")
{
}

void CRZSoundManager::StartDriver()
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    if (!player.driver)
        player.driver = os::AudioMixer::Open();
}

void CRZSoundManager::StopDriver()
{
    Player& player = ThePlayer();
    std::unique_ptr<os::AudioMixer> closing;
    {
        std::lock_guard hold(player.lock);
        StopAllSoundStreamsLocked(player);
        closing = std::move(player.driver);
    }
    // The driver's thread ends here, with the lock released: a notice it is telling just
    // now takes the lock, finds its stream gone and returns.
    closing.reset();
}

int CRZSoundManager::PlayByIndex(int index)
{
    if (index < 0 || index >= kSoundCount)
        return 0;
    PlaySoundStream(m_soundFolder + std::u16string(kSounds[static_cast<size_t>(index)].file), false);
    return 1;
}

int CRZSoundManager::PlayByButtonName(const char16_t* buttonName)
{
    if (!buttonName)
        return 0;
    for (size_t i = 0; i < kSounds.size(); ++i)
        if (kSounds[i].button == buttonName)
            return PlayByIndex(static_cast<int>(i));
    return 0;
}

void PlaySoundStream(const std::u16string& path, bool stopOthers)
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    if (!player.driver)
        return;
    if (stopOthers && IsAnySoundPlayingLocked(player))
        StopAllSoundStreamsLocked(player);
    const os::AudioStreamId stream = player.driver->OpenStream(std::filesystem::path(path));
    if (!stream)
        return;
    player.streams.push_back(stream);
    player.driver->Start(stream, 1, OnSoundStreamEnd);
}

void StopAllSoundStreams()
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    StopAllSoundStreamsLocked(player);
}

bool IsAnySoundPlaying()
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    return IsAnySoundPlayingLocked(player);
}

void OnSoundStreamEnd(os::AudioMixer& driver, os::AudioStreamId stream)
{
    Player& player = ThePlayer();
    bool listed = false;
    {
        std::lock_guard hold(player.lock);
        const auto end = std::remove(player.streams.begin(), player.streams.end(), stream);
        listed = end != player.streams.end();
        player.streams.erase(end, player.streams.end());
    }
    // A stream no longer listed was closed by whoever took it off the list.
    if (listed)
        driver.Close(stream);
}

void PlayLegacySound(int index)
{
    if (index < 0 || index >= static_cast<int>(kLegacyFiles.size()))
        return;
    std::u16string path;
    {
        Player& player = ThePlayer();
        std::lock_guard hold(player.lock);
        if (player.legacyPaths[0].empty()) {
            // The same folder as the notification sounds: on a system whose file names
            // ignore case, "Sound" and "sound" are one folder, and so they are for us.
            const std::u16string folder = CRZSoundManager::GetInstance()->SoundFolder();
            for (size_t i = 0; i < kLegacyFiles.size(); ++i)
                player.legacyPaths[i] = folder + std::u16string(kLegacyFiles[i]);
        }
        path = player.legacyPaths[static_cast<size_t>(index)];
    }
    PlaySoundStream(path, false);
}

size_t OpenSoundStreamCount()
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    return player.streams.size();
}

os::AudioMixer* SoundDriver()
{
    Player& player = ThePlayer();
    std::lock_guard hold(player.lock);
    return player.driver.get();
}
