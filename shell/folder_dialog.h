#pragma once

// Picking a folder (for received files, for chat transcripts) with the system's folder
// chooser: it opens in the current folder, shows where the user is, and gives the chosen
// folder back. The object lives on the caller's stack; DoModal blocks the caller's thread,
// which still serves what other threads send it.

#include "os/ui/messages.h"

#include <cstdint>
#include <string>

class CRZFolderDialog {
public:
    static constexpr char16_t kTitle[] = u"Current Selection";
    static constexpr int kChosen = 1;
    static constexpr int kCancelled = 2;

    // The folder to open in (null or empty: the chooser's own choice) and the window the
    // chooser belongs to.
    CRZFolderDialog(const char16_t* initialFolder, os::WindowId owner);
    virtual ~CRZFolderDialog() = default;

    // kChosen when a folder was chosen; kCancelled when the user cancelled, which leaves the
    // folder path at the initial folder.
    virtual int DoModal();
    // The chooser's title (kTitle unless set).
    void SetTitle(std::u16string title) { m_title = std::move(title); }
    const std::u16string& GetFolderPath() const { return m_chosen; }
    // Whether the choice is a folder of the file system (an empty path when it is not).
    int IsPathValid() const { return m_pathValid; }

private:
    std::u16string m_title { kTitle };
    std::u16string m_initial;
    std::u16string m_chosen;
    os::WindowId m_owner { 0 };
    int m_pathValid { 1 };
};
