#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/packet.h"
#include "skin/controls/image_ctrl.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/resource_package.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_test_helpers.h"
#include "stream/tests/stream_helpers.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// A small package written from the format's description:
//   root (type 1)
//     "share_resource" (type 1)
//       "Logo" (type 1)
//   files "Img.PNG" (3 bytes at stored offset 0) and "b.txt" (2 bytes at stored offset 3)
const char* const kGoldenPackage =
    // N = 241: the packed block's length
    "f1 00 00 00"
    // packed block: magic, L = 237, flags 0, uncompressed size 225, key 0, checksum 0
    "18 00 00 ed | 00 00 00 e1 | 00 00 00 00 | 00 00 00 00"
    // value 1: byte block of 173 bytes, the framed stream of the root element
    "ad 00 00 00"
    "34 ca 1f 00 | a1 00 00 00"
    // root: flag 1, version 1, "RI", body of 153 bytes
    "01 01 49 52 | 99 00 00 00"
    "01 00 00 00 | 00 00 00 00 00 00 00 | ff ff ff ff | ff ff ff ff | 01 00 00 00 | ff ff ff 7f"
    "01 00 00 00 | 01 00 00 00"
    // share_resource: body of 110 bytes
    "01 01 49 52 | 6e 00 00 00"
    "01 00 00 00"
    "38 73 00 68 00 61 00 72 00 65 00 5f 00 72 00 65 00 73 00 6f 00 75 00 72 00 63 00 65 00"
    "00 00 00 00 00 00 | ff ff ff ff | ff ff ff ff | 01 00 00 00 | ff ff ff 7f"
    "01 00 00 00 | 01 00 00 00"
    // Logo: body of 39 bytes
    "01 01 49 52 | 27 00 00 00"
    "01 00 00 00 | 10 4c 00 6f 00 67 00 6f 00 | 00 00 00 00 00 00"
    "ff ff ff ff | ff ff ff ff | 01 00 00 00 | ff ff ff 7f | 00 00 00 00"
    "9e 11 8a 00"
    // value 2: two files
    "02 00 00 00"
    "07 00 49 00 6d 00 67 00 2e 00 50 00 4e 00 47 00 | 03 00 00 00 | 00 00 00 00"
    "05 00 62 00 2e 00 74 00 78 00 74 00 | 02 00 00 00 | 03 00 00 00"
    // the files' bytes at N + 4 = 245
    "89 50 4e | 68 69";

std::vector<std::u16string> g_boxes;

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        SetSkinSystemMessageBox([](std::u16string_view text, std::u16string_view caption) {
            g_boxes.push_back(std::u16string(text) + u"|" + std::u16string(caption));
        });
    }
    void TearDown() override { SetSkinSystemMessageBox(nullptr); }

    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = m_home.Path() / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return os::Utf8ToUtf16(path.string());
    }

    static std::vector<uint8_t> Bytes(const std::unique_ptr<CSkinFileStream>& stream)
    {
        return stream ? *stream : std::vector<uint8_t> { 0xDE, 0xAD };
    }

    zqtest::TempHome m_home;
};

std::unique_ptr<CSkinElement> Named(uint32_t type, std::u16string name)
{
    auto element = CreateSkinElement(type);
    element->m_name = std::move(name);
    element->m_flags = kSkinVisible;
    return element;
}

