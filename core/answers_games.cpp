// Games: the game list, names and servers, the launch requests, the values kept for a
// game's start, the account's game characters and the game log, answered from the world.
#include "core/locked_answer.h"
#include "core/portal_demo.h"
#include "core/stand_in.h"
#include "os/text/encoding.h"
#include "protocol/game_launch_requests.h"
#include "protocol/game_log.h"
#include "protocol/login_requests.h"
#include "stream/value_types.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zqcore {

namespace {

// A game stops taking new session values at this many keys, so that a caller cannot grow
// the world without bound.
constexpr size_t kSessionValueLimit = 64;
// Lines of one game log kept; older ones go first.
constexpr size_t kGameLogLineLimit = 256;

const RZWorld::Game* FindGame(const RZWorld& world, uint32_t code)
{
    for (const RZWorld::Game& game : world.m_games)
        if (game.m_code == code)
            return &game;
    return nullptr;
}

// A character key travels as 64 bits: the game code in the low half, the character's
// number in the high half, as the game-session words that name a character.
uint64_t CharacterKey(const RZWorld::Character& c)
{
    return RZMake64(c.m_number, c.m_gameCode);
}

// The key of a character request: the 32-bit forms carry its halves, the others all 64 bits.
uint64_t KeyOf(const CRZCharacterKeyFunc& r)
{
    return RZMake64(r.m_keyHigh, r.m_keyLow);
}
uint64_t KeyOf(const CRZCharacter64Func& r)
{
    return r.m_key;
}
uint64_t KeyOf(const CRZCharacterSync64Func& r)
{
    return r.m_key;
}

CRZVirtualUserRecord CharacterRecord(const RZWorld& world, const RZWorld::Character& c)
{
    CRZVirtualUserRecord record;
    record.m_gameCode = c.m_gameCode;
    record.m_characterKey = c.m_number;
    RZCopyWide(record.m_characterName, c.m_name.c_str());
    if (const RZWorld::Game* game = FindGame(world, c.m_gameCode))
        for (const RZWorld::GameServer& server : game->m_servers)
            if (server.m_code == c.m_serverCode)
                RZCopyWide(record.m_characterText1, server.m_name.c_str());
    record.m_serverCode = c.m_serverCode;
    return record;
}

} // namespace

class RZGameAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddLaunchAnswers(table);
        AddInformationAnswers(table);
        AddCharacterAnswers(table);
        AddGameLogAnswers(table);
    }

    void Reset() override { m_log = GameLog {}; }

    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        m_log = GameLog {};
    }

