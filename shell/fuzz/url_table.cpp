// Reads outside bytes as a client information file, then every entry it made.
#include "shell/url_table.h"
#include "os/shell/message_box.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        os::SetMessageBoxHandler([](const os::MessageBoxRequest&) { return os::kMessageBoxOk; });
        return true;
    }();
    (void)quiet;
    CRZUrlTable table;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    table.Parse(bytes);
    for (const char16_t* id : { u"Register", u"popup", u"", u"x" }) {
        if (auto info = table.GetUrlInfo(id))
            (void)(info->url.size() + info->title.size() + info->width + info->height);
        if (auto text = table.GetTextInfo(id))
            (void)(text->title.size() + text->text.size());
    }
    return 0;
}