TEST_F(ResourceManagerTest, ReadsAHandWrittenPackage)
{
    CSkinResourceManager manager;
    ASSERT_EQ(manager.Load(Write("data.rsc", zqtest::FromHex(kGoldenPackage))), 1);

    ASSERT_NE(manager.FindTemplate(u"share_resource"), nullptr);
    CSkinElement* logo = manager.FindTemplate(u"Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetParent(), manager.FindTemplate(u"share_resource"));
    // Templates by exact name, shared resources ignoring case.
    EXPECT_EQ(manager.FindTemplate(u"logo"), nullptr);
    EXPECT_EQ(manager.FindTemplate2(u"Logo"), nullptr);
    CSkinCtrl* shared = manager.FindSharedResource(u"LOGO");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetName(), u"Logo");
    EXPECT_EQ(manager.FindSharedResource(nullptr), nullptr);
    EXPECT_EQ(manager.FindSharedResource(u"share_resource"), nullptr);
    EXPECT_TRUE(g_boxes.empty());

    CSkinFileEntry entry;
    ASSERT_EQ(manager.FindFile(u"img.png", entry), 1);
    EXPECT_EQ(std::u16string(entry.name), u"Img.PNG");
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(entry.offset, 245u); // stored 0 + N + 4
    EXPECT_EQ(manager.FindFile(u"img.pn", entry), 0);

    EXPECT_EQ(Bytes(manager.OpenFileStream(u"IMG.png")), zqtest::FromHex("89 50 4e"));
    EXPECT_EQ(Bytes(manager.OpenFileStream(u"b.TXT")), zqtest::FromHex("68 69"));
    EXPECT_EQ(manager.OpenFileStream(u"c.txt"), nullptr);

    manager.Clear();
    EXPECT_EQ(manager.FindTemplate(u"Logo"), nullptr);
    EXPECT_EQ(manager.OpenFileStream(u"b.txt"), nullptr);
    EXPECT_NE(manager.FindSharedResource(u"logo"), nullptr); // Clear leaves the shared resources
}

TEST_F(ResourceManagerTest, BuiltPackagesLoadWithEveryBlockForm)
{
    CSkinElement root;
    root.m_typeId = kSkinTypeCtrl;
    CSkinElement* shared = root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
    shared->AddChild(Named(kSkinTypeCtrl, u"img_Logo"));
    CSkinElement* pane = root.AddChild(Named(kSkinTypePane, u"main_pane"));
    // Enough controls to pass the size from which blocks are compressed.
    for (int i = 0; i < 60; ++i)
        pane->AddChild(Named(kSkinTypeCtrl, u"btn_" + std::u16string(20, u'a' + i % 26)));
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    const std::vector<SkinPackageFile> files = {
        { u"Empty.bin", {} },
        { u"big.png", big },
        { std::u16string(300, u'n'), { 1, 2, 3 } },
    };

    for (bool compress : { false, true }) {
        SCOPED_TRACE(compress);
        const std::vector<uint8_t> package = BuildSkinPackage(root, files, compress);
        ASSERT_FALSE(package.empty());
        PacketHeader header;
        ASSERT_TRUE(PacketHeader::Parse(package.data() + 4, package.size() - 4, header));
        EXPECT_EQ((header.flags & PacketHeader::kCompressed) != 0, compress);

        CSkinResourceManager manager;
        ASSERT_EQ(manager.Load(Write("built.rsc", package)), 1);
        ASSERT_NE(manager.FindTemplate(u"main_pane"), nullptr);
        EXPECT_EQ(manager.FindTemplate(u"main_pane")->Children().size(), 60u);
        EXPECT_NE(manager.FindSharedResource(u"IMG_LOGO"), nullptr);
        ASSERT_EQ(manager.GetDirectory().size(), 3u);
        EXPECT_EQ(Bytes(manager.OpenFileStream(u"big.PNG")), big);
        // An empty file is there, with no bytes.
        auto empty = manager.OpenFileStream(u"empty.bin");
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->empty());
        // Names are cut to 255 units; the cut name serves.
        EXPECT_EQ(std::u16string(manager.GetDirectory()[2].name), std::u16string(255, u'n'));
        EXPECT_EQ(Bytes(manager.OpenFileStream(std::u16string(255, u'N'))), (std::vector<uint8_t> { 1, 2, 3 }));
    }
}

