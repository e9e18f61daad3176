#pragma once

namespace os {
class Image;
} // namespace os

// The picture of the shared skin image of that name ("share_resource"); null for a null
// name, an unknown one or one without a picture. The resource manager keeps it.
const os::Image* FindSharedSkinImage(const char16_t* name);
