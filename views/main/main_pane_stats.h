#pragma once

// The statistics the main pane sends for its buttons, keys and pages.

#include "platform/helpers.h"
#include "protocol/game_catalogue.h"

#include <cstdint>

enum RZMainPaneStat : int32_t {
    kStatGameHome = 20,
    kStatInfo = 21,
    kStatNotes = 22,
    kStatSettings = 25,
    kStatPlayButton = 26,
    kStatPlayKey = 27,
    kStatSelectorButtons = 28,
    kStatSelectorKeys = 29,
    kStatListKey = 30,
    kStatListButton = 31,
    kStatAltF4 = 32,
    kStatEscape = 33,
    kStatClose = 34,
    kStatMinimise = 35,
    kStatRightClick = 36,
};

inline void SendMainPaneStat(int32_t category, int32_t gameCode = kRZProgramGameCode)
{
    SendStatInfo(category, gameCode, 1, 0);
}
