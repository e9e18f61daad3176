// Game names and the other portal utilities of the core.
#include "client/client.h"

// The game-name requests are not built yet: the short name cannot be had.
int CRZClient::GetGameShortName(uint32_t, char16_t*) { return 0; }
