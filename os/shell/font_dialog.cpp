#include "os/shell/font_dialog.h"

#include "os/shell/answer_handlers.h"

namespace os {

namespace {

detail::AnswerHandlers<FontDialogHandler>& Handlers()
{
    static auto* handlers = new detail::AnswerHandlers<FontDialogHandler>; // past every static destructor
    return *handlers;
}

} // namespace

std::optional<FontChoice> ShowFontDialog(const FontDialogRequest& request)
{
    const FontDialogHandler handler = Handlers().Current();
    return handler ? handler(request) : std::nullopt;
}

FontDialogHandler SetFontDialogHandler(FontDialogHandler handler)
{
    return Handlers().SetScripted(std::move(handler));
}

void SetDisplayFontDialog(FontDialogHandler handler)
{
    Handlers().SetDisplay(std::move(handler));
}

} // namespace os
