#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Stateless probes of the machine the client runs on. Each answers 0, false or an
// empty text when the information cannot be read; none keeps state.

// ---- Network adapter -------------------------------------------------------------

// Copies the 6-byte hardware address of the adapter the system would use to reach
// the report server's address (SetAdapterProbeAddress). False when the buffer is
// null or smaller than 6 bytes (the buffer is then left alone) or no such adapter
// is found.
bool GetAdapterMacAddress(uint8_t* buffer, size_t size);

// The IPv4 address (dotted text) whose route selects the adapter. Only a route
// lookup is made: no packet is sent to it.
void SetAdapterProbeAddress(std::string_view dottedIpv4);
std::string GetAdapterProbeAddress();

// ---- File versions ---------------------------------------------------------------

// A file version holds four 16-bit parts a.b.c.d, a in the most significant bits.
constexpr uint64_t MakeFileVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    return (uint64_t { a } << 48) | (uint64_t { b } << 32) | (uint64_t { c } << 16) | d;
}

// What ZQ_FILE_VERSION puts into a binary: a section of this name holding the
// magic "ZQFV", then the high and the low 32 bits of the version (little-endian).
inline constexpr char kFileVersionSection[] = ".zq_file_version";
struct CSFileVersionNote {
    char magic[4];
    uint32_t versionMs; // a << 16 | b
    uint32_t versionLs; // c << 16 | d
};
static_assert(sizeof(CSFileVersionNote) == 12);

// Gives the binary that holds it (a program or a shared library) its file version.
// Write it once, at namespace scope, in a source file that is linked directly into
// that binary (not in a static library, whose unused objects the linker leaves out).
#define ZQ_FILE_VERSION(a, b, c, d)                                                                                    \
    extern "C" __attribute__((used, retain, section(".zq_file_version"))) const CSFileVersionNote zq_file_version_note \
        = { { 'Z', 'Q', 'F', 'V' }, (uint32_t { a } << 16) | (b), (uint32_t { c } << 16) | (d) }

// The file version of a file: 0 when it is not an ELF file carrying the version
// section.
uint64_t GetFileVersion64(const char16_t* path);
// The file version of a loaded module's file: any address inside the module, or
// null for the program itself (as GetModulePath takes it).
uint64_t GetModuleVersion64(const void* module);

// The version section's reader over any byte source: readAt(offset, size, dest)
// fills dest and answers true, or answers false when those bytes do not exist.
uint64_t ReadElfFileVersion(const std::function<bool(uint64_t, size_t, void*)>& readAt);

// ---- The probe family ------------------------------------------------------------

// Serial of the volume holding the system: 1 when it is 0, 0 when unreadable.
uint32_t GetSystemVolumeSerial();
// Up to four dot-separated decimal numbers a.b.c.d (missing ones 0) as
// a << 48 | b << 32 | c << 16 | d. Each part is its leading digits (0 without).
uint64_t ParseDottedVersion(std::u16string_view text);
// A 32-bit process on a 64-bit system.
bool IsWow64();
// "Linux major.minor", then " 64bit" for IsWow64; empty when unreadable.
std::u16string GetOSName();
// major << 48 | minor << 32 of the running kernel.
uint64_t GetOSVersion64();
// Browser and DirectX versions do not exist here: empty text and 0.
std::u16string GetIEVersionText();
uint64_t GetIEVersion64();
std::u16string GetDirectXName();
uint64_t GetDirectXVersion64();
uint32_t GetCpuMHz();
std::u16string GetCpuName();
// The processor name followed by ", %.2f GHz" above 999 MHz, else ", %d MHz".
std::u16string FormatCpuName(std::u16string_view name, uint32_t mhz);
uint64_t GetPhysicalMemory();
std::u16string GetPhysicalMemoryText();
// "%d MB", a part of a mebibyte counting as a whole one.
std::u16string FormatMemoryText(uint64_t bytes);
// No display adapter database here: empty.
std::u16string GetDisplayAdapterName(bool withDriver);
// Of the locale the environment selects: the telephone country code, the English
// country and language names. The language identifier has no equivalent: 0.
uint32_t GetSystemCountryCode();
std::u16string GetSystemCountryName();
uint16_t GetSystemLanguageId();
std::u16string GetSystemLanguageName();
// The program named by $BROWSER, without folder and extension.
std::u16string GetDefaultBrowserName();
// Displays are asked through the windowing layer, not here: 0 and an empty rectangle.
struct CSScreenRect {
    int32_t left { 0 };
    int32_t top { 0 };
    int32_t right { 0 };
    int32_t bottom { 0 };
};
int GetMonitorCount();
uint32_t GetScreenSize();
void GetVirtualScreenRect(CSScreenRect* rect);
// Bytes available to the user on the volume of the path (the root volume for null).
uint64_t GetFreeDiskSpace(const char16_t* path);
