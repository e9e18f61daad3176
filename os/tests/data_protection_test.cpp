#include "os/base/paths.h"
#include "os/shell/data_protection.h"
#include "testing/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

const std::string kSecret = "비밀 password";

std::filesystem::path KeyFile()
{
    return os::UserFolderPath(os::UserFolder::Config) / "protect.key";
}

TEST(DataProtection, SealsAndOpensWithTheUsersKeyOnly)
{
    std::vector<uint8_t> sealed;
    {
        zqtest::TempHome home;
        std::vector<uint8_t> out { 1 };
        EXPECT_FALSE(os::UnprotectData(sealed.data(), sealed.size(), out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "opening never makes a key";

        ASSERT_TRUE(os::ProtectData(kSecret.data(), kSecret.size(), sealed));
        EXPECT_EQ(sealed.size(), 24 + 16 + kSecret.size());
        EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("password"), std::string::npos);
        struct stat st { };
        ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        std::vector<uint8_t> again;
        ASSERT_TRUE(os::ProtectData(kSecret.data(), kSecret.size(), again));
        EXPECT_NE(again, sealed) << "every seal has its own nonce";

        ASSERT_TRUE(os::UnprotectData(sealed.data(), sealed.size(), out));
        EXPECT_EQ(std::string(out.begin(), out.end()), kSecret);

        std::vector<uint8_t> changed = sealed;
        changed.back() ^= 1;
        EXPECT_FALSE(os::UnprotectData(changed.data(), changed.size(), out));
        EXPECT_FALSE(os::UnprotectData(sealed.data(), 39, out));

        // A key others can read is no key.
        std::filesystem::permissions(KeyFile(), std::filesystem::perms::group_read, std::filesystem::perm_options::add);
        EXPECT_FALSE(os::UnprotectData(sealed.data(), sealed.size(), out));
    }
    zqtest::TempHome other;
    std::vector<uint8_t> out;
    std::vector<uint8_t> unused;
    ASSERT_TRUE(os::ProtectData("x", 1, unused)); // another user's key
    EXPECT_FALSE(os::UnprotectData(sealed.data(), sealed.size(), out));
}

} // namespace

namespace {

TEST(DataProtection, ANamedPipeForTheKeyIsNoKey)
{
    zqtest::TempHome home;
    ASSERT_FALSE(os::EnsureUserFolder(os::UserFolder::Config).empty());
    std::vector<uint8_t> sealed;
    std::vector<uint8_t> out;
    EXPECT_TRUE(zqtest::ReturnsWithNamedPipeAt(KeyFile(), [&] {
        EXPECT_FALSE(os::ProtectData("x", 1, sealed));
        EXPECT_FALSE(os::UnprotectData(std::vector<uint8_t>(48).data(), 48, out));
    }));
}

TEST(DataProtection, TextFormIsBase64AndOpensBack)
{
    zqtest::TempHome home;
    const std::u16string sealed = os::ProtectText(u"젤보 pass");
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find_first_not_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::u16string::npos);
    std::u16string text = u"old";
    ASSERT_TRUE(os::UnprotectText(sealed, text));
    EXPECT_EQ(text, u"젤보 pass");
    for (std::u16string_view bad : { std::u16string_view(u"not base64!"), std::u16string_view(u""),
             std::u16string_view(sealed).substr(0, sealed.size() - 4) }) {
        text = u"old";
        EXPECT_FALSE(os::UnprotectText(bad, text));
        EXPECT_TRUE(text.empty());
    }
}

} // namespace
