#include "os/base/paths.h"
#include "os/registry/registry.h"
#include "os/shell/data_protection.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "platform/packet.h"
#include "shell/local_settings.h"
#include "shell/registry_functions.h"
#include "testing/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using zqtest::FromHex;

// An unflagged block around a payload: magic, length, flags 0, size, key 0, checksum 0.
std::vector<uint8_t> PlainBlock(const std::vector<uint8_t>& payload)
{
    const auto size = static_cast<uint32_t>(payload.size());
    const uint8_t header[] { 0x18, 0, static_cast<uint8_t>((12 + size) >> 8), static_cast<uint8_t>(12 + size), 0, 0,
        static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size), 0, 0, 0, 0, 0, 0, 0, 0 };
    std::vector<uint8_t> block(sizeof header + payload.size());
    std::copy(std::begin(header), std::end(header), block.begin());
    std::copy(payload.begin(), payload.end(), block.begin() + sizeof header);
    return block;
}

void StoreValue(const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(RegWriteTyped(os::RegistryRoot::CurrentUser, kLocalSettingsKey, kLocalSettingsValue,
                  os::RegistryType::Binary, bytes.data(), static_cast<uint32_t>(bytes.size())),
        1);
}

std::vector<uint8_t> StoredValue()
{
    uint8_t value[4096];
    uint32_t size = sizeof value;
    os::RegistryType type {};
    if (!os::RegistryStore(os::RegistryRoot::CurrentUser)
             .QueryValue(kLocalSettingsKey, kLocalSettingsValue, &type, value, &size))
        return {};
    EXPECT_EQ(type, os::RegistryType::Binary);
    return std::vector<uint8_t>(value, value + size);
}

std::u16string Local(int index)
{
    std::u16string text;
    GetLocalString(text, index);
    return text;
}

RZLogFontW Font()
{
    RZLogFontW font;
    GetChatFont(0, font);
    return font;
}

std::u16string Folder()
{
    std::u16string text;
    GetDownloadFolder(text);
    return text;
}

os::Rect NoteBox()
{
    os::Rect rect;
    GetNoteBoxRect(rect);
    return rect;
}

os::Rect NoteWindow()
{
    os::Rect rect;
    GetNoteWindowRect(rect);
    return rect;
}

// Version 109: the first group, the second flag and extra string, the pane height.
const std::vector<uint8_t> kVersion109
    = FromHex("6D000000 | 01 |"
              "0A000000 14000000 1E000000 28000000 | FFFFFFFF FEFFFFFF 64000000 C8000000 |"
              "00FF0000 02000100 03000000 |"
              "0400 6400 6500 6D00 6F00 | 0000 |"
              "3C000000 F4FFFFFF 00000000 00000000 00000000 BC020000 01 00 00 81 00 00 00 00"
              "        41 72 69 61 6C 000000000000000000000000000000000000000000000000000000 |"
              "00 | 0100 7800 | 2C010000");

class LocalSettings : public testing::Test {
protected:
    void SetUp() override { ClearLocalSettings(); }

    zqtest::TempHome m_home;
};

TEST_F(LocalSettings, WithoutAValueTheDefaultsApply)
{
    SetLocalString(0, u"kept");
    SetLocalRect(0, 1, 2, 3, 4);
    LoadLocalSettings();
    const RZLogFontW font = Font();
    EXPECT_EQ(font.height, 12);
    EXPECT_EQ(font.weight, 0);
    EXPECT_EQ(std::u16string(font.faceName), u"돋움");
    EXPECT_EQ(GetLocalValue(), 400);
    EXPECT_EQ(GetLocalInt(2), 1);
    EXPECT_EQ(GetLocalInt(0), 0);
    EXPECT_EQ(GetLocalFlag(0), 0u);
    EXPECT_EQ(GetLocalByte(), 1);
    const os::Rect work = os::GetMonitors().front().work;
    const int left = (work.right - 750) / 2, top = (work.bottom - 450) / 2;
    EXPECT_TRUE(NoteBox() == (os::Rect { left, top, left + 750, top + 450 }));
    const int nl = (work.right - 360) / 2, nt = (work.bottom - 249) / 2;
    EXPECT_TRUE(NoteWindow() == (os::Rect { nl, nt, nl + 360, nt + 249 }));
    const fs::path folder = os::UserFolderPath(os::UserFolder::Documents) / "젤보 퀼";
    EXPECT_EQ(Folder(), os::Utf8ToUtf16(folder.string()));
    EXPECT_TRUE(fs::is_directory(folder.parent_path())) << "the documents folder is made when missing";
    EXPECT_EQ(Local(0), u"kept") << "the login strings are not defaults";
    os::Rect main;
    GetLocalRect(main, 0);
    EXPECT_TRUE(main == (os::Rect { 1, 2, 3, 4 }));
}

