#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Starting other programs. A program is always started from its own words, each one
// argument as it stands: nothing passes through a shell, so no text from outside can
// become a command.

// The program's full path: the name itself when it holds a '/', else the first
// executable of that name on PATH; empty when there is none.
std::string FindProgram(std::string_view name);

// Starts the program named by the first word with the words as its arguments and lets
// it run on by itself (it is never left to us to wait for). False, with the error
// number, when it could not be started; the process id of the started program.
bool SpawnDetached(const std::vector<std::string>& words, uint32_t* processId = nullptr, int* error = nullptr);

// Tests and headless runs see every start instead: the hook answers in place of the
// system. Returns the hook it replaces; an empty one starts programs again.
using SpawnHook = std::function<bool(const std::vector<std::string>& words, uint32_t* processId)>;
SpawnHook SetSpawnHook(SpawnHook hook);

// Whether the desktop's handler, given the file, could run it as a program: the file has
// an execute bit, or it is a program, a script, a desktop launcher or another kind the
// desktop starts, told by its first bytes as well as by its name (a name's ending can hide
// behind blanks or dots). True as well for what cannot be looked at or is no plain file.
bool CouldRunAsProgram(const std::filesystem::path& path);

// The command that shows a web address in the user's browser.
struct BrowserCommand {
    std::vector<std::string> words;
    // The word that holds the address in place of "%s", or -1: the address is a word of
    // its own after the others.
    int addressWord { -1 };

    bool Empty() const { return words.empty(); }
    // The words with the address put in its place.
    std::vector<std::string> With(std::string_view address) const;
};

// The user's own choice first when asked (the first entry of $BROWSER, a list separated
// by ':', whose program exists; its words are split at blanks, quotes keep blanks in a
// word, "%s" marks the address and "%%" is a '%'), then the desktop's handler
// (xdg-open). 0 with the command, else an error number (ENOENT: none was found).
int FindBrowserCommand(bool preferUserBrowser, BrowserCommand& command);

// An address a browser may be given: http or https, a host, no blanks or control
// characters.
bool IsWebAddress(std::u16string_view address);

} // namespace os
