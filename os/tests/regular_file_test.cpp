#include "os/base/atomic_file.h"

#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RegularFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(os::WriteFileAtomically(m_file, "12345", 5)); }

    zqtest::TempHome m_home;
    fs::path m_file { m_home.Path() / "file" };
};

// Whether a descriptor came back; closes it.
bool Opens(const fs::path& path, uint64_t maxSize = UINT64_MAX, os::FinalLink link = os::FinalLink::Follow)
{
    const int fd = os::OpenRegularFile(path, maxSize, link);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

TEST_F(RegularFile, OnlyARegularFileWithinTheCapOpens)
{
    fs::create_directory(m_home.Path() / "folder");
    fs::create_symlink(m_file, m_home.Path() / "link");
    const struct {
        fs::path path;
        uint64_t maxSize;
        os::FinalLink link;
        bool opens;
    } cases[] = {
        { m_file, UINT64_MAX, os::FinalLink::Follow, true },
        { m_file, 5, os::FinalLink::Follow, true },
        { m_file, 4, os::FinalLink::Follow, false },
        { m_home.Path() / "link", UINT64_MAX, os::FinalLink::Follow, true },
        { m_home.Path() / "link", UINT64_MAX, os::FinalLink::Refuse, false },
        { m_home.Path() / "missing", UINT64_MAX, os::FinalLink::Follow, false },
        { m_home.Path() / "folder", UINT64_MAX, os::FinalLink::Follow, false },
        { "/dev/null", UINT64_MAX, os::FinalLink::Follow, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Opens(c.path, c.maxSize, c.link), c.opens) << c.path << " cap " << c.maxSize;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::ReadWholeFile(m_home.Path() / "link", bytes, 5));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
    EXPECT_FALSE(os::ReadWholeFile(m_file, bytes, 4));
}

TEST_F(RegularFile, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const fs::path pipe = m_home.Path() / "pipe";
    bool opened = true;
    bool read = true;
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(pipe, [&] {
        opened = Opens(pipe);
        std::vector<uint8_t> bytes;
        read = os::ReadWholeFile(pipe, bytes);
    }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(read);
}

} // namespace
