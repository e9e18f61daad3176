#include "os/shell/message_box.h"

#include "os/display/display.h"
#include "os/shell/answer_handlers.h"
#include "os/text/encoding.h"

#include <cstdio>

namespace os {

namespace {

detail::AnswerHandlers<MessageBoxHandler>& Handlers()
{
    static auto* handlers = new detail::AnswerHandlers<MessageBoxHandler>; // past every static destructor
    return *handlers;
}

int DefaultAnswer(const MessageBoxRequest& request)
{
    const std::string line = Utf16ToUtf8(request.caption) + ": " + Utf16ToUtf8(request.text) + "\n";
    std::fputs(line.c_str(), stderr);
    return request.buttons == MessageBoxButtons::YesNo ? kMessageBoxYes : kMessageBoxOk;
}

} // namespace

int ShowSystemMessageBox(const MessageBoxRequest& request)
{
    // A box asked for while the desktop opens is the desktop's.
    WaitForDisplayOpen();
    const MessageBoxHandler handler = Handlers().Current();
    return handler ? handler(request) : DefaultAnswer(request);
}

void SetDisplayMessageBox(MessageBoxHandler handler)
{
    Handlers().SetDisplay(std::move(handler));
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return Handlers().SetScripted(std::move(handler));
}

} // namespace os
