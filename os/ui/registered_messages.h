#pragma once

#include <cstdint>
#include <string_view>

namespace os {

// Message numbers agreed on by name (0xC000 to 0xFFFF), for messages that pass between
// processes or between parts of the program that share no header. A name (case
// ignored, ASCII) gets the same number in every process of this program, and two names
// of one process never share one. "TaskbarCreated" is kMsgTaskbarCreated. 0 for an
// empty name.
uint32_t RegisterWindowMessage(std::u16string_view name);

} // namespace os
