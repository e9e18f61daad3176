#include "shell/app_utilities.h"

#include "platform/app_util.h"
#include "platform/install_locations.h"

std::u16string GetUserDataPath(const char16_t* fileName)
{
    std::u16string folder;
    if (GetSharedFolder(folder, true) && !folder.empty()) {
        if (folder.back() != u'/')
            folder += u'/';
        folder += u"ZelvoQuil";
        EnsureDirectory(folder);
    } else {
        folder = GetModulePath();
        const size_t slash = folder.rfind(u'/');
        folder.erase(slash == std::u16string::npos ? 0 : slash);
    }
    if (fileName) {
        folder += u'/';
        folder += fileName;
    }
    return folder;
}
