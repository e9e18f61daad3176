#pragma once

// The core's status word of the user and of every friend, and the tests the windows make
// on it. The word travels as a u32 in the records and requests; the tests take it as it
// came, so that a word we have no name for still gets an answer.
#include <cstdint>

enum class RZStatus : uint32_t {
    NotConnected = 0,
    Online = 10,
    Busy = 11,
    Away = 12,
    ShownOffline = 13,
    LoggedOut = 14,
    LoggedInOther = 15,
    LoggingIn = 17,
};

constexpr uint32_t StatusWord(RZStatus status)
{
    return static_cast<uint32_t>(status);
}
constexpr RZStatus AsStatus(uint32_t word)
{
    return static_cast<RZStatus>(word);
}

// The user's messenger states: logged out (0 or 14), logging in (17), logged in (10 to 13
// or 15). Any other word is none of the three.
constexpr bool IsLoggedOutStatus(uint32_t word)
{
    return word == StatusWord(RZStatus::NotConnected) || word == StatusWord(RZStatus::LoggedOut);
}
constexpr bool IsLoggingInStatus(uint32_t word)
{
    return word == StatusWord(RZStatus::LoggingIn);
}
constexpr bool IsLoggedInStatus(uint32_t word)
{
    return (word >= StatusWord(RZStatus::Online) && word <= StatusWord(RZStatus::ShownOffline))
        || word == StatusWord(RZStatus::LoggedInOther);
}

// Online, for a friend and for the user alike: any word but 0, 13 and 14. It decides who
// can be asked for a chat, who is counted, drawn bold and sorted first, and whose coming
// online is announced.
constexpr bool IsOnlineStatus(uint32_t word)
{
    return word != StatusWord(RZStatus::NotConnected) && word != StatusWord(RZStatus::ShownOffline)
        && word != StatusWord(RZStatus::LoggedOut);
}

// Shown online: online, busy or away, the statuses a user picks to be seen (the friend
// list's "online" group sorts these; other online words go with the offline ones). The
// stand-in core reaches a friend only in these.
constexpr bool IsShownOnlineStatus(uint32_t word)
{
    return word >= StatusWord(RZStatus::Online) && word <= StatusWord(RZStatus::Away);
}
