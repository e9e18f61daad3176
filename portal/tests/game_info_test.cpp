#include "core/world.h"
#include "os/text/encoding.h"
#include "portal/game_info.h"
#include "protocol/game_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

const CRZGameInfoTable& Table()
{
    return CRZGameInfoTable::GetInstance();
}

// Known codes answer from their own row; an unknown code from its region's portal row,
// or, in a region without one, from the unknown-game row.
TEST(GameInfoTable, EveryCodeHasAnAnsweringRow)
{
    struct Case {
        GameCode code;
        GameCode answeredBy;
        const char16_t* title;
        bool contained;
    } const cases[] = {
        { kRZHomePortalGameCode, kRZHomePortalGameCode, u"젤보", true }, // the home portal
        { 0x10002, 0x10002, u"젤보퀼", true }, // this program
        { 0x12101, 0x12101, u"구름 농장", true }, // the selector's default game
        { 0x1200B, 0x1200B, u"바람의 전설", true },
        { 0x1F003, 0x1F003, u"별빛 레이싱 테스트", true }, // a test server
        { 0x1FF01, 0x1FF01, u"바람의 전설 개발", true }, // a development server
        { 0x0100200B, 0x0100200B, u"Legend of Wind XA", true }, // a regional edition
        { 0x12ABC, kRZHomePortalGameCode, u"젤보", false }, // unknown, home region
        { 0x1F0FF, kRZHomePortalGameCode, u"젤보", false },
        { 0x0100FFFF, 0x01000000, u"Zelvo XA", false }, // unknown, a region with a portal
        { 0x01020001, 0, u"UnknownGame", false }, // a region without a portal row
        { 0x01027005, 0, u"UnknownGame", false },
        { 0xFFFF0000, 0, u"UnknownGame", false },
        { 0, 0, u"UnknownGame", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(Table().GetCode(c.code), c.answeredBy);
        EXPECT_EQ(&Table().Find(c.code), &Table().Find(c.answeredBy));
        EXPECT_EQ(U8(Table().GetTitle(c.code)), U8(c.title));
        EXPECT_EQ(Table().Contains(c.code), c.contained);
    }

    // The portal's answers for a stranger of its region: its flags, servers and launcher.
    EXPECT_EQ(U8(Table().GetShortTitle(0x12ABC)), "젤보");
    EXPECT_EQ(Table().GetFlag3(0x12ABC), 1);
    EXPECT_FALSE(Table().HasServers(0x12ABC));
    EXPECT_FALSE(Table().HasLauncherCode(0x12ABC));

    // The unknown-game row.
    const CRZGameInfo& unknown = Table().Find(0x01020001);
    EXPECT_EQ(&unknown, &GetUnknownGameInfo());
    EXPECT_EQ(unknown.GetCapabilityMask(), 0u);
    EXPECT_EQ(U8(unknown.GetShortTitle()), "Unknown");
    EXPECT_EQ(U8(unknown.GetCodeString()), "unknown");
    EXPECT_EQ(U8(unknown.GetIdLabel()), "Game ID");
    EXPECT_EQ(U8(unknown.GetHomeUrl()), U8(Table().GetHomeUrl(0x11001))) << "the portal web site";
    EXPECT_EQ(U8(unknown.GetCharacterInfoUrlFormat()), "");
    EXPECT_FALSE(Table().HasServers(0x01020001));
    EXPECT_FALSE(Table().HasLauncherCode(0x01020001));
    EXPECT_EQ(Table().GetLauncherCode(0x01020001, 1), kRZNoLauncherCode);
    const uint8_t flags[]
        = { Table().GetFlag3(0), Table().GetFlag4(0), Table().GetFlag5(0), Table().GetFlag6(0), Table().GetFlag7(0) };
    EXPECT_EQ(std::vector<uint8_t>(std::begin(flags), std::end(flags)), (std::vector<uint8_t> { 0, 0, 1, 0, 0 }));
    EXPECT_EQ(Table().IsListed(0), 0);
    EXPECT_EQ(Table().HasServerIdentity(0), 0);
}

// The catalogue holds what the client relies on: 81 rows in eleven regions, 52 at home,
// five portals, a dozen launcher codes, 21 rows with servers (one with 256), and 18 rows
// that read a server index out of a game's value.
TEST(GameInfoTable, CatalogueHasItsShape)
{
    const auto catalogue = GetRZGameCatalogue();
    ASSERT_EQ(catalogue.size(), 81u);
    std::set<GameCode> codes;
    std::set<uint32_t> regions;
    int home = 0, portals = 0, launchers = 0, withServers = 0, readingIndexes = 0, tests = 0;
    for (const RZCatalogueRow& row : catalogue) {
        EXPECT_TRUE(codes.insert(row.code).second) << std::hex << row.code;
        EXPECT_TRUE(Table().Contains(row.code));
        regions.insert(GetGameRegion(row.code));
        home += GetGameRegion(row.code) == kRZHomeRegion;
        portals += GetGameNumber(row.code) == 0;
        tests += (GetGameNumber(row.code) & 0xF000) == 0xF000;
        if (row.launcherCode != kRZNoLauncherCode) {
            ++launchers;
            EXPECT_LT(row.launcherCode - kRZNoLauncherCode, 1024u) << std::hex << row.code;
        }
        withServers += Table().HasServers(row.code);
        readingIndexes += Table().GetServerIndex(row.code, 0xFFFFFFFF) != 0;
    }
    EXPECT_EQ(regions.size(), 11u);
    EXPECT_EQ(home, 52);
    EXPECT_EQ(portals, 5);
    EXPECT_EQ(tests, 23);
    EXPECT_EQ(launchers, 12);
    EXPECT_EQ(withServers, 21);
    EXPECT_EQ(readingIndexes, 18);
    std::vector<int32_t> channels;
    Table().GetServerCodes(0x17006, channels);
    ASSERT_EQ(channels.size(), 256u);
    EXPECT_EQ(channels.front(), 0);
    EXPECT_EQ(channels.back(), 255);
    EXPECT_EQ(U8(Table().GetServerName(0x17006, 255)), "채널 255");
}

// A guild's serial carries its game's launcher code in the high half; the table turns
// it back into the game. The demo world's guilds name the games the table gives.
TEST(GameInfoTable, LauncherCodesAndGuildSerialsLeadToTheirGames)
{
    struct Case {
        LauncherCode launcher;
        GameCode game;
    } const cases[] = {
        { 0x1000000F, 0x1200B }, // the two editions of one game
        { 0x10000010, 0x1200B },
        { 0x10000001, 0x12101 },
        { 0x10000003, 0x17005 }, // its test server registers the same code later
        { 0x10000011, 0x0100200B },
        { kRZNoLauncherCode, kRZHomePortalGameCode },
        { 0x1000000B, kRZHomePortalGameCode },
        { 0, kRZHomePortalGameCode },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Table().GetGameCodeByLauncherCode(c.launcher), c.game) << std::hex << c.launcher;
        const uint64_t guildSerial = (uint64_t { c.launcher } << 32) | 0x3003;
        EXPECT_EQ(Table().GetGameCodeByLauncherCode(static_cast<uint32_t>(guildSerial >> 32)), c.game);
    }
    // The demo world's guilds lead to their games; a clan carries the clans' code instead.
    constexpr uint32_t kClanLauncherCode = 0x10000003;
    const RZWorld world = MakeDemoRZWorld();
    ASSERT_FALSE(world.m_guilds.empty());
    for (const RZWorld::Guild& guild : world.m_guilds) {
        const uint32_t launcher = static_cast<uint32_t>(guild.m_serial >> 32);
        if (launcher != kClanLauncherCode) {
            EXPECT_EQ(Table().GetGameCodeByLauncherCode(launcher), guild.m_gameCode) << U8(guild.m_name);
        }
    }

    // The two-edition game has a launcher code per edition's server, and none otherwise.
    EXPECT_TRUE(Table().HasLauncherCode(0x1200B));
    EXPECT_EQ(Table().GetLauncherCode(0x1200B, 1), 0x1000000Fu);
    EXPECT_EQ(Table().GetLauncherCode(0x1200B, 11), 0x10000010u);
    EXPECT_EQ(Table().GetLauncherCode(0x1200B, 0), kRZNoLauncherCode);
    EXPECT_EQ(Table().GetLauncherCode(0x12101, 7), 0x10000001u) << "one code whatever the server";
    EXPECT_FALSE(Table().HasLauncherCode(0x12001));
}

