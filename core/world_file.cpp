// Reading a world from the text of a world file: one statement a line, each read by the
// row of kStatements that its first word names.
#include "core/world.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// One line's words, taken from the front. Blanks are spaces, tabs and the carriage return
// of a file written with CRLF line ends.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : m_rest(line)
    {
    }

    // The words are views into the text: a world of a hundred thousand friends has
    // millions of them.
    bool Word(std::string_view& out)
    {
        size_t start = 0;
        while (start < m_rest.size() && IsBlank(m_rest[start]))
            ++start;
        if (start == m_rest.size())
            return false;
        size_t end = start;
        while (end < m_rest.size() && !IsBlank(m_rest[end]))
            ++end;
        out = m_rest.substr(start, end - start);
        m_rest.remove_prefix(end);
        return true;
    }
    bool Word(std::string& out)
    {
        std::string_view word;
        if (!Word(word))
            return false;
        out.assign(word);
        return true;
    }
    bool Word(std::u16string& out)
    {
        std::string_view word;
        if (!Word(word))
            return false;
        out = os::Utf8ToUtf16(word);
        return true;
    }
    // A decimal number, or a hexadecimal one after "0x"; the whole word must be the number.
    template <class T> bool Number(T& out)
    {
        std::string_view word;
        if (!Word(word))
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
    // The rest of the line without the blanks around it; false when nothing is left.
    bool Rest(std::u16string& out)
    {
        const size_t start = m_rest.find_first_not_of(kBlanks);
        if (start == std::string_view::npos)
            return false;
        const size_t end = m_rest.find_last_not_of(kBlanks);
        out = os::Utf8ToUtf16(m_rest.substr(start, end - start + 1));
        m_rest = {};
        return true;
    }

private:
    static constexpr std::string_view kBlanks = " \t\r\v\f";
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
    std::string_view m_rest;
};

// A word of decimal numbers joined by `separator` ("2024-02-29", "23:59") into exactly
// as many fields.
bool ReadJoinedNumbers(std::string_view word, char separator, std::initializer_list<int*> fields)
{
    size_t left = fields.size();
    for (int* field : fields) {
        const size_t end = --left ? word.find(separator) : word.size();
        if (end == std::string_view::npos)
            return false;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + end, *field);
        if (ec != std::errc() || ptr != word.data() + end)
            return false;
        word.remove_prefix(left ? end + 1 : end);
    }
    return true;
}

// Dates of notes: the years that "yyyy" writes, which a note's date record also carries.
constexpr int kFirstNoteYear = 1;
constexpr int kLastNoteYear = 9999;

// The world being read and what the statements look up while it grows, so that each line
// costs the same however many came before it.
struct WorldReader {
    RZWorld world;
    bool haveAccount { false };
    std::unordered_set<uint32_t> categoryIds;
    std::unordered_set<uint32_t> noteSerials;
    std::unordered_map<uint64_t, size_t> guildBySerial; // the last guild line of each serial
    std::unordered_map<uint32_t, size_t> gameByCode;
    size_t guildMembers { 0 }; // in every guild
    std::string error; // a statement's own message, when "expected <form>" would not say it
};

using ReadStatement = bool (*)(LineReader& line, WorldReader& reader);

struct Statement {
    std::string_view keyword;
    std::string_view form; // what a malformed line is told to look like
    ReadStatement read;
};

// The account.

bool ReadAccount(LineReader& r, WorldReader& reader)
{
    RZWorld& w = reader.world;
    reader.haveAccount = r.Word(w.m_loginId) && r.Number(w.m_serial) && r.Rest(w.m_nickname);
    return reader.haveAccount;
}

bool ReadPassword(LineReader& r, WorldReader& reader)
{
    return r.Rest(reader.world.m_password);
}

bool ReadTicket(LineReader& r, WorldReader& reader)
{
    return r.Word(reader.world.m_ticket);
}

// A switch written 0 or 1.
bool ReadSwitch(LineReader& r, bool& out)
{
    uint32_t on = 0;
    if (!r.Number(on) || on > 1)
        return false;
    out = on == 1;
    return true;
}