TEST_F(LocalSettings, OlderVersionReadsItsFieldsOnly)
{
    StoreValue(PlainBlock(kVersion109));
    LoadLocalSettings();
    EXPECT_EQ(GetLocalFlag(0), 1u);
    os::Rect rect;
    GetLocalRect(rect, 0);
    EXPECT_TRUE(rect == (os::Rect { 10, 20, 30, 40 }));
    GetLocalRect(rect, 1);
    EXPECT_TRUE(rect == (os::Rect { -1, -2, 100, 200 }));
    EXPECT_EQ(GetLocalInt(0), 0xFF00);
    EXPECT_EQ(GetLocalInt(1), 0x10002);
    EXPECT_EQ(GetLocalInt(2), 3);
    EXPECT_EQ(Local(0), u"demo");
    EXPECT_EQ(Local(1), u"");
    const RZLogFontW font = Font();
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.italic, 1);
    EXPECT_EQ(font.charSet, 0x81);
    EXPECT_EQ(std::u16string(font.faceName), u"Arial");
    EXPECT_EQ(GetLocalByte(), 0);
    std::u16string extra;
    GetLocalExtraString(extra);
    EXPECT_EQ(extra, u"x");
    EXPECT_EQ(GetLocalValue(), 300);
    EXPECT_TRUE(NoteBox() == os::Rect {}) << "not in a 109 value: left at zero";
    EXPECT_TRUE(NoteWindow() == os::Rect {});
    EXPECT_EQ(Folder(), u"");
}

TEST_F(LocalSettings, TooNewTooLargeOrUnreadableValues)
{
    auto v113 = kVersion109;
    v113[0] = 113;
    StoreValue(PlainBlock(v113));
    LoadLocalSettings();
    EXPECT_EQ(GetLocalValue(), 400) << "a too new value gives the defaults";
    EXPECT_EQ(Local(0), u"");

    ClearLocalSettings();
    auto large = PlainBlock(kVersion109);
    large.resize(1025); // trailing bytes after the block: the value is still too large
    StoreValue(large);
    LoadLocalSettings();
    EXPECT_EQ(GetLocalValue(), 400);
    EXPECT_EQ(GetLocalFlag(0), 0u);

    // A block that does not unpack counts as no value: the defaults, not zeros (the
    // window rectangles and the login texts are left as they were).
    ClearLocalSettings();
    SetLocalString(0, u"id");
    SetLocalInt(1, 5);
    SetLocalValue(123);
    StoreValue(FromHex("18 00000C 04 000000 00000000 DEADBEEF"));
    LoadLocalSettings();
    EXPECT_EQ(Local(0), u"id");
    EXPECT_EQ(GetLocalInt(1), 0);
    EXPECT_EQ(GetLocalInt(2), 1);
    EXPECT_EQ(Font().height, 12);
    EXPECT_EQ(GetLocalValue(), 400);
}

// Texts that do not compress: each character a different Hangul syllable.
std::u16string Incompressible(size_t length, char16_t seed)
{
    std::u16string text;
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char16_t>(0xAC00 + (state >> 16) % 11172);
    }
    return text;
}

