#pragma once

// Picking a folder (for received files, for chat transcripts) with the system's folder
// chooser: it opens in the current folder, shows the folder under the cursor in its status
// line, and gives the chosen folder back. The object lives on the caller's stack; DoModal
// blocks the caller's thread, which still serves what other threads send it, and on which
// the callbacks run while the chooser is open.

#include "os/shell/file_dialog.h"
#include "os/ui/messages.h"

#include <cstdint>
#include <string>
#include <string_view>

// The status line's form of a path: its first 35 characters and "..." when it is longer.
std::u16string ShortenForStatus(std::u16string_view text);

class CRZFolderDialog {
public:
    static constexpr char16_t kTitle[] = u"Current Selection";
    static constexpr int kChosen = 1;
    static constexpr int kCancelled = 2;
    static constexpr size_t kStatusLength = 35;

    // The folder to open in (null or empty: the chooser's own choice) and the window the
    // chooser belongs to.
    CRZFolderDialog(const char16_t* initialFolder, os::WindowId owner);
    virtual ~CRZFolderDialog() = default;
    CRZFolderDialog(const CRZFolderDialog&) = delete;
    CRZFolderDialog& operator=(const CRZFolderDialog&) = delete;

    // kChosen when a folder was chosen; kCancelled when the user cancelled, which leaves the
    // folder path at the initial folder.
    virtual int DoModal();
    // The chooser's title (kTitle unless set).
    void SetTitle(std::u16string title) { m_title = std::move(title); }
    const std::u16string& GetFolderPath() const { return m_chosen; }
    // Whether the choice is a folder of the file system (an empty path when it is not).
    int IsPathValid() const { return m_pathValid; }

    // While the chooser is open (from the callbacks); nothing otherwise.
    void EnableOK(bool enable);
    void SetSelection(std::u16string_view folder);
    void SetStatusText(std::u16string_view text);

protected:
    // The callbacks. Once the chooser shows: the initial folder is selected and shown in
    // the status line.
    virtual void OnInitialized();
    // The folder under the cursor changed (its file-system path, empty when it has none):
    // it is the chosen folder from now on and shows in the status line; OK can be pressed
    // only while it has a path.
    virtual void OnSelChanged(const std::u16string& folder);

private:
    // What the chooser tells, handed to the callbacks with the chooser at hand.
    class Events final : public os::FolderChooserEvents {
    public:
        explicit Events(CRZFolderDialog& dialog)
            : m_dialog(dialog)
        {
        }
        void OnInitialized(os::FolderChooserControl& chooser) override;
        void OnSelectionChanged(os::FolderChooserControl& chooser, const std::u16string& folder) override;

    private:
        CRZFolderDialog& m_dialog;
    };

    std::u16string m_title { kTitle };
    std::u16string m_initial;
    std::u16string m_chosen;
    os::WindowId m_owner { 0 };
    int m_pathValid { 1 };
    os::FolderChooserControl* m_chooser { nullptr }; // while a callback runs
    Events m_events { *this };
};
