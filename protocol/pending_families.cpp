// Families whose classes are not written yet: their codes build nothing for now. A family
// that lands defines its creator in its own file and removes its line here.
#include "protocol/families.h"

// clang-format off
std::unique_ptr<CRZFunc> CreateP2PFunc(RZFuncCode) { return nullptr; }
std::unique_ptr<CRZFunc> CreateGameLaunchFunc(RZFuncCode) { return nullptr; }
std::unique_ptr<CRZFunc> CreateNoteFunc(RZFuncCode) { return nullptr; }
std::unique_ptr<CRZFunc> CreateGuildFunc(RZFuncCode) { return nullptr; }

std::unique_ptr<CRZEvent> CreateP2PEvent(RZEventCode) { return nullptr; }
// clang-format on
