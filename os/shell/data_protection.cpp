#include "os/shell/data_protection.h"

#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr size_t kTagSize = crypto_secretbox_MACBYTES;

struct Key {
    unsigned char bytes[kKeySize] {};
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::filesystem::path KeyFile()
{
    return UserFolderPath(UserFolder::Config) / "protect.key";
}

// Only a key file that is ours alone counts: a key others could read or replace
// protects nothing.
bool ReadKey(const std::filesystem::path& file, Key& key)
{
    const int fd = OpenRegularFile(file, kKeySize, FinalLink::Refuse);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0
        && st.st_size == static_cast<off_t>(kKeySize);
    ok = ok && ::read(fd, key.bytes, kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    return ok;
}

// Makes the key once: a complete temporary file is linked into place, so two processes
// starting at once agree on the first key and nobody ever reads half a key.
bool MakeKey(const std::filesystem::path& file, Key& key)
{
    if (EnsureUserFolder(UserFolder::Config).empty())
        return false;
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    Key fresh;
    randombytes_buf(fresh.bytes, kKeySize);
    bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, fresh.bytes, kKeySize) == static_cast<ssize_t>(kKeySize)
        && ::fsync(fd) == 0;
    ::close(fd);
    if (written && ::link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST)
        written = false;
    ::unlink(temp.c_str());
    return written && ReadKey(file, key);
}

} // namespace

bool ProtectData(const void* data, size_t size, std::vector<uint8_t>& sealed)
{
    sealed.clear();
    Key key;
    const std::filesystem::path file = KeyFile();
    if (!Ready() || (!ReadKey(file, key) && !MakeKey(file, key)))
        return false;
    sealed.resize(kNonceSize + kTagSize + size);
    randombytes_buf(sealed.data(), kNonceSize);
    crypto_secretbox_easy(
        sealed.data() + kNonceSize, static_cast<const unsigned char*>(data), size, sealed.data(), key.bytes);
    return true;
}

bool UnprotectData(const void* sealed, size_t size, std::vector<uint8_t>& data)
{
    data.clear();
    Key key;
    if (!Ready() || size < kNonceSize + kTagSize || !ReadKey(KeyFile(), key))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(sealed);
    data.resize(size - kNonceSize - kTagSize);
    if (crypto_secretbox_open_easy(data.data(), bytes + kNonceSize, size - kNonceSize, bytes, key.bytes) != 0) {
        data.clear();
        return false;
    }
    return true;
}

std::u16string ProtectText(std::u16string_view text)
{
    std::string plain = Utf16ToUtf8(text);
    std::vector<uint8_t> sealed;
    const bool ok = ProtectData(plain.data(), plain.size(), sealed);
    sodium_memzero(plain.data(), plain.size());
    if (!ok)
        return {};
    constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
    std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), kVariant), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), kVariant);
    encoded.resize(std::strlen(encoded.c_str()));
    return Utf8ToUtf16(encoded);
}

bool UnprotectText(std::u16string_view sealed, std::u16string& text)
{
    text.clear();
    if (!Ready())
        return false;
    const std::string encoded = Utf16ToUtf8(sealed);
    std::vector<uint8_t> bytes(encoded.size() / 4 * 3 + 3);
    size_t size = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr, &size, nullptr,
            sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return false;
    std::vector<uint8_t> plain;
    if (!UnprotectData(bytes.data(), size, plain))
        return false;
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    sodium_memzero(plain.data(), plain.size());
    return true;
}

} // namespace os
