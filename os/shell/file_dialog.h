#pragma once

#include "os/ui/messages.h"

#include <functional>
#include <string>
#include <vector>

namespace os {

// The system's file open, file save and folder choosers.
enum class FileDialogKind { Open, Save, Folder };

struct FileFilter {
    std::u16string name; // "Text File(*.txt)"
    std::u16string pattern; // "*.txt"
};

struct FileDialogRequest {
    FileDialogKind kind { FileDialogKind::Open };
    WindowId owner { 0 };
    std::u16string title; // empty: the chooser's own
    std::u16string folder; // where it starts; empty: the chooser's choice
    std::u16string fileName; // Save: the name it proposes
    std::u16string defaultExtension; // Save: added to a name typed without one ("txt")
    std::vector<FileFilter> filters;
    bool multiple { false }; // Open: several files may be chosen
    bool overwritePrompt { true }; // Save: asks before replacing a file
};

// Blocks the calling thread (which still serves what other threads send it) until the
// chooser is answered. The chosen paths; none when cancelled. Without a display that
// can show it, nothing is chosen.
std::vector<std::u16string> ShowFileDialog(const FileDialogRequest& request);

// Tests and headless runs script the answers: the handler sees every request first.
// Returns the handler it replaces; an empty one gives the choosers back.
using FileDialogHandler = std::function<std::vector<std::u16string>(const FileDialogRequest&)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// How the display in use shows choosers and boxes; scripted handlers go first.
void SetDisplayFileDialog(FileDialogHandler handler);

} // namespace os