private:
    struct GameLog {
        bool open { false };
        std::u16string sessionId;
        std::vector<std::u16string> lines;
    };

    template <class Request, class Handler> void Add(RZAnswerTable& table, Handler handler)
    {
        AddLockedAnswer<Request>(table, m_core, this, handler);
    }

    // The stand-in never starts a program: every launch request is only recorded (as every
    // request is) and answered as accepted when it names something the world knows.
    void AddLaunchAnswers(RZAnswerTable& table)
    {
        for (uint32_t code : { CRZExecutePatcherFunc::kCode, CRZExecuteCommonFunc::kCode,
                 CRZExecuteQRTPatcherFunc::kCode, CRZExecuteQRTInstallerFunc::kCode, CRZOpenGameSummaryFunc::kCode })
            table.Add(code, [](CRZFunc&) { return true; });
        Add<CRZExecuteLauncherFunc>(table, &RZGameAnswers::Launch<CRZExecuteLauncherFunc>);
        Add<CRZExecuteQRTLauncherFunc>(table, &RZGameAnswers::Launch<CRZExecuteQRTLauncherFunc>);
        Add<CRZIsQRTInstalledFunc>(table, &RZGameAnswers::IsQRTInstalled);
        Add<CRZSetSessionValueFunc>(table, &RZGameAnswers::SetSessionValue);
        Add<CRZGetSessionValueFunc>(table, &RZGameAnswers::GetSessionValue);
    }

    void AddInformationAnswers(RZAnswerTable& table)
    {
        Add<CRZGetGameListFunc>(table, &RZGameAnswers::GetGameList);
        Add<CRZGetSupportGameListFunc>(table, &RZGameAnswers::GetSupportGameList);
        Add<CRZGetGameServerListFunc>(table, &RZGameAnswers::GetGameServerList);
        Add<CRZGetGameFullNameFunc>(table, &RZGameAnswers::GameName<&RZWorld::Game::m_fullName>);
        Add<CRZGetGameShortNameFunc>(table, &RZGameAnswers::GameName<&RZWorld::Game::m_shortName>);
        Add<CRZGetGameFriendTitleFunc>(table, &RZGameAnswers::GameName<&RZWorld::Game::m_friendTitle>);
        Add<CRZGetGameServerNameFunc>(table, &RZGameAnswers::GetGameServerName);
    }

    void AddCharacterAnswers(RZAnswerTable& table)
    {
        Add<CRZGetMyVirtualUserListFunc>(table, &RZGameAnswers::GetMyCharacters);
        Add<CRZCharacterLoginFunc>(table, &RZGameAnswers::CharacterByName<CRZCharacterLoginFunc>);
        Add<CRZCharacterLogoutFunc>(table, &RZGameAnswers::CharacterByName<CRZCharacterLogoutFunc>);
        Add<CRZCharacterSyncFunc>(table, &RZGameAnswers::CharacterByName<CRZCharacterSyncFunc>);
        Add<CRZCharacterLogin64Func>(table, &RZGameAnswers::CharacterByKey<CRZCharacterLogin64Func>);
        Add<CRZCharacterLogout64Func>(table, &RZGameAnswers::CharacterByKey<CRZCharacterLogout64Func>);
        Add<CRZCharacterSync64Func>(table, &RZGameAnswers::CharacterByKey<CRZCharacterSync64Func>);
        Add<CRZCharacterRemoveFunc>(table, &RZGameAnswers::RemoveCharacter<CRZCharacterRemoveFunc>);
        Add<CRZCharacterRemove64Func>(table, &RZGameAnswers::RemoveCharacter<CRZCharacterRemove64Func>);
        Add<CRZCharacterChangeNameFunc>(table, &RZGameAnswers::RenameCharacter<CRZCharacterChangeNameFunc>);
        Add<CRZCharacterChangeName64Func>(table, &RZGameAnswers::RenameCharacter<CRZCharacterChangeName64Func>);
    }

    void AddGameLogAnswers(RZAnswerTable& table)
    {
        Add<CRZGameLogInitializeFunc>(table, &RZGameAnswers::OpenGameLog);
        Add<CRZGameLogFinalizeFunc>(table, &RZGameAnswers::CloseGameLog);
        Add<CRZGameLogWriteStageLogFunc>(table, &RZGameAnswers::WriteGameLogLine<CRZGameLogWriteStageLogFunc>);
        Add<CRZGameLogWriteErrorLogFunc>(table, &RZGameAnswers::WriteGameLogLine<CRZGameLogWriteErrorLogFunc>);
        Add<CRZGameLogGetSessionIDFunc>(table, &RZGameAnswers::GetGameLogSessionId);
        Add<CRZTessikWritePlayLogFunc>(table, &RZGameAnswers::WritePlayLog);
    }

    // Launching: accepted for a game of the world, never run; an accepted start goes to the
    // launch log when one is named, and the "game" ends a while later.
    template <class Request> bool Launch(Request& r)
    {
        r.m_result = FindGame(m_core.World(), r.m_gameCode) ? 1 : 0;
        if (r.m_result) {
            LogLaunch(r.m_gameCode, WideText(r.m_argument, std::size(r.m_argument)));
            EndGameLater(m_core, r.m_gameCode);
        }
        return true;
    }

    static void LogLaunch(uint32_t gameCode, const std::u16string& argument)
    {
        const char* path = std::getenv(kRZLaunchLogSetting);
        if (!path || !*path)
            return;
        if (FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "%X %s\n", gameCode, os::Utf16ToUtf8(argument).c_str());
            std::fclose(log);
        }
    }

    bool IsQRTInstalled(CRZIsQRTInstalledFunc& r)
    {
        r.m_installed = m_core.World().m_gameManagerInstalled ? 1 : 0;
        return true;
    }

    bool SetSessionValue(CRZSetSessionValueFunc& r)
    {
        const std::u16string key = WideText(r.m_key, std::size(r.m_key));
        auto& values = m_core.World().m_sessionValues;
        if (key.empty() || (!values.count(key) && values.size() >= kSessionValueLimit)) {
            r.m_result = 0;
            return true;
        }
        values[key] = WideText(r.m_value, std::size(r.m_value));
        return true;
    }

    bool GetSessionValue(CRZGetSessionValueFunc& r)
    {
        const auto& values = m_core.World().m_sessionValues;
        auto it = values.find(WideText(r.m_key, std::size(r.m_key)));
        if (it == values.end())
            r.m_result = 0;
        else
            RZCopyWide(r.m_value, it->second.c_str());
        return true;
    }

    // Game information: what the world lists; an unknown game answers a failure result.
    bool GetGameList(CRZGetGameListFunc& r)
    {
        r.m_games.m_games.clear();
        for (const RZWorld::Game& game : m_core.World().m_games) {
            // Word 1 the code, word 2 whether it is supported, the three names as texts 1
            // to 3, word 3 the number of servers.
            CRZGameInfoRecord info;
            info.m_gameWord1 = game.m_code;
            info.m_gameWord2 = game.m_supported ? 1 : 0;
            RZCopyWide(info.m_gameText1, game.m_shortName.c_str());
            RZCopyWide(info.m_gameText2, game.m_fullName.c_str());
            RZCopyWide(info.m_gameText3, game.m_friendTitle.c_str());
            info.m_gameWord3 = static_cast<uint32_t>(game.m_servers.size());
            r.m_games.m_games.push_back(info);
        }
        return true;
    }

    bool GetSupportGameList(CRZGetSupportGameListFunc& r)
    {
        r.m_games.clear();
        for (const RZWorld::Game& game : m_core.World().m_games)
            if (game.m_supported)
                r.m_games.emplace_back(game.m_code);
        return true;
    }

    bool GetGameServerList(CRZGetGameServerListFunc& r)
    {
        r.m_servers.clear();
        const RZWorld::Game* game = FindGame(m_core.World(), r.m_gameCode);
        if (!game) {
            r.m_result = 0;
            return true;
        }
        for (const RZWorld::GameServer& server : game->m_servers)
            r.m_servers.emplace_back(server.m_code);
        return true;
    }

    template <std::u16string RZWorld::Game::*Name> bool GameName(CRZGameNameFunc& r)
    {
        const RZWorld::Game* game = FindGame(m_core.World(), r.m_gameCode);
        if (!game || (game->*Name).empty())
            r.m_result = 0;
        else
            RZCopyWide(r.m_name, (game->*Name).c_str());
        return true;
    }

    bool GetGameServerName(CRZGetGameServerNameFunc& r)
    {
        r.m_result = 0;
        if (const RZWorld::Game* game = FindGame(m_core.World(), r.m_gameCode))
            for (const RZWorld::GameServer& server : game->m_servers)
                if (server.m_code == r.m_serverCode) {
                    RZCopyWide(r.m_name, server.m_name.c_str());
                    r.m_result = 1;
                }
        return true;
    }

    // Characters: only the account's own, and only while it is logged in.
    bool GetMyCharacters(CRZGetMyVirtualUserListFunc& r)
    {
        r.m_virtualUsers.clear();
        if (!m_core.Authenticated()) {
            r.m_result = 0;
            return true;
        }
        const RZWorld& world = m_core.World();
        // The account's portal identity comes first: the messenger's own list belongs to it.
        if (r.m_gameCode == 0 || r.m_gameCode == kRZHomePortalGameCode) {
            const RZWorld::Character portal { kRZHomePortalGameCode, kRZPortalCharacterKey, 0, world.m_nickname };
            r.m_virtualUsers.push_back(CharacterRecord(world, portal));
        }
        for (const RZWorld::Character& c : world.m_characters)
            if (r.m_gameCode == 0 || c.m_gameCode == r.m_gameCode)
                r.m_virtualUsers.push_back(CharacterRecord(world, c));
        return true;
    }

    RZWorld::Character* FindCharacter(uint64_t key)
    {
        if (!m_core.MessengerOnline())
            return nullptr;
        for (RZWorld::Character& c : m_core.World().m_characters)
            if (CharacterKey(c) == key)
                return &c;
        return nullptr;
    }

    // A character's login, logout or synchronisation by name alone: accepted for a name of
    // the account's own characters.
    template <class Request> bool CharacterByName(Request& r)
    {
        const std::u16string name = WideText(r.m_name, std::size(r.m_name));
        const auto& characters = m_core.World().m_characters;
        r.m_result = m_core.MessengerOnline() && !name.empty()
                && std::any_of(
                    characters.begin(), characters.end(), [&](const RZWorld::Character& c) { return c.m_name == name; })
            ? 1
            : 0;
        return true;
    }

    template <class Request> bool CharacterByKey(Request& r)
    {
        const RZWorld::Character* c = FindCharacter(KeyOf(r));
        r.m_result = c && c->m_name == WideText(r.m_name, std::size(r.m_name)) ? 1 : 0;
        return true;
    }

    // Removal needs the key and the name to agree, so that a stale name removes nothing.
    template <class Request> bool RemoveCharacter(Request& r)
    {
        const RZWorld::Character* c = FindCharacter(KeyOf(r));
        r.m_result = 0;
        if (!c || c->m_name != WideText(r.m_name, std::size(r.m_name)))
            return true;
        auto& characters = m_core.World().m_characters;
        characters.erase(characters.begin() + (c - characters.data()));
        r.m_result = 1;
        return true;
    }

    // A new name: not empty and not another character's of the same game.
    template <class Request> bool RenameCharacter(Request& r)
    {
        RZWorld::Character* c = FindCharacter(KeyOf(r));
        const std::u16string newName = WideText(r.m_name, std::size(r.m_name));
        r.m_result = 0;
        if (!c || newName.empty())
            return true;
        for (const RZWorld::Character& other : m_core.World().m_characters)
            if (&other != c && other.m_gameCode == c->m_gameCode && other.m_name == newName)
                return true;
        c->m_name = newName;
        r.m_result = 1;
        return true;
    }

    // The game log: opened, written and closed while the messenger is online; its lines
    // stay in the core (there is no log server to send them to).
    bool OpenGameLog(CRZGameLogInitializeFunc& r)
    {
        if (!m_core.MessengerOnline()) {
            r.m_result = 0;
            return true;
        }
        char id[32];
        std::snprintf(id, sizeof id, "GL%08X", ++m_logCount);
        m_log = GameLog { true, os::Utf8ToUtf16(id), {} };
        return true;
    }

    bool CloseGameLog(CRZGameLogFinalizeFunc& r)
    {
        r.m_result = m_log.open ? 1 : 0;
        m_log = GameLog {};
        return true;
    }

    template <class Request> bool WriteGameLogLine(Request& r)
    {
        if (!m_log.open) {
            r.m_result = 0;
            return true;
        }
        if (m_log.lines.size() == kGameLogLineLimit)
            m_log.lines.erase(m_log.lines.begin());
        m_log.lines.push_back(WideText(r.m_text, std::size(r.m_text)));
        return true;
    }

    bool GetGameLogSessionId(CRZGameLogGetSessionIDFunc& r)
    {
        if (!m_log.open)
            r.m_result = 0;
        else
            RZCopyWide(r.m_sessionId, m_log.sessionId.c_str());
        return true;
    }

    bool WritePlayLog(CRZTessikWritePlayLogFunc& r)
    {
        r.m_result = m_core.MessengerOnline() ? 1 : 0;
        return true;
    }

    GameLog m_log; // with the world lock held
    uint32_t m_logCount { 0 };
};

ZQ_CORE_ANSWER_FAMILY(RZGameAnswers);

} // namespace zqcore