// The golden package with its first `keep` bytes, followed by `tail`.
std::vector<uint8_t> GoldenWith(size_t keep, const std::string& tailHex)
{
    std::vector<uint8_t> bytes = zqtest::FromHex(kGoldenPackage);
    bytes.resize(std::min(keep, bytes.size()));
    const std::vector<uint8_t> tail = zqtest::FromHex(tailHex);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST_F(ResourceManagerTest, RefusesWhatIsNotAPackage)
{
    const std::vector<uint8_t> golden = zqtest::FromHex(kGoldenPackage);
    std::vector<uint8_t> badMagic = golden;
    badMagic[4] = 0x19;
    std::vector<uint8_t> badChecksum = golden;
    badChecksum[8] = 0x04; // checksummed, but the stored sum is 0
    std::vector<uint8_t> badFrame = golden;
    badFrame[24] = 0x35; // the stream's start mark
    std::vector<uint8_t> badTag = golden;
    badTag[34] = 0x48; // the root's tag
    std::vector<uint8_t> shortLength = golden;
    shortLength[0] = 0xF0; // one byte less than the block needs

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "three bytes", zqtest::FromHex("f1 00 00") },
        { "length only", zqtest::FromHex("f1 00 00 00") },
        { "zero length", GoldenWith(0, "00 00 00 00 18 00 00 00") },
        { "block cut short", GoldenWith(200, "") },
        { "huge length, nothing after", zqtest::FromHex("ff ff ff ff 18") },
        { "wrong block magic", badMagic },
        { "checksum does not match", badChecksum },
        { "stated length shorter than the block", shortLength },
        { "first value not a stream", badFrame },
        { "stream not holding an element", badTag },
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinResourceManager manager;
        ASSERT_EQ(manager.Load(Write("good.rsc", golden)), 1);
        EXPECT_EQ(manager.Load(Write("bad.rsc", c.bytes)), 0);
        // What the earlier package held is gone.
        EXPECT_EQ(manager.FindTemplate(u"Logo"), nullptr);
        EXPECT_TRUE(manager.GetDirectory().empty());
        EXPECT_EQ(manager.OpenFileStream(u"b.txt"), nullptr);
    }
    CSkinResourceManager manager;
    EXPECT_EQ(manager.Load(os::Utf8ToUtf16((m_home.Path() / "missing.rsc").string())), 0);
    EXPECT_EQ(manager.Load(os::Utf8ToUtf16(m_home.Path().string())), 0); // a folder
    const auto pipe = m_home.Path() / "pipe.rsc";
    EXPECT_TRUE(
        zqtest::ReturnsWithNamedPipeAt(pipe, [&] { EXPECT_EQ(manager.Load(os::Utf8ToUtf16(pipe.string())), 0); }));
}

TEST_F(ResourceManagerTest, DamagedDirectoriesAndFilesAreServedOnlyAsFarAsTheyGo)
{
    // The payload (225 bytes) and the block (N = 241) are edited together.
    auto withDirectory = [](const std::string& directoryHex, const std::string& filesHex) {
        std::vector<uint8_t> bytes = zqtest::FromHex(kGoldenPackage);
        const size_t directoryAt = 4 + 16 + 177;
        bytes.resize(directoryAt);
        const std::vector<uint8_t> directory = zqtest::FromHex(directoryHex);
        bytes.insert(bytes.end(), directory.begin(), directory.end());
        const uint32_t payload = static_cast<uint32_t>(177 + directory.size());
        RZStore32(bytes.data(), payload + 16);
        bytes[5] = static_cast<uint8_t>((payload + 12) >> 16);
        bytes[6] = static_cast<uint8_t>((payload + 12) >> 8);
        bytes[7] = static_cast<uint8_t>(payload + 12);
        bytes[9] = static_cast<uint8_t>(payload >> 16);
        bytes[10] = static_cast<uint8_t>(payload >> 8);
        bytes[11] = static_cast<uint8_t>(payload);
        const std::vector<uint8_t> files = zqtest::FromHex(filesHex);
        bytes.insert(bytes.end(), files.begin(), files.end());
        return bytes;
    };

    CSkinResourceManager manager;
    // No files: loads, and nothing opens.
    ASSERT_EQ(manager.Load(Write("none.rsc", withDirectory("00 00 00 00", "01 02"))), 1);
    EXPECT_TRUE(manager.GetDirectory().empty());
    EXPECT_EQ(manager.OpenFileStream(u""), nullptr);
    EXPECT_NE(manager.FindSharedResource(u"Logo"), nullptr);

    // A count far beyond the entries stored: the whole entries are taken.
    ASSERT_EQ(manager.Load(Write("count.rsc",
                  withDirectory("ff ff ff ff | 01 00 61 00 | 02 00 00 00 | 00 00 00 00 | 01 00", "07 08"))),
        1);
    ASSERT_EQ(manager.GetDirectory().size(), 1u);
    EXPECT_EQ(Bytes(manager.OpenFileStream(u"A")), zqtest::FromHex("07 08"));

    // Entries reaching past the end of the file, or wrapping around, give no stream.
    ASSERT_EQ(manager.Load(Write("past.rsc",
                  withDirectory("03 00 00 00"
                                "01 00 61 00 | 03 00 00 00 | 00 00 00 00"
                                "01 00 62 00 | ff ff ff ff | 00 00 00 00"
                                "01 00 63 00 | 01 00 00 00 | ff ff ff ff",
                      "07 08"))),
        1);
    EXPECT_EQ(manager.GetDirectory().size(), 3u);
    EXPECT_EQ(manager.OpenFileStream(u"a"), nullptr);
    EXPECT_EQ(manager.OpenFileStream(u"b"), nullptr);
    // Positions are 32-bit: 0xFFFFFFFF + N + 4 wraps to N + 3, the block's last byte.
    EXPECT_EQ(Bytes(manager.OpenFileStream(u"c")), (std::vector<uint8_t> { 0xFF }));
}

