#include "core/world.h"

#include "os/text/encoding.h"
#include "protocol/game_catalogue.h"

#include <cstdlib>

namespace {

// The demo account's password unless kRZWorldPasswordSetting names another.
constexpr const char16_t* kDemoPasswordDefault = u"zelvo1234";

// Games of the catalogue that the friends and the account play.
constexpr uint32_t kRacing = 0x17005;
constexpr uint32_t kTower = 0x17007;
constexpr uint32_t kSilver = 0x17010;
// The one listed game the messenger does not support (no notes or invitations there).
constexpr uint32_t kUnsupported = 0x17004;
// Clan guilds carry this launcher code in their serial whatever game they play; a farm
// guild carries the farm's.
constexpr uint32_t kFarmLauncher = 0x10000001;

// The portal and every listed game of the home region, as the catalogue names them.
std::vector<RZWorld::Game> CatalogueGames()
{
    std::vector<RZWorld::Game> games;
    for (const RZCatalogueRow& row : GetRZGameCatalogue()) {
        if (row.code != kRZHomePortalGameCode && !(row.listed && GetGameRegion(row.code) == kRZHomeRegion))
            continue;
        RZWorld::Game game { row.code, row.code != kUnsupported, row.shortTitle, row.title,
            std::u16string(row.shortTitle) + u" 친구", {} };
        for (auto& [code, name] : GetRZCatalogueServers(row))
            game.m_servers.push_back({ static_cast<uint32_t>(code), std::move(name) });
        games.push_back(std::move(game));
    }
    return games;
}

} // namespace

