#include "os/shell/file_dialog.h"

#include "os/shell/answer_handlers.h"

namespace os {

namespace {

detail::AnswerHandlers<FileDialogHandler>& Handlers()
{
    static auto* handlers = new detail::AnswerHandlers<FileDialogHandler>; // past every static destructor
    return *handlers;
}

} // namespace

std::vector<std::u16string> ShowFileDialog(const FileDialogRequest& request)
{
    const FileDialogHandler handler = Handlers().Current();
    return handler ? handler(request) : std::vector<std::u16string> {};
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    return Handlers().SetScripted(std::move(handler));
}

void SetDisplayFileDialog(FileDialogHandler handler)
{
    Handlers().SetDisplay(std::move(handler));
}

} // namespace os