bool ReadStatistics(LineReader& r, WorldReader& reader)
{
    return ReadSwitch(r, reader.world.m_statistics);
}

bool ReadProfile(LineReader& r, WorldReader& reader)
{
    return r.Rest(reader.world.m_profileText);
}

bool ReadStatus(LineReader& r, WorldReader& reader)
{
    return r.Number(reader.world.m_status);
}

bool ReadAge(LineReader& r, WorldReader& reader)
{
    return r.Number(reader.world.m_age);
}

bool ReadConfig(LineReader& r, WorldReader& reader)
{
    uint32_t index = 0, value = 0;
    if (!r.Number(index) || !r.Number(value))
        return false;
    reader.world.m_config[index] = value;
    return true;
}

bool ReadCategory(LineReader& r, WorldReader& reader)
{
    RZWorldCategory c;
    if (!r.Number(c.m_id) || !r.Rest(c.m_name))
        return false;
    reader.categoryIds.insert(c.m_id);
    reader.world.m_categories.push_back(std::move(c));
    return true;
}

bool ReadFriend(LineReader& r, WorldReader& reader)
{
    RZWorldFriend f;
    if (!r.Number(f.m_categoryId) || !r.Word(f.m_loginId) || !r.Number(f.m_serial) || !r.Number(f.m_status)
        || !r.Number(f.m_gameCode) || !r.Rest(f.m_nickname))
        return false;
    if (reader.world.m_friends.size() >= kMaxRZWorldFriends) {
        reader.error = "more than " + std::to_string(kMaxRZWorldFriends) + " friends";
        return false;
    }
    reader.world.m_friends.push_back(std::move(f));
    return true;
}

// Chat rooms, channels and guilds.

bool ReadGuild(LineReader& r, WorldReader& reader)
{
    RZWorld::Guild g;
    if (!r.Number(g.m_serial) || !r.Number(g.m_gameCode) || !r.Number(g.m_word) || !r.Word(g.m_id) || !r.Rest(g.m_name))
        return false;
    reader.guildBySerial[g.m_serial] = reader.world.m_guilds.size();
    reader.world.m_guilds.push_back(std::move(g));
    return true;
}

bool ReadGuildMember(LineReader& r, WorldReader& reader)
{
    RZWorld::GuildMember m;
    uint64_t guildSerial = 0;
    if (!r.Number(guildSerial) || !r.Word(m.m_loginId) || !r.Number(m.m_serial) || !r.Number(m.m_status)
        || !r.Number(m.m_gameCode) || !r.Rest(m.m_name))
        return false;
    const auto guild = reader.guildBySerial.find(guildSerial);
    if (guild == reader.guildBySerial.end()) {
        reader.error = "guild " + std::to_string(guildSerial) + " is named before a guild line defines it";
        return false;
    }
    if (reader.guildMembers >= kMaxRZWorldGuildMembers) {
        reader.error = "more than " + std::to_string(kMaxRZWorldGuildMembers) + " guild members";
        return false;
    }
    ++reader.guildMembers;
    reader.world.m_guilds[guild->second].m_members.push_back(std::move(m));
    return true;
}

// Notes and rejected users.

bool ReadUser(LineReader& r, WorldReader& reader)
{
    RZWorld::User u;
    if (!r.Word(u.m_loginId) || !r.Number(u.m_serial) || !r.Number(u.m_status) || !r.Rest(u.m_nickname))
        return false;
    reader.world.m_users.push_back(std::move(u));
    return true;
}

