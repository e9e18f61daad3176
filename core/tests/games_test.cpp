// Games, servers, addresses, folders, files and the small utility requests of the
// stand-in core, called as the client frames them.
#include "core/portal_demo.h"
#include "core/tests/core_calls.h"
#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/base/paths.h"
#include "os/text/encoding.h"
#include "protocol/game_launch_requests.h"
#include "protocol/game_log.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/utility_requests.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One request framed as the client does, with a small offered buffer so that long replies
// come in the core's own block. The result word, or nothing when the export refused the call.
std::optional<uint32_t> Ask(CRZFunc& request)
{
    const zqcoretest::CallOutcome out = zqcoretest::Call(request, 256);
    if (out.answer != 1)
        return std::nullopt;
    EXPECT_TRUE(out.readBack);
    return request.GetResult();
}

// The platform host for the life of the object.
class PlatformSetting : public zqtest::ScopedEnv {
public:
    explicit PlatformSetting(const char* url)
        : zqtest::ScopedEnv("ZQ_PLATFORM_URL", url)
    {
    }
};

class GamesTest : public zqcoretest::CoreCallTest {
protected:
    void SetUp() override
    {
        CoreCallTest::SetUp();
        m_world = zqcore::GetWorld();
    }
    void LogIn()
    {
        CRZLoginAuthFunc auth(m_world.m_loginId.c_str(), m_world.m_password.c_str(), 0);
        ASSERT_TRUE(Ask(auth));
        ASSERT_EQ(auth.m_authResult, 0u);
        CRZLoginMessengerFunc messenger(0x7FFFFFFF);
        ASSERT_EQ(Ask(messenger), 1u);
    }
    void LogOut()
    {
        CRZLogoutMessengerFunc logout;
        ASSERT_EQ(Ask(logout), 1u);
    }

    zqtest::TempHome m_home;
    RZWorld m_world;
};

TEST_F(GamesTest, GameListsNamesAndServersComeFromTheWorld)
{
    CRZGetGameListFunc list;
    ASSERT_EQ(Ask(list), 1u);
    ASSERT_EQ(list.m_games.m_games.size(), m_world.m_games.size());
    const CRZGameInfoRecord& first = list.m_games.m_games[0];
    EXPECT_EQ(first.m_gameWord1, kRZHomePortalGameCode) << "the portal first, then the catalogue's listed games";
    EXPECT_EQ(std::u16string(first.m_gameText1), u"젤보");
    EXPECT_EQ(std::u16string(first.m_gameText2), u"젤보");

    // The friends' games are among the supported ones; a game marked unsupported is not.
    CRZGetSupportGameListFunc supported(0);
    ASSERT_EQ(Ask(supported), 1u);
    std::vector<uint32_t> codes;
    for (const CRZGameCodeRecord& g : supported.m_games)
        codes.push_back(g.m_gameCode);
    for (const RZWorldFriend& f : m_world.m_friends)
        if (f.m_gameCode) {
            EXPECT_NE(std::find(codes.begin(), codes.end(), f.m_gameCode), codes.end()) << f.m_gameCode;
        }
    EXPECT_EQ(std::find(codes.begin(), codes.end(), 0x17004u), codes.end());

    CRZGetGameServerListFunc servers(0x17001);
    ASSERT_EQ(Ask(servers), 1u);
    ASSERT_EQ(servers.m_servers.size(), 3u);
    EXPECT_EQ(servers.m_servers[2].m_serverCode, 3u);
    CRZGetGameServerListFunc none(0x19999);
    EXPECT_EQ(Ask(none), 0u);
    EXPECT_TRUE(none.m_servers.empty());

    struct NameCase {
        uint32_t code;
        uint32_t server; // 0: ask a game name
        int which; // 0 full, 1 short, 2 friend title
        uint32_t result;
        std::u16string name;
    };
    const NameCase cases[] = {
        { 0x17005, 0, 0, 1, u"별빛 레이싱" },
        { 0x17005, 0, 1, 1, u"레이싱" },
        { 0x1200B, 0, 2, 1, u"바람 친구" },
        { 0x19999, 0, 0, 0, u"" },
        { 0x1200B, 11, 0, 1, u"백호" },
        { 0x1200B, 2, 0, 0, u"" },
        { 0x19999, 1, 0, 0, u"" },
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.server);
        std::optional<uint32_t> result;
        std::u16string name;
        if (c.server) {
            CRZGetGameServerNameFunc r(c.code, c.server);
            result = Ask(r);
            name = r.m_name;
        } else if (c.which == 0) {
            CRZGetGameFullNameFunc r(c.code);
            result = Ask(r);
            name = r.m_name;
        } else if (c.which == 1) {
            CRZGetGameShortNameFunc r(c.code);
            result = Ask(r);
            name = r.m_name;
        } else {
            CRZGetGameFriendTitleFunc r(c.code);
            result = Ask(r);
            name = r.m_name;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(name, c.name);
    }
}

