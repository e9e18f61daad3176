#include "platform/system_info.h"

#include "os/base/atomic_file.h"
#include "os/base/process.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/app_util.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/if_packet.h>
#include <locale.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// Any address outside the local networks: its route is the default route, whose
// adapter is the one that would carry a report.
std::mutex g_probeLock;
std::string g_probeAddress = "203.0.113.1";

// The name of the interface that carries traffic to the address, else empty.
std::string InterfaceTowards(const in_addr& target)
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return {};
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(9);
    remote.sin_addr = target;
    sockaddr_in local {};
    socklen_t localSize = sizeof(local);
    // Connecting a datagram socket only looks up the route.
    const bool routed = ::connect(sock, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0
        && ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &localSize) == 0;
    ::close(sock);
    if (!routed)
        return {};

    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::string name;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET
            && reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == local.sin_addr.s_addr) {
            name = entry->ifa_name;
            break;
        }
    }
    ::freeifaddrs(list);
    return name;
}

bool HardwareAddressOf(const std::string& interfaceName, uint8_t (&address)[6])
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || interfaceName != entry->ifa_name)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen >= 6) {
            std::memcpy(address, link->sll_addr, 6);
            found = true;
        }
    }
    ::freeifaddrs(list);
    return found;
}

std::string NarrowPath(const char16_t* path)
{
    return os::Utf16ToUtf8(path);
}

// Little-endian field readers over a header already in memory.
uint64_t Field(const uint8_t* data, size_t offset, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t { data[offset + i] } << (8 * i);
    return value;
}

// The lines "key : value" of a /proc text file, value of the first matching key.
std::string ProcValue(const char* file, std::string_view key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name != key)
            continue;
        size_t start = colon + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        return line.substr(start);
    }
    return {};
}

// The locale the environment selects, or null.
struct EnvironmentLocale {
    EnvironmentLocale()
        : handle(::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr)))
    {
    }
    ~EnvironmentLocale()
    {
        if (handle)
            ::freelocale(handle);
    }
    std::string Item(nl_item item) const
    {
        if (!handle)
            return {};
        const char* text = ::nl_langinfo_l(item, handle);
        return text ? text : "";
    }
    locale_t handle;
};

} // namespace

bool GetAdapterMacAddress(uint8_t* buffer, size_t size)
{
    if (!buffer || size < 6)
        return false;
    in_addr target {};
    if (::inet_pton(AF_INET, GetAdapterProbeAddress().c_str(), &target) != 1)
        return false;
    const std::string name = InterfaceTowards(target);
    uint8_t address[6];
    if (name.empty() || !HardwareAddressOf(name, address))
        return false;
    std::memcpy(buffer, address, 6);
    return true;
}

void SetAdapterProbeAddress(std::string_view dottedIpv4)
{
    std::lock_guard lock(g_probeLock);
    g_probeAddress = dottedIpv4;
}

std::string GetAdapterProbeAddress()
{
    std::lock_guard lock(g_probeLock);
    return g_probeAddress;
}

uint64_t ReadElfFileVersion(const std::function<bool(uint64_t, size_t, void*)>& readAt)
{
    uint8_t header[64];
    if (!readAt(0, 52, header)
        || std::memcmp(header,
               "\x7f"
               "ELF",
               4)
            != 0
        || header[5] != 1 /* little-endian */)
        return 0;
    const bool wide = header[4] == 2;
    if (!wide && header[4] != 1)
        return 0;
    if (wide && !readAt(0, 64, header))
        return 0;

    const uint64_t sectionTable = wide ? Field(header, 0x28, 8) : Field(header, 0x20, 4);
    const size_t entrySize = wide ? Field(header, 0x3A, 2) : Field(header, 0x2E, 2);
    const size_t count = wide ? Field(header, 0x3C, 2) : Field(header, 0x30, 2);
    const size_t namesIndex = wide ? Field(header, 0x3E, 2) : Field(header, 0x32, 2);
    const size_t needed = wide ? 0x28 : 0x18;
    if (sectionTable == 0 || entrySize < needed || entrySize > 256 || namesIndex >= count)
        return 0;

    struct Section {
        uint32_t name;
        uint32_t type;
        uint64_t offset;
        uint64_t size;
    };
    auto readSection = [&](size_t index, Section& section) {
        uint8_t entry[256];
        if (!readAt(sectionTable + uint64_t { index } * entrySize, entrySize, entry))
            return false;
        section.name = static_cast<uint32_t>(Field(entry, 0, 4));
        section.type = static_cast<uint32_t>(Field(entry, 4, 4));
        section.offset = wide ? Field(entry, 0x18, 8) : Field(entry, 0x10, 4);
        section.size = wide ? Field(entry, 0x20, 8) : Field(entry, 0x14, 4);
        return true;
    };

    constexpr uint32_t kNoBits = 8;
    Section names {};
    if (!readSection(namesIndex, names) || names.type == kNoBits)
        return 0;
    constexpr size_t kNameSize = sizeof(kFileVersionSection); // terminator included
    for (size_t i = 1; i < count; ++i) {
        Section section {};
        if (!readSection(i, section))
            return 0;
        if (section.type == kNoBits || section.size < sizeof(CSFileVersionNote) || section.name >= names.size
            || names.size - section.name < kNameSize)
            continue;
        char name[kNameSize];
        if (!readAt(names.offset + section.name, kNameSize, name)
            || std::memcmp(name, kFileVersionSection, kNameSize) != 0)
            continue;
        uint8_t note[sizeof(CSFileVersionNote)];
        if (!readAt(section.offset, sizeof(note), note) || std::memcmp(note, "ZQFV", 4) != 0)
            return 0;
        return (Field(note, 4, 4) << 32) | Field(note, 8, 4);
    }
    return 0;
}

