// Reads outside bytes as both kinds of promotion list.
#include "portal/ad_toast_manager.h"
#include "portal/hot_clip_manager.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CRZAdToastInfo> toasts;
    CRZAdToastManager::ParseList(bytes, toasts);
    std::vector<CRZHotClipInfo> clips;
    CRZHotClipManager::ParseList(bytes, clips);
    return 0;
}
