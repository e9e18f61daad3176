#include "skin/resource_package.h"

#include "platform/packet.h"
#include "skin/elements/element.h"
#include "stream/stream_buffer.h"

namespace {

// Any fixed key keeps a package's bytes the same from build to build.
constexpr uint32_t kPackageKey = 0x52534331;

} // namespace

std::vector<uint8_t> BuildSkinPackage(CSkinElement& root, const std::vector<SkinPackageFile>& files, bool compress)
{
    CRZStreamBuffer stream;
    root.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    if (!frame)
        return {};

    CSPacketWriter writer;
    writer.WriteBytes(frame, stream.GetTotalSize());
    writer.WriteDword(static_cast<uint32_t>(files.size()));
    uint64_t offset = 0;
    for (const SkinPackageFile& file : files) {
        writer.WriteString(file.name);
        writer.WriteDword(static_cast<uint32_t>(file.bytes.size()));
        writer.WriteDword(static_cast<uint32_t>(offset));
        offset += file.bytes.size();
    }
    if (offset > UINT32_MAX || !writer.Pack(true, compress, false, kPackageKey))
        return {};

    const uint32_t blockLength = writer.GetPackedSize();
    std::vector<uint8_t> package(4);
    RZStore32(package.data(), blockLength);
    package.insert(package.end(), writer.GetPackedData(), writer.GetPackedData() + blockLength);
    for (const SkinPackageFile& file : files)
        package.insert(package.end(), file.bytes.begin(), file.bytes.end());
    return package;
}
