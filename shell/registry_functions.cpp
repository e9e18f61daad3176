#include "shell/registry_functions.h"

#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/app_util.h"

#include <filesystem>
#include <vector>

namespace {

const char16_t* NameOrDefault(const char16_t* valueName)
{
    return valueName ? valueName : u"";
}

int WriteDefaultString(const std::u16string& subKey, const char16_t* text)
{
    const std::u16string_view value = text ? text : u"";
    return RegWriteTyped(os::RegistryRoot::CurrentUser, subKey.c_str(), nullptr, os::RegistryType::String, value.data(),
        static_cast<uint32_t>((value.size() + 1) * sizeof(char16_t)));
}

} // namespace

int RegKeyExists(os::RegistryRoot root, const char16_t* subKey)
{
    return subKey && os::RegistryStore(root).KeyExists(subKey) ? 1 : 0;
}

int RegDeleteKeyOf(os::RegistryRoot root, const char16_t* subKey)
{
    return subKey && os::RegistryStore(root).DeleteKey(subKey) ? 1 : 0;
}

int RegDeleteValueOf(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName)
{
    return subKey && os::RegistryStore(root).DeleteValue(subKey, NameOrDefault(valueName)) ? 1 : 0;
}

int RegReadTyped(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName,
    os::RegistryType expectedType, void* buffer, uint32_t bufferSize)
{
    return RegReadValue(root, subKey, NameOrDefault(valueName), buffer, expectedType, bufferSize) ? 1 : 0;
}

int RegWriteTyped(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, os::RegistryType type,
    const void* data, uint32_t size)
{
    return RegWriteValue(root, subKey, NameOrDefault(valueName), data, type, size) ? 1 : 0;
}

std::u16string TokenizeNext(std::u16string_view text, std::u16string_view delimiters, size_t& position)
{
    if (position >= text.size()) {
        position = text.size();
        return {};
    }
    const size_t end = text.find_first_of(delimiters, position);
    const size_t start = position;
    if (end == std::u16string_view::npos) {
        position = text.size();
        return std::u16string(text.substr(start));
    }
    position = end + 1;
    return std::u16string(text.substr(start, end - start));
}

int RegisterSoundEvent(const char16_t* application, const char16_t* event, const char16_t* applicationLabel,
    const char16_t* eventLabel, const char16_t* soundFile)
{
    if (!application || !event)
        return 0;
    const std::u16string appKey = os::Format(u"AppEvents\\Schemes\\Apps\\%s", application);
    const std::u16string eventKey = os::Format(u"AppEvents\\Schemes\\Apps\\%s\\%s_%s", application, application, event);
    return WriteDefaultString(appKey, applicationLabel) && WriteDefaultString(eventKey + u"\\.Current", soundFile)
            && WriteDefaultString(eventKey + u"\\.Default", soundFile)
            && WriteDefaultString(os::Format(u"AppEvents\\EventLabels\\%s_%s", application, event), eventLabel)
        ? 1
        : 0;
}

int LookupSoundEvent(const char16_t* application, const char16_t* event, char16_t* path, uint32_t bufferSize)
{
    if (!application || !event || !path || bufferSize == 0)
        return 0;
    path[0] = 0;
    const std::u16string key
        = os::Format(u"Appevents\\Schemes\\Apps\\%s\\%s_%s\\.Current", application, application, event);
    // One unit more than the caller's room, so that a stored text without its terminator
    // can still be terminated; a text that does not fit fails.
    std::vector<char16_t> text(bufferSize + 1, 0);
    if (!RegReadTyped(os::RegistryRoot::CurrentUser, key.c_str(), nullptr, os::RegistryType::String, text.data(),
            bufferSize * sizeof(char16_t)))
        return 0;
    const std::u16string value(text.data());
    if (value.empty() || value.size() >= bufferSize)
        return 0;
    std::copy(value.begin(), value.end(), path);
    path[value.size()] = 0;
    std::error_code error;
    return std::filesystem::is_regular_file(os::Utf16ToUtf8(value), error) ? 1 : 0;
}