// How each kind of row reads a server index out of a value, and its per-server codes.
TEST(GameInfoTable, ServerIndexesAndPerServerLauncherCodes)
{
    struct Case {
        GameCode code;
        uint8_t index; // of 0x12345678
        LauncherCode forServer5;
    } const cases[] = {
        { 0x17010, 0x78, 0xD0005 }, // the low byte
        { 0x1F001, 0x78, 0xE0005 },
        { 0x01017010, 0x78, 0xF0005 },
        { 0x1200B, 0x12, 0 }, // the top byte
        { 0x0100200B, 0x12, 0x100005 },
        { 0x0200200B, 0x12, 0x100006 },
        { 0x1FF01, 0x12, 0 },
        { 0x1700C, 0x1, 0 }, // the top four bits
        { 0x17005, 0x8, 0 }, // the low four bits
        { 0x12101, 0, 0 }, // none
        { 0x01020001, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(Table().GetServerIndex(c.code, 0x12345678), c.index);
        EXPECT_EQ(Table().GetLauncherCodeForServer(c.code, 5), c.forServer5);
    }
}

// A row with the servers "A" and "B" shows the rules of server-qualified names.
TEST(GameInfoTable, ServerQualifiedNames)
{
    CRZGameInfo row(0x17777, 0, u"t", u"t", u"t", u"t", u"", u"");
    row.AddServer(2, u"B");
    row.AddServer(1, u"A");
    row.AddServer(1, u"second name"); // a code keeps its first name
    row.AddServer(3, u"");
    const std::u16string longest(97, u'l'); // "[" + this + "]" ends on the 99th character
    const std::u16string tooLong(98, u'l');
    row.AddServer(4, longest);
    row.AddServer(5, tooLong);
    CRZGameInfoTable table { CRZGameInfoTable::Empty {} };
    table.AddGame(row);
    const GameCode g = 0x17777;

    EXPECT_EQ(U8(table.GetServerName(g, 1)), "A");
    EXPECT_EQ(&table.GetServerName(g, 9), &RZSharedEmptyText());
    EXPECT_EQ(table.GetServerCodeByName(g, u"a"), 1);
    EXPECT_EQ(table.GetServerCodeByName(g, u"c"), -1);

    struct Case {
        std::u16string text;
        int32_t code;
        std::u16string stripped;
    } const cases[] = {
        { u"[a]b", 1, u"b" }, { u"[B]name", 2, u"name" },
        { u"x[a]b", -1, u"b" }, // not at the start, yet a known prefix goes with what stands before it
        { u"[z]b", -1, u"[z]b" }, // not a server
        { u"[]b", -1, u"[]b" }, // an empty name is none (not even the unnamed server 3)
        { u"[a", -1, u"[a" }, { u"a]b[", -1, u"a]b[" }, { u"", -1, u"" }, { u"[" + longest + u"]x", 4, u"x" },
        { u"[" + tooLong + u"]x", -1, u"x" }, // only the first 99 characters are read for the code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(table.GetServerCodeFromQualifiedName(g, c.text), c.code);
        EXPECT_EQ(U8(table.StripServerPrefix(g, c.text)), U8(c.stripped));
    }
    EXPECT_EQ(table.GetServerCodeFromQualifiedName(g, u"[a]" + std::u16string(200, u'n')), 1);

    EXPECT_EQ(U8(table.FormatServerQualifiedName(g, 1, u"name")), "[A]name");
    EXPECT_EQ(U8(table.FormatServerQualifiedName(g, 2, u"[a]name")), "[B]name") << "the old prefix is replaced";
    EXPECT_EQ(U8(table.FormatServerQualifiedName(g, 9, u"[a]name")), "[a]name") << "no such server";
    EXPECT_EQ(U8(table.FormatServerQualifiedName(g, 3, u"name")), "name") << "a server without a name";

    std::vector<int32_t> codes { 42 };
    std::vector<std::u16string> names { u"old" };
    table.GetServerCodes(g, codes);
    table.GetServerNames(g, names);
    EXPECT_EQ(codes, (std::vector<int32_t> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(names, (std::vector<std::u16string> { u"A", u"B", u"", longest, tooLong }));

    // A game without servers changes neither the vectors nor a name.
    Table().GetServerCodes(0x12101, codes);
    Table().GetServerNames(0x12101, names);
    EXPECT_EQ(codes.size(), 5u);
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(U8(Table().StripServerPrefix(0x12101, u"[청룡]x")), "[청룡]x");
    EXPECT_EQ(U8(Table().FormatServerQualifiedName(0x12101, 1, u"x")), "x");
    // The catalogue's own: the legend's servers.
    EXPECT_EQ(Table().GetServerCodeFromQualifiedName(0x1200B, u"[백호]궁수"), 0x0B);
    EXPECT_EQ(U8(Table().FormatServerQualifiedName(0x1200B, 1, u"[백호]궁수")), "[청룡]궁수");
}

TEST(GameInfoTable, RegistrationKeepsTheFirstRowOfACodeAndOfALauncherCode)
{
    CRZGameInfo first(0x17777, 1, u"first", u"", u"", u"", u"", u"");
    CRZGameInfo second(0x17777, 2, u"second", u"", u"", u"", u"", u"");
    CRZGameInfo other(0x17778, 3, u"other", u"", u"", u"", u"", u"");
    first.SetLauncherCode(0x10000100);
    other.SetLauncherCode(0x10000100);
    CRZGameInfoTable table { CRZGameInfoTable::Empty {} };
    std::vector<GameCode> listed { 7 };
    table.GetListedGames(1, listed);
    EXPECT_EQ(listed, std::vector<GameCode> { 7 }) << "an empty table leaves the vector";
    table.AddGame(first);
    table.AddGame(second);
    table.AddGame(other);
    EXPECT_EQ(U8(table.GetTitle(0x17777)), "first");
    EXPECT_EQ(table.GetGameCodeByLauncherCode(0x10000100), 0x17777u);
    table.GetListedGames(1, listed);
    EXPECT_TRUE(listed.empty()) << "none of them is listed";
}

TEST(GameInfoTable, ListedGamesOfARegion)
{
    std::vector<GameCode> home { 1, 2, 3 };
    Table().GetListedGames(1, home);
    ASSERT_EQ(home.size(), 33u);
    EXPECT_TRUE(std::is_sorted(home.begin(), home.end()));
    for (GameCode code : home) {
        EXPECT_EQ(GetGameRegion(code), 1u);
        EXPECT_NE(GetGameNumber(code) & 0xF000, 0xF000u) << "no test servers";
        EXPECT_NE(GetGameNumber(code), 0u) << "no portal";
    }
    std::vector<GameCode> xc;
    Table().GetListedGames(0x102, xc);
    EXPECT_EQ(xc, std::vector<GameCode> { 0x01027004 });
    Table().GetListedGames(0x7777, xc);
    EXPECT_TRUE(xc.empty());
}

// Mode 2 takes the host of the character-information page out of its format.
TEST(GameInfoTable, CharacterInfoHost)
{
    EXPECT_EQ(U8(Table().GetCharacterInfoHost(0x17005)), "char.racing.zelvo.invalid");
    EXPECT_EQ(Table().GetUrlMode(0x17005), 2);
    EXPECT_NE(Table().GetCharacterInfoUrlFormat(0x1200B).find(u"n8CharacterSN=%I64d"), std::u16string::npos);
    EXPECT_EQ(U8(Table().GetCharacterInfoHost(0x1200B)), "char.legend.zelvo.invalid");
    EXPECT_EQ(U8(Table().GetCharacterInfoHost(0x17007)), "") << "mode 3 keeps no host";

    struct Case {
        const char16_t* format;
        const char16_t* host;
    } const cases[] = {
        { u"see http://h.invalid/x", u"h.invalid" },
        { u"abcdefghij/x", u"ghij" }, // no scheme: the host starts at the seventh character
        { u"abcdef/x", u"" }, // no scheme, the slash before the seventh character
        { u"http:///x", u"" }, // nothing between
        { u"http://h.invalid", u"" }, // no slash after the host
        { u"short", u"" },
    };
    for (const Case& c : cases) {
        CRZGameInfo row(1, 0, u"", u"", u"", u"", u"", c.format);
        row.SetUrlMode(2);
        EXPECT_EQ(U8(row.GetCharacterInfoHost()), U8(c.host)) << U8(c.format);
        row.SetUrlMode(1);
        EXPECT_EQ(row.GetUrlMode(), 1);
    }
}

} // namespace
