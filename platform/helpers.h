#pragma once

#include "os/base/clock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small free functions of the platform library: date texts, the statistics switch,
// the "-domain:" argument, bounded copies and code-page conversions, hexadecimal
// tests, backslash unescaping.

// "YYYY-MM-DD hh:mm:ss" (exactly 19 characters; the separators may be anything) to a
// calendar time; all fields 0 for any other length. Day of week and milliseconds are 0.
os::CalendarTime ParseDateTime(std::u16string_view text);
// "%04d-%02d-%02d %02d:%02d:%02d" of year, month, day, hour, minute, second.
std::u16string FormatDateTime(const os::CalendarTime& time);

// Usage statistics are sent only while the switch is 1; it is 0 at start-up.
void SetStatInfoEnabled(uint32_t value);
uint32_t GetStatInfoEnabled();
// Sends one statistic through the core while the switch is 1 and returns the core's
// result; otherwise sends nothing and returns 1.
uint32_t SendStatInfo(int32_t statisticId, int32_t gameCode, int32_t value, int32_t extraValue);

// The text after the first "-domain:" of the process's command line, up to the next
// blank; empty when there is none. The second form searches the given line.
std::u16string GetDomainArgument();
std::u16string GetDomainArgument(std::u16string_view commandLine);
// The process's arguments joined by blanks into one command line.
std::u16string GetProcessCommandLine();

// Copy at most size - 1 units and terminate. Size 0 writes nothing at all (there is no
// room even for the terminator); a null source copies as empty. Return the destination.
char16_t* SafeWcsCopy(char16_t* dest, const char16_t* source, size_t size);
char* SafeStrCopy(char* dest, const char* source, size_t size);

// From the ANSI code page: at most capacity - 1 units, terminated; a text that does not
// fit leaves the destination empty. A null source leaves it unchanged; capacity 0 writes
// nothing. True when the whole text was converted.
bool AnsiToWide(char16_t* dest, const char* source, size_t capacity);
// To the ANSI code page: at most capacity - 1 bytes, terminated; a text that does not fit
// is cut after its last whole character. A null source leaves the destination unchanged;
// capacity 0 writes nothing. True when the whole text was converted.
bool WideToAnsi(char* dest, const char16_t* source, size_t capacity);

// True when every examined character is a hexadecimal digit, after a leading '-' or a
// "0x" prefix (taken when length is 0 or at least 3). Length 0 examines up to the
// terminator; more than 256 characters to examine give false. Empty text is true.
bool IsHexNumberA(const char* text, size_t length);
bool IsHexNumberW(const char16_t* text, size_t length);

// "\\" -> "\", "\n" -> line feed, "\r" -> carriage return; a backslash before anything
// else, or at the very end, is dropped.
std::u16string UnescapeBackslashes(std::u16string_view text);
