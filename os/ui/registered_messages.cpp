#include "os/ui/registered_messages.h"

#include "os/text/ascii.h"
#include "os/ui/messages.h"

#include <map>
#include <mutex>
#include <string>

namespace os {

namespace {

constexpr uint32_t kFirst = 0xC000;
constexpr uint32_t kCount = 0x4000;

std::mutex g_lock;
std::map<std::u16string, uint32_t> g_byName; // case-folded names
std::map<uint32_t, std::u16string> g_byNumber;

// The number a name starts from: the same in every process, since it depends on the
// name alone (FNV-1a over the folded units).
uint32_t Home(const std::u16string& folded)
{
    uint32_t hash = 2166136261u;
    for (char16_t unit : folded) {
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return kFirst + hash % kCount;
}

} // namespace

uint32_t RegisterWindowMessage(std::u16string_view name)
{
    if (name.empty())
        return 0;
    std::u16string folded(name);
    for (char16_t& unit : folded)
        unit = AsciiToLower(unit);
    std::lock_guard lock(g_lock);
    if (g_byName.empty()) {
        // The display posts this one by its constant: no other name may take it.
        g_byName.emplace(u"taskbarcreated", kMsgTaskbarCreated);
        g_byNumber.emplace(kMsgTaskbarCreated, u"taskbarcreated");
    }
    if (auto it = g_byName.find(folded); it != g_byName.end())
        return it->second;
    uint32_t number = Home(folded);
    // Another name of this process took it: the next free one.
    while (g_byNumber.contains(number))
        number = kFirst + (number - kFirst + 1) % kCount;
    g_byName.emplace(folded, number);
    g_byNumber.emplace(number, folded);
    return number;
}

} // namespace os
