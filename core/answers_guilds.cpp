// Guilds: the account's guild list, watching who of a guild is online and clan chat,
// answered from the world's guilds.
#include "core/answers_rooms.h"
#include "core/locked_answer.h"
#include "core/room_controls.h"
#include "protocol/guild_requests.h"
#include "protocol/messenger_events.h"
#include "stream/wide_text.h"

#include <set>

namespace zqcore {

namespace {

constexpr uint32_t kUnknownClassLevel = 0xFFFFFFFF;
constexpr char16_t kMemberAnswerSuffix[] = u" 좋아요!";

bool InGame(uint32_t gameCode)
{
    return gameCode != 0 && gameCode != kRZHomePortalGameCode;
}

CRZGuildMemberRecord GuildMemberRecord(const RZPerson& person, uint32_t gameCode)
{
    CRZGuildMemberRecord record;
    record.m_memberSerial = CRZSerial64::FromValue(person.m_serial);
    RZCopyWide(record.m_loginId, person.m_loginId.c_str());
    RZCopyWide(record.m_memberName, person.m_nickname.c_str());
    record.m_inGame = InGame(gameCode) ? 1 : 0;
    record.m_classLevel = kUnknownClassLevel;
    return record;
}

const RZWorld::GuildMember* FindMember(const RZWorld::Guild& guild, uint64_t serial)
{
    for (const RZWorld::GuildMember& m : guild.m_members)
        if (m.m_serial == serial)
            return &m;
    return nullptr;
}

} // namespace

RZPerson SelfOf(const RZWorld& world)
{
    return { world.m_loginId, world.m_serial, world.m_nickname, world.m_status, false, true };
}

RZPerson PersonOf(const RZWorld::GuildMember& member)
{
    return { member.m_loginId, member.m_serial, member.m_name, member.m_status };
}

RZWorld::Guild* FindGuild(RZWorld& world, uint64_t serial)
{
    for (RZWorld::Guild& g : world.m_guilds)
        if (g.m_serial == serial)
            return &g;
    return nullptr;
}

std::vector<RZPerson> OnlineGuildMembers(CRZCoreStandIn& core, const RZWorld::Guild& guild)
{
    const RZWorld& world = core.World();
    std::vector<RZPerson> online;
    if (core.MessengerOnline())
        online.push_back(SelfOf(world));
    for (const RZWorld::GuildMember& m : guild.m_members)
        if (IsShownOnlineStatus(m.m_status) && m.m_serial != world.m_serial)
            online.push_back(PersonOf(m));
    return online;
}

CRZGuildOnlineInfoExRecord GuildOnlineInfo(CRZCoreStandIn& core, const RZWorld::Guild& guild)
{
    CRZGuildOnlineInfoExRecord info;
    info.m_guildSerial = CRZSerial64::FromValue(guild.m_serial);
    info.m_guildWordB = guild.m_word;
    RZCopyWide(info.m_guildName, guild.m_name.c_str());
    // Word D with the serial makes the guild's key, as in the guild list.
    info.m_guildWordD = guild.m_gameCode;
    for (const RZPerson& person : OnlineGuildMembers(core, guild)) {
        const RZWorld::GuildMember* member = FindMember(guild, person.m_serial);
        info.m_members.push_back(GuildMemberRecord(person, member ? member->m_gameCode : 0));
    }
    info.m_guildWordC = static_cast<uint32_t>(info.m_members.size());
    return info;
}

std::u16string MemberAnswerText(const std::u16string& said)
{
    return u"\"" + said + u"\"" + kMemberAnswerSuffix;
}

class RZGuildAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddLockedAnswer<CRZGetMyGuildListExFunc>(table, m_core, this, &RZGuildAnswers::GetMyGuildList);
        table.Add(CRZMonitorGuildOnlineInfoExFunc::kCode, [this](CRZFunc& request) {
            const uint64_t serial = static_cast<CRZMonitorGuildOnlineInfoExFunc&>(request).m_guildSerial;
            return Monitor(
                request, [serial](const RZWorld::Guild& g) { return g.m_serial == serial; }, false);
        });
        // The older form names the guild by its serial's low half alone.
        table.Add(CRZMonitorGuildOnlineInfoFunc::kCode, [this](CRZFunc& request) {
            const uint32_t low = static_cast<CRZMonitorGuildOnlineInfoFunc&>(request).m_word1;
            return Monitor(
                request, [low](const RZWorld::Guild& g) { return RZLow32(g.m_serial) == low; }, true);
        });
        AddLockedAnswer<CRZSendGuildChatMessageFunc>(table, m_core, this, &RZGuildAnswers::SendGuildChatMessage);
    }

    void Reset() override { m_watched.clear(); }

    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        m_watched.clear();
    }

    bool SetMemberState(const std::u16string& loginId, uint32_t status, uint32_t gameCode)
    {
        std::lock_guard lock(m_core.Lock());
        bool found = false;
        for (RZWorld::Guild& guild : m_core.World().m_guilds)
            for (RZWorld::GuildMember& member : guild.m_members) {
                if (member.m_loginId != loginId)
                    continue;
                found = true;
                member.m_status = status;
                member.m_gameCode = gameCode;
                if (m_core.MessengerOnline() && m_watched.count(guild.m_serial)) {
                    CRZGuildOnlineInfoExEvent event(GuildOnlineInfo(m_core, guild));
                    m_core.Enqueue(RZScope::Messenger, 0, event);
                }
                GuildMemberChanged(m_core, guild, member);
            }
        return found;
    }

