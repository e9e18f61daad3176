#pragma once

// Launchers of the program. A shortcut here is a desktop entry (".desktop" file), the
// form the desktop's menus and file managers start programs from.

// Saves a desktop entry starting `target` at `linkPath`, with ".desktop" appended unless
// the path ends with it (any case), creating missing folders. The description and
// arguments are optional; the arguments are split on blanks (double quotes group). The
// icon is `iconPath` when given (the index has no meaning for image files); an
// executable holds no icon here, so none is named for the target itself. 1 when saved.
int CreateShellShortcut(const char16_t* target, const char16_t* linkPath, const char16_t* description,
    const char16_t* arguments, const char16_t* iconPath, int iconIndex);

// The program's launchers on its first run: on the desktop and in the applications menu
// under "Zelvo". Nothing is made once the local settings exist (1). Else the result of
// the last launcher written, 0 when there was no folder to put one in.
int CreateFirstRunShortcuts();
