#include "os/registry/registry.h"

#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/text/ascii.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

namespace fs = std::filesystem;

// File layout, one record a line, names as hex of their UTF-16LE units so that no
// character needs escaping:
//   zq-registry 1
//   K <key path>
//   V <value name> <type> <data>
// A V line belongs to the K line before it.
constexpr std::string_view kHeader = "zq-registry 1";
constexpr size_t kMaxFile = 64u << 20;

struct Value {
    std::u16string name;
    RegistryType type { RegistryType::Binary };
    std::vector<uint8_t> data;
};

struct Key {
    std::u16string path; // as first created
    std::vector<Value> values;
};

using Tree = std::map<std::u16string, Key>; // by folded path; "" is the root

std::u16string Fold(std::u16string_view text)
{
    return AsciiLower(text);
}

// "a\\b\" -> "a\b": empty parts are dropped.
std::u16string Normalise(std::u16string_view path)
{
    std::u16string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start) {
            if (!out.empty())
                out += u'\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

std::string Hex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2 + 1);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out.empty() ? "-" : out;
}

std::string HexText(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return Hex(bytes.data(), bytes.size());
}

std::optional<std::vector<uint8_t>> Unhex(const std::string& text)
{
    std::vector<uint8_t> out;
    if (text == "-")
        return out;
    if (text.size() % 2)
        return std::nullopt;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return out;
}

std::optional<std::u16string> UnhexText(const std::string& text)
{
    auto bytes = Unhex(text);
    if (!bytes || bytes->size() % 2)
        return std::nullopt;
    std::u16string out;
    for (size_t i = 0; i < bytes->size(); i += 2)
        out += static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8);
    return out;
}

// The tree a file holds; empty for a missing file, and for one that cannot be read or is
// none of ours, which `unreadable` then tells.
Tree Load(const fs::path& file, bool* unreadable = nullptr)
{
    Tree tree;
    tree[u""];
    std::vector<uint8_t> bytes;
    std::error_code ec;
    const bool exists = fs::symlink_status(file, ec).type() != fs::file_type::not_found;
    const bool read = ReadWholeFile(file, bytes, kMaxFile);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    if (!read || !std::getline(in, line) || line != kHeader) {
        if (unreadable)
            *unreadable = exists;
        return tree;
    }
    Key* current = nullptr;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag, name, type, data;
        fields >> tag >> name;
        auto text = UnhexText(name);
        if (!text)
            continue;
        if (tag == "K") {
            std::u16string path = Normalise(*text);
            current = &tree[Fold(path)];
            if (current->path.empty())
                current->path = path;
        } else if (tag == "V" && current && (fields >> type >> data)) {
            auto value = Unhex(data);
            char* end = nullptr;
            unsigned long number = std::strtoul(type.c_str(), &end, 10);
            if (value && end && !*end)
                current->values.push_back({ *text, static_cast<RegistryType>(number), std::move(*value) });
        }
    }
    return tree;
}

bool Save(const fs::path& file, const Tree& tree, unsigned mode)
{
    std::string out(kHeader);
    out += '\n';
    for (const auto& [folded, key] : tree) {
        if (folded.empty() && key.values.empty())
            continue;
        out += "K " + HexText(key.path) + '\n';
        for (const Value& value : key.values) {
            out += "V " + HexText(value.name) + ' ' + std::to_string(static_cast<uint32_t>(value.type)) + ' '
                + Hex(value.data.data(), value.data.size()) + '\n';
        }
    }
    return WriteFileAtomically(file, out.data(), out.size(), mode);
}

// Holds the root's lock file exclusively. flock locks belong to the open file, so two
// threads of one process exclude each other as two processes do.
class FileLock {
public:
    explicit FileLock(const fs::path& file)
    {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        m_fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
};

std::mutex g_noticeMutex;
RegistryNoticeHandler g_notice;

void Tell(const std::string& line)
{
    RegistryNoticeHandler notice;
    {
        std::lock_guard<std::mutex> hold(g_noticeMutex);
        notice = g_notice;
    }
    if (notice)
        notice(line);
    else
        std::fprintf(stderr, "zelvoquil: %s\n", line.c_str());
}

// Puts a file we could not read beside itself under a name of its own, so that the
// values it may still hold are not lost to the next write; false when it stays.
bool MoveAside(const fs::path& file)
{
    const std::string base = file.string() + ".unreadable";
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = n == 1 ? base : base + "." + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found)
            continue;
        if (::rename(file.c_str(), aside.c_str()) == 0) {
            Tell("settings file " + file.string() + " could not be read; kept as " + aside + ", a new one started");
            return true;
        }
        break;
    }
    Tell("settings file " + file.string() + " could not be read nor moved aside; left as it is, nothing written");
    return false;
}

// Runs a change under the lock on a freshly read tree; saves when it reports a change. A
// file that is there but cannot be read is never written over: it is moved aside first.
template <typename Change> bool Modify(const fs::path& file, unsigned mode, Change change)
{
    FileLock lock(file);
    if (!lock.Held())
        return false;
    bool unreadable = false;
    Tree tree = Load(file, &unreadable);
    bool changed = false;
    if (!change(tree, changed))
        return false;
    if (!changed)
        return true;
    if (unreadable && !MoveAside(file))
        return false;
    return Save(file, tree, mode);
}