// The framed stream of a root element of type 1 with `children` children whose bodies
// are empty: 12 bytes each in the stream, a whole element each once read.
std::vector<uint8_t> EmptyChildren(uint32_t children)
{
    const std::string base = skintest::BasePart(kSkinTypeCtrl);
    std::vector<uint8_t> body = zqtest::FromHex(base.substr(0, base.size() - skintest::U32(0).size()));
    const std::vector<uint8_t> count = zqtest::FromHex(skintest::U32(children));
    body.insert(body.end(), count.begin(), count.end());
    const std::vector<uint8_t> child = zqtest::FromHex("01 00 00 00 | 01 01 49 52 | 00 00 00 00");
    for (uint32_t i = 0; i < children; ++i)
        body.insert(body.end(), child.begin(), child.end());
    const std::vector<uint8_t> root = skintest::ElementBlock(1, "");
    std::vector<uint8_t> payload(root.begin(), root.begin() + 4);
    const std::vector<uint8_t> length = zqtest::FromHex(skintest::U32(static_cast<uint32_t>(body.size())));
    payload.insert(payload.end(), length.begin(), length.end());
    payload.insert(payload.end(), body.begin(), body.end());
    return streamtest::Frame(payload);
}

// A package of the template stream `frame` and `entries` directory entries with empty
// names and no bytes, in a compressed block.
std::vector<uint8_t> CompressedPackage(const std::vector<uint8_t>& frame, uint32_t entries)
{
    CSPacketWriter writer;
    writer.WriteBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    writer.WriteDword(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        writer.WriteString(std::u16string_view());
        writer.WriteDword(0);
        writer.WriteDword(0);
    }
    EXPECT_EQ(writer.Pack(true, true, false, 1), 1);
    std::vector<uint8_t> package(4 + size_t { writer.GetPackedSize() });
    RZStore32(package.data(), writer.GetPackedSize());
    std::copy(writer.GetPackedData(), writer.GetPackedData() + writer.GetPackedSize(), package.begin() + 4);
    return package;
}

