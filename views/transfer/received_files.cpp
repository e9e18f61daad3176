#include "views/transfer/received_files.h"

#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "stream/wide_text.h"

#include <sys/stat.h>

#include <iterator>
#include <string_view>

namespace {

// The desktop's opener with the path as its one argument.
bool StartOpener(const std::u16string& path)
{
    const std::string opener = os::FindProgram("xdg-open");
    if (opener.empty() || path.empty())
        return false;
    return os::SpawnDetached({ opener, os::Utf16ToUtf8(path) });
}

} // namespace

std::u16string FileNameOf(const CRZFileEventRecord& event)
{
    return std::u16string(event.m_fileName, RZWideLength(event.m_fileName, std::size(event.m_fileName)));
}

std::u16string ReceivedFilePath(const std::u16string& folder, const std::u16string& name)
{
    if (folder.empty() || name.empty() || name == u"." || name == u"..")
        return {};
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            return {};
    std::u16string path = folder;
    if (path.back() != u'/')
        path += u'/';
    return path + name;
}

bool OpenReceivedFile(const std::u16string& path)
{
    if (path.empty())
        return false;
    struct stat info { };
    if (lstat(os::Utf16ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // What the file is decides, not what the peer named it.
    if (!os::CouldRunAsProgram(os::Utf16ToUtf8(path)))
        return StartOpener(path);
    const size_t slash = path.rfind(u'/');
    return slash != std::u16string::npos && StartOpener(path.substr(0, slash == 0 ? 1 : slash));
}

bool OpenFolder(const std::u16string& folder)
{
    struct stat info { };
    if (folder.empty() || stat(os::Utf16ToUtf8(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return StartOpener(folder);
}
