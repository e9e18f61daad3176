#include "os/shell/popup_menu.h"

#include "os/shell/answer_handlers.h"

namespace os {

namespace {

detail::AnswerHandlers<PopupMenuHandler>& Handlers()
{
    static auto* handlers = new detail::AnswerHandlers<PopupMenuHandler>; // past every static destructor
    return *handlers;
}

} // namespace

uint32_t TrackPopupMenu(const PopupMenuRequest& request)
{
    if (request.items.empty())
        return 0;
    const PopupMenuHandler handler = Handlers().Current();
    return handler ? handler(request) : 0;
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler)
{
    return Handlers().SetScripted(std::move(handler));
}

void SetDisplayPopupMenu(PopupMenuHandler handler)
{
    Handlers().SetDisplay(std::move(handler));
}

} // namespace os
