#include "platform/app_util.h"

#include "os/base/process.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <langinfo.h>
#include <link.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace {

namespace fs = std::filesystem;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The locale the machine was set up with, for the "system" country code.
std::string SystemLocaleName()
{
    std::ifstream in("/etc/default/locale");
    std::string line, lang, all, telephone;
    while (std::getline(in, line)) {
        auto take = [&](std::string_view key, std::string& into) {
            if (line.compare(0, key.size(), key) != 0)
                return;
            into = line.substr(key.size());
            if (into.size() >= 2 && into.front() == '"' && into.back() == '"')
                into = into.substr(1, into.size() - 2);
        };
        take("LANG=", lang);
        take("LC_ALL=", all);
        take("LC_TELEPHONE=", telephone);
    }
    if (!all.empty())
        return all;
    if (!telephone.empty())
        return telephone;
    return lang.empty() ? "C" : lang;
}

} // namespace

bool IsWindows2000OrLater()
{
    return true;
}

bool IsWindows2000OrLaterEx()
{
    struct utsname name;
    return ::uname(&name) == 0;
}

const char16_t* GetCoreServiceFileName()
{
    return u"RZService.exe";
}

const char16_t* GetCoreDllFileName()
{
    return u"rzconew.dll";
}

uint32_t GetFileSizeByName(std::u16string_view path)
{
    // Only '*' and '?' are wildcards, as callers write their patterns; the other pattern
    // characters of glob are taken literally.
    std::string pattern;
    for (char c : os::Utf16ToUtf8(path)) {
        if (c == '[' || c == ']' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    glob_t found {};
    uint32_t size = 0;
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        struct stat st;
        if (::stat(found.gl_pathv[0], &st) == 0 && S_ISREG(st.st_mode))
            size = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size));
    }
    ::globfree(&found);
    return size;
}

int32_t StrToIntAuto(std::u16string_view text)
{
    // Hexadecimal only with the "0x" prefix; otherwise decimal, so "010" is 10 and not 8.
    size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == u'\v' || text[at] == u'\f'))
        ++at;
    size_t sign = at < text.size() && (text[at] == u'-' || text[at] == u'+') ? 1 : 0;
    std::u16string_view digits = text.substr(at + sign);
    size_t end = 0;
    if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
        const uint32_t value = os::ParseULong(text, &end, 16);
        if (end > 0)
            return static_cast<int32_t>(value);
    }
    const int32_t value = os::ParseLong(text, &end, 10);
    return end > 0 ? value : 0;
}

uint16_t StrToIntAuto16(std::u16string_view text)
{
    return static_cast<uint16_t>(StrToIntAuto(text));
}

int32_t GetCountryCode(bool useSystemLocale)
{
    const std::string name = useSystemLocale ? SystemLocaleName() : std::string();
    locale_t locale = ::newlocale(LC_TELEPHONE_MASK, name.c_str(), static_cast<locale_t>(0));
    if (!locale)
        return 0;
    std::string prefix = ::nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale);
    ::freelocale(locale);
    return StrToIntAuto(os::Utf8ToUtf16(prefix.substr(0, 10)));
}

bool StrToBool(std::u16string_view text)
{
    const std::u16string lower = os::AsciiLower(Trim(text));
    return !(lower == u"false" || lower == u"0");
}

std::u16string IntToString(int32_t value)
{
    return os::Format(u"%d", value);
}

bool RegReadValue(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, void* buffer,
    os::RegistryType expectedType, uint32_t bufferSize)
{
    if (!subKey || !valueName)
        return false;
    os::RegistryType type;
    uint32_t size = bufferSize;
    return os::RegistryStore(root).QueryValue(subKey, valueName, &type, buffer, &size) && type == expectedType;
}

bool RegWriteValue(os::RegistryRoot root, const char16_t* subKey, const char16_t* valueName, const void* data,
    os::RegistryType type, uint32_t dataSize)
{
    return os::RegistryStore(root).SetValue(subKey ? subKey : u"", valueName ? valueName : u"", type, data, dataSize);
}

std::u16string GetSystemErrorText(uint32_t code)
{
    if (code > 0x7FFFFFFF || !::strerrordesc_np(static_cast<int>(code)))
        return {};
    // In the user's language when the locale has messages for it.
    locale_t locale = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string text
        = locale ? ::strerror_l(static_cast<int>(code), locale) : ::strerrordesc_np(static_cast<int>(code));
    if (locale)
        ::freelocale(locale);
    return os::Utf8ToUtf16(text);
}

std::u16string GetLastErrorText()
{
    return GetSystemErrorText(static_cast<uint32_t>(errno));
}

std::u16string GetModulePath(const void* module, const char16_t* relative)
{
    fs::path file;
    Dl_info info {};
    link_map* map = nullptr;
    if (!module) {
        file = os::ProgramPath();
    } else if (::dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map) {
        // The program itself has no name in the link map (the loader only knows how it
        // was started, perhaps relative to a folder since left); a library has the path
        // it was loaded from.
        if (!map->l_name || !*map->l_name) {
            file = os::ProgramPath();
        } else {
            std::error_code ec;
            file = fs::canonical(map->l_name, ec);
            if (ec)
                file = fs::absolute(map->l_name, ec).lexically_normal();
        }
    }
    if (file.empty())
        return {};
    std::u16string path = os::Utf8ToUtf16(file.string());
    if (!relative)
        return path;
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    std::u16string rest(relative);
    for (char16_t& c : rest)
        if (c == u'\\')
            c = u'/'; // callers may name sub-folders with backslashes
    return path.substr(0, slash + 1) + rest;
}

bool EnsureDirectory(std::u16string_view pathText)
{
    std::u16string trimmed(Trim(pathText));
    // A network path ("//host/share") is never created: creating it is not ours to do.
    if (trimmed.size() >= 2 && trimmed[0] == u'/' && trimmed[1] == u'/')
        return false;
    fs::path path = fs::path(os::Utf16ToUtf8(trimmed)).lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(text, ec))
        return true;
    if (text[0] != '/')
        return false; // relative paths are not created
    std::string level;
    size_t start = 1;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            level += '/';
            level.append(text, start, end - start);
            // A level made by someone else in the meantime counts as made.
            if (!fs::is_directory(level, ec) && ::mkdir(level.c_str(), 0777) != 0
                && !(errno == EEXIST && fs::is_directory(level, ec)))
                return false;
        }
        start = end + 1;
    }
    return true;
}
