#pragma once

#include "os/registry/registry.h"

#include <cstdint>
#include <string>
#include <string_view>

// Stateless chores of the application: system generation, the core's file names, file
// sizes, number and truth-value texts, the country code, single registry values,
// error texts, paths beside the program and directory creation.

// The check for a system too old to run on: every system this program builds for passes.
bool IsWindows2000OrLater();
// The same through the extended query: false only when the system cannot be asked.
bool IsWindows2000OrLaterEx();

const char16_t* GetCoreServiceFileName(); // "RZService.exe"
const char16_t* GetCoreDllFileName(); // "rzconew.dll"

// The low 32 bits of the size of the first file (by name order) matching the path,
// where '*' and '?' in the last parts are wildcards; 0 when nothing matches.
uint32_t GetFileSizeByName(std::u16string_view path);

// Decimal or "0x" hexadecimal (a leading "0" is not octal: "010" is 10), optional sign;
// 0 when there are no digits. Hexadecimal wraps to 32 bits ("0xFFFFFFFF" is -1).
int32_t StrToIntAuto(std::u16string_view text);
uint16_t StrToIntAuto16(std::u16string_view text);
// The telephone country code of the system's (true) or the user's (false) locale; 0 when
// the locale has none.
int32_t GetCountryCode(bool useSystemLocale);
// False only for "false" and "0" (any case, blanks around); an empty text is true.
bool StrToBool(std::u16string_view text);
std::u16string IntToString(int32_t value);

// True only when the key and value exist, the value has the expected type and fits the
// buffer. False at once for a null sub-key or value name.
bool RegReadValue(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, void* buffer,
    os::RegistryType expectedType, uint32_t bufferSize);
// Creates the key when missing and sets the value. A null value name is the default value.
bool RegWriteValue(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, const void* data,
    os::RegistryType type, uint32_t dataSize);

// The system's text for an error number, or empty when it has none.
std::u16string GetSystemErrorText(uint32_t code);
// GetSystemErrorText of the calling thread's last error (errno).
std::u16string GetLastErrorText();

// Without a relative path: the module's file (null: the program). With one: the module's
// folder, one separator, and the relative path. Empty when the module cannot be found.
// `module` is any address inside the module.
std::u16string GetModulePath(const void* module = nullptr, const char16_t* relative = nullptr);

// True when the directory exists afterwards. The path is normalised ("." and ".."),
// trimmed of blanks and a trailing separator; only absolute local paths are created,
// level by level. A level that another thread or process created first counts as made.
bool EnsureDirectory(std::u16string_view path);