bool ReadNote(LineReader& r, WorldReader& reader)
{
    RZWorld::Note n;
    std::string_view box, peers, date, time;
    int read = 0, saved = 0;
    os::CalendarTime when;
    // Serials name notes in requests: nonzero and each once.
    if (!r.Number(n.m_serial) || n.m_serial == 0 || reader.noteSerials.contains(n.m_serial) || !r.Word(box)
        || (box != "received" && box != "sent") || !r.Number(read) || !r.Number(saved) || !r.Word(peers)
        || !r.Word(date) || !r.Word(time) || !ReadJoinedNumbers(date, '-', { &when.year, &when.month, &when.day })
        || !ReadJoinedNumbers(time, ':', { &when.hour, &when.minute }) || when.year < kFirstNoteYear
        || when.year > kLastNoteYear || !r.Rest(n.m_text))
        return false;
    const std::optional<int64_t> unixMs = os::FromCalendar(when);
    if (!unixMs)
        return false; // a month, day, hour or minute out of its range
    n.m_unixMs = *unixMs;
    n.m_sent = box == "sent";
    n.m_read = read != 0;
    n.m_saved = saved != 0;
    for (size_t start = 0; start <= peers.size();) {
        const size_t comma = std::min(peers.find(',', start), peers.size());
        if (comma > start)
            n.m_peers.push_back(os::Utf8ToUtf16(peers.substr(start, comma - start)));
        start = comma + 1;
    }
    reader.noteSerials.insert(n.m_serial);
    reader.world.m_notes.push_back(std::move(n));
    return true;
}

bool ReadRejected(LineReader& r, WorldReader& reader)
{
    RZWorld::RejectedUser u;
    if (!r.Number(u.m_gameCode) || !r.Word(u.m_nickname))
        return false;
    r.Rest(u.m_memo); // the memo may be empty
    reader.world.m_rejectedUsers.push_back(std::move(u));
    return true;
}

bool ReadFriendFlags(LineReader& r, WorldReader& reader)
{
    uint64_t serial = 0;
    uint32_t flags = 0;
    if (!r.Number(serial) || !r.Number(flags))
        return false;
    reader.world.m_friendFlags[serial] = flags;
    return true;
}

bool ReadMemo(LineReader& r, WorldReader& reader)
{
    uint64_t serial = 0;
    std::u16string memo;
    if (!r.Number(serial) || !r.Rest(memo))
        return false;
    reader.world.m_friendMemos[serial] = std::move(memo);
    return true;
}

bool ReadCategoryBytes(LineReader& r, WorldReader& reader)
{
    uint32_t id = 0;
    std::pair<uint8_t, uint8_t> bytes;
    if (!r.Number(id) || !r.Number(bytes.first) || !r.Number(bytes.second))
        return false;
    reader.world.m_categoryBytes[id] = bytes;
    return true;
}

// Games, servers and addresses. Texts longer than the records that carry them are refused
// rather than cut.

std::u16string Trimmed(std::u16string_view text)
{
    const size_t start = text.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos)
        return {};
    const size_t end = text.find_last_not_of(u" \t");
    return std::u16string(text.substr(start, end - start + 1));
}

bool ReadGame(LineReader& r, WorldReader& reader)
{
    RZWorld::Game g;
    uint32_t supported = 0;
    std::u16string names;
    if (!r.Number(g.m_code) || !r.Number(supported) || supported > 1 || !r.Rest(names)
        || reader.gameByCode.contains(g.m_code))
        return false;
    const size_t bar1 = names.find(u'|');
    const size_t bar2 = bar1 == std::u16string::npos ? bar1 : names.find(u'|', bar1 + 1);
    if (bar2 == std::u16string::npos)
        return false;
    const std::u16string_view all(names);
    g.m_shortName = Trimmed(all.substr(0, bar1));
    g.m_fullName = Trimmed(all.substr(bar1 + 1, bar2 - bar1 - 1));
    g.m_friendTitle = Trimmed(all.substr(bar2 + 1));
    g.m_supported = supported == 1;
    if (g.m_shortName.empty() || g.m_fullName.empty() || g.m_shortName.size() >= 128 || g.m_fullName.size() >= 128
        || g.m_friendTitle.size() >= 128)
        return false;
    reader.gameByCode[g.m_code] = reader.world.m_games.size();
    reader.world.m_games.push_back(std::move(g));
    return true;
}

