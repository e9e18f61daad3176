#pragma once

#include <cstdint>

// A control the user drags by the mouse (the sizing grip) tells whoever follows the
// drag how far it has gone since the press. An output the control does not track is
// left as the caller set it.
class CSkinDragOffsetSource {
public:
    virtual ~CSkinDragOffsetSource() = default;
    virtual void GetDragOffset(int32_t& dx, int32_t& dy) = 0;
};
