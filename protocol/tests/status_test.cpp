#include "protocol/status.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every named word and a few unnamed ones under each test: a word nobody names is online
// (only 0, 13 and 14 are not) yet in none of the three messenger states.
TEST(Status, EveryWordUnderEveryTest)
{
    struct Case {
        uint32_t word;
        bool loggedOut, loggingIn, loggedIn, online, shownOnline;
    };
    constexpr Case kCases[] = {
        { 0, true, false, false, false, false },
        { 10, false, false, true, true, true },
        { 11, false, false, true, true, true },
        { 12, false, false, true, true, true },
        { 13, false, false, true, false, false },
        { 14, true, false, false, false, false },
        { 15, false, false, true, true, false },
        { 16, false, false, false, true, false },
        { 17, false, true, false, true, false },
        { 9, false, false, false, true, false },
        { 18, false, false, false, true, false },
        { 0xFFFFFFFF, false, false, false, true, false },
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IsLoggedOutStatus(c.word), c.loggedOut) << c.word;
        EXPECT_EQ(IsLoggingInStatus(c.word), c.loggingIn) << c.word;
        EXPECT_EQ(IsLoggedInStatus(c.word), c.loggedIn) << c.word;
        EXPECT_EQ(IsOnlineStatus(c.word), c.online) << c.word;
        EXPECT_EQ(IsShownOnlineStatus(c.word), c.shownOnline) << c.word;
    }
}

} // namespace
