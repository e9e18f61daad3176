#include "tools/skin_source/skin_pack.h"

#include "os/base/atomic_file.h"
#include "os/text/encoding.h"
#include "skin/elements/element.h"
#include "skin/resource_manager.h"
#include "skin/resource_package.h"
#include "tools/skin_source/skin_source.h"

#include <array>
#include <fstream>

namespace {

// Pictures are a few kilobytes; anything this large in the folder is not one of ours.
constexpr size_t kMaxPicture = 16u << 20;

// A name we may use as a file name inside the output folder.
bool IsSafeFileName(const std::string& name)
{
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos
        && name.find('\0') == std::string::npos;
}

// Loads the package with no control registered, so that the shared resources build no
// control: building one may change its element (an image takes its picture's size), and
// the dump is of the templates as stored.
bool LoadTemplatesAsStored(CSkinResourceManager& manager, const std::filesystem::path& package)
{
    std::array<SkinControlFactory, kSkinLastType + 1> saved {};
    for (uint32_t type = 1; type <= kSkinLastType; ++type)
        saved[type] = RegisterSkinControl(type, nullptr);
    const int loaded = manager.Load(package.u16string());
    for (uint32_t type = 1; type <= kSkinLastType; ++type)
        RegisterSkinControl(type, saved[type]);
    return loaded;
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size)
{
    return os::WriteFileAtomically(path, data, size, 0644);
}

} // namespace

SkinPackResult PackSkin(const std::filesystem::path& sources, const std::filesystem::path& pictures)
{
    SkinPackResult result;
    std::set<std::u16string> available;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(pictures, error))
        if (entry.is_regular_file())
            available.insert(os::Utf8ToUtf16(entry.path().filename().string()));
    if (error) {
        result.errors.push_back(pictures.string() + ": cannot read the pictures: " + error.message());
        return result;
    }

    SkinSources set;
    set.ReadFolder(sources);
    if (set.Ok())
        set.Check(available);
    if (!set.Ok()) {
        result.errors = set.Errors();
        return result;
    }

    std::vector<SkinPackageFile> files;
    for (const std::u16string& name : set.NamedPictures()) {
        const std::filesystem::path path = pictures / os::Utf16ToUtf8(name);
        SkinPackageFile file { name, {} };
        if (!os::ReadWholeFile(path, file.bytes, kMaxPicture)) {
            result.errors.push_back(path.string() + ": cannot be read");
            return result;
        }
        files.push_back(std::move(file));
    }
    std::unique_ptr<CSkinElement> root = set.TakeRoot();
    result.package = BuildSkinPackage(*root, files, true);
    if (result.package.empty())
        result.errors.push_back(sources.string() + ": the templates are too large for one package");
    return result;
}

std::vector<std::string> DumpSkin(const std::filesystem::path& package, const std::filesystem::path& folder)
{
    std::vector<std::string> errors;
    CSkinResourceManager& manager = *CSkinResourceManager::GetInstance();
    if (!LoadTemplatesAsStored(manager, package)) {
        errors.push_back(package.string() + ": not a skin package");
        return errors;
    }
    const std::filesystem::path pictures = folder / "pictures";
    std::error_code error;
    std::filesystem::create_directories(pictures, error);
    if (error) {
        errors.push_back(pictures.string() + ": " + error.message());
        return errors;
    }

    for (const auto& element : manager.GetTemplateRoot()->Children()) {
        const std::string name = os::Utf16ToUtf8(element->m_name);
        if (!IsSafeFileName(name)) {
            errors.push_back("template \"" + name + "\": not a safe file name, not written");
            continue;
        }
        std::string problem;
        const std::string text = WriteSkinSource(*element, problem);
        if (text.empty())
            errors.push_back("template \"" + name + "\": " + problem);
        else if (!WriteFile(folder / (name + ".xml"), text.data(), text.size()))
            errors.push_back((folder / (name + ".xml")).string() + ": cannot be written");
    }

    // The entries' bytes, read where the directory places them.
    std::ifstream in(package, std::ios::binary);
    const uint64_t packageSize = std::filesystem::file_size(package, error);
    for (const CSkinFileEntry& entry : manager.GetDirectory()) {
        const std::string name = os::Utf16ToUtf8(entry.name);
        if (!IsSafeFileName(name)) {
            errors.push_back("file \"" + name + "\": not a safe file name, not written");
            continue;
        }
        if (error || uint64_t { entry.offset } + entry.size > packageSize) {
            errors.push_back("file \"" + name + "\": lies outside the package");
            continue;
        }
        std::vector<char> bytes(entry.size);
        in.clear();
        in.seekg(entry.offset);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            errors.push_back("file \"" + name + "\": cannot be read");
            continue;
        }
        if (!WriteFile(pictures / name, bytes.data(), bytes.size()))
            errors.push_back((pictures / name).string() + ": cannot be written");
    }
    return errors;
}
