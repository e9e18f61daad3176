#pragma once

// Where a received file lies and how the user opens it. A file's name comes from the
// peer: it names a file inside the download folder or nothing at all, and opening a
// received file never runs it.

#include "stream/records/session_records.h"

#include <string>

// The file name of an event, as the core holds it.
std::u16string FileNameOf(const CRZFileEventRecord& event);

// folder + "/" + name when the name is a plain file name (no folder part of either kind,
// not "." or "..", no control character); empty otherwise, or for an empty folder.
std::u16string ReceivedFilePath(const std::u16string& folder, const std::u16string& name);

// Opens a received file with the desktop's handler for its kind. A file that could run as
// a program (any execute bit; by its content or its name a program, a script or a desktop
// launcher) is shown in its folder instead; a path that names no regular file (missing, a
// link, a folder) opens nothing. True when a program was started.
bool OpenReceivedFile(const std::u16string& path);

// Shows the folder in the desktop's file manager. True when a program was started.
bool OpenFolder(const std::u16string& folder);
