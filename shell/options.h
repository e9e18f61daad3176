#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The user's options: 31 flags, 6 integers and 4 strings by index, kept in memory under
// one lock and stored in the options file "Config.cfg" (an "ssi3" packet file), read once
// at start-up and written when the user applies the settings. Some indexes live in the
// messenger core's configuration and are read and written through the client object.
enum RZOptionIndex : int {
    kOptionShowOffline = 0,
    kOptionAutoHide = 2,
    // The notifications, in (message or toast, sound) pairs.
    kOptionLoginMessage = 3,
    kOptionLoginSound = 4,
    kOptionGameMessage = 5,
    kOptionGameSound = 6,
    kOptionChatMessage = 7,
    kOptionChatSound = 8,
    kOptionNoteMessage = 9,
    kOptionNoteSound = 10,
    kOptionGuildMessage = 11,
    kOptionGuildSound = 12,
    kOptionBirthdayMessage = 13,
    kOptionBirthdaySound = 14,
    kOptionLevelUpMessage = 15,
    kOptionLevelUpSound = 16,
    kOptionGiftMessage = 17,
    kOptionGiftSound = 18,
    kOptionChatHistory = 19, // core local configuration key 2
    kOptionAutoAway = 20,
    kOptionCoreKey4 = 21, // core local configuration key 4
    kOptionAutoLogin = 22,
    kOptionAutoStart = 23,
    kOptionAcceptFriendRequests = 25, // core configuration, mask 8
    kOptionTopWindow = 26,
    kOptionListUpward = 27,
    kOptionCleared = 28, // 0 after every load
    kOptionNoAnimation = 29,
    kOptionShowNews = 30, // core local configuration key 9

    kOptionAwayMinutes = 1, // integer
    kOptionNoteReception = 3, // integer, core configuration mask 2
    kOptionGameInviteReception = 4, // integer, core configuration mask 4

    kOptionHistoryFolder = 0, // string, core local configuration key 3
    kOptionReceiveFolder = 1, // string, key 1
    kOptionNewsPauseDate = 2, // string, key 8
    kOptionAdToastDate = 3, // string, key 7
};

constexpr int kOptionFlagCount = 31;
constexpr int kOptionIntCount = 6;
constexpr int kOptionStringCount = 4;
constexpr uint32_t kConfigFileVersion = 106;

void ResetOptionDefaults();

// An index out of range reads as off, 0 or empty and changes nothing.
bool GetOptionFlag(int index);
void SetOptionFlag(int index, uint32_t value);
int32_t GetOptionInt(int index);
void SetOptionInt(int index, int32_t value);
// Every string option is kept in the core's local configuration.
void GetOptionString(std::u16string& out, int index);
void SetOptionString(int index, const char16_t* text);

// A word beside the options, not stored in the file.
uint32_t GetOptionExtraWord();
void SetOptionExtraWord(uint32_t value);
void RaiseOptionExtraWord(); // sets it to 1

// Reads the per-user "Config.cfg", or the one beside the program when there is none. A
// missing, corrupt or too old file gives the defaults and rewrites the auto-start entry.
void LoadConfigFile();
// Writes the per-user "Config.cfg" and brings the auto-start entry in line with flag 23.
void SaveConfigFile();
// The options from an options file's bytes: false (and the defaults) when they are not
// a readable file of version 102 or later. Touches nothing outside memory.
bool ReadConfigFileBytes(const uint8_t* data, size_t size);

// The auto-start entry: HKCU "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" "ZelvoQuil"
// holding the program's quoted path, and its launcher in the desktop's autostart folder.
void SetAutoStart(bool on);
// Rewrites the entry with the current path when it exists, else removes it; whether it
// existed.
bool SyncAutoStart();

// The core says a full-screen game runs, or the window in front covers the whole screen.
bool IsFullScreenAppActive();

// Ties option indexes to the controls of the settings window's pages.
struct RZOptionBinding {
    enum Kind : int32_t { kCheckBox = 1, kNumberEdit = 2, kFolderEdit = 3, kRadioGroup = 4 };
    int32_t index; // -1 ends a page
    int32_t kind;
    const char16_t* control;
};
constexpr int kOptionBindingPageCount = 6;
// The page's rows ending with index -1; null for a page without a table.
const RZOptionBinding* GetOptionBindings(int page);
