#include "shell/folder_dialog.h"

#include "os/shell/file_dialog.h"
#include "os/text/encoding.h"

#include <filesystem>

CRZFolderDialog::CRZFolderDialog(const char16_t* initialFolder, os::WindowId owner)
    : m_initial(initialFolder ? initialFolder : u"")
    , m_owner(owner)
{
}

int CRZFolderDialog::DoModal()
{
    m_pathValid = 1;
    m_chosen = m_initial;
    os::FileDialogRequest request;
    request.kind = os::FileDialogKind::Folder;
    request.owner = m_owner;
    request.title = m_title;
    // A folder that is not there opens the chooser where it likes.
    std::error_code ec;
    if (!m_initial.empty() && std::filesystem::is_directory(os::Utf16ToUtf8(m_initial), ec))
        request.folder = m_initial;
    const std::vector<std::u16string> chosen = os::ShowFileDialog(request);
    if (chosen.empty())
        return kCancelled;
    const std::u16string& path = chosen.front();
    m_pathValid = !path.empty() && path.front() == u'/' ? 1 : 0;
    m_chosen = m_pathValid ? path : std::u16string();
    return kChosen;
}
