// Families whose classes are not written yet: their codes build nothing for now. A family
// that lands defines its creator in its own file and removes its line here.
#include "protocol/families.h"

// clang-format off

// clang-format on
