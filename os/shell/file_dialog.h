#pragma once

#include "os/ui/messages.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The system's file open, file save and folder choosers.
enum class FileDialogKind { Open, Save, Folder };

struct FileFilter {
    std::u16string name; // "Text File(*.txt)"
    std::u16string pattern; // "*.txt"
};

// While a folder chooser is open, what its owner may change in it; asked from the
// owner's callbacks (FolderChooserEvents), each takes effect in order. After the chooser
// closed, nothing happens.
class FolderChooserControl {
public:
    virtual ~FolderChooserControl() = default;
    // Whether the chooser's OK button can be pressed.
    virtual void EnableOk(bool enable) = 0;
    // Shows that folder as the one under the cursor; a folder that is not there changes nothing.
    virtual void SetSelection(std::u16string_view folder) = 0;
    // The status line under the chooser.
    virtual void SetStatusText(std::u16string_view text) = 0;
};

// What the owner of a folder chooser hears while it is open, on the thread that opened
// it (which ShowFileDialog blocks meanwhile).
class FolderChooserEvents {
public:
    virtual ~FolderChooserEvents() = default;
    // Once, when the chooser shows.
    virtual void OnInitialized(FolderChooserControl& chooser) = 0;
    // The folder under the cursor (what OK would choose) changed: its path, empty when it
    // has none in the file system.
    virtual void OnSelectionChanged(FolderChooserControl& chooser, const std::u16string& folder) = 0;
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
    // Folder: the owner's callbacks; with them the chooser shows a status line, which
    // the owner fills. Null: neither.
    FolderChooserEvents* events { nullptr };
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
