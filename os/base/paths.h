#pragma once

#include <filesystem>

namespace os {

// Per-user locations. Each follows the XDG variables (a relative value counts as unset);
// when ZQ_HOME is set every one of them moves under that folder instead, so tests never
// touch the real home.
enum class UserFolder {
    Data, // $XDG_DATA_HOME/zelvoquil
    SharedData, // $XDG_DATA_HOME/zelvo (the folder the portal's programs share)
    Config, // $XDG_CONFIG_HOME/zelvoquil
    Autostart, // $XDG_CONFIG_HOME/autostart
    Cache, // $XDG_CACHE_HOME/zelvoquil
    Documents, // $XDG_DOCUMENTS_DIR or ~/Documents
    Desktop, // $XDG_DESKTOP_DIR or ~/Desktop
    Temp, // $TMPDIR or /tmp
    CommonData, // $XDG_DATA_HOME (the application data folder the shared folder lives in)
    Programs, // ~/.local/lib (where the portal's other programs would be installed)
    Runtime, // $XDG_RUNTIME_DIR/zelvoquil, or $TMPDIR/zelvoquil-<uid> (sockets, per-session state)
};

// The folder's path, always absolute; it is not created.
std::filesystem::path UserFolderPath(UserFolder folder);

// The folder's path, created (with parents, mode 0700) when missing. Empty on failure.
std::filesystem::path EnsureUserFolder(UserFolder folder);

// Makes the folder and whichever of its parents are missing, each mode 0700: what goes
// there is the user's alone. Folders already there keep their modes. False when the path
// is not a folder afterwards.
bool MakePrivateFolders(const std::filesystem::path& folder);

// The folder ZQ_HOME names, as given, or the one a test put in its place; empty when none.
std::filesystem::path RedirectedHome();

// For test programs that may not change their environment, since a toolkit's threads read it
// for the rest of the run: the folder that stands for ZQ_HOME from now on, within this
// process (empty: ZQ_HOME's again). Any thread may call it.
void SetHomeForTesting(const std::filesystem::path& home);

} // namespace os
