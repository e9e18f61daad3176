#include "platform/install_locations.h"

#include "client/region_table.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/app_util.h"
#include "platform/simple_xml.h"
#include "platform/xml_http.h"

#include <filesystem>
#include <vector>

namespace {

constexpr uint32_t kRegistryTextBytes = 520;

std::u16string FolderText(os::UserFolder which)
{
    return os::Utf8ToUtf16(os::UserFolderPath(which).string());
}

void AppendLevel(std::u16string& folder, std::u16string_view level)
{
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    folder += level;
}

void RemoveLastLevel(std::u16string& folder)
{
    const size_t slash = folder.find_last_of(u'/');
    folder.erase(slash == std::u16string::npos ? 0 : slash);
}

bool FileExists(const std::u16string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(os::Utf16ToUtf8(path), ec);
}

bool ReadRegistryText(os::RegistryRoot root, const char16_t* subKey, const char16_t* name, std::u16string& text)
{
    char16_t buffer[kRegistryTextBytes / sizeof(char16_t)] = {};
    if (!RegReadValue(root, subKey, name, buffer, os::RegistryType::String, sizeof(buffer)))
        return false;
    buffer[std::size(buffer) - 1] = 0;
    text = buffer;
    return !text.empty();
}

bool Finish(const std::u16string& folder, bool create)
{
    return create ? EnsureDirectory(folder) : true;
}

std::u16string ProgramFolder()
{
    std::u16string path = GetModulePath();
    RemoveLastLevel(path);
    return path;
}

std::vector<std::u16string> SplitNonEmpty(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

bool GetProgramFilesFolder(std::u16string& folder, bool create)
{
    if (!ReadRegistryText(os::RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
            u"ProgramFilesDir", folder))
        folder = FolderText(os::UserFolder::Programs);
    return Finish(folder, create);
}

bool GetCommonDataFolder(std::u16string& folder, bool create)
{
    folder = FolderText(os::UserFolder::CommonData);
    return Finish(folder, create);
}

bool GetSharedFolder(std::u16string& folder, bool create)
{
    const CRZRegionTable& region = CRZRegionTable::GetInstance();
    if (region.UseSharedFolder()) {
        const std::u16string key = os::Format(u"SOFTWARE\\%s\\Shared", region.GetDisplayName());
        if (!ReadRegistryText(os::RegistryRoot::LocalMachine, key.c_str(), u"", folder)) {
            if (!GetCommonDataFolder(folder, create))
                return false;
            AppendLevel(folder, region.GetDisplayName());
        }
    } else {
        folder = ProgramFolder();
        if (folder.empty())
            return false;
    }
    return Finish(folder, create);
}

bool GetSharedCommonFolder(std::u16string& folder, bool create)
{
    if (!GetSharedFolder(folder, create))
        return false;
    const CRZRegionTable& region = CRZRegionTable::GetInstance();
    if (region.UseSharedFolder())
        AppendLevel(folder, region.GetSubFolderName());
    return Finish(folder, create);
}

bool GetQRTFolder(std::u16string& folder, bool useProgramFolder)
{
    if (useProgramFolder) {
        folder = ProgramFolder();
        return !folder.empty();
    }
    if (!GetSharedFolder(folder, false))
        return false;
    if (CRZRegionTable::GetInstance().UseSharedFolder())
        AppendLevel(folder, u"QRT");
    return true;
}

bool IsQRTInstalled()
{
    const bool shared = CRZRegionTable::GetInstance().UseSharedFolder();
    std::u16string path;
    // Without a folder there is nothing to look in: a bare file name would be looked up
    // in whatever the working folder happens to be.
    if (!GetSharedFolder(path, false) || path.empty())
        return false;
    if (shared)
        AppendLevel(path, u"QRT");
    AppendLevel(path, u"QRT.exe");
    if (FileExists(path))
        return true;
    if (!shared) {
        RemoveLastLevel(path);
        AppendLevel(path, u"QRT");
        AppendLevel(path, u"QRT.exe");
        return FileExists(path);
    }
    return false;
}

bool IsWebLaunchControlInstalled()
{
    std::u16string path;
    if (!GetCommonDataFolder(path, false) || path.empty())
        return false;
    AppendLevel(path, os::Format(u"%s/Common/ZvConn3.ocx", CRZRegionTable::GetInstance().GetDisplayName()));
    return FileExists(path);
}

void RegisterUninstallEntry()
{
    std::u16string uninstaller = ProgramFolder();
    if (uninstaller.empty())
        return;
    AppendLevel(uninstaller, u"UnInstallZelvoQuil.exe");
    if (!FileExists(uninstaller))
        return;
    const char16_t* key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\젤보퀼";
    const std::u16string displayName = u"젤보퀼";
    const uint32_t one = 1;
    auto writeText = [&](const char16_t* name, const std::u16string& text) {
        RegWriteValue(os::RegistryRoot::LocalMachine, key, name, text.c_str(), os::RegistryType::String,
            static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t)));
    };
    // A failed write does not stop the others.
    writeText(u"DisplayIcon", uninstaller);
    writeText(u"DisplayName", displayName);
    writeText(u"UninstallString", uninstaller);
    RegWriteValue(os::RegistryRoot::LocalMachine, key, u"NoModify", &one, os::RegistryType::Dword, sizeof(one));
    RegWriteValue(os::RegistryRoot::LocalMachine, key, u"NoRepair", &one, os::RegistryType::Dword, sizeof(one));
}

