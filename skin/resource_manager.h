#pragma once

#include "platform/lock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Image;
}

class CSPacketReader;
class CSkinCtrl;
class CSkinElement;
class CSkinReadBudget;

// One file stored in the skin package.
struct CSkinFileEntry {
    std::u16string name; // up to its first terminator, and at most kSkinMaxFileName units
    uint32_t size { 0 }; // bytes
    uint32_t offset { 0 }; // position of the first byte in the package file
};
constexpr size_t kSkinMaxFileName = 255;

// What loading a package may make us hold at most (its unpacked block while it is read,
// the templates and the directory): a small multiple of the package file's size, and
// a little more for the smallest packages. A package that asks for more is refused.
constexpr uint64_t kSkinHeldPerPackageByte = 32;
constexpr uint64_t kSkinHeldAllowance = 256 * 1024;
constexpr uint64_t SkinPackageHoldLimit(uint64_t fileSize)
{
    return fileSize * kSkinHeldPerPackageByte + kSkinHeldAllowance;
}

// Tells the user that the skin package is damaged and the program should be installed
// again: a line in the log and the system box (skin/ctrl.h's SetSkinSystemMessageBox).
void ReportDamagedSkinPackage();

// The bytes of one embedded file, read from the package when a control asks for them.
using CSkinFileStream = std::vector<uint8_t>;

// The process-wide owner of the skin package "data.rsc":
//
//   u32 N | packed block of N bytes | the embedded files' bytes
//
// The packed block (platform/packet.h) holds, in order: a byte block with the framed
// object stream of the root template element, a u32 file count, and per file its name
// (a packet string), its u32 size and its u32 offset counted from N + 4.
//
// The template tree, the directory and the shared resources are read-only after Load,
// which runs before any window thread starts, so lookups take no lock; embedded files
// are read from the still open package file under the manager's lock.
class CSkinResourceManager {
public:
    // Created on first use (which also lets CSkinCtrl::CreateFromTemplate find
    // templates here); lives until the process ends.
    static CSkinResourceManager* GetInstance();

    CSkinResourceManager();
    ~CSkinResourceManager();
    CSkinResourceManager(const CSkinResourceManager&) = delete;
    CSkinResourceManager& operator=(const CSkinResourceManager&) = delete;

    // Reads the package at `path` (after Clear): the templates and the directory, keeps
    // the file open for OpenFileStream and builds the shared resources from the template
    // "share_resource" (whose absence shows the "RSC Error!" box). 1 on success; 0 when
    // the file cannot be opened or is not a package: its block does not unpack, does not
    // start with a template tree, or would take more than SkinPackageHoldLimit of the
    // file's size. A package whose directory reaches past the end of the file (one cut
    // short) still loads, and is noted damaged.
    int Load(std::u16string_view path);
    // Empties the templates and the directory and closes the package file. The shared
    // resources stay.
    void Clear();

    // Whether the loaded package proved damaged: cut short, or holding a picture that
    // cannot be read (found as it loads, or as it is first drawn).
    bool IsDamaged() const { return m_damaged.load(); }
    // Notes the loaded package damaged. The first note after a Load tells the user
    // (ReportDamagedSkinPackage); the windows go on with what can be read. Any thread.
    void NoteDamage();

    // By exact, case-sensitive name anywhere in the template tree; null when none.
    CSkinElement* FindTemplate(std::u16string_view name) const;
    // The second template root is never loaded: always null.
    CSkinElement* FindTemplate2(std::u16string_view name) const;
    // A direct child of "share_resource", ignoring case; null for a null name or none.
    CSkinCtrl* FindSharedResource(const char16_t* name) const;
    // The first entry whose name equals `name` ignoring case (ASCII letters only), copied
    // out: 1, else 0. Found through a hash of the name.
    int FindFile(std::u16string_view name, CSkinFileEntry& out) const;
    // The embedded file's bytes, or null when there is no package file, no such entry,
    // or the entry does not lie whole inside the file.
    std::unique_ptr<CSkinFileStream> OpenFileStream(std::u16string_view name);
    // The picture of an embedded file (found as FindFile finds it), read once per
    // process: every caller gets a copy sharing its pixels, which are decoded when first
    // drawn, so that the windows showing it hold and decode it once. Null when the file
    // is missing or no picture; pixels found damaged when first drawn show transparent
    // and note the package damaged (NoteDamage, on the drawing thread).
    std::unique_ptr<os::Image> LoadPicture(std::u16string_view name);
    // Forgets the pictures no window holds any more (their pixels above all, once drawn),
    // so that a window closed gives its pictures back; LoadPicture reads them again when
    // asked. The count forgotten. Any thread.
    size_t ReleaseUnusedPictures();

    const std::vector<CSkinFileEntry>& GetDirectory() const { return m_directory; }
    // The element holding every template (for tools that read a whole package).
    const CSkinElement* GetTemplateRoot() const { return m_root.get(); }

private:
    int ReadPackage(int fd);
    // Reads the directory's entries and indexes them; 0 when they would pass the budget.
    int ReadDirectory(CSPacketReader& reader, uint32_t blockLength, CSkinReadBudget& budget);
    void BuildSharedResources();
    // The index slot of `name`: its entry's, or the empty one where it would go.
    size_t FindSlot(std::u16string_view name) const;

    mutable CSLock m_lock; // guards the package file during reads
    std::unique_ptr<CSkinElement> m_root;
    std::unique_ptr<CSkinElement> m_root2;
    std::unique_ptr<CSkinCtrl> m_shared;
    std::vector<CSkinFileEntry> m_directory;
    // Open addressing over a hash of the folded name: entry index + 1, 0 for free; a
    // power of two in size, at most half full.
    std::vector<uint32_t> m_index;
    int m_file { -1 };
    uint64_t m_fileSize { 0 };
    std::atomic<bool> m_damaged { false };
    mutable CSLock m_picturesLock { CSLock::kDefaultSpinCount }; // guards m_pictures
    // By directory entry; filled as windows ask.
    std::vector<std::unique_ptr<os::Image>> m_pictures;
};
