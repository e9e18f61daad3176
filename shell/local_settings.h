#pragma once

#include "os/ui/window.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the client remembers for the user on this machine apart from the options: window
// positions, the saved login, the chat font, the friend list's sort mode and height, the
// last chosen game and the download folder. Kept in memory under one lock and stored as
// one packed block in the value "LocalSetting" of HKCU "Software\Zelvo\ZelvoQuil"; the
// saved password is stored sealed with the user's data protection key, never in the clear.
// A stored value is read only up to kLocalSettingsValueLimit bytes, so the writer keeps
// within it: the extra string, then the password, then the download folder are left out
// of a value that would pass it (never the login id).

// The numbers of the chat font, shared by its two forms.
struct RZLogFontNumbers {
    int32_t height { 0 };
    int32_t width { 0 };
    int32_t escapement { 0 };
    int32_t orientation { 0 };
    int32_t weight { 0 };
    uint8_t italic { 0 };
    uint8_t underline { 0 };
    uint8_t strikeOut { 0 };
    uint8_t charSet { 0 };
    uint8_t outPrecision { 0 };
    uint8_t clipPrecision { 0 };
    uint8_t quality { 0 };
    uint8_t pitchAndFamily { 0 };
};

// The chat font as the settings store it: 60 bytes, numbers little-endian, the face in
// the ANSI code page, zero-terminated.
struct RZLogFontA : RZLogFontNumbers {
    char faceName[32] {};

    static constexpr size_t kStoredSize = 60;
    void ToBytes(uint8_t* out) const;
    static RZLogFontA FromBytes(const uint8_t* bytes);
};

// The same with the face in UTF-16.
struct RZLogFontW : RZLogFontNumbers {
    char16_t faceName[32] {};
};

// Numbers copied; the face converted and cut to 31 whole characters.
void LogFontAToW(const RZLogFontA& in, RZLogFontW& out);
void LogFontWToA(const RZLogFontW& in, RZLogFontA& out);

constexpr uint32_t kLocalSettingsVersion = 112;
constexpr uint32_t kLocalSettingsValueLimit = 1024;
constexpr char16_t kLocalSettingsKey[] = u"Software\\Zelvo\\ZelvoQuil";
constexpr char16_t kLocalSettingsValue[] = u"LocalSetting";

enum RZLocalSettingIndex : int {
    kLocalRectMain = 0,
    kLocalRectChat = 1,
    kLocalIntChatFontColour = 0,
    kLocalIntLastGame = 1,
    kLocalIntSortMode = 2,
    kLocalStringLoginId = 0,
    kLocalStringPassword = 1,
};

void LoadLocalSettings();
void SaveLocalSettings();
// Font, save-id flag, integers, pane height, note rectangles centred in the primary work
// area and the download folder under the documents folder (which is created); the window
// rectangles, the login strings, the second flag and the extra string stay.
void ResetLocalSettings();
// The settings from a stored value's bytes (null: no value), as a load reads them.
// Touches nothing outside memory except creating the documents folder for the defaults.
void ReadLocalSettingsValue(const uint8_t* data, size_t size);
// Back to the state before the first load: zeros and empty texts, the second flag 1.
void ClearLocalSettings();

// An index out of range reads as 0 or empty and changes nothing.
uint32_t GetLocalFlag(int index); // 0: keep the login id
void SetLocalFlag(int index, uint32_t value);
void GetLocalRect(os::Rect& out, int index);
void SetLocalRect(int index, int left, int top, int right, int bottom);
int32_t GetLocalInt(int index);
void SetLocalInt(int index, int32_t value);
void GetLocalString(std::u16string& out, int index);
void SetLocalString(int index, const char16_t* text);
void GetChatFont(int index, RZLogFontW& out);
void SetChatFont(int index, const RZLogFontW& font);
int32_t GetLocalValue(); // the friend list's pane height
void SetLocalValue(int32_t height);
uint8_t GetLocalByte();
void SetLocalByte(uint8_t value);
void GetLocalExtraString(std::u16string& out);
void SetLocalExtraString(const char16_t* text);
void GetNoteBoxRect(os::Rect& out);
void SetNoteBoxRect(int left, int top, int right, int bottom);
void GetNoteWindowRect(os::Rect& out);
void SetNoteWindowRect(int left, int top, int right, int bottom);
void GetDownloadFolder(std::u16string& out);
// The program's own folder among the user's documents ("젤보 퀼"): where received files
// and saved chats go unless the user chose other folders. Not made here.
std::u16string ProgramDocumentsFolder();
// A relative folder is refused: the folder kept stays as it was.
void SetDownloadFolder(const char16_t* text);