TEST_F(ResourceManagerTest, PackagesThatWouldTakeFarMoreThanTheirSizeAreRefused)
{
    // Each a few hundred bytes on disk; loaded whole they took from 10 to 200 MB.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "block unpacking to a thousand times its size", CompressedPackage(EmptyChildren(0), 100000) },
        { "directory entries", CompressedPackage(EmptyChildren(0), 20000) },
        { "template elements", CompressedPackage(EmptyChildren(20000), 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 2048u);
        CSkinResourceManager manager;
        ASSERT_EQ(manager.Load(Write("good.rsc", zqtest::FromHex(kGoldenPackage))), 1);
        EXPECT_EQ(manager.Load(Write("bad.rsc", c.bytes)), 0);
        EXPECT_EQ(manager.FindTemplate(u"Logo"), nullptr);
        EXPECT_TRUE(manager.GetDirectory().empty());
    }

    // An honest package of many controls and files, compressed, is well inside the bound.
    CSkinElement root;
    root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
    CSkinElement* pane = root.AddChild(Named(kSkinTypePane, u"main_pane"));
    std::vector<SkinPackageFile> files;
    for (int i = 0; i < 2000; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string name(number.begin(), number.end());
        CSkinElement* button = pane->AddChild(Named(kSkinTypeButton, u"btn_" + name));
        button->m_imageFile = u"button_" + name + u".png";
        files.push_back({ button->m_imageFile, std::vector<uint8_t>(16, static_cast<uint8_t>(i * 7)) });
    }
    CSkinResourceManager manager;
    ASSERT_EQ(manager.Load(Write("honest.rsc", BuildSkinPackage(root, files, true))), 1);
    EXPECT_EQ(manager.FindTemplate(u"main_pane")->Children().size(), 2000u);
    EXPECT_EQ(manager.GetDirectory().size(), 2000u);
}

TEST_F(ResourceManagerTest, FilesAreFoundIgnoringTheCaseOfAsciiLettersOnly)
{
    CSkinElement root;
    root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
    // A file's size tells which one was found.
    std::vector<SkinPackageFile> files = {
        { u"Img.PNG", std::vector<uint8_t>(1) },
        { u"img.png", std::vector<uint8_t>(2) }, // equal ignoring case: never found
        { u"\u00C4rger.txt", std::vector<uint8_t>(3) },
        { u"\uD55C\uAE00.txt", std::vector<uint8_t>(4) },
    };
    for (uint8_t i = 0; i < 200; ++i)
        files.push_back({ u"file_" + std::u16string(1, u'A' + i % 26) + std::u16string(1, u'a' + i / 26) + u".bin",
            std::vector<uint8_t>(10 + i) });
    CSkinResourceManager manager;
    ASSERT_EQ(manager.Load(Write("names.rsc", BuildSkinPackage(root, files, false))), 1);

    const struct {
        const char16_t* name;
        int size; // -1: not found
    } cases[] = {
        { u"img.png", 1 },
        { u"IMG.PNG", 1 },
        { u"\u00C4RGER.TXT", 3 },
        { u"\u00E4rger.txt", -1 }, // only ASCII letters fold
        { u"\uD55C\uAE00.TXT", 4 },
        { u"img.pn", -1 },
        { u"img.png ", -1 },
        { u"", -1 },
    };
    for (const auto& c : cases) {
        CSkinFileEntry entry;
        const int found = manager.FindFile(c.name, entry);
        EXPECT_EQ(found ? static_cast<int>(entry.size) : -1, c.size) << os::Utf16ToUtf8(c.name);
    }
    // Every name of a larger directory, in the other case; none that is not there.
    for (size_t i = 4; i < files.size(); ++i) {
        CSkinFileEntry entry;
        ASSERT_EQ(manager.FindFile(os::AsciiUpper(files[i].name), entry), 1) << i;
        EXPECT_EQ(entry.name, files[i].name);
        EXPECT_EQ(manager.FindFile(u"x" + files[i].name, entry), 0);
    }
}

