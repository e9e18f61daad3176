#pragma once

#include "os/registry/registry.h"

#include <cstdint>
#include <string>
#include <string_view>

// Small stateless services of the shell: typed registry values, a string tokenizer and
// the registration of the notification sounds. Every function answers 1 on success and
// 0 on failure; a null value name is the key's default value.

int RegKeyExists(os::RegistryRoot root, const char16_t* subKey);
// Fails for a key that still has sub-keys.
int RegDeleteKeyOf(os::RegistryRoot root, const char16_t* subKey);
int RegDeleteValueOf(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName);
// Succeeds only when the value has the expected type and at most bufferSize bytes.
int RegReadTyped(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName,
    os::RegistryType expectedType, void* buffer, uint32_t bufferSize);
// Creates the key when missing.
int RegWriteTyped(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, os::RegistryType type,
    const void* data, uint32_t size);

// The text from `position` up to the next of the delimiters; `position` moves past that
// delimiter, or to the text's end when none follows. Callers loop while the position is
// below the length.
std::u16string TokenizeNext(std::u16string_view text, std::u16string_view delimiters, size_t& position);

// The notification sounds' scheme under the current user's "AppEvents" key, where the
// sound manager looks each event's file up.
int RegisterSoundEvent(const char16_t* application, const char16_t* event, const char16_t* applicationLabel,
    const char16_t* eventLabel, const char16_t* soundFile);
// The event's current sound file into `path` (bufferSize units, terminated); 1 only when
// it is set and names an existing file.
int LookupSoundEvent(const char16_t* application, const char16_t* event, char16_t* path, uint32_t bufferSize);
