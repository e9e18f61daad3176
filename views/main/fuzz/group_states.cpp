// Reads outside bytes as a friend groups' state file ("ugsi.dat"), then looks every
// state up again.
#include "protocol/game_catalogue.h"
#include "testing/test_support.h"
#include "views/main/group_state_store.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Reading touches nothing outside memory; a home of its own keeps any slip away from the real one.
    static zqtest::TempHome home;
    ReadGroupStateFileBytes(data, size);
    int expanded = 0;
    GetGroupExpanded({ 1, kRZHomePortalGameCode, 1, 0, 5 }, expanded);
    GetGroupStateCount();
    return 0;
}