uint64_t GetFileVersion64(const char16_t* path)
{
    if (!path || !*path)
        return 0;
    const int fd = os::OpenRegularFile(NarrowPath(path));
    if (fd < 0)
        return 0;
    const uint64_t version = ReadElfFileVersion([fd](uint64_t offset, size_t size, void* dest) {
        return offset <= static_cast<uint64_t>(INT64_MAX)
            && ::pread(fd, dest, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    });
    ::close(fd);
    return version;
}

uint64_t GetModuleVersion64(const void* module)
{
    const std::u16string path = GetModulePath(module);
    return GetFileVersion64(path.c_str());
}

uint32_t GetSystemVolumeSerial()
{
    struct statvfs info { };
    if (::statvfs("/", &info) != 0)
        return 0;
    const auto serial = static_cast<uint32_t>(info.f_fsid);
    return serial ? serial : 1;
}

uint64_t ParseDottedVersion(std::u16string_view text)
{
    uint64_t result = 0;
    int part = 0;
    size_t pos = 0;
    while (part < 4) {
        uint64_t value = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            value = (value * 10 + (text[pos] - u'0')) & 0xFFFF'FFFF;
            ++pos;
        }
        result |= (value & 0xFFFF) << (48 - 16 * part);
        ++part;
        const size_t dot = text.find(u'.', pos);
        if (dot == std::u16string_view::npos)
            break;
        pos = dot + 1;
    }
    return result;
}

bool IsWow64()
{
    if constexpr (sizeof(void*) == 8) {
        return false;
    } else {
        utsname name {};
        return ::uname(&name) == 0 && std::strstr(name.machine, "64") != nullptr;
    }
}

uint64_t GetOSVersion64()
{
    utsname name {};
    if (::uname(&name) != 0)
        return 0;
    return ParseDottedVersion(os::Utf8ToUtf16(name.release)) & 0xFFFF'FFFF'0000'0000ull;
}

std::u16string GetOSName()
{
    const uint64_t version = GetOSVersion64();
    if (!version)
        return {};
    std::u16string text
        = os::Format(u"Linux %d.%d", static_cast<int>(version >> 48), static_cast<int>((version >> 32) & 0xFFFF));
    if (IsWow64())
        text += u" 64bit";
    return text;
}

std::u16string GetIEVersionText()
{
    return {};
}
uint64_t GetIEVersion64()
{
    return 0;
}
std::u16string GetDirectXName()
{
    return {};
}
uint64_t GetDirectXVersion64()
{
    return 0;
}

uint32_t GetCpuMHz()
{
    const std::string mhz = ProcValue("/proc/cpuinfo", "cpu MHz");
    if (!mhz.empty())
        return static_cast<uint32_t>(std::strtod(mhz.c_str(), nullptr));
    std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    uint64_t khz = 0;
    in >> khz;
    return static_cast<uint32_t>(khz / 1000);
}

std::u16string FormatCpuName(std::u16string_view name, uint32_t mhz)
{
    std::u16string text(name);
    if (mhz > 999)
        os::FormatAppendTo(text, u", %.2f GHz", mhz / 1000.0);
    else
        os::FormatAppendTo(text, u", %d MHz", mhz);
    return text;
}

std::u16string GetCpuName()
{
    std::string name = ProcValue("/proc/cpuinfo", "model name");
    if (name.empty()) {
        utsname info {};
        if (::uname(&info) == 0)
            name = info.machine;
    }
    return FormatCpuName(os::Utf8ToUtf16(name), GetCpuMHz());
}

uint64_t GetPhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::u16string FormatMemoryText(uint64_t bytes)
{
    constexpr uint64_t kMiB = 1024 * 1024;
    return os::Format(u"%d MB", static_cast<int>((bytes + kMiB - 1) / kMiB));
}

std::u16string GetPhysicalMemoryText()
{
    return FormatMemoryText(GetPhysicalMemory());
}

std::u16string GetDisplayAdapterName(bool)
{
    return {};
}

uint32_t GetSystemCountryCode()
{
    const std::string prefix = EnvironmentLocale().Item(_NL_TELEPHONE_INT_PREFIX);
    return static_cast<uint32_t>(std::strtoul(prefix.c_str(), nullptr, 10));
}

std::u16string GetSystemCountryName()
{
    return os::Utf8ToUtf16(EnvironmentLocale().Item(_NL_IDENTIFICATION_TERRITORY));
}

uint16_t GetSystemLanguageId()
{
    return 0;
}

std::u16string GetSystemLanguageName()
{
    return os::Utf8ToUtf16(EnvironmentLocale().Item(_NL_IDENTIFICATION_LANGUAGE));
}

std::u16string GetDefaultBrowserName()
{
    const char* browser = std::getenv("BROWSER");
    if (!browser)
        return {};
    std::string_view program(browser);
    program = program.substr(0, program.find(':'));
    program = program.substr(0, program.find(' '));
    if (const size_t slash = program.rfind('/'); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    if (const size_t dot = program.rfind('.'); dot != std::string_view::npos && dot > 0)
        program = program.substr(0, dot);
    return os::Utf8ToUtf16(program.substr(0, 64));
}

int GetMonitorCount()
{
    return 0;
}
uint32_t GetScreenSize()
{
    return 0;
}

void GetVirtualScreenRect(CSScreenRect* rect)
{
    if (rect)
        *rect = {};
}

uint64_t GetFreeDiskSpace(const char16_t* path)
{
    const std::string where = path ? NarrowPath(path) : std::string("/");
    struct statvfs info { };
    if (::statvfs(where.c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}
