#include "portal/shared_image.h"

#include "skin/controls/image_ctrl.h"
#include "skin/resource_manager.h"

const os::Image* FindSharedSkinImage(const char16_t* name)
{
    const auto* image
        = dynamic_cast<const CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(name));
    return image ? image->GetImage() : nullptr;
}