TEST_F(LocalSettings, LongTextsAreLeftOutRatherThanWritingAValueTooLargeToRead)
{
    struct Case {
        const char* what;
        size_t extra, password, folder, loginId;
        bool extraKept, passwordKept, folderKept;
        bool written;
    } const cases[] = {
        { "everything fits", 20, 20, 20, 20, true, true, true, true },
        { "a long extra text", 800, 20, 20, 20, false, true, true, true },
        { "and a long password", 800, 500, 20, 20, false, false, true, true },
        { "and a long folder", 800, 500, 700, 20, false, false, false, true },
        { "a login id too long alone", 20, 20, 20, 1000, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLocalSettings();
        SetLocalString(0, u"before");
        SaveLocalSettings();
        const std::vector<uint8_t> before = StoredValue();

        const std::u16string loginId = Incompressible(c.loginId, 1);
        const std::u16string password = Incompressible(c.password, 2);
        const std::u16string folder = u"/" + Incompressible(c.folder, 3);
        const std::u16string extra = Incompressible(c.extra, 4);
        SetLocalString(0, loginId.c_str());
        SetLocalString(1, password.c_str());
        SetDownloadFolder(folder.c_str());
        SetLocalExtraString(extra.c_str());
        SetLocalInt(2, 7);
        SaveLocalSettings();

        const std::vector<uint8_t> value = StoredValue();
        EXPECT_LE(value.size(), kLocalSettingsValueLimit);
        if (!c.written) {
            EXPECT_EQ(value, before) << "the value stored before stays";
            continue;
        }
        ClearLocalSettings();
        LoadLocalSettings();
        EXPECT_EQ(Local(0), loginId);
        EXPECT_EQ(GetLocalInt(2), 7) << "nothing else is lost";
        std::u16string text;
        GetLocalExtraString(text);
        EXPECT_EQ(text, c.extraKept ? extra : u"");
        EXPECT_EQ(Local(1), c.passwordKept ? password : u"");
        EXPECT_EQ(Folder(), c.folderKept ? folder : u"");
    }
}

TEST_F(LocalSettings, ADownloadFolderIsAFullPathOrNone)
{
    SetDownloadFolder(u"/home/u/받은 파일");
    for (const char16_t* relative : { u"젤보 퀼", u"./d", u"../d", u"C:\\d" }) {
        SetDownloadFolder(relative);
        EXPECT_EQ(Folder(), u"/home/u/받은 파일") << os::Utf16ToUtf8(relative) << " is refused";
    }
    SetDownloadFolder(u"");
    EXPECT_EQ(Folder(), u"") << "none: the core's default applies";

    // A stored relative folder is not taken either.
    auto v111 = kVersion109;
    v111[0] = 111;
    const std::vector<uint8_t> more = FromHex("00000000 00000000 00000000 00000000 | 0300 2E00 2F00 6400");
    v111.insert(v111.end(), more.begin(), more.end());
    StoreValue(PlainBlock(v111));
    SetDownloadFolder(u"/kept");
    LoadLocalSettings();
    EXPECT_EQ(Local(0), u"demo") << "the rest of the value is read";
    EXPECT_EQ(Folder(), u"/kept");
}

TEST_F(LocalSettings, SavedBlockIsPackedAndThePasswordSealed)
{
    SetLocalFlag(0, 1);
    SetLocalRect(0, 1, 2, 3, 4);
    SetLocalRect(1, 5, 6, 7, 8);
    for (int i = 0; i < 3; ++i)
        SetLocalInt(i, 9 + i);
    SetLocalString(0, u"id");
    SetLocalString(1, u"pw 비밀");
    RZLogFontW font;
    font.height = 12;
    std::u16string(u"Dotum").copy(font.faceName, 5);
    SetChatFont(0, font);
    SetLocalExtraString(u"e");
    SetLocalValue(400);
    SetNoteBoxRect(11, 12, 13, 14);
    SetDownloadFolder(u"/d");
    SetNoteWindowRect(15, 16, 17, 18);
    SaveLocalSettings();

    const std::vector<uint8_t> value = StoredValue();
    ASSERT_GE(value.size(), 16u);
    EXPECT_EQ(value[0], 0x18);
    EXPECT_EQ(value[4], 0x06) << "checksummed and scrambled; too small to compress";
    CSPacketReader reader(value.data(), value.size(), 0);
    const std::vector<uint8_t> payload(reader.GetData(), reader.GetData() + reader.GetSize());
    const std::vector<uint8_t> head = FromHex("70000000 | 01 | 01000000 02000000 03000000 04000000 |"
                                              "05000000 06000000 07000000 08000000 | 09000000 0A000000 0B000000 |"
                                              "0200 6900 6400");
    const std::vector<uint8_t> tail
        = FromHex("3C000000 0C000000 00000000 00000000 00000000 00000000 00 00 00 00 00 00 00 00"
                  "         44 6F 74 75 6D 000000000000000000000000000000000000000000000000000000 |"
                  "01 | 0100 6500 | 90010000 | 0B000000 0C000000 0D000000 0E000000 | 0200 2F00 6400 |"
                  "0F000000 10000000 11000000 12000000");
    ASSERT_GT(payload.size(), head.size() + 2 + tail.size());
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + head.size()), head);
    EXPECT_EQ(std::vector<uint8_t>(payload.end() - tail.size(), payload.end()), tail);
    // Between them the password: a counted string of base64, never the text itself.
    const size_t count = payload[head.size()] | payload[head.size() + 1] << 8;
    EXPECT_EQ(head.size() + 2 + count * 2 + tail.size(), payload.size());
    std::string sealed;
    for (size_t i = 0; i < count; ++i)
        sealed += static_cast<char>(payload[head.size() + 2 + 2 * i]);
    EXPECT_EQ(sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    // It opens with this user's key: the seal is authenticated, so this holds only for
    // what was sealed with it. The golden head and tail and the count cover every other
    // byte, so the password is nowhere in the clear.
    std::u16string opened;
    EXPECT_TRUE(os::UnprotectText(os::Utf8ToUtf16(sealed), opened));
    EXPECT_EQ(opened, u"pw 비밀");

    // And everything comes back.
    ClearLocalSettings();
    LoadLocalSettings();
    EXPECT_EQ(GetLocalFlag(0), 1u);
    os::Rect rect;
    GetLocalRect(rect, 1);
    EXPECT_TRUE(rect == (os::Rect { 5, 6, 7, 8 }));
    EXPECT_EQ(GetLocalInt(2), 11);
    EXPECT_EQ(Local(0), u"id");
    EXPECT_EQ(Local(1), u"pw 비밀");
    EXPECT_EQ(std::u16string(Font().faceName), u"Dotum");
    EXPECT_EQ(Font().height, 12);
    EXPECT_EQ(GetLocalByte(), 1);
    EXPECT_EQ(GetLocalValue(), 400);
    EXPECT_TRUE(NoteBox() == (os::Rect { 11, 12, 13, 14 }));
    EXPECT_EQ(Folder(), u"/d");
    EXPECT_TRUE(NoteWindow() == (os::Rect { 15, 16, 17, 18 }));
}

