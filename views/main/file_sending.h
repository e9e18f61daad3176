#pragma once

// Sending files to someone, from the friend list or a chat: what comes before the
// transfer itself.

#include "stream/records/session_records.h"
#include "stream/value_types.h"

#include <string>
#include <vector>

// An open send window with the user of that key comes forward (restored when it was
// minimised) and says so when its connection is gone, since it cannot take more files
// then. False when none is open; a receive window from him does not count, it cannot send.
bool BringSendWindowForward(const CRZUserKey& key);

// The files the user picks in the chooser over the active window, several allowed; none
// when cancelled.
std::vector<std::u16string> PickFilesToSend();

// 1 when the file can be sent; else the user is told why in a box, and 0. An empty path
// is not sent, and nothing is said of it.
int CheckFileWithNotice(const std::u16string& path);

// The paths as a transfer request carries them, in order.
std::vector<CRZFilePathRecord> ToFilePathRecords(const std::vector<std::u16string>& paths);
