#include "platform/object_name.h"

#include "os/text/encoding.h"

namespace {

constexpr size_t kLongestName = 1023;

} // namespace

std::string ObjectName(std::string_view prefix, const char16_t* name, std::string_view suffix)
{
    std::string out(prefix);
    if (name)
        out += os::Utf16ToAnsi(name);
    out += suffix;
    if (out.size() > kLongestName)
        out.resize(kLongestName);
    return out;
}