bool ReadServer(LineReader& r, WorldReader& reader)
{
    uint32_t gameCode = 0;
    RZWorld::GameServer server;
    if (!r.Number(gameCode) || !r.Number(server.m_code) || !r.Rest(server.m_name) || server.m_name.size() >= 128)
        return false;
    const auto game = reader.gameByCode.find(gameCode);
    if (game == reader.gameByCode.end())
        return false;
    reader.world.m_games[game->second].m_servers.push_back(std::move(server));
    return true;
}

bool ReadCharacter(LineReader& r, WorldReader& reader)
{
    RZWorld::Character c;
    if (!r.Number(c.m_gameCode) || !r.Number(c.m_number) || !r.Number(c.m_serverCode) || !r.Rest(c.m_name)
        || c.m_name.size() >= 32 || !reader.gameByCode.contains(c.m_gameCode))
        return false;
    reader.world.m_characters.push_back(std::move(c));
    return true;
}

bool ReadSessionValue(LineReader& r, WorldReader& reader)
{
    std::u16string key, value;
    if (!r.Word(key) || !r.Rest(value) || key.size() >= 32 || value.size() >= 256)
        return false;
    reader.world.m_sessionValues[std::move(key)] = std::move(value);
    return true;
}

bool ReadRestricted(LineReader& r, WorldReader& reader)
{
    std::u16string word;
    if (!r.Rest(word) || word.size() >= 1024)
        return false;
    reader.world.m_restrictedWords.push_back(std::move(word));
    return true;
}

bool ReadServerInfo(LineReader& r, WorldReader& reader)
{
    RZWorld::ServerEntry entry;
    std::string host;
    if (!r.Number(entry.m_type) || !r.Word(host) || !r.Number(entry.m_port) || host.size() >= 32)
        return false;
    entry.m_host = os::Utf8ToUtf16(host);
    reader.world.m_serverInfo.push_back(std::move(entry));
    return true;
}

bool ReadConnConfig(LineReader& r, WorldReader& reader)
{
    RZWorld::ConnConfig& c = reader.world.m_connConfig;
    std::string host1, host2, host3;
    if (!r.Word(host1) || !r.Number(c.m_port1) || !r.Word(host2) || !r.Number(c.m_port2) || !r.Number(c.m_flag)
        || !r.Word(host3) || !r.Number(c.m_port3) || host1.size() >= 32 || host2.size() >= 32 || host3.size() >= 32)
        return false;
    c.m_host1 = os::Utf8ToUtf16(host1);
    c.m_host2 = os::Utf8ToUtf16(host2);
    c.m_host3 = os::Utf8ToUtf16(host3);
    return true;
}

bool ReadGameManager(LineReader& r, WorldReader& reader)
{
    return ReadSwitch(r, reader.world.m_gameManagerInstalled);
}

bool ReadDownload(LineReader& r, WorldReader& reader)
{
    std::string url, hex;
    if (!r.Word(url) || !r.Word(hex) || hex.size() % 2 != 0 || url.size() >= 256)
        return false;
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char* digits = hex.data() + 2 * i;
        auto [ptr, ec] = std::from_chars(digits, digits + 2, bytes[i], 16);
        if (ec != std::errc() || ptr != digits + 2)
            return false;
    }
    reader.world.m_downloads[os::Utf8ToUtf16(url)] = std::move(bytes);
    return true;
}

