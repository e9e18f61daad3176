#include "core/test_controls.h"
#include "os/text/encoding.h"
#include "portal/announcements.h"
#include "portal/game_descriptor.h"
#include "portal/tests/portal_test_env.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "skin/ctrl.h"
#include "stream/records/game_records.h"

#include <gtest/gtest.h>

namespace {

std::string U8(const char16_t* text)
{
    return text ? os::Utf16ToUtf8(text) : "<null>";
}

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

const CRZGameDescriptorRegistry& Registry()
{
    return CRZGameDescriptorRegistry::GetInstance();
}

constexpr GameCode kFarm = 0x12101;
constexpr GameCode kRacing = 0x17005;
constexpr GameCode kRacingTest = 0x1F003;
constexpr GameCode kLegend = 0x1200B;

// The selector's games in registration order, the portal first.
const GameCode kRows[] = { kRZHomePortalGameCode, kFarm, 0x17004, kRacing, kRacingTest, 0x17007, 0x12207, 0x12009,
    0x17010, 0x1220F, 0x1200C, 0x1700C, kLegend };

TEST(GameDescriptors, PortalAndCodesWithoutADescriptor)
{
    EXPECT_TRUE(CRZGameDescriptorRegistry::IsPortalCode(kRZHomePortalGameCode));
    EXPECT_FALSE(CRZGameDescriptorRegistry::IsPortalCode(kFarm));
    EXPECT_TRUE(Registry().IsRegistered(kRZHomePortalGameCode));
    for (GameCode code : kRows)
        EXPECT_TRUE(Registry().IsRegistered(code)) << std::hex << code;

    // A game of the catalogue without a descriptor, and a code of nothing.
    for (GameCode code : { GameCode { 0x17001 }, GameCode { 0x19999 }, GameCode { 0 } }) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_FALSE(Registry().IsRegistered(code));
        EXPECT_EQ(Registry().Find(code), nullptr);
        EXPECT_EQ(Registry().GetClassIndex(code, 5), 0);
        EXPECT_EQ(Registry().GetLevel(code, 5), 0);
        EXPECT_EQ(Registry().GetLevelDigitX(code) | Registry().GetLevelDigitY(code)
                | Registry().GetLevelDigitWidth(code) | Registry().GetLevelDigitHeight(code),
            0);
        EXPECT_EQ(Registry().GetIconSheet(code), nullptr);
        EXPECT_EQ(Registry().GetResourceName(code, kGameDisplayName), nullptr);
        EXPECT_FALSE(Registry().SupportsGameEvent(code, 0xFFFFFFFF));
        EXPECT_FALSE(Registry().HasGuild(code) || Registry().HasGuildChat(code) || Registry().ShowsLevel(code)
            || Registry().HasFriendInfo(code) || Registry().HasGameInvite(code)
            || Registry().AsksServerBeforeLaunch(code));
        char16_t buffer[CRZGameDescriptorRegistry::kProfileUrlCapacity] = u"untouched";
        EXPECT_EQ(Registry().BuildProfileUrl(code, buffer, u"id", false), nullptr);
        EXPECT_EQ(U8(buffer), "untouched");
    }
    // Their servers are the game information table's.
    EXPECT_TRUE(Registry().HasServerList(0x17001));
    EXPECT_EQ(U8(Registry().GetServerName(0x17001, 2)), "얼음");
    EXPECT_EQ(Registry().GetServerCodeFromQualifiedName(0x17001, u"[번개]마법사"), 3);
    EXPECT_FALSE(Registry().HasServerList(0x19999));
    EXPECT_EQ(&Registry().GetServerName(0x19999, 0), &RZSharedEmptyText());
}

