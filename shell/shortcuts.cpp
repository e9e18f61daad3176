#include "shell/shortcuts.h"

#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/app_util.h"
#include "shell/registry_functions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kExtension = u".desktop";
constexpr char16_t kShellFolders[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool HasControlCharacter(std::u16string_view text)
{
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A string value of a desktop entry: backslashes escaped.
std::u16string EntryValue(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

// One argument of the Exec key: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped; '%' doubled so that no field code
// is expanded by the launcher.
std::u16string ExecArgument(std::u16string_view arg)
{
    constexpr std::u16string_view kReserved = u" \t\"'\\><~|&;$*?#()`";
    std::u16string escaped;
    for (char16_t c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
        if (c == u'%')
            escaped += u'%';
    }
    if (arg.empty() || arg.find_first_of(kReserved) != std::u16string_view::npos)
        return u"\"" + escaped + u"\"";
    return escaped;
}

std::vector<std::u16string> SplitArguments(std::u16string_view text)
{
    std::vector<std::u16string> args;
    std::u16string current;
    bool quoted = false, any = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    return args;
}

bool EndsWithExtension(std::u16string_view path)
{
    return path.size() >= kExtension.size()
        && os::AsciiCompareNoCase(path.substr(path.size() - kExtension.size()), kExtension) == 0;
}

// The folder, created when missing; else the value of the shell's folder list.
std::u16string FolderText(
    const std::filesystem::path& path, os::RegistryRoot fallbackRoot, const char16_t* fallbackValue)
{
    std::u16string folder = os::Utf8ToUtf16(path.string());
    if (EnsureDirectory(folder))
        return folder;
    char16_t value[1024] {};
    if (RegReadTyped(fallbackRoot, kShellFolders, fallbackValue, os::RegistryType::String, value, sizeof value - 2))
        return value;
    return {};
}

} // namespace

int CreateShellShortcut(const char16_t* target, const char16_t* linkPath, const char16_t* description,
    const char16_t* arguments, const char16_t* iconPath, int /*iconIndex*/)
{
    if (!target || !*target || !linkPath || !*linkPath)
        return 0;
    const std::u16string_view targetText = target;
    const size_t slash = targetText.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return 0; // no working folder
    const std::u16string_view workFolder = slash == 0 ? u"/" : targetText.substr(0, slash);

    std::u16string file = linkPath;
    if (!EndsWithExtension(file))
        file += kExtension;
    const size_t nameStart = file.rfind(u'/') + 1;
    const std::u16string name = file.substr(nameStart, file.size() - nameStart - kExtension.size());
    const std::u16string_view descriptionText = description ? description : u"";
    const std::u16string_view argumentText = arguments ? arguments : u"";
    const std::u16string_view iconText = iconPath ? iconPath : u"";
    // A line break would end the key and start another of the caller's choosing.
    if (nameStart == 0 || name.empty() || HasControlCharacter(file) || HasControlCharacter(descriptionText)
        || HasControlCharacter(argumentText) || HasControlCharacter(targetText) || HasControlCharacter(iconText))
        return 0;

    std::u16string exec = ExecArgument(targetText);
    for (const std::u16string& arg : SplitArguments(argumentText))
        exec += u" " + ExecArgument(arg);
    std::u16string entry = u"[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryValue(name) + u"\n";
    if (!descriptionText.empty())
        entry += u"Comment=" + EntryValue(descriptionText) + u"\n";
    entry += u"Exec=" + EntryValue(exec) + u"\nPath=" + EntryValue(workFolder) + u"\n";
    if (!iconText.empty() && iconText != targetText)
        entry += u"Icon=" + EntryValue(iconText) + u"\n";
    entry += u"Terminal=false\n";

    if (!EnsureDirectory(std::u16string_view(file).substr(0, nameStart - 1)))
        return 0;
    const std::string bytes = os::Utf16ToUtf8(entry);
    // Executable: desktops start launchers on the desktop only when they are.
    return os::WriteFileAtomically(os::Utf16ToUtf8(file), bytes.data(), bytes.size(), 0755) ? 1 : 0;
}

int CreateFirstRunShortcuts()
{
    uint8_t settings[1024];
    if (RegReadTyped(os::RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil", u"LocalSetting",
            os::RegistryType::Binary, settings, sizeof settings))
        return 1;
    const std::u16string program = GetModulePath();
    if (program.empty())
        return 0;

    struct Place {
        std::u16string folder;
        const char16_t* link;
    };
    const Place places[] = {
        { FolderText(os::UserFolderPath(os::UserFolder::Desktop), os::RegistryRoot::CurrentUser, u"Desktop"),
            u"/젤보퀼" },
        { FolderText(os::UserFolderPath(os::UserFolder::CommonData) / "applications", os::RegistryRoot::LocalMachine,
              u"Common Programs"),
            u"/Zelvo/젤보퀼" },
    };
    int result = 0;
    for (const Place& place : places) {
        if (place.folder.empty())
            continue;
        std::u16string link = place.folder;
        if (link.back() == u'/')
            link.pop_back();
        link += place.link;
        result = CreateShellShortcut(program.c_str(), link.c_str(), nullptr, nullptr, program.c_str(), 0);
    }
    return result;
}
