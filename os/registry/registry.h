#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace os {

// The program's settings store in place of the system registry. Each root is one
// file: the current user's and the classes root under the user's config folder
// ("registry/"), the machine's in a folder that may be read-only. Key paths use
// backslashes ("Software\Zelvo\ZelvoQuil"); key and value names compare without
// regard to ASCII case; an empty value name is the key's default value.
//
// Every change locks the root's lock file, reads the file afresh, and replaces it
// atomically, so threads and processes may write at the same time without losing or
// tearing each other's values. Reads take no lock: they see one whole file.
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// The value types keep the numbers that stored settings carry.
enum class RegistryType : uint32_t { String = 1, Binary = 3, Dword = 4 };

// A file that is there but cannot be read (damaged, not ours, too large, not a file) reads
// as empty, and is never written over: the next change moves it aside, beside itself as
// "<file>.unreadable" (".2", ".3", ... when that is taken), and starts a new one; a file
// that cannot be moved aside takes no change. Each such event is told in one line to the
// notice handler, by default on the standard error. Returns the handler it replaces.
using RegistryNoticeHandler = std::function<void(const std::string& line)>;
RegistryNoticeHandler SetRegistryNoticeHandler(RegistryNoticeHandler handler);

// The machine root's folder: ZQ_MACHINE_REGISTRY, else $ZQ_HOME/machine when ZQ_HOME is
// set, else /etc/zelvoquil/registry; SetMachineRegistryFolder overrides it (empty: back).
void SetMachineRegistryFolder(const std::filesystem::path& folder);
std::filesystem::path RegistryRootFile(RegistryRoot root);

class RegistryStore {
public:
    // The machine's file is readable by every user; the others only by their owner.
    explicit RegistryStore(RegistryRoot root)
        : m_file(RegistryRootFile(root))
        , m_mode(root == RegistryRoot::LocalMachine ? 0644 : 0600)
    {
    }
    explicit RegistryStore(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }

    const std::filesystem::path& File() const { return m_file; }

    bool KeyExists(std::u16string_view subKey) const;
    // Creates the key and every missing parent; true when it exists afterwards.
    bool CreateKey(std::u16string_view subKey);
    // Creates the key when missing and stores the bytes as given. A 32-bit value takes
    // exactly 4 bytes and a string whole UTF-16 units (its terminator counted only when
    // the caller includes it).
    bool SetValue(
        std::u16string_view subKey, std::u16string_view name, RegistryType type, const void* data, uint32_t size);
    // In: *size is the room at data; out: the stored size. With a null data only the type
    // and size are told. Fails when the key or value is missing or the room is too small.
    bool QueryValue(
        std::u16string_view subKey, std::u16string_view name, RegistryType* type, void* data, uint32_t* size) const;
    bool DeleteValue(std::u16string_view subKey, std::u16string_view name);
    // Fails for a missing key, the root itself, or a key that still has sub-keys.
    bool DeleteKey(std::u16string_view subKey);

private:
    std::filesystem::path m_file;
    unsigned m_mode { 0600 };
};

} // namespace os