TEST(GameDescriptors, ClassAndLevelDecoders)
{
    struct Case {
        GameCode code;
        uint32_t value;
        int32_t classIndex;
        int32_t level;
    } const cases[] = {
        { kFarm, 0, 0, 0 }, // value - 1, at least 0
        { kFarm, 1, 0, 1 },
        { kFarm, 5, 4, 5 },
        { kFarm, 0x80000000, 0x7FFFFFFF, static_cast<int32_t>(0x80000000) },
        { kFarm, 0x80000001, 0, static_cast<int32_t>(0x80000001) }, // a negative class is 0
        { kRZHomePortalGameCode, 77, 77, 77 }, // the value itself
        { 0x17010, (5u << 24) | 99, 4, 99 }, // high byte - 1, low 24 bits
        { 0x17010, 7, 0, 7 },
        { kLegend, (3u << 24) | 16, 3, 16 }, // high byte, low 24 bits
        { kRacing, (2u << 16) | (10u << 8) | 15, 2, 15 }, // byte 2, byte 0
        { 0x1700C, (4u << 16) | 300, 4, 300 }, // byte 2, low 16 bits
        { 0x1200C, (3u << 16) | 250, 2, 250 }, // high 16 bits - 1, low 16 bits
        { 0x1200C, 5, 0, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " " << c.value);
        EXPECT_EQ(Registry().GetClassIndex(c.code, c.value), c.classIndex);
        EXPECT_EQ(Registry().GetLevel(c.code, c.value), c.level);
    }
}

TEST(GameDescriptors, FeaturesEventsAndTheirPages)
{
    struct Case {
        GameCode code;
        bool guild, guildChat, level, friendInfo, invite, asksServer;
        uint32_t events;
    } const cases[] = {
        { kRZHomePortalGameCode, true, false, false, true, false, false, 0 },
        { kFarm, true, true, false, true, true, false, 0x30 },
        { kRacing, false, false, true, true, false, false, 0x300 },
        { 0x17007, false, false, true, true, false, false, 0x900 },
        { 0x12207, true, true, false, false, true, false, 0x10 },
        { 0x17010, false, false, true, false, false, false, 0x500 },
        { kLegend, true, true, true, true, false, true, 0x500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(Registry().HasGuild(c.code), c.guild);
        EXPECT_EQ(Registry().HasGuildChat(c.code), c.guildChat);
        EXPECT_EQ(Registry().ShowsLevel(c.code), c.level);
        EXPECT_EQ(Registry().HasFriendInfo(c.code), c.friendInfo);
        EXPECT_EQ(Registry().HasGameInvite(c.code), c.invite);
        EXPECT_EQ(Registry().AsksServerBeforeLaunch(c.code), c.asksServer);
        for (const RZGameEventToast& toast : kGameEventToasts)
            EXPECT_EQ(Registry().SupportsGameEvent(c.code, toast.event), (c.events & toast.event) != 0) << toast.event;
    }
    EXPECT_TRUE(Registry().SupportsGameEvent(kRacing, 0x100));
    EXPECT_FALSE(Registry().SupportsGameEvent(kRacing, 0x10));
    EXPECT_FALSE(Registry().SupportsGameEvent(kRZHomePortalGameCode, 0xFFFFFFFF));

    // Exactly the rows with a friend-information page name one (key 41), exactly the rows
    // with game invitations an invitation key (51); the level digits go with the level.
    for (GameCode code : kRows) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_EQ(Registry().HasFriendInfo(code), Registry().GetResourceName(code, kGameProfileUrlId) != nullptr);
        EXPECT_EQ(Registry().HasGameInvite(code), Registry().GetResourceName(code, kGameInviteKey) != nullptr);
        EXPECT_EQ(Registry().ShowsLevel(code), Registry().GetResourceName(code, kGameLevelDigits) != nullptr);
        EXPECT_EQ(Registry().ShowsLevel(code), Registry().GetLevelDigitWidth(code) != 0);
        EXPECT_EQ(Registry().Find(code)->GetFeatures() & 0x8, 0u) << "bit 3 is never set";
    }
}