RZWorld MakeDemoRZWorld()
{
    RZWorld world;
    world.m_loginId = u"demo";
    const char* password = std::getenv(kRZWorldPasswordSetting);
    world.m_password = password && *password ? os::Utf8ToUtf16(password) : kDemoPasswordDefault;
    if (const char* ticket = std::getenv(kRZWorldTicketSetting); ticket && *ticket)
        world.m_ticket = os::Utf8ToUtf16(ticket);
    world.m_statistics = true;
    world.m_serial = 100001;
    world.m_nickname = u"데모";
    world.m_profileText = u"반갑습니다";
    world.m_status = 10;
    // Younger than some games allow: the tower asks for 19 years (the platform's game
    // information says so), and the age check refuses it.
    world.m_age = 17;
    world.m_config = { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 3, 0 } };
    world.m_categories = { { 1, u"친구" }, { 2, u"게임 친구" } };
    world.m_friends = {
        { u"haneul", 100002, u"하늘", 1, 10, 0 },
        { u"minsu", 100003, u"민수", 1, 12, 0 },
        { u"jiwoo", 100004, u"지우", 2, 10, kRacing },
        { u"seoyeon", 100005, u"서연", 2, 11, kRZLegendGameCode },
        { u"dohyun", 100006, u"도현", 1, 13, 0 },
    };
    // The friends of the account's characters: the farmer's, in no group, and the legend's
    // swordsman's, two of them in a group and two in the game now.
    constexpr uint32_t kLegendGroup = 101;
    world.m_categories.push_back({ kLegendGroup, u"길드 동료", kRZLegendGameCode, 1 });
    const auto gameFriend = [&world](const char16_t* loginId, uint64_t serial, const char16_t* name, uint32_t category,
                                uint32_t status, uint32_t playing, uint32_t game, uint32_t character) {
        world.m_friends.push_back({ loginId, serial, name, category, status, playing, game, 1, character });
    };
    gameFriend(u"sunny", 100011, u"햇살농부", 0, 10, 0, kRZFarmGameCode, 3);
    gameFriend(u"harvest", 100012, u"풍년이", 0, 13, 0, kRZFarmGameCode, 1);
    gameFriend(u"cheolsu", 100013, u"바람검사", kLegendGroup, 10, kRZLegendGameCode, kRZLegendGameCode, 7);
    gameFriend(u"younghee", 100014, u"달빛도사", kLegendGroup, 13, 0, kRZLegendGameCode, 2);
    gameFriend(u"gildong", 100015, u"구름전사", 0, 10, kRZLegendGameCode, kRZLegendGameCode, 5);
    gameFriend(u"mirae", 100016, u"새벽궁수", 0, 12, 0, kRZLegendGameCode, 4);

    // Sessions: files and chats.

    // Chat rooms, channels and guilds.
    {
        // Portal guilds carry no launcher code; the clan and the farm guild carry theirs.
        constexpr uint64_t kPortal = uint64_t { kRZNoLauncherCode } << 32;
        constexpr uint64_t kClan = uint64_t { kRZClanLauncherCode } << 32;
        constexpr uint64_t kFarmGuild = uint64_t { kFarmLauncher } << 32;
        auto friendMember = [&world](const char16_t* loginId) {
            for (const RZWorldFriend& f : world.m_friends)
                if (f.m_loginId == loginId)
                    return RZWorld::GuildMember { f.m_loginId, f.m_serial, f.m_nickname, f.m_status, f.m_gameCode };
            return RZWorld::GuildMember {};
        };
        world.m_guilds = {
            { kPortal | 0x1001, kRZHomePortalGameCode, 1, u"zelvoexp", u"젤보 탐험대",
                { friendMember(u"haneul"), friendMember(u"minsu"), friendMember(u"dohyun"),
                    { u"byeol", 200001, u"별빛", 10, kRacing }, { u"taeyang", 200002, u"태양", 13, 0 } } },
            { kPortal | 0x1002, kRZHomePortalGameCode, 2, u"weekend", u"주말 낚시회",
                { friendMember(u"jiwoo"), { u"bada", 200003, u"바다", 10, 0 } } },
            { kClan | 0x3003, kRZLegendGameCode, 1, u"bluewolf", u"푸른 늑대",
                { friendMember(u"seoyeon"), { u"nuri", 200004, u"누리", 10, kRZLegendGameCode } } },
            // The guild whose chat room the guild tab opens (the farm has guild chat).
            { kFarmGuild | 0x4004, kRZFarmGameCode, 3, u"sprout", u"새싹 농부회",
                { friendMember(u"haneul"), { u"bori", 200005, u"보리", 10, kRZFarmGameCode },
                    { u"kongi", 200006, u"콩이", 13, 0 } } },
        };
    }

    // Notes and rejected users.
    world.m_users = {
        { u"yuna", 100007, 10, u"유나" },
        { u"junho", 100008, 13, u"준호" },
        { u"sora", 100009, 12, u"소라" },
    };
    // Sent in December 2025 (UTC).
    constexpr int64_t kDecember2025 = 1'764'547'200'000;
    constexpr int64_t kDay = 86'400'000, kHour = 3'600'000, kMinute = 60'000;
    world.m_notes = {
        { 1, false, true, false, 1, kDecember2025 + 19 * kDay + 10 * kHour + 30 * kMinute, 0, { u"haneul" },
            u"지난번 게임 정말 재미있었어! 다음에 또 같이 하자." },
        { 2, true, true, false, 1, kDecember2025 + 21 * kDay + 3 * kHour + 12 * kMinute, 0, { u"minsu" },
            u"민수야, 빌려준 아이템 잘 쓰고 있어. 고마워!" },
        { 3, false, false, false, 1, kDecember2025 + 26 * kDay + 12 * kHour + 5 * kMinute, 0, { u"jiwoo" },
            u"주말에 길드 모임 있어요. 시간 되면 들어와요~" },
        { 4, false, false, false, 1, kDecember2025 + 28 * kDay + 8 * kHour + 47 * kMinute, 0, { u"dohyun" },
            u"내일 오후에 접속할게. 그때 같이 퀘스트 하자." },
        { 5, false, true, true, 1, kDecember2025 + 30 * kDay + 14 * kHour + 59 * kMinute, 0, { u"seoyeon" },
            u"새해 복 많이 받아! 올해도 잘 부탁해." },
        { 6, true, true, true, 1, kDecember2025 + 30 * kDay + 15 * kHour + 2 * kMinute, 0, { u"haneul", u"jiwoo" },
            u"다들 새해 복 많이 받으세요!" },
    };
    world.m_rejectedUsers = { { kRZHomePortalGameCode, 0, u"", u"광고봇", u"광고 쪽지" } };

    // Games, servers and addresses.
    // The catalogue's games; the account has characters in a few of them.
    world.m_games = CatalogueGames();
    world.m_characters = {
        { kRZFarmGameCode, 1, 0, u"구름농부" },
        { kRacing, 1, 0, u"별빛질주" },
        { kRZLegendGameCode, 1, 1, u"청룡검객" },
        { kRZLegendGameCode, 2, 0x0B, u"백호궁수" },
        { kTower, 1, 0, u"탑오르미" },
        { kSilver, 1, 1, u"은빛마법사" },
    };
    world.m_sessionValues = { { u"FullScreenMode", u"0" } };
    world.m_restrictedWords = { u"바보", u"멍청이", u"badword" };
    // The home edition's server names and ports.
    world.m_serverInfo = {
        { 16, u"login01.zelvo.invalid", 47611 },
        { 1, u"msg01.zelvo.invalid", 36567 },
        { 1, u"msg02.zelvo.invalid", 36567 },
        { 2, u"relay01.zelvo.invalid", 36456 },
        { 3, u"relay01.zelvo.invalid", 36210 },
    };
    world.m_connConfig
        = { u"msg01.zelvo.invalid", 36567, u"msg02.zelvo.invalid", 36567, 1, u"relay01.zelvo.invalid", 36456 };

    return world;
}
