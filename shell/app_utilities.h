#pragma once

#include "os/ui/messages.h"
#include "stream/records/note_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers that the main window, the conversations and the notes share. Most are thin
// layers over requests of the client object: they keep no state and run on their
// caller's thread. A failed request gives the fallback each one names.

// The per-user product folder: the portal's shared folder plus "ZelvoQuil", created when
// missing; the program's own folder when the shared folder cannot be had. With a file
// name, the path of that file in it. The options file and the caches live there.
std::u16string GetUserDataPath(const char16_t* fileName = nullptr);

// Texts.
std::u16string GetStatusName(uint32_t status);
std::u16string GetNoteTypeName(const CRZNoteInfo2Record& note);
// The core's names of a game, "Unknown" when it cannot name it.
std::u16string GetGameShortName(uint32_t gameCode);
std::u16string GetGameFullName(uint32_t gameCode);
std::u16string FormatNoteSender(const CRZNoteInfo2Record& note);
std::u16string FormatReceiverList(const CRZNoteInfo2Record& note);
// The first receiver, or the shared empty reference when there is none.
const CRZUserRefRecord& GetNoteFirstEntry(const CRZNoteInfo2Record& note);
// The reference that stands in for a missing one: empty texts, serial 0.
const CRZUserRefRecord& GetEmptyUserRef();
// Text for the HTML views: "&", "<", ">" escaped, carriage returns dropped, line feeds
// as "<br>". Unescaping turns "<br>", "&lt;", "&gt;" and "&#39;" back, not "&amp;".
std::u16string HtmlEscape(std::u16string_view text);
std::u16string HtmlUnescape(std::u16string_view text);

// The messenger's state, from the user's own status word.
bool IsLoggedOut();
bool IsLoggingIn();
bool IsLoggedIn();

// The user's own game characters of a game (0: every game) whose names are not empty,
// in the core's order; 0 when the core could not be asked.
int GetMyCharacters(std::vector<CRZVirtualUserRecord>& characters, uint32_t gameCode);
bool HasMyCharacter(uint32_t gameCode);
// 1 with the first character of that game code and number (names may be empty here).
int FindMyCharacter(uint32_t gameCode, uint32_t characterNumber, CRZVirtualUserRecord& character);
// True when the reference names the user: the portal identity with the user's own
// login id, or one of the user's characters by serial and name.
bool IsMyIdentity(const CRZUserRefRecord& user);
// 1 with the friend of the user's game key (game code, character key) whose name is the
// reference's nickname: first in the groups of that game key, then among the friends
// outside any group.
int FindFriendByKey(const CRZUserRefRecord& user, uint32_t gameCode, uint32_t characterKey, CRZFriendInfoRecord& out);
// Whether the game of the note's first receiver (or sender) is one the core supports.
bool IsReceiverGameSupported(const CRZNoteInfo2Record& note);
bool IsSenderGameSupported(const CRZNoteInfo2Record& note);

// Files to send: nullopt when the path names a file that can be sent, else the text that
// tells the user why not (no such file, a folder, held by another program, cannot be
// read, or a path longer than a transfer request holds).
std::optional<std::u16string> CheckFileToSend(const std::u16string& path);

// System.
// Native (Hangul) or alphanumeric input for the window; nothing for no window.
void SetImeNativeMode(os::WindowId window, bool on);
bool IsImeNativeMode();
// Running processes whose program file name (without folder) is this name, in any case.
int CountProcessesByName(std::u16string_view executableName);
// Before a game starts: gives unused memory back and, when asked, minimises every
// window of the desktop. Always 0.
int PrepareGameLaunch(bool trimMemory, bool minimiseAll);
// Minimises every window of the desktop (true) or undoes it (false): the desktop's own
// "show desktop" (os::ShowDesktop); without a tray to bring the main window back from,
// the program's own windows are minimised instead.
void ShowDesktop(bool minimise);
