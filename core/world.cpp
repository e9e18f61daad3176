#include "core/world.h"

#include "os/base/clock.h"
#include "os/text/encoding.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The demo account's password unless kRZWorldPasswordSetting names another.
constexpr const char16_t* kDemoPasswordDefault = u"zelvo1234";

} // namespace

RZWorld MakeDemoRZWorld()
{
    RZWorld world;
    world.m_loginId = u"demo";
    const char* password = std::getenv(kRZWorldPasswordSetting);
    world.m_password = password && *password ? os::Utf8ToUtf16(password) : kDemoPasswordDefault;
    world.m_serial = 100001;
    world.m_nickname = u"데모";
    world.m_profileText = u"반갑습니다";
    world.m_status = 10;
    world.m_config = { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 3, 0 } };
    world.m_categories = { { 1, u"친구" }, { 2, u"게임 친구" } };
    world.m_friends = {
        { u"haneul", 100002, u"하늘", 1, 10, 0 },
        { u"minsu", 100003, u"민수", 1, 12, 0 },
        { u"jiwoo", 100004, u"지우", 2, 10, 0x10002 },
        { u"seoyeon", 100005, u"서연", 2, 11, 0x10003 },
        { u"dohyun", 100006, u"도현", 1, 13, 0 },
    };

    // Sessions: files and chats.

    // Chat rooms, channels and guilds.
    {
        // Portal guilds carry no launcher code (0x10000000); the clan's game has one.
        constexpr uint64_t kPortal = uint64_t { 0x10000000 } << 32;
        constexpr uint64_t kClan = uint64_t { 0x10000003 } << 32;
        auto friendMember = [&world](const char16_t* loginId) {
            for (const RZWorldFriend& f : world.m_friends)
                if (f.m_loginId == loginId)
                    return RZWorld::GuildMember { f.m_loginId, f.m_serial, f.m_nickname, f.m_status, f.m_gameCode };
            return RZWorld::GuildMember {};
        };
        world.m_guilds = {
            { kPortal | 0x1001, 0x10000, 1, u"zelvoexp", u"젤보 탐험대",
                { friendMember(u"haneul"), friendMember(u"minsu"), friendMember(u"dohyun"),
                    { u"byeol", 200001, u"별빛", 10, 0x10002 }, { u"taeyang", 200002, u"태양", 13, 0 } } },
            { kPortal | 0x1002, 0x10000, 2, u"weekend", u"주말 낚시회",
                { friendMember(u"jiwoo"), { u"bada", 200003, u"바다", 10, 0 } } },
            { kClan | 0x3003, 0x10003, 1, u"bluewolf", u"푸른 늑대",
                { friendMember(u"seoyeon"), { u"nuri", 200004, u"누리", 10, 0x10003 } } },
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
    world.m_rejectedUsers = { { 0x10000, 0, u"", u"광고봇", u"광고 쪽지" } };

    // Games, servers and addresses.
    // The games the friends play (0x10002, 0x10003) and a few more of the selector's.
    world.m_games = {
        { 0x10002, true, u"레이싱", u"별빛 레이싱", u"레이싱 친구", { { 1, u"해오름" }, { 2, u"달빛" } } },
        { 0x10003, true, u"바람", u"바람의 전설", u"전설 동료", { { 1, u"청룡" }, { 2, u"백호" }, { 3, u"주작" } } },
        { 0x12101, true, u"농장", u"구름 농장", u"이웃", {} },
        { 0x1200B, true, u"용사", u"용사의 탑", u"길드원", { { 1, u"태양" }, { 11, u"은하" } } },
        { 0x17004, false, u"퍼즐", u"퍼즐 왕국", u"퍼즐 친구", {} },
    };
    world.m_characters = {
        { 0x10002, 1, 1, u"별빛질주" },
        { 0x10003, 1, 1, u"청룡검객" },
        { 0x10003, 2, 2, u"백호궁수" },
        { 0x1200B, 1, 11, u"탑오르미" },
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

namespace {

struct LineReader {
    std::istringstream in;
    bool Word(std::string& out) { return static_cast<bool>(in >> out); }
    template <class T> bool Number(T& out)
    {
        std::string word;
        if (!(in >> word))
            return false;
        int base = 10;
        const char* begin = word.data();
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
            base = 16;
            begin += 2;
        }
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(begin, end, out, base);
        return ec == std::errc() && ptr == end;
    }
    // The rest of the line without its leading blanks; false when empty.
    bool Rest(std::u16string& out)
    {
        std::string rest;
        std::getline(in, rest);
        const size_t start = rest.find_first_not_of(" \t");
        if (start == std::string::npos)
            return false;
        const size_t end = rest.find_last_not_of(" \t\r");
        out = os::Utf8ToUtf16(rest.substr(start, end - start + 1));
        return true;
    }
};

} // namespace

bool ParseRZWorld(const std::string& text, RZWorld& world, std::string& error)
{
    RZWorld parsed;
    bool haveAccount = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        LineReader r { std::istringstream(line) };
        std::string keyword;
        if (!r.Word(keyword))
            continue;
        bool ok = false;
        std::string expected;
        if (keyword == "account") {
            std::string id;
            expected = "account <login id> <serial> <nickname>";
            ok = r.Word(id) && r.Number(parsed.m_serial) && r.Rest(parsed.m_nickname);
            parsed.m_loginId = os::Utf8ToUtf16(id);
            haveAccount = ok;
        } else if (keyword == "password") {
            expected = "password <text>";
            ok = r.Rest(parsed.m_password);
        } else if (keyword == "profile") {
            expected = "profile <text>";
            ok = r.Rest(parsed.m_profileText);
        } else if (keyword == "status") {
            expected = "status <code>";
            ok = r.Number(parsed.m_status);
        } else if (keyword == "config") {
            uint32_t index = 0, value = 0;
            expected = "config <index> <value>";
            ok = r.Number(index) && r.Number(value);
            parsed.m_config[index] = value;
        } else if (keyword == "category") {
            RZWorldCategory c;
            expected = "category <id> <name>";
            ok = r.Number(c.m_id) && r.Rest(c.m_name);
            parsed.m_categories.push_back(c);
        } else if (keyword == "friend") {
            RZWorldFriend f;
            std::string id;
            expected = "friend <category id> <login id> <serial> <status> <game code> <nickname>";
            ok = r.Number(f.m_categoryId) && r.Word(id) && r.Number(f.m_serial) && r.Number(f.m_status)
                && r.Number(f.m_gameCode) && r.Rest(f.m_nickname);
            f.m_loginId = os::Utf8ToUtf16(id);
            parsed.m_friends.push_back(f);

            // Sessions: files and chats.

            // Chat rooms, channels and guilds.
        } else if (keyword == "guild") {
            RZWorld::Guild g;
            std::string id;
            expected = "guild <serial> <game code> <word> <id> <name>";
            ok = r.Number(g.m_serial) && r.Number(g.m_gameCode) && r.Number(g.m_word) && r.Word(id) && r.Rest(g.m_name);
            g.m_id = os::Utf8ToUtf16(id);
            parsed.m_guilds.push_back(g);
        } else if (keyword == "guildmember") {
            RZWorld::GuildMember m;
            uint64_t guildSerial = 0;
            std::string id;
            expected = "guildmember <guild serial> <login id> <serial> <status> <game code> <name>";
            ok = r.Number(guildSerial) && r.Word(id) && r.Number(m.m_serial) && r.Number(m.m_status)
                && r.Number(m.m_gameCode) && r.Rest(m.m_name);
            m.m_loginId = os::Utf8ToUtf16(id);
            RZWorld::Guild* guild = nullptr;
            for (RZWorld::Guild& g : parsed.m_guilds)
                if (g.m_serial == guildSerial)
                    guild = &g;
            if (ok && !guild) {
                error = "line " + std::to_string(number) + ": guild " + std::to_string(guildSerial)
                    + " is named before a guild line defines it";
                return false;
            }
            if (ok)
                guild->m_members.push_back(m);

            // Notes and rejected users.
        } else if (keyword == "user") {
            RZWorld::User u;
            std::string id;
            expected = "user <login id> <serial> <status> <nickname>";
            ok = r.Word(id) && r.Number(u.m_serial) && r.Number(u.m_status) && r.Rest(u.m_nickname);
            u.m_loginId = os::Utf8ToUtf16(id);
            parsed.m_users.push_back(u);
        } else if (keyword == "note") {
            RZWorld::Note n;
            std::string box, peers, date, time;
            int read = 0, saved = 0;
            os::CalendarTime when;
            expected = "note <serial> <received|sent> <read 0|1> <saved 0|1> <login id>[,<login id>...] "
                       "<yyyy-mm-dd> <hh:mm> <text>";
            // Serials name notes in requests: nonzero and each once.
            ok = r.Number(n.m_serial) && n.m_serial != 0
                && std::none_of(parsed.m_notes.begin(), parsed.m_notes.end(),
                    [&](const RZWorld::Note& other) { return other.m_serial == n.m_serial; })
                && r.Word(box) && (box == "received" || box == "sent") && r.Number(read) && r.Number(saved)
                && r.Word(peers) && r.Word(date) && r.Word(time)
                && std::sscanf(date.c_str(), "%d-%d-%d", &when.year, &when.month, &when.day) == 3
                && std::sscanf(time.c_str(), "%d:%d", &when.hour, &when.minute) == 2 && r.Rest(n.m_text);
            n.m_sent = box == "sent";
            n.m_read = read != 0;
            n.m_saved = saved != 0;
            n.m_unixMs = os::FromCalendar(when);
            for (size_t start = 0; start <= peers.size();) {
                const size_t comma = std::min(peers.find(',', start), peers.size());
                if (comma > start)
                    n.m_peers.push_back(os::Utf8ToUtf16(peers.substr(start, comma - start)));
                start = comma + 1;
            }
            parsed.m_notes.push_back(n);
        } else if (keyword == "rejected") {
            RZWorld::RejectedUser u;
            std::string name;
            expected = "rejected <game code> <nickname> [<memo>]";
            ok = r.Number(u.m_gameCode) && r.Word(name);
            u.m_nickname = os::Utf8ToUtf16(name);
            r.Rest(u.m_memo); // the memo may be empty
            parsed.m_rejectedUsers.push_back(u);
        } else if (keyword == "friendflags") {
            uint64_t serial = 0;
            expected = "friendflags <serial> <flags>";
            ok = r.Number(serial) && r.Number(parsed.m_friendFlags[serial]);
        } else if (keyword == "memo") {
            uint64_t serial = 0;
            expected = "memo <serial> <text>";
            ok = r.Number(serial) && r.Rest(parsed.m_friendMemos[serial]);
        } else if (keyword == "categorybytes") {
            uint32_t id = 0;
            expected = "categorybytes <category id> <property> <allow type>";
            ok = r.Number(id) && r.Number(parsed.m_categoryBytes[id].first)
                && r.Number(parsed.m_categoryBytes[id].second);

            // Games, servers and addresses.
            // Texts longer than the records that carry them are refused rather than cut.
        } else if (keyword == "game") {
            RZWorld::Game g;
            uint32_t supported = 0;
            std::u16string names;
            expected = "game <code> <supported 0|1> <short name> | <full name> | <friend title>";
            ok = r.Number(g.m_code) && r.Number(supported) && supported <= 1 && r.Rest(names);
            const size_t bar1 = names.find(u'|');
            const size_t bar2 = bar1 == std::u16string::npos ? bar1 : names.find(u'|', bar1 + 1);
            auto trimmed = [](std::u16string text) {
                const size_t start = text.find_first_not_of(u" \t");
                const size_t end = text.find_last_not_of(u" \t");
                return start == std::u16string::npos ? std::u16string() : text.substr(start, end - start + 1);
            };
            if (ok && bar2 != std::u16string::npos) {
                g.m_shortName = trimmed(names.substr(0, bar1));
                g.m_fullName = trimmed(names.substr(bar1 + 1, bar2 - bar1 - 1));
                g.m_friendTitle = trimmed(names.substr(bar2 + 1));
            }
            g.m_supported = supported == 1;
            ok = ok && bar2 != std::u16string::npos && !g.m_shortName.empty() && !g.m_fullName.empty()
                && g.m_shortName.size() < 128 && g.m_fullName.size() < 128 && g.m_friendTitle.size() < 128;
            for (const RZWorld::Game& other : parsed.m_games)
                ok = ok && other.m_code != g.m_code;
            parsed.m_games.push_back(std::move(g));
        } else if (keyword == "server") {
            uint32_t gameCode = 0;
            RZWorld::GameServer server;
            expected = "server <game code> <server code> <name> (after its game line)";
            ok = r.Number(gameCode) && r.Number(server.m_code) && r.Rest(server.m_name) && server.m_name.size() < 128;
            RZWorld::Game* game = nullptr;
            for (RZWorld::Game& g : parsed.m_games)
                game = g.m_code == gameCode ? &g : game;
            ok = ok && game;
            if (ok)
                game->m_servers.push_back(std::move(server));
        } else if (keyword == "character") {
            RZWorld::Character c;
            expected = "character <game code> <number> <server code> <name> (after its game line)";
            ok = r.Number(c.m_gameCode) && r.Number(c.m_number) && r.Number(c.m_serverCode) && r.Rest(c.m_name)
                && c.m_name.size() < 32;
            bool known = false;
            for (const RZWorld::Game& g : parsed.m_games)
                known = known || g.m_code == c.m_gameCode;
            ok = ok && known;
            parsed.m_characters.push_back(std::move(c));
        } else if (keyword == "sessionvalue") {
            std::string key;
            std::u16string value;
            expected = "sessionvalue <key> <value>";
            ok = r.Word(key) && r.Rest(value) && key.size() < 32 && value.size() < 256;
            parsed.m_sessionValues[os::Utf8ToUtf16(key)] = value;
        } else if (keyword == "restricted") {
            std::u16string word;
            expected = "restricted <word>";
            ok = r.Rest(word) && word.size() < 1024;
            parsed.m_restrictedWords.push_back(std::move(word));
        } else if (keyword == "serverinfo") {
            RZWorld::ServerEntry entry;
            std::string host;
            expected = "serverinfo <type> <host> <port>";
            ok = r.Number(entry.m_type) && r.Word(host) && r.Number(entry.m_port) && host.size() < 32;
            entry.m_host = os::Utf8ToUtf16(host);
            parsed.m_serverInfo.push_back(std::move(entry));
        } else if (keyword == "connconfig") {
            RZWorld::ConnConfig& c = parsed.m_connConfig;
            std::string host1, host2, host3;
            expected = "connconfig <host 1> <port 1> <host 2> <port 2> <flag> <host 3> <port 3>";
            ok = r.Word(host1) && r.Number(c.m_port1) && r.Word(host2) && r.Number(c.m_port2) && r.Number(c.m_flag)
                && r.Word(host3) && r.Number(c.m_port3) && host1.size() < 32 && host2.size() < 32 && host3.size() < 32;
            c.m_host1 = os::Utf8ToUtf16(host1);
            c.m_host2 = os::Utf8ToUtf16(host2);
            c.m_host3 = os::Utf8ToUtf16(host3);
        } else if (keyword == "gamemanager") {
            uint32_t installed = 0;
            expected = "gamemanager <0|1>";
            ok = r.Number(installed) && installed <= 1;
            parsed.m_gameManagerInstalled = installed == 1;
        } else if (keyword == "download") {
            std::string url, hex;
            std::vector<uint8_t> bytes;
            expected = "download <url> <hex bytes>";
            ok = r.Word(url) && r.Word(hex) && hex.size() % 2 == 0 && url.size() < 256;
            for (size_t i = 0; ok && i < hex.size(); i += 2) {
                uint8_t byte = 0;
                auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
                ok = ec == std::errc() && ptr == hex.data() + i + 2;
                bytes.push_back(byte);
            }
            parsed.m_downloads[os::Utf8ToUtf16(url)] = std::move(bytes);
        } else {
            error = "line " + std::to_string(number) + ": unknown statement \"" + keyword + "\"";
            return false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": expected " + expected;
            return false;
        }
    }
    if (!haveAccount) {
        error = "no account line";
        return false;
    }
    if (parsed.m_password.empty()) {
        error = "no password line";
        return false;
    }
    for (const RZWorldFriend& f : parsed.m_friends) {
        bool known = false;
        for (const RZWorldCategory& c : parsed.m_categories)
            known = known || c.m_id == f.m_categoryId;
        if (!known) {
            error = "friend " + os::Utf16ToUtf8(f.m_loginId) + " names category " + std::to_string(f.m_categoryId)
                + ", which no category line defines";
            return false;
        }
    }
    world = std::move(parsed);
    return true;
}

bool LoadRZWorldFile(const std::string& path, RZWorld& world, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (!ParseRZWorld(text.str(), world, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
