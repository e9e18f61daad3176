#include "os/registry/registry.h"
#include "shell/registry_functions.h"
#include "testing/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using os::RegistryRoot;
using os::RegistryType;

constexpr char16_t kKey[] = u"Software\\Zelvo\\ZelvoQuil";

class RegistryFunctions : public testing::Test {
protected:
    zqtest::TempHome m_home;
};

TEST_F(RegistryFunctions, ReadTypedWantsTheTypeAndRoom)
{
    const uint8_t twenty[20] = { 1, 2, 3 };
    ASSERT_EQ(RegWriteTyped(RegistryRoot::CurrentUser, kKey, u"Twenty", RegistryType::Binary, twenty, 20), 1);
    ASSERT_EQ(RegWriteTyped(RegistryRoot::CurrentUser, kKey, u"Text", RegistryType::String, u"ab", 6), 1);
    ASSERT_EQ(RegWriteTyped(RegistryRoot::CurrentUser, kKey, nullptr, RegistryType::String, u"d", 4), 1);

    struct Case {
        const char16_t* name;
        RegistryType type;
        uint32_t room;
        int expected;
    } cases[] = {
        { u"Twenty", RegistryType::Binary, 20, 1 },
        { u"Twenty", RegistryType::Binary, 16, 0 }, // larger than the buffer
        { u"Twenty", RegistryType::Dword, 20, 0 }, { u"Text", RegistryType::Binary, 16, 0 }, // a string read as binary
        { u"Text", RegistryType::String, 16, 1 }, { u"Missing", RegistryType::Binary, 16, 0 },
        { nullptr, RegistryType::String, 16, 1 }, // the key's default value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? "named" : "default") << " room " << c.room);
        uint8_t buffer[32] {};
        EXPECT_EQ(RegReadTyped(RegistryRoot::CurrentUser, kKey, c.name, c.type, buffer, c.room), c.expected);
    }
    char16_t text[8] {};
    ASSERT_EQ(RegReadTyped(RegistryRoot::CurrentUser, kKey, nullptr, RegistryType::String, text, sizeof text), 1);
    EXPECT_EQ(std::u16string(text), u"d");
    EXPECT_EQ(
        RegReadTyped(RegistryRoot::CurrentUser, u"Software\\Nowhere", u"Text", RegistryType::String, text, sizeof text),
        0);
}

TEST_F(RegistryFunctions, KeysAndValuesComeAndGo)
{
    const uint32_t one = 1;
    EXPECT_EQ(RegKeyExists(RegistryRoot::CurrentUser, kKey), 0);
    ASSERT_EQ(RegWriteTyped(
                  RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil\\Sub", u"N", RegistryType::Dword, &one, 4),
        1);
    EXPECT_EQ(RegKeyExists(RegistryRoot::CurrentUser, kKey), 1) << "parents are created";
    EXPECT_EQ(RegDeleteKeyOf(RegistryRoot::CurrentUser, kKey), 0) << "a key with sub-keys stays";
    EXPECT_EQ(RegDeleteValueOf(RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil\\Sub", u"N"), 1);
    EXPECT_EQ(RegDeleteValueOf(RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil\\Sub", u"N"), 0);
    EXPECT_EQ(RegDeleteKeyOf(RegistryRoot::CurrentUser, u"Software\\Zelvo\\ZelvoQuil\\Sub"), 1);
    EXPECT_EQ(RegDeleteKeyOf(RegistryRoot::CurrentUser, kKey), 1);
    EXPECT_EQ(RegKeyExists(RegistryRoot::CurrentUser, kKey), 0);
    EXPECT_EQ(RegKeyExists(RegistryRoot::CurrentUser, nullptr), 0);
}

TEST(TokenizeNext, WalksTheTextByDelimiters)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view delimiters;
        std::vector<std::pair<std::u16string, size_t>> steps;
    } cases[] = {
        { u"a,b", u",", { { u"a", 2 }, { u"b", 3 } } },
        { u"a,,b;", u",;", { { u"a", 2 }, { u"", 3 }, { u"b", 5 } } },
        { u"abc", u",", { { u"abc", 3 } } },
        { u",x", u",", { { u"", 1 }, { u"x", 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps.size() << " steps");
        size_t position = 0;
        for (const auto& [token, next] : c.steps) {
            ASSERT_LT(position, c.text.size());
            EXPECT_EQ(TokenizeNext(c.text, c.delimiters, position), token);
            EXPECT_EQ(position, next);
        }
        EXPECT_EQ(position, c.text.size());
    }
    size_t past = 9;
    EXPECT_EQ(TokenizeNext(u"ab", u",", past), u"");
    EXPECT_EQ(past, 2u);
}

TEST_F(RegistryFunctions, SoundEventsAreRegisteredAndLookedUp)
{
    const std::filesystem::path sound = m_home.Path() / "login.mp3";
    const std::u16string soundText = u"" + std::u16string(sound.u16string());
    ASSERT_EQ(RegisterSoundEvent(u"ZelvoQuil", u"Login", u"젤보퀼", u"로그인", soundText.c_str()), 1);

    // Each value is the key's default value, a string with its terminating zero.
    os::RegistryStore user(RegistryRoot::CurrentUser);
    struct Value {
        const char16_t* key;
        std::u16string text;
    } values[] = {
        { u"AppEvents\\Schemes\\Apps\\ZelvoQuil", u"젤보퀼" },
        { u"AppEvents\\Schemes\\Apps\\ZelvoQuil\\ZelvoQuil_Login\\.Current", soundText },
        { u"AppEvents\\Schemes\\Apps\\ZelvoQuil\\ZelvoQuil_Login\\.Default", soundText },
        { u"AppEvents\\EventLabels\\ZelvoQuil_Login", u"로그인" },
    };
    for (const Value& v : values) {
        SCOPED_TRACE(testing::Message() << v.text.size());
        char16_t stored[512] {};
        uint32_t size = sizeof stored;
        RegistryType type {};
        ASSERT_TRUE(user.QueryValue(v.key, u"", &type, stored, &size));
        EXPECT_EQ(type, RegistryType::String);
        EXPECT_EQ(size, (v.text.size() + 1) * 2);
        EXPECT_EQ(std::u16string(stored), v.text);
    }

    char16_t path[512] = u"x";
    EXPECT_EQ(LookupSoundEvent(u"ZelvoQuil", u"Login", path, 512), 0) << "the file does not exist yet";
    std::ofstream(sound) << "ID3";
    EXPECT_EQ(LookupSoundEvent(u"ZelvoQuil", u"Login", path, 512), 1);
    EXPECT_EQ(std::u16string(path), soundText);
    EXPECT_EQ(LookupSoundEvent(u"ZelvoQuil", u"Login", path, static_cast<uint32_t>(soundText.size())), 0)
        << "a buffer without room for the terminator";
    EXPECT_EQ(LookupSoundEvent(u"ZelvoQuil", u"Logout", path, 512), 0);
    ASSERT_EQ(RegisterSoundEvent(u"ZelvoQuil", u"Empty", u"젤보퀼", u"", u""), 1);
    EXPECT_EQ(LookupSoundEvent(u"ZelvoQuil", u"Empty", path, 512), 0);
}

} // namespace