TEST_F(LocalSettings, APasswordSealedForAnotherUserReadsEmpty)
{
    SetLocalString(0, u"id");
    SetLocalString(1, u"secret");
    SaveLocalSettings();
    const std::vector<uint8_t> value = StoredValue();
    {
        zqtest::TempHome other; // another user: another key
        ClearLocalSettings();
        StoreValue(value);
        LoadLocalSettings();
        EXPECT_EQ(Local(0), u"id");
        EXPECT_EQ(Local(1), u"");
    }
    ClearLocalSettings();
    LoadLocalSettings();
    EXPECT_EQ(Local(1), u"secret");
}

TEST(LocalSettingsFont, FaceNamesAreCutToWholeCharacters)
{
    struct Case {
        std::u16string face;
        std::u16string expected;
    } cases[] = {
        { std::u16string(31, u'a'), std::u16string(31, u'a') },
        { std::u16string(40, u'b'), std::u16string(31, u'b') },
        { std::u16string(16, u'돋'), std::u16string(15, u'돋') }, // two bytes each in the code page
        { u"a" + std::u16string(16, u'움'), u"a" + std::u16string(15, u'움') },
        { u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(os::Utf16ToUtf8(c.face));
        RZLogFontW in;
        in.weight = 400;
        in.pitchAndFamily = 0x22;
        c.face.copy(in.faceName, std::min<size_t>(c.face.size(), 32));
        RZLogFontA stored;
        LogFontWToA(in, stored);
        RZLogFontW out;
        LogFontAToW(stored, out);
        EXPECT_EQ(std::u16string(out.faceName, std::char_traits<char16_t>::length(out.faceName)), c.expected);
        EXPECT_EQ(out.weight, 400);
        EXPECT_EQ(out.pitchAndFamily, 0x22);
    }
}

} // namespace
