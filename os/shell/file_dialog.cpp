#include "os/shell/file_dialog.h"

#include <mutex>

namespace os {

namespace {

std::mutex g_lock;
FileDialogHandler g_scripted;
FileDialogHandler g_display;

} // namespace

std::vector<std::u16string> ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogHandler handler;
    {
        std::lock_guard hold(g_lock);
        handler = g_scripted ? g_scripted : g_display;
    }
    // Unlocked: a chooser blocks its caller, never the other threads.
    return handler ? handler(request) : std::vector<std::u16string> {};
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    std::lock_guard hold(g_lock);
    std::swap(g_scripted, handler);
    return handler;
}

void SetDisplayFileDialog(FileDialogHandler handler)
{
    std::lock_guard hold(g_lock);
    g_display = std::move(handler);
}

} // namespace os