// The portal's names are fixed; a game's follow from its tag, and its display name and
// id label are the catalogue's.
TEST(GameDescriptors, ResourceNames)
{
    struct Case {
        GameCode code;
        int key;
        const char16_t* name;
    } const cases[] = {
        { kRZHomePortalGameCode, kGameSelectIcon, u"image_gameselect_web_default" },
        { kRZHomePortalGameCode, kGameSelectIconGrey, u"image_gameselect_web_default_gray" },
        { kRZHomePortalGameCode, kGameSelectLogo, u"image_gameselect_web_logo" },
        { kRZHomePortalGameCode, kGameSelectLogoGrey, u"image_gameselect_web_logo_gray" },
        { kRZHomePortalGameCode, kGameIconSheet, u"img_web_level" },
        { kRZHomePortalGameCode, kGameLevelDigits, nullptr },
        { kRZHomePortalGameCode, kGameToastImage, u"img_toast_game_zelvo" },
        { kRZHomePortalGameCode, kGameStartImage, nullptr },
        { kRZHomePortalGameCode, kGameProfileUrlId, u"zelvo_userinfo" },
        { kRZHomePortalGameCode, kGameDisplayName, u"젤보 메인" },
        { kRZHomePortalGameCode, kGameIdLabel, u"젤보 닉네임" },
        { kLegend, kGameSelectIcon, u"image_gameselect_legend_default" },
        { kLegend, kGameSelectIconGrey, u"image_gameselect_legend_default_gray" },
        { kLegend, kGameSelectLogo, u"image_gameselect_legend_logo" },
        { kLegend, kGameSelectLogoGrey, u"image_gameselect_legend_logo_gray" },
        { kLegend, kGameIconSheet, u"img_legend_class" }, // a game with classes
        { kLegend, kGameLevelDigits, u"img_legend_level" },
        { kLegend, kGameToastImage, u"img_toast_game_legend" },
        { kLegend, kGameStartImage, u"img_toast_start_legend" },
        { kLegend, kGameProfileUrlId, u"legend_userinfo" },
        { kLegend, kGameFriendInfoUrlId, u"legend_friendinfo" },
        { kLegend, kGameInviteKey, nullptr },
        { kLegend, kGameDisplayName, u"바람의 전설" },
        { kLegend, kGameIdLabel, u"캐릭터명" },
        { kFarm, kGameIconSheet, u"img_farm_level" }, // without classes: rank icons
        { kFarm, kGameInviteKey, u"FarmRoomKey" },
        { kFarm, kGameFriendInfoUrlId, nullptr },
        { 0x12207, kGameProfileUrlId, nullptr },
        { kRacingTest, kGameFriendInfoUrlId, u"racingtest_friendinfo" },
        { kRacingTest, kGameDisplayName, u"별빛 레이싱 테스트" },
        { kRacing, 7, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(Registry().GetResourceName(c.code, c.key)), U8(c.name)) << std::hex << c.code << " " << c.key;
    for (GameCode code : kRows) {
        if (code != kRZHomePortalGameCode) {
            EXPECT_EQ(U8(Registry().GetResourceName(code, kGameDisplayName)), U8(FindRZCatalogueRow(code)->title));
            EXPECT_EQ(U8(Registry().GetResourceName(code, kGameIdLabel)), U8(FindRZCatalogueRow(code)->idLabel));
        }
    }
}

// A descriptor's servers are the catalogue's; the qualified-name rules are the table's.
TEST(GameDescriptors, ServersAndQualifiedNames)
{
    struct Case {
        GameCode code;
        std::vector<int32_t> servers;
    } const cases[] = {
        { kRZHomePortalGameCode, {} },
        { kFarm, {} },
        { kRacing, { 0 } },
        { kRacingTest, { 0x7F } },
        { 0x17010, { 0, 1 } },
        { 0x1200C, { 1 } },
        { 0x1700C, { 1 } },
        { kLegend, { 1, 0x0B } },
    };
    for (const Case& c : cases) {
        std::vector<int32_t> codes;
        Registry().GetServerCodes(c.code, codes);
        EXPECT_EQ(codes, c.servers) << std::hex << c.code;
        EXPECT_EQ(Registry().HasServerList(c.code), !c.servers.empty());
        std::vector<std::u16string> names;
        Registry().GetServerNames(c.code, names);
        std::vector<std::u16string> tableNames;
        CRZGameInfoTable::GetInstance().GetServerNames(c.code, tableNames);
        EXPECT_EQ(names, tableNames);
    }
    EXPECT_EQ(U8(Registry().GetServerName(kLegend, 0x0B)), "백호");
    EXPECT_EQ(&Registry().GetServerName(kLegend, 2), &RZSharedEmptyText());
    EXPECT_EQ(Registry().GetServerCodeByName(kLegend, u"청룡"), 1);
    EXPECT_EQ(Registry().GetServerCodeFromQualifiedName(kLegend, u"[백호]궁수"), 0x0B);
    EXPECT_EQ(Registry().GetServerCodeFromQualifiedName(kLegend, u"궁수[백호]"), -1);
    EXPECT_EQ(Registry().GetServerCodeFromQualifiedName(kLegend, u"[백호궁수"), -1);
    EXPECT_EQ(Registry().GetServerCodeFromQualifiedName(kLegend, u""), -1);
    EXPECT_EQ(U8(Registry().StripServerPrefix(kLegend, u"x[청룡]검객")), "검객");
    EXPECT_EQ(U8(Registry().StripServerPrefix(kLegend, u"[주작]검객")), "[주작]검객");
    EXPECT_EQ(U8(Registry().StripServerPrefix(kLegend, u"[]검객")), "[]검객");
    EXPECT_EQ(U8(Registry().FormatServerQualifiedName(kLegend, 0x0B, u"검객")), "[백호]검객");
    EXPECT_EQ(U8(Registry().FormatServerQualifiedName(kLegend, 0x0B, u"[청룡]검객")), "[백호]검객");
    EXPECT_EQ(U8(Registry().FormatServerQualifiedName(kLegend, 5, u"검객")), "검객");
}

// The profile pages, formatted from the built-in page table (its web host is
// "www.zelvo.invalid" unless a setting names another).
TEST(GameDescriptors, ProfilePages)
{
    const size_t boxes = portaltest::SystemBoxes().size();
    struct Case {
        const char* what;
        GameCode code;
        std::u16string id;
        bool own;
        const char* entry; // null: no page
        std::string url; // what the buffer holds afterwards
    };
    std::string longestPass;
    for (int i = 0; i < 73; ++i)
        longestPass += "%252520";
    const Case cases[] = {
        { "default", kFarm, u"농부", false, "farm_userinfo",
            "http://www.zelvo.invalid/game/farm/pop_neighbor.aspx?strNickName=농부" },
        { "default, own", kFarm, u"농부", true, "farm_userinfo",
            "http://www.zelvo.invalid/game/farm/pop_neighbor.aspx?strNickName=농부" },
        { "portal", kRZHomePortalGameCode, u"demo", false, "zelvo_userinfo",
            "http://www.zelvo.invalid/mypage/page/zvpop.aspx?url=member/profile&strZelvoName=demo&quil=1" },
        { "no page", 0x12207, u"x", false, nullptr, "untouched" },
        { "qualified, own", kRacing, u"[해오름]질주", true, "racing_userinfo",
            "http://www.zelvo.invalid/game/racing/pop_myprofile.aspx" },
        { "qualified", kRacing, u"[해오름]질주", false, "racing_friendinfo",
            "http://www.zelvo.invalid/game/racing/pop_friend.aspx?nServer=0&strNickName=질주" },
        { "qualified, no server", kRacing, u"질주", false, "racing_friendinfo", "untouched" },
        { "qualified, unknown server", kRacing, u"[달빛]질주", false, "racing_friendinfo", "untouched" },
        { "escaped", kLegend, u"[백호]a b", false, "legend_friendinfo",
            "http://www.zelvo.invalid/game/legend/pop_friend.aspx?nServer=11&strCharName=a%252520b" },
        { "escaped, Korean", kLegend, u"[청룡]검", false, "legend_friendinfo",
            "http://www.zelvo.invalid/game/legend/pop_friend.aspx?nServer=1&strCharName=%2525ea%2525b2%252580" },
        { "escaped, safe marks", kLegend, u"[청룡]Az09!'()*-./:_~", false, "legend_friendinfo",
            "http://www.zelvo.invalid/game/legend/pop_friend.aspx?nServer=1&strCharName=Az09!'()*-./:_~" },
        { "escaped, too long", kLegend, u"[청룡]" + std::u16string(86, u'검'), false, "legend_friendinfo",
            "untouched" }, // 258 bytes of UTF-8
        { "escaped, longest pass", kLegend, u"[청룡]" + std::u16string(73, u' '), false, "legend_friendinfo",
            "http://www.zelvo.invalid/game/legend/pop_friend.aspx?nServer=1&strCharName=" + longestPass },
        { "escaped, pass too long", kLegend, u"[청룡]" + std::u16string(74, u' '), false, "legend_friendinfo",
            "untouched" }, // the third pass would make 518 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char16_t buffer[CRZGameDescriptorRegistry::kProfileUrlCapacity] = u"untouched";
        const auto entry = Registry().BuildProfileUrl(c.code, buffer, c.id, c.own);
        EXPECT_EQ(entry ? U8(entry->id) : "<none>", c.entry ? c.entry : "<none>");
        EXPECT_EQ(U8(buffer), c.url);
    }
    // A long id is cut to the buffer.
    char16_t buffer[CRZGameDescriptorRegistry::kProfileUrlCapacity] = u"";
    Registry().BuildProfileUrl(kFarm, buffer, std::u16string(2000, u'n'), false);
    EXPECT_EQ(std::u16string_view(buffer).size(), CRZGameDescriptorRegistry::kProfileUrlCapacity - 1);
    EXPECT_EQ(portaltest::SystemBoxes().size(), boxes) << "every page the rows name is in the table";
}

TEST(GameDescriptors, RisenGameEventsRaiseTheirToasts)
{
    struct Case {
        GameCode code;
        uint32_t before;
        uint32_t after;
        std::vector<int> kinds;
    } const cases[] = {
        { kFarm, 0, 0x30, { 3, 4 } },
        { kFarm, 0x10, 0x30, { 4 } }, // only what rises
        { kFarm, 0x30, 0x30, {} },
        { kFarm, 0, 0x100, {} }, // not reported by the game
        { kRacing, 0, 0x300, { 3, 6 } },
        { 0x17010, 0, 0x400, { 10 } },
        { 0x17007, 0, 0xC00, { 9 } }, // the job change is not the game's: the grade speaks
        { 0x17007, 0x800, 0x800 | 0x100, { 3 } },
        { kRZHomePortalGameCode, 0, 0xFFFF, {} },
        { 0x19999, 0, 0xFFFF, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Registry().GetRisenEventToasts(c.code, c.before, c.after), c.kinds)
            << std::hex << c.code << " " << c.before << " " << c.after;
}

// A game's toast pictures are the shared images of the shipped skin that its descriptor
// names: its own toast picture, the portal's for a game without one, and the picture of
// its start, which the portal itself has not.
TEST(GameDescriptors, ToastPicturesAreTheSharedImagesTheDescriptorsName)
{
    constexpr uint32_t kRacing = 0x17005;
    const auto nameOf = [](CSkinCtrl* image) { return image ? U8(image->GetName()) : std::string("<none>"); };
    EXPECT_EQ(nameOf(GetGameToastImage(kRacing)), "img_toast_game_racing");
    EXPECT_EQ(nameOf(GetGameToastImage(0x19999)), "img_toast_game_zelvo") << "no descriptor: the portal's";
    EXPECT_EQ(nameOf(GetGameStartImage(kRacing)), "img_toast_start_racing");
    EXPECT_EQ(nameOf(GetGameStartImage(kRZHomePortalGameCode)), "<none>");
}

class SelectorGames : public portaltest::DemoAccount {
protected:
    void SetUpWorld(RZWorld& world) override
    {
        if (m_withTestCharacter)
            world.m_characters.push_back({ kRacingTest, 1, 0x7F, u"시험주행" });
    }
    bool m_withTestCharacter { false };
};

TEST_F(SelectorGames, TheRacingTestServerOnlyForItsCharacters)
{
    std::vector<CRZGameCodeRecord> games;
    Registry().GetSelectorGames(games);
    std::vector<GameCode> codes;
    for (const CRZGameCodeRecord& game : games)
        codes.push_back(game.m_gameCode);
    EXPECT_EQ(codes,
        (std::vector<GameCode> {
            kFarm, 0x17004, kRacing, 0x17007, 0x12207, 0x12009, 0x17010, 0x1220F, 0x1200C, 0x1700C, kLegend }));

    TearDown();
    m_withTestCharacter = true;
    SetUp();
    games.assign(1, CRZGameCodeRecord(kRZHomePortalGameCode));
    Registry().GetSelectorGames(games);
    ASSERT_EQ(games.size(), 13u) << "appended to what the vector held";
    EXPECT_EQ(games[0].m_gameCode, kRZHomePortalGameCode);
    EXPECT_EQ(games[4].m_gameCode, kRacingTest) << "fourth of the selector's";
}

} // namespace
