#pragma once

// The process-wide objects that exist before any frame thread: the registered window
// messages of the hand-over between instances and of the tray, and the application
// module (the main thread of frame_requests.h, the loops of os::MessageLoop). The
// option and local-settings strings and locks live with their owners (options.h,
// local_settings.h), the shared empty user reference in app_utilities.h.

#include <cstdint>

// Registered by name, so that every process of the program gets the same numbers.
// "LoginForward" goes to the login view and "QuilForward" to the main view when a second
// instance starts; "TaskbarCreated" tells the main view that the tray came back.
uint32_t GetLoginForwardMessage();
uint32_t GetQuilForwardMessage();
uint32_t GetTaskbarCreatedMessage();
