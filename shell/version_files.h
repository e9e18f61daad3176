#pragma once

// Small XML files on the portal's platform web host (a setting, ZQ_PLATFORM_URL) that steer
// the client from outside: the install version file says which client version is current,
// the pre-check file switches clean-up actions on, and the game information file gives
// per-game values such as the age limit. Every download failure falls back silently: up to
// date, items off, age limit 0.
//
// Nothing downloaded is ever run: an out-of-date client is not patched here, the user is
// sent to the portal's download page in his browser instead.

#include <cstdint>
#include <string>

// Paths on the platform web host.
constexpr char16_t kInstallVersionPath[] = u"/zelvoquil/install/version.xml";
constexpr char16_t kClientDownloadPath[] = u"/zelvoquil/install/download.html";
constexpr char16_t kPrecheckPath[] = u"/zelvoquil/precheck.xml";
constexpr char16_t kGameInfoPath[] = u"/zelvoquil/gameinfo.xml";
constexpr char16_t kGameManagerGuidePath[] = u"/qrt/html/pop_qrt_guide.html";
constexpr char16_t kPopupLauncherPath[]
    = u"/zelvoquil/html/quilpopup.html?width==%d&&height==%d&&target==%s&&scroll==%s";

// The platform web host's address followed by the path.
std::u16string PlatformUrl(const char16_t* path);

// True when the running program is not older than the install version file says. A file
// that cannot be read, or whose version is not four numbers, counts as up to date.
bool IsClientUpToDate();

// Opens the portal's download page of the client in the user's browser: 1 when a browser
// was started on it, else 0.
int StartPatch();

// 1 when the game manager is installed; otherwise asks the user in the system box whether
// to see its installation guide, opens the guide on OK, and returns 0.
int CheckQRTInstalled();

// The page in a browser popup of that size, through the popup launcher page: true when a
// browser was started.
bool OpenPopupPage(const char16_t* page, int width, int height, bool scroll);

// Removes the leftovers the pre-check file names (and the old auto-start value "ConMsg").
// Always 1.
int RunPrecheck();

// The game's age limit from the game information file; 0 when it gives none.
int32_t GetGameAgeLimit(uint32_t gameCode);