// Every argument of a URL request ends up inside one query value or is refused: none can
// add a parameter, a fragment, a path or another host.
TEST_F(GamesTest, UrlsAreComposedOnThePlatformHostWithArgumentsEncoded)
{
    PlatformSetting platform("http://127.0.0.1:8080/");
    struct UrlCase {
        const char* what;
        uint32_t kind;
        uint32_t key;
        std::u16string text;
        uint32_t portal;
        const char* url; // null: refused
    };
    const std::u16string longKorean(255, u'한');
    const UrlCase cases[] = {
        { "page id", kRZUrlById, 7, u"", kRZUrlCompletionPortal, "http://127.0.0.1:8080/page.aspx?id=7" },
        { "page text with parameters", kRZUrlById, 7, u"a&admin=1#x", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/page.aspx?id=7&t=a%26admin%3D1%23x" },
        { "page text with a path", kRZUrlById, 7, u"../../etc/passwd?q", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/page.aspx?id=7&t=..%2F..%2Fetc%2Fpasswd%3Fq" },
        { "page text in Korean with a line break", kRZUrlById, 1, u"한 글\r\nX: y", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/page.aspx?id=1&t=%ED%95%9C%20%EA%B8%80%0D%0AX%3A%20y" },
        { "too long once encoded", kRZUrlById, 1, longKorean, kRZUrlCompletionPortal, nullptr },
        { "game page", kRZUrlByGameCode, 0x1200B, u"", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/game/default.aspx?gc=73739" },
        { "unknown game", kRZUrlByGameCode, 0x19999, u"", kRZUrlCompletionPortal, nullptr },
        { "guild page", kRZUrlByGuildSerial, 0, u"", kRZUrlCompletionPortal, nullptr },
        { "portal path", kRZUrlByPage, 0, u"/news/view.aspx?id=3&p=2", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/news/view.aspx?id=3&p=2" },
        { "path without a slash", kRZUrlByPage, 0, u"news/list.aspx", kRZUrlCompletionPortal,
            "http://127.0.0.1:8080/news/list.aspx" },
        { "outside address", kRZUrlByPage, 0, u"HTTPS://example.com:8443/a b/한?x=1", kRZUrlCompletionPortal,
            "https://example.com:8443/a%20b/%ED%95%9C?x=1" },
        { "host-relative address", kRZUrlByPage, 0, u"//evil.example/x", kRZUrlCompletionPortal, nullptr },
        { "another scheme", kRZUrlByPage, 0, u"javascript:alert(1)", kRZUrlCompletionPortal, nullptr },
        { "file address", kRZUrlByPage, 0, u"file:///etc/passwd", kRZUrlCompletionPortal, nullptr },
        { "user part", kRZUrlByPage, 0, u"http://www.zelvo.invalid@evil.example/", kRZUrlCompletionPortal, nullptr },
        { "header split", kRZUrlByPage, 0, u"/a\r\nSet-Cookie: x", kRZUrlCompletionPortal, nullptr },
        { "backslash", kRZUrlByPage, 0, u"/a\\..\\b", kRZUrlCompletionPortal, nullptr },
        { "empty page", kRZUrlByPage, 0, u"", kRZUrlCompletionPortal, nullptr },
        { "other portal", kRZUrlById, 7, u"", 0x20000, nullptr },
        { "unknown kind", 9, 7, u"", kRZUrlCompletionPortal, nullptr },
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRZGetUrlExFunc r;
        r.m_kind = c.kind;
        r.m_id = c.key;
        r.m_gameCode = c.key;
        r.m_portalCode = c.portal;
        if (c.kind == kRZUrlByPage)
            RZCopyWide(r.m_pageUrl, c.text.c_str());
        else
            RZCopyWide(r.m_text, c.text.c_str());
        EXPECT_EQ(Ask(r), c.url ? 1u : 0u);
        EXPECT_EQ(os::Utf16ToUtf8(r.m_url), c.url ? c.url : "");
    }

    // The older request: a 32-bit guild key and a shorter page text, the same addresses.
    CRZGetUrlExFunc guild;
    guild.m_kind = kRZUrlByGuildSerial;
    guild.m_guildSerial = 0x100000002ull;
    ASSERT_EQ(Ask(guild), 1u);
    EXPECT_EQ(std::u16string(guild.m_url), u"http://127.0.0.1:8080/guild/home.aspx?gsn=4294967298");
    CRZGetUrlFunc older;
    older.m_kind = kRZUrlByPage;
    RZCopyWide(older.m_pageText, u"/guild/list.aspx");
    ASSERT_EQ(Ask(older), 1u);
    EXPECT_EQ(std::u16string(older.m_url), u"http://127.0.0.1:8080/guild/list.aspx");
}

TEST_F(GamesTest, FoldersAreTheUsersOwn)
{
    CRZGetPathFunc data(0);
    ASSERT_EQ(Ask(data), 1u);
    EXPECT_EQ(fs::path(os::Utf16ToUtf8(data.m_path)), os::UserFolderPath(os::UserFolder::Data));
    CRZGetPathFunc banners(CRZGetPathFunc::kBannerFolder);
    ASSERT_EQ(Ask(banners), 1u);
    const fs::path bannerFolder(os::Utf16ToUtf8(banners.m_path));
    EXPECT_EQ(bannerFolder, os::UserFolderPath(os::UserFolder::SharedData) / "Common");
    EXPECT_EQ(
        std::mismatch(m_home.Path().begin(), m_home.Path().end(), bannerFolder.begin()).first, m_home.Path().end())
        << "under ZQ_HOME";
    CRZGetPathFunc other(5);
    EXPECT_EQ(Ask(other), 0u);
    EXPECT_EQ(other.m_path[0], 0);
}

TEST_F(GamesTest, DownloadsServeTheWorldsFilesIntoTheUsersFoldersOnly)
{
    RZWorld world = m_world;
    world.m_downloads[u"http://ad.zelvo.invalid/a.png"] = { 0x89, 0x50, 0x4E, 0x47 };
    zqcore::SetWorld(world);
    const fs::path temp = os::EnsureUserFolder(os::UserFolder::Temp);
    ASSERT_FALSE(temp.empty());
    const fs::path outside = m_home.Path() / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside, temp / "link");
    auto download = [](const std::u16string& url, const fs::path& target) {
        CRZDownloadFileFunc r(url.c_str(), os::Utf8ToUtf16(target.string()).c_str());
        return Ask(r);
    };
    const std::u16string url = u"http://ad.zelvo.invalid/a.png";

    EXPECT_EQ(download(url, temp / "a.png"), 0u) << "not logged in";
    LogIn();
    EXPECT_EQ(download(url, temp / "a.png"), 1u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::ReadWholeFile(temp / "a.png", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 0x89, 0x50, 0x4E, 0x47 }));

    EXPECT_EQ(download(u"http://ad.zelvo.invalid/b.png", temp / "b.png"), 0u) << "no network";
    for (const fs::path& refused : { outside / "a.png", temp / ".." / "outside" / "a.png", temp / "link" / "a.png",
             fs::path("a.png"), temp / "missing" / "a.png", temp / "" })
        EXPECT_EQ(download(url, refused), 0u) << refused;
    EXPECT_TRUE(fs::is_empty(outside));

    CRZUploadFileFunc upload((temp / "a.png").u16string().c_str(), u"", u"", 0);
    EXPECT_EQ(Ask(upload), 0u);
}

TEST_F(GamesTest, SessionValuesAreKeptAndBounded)
{
    CRZGetSessionValueFunc fullScreen(u"FullScreenMode");
    ASSERT_EQ(Ask(fullScreen), 1u);
    EXPECT_EQ(std::u16string(fullScreen.m_value), u"0");
    CRZSetSessionValueFunc set(u"InviteKey", u"값 1", 0);
    ASSERT_EQ(Ask(set), 1u);
    CRZGetSessionValueFunc get(u"InviteKey");
    ASSERT_EQ(Ask(get), 1u);
    EXPECT_EQ(std::u16string(get.m_value), u"값 1");
    CRZGetSessionValueFunc missing(u"Nothing");
    EXPECT_EQ(Ask(missing), 0u);
    CRZSetSessionValueFunc empty(u"", u"x", 0);
    EXPECT_EQ(Ask(empty), 0u);

    size_t stored = 0;
    for (int i = 0; i < 100; ++i) {
        const std::u16string key = u"k" + os::Utf8ToUtf16(std::to_string(i));
        CRZSetSessionValueFunc more(key.c_str(), u"v", 0);
        stored += Ask(more) == 1u;
    }
    EXPECT_LT(stored, 100u);
    CRZSetSessionValueFunc existing(u"InviteKey", u"값 2", 0);
    EXPECT_EQ(Ask(existing), 1u) << "a known key still changes";
}

TEST_F(GamesTest, RestrictedWordsAreFoundAndReplaced)
{
    CRZRestrictedWordsFunc clean(CRZRestrictedWordsFunc::kCheck, 0, u"안녕하세요");
    ASSERT_EQ(Ask(clean), 1u);
    EXPECT_EQ(clean.m_answer, 0u);
    CRZRestrictedWordsFunc check(CRZRestrictedWordsFunc::kCheck, 0, u"너 BADWORD 바보");
    ASSERT_EQ(Ask(check), 1u);
    EXPECT_EQ(check.m_answer, 1u);
    CRZRestrictedWordsFunc replace(CRZRestrictedWordsFunc::kReplace, 0, u"바보야 BadWord 바보");
    ASSERT_EQ(Ask(replace), 1u);
    EXPECT_EQ(replace.m_answer, 1u);
    EXPECT_EQ(std::u16string(replace.m_text.Get()), u"**야 ******* **");
    CRZRestrictedWordsFunc unknownMode(7, 0, u"바보");
    EXPECT_EQ(Ask(unknownMode), 0u);
}

TEST_F(GamesTest, CharactersAreTheAccountsOwnAndChangeOnlyByTheirKey)
{
    CRZGetMyVirtualUserListFunc early(0);
    EXPECT_EQ(Ask(early), 0u);
    EXPECT_TRUE(early.m_virtualUsers.empty());
    LogIn();
    CRZGetMyVirtualUserListFunc all(0);
    ASSERT_EQ(Ask(all), 1u);
    // The portal identity under the account's name, then every game character.
    ASSERT_EQ(all.m_virtualUsers.size(), m_world.m_characters.size() + 1);
    EXPECT_EQ(all.m_virtualUsers[0].m_gameCode, kRZHomePortalGameCode);
    EXPECT_EQ(all.m_virtualUsers[0].m_characterKey, kRZPortalCharacterKey);
    EXPECT_EQ(std::u16string(all.m_virtualUsers[0].m_characterName), m_world.m_nickname);
    CRZGetMyVirtualUserListFunc legend(0x1200B);
    ASSERT_EQ(Ask(legend), 1u);
    ASSERT_EQ(legend.m_virtualUsers.size(), 2u);
    EXPECT_EQ(legend.m_virtualUsers[1].m_gameCode, 0x1200Bu);
    EXPECT_EQ(legend.m_virtualUsers[1].m_characterKey, 2u);
    EXPECT_EQ(std::u16string(legend.m_virtualUsers[1].m_characterName), u"백호궁수");
    EXPECT_EQ(std::u16string(legend.m_virtualUsers[1].m_characterText1), u"백호");

    CRZCharacterLoginFunc known(u"청룡검객", 0, 1);
    EXPECT_EQ(Ask(known), 1u);
    CRZCharacterLoginFunc stranger(u"남의캐릭터", 0, 1);
    EXPECT_EQ(Ask(stranger), 0u);

    // The key: game code low, character number high.
    const uint64_t key = (uint64_t { 2 } << 32) | 0x1200B;
    CRZCharacterChangeName64Func taken(u"청룡검객", key, 1);
    EXPECT_EQ(Ask(taken), 0u) << "another character of the game has the name";
    CRZCharacterChangeNameFunc rename(0x1200B, 2, u"새궁수", 1);
    EXPECT_EQ(Ask(rename), 1u);
    CRZCharacterLogin64Func renamed(u"새궁수", key, 1);
    EXPECT_EQ(Ask(renamed), 1u);
    CRZCharacterRemove64Func staleName(u"백호궁수", key, 1);
    EXPECT_EQ(Ask(staleName), 0u);
    CRZCharacterRemoveFunc wrongKey(0x1200B, 9, u"새궁수", 1);
    EXPECT_EQ(Ask(wrongKey), 0u);
    CRZCharacterRemove64Func remove(u"새궁수", key, 1);
    EXPECT_EQ(Ask(remove), 1u);
    CRZGetMyVirtualUserListFunc after(0x1200B);
    ASSERT_EQ(Ask(after), 1u);
    EXPECT_EQ(after.m_virtualUsers.size(), 1u);
}

TEST_F(GamesTest, GameLogHasASessionOnlyWhileOpen)
{
    CRZGameLogInitializeFunc offline(u"a", u"b", u"c");
    EXPECT_EQ(Ask(offline), 0u);
    LogIn();
    CRZGameLogGetSessionIDFunc closed;
    EXPECT_EQ(Ask(closed), 0u);
    CRZGameLogWriteStageLogFunc early(1, u"stage");
    EXPECT_EQ(Ask(early), 0u);

    CRZGameLogInitializeFunc open(u"a", u"b", u"c");
    ASSERT_EQ(Ask(open), 1u);
    CRZGameLogGetSessionIDFunc first;
    ASSERT_EQ(Ask(first), 1u);
    EXPECT_NE(first.m_sessionId[0], 0);
    CRZGameLogWriteErrorLogFunc error(5, u"오류");
    EXPECT_EQ(Ask(error), 1u);
    CRZGameLogFinalizeFunc finish;
    EXPECT_EQ(Ask(finish), 1u);
    CRZGameLogFinalizeFunc again;
    EXPECT_EQ(Ask(again), 0u);

    CRZGameLogInitializeFunc reopen(u"a", u"b", u"c");
    ASSERT_EQ(Ask(reopen), 1u);
    CRZGameLogGetSessionIDFunc second;
    ASSERT_EQ(Ask(second), 1u);
    EXPECT_NE(std::u16string(second.m_sessionId), std::u16string(first.m_sessionId));
    LogOut();
    CRZGameLogGetSessionIDFunc gone;
    EXPECT_EQ(Ask(gone), 0u) << "logging out closes the log";
}

TEST_F(GamesTest, ConnectionAndServerSettingsAreKept)
{
    CRZGetConnConfigFunc get;
    ASSERT_EQ(Ask(get), 1u);
    EXPECT_EQ(std::u16string(get.m_config.m_host1), m_world.m_connConfig.m_host1);
    EXPECT_EQ(get.m_config.m_port3, m_world.m_connConfig.m_port3);
    CRZSetConnConfigFunc set(CRZConnConfigRecord(RZConnConfig { u"a.test", 1, u"b.test", 2, 0, u"c.test", 3 }));
    ASSERT_EQ(Ask(set), 1u);
    CRZGetConnConfigFunc changed;
    ASSERT_EQ(Ask(changed), 1u);
    EXPECT_EQ(std::u16string(changed.m_config.m_host3.Get()), u"c.test");
    EXPECT_EQ(changed.m_config.m_connectionFlag, 0u);

    CRZGetServerInfoFunc relays(2, 0);
    ASSERT_EQ(Ask(relays), 1u);
    ASSERT_EQ(relays.m_servers.size(), 1u);
    EXPECT_EQ(relays.m_servers[0].GetPort(), 36456);
    std::vector<CRZServerAddress> many(65, CRZServerAddress(0, 1, u"x.test", 1));
    CRZSetServerInfoFunc tooMany(many);
    EXPECT_EQ(Ask(tooMany), 0u);
    many.resize(2);
    CRZSetServerInfoFunc two(many);
    ASSERT_EQ(Ask(two), 1u);
    CRZGetServerInfoFunc all(0, 0);
    ASSERT_EQ(Ask(all), 1u);
    EXPECT_EQ(all.m_servers.size(), 2u);
}

TEST_F(GamesTest, LaunchesStatisticsAndPassportsAreOnlyAnswered)
{
    CRZExecuteQRTLauncherFunc known(0x1200B, 1, u"-server:1", 0, u"", 0);
    EXPECT_EQ(Ask(known), 1u);
    CRZExecuteLauncherFunc unknown(0x19999, 2, u"x", 0);
    EXPECT_EQ(Ask(unknown), 0u);
    CRZIsQRTInstalledFunc installed;
    ASSERT_EQ(Ask(installed), 1u);
    EXPECT_EQ(installed.m_installed, 1u);
    RZWorld world = m_world;
    world.m_gameManagerInstalled = false;
    zqcore::SetWorld(world);
    CRZIsQRTInstalledFunc notInstalled;
    ASSERT_EQ(Ask(notInstalled), 1u);
    EXPECT_EQ(notInstalled.m_installed, 0u);

    CRZSetStatInfoFunc offlineStatistic(1, 0x10002, 0x10002, 5, 0);
    EXPECT_EQ(Ask(offlineStatistic), 0u);
    LogIn();
    CRZSetStatInfoFunc statistic(1, 0x10002, 0x10002, 5, 0);
    EXPECT_EQ(Ask(statistic), 1u);

    CRZIsGuestIDPassportFunc guest(u"guest:1234");
    EXPECT_EQ(Ask(guest), 1u);
    CRZIsGuestIDPassportFunc member(u"member:1234");
    EXPECT_EQ(Ask(member), 0u);
}

// A game the messenger started ends a while later: the messenger windows hear of it as
// the notice that undoes minimise-all, with the game's code; a refused start has no end.
TEST_F(GamesTest, AStartedGameEndsWithTheNoticeThatBringsTheWindowsBack)
{
    os::VirtualClock clock;
    Register();
    LogIn();
    m_recorder.Pump();
    m_recorder.events.clear();
    CRZExecuteQRTLauncherFunc legend(0x1200B, 1, u"", 0, u"", 0);
    ASSERT_EQ(Ask(legend), 1u);
    CRZExecuteLauncherFunc unknown(0x19999, 2, u"x", 0);
    ASSERT_EQ(Ask(unknown), 0u);
    clock.Advance(zqcore::kRZDemoGameLengthMs - 1);
    m_recorder.Pump();
    EXPECT_TRUE(m_recorder.Of<CRZNotifyEvent>().empty()) << "the game still runs";
    clock.Advance(1);
    m_recorder.Pump();
    const auto ended = m_recorder.Of<CRZNotifyEvent>();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->m_notifyKind, 2u);
    EXPECT_EQ(ended[0]->m_notifyCode, 0x1200Bu);
}

// The stand-in starts nothing: an accepted start is appended to the launch log when one
// is named, with its argument; a refused one is not.
TEST_F(GamesTest, AcceptedStartsGoToTheLaunchLog)
{
    const fs::path log = m_home.Path() / "launches.txt";
    SetEnvForTest(kRZLaunchLogSetting, log.string());
    CRZExecuteQRTLauncherFunc legend(0x1200B, 1, u"+server_name 청룡", 0, u"", 0);
    EXPECT_EQ(Ask(legend), 1u);
    CRZExecuteLauncherFunc unknown(0x19999, 2, u"x", 0);
    EXPECT_EQ(Ask(unknown), 0u);
    CRZExecuteLauncherFunc farm(0x12101, 2, u"-invite 42", 0);
    EXPECT_EQ(Ask(farm), 1u);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> { "1200B +server_name 청룡", "12101 -invite 42" }));
}

