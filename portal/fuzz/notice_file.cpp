// Reads outside bytes as a notice download (notice files joined by their separators).
#include "portal/info_panel_manager.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RZInfoPanelCategories map;
    CRZInfoPanelUpdateThread::Parse(std::string_view(reinterpret_cast<const char*>(data), size), map);
    return 0;
}
