#pragma once

// Controls of the stand-in core's notes, friends and users for tests only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zqcore {

// A friend or another user of the world sends the account a note now. False while the
// messenger is offline, for a sender the world does not know or one the account refuses.
bool SendNoteToAccount(const std::u16string& senderLoginId, const std::u16string& text);

// A user who is no friend asks to become one; the client hears of it as a friend-request
// event. The request id that the confirmation names, or 0 (offline, unknown, already a friend).
uint32_t AskFriendship(const std::u16string& loginId, const std::u16string& message);

// Abuse reports the core has accepted since the last reset.
size_t AcceptedReportCount();

} // namespace zqcore
