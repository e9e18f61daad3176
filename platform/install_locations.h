#pragma once

#include <cstdint>
#include <string>

class CSimpleXml;
class CSXmlHttp;

// Where the portal's programs live, and small values read from their shared XML files.
//
// Folder functions write the folder into `folder` and return whether it could be found;
// with `create` they also create every missing level and then return whether that worked.
// Folders follow the current regional edition: its display name, sub-folder name and
// whether it keeps its files in the portal's shared folder.

// HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion" "ProgramFilesDir" when set, else the
// per-user programs folder.
bool GetProgramFilesFolder(std::u16string& folder, bool create);
// The per-user application data folder ($XDG_DATA_HOME).
bool GetCommonDataFolder(std::u16string& folder, bool create);
// The default value of HKLM "SOFTWARE\<display name>\Shared" when set, else the common data
// folder plus the display name; the program's own folder for an edition without one.
bool GetSharedFolder(std::u16string& folder, bool create);
// The shared folder plus the edition's sub-folder ("Common").
bool GetSharedCommonFolder(std::u16string& folder, bool create);
// The game manager's folder: the program's own, or the shared folder plus "QRT".
bool GetQRTFolder(std::u16string& folder, bool useProgramFolder);
bool IsQRTInstalled();
bool IsWebLaunchControlInstalled();
// Records the uninstaller beside the program, when there is one, in the machine registry.
void RegisterUninstallEntry();

// The attribute of `element`, or `defaultValue` when the element is null, the attribute is
// empty, or a filter is given and the element's filter attribute differs from it.
void GetXmlAttribute(std::u16string& value, const CSimpleXml* element, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue);
// The attribute at a "/"-separated element path from the root, the root's own name first.
// With a filter the last path part picks the first sibling of that name whose filter
// attribute matches.
void FindXmlValue(std::u16string& value, const CSXmlHttp& document, const char16_t* path, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue);
void ReadXmlValueFromUrl(std::u16string& value, const char16_t* url, const char16_t* path, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue);

// "a.b.c.d" (decimal or 0x-hexadecimal parts, each cut to 16 bits; empty parts skipped) as
// a << 48 | b << 32 | c << 16 | d; 0 unless there are exactly four parts.
uint64_t ParseVersion64(const char16_t* text);
uint64_t ReadVersionFromUrl(const char16_t* url, const char16_t* path, const char16_t* name);

// The "host" and "crc" attributes of the game manager's module description.
bool GetQRTModuleInfo(std::u16string& host, uint32_t& checksum);