void GetXmlAttribute(std::u16string& value, const CSimpleXml* element, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue)
{
    const std::u16string fallback = defaultValue ? defaultValue : u"";
    if (!element || !name) {
        value = fallback;
        return;
    }
    if (filterName && filterValue && element->GetAttribute(filterName) != filterValue) {
        value = fallback;
        return;
    }
    const std::u16string& attribute = element->GetAttribute(name);
    value = attribute.empty() ? fallback : attribute;
}

void FindXmlValue(std::u16string& value, const CSXmlHttp& document, const char16_t* path, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue)
{
    value = defaultValue ? defaultValue : u"";
    const std::vector<std::u16string> parts = SplitNonEmpty(path ? path : u"", u'/');
    const bool filter = filterName && filterValue;
    const CSimpleXml* root = document.GetRoot();
    if (parts.empty() || !root || root->GetName() != parts[0])
        return;
    if (parts.size() == 1) {
        GetXmlAttribute(value, root, name, defaultValue, filterName, filterValue);
        return;
    }
    const size_t walk = filter ? parts.size() - 1 : parts.size();
    const CSimpleXml* element = root;
    for (size_t i = 1; i < walk; ++i) {
        element = element->FindChild(parts[i]);
        if (!element)
            return;
    }
    if (!filter) {
        GetXmlAttribute(value, element, name, defaultValue, nullptr, nullptr);
        return;
    }
    for (int i = 0; i < element->GetChildCount(); ++i) {
        const CSimpleXml* child = element->GetChild(i);
        if (child->GetName() == parts.back() && child->GetAttribute(filterName) == filterValue) {
            GetXmlAttribute(value, child, name, defaultValue, nullptr, nullptr);
            return;
        }
    }
}

void ReadXmlValueFromUrl(std::u16string& value, const char16_t* url, const char16_t* path, const char16_t* name,
    const char16_t* defaultValue, const char16_t* filterName, const char16_t* filterValue)
{
    CSXmlHttp document;
    if (!url || !document.Request(url, nullptr, 0)) {
        value = defaultValue ? defaultValue : u"";
        return;
    }
    FindXmlValue(value, document, path, name, defaultValue, filterName, filterValue);
}

uint64_t ParseVersion64(const char16_t* text)
{
    const std::vector<std::u16string> parts = SplitNonEmpty(text ? text : u"", u'.');
    if (parts.size() != 4)
        return 0;
    uint64_t version = 0;
    for (const std::u16string& part : parts)
        version = version << 16 | StrToIntAuto16(part);
    return version;
}

uint64_t ReadVersionFromUrl(const char16_t* url, const char16_t* path, const char16_t* name)
{
    std::u16string value;
    ReadXmlValueFromUrl(value, url, path, name, u"0.0.0.0", nullptr, nullptr);
    return ParseVersion64(value.c_str());
}

bool GetQRTModuleInfo(std::u16string& host, uint32_t& checksum)
{
    const std::u16string url
        = os::Format(u"%s/QRT/JS/QRTModuleInfo.js", CRZRegionTable::GetInstance().GetPlatformBaseUrl());
    CSXmlHttp document;
    if (!document.Request(url.c_str(), nullptr, 1))
        return false;
    const CSimpleXml* root = document.GetRoot();
    const CSimpleXml* module = root ? root->FindChild(u"QRTDll") : nullptr;
    if (!module)
        return false;
    host = module->GetAttribute(u"host");
    // A checksum uses the whole unsigned range.
    checksum = module->GetAttributeUInt32(u"crc");
    return true;
}
