#pragma once

// Controls of the stand-in core's sessions for tests and demos: what the demo friends do
// on their side (start a chat, send a file, leave). The program never includes this.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zqcore {

// A friend starts a chat with a first message: the messenger windows hear of a new chat
// session opened by a message, and the session's window hears of its establishment and
// gets the message once it registers. An open one-to-one chat with that friend takes the
// message instead. Returns the session key; 0 while the messenger is offline, for a login
// id of no online friend, or for an empty text.
uint32_t FriendStartsChat(const std::u16string& loginId, const std::u16string& text);

// A friend offers the file at source under its bare name, in a download session the user
// accepts or refuses; accepted, it is copied into the session's download folder. An open
// download session from that friend takes the offer instead. Returns the session key; 0
// as above or for a source that is no regular file.
uint32_t FriendSendsFile(const std::u16string& loginId, const std::filesystem::path& source);

// A friend leaves a session: its windows hear of the member who left, and of the session
// closing when no friend is left in it. False when the friend is not in that session.
bool FriendLeavesSession(uint32_t key, const std::u16string& loginId);

// Whether the session is open in the core (its window may still be closing).
bool IsSessionOpen(uint32_t key);

// Where a new download session puts the files it receives.
std::filesystem::path DefaultDownloadFolder();

} // namespace zqcore
