#include "skin/resource_manager.h"

#include "os/base/atomic_file.h"
#include "os/gfx/image.h"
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

// FNV-1a over the name with its ASCII letters folded, so that names equal ignoring
// case (FindFile's rule) meet in one slot.
uint64_t FoldedHash(std::u16string_view name)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char16_t unit : name) {
        hash ^= os::AsciiToLower(unit);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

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
    m_index.clear();
    {
        CSAutoLock hold(&m_picturesLock);
        m_pictures.clear();
    }
    CSAutoLock hold(&m_lock);
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
    m_fileSize = 0;
    m_damaged = false;
}

void CSkinResourceManager::NoteDamage()
{
    if (!m_damaged.exchange(true))
        ReportDamagedSkinPackage();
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
        m_index.clear();
        close(fd);
        return 0;
    }
    {
        CSAutoLock hold(&m_lock);
        m_file = fd;
    }
    // A package cut short loads with what it still holds; the user hears of it once,
    // here at start-up, rather than meeting blank windows without a word.
    if (std::any_of(m_directory.begin(), m_directory.end(),
            [&](const CSkinFileEntry& entry) { return uint64_t { entry.offset } + entry.size > m_fileSize; }))
        NoteDamage();
    BuildSharedResources();
    return 1;
}

int CSkinResourceManager::ReadPackage(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) != 0)
        return 0;
    const uint64_t fileSize = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    // Counts every step below; while it lives it also bounds the template tree.
    CSkinReadBudget budget(SkinPackageHoldLimit(fileSize));

    uint8_t lengthBytes[4];
    if (ReadAt(fd, lengthBytes, 4, 0) != 4)
        return 0;
    const uint32_t blockLength = RZLoad32(lengthBytes);
    // Only what the file holds and a block can use is read; the unpacking is told how
    // much that is, so a stated length beyond it cannot make it read past the buffer.
    uint64_t wanted = std::min<uint64_t>(blockLength, kMaxBlock);
    wanted = std::min<uint64_t>(wanted, fileSize > 4 ? fileSize - 4 : 0);
    if (!budget.Charge(wanted))
        return 0;
    std::vector<uint8_t> block(static_cast<size_t>(wanted));
    const int64_t got = ReadAt(fd, block.data(), block.size(), 4);
    if (got < 0)
        return 0;

    // A compressed block may unpack to a thousand times its size: what it says it
    // unpacks to must fit before anything is unpacked.
    PacketHeader header;
    if (!PacketHeader::Parse(block.data(), static_cast<size_t>(got), header))
        return 0;
    uint64_t unpacked = header.length > 12 ? header.length - 12 : 0;
    if (header.flags & PacketHeader::kCompressed)
        unpacked = header.uncompressedSize;
    if (!budget.Charge(unpacked))
        return 0;
    CSPacketReader reader;
    if (!reader.Unpack(block.data(), nullptr, 0, static_cast<size_t>(got)))
        return 0;

    uint32_t frameLength = 0xFFFFFFFF;
    const uint8_t* frame = reader.ReadBytes(nullptr, &frameLength);
    CRZStreamBuffer stream;
    if (!frame || !stream.Attach(frame, frameLength, 1) || !m_root->Deserialize(stream) || budget.IsSpent())
        return 0;
    if (!ReadDirectory(reader, blockLength, budget))
        return 0;
    m_fileSize = fileSize;
    return 1;
}

int CSkinResourceManager::ReadDirectory(CSPacketReader& reader, uint32_t blockLength, CSkinReadBudget& budget)
{
    const uint32_t count = reader.ReadDword();
    // The count is the file's word: entries are taken while whole ones remain, and
    // while what they take fits (the list may hold twice the room it uses).
    for (uint32_t i = 0; i < count && reader.GetSize() - reader.GetPosition() >= kMinEntry; ++i) {
        CSkinFileEntry entry;
        reader.ReadString(entry.name);
        // As a terminated buffer of kSkinMaxFileName + 1 units would hold it.
        const size_t kept = std::min(entry.name.find(u'\0'), kSkinMaxFileName);
        if (kept < entry.name.size()) {
            entry.name.resize(kept);
            entry.name.shrink_to_fit();
        }
        entry.size = reader.ReadDword();
        entry.offset = reader.ReadDword() + blockLength + 4;
        if (!budget.Charge(2 * sizeof(CSkinFileEntry)) || !budget.ChargeText(entry.name))
            return 0;
        m_directory.push_back(std::move(entry));
    }

    size_t slots = 2;
    while (slots < 2 * m_directory.size())
        slots *= 2;
    if (!budget.Charge(slots * sizeof(uint32_t)))
        return 0;
    m_index.assign(slots, 0);
    // The first of equal names keeps the slot, as FindFile promises.
    for (size_t i = 0; i < m_directory.size(); ++i)
        if (uint32_t& slot = m_index[FindSlot(m_directory[i].name)]; !slot)
            slot = static_cast<uint32_t>(i + 1);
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

size_t CSkinResourceManager::FindSlot(std::u16string_view name) const
{
    // The table is never more than half full, so a free slot ends every search.
    const size_t mask = m_index.size() - 1;
    for (size_t at = static_cast<size_t>(FoldedHash(name)) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = m_index[at];
        if (!slot || os::AsciiEqualNoCase(m_directory[slot - 1].name, name))
            return at;
    }
}

int CSkinResourceManager::FindFile(std::u16string_view name, CSkinFileEntry& out) const
{
    if (m_index.empty())
        return 0;
    const uint32_t slot = m_index[FindSlot(name)];
    if (!slot)
        return 0;
    out = m_directory[slot - 1];
    return 1;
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

std::unique_ptr<os::Image> CSkinResourceManager::LoadPicture(std::u16string_view name)
{
    if (m_index.empty())
        return nullptr;
    const uint32_t slot = m_index[FindSlot(name)];
    if (!slot)
        return nullptr;
    CSAutoLock hold(&m_picturesLock);
    if (m_pictures.size() != m_directory.size())
        m_pictures.resize(m_directory.size());
    std::unique_ptr<os::Image>& picture = m_pictures[slot - 1];
    if (!picture) {
        std::shared_ptr<const CSkinFileStream> stream = OpenFileStream(name);
        if (!stream)
            return nullptr;
        // Pixels that prove damaged when first drawn are damage to the package, as bytes
        // found unreadable now are.
        picture = os::Image::DecodeWhenUsed(std::move(stream), [this] { NoteDamage(); });
        if (!picture)
            return nullptr;
    }
    return picture->Clone();
}

size_t CSkinResourceManager::ReleaseUnusedPictures()
{
    size_t released = 0;
    CSAutoLock hold(&m_picturesLock);
    for (std::unique_ptr<os::Image>& picture : m_pictures) {
        // Copies are made from this one only under the lock, so a picture nobody else
        // shares now stays unshared. The frames go with our reference, the last: its
        // release is an acquiring step on the shared count, after the one each earlier
        // holder let go with, so their drawing happened before the frames are freed.
        if (picture && !picture->IsShared()) {
            picture.reset();
            ++released;
        }
    }
    return released;
}
