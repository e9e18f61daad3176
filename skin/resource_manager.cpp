#include "skin/resource_manager.h"

#include "os/base/atomic_file.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/packet.h"
#include "skin/ctrl.h"
#include "skin/elements/element.h"
#include "stream/stream_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t kSharedTemplate[] = u"share_resource";
// The largest packed block: its 4-byte prefix and a 24-bit length.
constexpr uint32_t kMaxBlock = 4 + PacketHeader::kMaxLength;
// A directory entry's smallest stored form: an empty name's count, size and offset.
constexpr uint32_t kMinEntry = 2 + 4 + 4;

// Reads up to `size` bytes at `offset`; the count read, or -1 on an error.
int64_t ReadAt(int fd, uint8_t* dest, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, dest + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

} // namespace

CSkinResourceManager* CSkinResourceManager::GetInstance()
{
    static CSkinResourceManager* const instance = [] {
        CSkinResourceManager* manager = nullptr;
        try {
            manager = new CSkinResourceManager;
        } catch (const std::bad_alloc&) {
            // Nothing of the skin can work without it.
            std::fputs("zelvoquil: no memory for the skin resource manager\n", stderr);
            std::exit(EXIT_FAILURE);
        }
        SetSkinTemplateFinder([](std::u16string_view name) { return GetInstance()->FindTemplate(name); });
        return manager;
    }();
    return instance;
}

CSkinResourceManager::CSkinResourceManager()
    : m_lock(CSLock::kDefaultSpinCount)
    , m_root(std::make_unique<CSkinElement>())
    , m_root2(std::make_unique<CSkinElement>())
    , m_shared(std::make_unique<CSkinCtrl>())
{
}

CSkinResourceManager::~CSkinResourceManager()
{
    Clear();
    m_shared->Destroy();
}

void CSkinResourceManager::Clear()
{
    m_root->Clear();
    m_root2->Clear();
    m_directory.clear();
    CSAutoLock hold(&m_lock);
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
    m_fileSize = 0;
}

int CSkinResourceManager::Load(std::u16string_view path)
{
    Clear();
    const int fd = os::OpenRegularFile(os::Utf16ToUtf8(path));
    if (fd < 0)
        return 0;
    int loaded = 0;
    try {
        loaded = ReadPackage(fd);
    } catch (const std::bad_alloc&) {
        loaded = 0;
    }
    if (!loaded) {
        m_root->Clear();
        m_directory.clear();
        close(fd);
        return 0;
    }
    {
        CSAutoLock hold(&m_lock);
        m_file = fd;
    }
    BuildSharedResources();
    return 1;
}

int CSkinResourceManager::ReadPackage(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) != 0)
        return 0;
    const uint64_t fileSize = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;

    uint8_t lengthBytes[4];
    if (ReadAt(fd, lengthBytes, 4, 0) != 4)
        return 0;
    const uint32_t blockLength = RZLoad32(lengthBytes);
    // Only what the file holds and a block can use is read; the unpacking is told how
    // much that is, so a stated length beyond it cannot make it read past the buffer.
    uint64_t wanted = std::min<uint64_t>(blockLength, kMaxBlock);
    wanted = std::min<uint64_t>(wanted, fileSize > 4 ? fileSize - 4 : 0);
    std::vector<uint8_t> block(static_cast<size_t>(wanted));
    const int64_t got = ReadAt(fd, block.data(), block.size(), 4);
    if (got < 0)
        return 0;

    CSPacketReader reader;
    if (!reader.Unpack(block.data(), nullptr, 0, static_cast<size_t>(got)))
        return 0;

    uint32_t frameLength = 0xFFFFFFFF;
    const uint8_t* frame = reader.ReadBytes(nullptr, &frameLength);
    CRZStreamBuffer stream;
    if (!frame || !stream.Attach(frame, frameLength, 1) || !m_root->Deserialize(stream))
        return 0;

    const uint32_t count = reader.ReadDword();
    // The count is the file's word: entries are taken while whole ones remain.
    for (uint32_t i = 0; i < count && reader.GetSize() - reader.GetPosition() >= kMinEntry; ++i) {
        CSkinFileEntry entry;
        reader.ReadString(entry.name, static_cast<uint32_t>(std::size(entry.name)));
        entry.size = reader.ReadDword();
        entry.offset = reader.ReadDword() + blockLength + 4;
        m_directory.push_back(entry);
    }
    m_fileSize = fileSize;
    return 1;
}

void CSkinResourceManager::BuildSharedResources()
{
    // A later load replaces what an earlier one built, so names are never served from
    // a package that is gone.
    m_shared->Destroy();
    m_shared = std::make_unique<CSkinCtrl>();
    CSkinElement* element = FindTemplate(kSharedTemplate);
    if (!element) {
        ReportMissingSkinTemplate(kSharedTemplate);
        return;
    }
    m_shared->CreateFromElement(element);
}

CSkinElement* CSkinResourceManager::FindTemplate(std::u16string_view name) const
{
    return m_root->FindByName(name);
}

CSkinElement* CSkinResourceManager::FindTemplate2(std::u16string_view name) const
{
    return m_root2->FindByName(name);
}

CSkinCtrl* CSkinResourceManager::FindSharedResource(const char16_t* name) const
{
    if (!name)
        return nullptr;
    return m_shared->FindChild(name);
}

int CSkinResourceManager::FindFile(std::u16string_view name, CSkinFileEntry& out) const
{
    for (const CSkinFileEntry& entry : m_directory) {
        if (os::AsciiEqualNoCase(entry.name, name)) {
            out = entry;
            return 1;
        }
    }
    return 0;
}

std::unique_ptr<CSkinFileStream> CSkinResourceManager::OpenFileStream(std::u16string_view name)
{
    CSkinFileEntry entry;
    if (!FindFile(name, entry))
        return nullptr;
    CSAutoLock hold(&m_lock);
    if (m_file < 0 || uint64_t { entry.offset } + entry.size > m_fileSize)
        return nullptr;
    std::unique_ptr<CSkinFileStream> stream;
    try {
        stream = std::make_unique<CSkinFileStream>(entry.size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (ReadAt(m_file, stream->data(), stream->size(), entry.offset) != int64_t { entry.size })
        return nullptr;
    return stream;
}