TEST(GamesWorld, FileStatementsBuildGamesAndRefuseWhatCannotBeCarried)
{
    const std::string head = "account demo 1 데모\npassword pw\n";
    RZWorld world;
    std::string error;
    ASSERT_TRUE(ParseRZWorld(head
            + "game 0x10009 1 짧은 | 긴 이름 | 친구\n"
              "server 0x10009 4 서버넷\n"
              "character 0x10009 1 4 캐릭\n"
              "sessionvalue FullScreenMode 1\n"
              "restricted nope\n"
              "serverinfo 1 m.test 10\n"
              "connconfig a.test 1 b.test 2 1 c.test 3\n"
              "gamemanager 0\n"
              "download http://x.test/a 0aFF\n",
        world, error))
        << error;
    ASSERT_EQ(world.m_games.size(), 1u);
    EXPECT_EQ(world.m_games[0].m_fullName, u"긴 이름");
    EXPECT_EQ(world.m_games[0].m_servers.at(0).m_name, u"서버넷");
    EXPECT_EQ(world.m_characters.at(0).m_name, u"캐릭");
    EXPECT_EQ(world.m_sessionValues.at(u"FullScreenMode"), u"1");
    EXPECT_FALSE(world.m_gameManagerInstalled);
    EXPECT_EQ(world.m_downloads.at(u"http://x.test/a"), (std::vector<uint8_t> { 0x0A, 0xFF }));

    const std::vector<std::string> refused = {
        "server 0x10009 4 before its game\n",
        "character 0x10009 1 4 before its game\n",
        "game 0x10009 1 only one name\n",
        "game 0x10009 1 a | b | c\ngame 0x10009 1 a | b | c\n",
        "game 0x10009 1 a | b | c\ncharacter 0x10009 1 4 " + std::string(32, 'x') + "\n",
        "download http://x.test/a 0g\n",
        "gamemanager 2\n",
    };
    for (const std::string& bad : refused) {
        EXPECT_FALSE(ParseRZWorld(head + bad, world, error)) << bad;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}

} // namespace
