#include "os/shell/message_box.h"

#include "os/text/encoding.h"

#include <cstdio>
#include <mutex>

namespace os {

namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;
MessageBoxHandler g_display;

int DefaultAnswer(const MessageBoxRequest& request)
{
    const std::string line = Utf16ToUtf8(request.caption) + ": " + Utf16ToUtf8(request.text) + "\n";
    std::fputs(line.c_str(), stderr);
    return request.buttons == MessageBoxButtons::YesNo ? kMessageBoxYes : kMessageBoxOk;
}

} // namespace

int ShowSystemMessageBox(const MessageBoxRequest& request)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        handler = g_handler ? g_handler : g_display;
    }
    // The handler runs unlocked: a box blocks its caller, never the other threads.
    return handler ? handler(request) : DefaultAnswer(request);
}

void SetDisplayMessageBox(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_display = std::move(handler);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::swap(g_handler, handler);
    return handler;
}

} // namespace os
