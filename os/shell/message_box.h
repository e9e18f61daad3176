#pragma once

#include "os/ui/messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace os {

// The system's own message box, for the few places where no skinned box can be shown.
enum class MessageBoxIcon { None, Error, Warning, Information, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo };
// Answers keep the numbers callers compare with.
constexpr int kMessageBoxOk = 1;
constexpr int kMessageBoxCancel = 2;
constexpr int kMessageBoxYes = 6;
constexpr int kMessageBoxNo = 7;

struct MessageBoxRequest {
    WindowId owner { 0 };
    std::u16string text;
    std::u16string caption;
    MessageBoxIcon icon { MessageBoxIcon::None };
    MessageBoxButtons buttons { MessageBoxButtons::Ok };
};

// Blocks the calling thread (which still serves what other threads send it) until the
// box is answered; returns the answer. Without a
// display that can show it, the text goes to the standard error and the first button
// is the answer.
int ShowSystemMessageBox(const MessageBoxRequest& request);

// Tests and displays take the box over: the handler sees every request and answers it.
// Returns the handler it replaces; an empty one restores the default.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// How the display in use shows the box; handlers set above go first.
void SetDisplayMessageBox(MessageBoxHandler handler);

} // namespace os
