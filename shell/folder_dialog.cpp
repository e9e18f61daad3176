#include "shell/folder_dialog.h"

#include "os/text/encoding.h"

#include <filesystem>

std::u16string ShortenForStatus(std::u16string_view text)
{
    if (text.size() <= CRZFolderDialog::kStatusLength)
        return std::u16string(text);
    size_t cut = CRZFolderDialog::kStatusLength;
    // A character of two units stays whole: it goes with the rest.
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    return std::u16string(text.substr(0, cut)) + u"...";
}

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
    request.events = &m_events;
    // A folder that is not there opens the chooser where it likes.
    std::error_code ec;
    if (!m_initial.empty() && std::filesystem::is_directory(os::Utf16ToUtf8(m_initial), ec))
        request.folder = m_initial;
    const std::vector<std::u16string> chosen = os::ShowFileDialog(request);
    if (chosen.empty()) {
        m_chosen = m_initial;
        return kCancelled;
    }
    const std::u16string& path = chosen.front();
    m_pathValid = !path.empty() && path.front() == u'/' ? 1 : 0;
    m_chosen = m_pathValid ? path : std::u16string();
    return kChosen;
}

void CRZFolderDialog::EnableOK(bool enable)
{
    if (m_chooser)
        m_chooser->EnableOk(enable);
}

void CRZFolderDialog::SetSelection(std::u16string_view folder)
{
    if (m_chooser)
        m_chooser->SetSelection(folder);
}

void CRZFolderDialog::SetStatusText(std::u16string_view text)
{
    if (m_chooser)
        m_chooser->SetStatusText(text);
}

void CRZFolderDialog::OnInitialized()
{
    SetSelection(m_initial);
    SetStatusText(ShortenForStatus(m_initial));
}

void CRZFolderDialog::OnSelChanged(const std::u16string& folder)
{
    m_chosen = folder;
    SetStatusText(ShortenForStatus(folder));
    EnableOK(!folder.empty());
}

void CRZFolderDialog::Events::OnInitialized(os::FolderChooserControl& chooser)
{
    m_dialog.m_chooser = &chooser;
    m_dialog.OnInitialized();
    m_dialog.m_chooser = nullptr;
}

void CRZFolderDialog::Events::OnSelectionChanged(os::FolderChooserControl& chooser, const std::u16string& folder)
{
    m_dialog.m_chooser = &chooser;
    m_dialog.OnSelChanged(folder);
    m_dialog.m_chooser = nullptr;
}
