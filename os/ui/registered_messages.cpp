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

// Made on first use: process-wide objects of other files register their messages while
// the program's statics are still being built.
struct Registry {
    std::mutex lock;
    std::map<std::u16string, uint32_t> byName; // case-folded names
    std::map<uint32_t, std::u16string> byNumber;
};
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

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
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    if (registry.byName.empty()) {
        // The display posts this one by its constant: no other name may take it.
        registry.byName.emplace(u"taskbarcreated", kMsgTaskbarCreated);
        registry.byNumber.emplace(kMsgTaskbarCreated, u"taskbarcreated");
    }
    if (auto it = registry.byName.find(folded); it != registry.byName.end())
        return it->second;
    uint32_t number = Home(folded);
    // Another name of this process took it: the next free one.
    while (registry.byNumber.contains(number))
        number = kFirst + (number - kFirst + 1) % kCount;
    registry.byName.emplace(folded, number);
    registry.byNumber.emplace(number, folded);
    return number;
}

} // namespace os