// Every statement of a world file, in the order world.h lists them.
constexpr Statement kStatements[] = {
    { "account", "account <login id> <serial> <nickname>", ReadAccount },
    { "password", "password <text>", ReadPassword },
    { "ticket", "ticket <text>", ReadTicket },
    { "statistics", "statistics <0|1>", ReadStatistics },
    { "profile", "profile <text>", ReadProfile },
    { "status", "status <code>", ReadStatus },
    { "age", "age <years>", ReadAge },
    { "config", "config <index> <value>", ReadConfig },
    { "category", "category <id> <name>", ReadCategory },
    { "friend", "friend <category id> <login id> <serial> <status> <game code> <nickname>", ReadFriend },
    { "guild", "guild <serial> <game code> <word> <id> <name>", ReadGuild },
    { "guildmember", "guildmember <guild serial> <login id> <serial> <status> <game code> <name>", ReadGuildMember },
    { "user", "user <login id> <serial> <status> <nickname>", ReadUser },
    { "note",
        "note <serial> <received|sent> <read 0|1> <saved 0|1> <login id>[,<login id>...] <yyyy-mm-dd> <hh:mm> "
        "<text>",
        ReadNote },
    { "rejected", "rejected <game code> <nickname> [<memo>]", ReadRejected },
    { "friendflags", "friendflags <serial> <flags>", ReadFriendFlags },
    { "memo", "memo <serial> <text>", ReadMemo },
    { "categorybytes", "categorybytes <category id> <property> <allow type>", ReadCategoryBytes },
    { "game", "game <code> <supported 0|1> <short name> | <full name> | <friend title>", ReadGame },
    { "server", "server <game code> <server code> <name> (after its game line)", ReadServer },
    { "character", "character <game code> <number> <server code> <name> (after its game line)", ReadCharacter },
    { "sessionvalue", "sessionvalue <key> <value>", ReadSessionValue },
    { "restricted", "restricted <word>", ReadRestricted },
    { "serverinfo", "serverinfo <type> <host> <port>", ReadServerInfo },
    { "connconfig", "connconfig <host 1> <port 1> <host 2> <port 2> <flag> <host 3> <port 3>", ReadConnConfig },
    { "gamemanager", "gamemanager <0|1>", ReadGameManager },
    { "download", "download <url> <hex bytes>", ReadDownload },
};

const Statement* FindStatement(std::string_view keyword)
{
    for (const Statement& statement : kStatements)
        if (statement.keyword == keyword)
            return &statement;
    return nullptr;
}

// What a finished world must hold besides well-formed lines.
bool CheckWorld(const WorldReader& reader, std::string& error)
{
    if (!reader.haveAccount) {
        error = "no account line";
        return false;
    }
    if (reader.world.m_password.empty()) {
        error = "no password line";
        return false;
    }
    for (const RZWorldFriend& f : reader.world.m_friends) {
        if (!reader.categoryIds.contains(f.m_categoryId)) {
            error = "friend " + os::Utf16ToUtf8(f.m_loginId) + " names category " + std::to_string(f.m_categoryId)
                + ", which no category line defines";
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

bool ParseWorldText(std::string_view rest, RZWorld& world, std::string& error)
{
    WorldReader reader;
    for (int number = 1; !rest.empty(); ++number) {
        const size_t newline = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(std::min(newline + 1, rest.size()));
        line = line.substr(0, line.find('#'));

        LineReader r(line);
        std::string_view keyword;
        if (!r.Word(keyword))
            continue;
        const Statement* statement = FindStatement(keyword);
        if (!statement) {
            error = "line " + std::to_string(number) + ": unknown statement \"" + std::string(keyword) + "\"";
            return false;
        }
        if (!statement->read(r, reader)) {
            error = "line " + std::to_string(number) + ": "
                + (reader.error.empty() ? "expected " + std::string(statement->form) : reader.error);
            return false;
        }
    }
    if (!CheckWorld(reader, error))
        return false;
    // The lists grew by doubling: what they hold is kept for the whole run.
    reader.world.m_friends.shrink_to_fit();
    for (RZWorld::Guild& guild : reader.world.m_guilds)
        guild.m_members.shrink_to_fit();
    world = std::move(reader.world);
    return true;
}

} // namespace

bool ParseRZWorld(const std::string& text, RZWorld& world, std::string& error)
{
    return ParseWorldText(text, world, error);
}

bool LoadRZWorldFile(const std::string& path, RZWorld& world, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!os::ReadWholeFile(path, bytes, kMaxRZWorldFileBytes)) {
        error
            = path + ": cannot be read as a regular file of at most " + std::to_string(kMaxRZWorldFileBytes) + " bytes";
        return false;
    }
    if (!ParseWorldText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), world, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
