// Reads outside bytes as the stored local settings value, then reads every setting.
#include "shell/local_settings.h"
#include "testing/test_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The defaults create the documents folder: a home of its own keeps it away from the real one.
    static zqtest::TempHome home;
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
