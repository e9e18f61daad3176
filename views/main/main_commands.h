#pragma once

// The commands every window asks the main view for (WM_RZ_MAINCOMMAND: the command in
// wParam, a message-pool ticket or a value in lParam), and the reader of the payload a
// menu item posts with its command.

#include "os/ui/window.h"
#include "stream/stream_buffer.h"
#include "stream/stream_reader.h"
#include "stream/stream_writer.h"

#include <cstdint>
#include <vector>

class CRZSerializable;

enum RZMainCommand : uint32_t {
    RZCMD_LOGIN = 100,
    RZCMD_LOGOUT = 101,
    RZCMD_EXIT = 102,
    RZCMD_SHOW = 103,
    RZCMD_SETTINGS = 104,
    RZCMD_HELP = 105,
    RZCMD_ABOUT = 106,
    RZCMD_STATUS_ONLINE = 109,
    RZCMD_STATUS_AWAY = 110,
    RZCMD_STATUS_BUSY = 111,
    RZCMD_STATUS_OFFLINE = 112,
    RZCMD_GROUP_RENAME = 113,
    RZCMD_GROUP_DELETE = 114,
    RZCMD_GROUP_ADD = 117,
    RZCMD_SORT_BY_STATUS = 118,
    RZCMD_SORT_BY_GROUP = 119,
    RZCMD_REFRESH_FRIENDS = 120,
    RZCMD_FRIEND_CHAT = 121,
    RZCMD_FRIEND_SENDFILE = 122,
    RZCMD_FRIEND_SENDNOTE = 123,
    RZCMD_FRIEND_INFO = 124,
    RZCMD_FRIEND_BLOCK = 125,
    RZCMD_FRIEND_DELETE = 126,
    RZCMD_FRIEND_MOVE = 127,
    RZCMD_FRIEND_COPY = 128,
    RZCMD_GUILDMEMBER_CHAT = 129,
    RZCMD_GUILDMEMBER_SENDNOTE = 130,
    RZCMD_GUILDMEMBER_INFO = 131,
    RZCMD_GUILDMEMBER_ADDFRIEND = 132,
    RZCMD_SELECT_CHARACTER = 134,
    RZCMD_SELECT_GUILD = 135,
    RZCMD_USER_INFO = 136,
    RZCMD_USER_SENDNOTE = 137,
    RZCMD_USER_CHAT = 138,
    RZCMD_USER_ADDFRIEND = 139,
    RZCMD_NOTEBOX_GAME = 140,
};

// The menus the main window's controls fill.
constexpr uint32_t kMainMenu = 1;
constexpr uint32_t kTrayMenu = 2;
constexpr uint32_t kMyStatusMenu = 101;
constexpr uint32_t kMyCharacterMenu = 102;

// The statistic categories of the main commands.
enum RZMainStat : int32_t {
    kStatApplication = 80,
    kStatGroups = 81,
    kStatFriends = 82,
    kStatGuildMembers = 83,
    kStatMyStatus = 84,
};

// The payload of one command (CRZWindowManager::PostMainCommand posts it): the bytes its
// ticket names, taken from the message pool
// and read as a framed object stream. Every read reports whether it found what it
// asked for; a command acts only on what was read whole.
class CRZCommandPayload {
public:
    explicit CRZCommandPayload(os::LParam ticket);
    CRZCommandPayload(const CRZCommandPayload&) = delete;
    CRZCommandPayload& operator=(const CRZCommandPayload&) = delete;

    // The ticket named bytes, and they are a frame.
    bool IsPresent() const { return m_attached; }
    // One record with its object header; false when it is not there whole.
    bool Read(CRZSerializable& record);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);

private:
    std::vector<uint8_t> m_bytes;
    CRZStreamBuffer m_stream;
    CRZStreamReader m_reader { &m_stream };
    bool m_attached { false };
};

// The payload a menu item carries with its command, written as CRZCommandPayload reads it:
// records and words in one framed object stream.
class CRZCommandData {
public:
    CRZCommandData& Record(CRZSerializable& record);
    CRZCommandData& U32(uint32_t value);
    CRZCommandData& U64(uint64_t value);
    // The frame's bytes; none when it could not be made.
    std::vector<uint8_t> Bytes();

private:
    CRZStreamBuffer m_stream;
    CRZStreamWriter m_writer { &m_stream };
};