TEST_F(ResourceManagerTest, SharedResourcesComeFromTheLatestPackage)
{
    CSkinElement first;
    first.AddChild(Named(kSkinTypeCtrl, u"share_resource"))->AddChild(Named(kSkinTypeCtrl, u"img_one"));
    CSkinElement second;
    second.AddChild(Named(kSkinTypeCtrl, u"share_resource"))->AddChild(Named(kSkinTypeCtrl, u"img_two"));
    CSkinElement without;
    without.AddChild(Named(kSkinTypeCtrl, u"main_pane"));

    CSkinResourceManager manager;
    ASSERT_EQ(manager.Load(Write("1.rsc", BuildSkinPackage(first, {}, false))), 1);
    EXPECT_NE(manager.FindSharedResource(u"img_one"), nullptr);
    ASSERT_EQ(manager.Load(Write("2.rsc", BuildSkinPackage(second, {}, false))), 1);
    EXPECT_EQ(manager.FindSharedResource(u"img_one"), nullptr);
    EXPECT_NE(manager.FindSharedResource(u"img_two"), nullptr);
    EXPECT_TRUE(g_boxes.empty());

    // A package without the template still loads; the user is told what is missing.
    ASSERT_EQ(manager.Load(Write("3.rsc", BuildSkinPackage(without, {}, false))), 1);
    EXPECT_EQ(manager.FindSharedResource(u"img_two"), nullptr);
    EXPECT_NE(manager.FindTemplate(u"main_pane"), nullptr);
    EXPECT_EQ(g_boxes, (std::vector<std::u16string> { u"Loading Control share_resource failed!|RSC Error!" }));
}

TEST_F(ResourceManagerTest, ThreadsReadTheirOwnFilesAtTheSameTime)
{
    CSkinElement root;
    root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
    std::vector<SkinPackageFile> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(
            { u"file" + std::u16string(1, u'0' + i), std::vector<uint8_t>(4096 + i * 100, uint8_t(i + 1)) });
    CSkinResourceManager manager;
    ASSERT_EQ(manager.Load(Write("threads.rsc", BuildSkinPackage(root, files, false))), 1);

    std::vector<int> wrong(files.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < files.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                if (Bytes(manager.OpenFileStream(files[t].name)) != files[t].bytes)
                    ++wrong[t];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(files.size(), 0));
}

// Packages loaded into the process's manager, where controls look their pictures up.
class DamagedPackageTest : public ResourceManagerTest {
protected:
    void TearDown() override
    {
        CSkinResourceManager::GetInstance()->Clear();
        ResourceManagerTest::TearDown();
    }

