// Loading skin packages and looking files up in them. "held" is what a load leaves
// allocated (heap in use after it, less before it), next to the package's own size.
#include "platform/packet.h"
#include "skin/elements/element.h"
#include "skin/resource_manager.h"
#include "skin/resource_package.h"
#include "stream/stream_buffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The package's bytes in an anonymous in-memory file, for the loader's path.
class MemoryFile {
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes)
        : m_fd(memfd_create("skin_bench", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (m_fd >= 0 && done < bytes.size()) {
            const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        const std::string path = "/proc/self/fd/" + std::to_string(m_fd);
        m_path.assign(path.begin(), path.end());
    }
    ~MemoryFile() { close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::u16string& Path() const { return m_path; }

private:
    int m_fd;
    std::u16string m_path;
};

std::unique_ptr<CSkinElement> SharedOnly()
{
    auto root = std::make_unique<CSkinElement>();
    root->m_typeId = 1;
    auto shared = std::make_unique<CSkinElement>();
    shared->m_typeId = 1;
    shared->m_name = u"share_resource";
    root->AddChild(std::move(shared));
    return root;
}

// A package whose directory states as many empty-named entries as its largest block
// holds: about 16 KB on disk once compressed.
std::vector<uint8_t> OverclaimingPackage()
{
    CRZStreamBuffer stream;
    SharedOnly()->Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    CSPacketWriter writer;
    writer.WriteBytes(frame, stream.GetTotalSize());
    const uint32_t room = PacketHeader::kMaxPayload - writer.GetSize() - 4;
    const uint32_t count = room / 10;
    writer.WriteDword(count);
    for (uint32_t i = 0; i < count; ++i) {
        writer.WriteString(std::u16string_view());
        writer.WriteDword(0);
        writer.WriteDword(0);
    }
    writer.Pack(true, true, false, 1);
    std::vector<uint8_t> package(4 + size_t { writer.GetPackedSize() });
    RZStore32(package.data(), writer.GetPackedSize());
    std::memcpy(package.data() + 4, writer.GetPackedData(), writer.GetPackedSize());
    return package;
}

// An honest package: a few hundred controls and `files` small pictures.
std::vector<uint8_t> HonestPackage(int files)
{
    std::unique_ptr<CSkinElement> root = SharedOnly();
    for (int t = 0; t < 40; ++t) {
        auto pane = CreateSkinElement(3);
        pane->m_name = u"pane_" + std::u16string(1, u'a' + t % 26) + std::u16string(1, u'a' + t / 26);
        for (int c = 0; c < 30; ++c) {
            auto control = CreateSkinElement(8);
            control->m_name = u"btn_control_" + std::u16string(1, u'a' + c % 26);
            control->m_imageFile = u"button_" + std::u16string(1, u'a' + c % 26) + u".png";
            control->m_leftAnchor = u"relative:10:parent.left_anchor";
            pane->AddChild(std::move(control));
        }
        root->AddChild(std::move(pane));
    }
    std::vector<SkinPackageFile> pictures;
    for (int i = 0; i < files; ++i) {
        std::vector<uint8_t> bytes(400);
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<uint8_t>((b * 31 + static_cast<size_t>(i)) ^ (b >> 3));
        const std::string number = std::to_string(i);
        pictures.push_back({ u"picture_" + std::u16string(number.begin(), number.end()) + u".png", std::move(bytes) });
    }
    return BuildSkinPackage(*root, pictures, true);
}

// Small blocks in use and the large ones mapped on their own.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Load(benchmark::State& state, const std::vector<uint8_t>& package)
{
    const MemoryFile file(package);
    int loaded = 0;
    size_t held = 0;
    size_t entries = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        CSkinResourceManager manager;
        loaded = manager.Load(file.Path());
        held = HeapInUse() - before;
        entries = manager.GetDirectory().size();
    }
    state.counters["file"] = static_cast<double>(package.size());
    state.counters["held"] = static_cast<double>(held);
    state.counters["loaded"] = loaded;
    state.counters["entries"] = static_cast<double>(entries);
}

void LoadOverclaimingDirectory(benchmark::State& state)
{
    Load(state, OverclaimingPackage());
}
BENCHMARK(LoadOverclaimingDirectory)->Iterations(1)->Unit(benchmark::kMillisecond);

void LoadHonestPackage(benchmark::State& state)
{
    Load(state, HonestPackage(static_cast<int>(state.range(0))));
}
BENCHMARK(LoadHonestPackage)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

// The package this build ships, loaded as the program's start-up loads it: the first
// load of a process (whose heap is still fresh) and later ones.
void LoadBuiltPackage(benchmark::State& state)
{
    const std::string path = ZQ_BUILT_SKIN_PACKAGE;
    if (access(path.c_str(), R_OK) != 0) {
        state.SkipWithError("the build has no skin package");
        return;
    }
    const std::u16string name(path.begin(), path.end());
    int loaded = 0;
    for (auto _ : state) {
        CSkinResourceManager manager;
        loaded = manager.Load(name);
    }
    state.counters["loaded"] = loaded;
}
BENCHMARK(LoadBuiltPackage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadBuiltPackage)->Unit(benchmark::kMillisecond);

void FindFile(benchmark::State& state)
{
    const MemoryFile file(HonestPackage(10000));
    CSkinResourceManager manager;
    manager.Load(file.Path());
    const std::u16string name = state.range(0) ? u"PICTURE_5000.PNG" : u"picture_missing.png";
    CSkinFileEntry entry;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.FindFile(name, entry));
}
BENCHMARK(FindFile)->Arg(0)->Arg(1);

} // namespace
