#include "core/world.h"

#include "os/text/encoding.h"

#include <charconv>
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

    // Notes and rejected users.

    // Games, servers and addresses.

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

            // Notes and rejected users.

            // Games, servers and addresses.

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