Value* FindValue(Key& key, std::u16string_view name)
{
    std::u16string folded = Fold(name);
    for (Value& value : key.values)
        if (Fold(value.name) == folded)
            return &value;
    return nullptr;
}

Key& Ensure(Tree& tree, const std::u16string& path, bool& changed)
{
    // Every parent exists as a key of its own, so that a parent key is found and listed
    // like any other.
    size_t at = 0;
    while ((at = path.find(u'\\', at)) != std::u16string::npos) {
        Key& parent = tree[Fold(path.substr(0, at))];
        if (parent.path.empty()) {
            parent.path = path.substr(0, at);
            changed = true;
        }
        ++at;
    }
    Key& key = tree[Fold(path)];
    if (key.path.empty() && !path.empty()) {
        key.path = path;
        changed = true;
    }
    return key;
}

std::mutex g_machineMutex;
fs::path g_machineFolder;

} // namespace

RegistryNoticeHandler SetRegistryNoticeHandler(RegistryNoticeHandler handler)
{
    std::lock_guard<std::mutex> hold(g_noticeMutex);
    std::swap(g_notice, handler);
    return handler;
}

void SetMachineRegistryFolder(const fs::path& folder)
{
    std::lock_guard<std::mutex> lock(g_machineMutex);
    g_machineFolder = folder;
}

fs::path RegistryRootFile(RegistryRoot root)
{
    if (root == RegistryRoot::LocalMachine) {
        fs::path folder;
        {
            std::lock_guard<std::mutex> lock(g_machineMutex);
            folder = g_machineFolder;
        }
        if (folder.empty()) {
            const char* configured = std::getenv("ZQ_MACHINE_REGISTRY");
            const fs::path home = RedirectedHome();
            if (configured && *configured)
                folder = configured;
            else if (!home.empty())
                folder = home / "machine";
            else
                folder = "/etc/zelvoquil/registry";
        }
        return folder / "local_machine";
    }
    const fs::path user = UserFolderPath(UserFolder::Config) / "registry";
    return user / (root == RegistryRoot::CurrentUser ? "current_user" : "classes_root");
}

bool RegistryStore::KeyExists(std::u16string_view subKey) const
{
    Tree tree = Load(m_file);
    return tree.count(Fold(Normalise(subKey))) != 0;
}

bool RegistryStore::CreateKey(std::u16string_view subKey)
{
    const std::u16string path = Normalise(subKey);
    return Modify(m_file, m_mode, [&](Tree& tree, bool& changed) {
        Ensure(tree, path, changed);
        return true;
    });
}

bool RegistryStore::SetValue(
    std::u16string_view subKey, std::u16string_view name, RegistryType type, const void* data, uint32_t size)
{
    if (!data && size)
        return false;
    switch (type) {
    case RegistryType::Dword:
        if (size != 4)
            return false;
        break;
    case RegistryType::String:
        if (size % 2)
            return false;
        break;
    case RegistryType::Binary: break;
    default: return false;
    }
    const std::u16string path = Normalise(subKey);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Modify(m_file, m_mode, [&](Tree& tree, bool& changed) {
        Key& key = Ensure(tree, path, changed);
        Value* value = FindValue(key, name);
        if (!value) {
            key.values.push_back({ std::u16string(name), type, {} });
            value = &key.values.back();
        }
        value->type = type;
        value->data.assign(bytes, bytes + size);
        changed = true;
        return true;
    });
}

bool RegistryStore::QueryValue(
    std::u16string_view subKey, std::u16string_view name, RegistryType* type, void* data, uint32_t* size) const
{
    Tree tree = Load(m_file);
    auto key = tree.find(Fold(Normalise(subKey)));
    if (key == tree.end())
        return false;
    const Value* value = FindValue(key->second, name);
    if (!value)
        return false;
    const uint32_t stored = static_cast<uint32_t>(value->data.size());
    if (type)
        *type = value->type;
    if (data && (!size || *size < stored)) {
        if (size)
            *size = stored;
        return false;
    }
    if (data && stored)
        std::copy(value->data.begin(), value->data.end(), static_cast<uint8_t*>(data));
    if (size)
        *size = stored;
    return true;
}

bool RegistryStore::DeleteValue(std::u16string_view subKey, std::u16string_view name)
{
    const std::u16string folded = Fold(Normalise(subKey));
    return Modify(m_file, m_mode, [&](Tree& tree, bool& changed) {
        auto key = tree.find(folded);
        if (key == tree.end())
            return false;
        Value* value = FindValue(key->second, name);
        if (!value)
            return false;
        key->second.values.erase(key->second.values.begin() + (value - key->second.values.data()));
        changed = true;
        return true;
    });
}

bool RegistryStore::DeleteKey(std::u16string_view subKey)
{
    const std::u16string folded = Fold(Normalise(subKey));
    if (folded.empty())
        return false;
    return Modify(m_file, m_mode, [&](Tree& tree, bool& changed) {
        auto key = tree.find(folded);
        if (key == tree.end())
            return false;
        const std::u16string prefix = folded + u'\\';
        auto child = tree.lower_bound(prefix);
        if (child != tree.end() && child->first.compare(0, prefix.size(), prefix) == 0)
            return false; // it still has sub-keys
        tree.erase(key);
        changed = true;
        return true;
    });
}

} // namespace os
