// Reads outside bytes as the stored local settings value, then reads every setting.
#include "shell/local_settings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool home = [] {
        // The defaults create the download folder: keep it away from the real home.
        std::string folder = "/tmp/zq_fuzz_local_settings_XXXXXX";
        if (!::mkdtemp(folder.data()) || ::setenv("ZQ_HOME", folder.c_str(), 1) != 0)
            return false;
        static std::string made = folder;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(made, error);
        });
        return true;
    }();
    (void)home;
    ClearLocalSettings();
    ReadLocalSettingsValue(data, size);
    std::u16string text;
    os::Rect rect;
    RZLogFontW font;
    GetLocalString(text, 0);
    GetLocalString(text, 1);
    GetLocalRect(rect, 1);
    GetChatFont(0, font);
    GetLocalExtraString(text);
    GetDownloadFolder(text);
    GetNoteWindowRect(rect);
    return 0;
}