private:
    bool GetMyGuildList(CRZGetMyGuildListExFunc& request)
    {
        if (!m_core.Authenticated())
            return false;
        request.m_guilds.m_guilds.clear();
        for (const RZWorld::Guild& g : m_core.World().m_guilds) {
            CRZGuildInfoRecord record;
            record.m_guildSerial = CRZSerial64::FromValue(g.m_serial);
            RZCopyWide(record.m_guildName, g.m_name.c_str());
            RZCopyWide(record.m_guildText2, g.m_id.c_str());
            record.m_gameCode = g.m_gameCode;
            request.m_guilds.m_guilds.push_back(record);
        }
        return true;
    }

    // Watching a guild of the account: its online information follows at once and again
    // whenever one of its members changes.
    template <class Match> bool Monitor(CRZFunc& request, Match match, bool olderForm)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        for (const RZWorld::Guild& guild : m_core.World().m_guilds) {
            if (!match(guild))
                continue;
            m_watched.insert(guild.m_serial);
            const CRZGuildOnlineInfoExRecord info = GuildOnlineInfo(m_core, guild);
            if (olderForm) {
                CRZGuildOnlineInfoEvent event(info);
                m_core.Enqueue(RZScope::Messenger, 0, event);
            } else {
                CRZGuildOnlineInfoExEvent event(info);
                m_core.Enqueue(RZScope::Messenger, 0, event);
            }
            return true;
        }
        request.m_result = 0; // not a guild of the account
        return true;
    }

    // Clan chat: the line comes back to every messenger window under the user's own name,
    // with no header, so nobody can pass it off as a notice; an online member answers.
    bool SendGuildChatMessage(CRZSendGuildChatMessageFunc& request)
    {
        if (!m_core.MessengerOnline())
            return false;
        RZWorld& world = m_core.World();
        const RZWorld::Guild* guild = FindGuild(world, request.m_guildSerial);
        if (!guild) {
            request.m_result = 0;
            return true;
        }
        CRZChatMessageRecord echo;
        RZCopyWide(echo.m_senderName, world.m_nickname.c_str());
        RZCopyWide(echo.m_fontTag, request.m_message.m_fontTag);
        RZCopyWide(echo.m_text, request.m_message.m_text);
        CRZGuildChatMessageEvent echoEvent(guild->m_serial, world.m_serial, 0, echo);
        m_core.Enqueue(RZScope::Messenger, 0, echoEvent);

        const std::u16string said = WideText(echo.m_text, std::size(echo.m_text));
        const std::vector<RZPerson> online = OnlineGuildMembers(m_core, *guild);
        if (said.empty() || online.size() < 2)
            return true;
        CRZChatMessageRecord answer;
        RZCopyWide(answer.m_senderName, online[1].m_nickname.c_str());
        RZCopyWide(answer.m_text, MemberAnswerText(said).c_str());
        CRZGuildChatMessageEvent answerEvent(guild->m_serial, online[1].m_serial, 0, answer);
        m_core.EnqueueAfter(kMemberAnswerDelayMs, RZScope::Messenger, 0, answerEvent);
        return true;
    }

    std::set<uint64_t> m_watched; // guild serials under watch
};

ZQ_CORE_ANSWER_FAMILY(RZGuildAnswers);

bool SetGuildMemberState(const std::u16string& loginId, uint32_t status, uint32_t gameCode)
{
    auto* guilds = CRZCoreStandIn::Get().FindFamily<RZGuildAnswers>();
    return guilds && guilds->SetMemberState(loginId, status, gameCode);
}

} // namespace zqcore