    std::vector<uint8_t> Png(int side)
    {
        const std::filesystem::path path = m_home.Path() / "picture.png";
        EXPECT_TRUE(skintest::MakePicture(side, side, [](int x, int) {
            return x % 2 ? 0xFF336699u : 0x80FFFFFFu;
        }).SavePng(path));
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    // Loads a package whose "share_resource" shows each file in an image control, with
    // `cutBy` bytes cut off its end.
    int Load(const std::string& name, const std::vector<SkinPackageFile>& files, size_t cutBy)
    {
        CSkinElement root;
        CSkinElement* shared = root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
        for (const SkinPackageFile& file : files) {
            auto image = std::make_unique<CSkinImageElement>();
            image->m_typeId = kSkinTypeImage;
            image->m_name = u"img_" + file.name;
            image->m_imageFile = file.name;
            shared->AddChild(std::move(image));
        }
        std::vector<uint8_t> package = BuildSkinPackage(root, files, false);
        package.resize(package.size() - std::min(package.size(), cutBy));
        return CSkinResourceManager::GetInstance()->Load(Write(name, package));
    }
};

TEST_F(DamagedPackageTest, TheUserIsToldOnceOfAPackageCutShortOrAPictureThatCannotBeRead)
{
    const std::u16string told = u"스킨 파일이 손상되었습니다. 프로그램을 다시 설치해 주세요.|에러";
    const std::vector<uint8_t> png = Png(6);
    // Its header claims 4096 x 4096 (big-endian width and height), which its few bytes
    // cannot hold.
    std::vector<uint8_t> claimsTooMuch = png;
    const std::vector<uint8_t> size = zqtest::FromHex("00 00 10 00 | 00 00 10 00");
    std::copy(size.begin(), size.end(), claimsTooMuch.begin() + 16);
    ASSERT_EQ(os::Image::Decode(claimsTooMuch.data(), claimsTooMuch.size()), nullptr);
    // Its header is whole, its pixels are not: only drawing it finds that out.
    const std::vector<uint8_t> brokenPixels(png.begin(), png.begin() + 40);

    // When the damage comes to light.
    enum class Found { kNever, kAtLoad, kWhenDrawn };
    struct Case {
        const char* what;
        std::vector<uint8_t> second; // the bytes of "b.png", the package's last file
        size_t cutBy; // bytes cut off the package's end
        Found found;
    };
    const Case cases[] = {
        { "whole", png, 0, Found::kNever },
        { "cut short in its last picture", png, png.size() / 2, Found::kAtLoad },
        { "cut short by one byte", png, 1, Found::kAtLoad },
        { "a picture's header claims more than it holds", claimsTooMuch, 0, Found::kAtLoad },
        { "a file that is no picture", zqtest::FromHex("68 69 21"), 0, Found::kAtLoad },
        { "a picture's pixels broken behind a sound header", brokenPixels, 0, Found::kWhenDrawn },
    };
    CSkinResourceManager& manager = *CSkinResourceManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        const std::vector<SkinPackageFile> files { { u"a.png", png }, { u"b.png", c.second } };
        ASSERT_EQ(Load("case.rsc", files, c.cutBy), 1);
        // Told while the package loads, before any window is built.
        const bool atLoad = c.found == Found::kAtLoad;
        EXPECT_EQ(g_boxes, atLoad ? std::vector<std::u16string> { told } : std::vector<std::u16string> {});
        EXPECT_EQ(manager.IsDamaged(), atLoad);

        // What can be read still shows; the rest is missing, and the user is not told again.
        std::unique_ptr<os::Image> picture;
        EXPECT_EQ(LoadSkinPicture(u"", u"a.png", picture), SkinPictureResult::kLoaded);
        EXPECT_NE(FindSharedImage(u"img_a.png"), nullptr);
        std::unique_ptr<os::Image> second;
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(LoadSkinPicture(u"", u"b.png", second),
                atLoad ? SkinPictureResult::kFileMissing : SkinPictureResult::kLoaded);
        CSkinImageCtrl* shared = FindSharedImage(u"img_b.png");
        EXPECT_EQ(shared != nullptr, !atLoad);
        // A file the package does not name is the templates' fault, not damage.
        EXPECT_EQ(LoadSkinPicture(u"", u"none.png", picture), SkinPictureResult::kFileMissing);
        EXPECT_EQ(g_boxes.size(), atLoad ? 1u : 0u);

        // Drawn, by the control sharing it and again by another: broken pixels show
        // transparent and are told once.
        if (second && shared && shared->GetImage()) {
            for (const os::Image* drawn : { shared->GetImage(), second.get(), second.get() })
                EXPECT_EQ(drawn->Current().PixelAt(3, 3) == 0, c.found == Found::kWhenDrawn);
        }
        EXPECT_EQ(g_boxes.size(), c.found == Found::kNever ? 0u : 1u);
        EXPECT_EQ(manager.IsDamaged(), c.found != Found::kNever);
    }
}

// Run in a child process that exits without unwinding: the temporary home is gone by the
// time this returns.
bool SingletonBuildsFromItsPackage()
{
    zqtest::TempHome home;
    CSkinElement root;
    root.AddChild(Named(kSkinTypeCtrl, u"share_resource"));
    root.AddChild(Named(kSkinTypeCtrl, u"login_pane"));
    const std::vector<uint8_t> package = BuildSkinPackage(root, {}, false);
    const std::filesystem::path path = home.Path() / "data.rsc";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(package.data()), package.size());

    CSkinResourceManager* manager = CSkinResourceManager::GetInstance();
    const bool same = manager == CSkinResourceManager::GetInstance();
    const bool loaded = manager->Load(os::Utf8ToUtf16(path.string())) == 1;
    CSkinCtrl host;
    host.CreateAt(0, 0, 10, 10);
    const bool built = CSkinCtrl::CreateFromTemplate(host, std::make_unique<CSkinCtrl>(), u"login_pane") != nullptr;
    host.Destroy();
    return same && loaded && built;
}

TEST(ResourceManagerSingleton, IsTheTemplateSourceOfEveryBuild)
{
    // A process of its own, so this is the singleton's first use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SingletonBuildsFromItsPackage() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
