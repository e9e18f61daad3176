// Chat rooms and channels: entering a guild's room or channel (or one of the user's own),
// their information, members and messages, members who come and go with their guild
// state, and a demo member who answers.
#include "core/answers_rooms.h"
#include "core/room_controls.h"
#include "os/text/ascii.h"
#include "protocol/channel.h"
#include "protocol/chat_room.h"
#include "protocol/session_requests.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace zqcore {

namespace {

// Kinds of the member event: who came, who went, whose entry changed.
constexpr uint32_t kMemberJoined = 2;
constexpr uint32_t kMemberLeft = 3;
constexpr uint32_t kMemberChanged = 4;
// Room states the guild chat window knows.
constexpr uint32_t kRoomOpen = 2;
constexpr uint32_t kRoomAlone = 3;
// The member the guild chat window asks for: the user's own entry.
constexpr uint32_t kOwnMemberSelector = 2;
// Serials of rooms and channels the user opens; guild rooms carry their guild's serial.
constexpr uint64_t kOwnRoomSerialBase = uint64_t { 0x20000000 } << 32;
constexpr char16_t kNewChannelTitle[] = u"새 채널";
constexpr char16_t kTyping[] = u"typing";

enum class RZRoomKind { ChatRoom, Channel };
enum class RZRoomStage { Created, Established, Info };

// One chat room or channel the user is in.
struct RZRoom {
    RZRoomKind kind { RZRoomKind::ChatRoom };
    bool plainForm { false }; // entered with a plain request: its room events take the plain forms
    uint64_t serial { 0 };
    uint64_t guildSerial { 0 }; // 0 for a room of the user's own
    bool owned { false }; // the user opened it, so may change it, invite and ban
    uint32_t word1 { 0 };
    uint32_t word3 { 0 };
    uint32_t gameCode { 0 };
    uint32_t word4 { 0 };
    uint32_t word5 { 0 };
    uint32_t word6 { 0 };
    uint64_t value { 0 };
    std::u16string title;
    std::u16string text;
    std::u16string password;
    std::vector<RZPerson> members; // the user first
    std::set<uint64_t> banned;
    std::optional<uint32_t> forcedState; // set by a test control
};

// One line of a room or channel.
struct RZLine {
    std::u16string sender;
    std::u16string header;
    std::u16string fontTag;
    std::u16string text;
};

std::u16string Decimal(uint64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

CRZChatRoomInfoExRecord RoomInfoEx(const RZRoom& room)
{
    CRZChatRoomInfoExRecord info;
    info.m_roomWord1 = room.word1;
    info.m_roomSerial = CRZSerial64::FromValue(room.serial);
    info.m_roomWord3 = room.word3;
    info.m_gameCode = room.gameCode;
    RZCopyWide(info.m_roomName, room.title.c_str());
    RZCopyWide(info.m_longText, room.text.c_str());
    info.m_roomWord4 = room.word4;
    info.m_roomWord5 = room.word5;
    info.m_roomWord6 = room.word6;
    RZCopyWide(info.m_password, room.password.c_str());
    info.m_roomValue = room.value;
    info.m_state = room.forcedState.value_or(room.members.size() > 1 ? kRoomOpen : kRoomAlone);
    return info;
}

// A channel is the same room seen through the channel records; word 1 carries the guild's
// word, as a guild's online information built from its channel expects.
CRZChannelInfo2Record ChannelInfo(const RZRoom& room)
{
    CRZChannelInfo2Record info(RoomInfoEx(room));
    info.m_channelWord1 = room.word3;
    return info;
}

CRZChatRoomMemberRecord RoomMember(const RZPerson& person)
{
    CRZChatRoomMemberRecord member;
    RZCopyWide(member.m_loginId, person.m_loginId.c_str());
    member.m_serial = CRZSerial64::FromValue(person.m_serial);
    member.m_status = person.m_status;
    RZCopyWide(member.m_name, person.m_nickname.c_str());
    return member;
}

// Channel members carry a 32-bit id: the serial's low half, which holds the whole serial
// of every account the stand-in serves.
uint32_t ChannelMemberId(uint64_t serial)
{
    return RZLow32(serial);
}

CRZChannelMemberRecord ChannelMember(const RZPerson& person)
{
    CRZChannelMemberRecord member;
    member.m_memberId = ChannelMemberId(person.m_serial);
    member.m_memberName = person.m_nickname.c_str();
    return member;
}

} // namespace

class RZRoomAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        table.Add(CRZCreateChatRoomFunc::kCode, [this](CRZFunc& request) {
            const auto& r = static_cast<CRZCreateChatRoomFunc&>(request);
            return CreateChatRoom(CRZChatRoomInfoExRecord(r.m_room), true);
        });
        table.Add(CRZCreateChatRoomExFunc::kCode, [this](CRZFunc& request) {
            return CreateChatRoom(static_cast<CRZCreateChatRoomExFunc&>(request).m_room, false);
        });
        // The plain form names the room by its serial's low half (room word 2).
        table.Add(CRZJoinToChatRoomFunc::kCode, [this](CRZFunc& request) {
            const auto& r = static_cast<CRZJoinToChatRoomFunc&>(request);
            const uint32_t low = r.m_room.m_roomSerialLow;
            return Join(
                RZRoomKind::ChatRoom, [low](uint64_t serial) { return RZLow32(serial) == low; }, r.m_room.m_roomWord3,
                true, request);
        });
        table.Add(CRZJoinToChatRoomExFunc::kCode, [this](CRZFunc& request) {
            const auto& r = static_cast<CRZJoinToChatRoomExFunc&>(request);
            const uint64_t wanted = r.m_room.m_roomSerial.GetValue();
            return Join(
                RZRoomKind::ChatRoom, [wanted](uint64_t serial) { return serial == wanted; }, r.m_room.m_roomWord3,
                false, request);
        });
        table.Add(CRZCreateChannelFunc::kCode, [this](CRZFunc&) { return CreateChannel(); });
        table.Add(CRZJoinChannelFunc::kCode, [this](CRZFunc& request) {
            const auto& r = static_cast<CRZJoinChannelFunc&>(request);
            const uint64_t wanted = r.m_channel.GetChannelId();
            return Join(
                RZRoomKind::Channel, [wanted](uint64_t serial) { return serial == wanted; }, r.m_channel.m_channelWord1,
                false, request);
        });
        for (uint32_t code = CRZCRRegisterCallbackFunc::kCode; code <= CRZCRGetRoomInfoExFunc::kCode; ++code)
            table.Add(code, [this](CRZFunc& request) { return InRoom(RZRoomKind::ChatRoom, request); });
        for (uint32_t code = CRZCHCloseFunc::kCode; code <= CRZCHSendChannelMessageFunc::kCode; ++code)
            table.Add(code, [this](CRZFunc& request) { return InRoom(RZRoomKind::Channel, request); });
    }

    void Reset() override
    {
        m_rooms.clear();
        m_nextKey = 1;
        m_nextOwnSerial = 1;
    }

    // Offline, the user is in no room or channel any more.
    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        for (const auto& [key, room] : m_rooms)
            m_core.DropScope(ScopeOf(room), key);
        m_rooms.clear();
    }

    // With the world lock held.
    void GuildMemberChanged(const RZWorld::Guild& guild, const RZWorld::GuildMember& member)
    {
        const bool online = IsShownOnlineStatus(member.m_status);
        for (auto& [key, room] : m_rooms) {
            if (room.guildSerial != guild.m_serial)
                continue;
            auto it = std::find_if(room.members.begin() + 1, room.members.end(),
                [&](const RZPerson& p) { return p.m_serial == member.m_serial; });
            const bool present = it != room.members.end();
            if (online && !present) {
                room.members.push_back(PersonOf(member));
                MembersChanged(key, room, room.members.back(), kMemberJoined);
            } else if (!online && present) {
                const RZPerson gone = *it;
                room.members.erase(it);
                MembersChanged(key, room, gone, kMemberLeft);
            }
        }
    }

    bool SetState(uint32_t key, std::optional<uint32_t> state)
    {
        std::lock_guard lock(m_core.Lock());
        RZRoom* room = FindChatRoom(key);
        if (!room)
            return false;
        room->forcedState = state;
        EnqueueState(RZRoomStage::Info, key, *room);
        return true;
    }

    uint32_t FindGuildRoomKey(uint64_t guildSerial)
    {
        std::lock_guard lock(m_core.Lock());
        for (const auto& [key, room] : m_rooms)
            if (room.kind == RZRoomKind::ChatRoom && room.guildSerial == guildSerial)
                return key;
        return 0;
    }

    bool Fail(uint32_t key)
    {
        std::lock_guard lock(m_core.Lock());
        if (!FindChatRoom(key))
            return false;
        Enqueue<CRZCRChatRoomErrorEvent>(RZScope::Room, key, key, 0);
        return true;
    }

private:
    RZRoom* FindChatRoom(uint32_t key)
    {
        auto it = m_rooms.find(key);
        return it == m_rooms.end() || it->second.kind != RZRoomKind::ChatRoom ? nullptr : &it->second;
    }

    static RZScope ScopeOf(const RZRoom& room)
    {
        return room.kind == RZRoomKind::Channel ? RZScope::Channel : RZScope::Room;
    }

    uint32_t Open(RZRoom room)
    {
        const uint32_t key = m_nextKey++;
        m_rooms[key] = std::move(room);
        return key;
    }

    // A room of the user's own, with the user alone in it.
    bool CreateChatRoom(const CRZChatRoomInfoExRecord& wanted, bool plainForm)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        RZRoom room;
        room.plainForm = plainForm;
        room.serial = kOwnRoomSerialBase | m_nextOwnSerial++;
        room.owned = true;
        room.word1 = wanted.m_roomWord1;
        room.word4 = wanted.m_roomWord4;
        room.word5 = wanted.m_roomWord5;
        room.word6 = wanted.m_roomWord6;
        room.title = WideText(wanted.m_roomName, std::size(wanted.m_roomName));
        room.text = WideText(wanted.m_longText, std::size(wanted.m_longText));
        room.password = WideText(wanted.m_password, std::size(wanted.m_password));
        room.members = { SelfOf(m_core.World()) };
        Announce(Open(std::move(room)));
        return true;
    }

    bool CreateChannel()
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        RZRoom channel;
        channel.kind = RZRoomKind::Channel;
        channel.serial = kOwnRoomSerialBase | m_nextOwnSerial++;
        channel.owned = true;
        channel.title = kNewChannelTitle;
        channel.members = { SelfOf(m_core.World()) };
        Announce(Open(std::move(channel)));
        return true;
    }

    // Entering a room or channel the user is in again announces it again (its window comes
    // to the front); otherwise only a guild of the account has a room to enter.
    template <class Match> bool Join(RZRoomKind kind, Match matches, uint32_t word3, bool plainForm, CRZFunc& request)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.MessengerOnline())
            return false;
        for (const auto& [key, room] : m_rooms)
            if (room.kind == kind && matches(room.serial)) {
                Announce(key);
                return true;
            }
        for (const RZWorld::Guild& guild : m_core.World().m_guilds) {
            if (!matches(guild.m_serial))
                continue;
            RZRoom room;
            room.kind = kind;
            room.plainForm = plainForm;
            room.serial = guild.m_serial;
            room.guildSerial = guild.m_serial;
            room.word3 = word3 ? word3 : guild.m_word;
            room.gameCode = guild.m_gameCode;
            room.title = guild.m_name;
            room.members = OnlineGuildMembers(m_core, guild);
            Announce(Open(std::move(room)));
            return true;
        }
        request.m_result = 0;
        return true;
    }

    // The messenger windows hear of the room; its own windows of its establishment once
    // they register.
    void Announce(uint32_t key)
    {
        const RZRoom& room = m_rooms.at(key);
        EnqueueState(RZRoomStage::Created, key, room);
        EnqueueState(RZRoomStage::Established, key, room);
    }

    void EnqueueState(RZRoomStage stage, uint32_t key, const RZRoom& room)
    {
        const RZScope scope = stage == RZRoomStage::Created ? RZScope::Messenger : ScopeOf(room);
        const uint32_t scopeKey = scope == RZScope::Messenger ? 0 : key;
        if (room.kind == RZRoomKind::Channel) {
            const CRZChannelInfo2Record info = ChannelInfo(room);
            const CRZChannelMemberRecord me = ChannelMember(room.members.front());
            if (stage == RZRoomStage::Created)
                Enqueue<CRZChannelCreatedEvent>(scope, scopeKey, key, info, me);
            else if (stage == RZRoomStage::Established)
                Enqueue<CRZChannelEstablishedEvent>(scope, scopeKey, key, info, me);
            else
                Enqueue<CRZChannelInfoEvent>(scope, scopeKey, key, info, me);
            return;
        }
        const CRZChatRoomInfoExRecord info = RoomInfoEx(room);
        const CRZChatRoomMemberRecord me = RoomMember(room.members.front());
        if (room.plainForm) {
            CRZChatRoomInfoRecord plain;
            plain.FillFrom(info);
            if (stage == RZRoomStage::Created)
                Enqueue<CRZCRChatRoomCreatedEvent>(scope, scopeKey, key, plain, me);
            else if (stage == RZRoomStage::Established)
                Enqueue<CRZCRChatRoomEstablishedEvent>(scope, scopeKey, key, plain, me);
            else
                Enqueue<CRZCRChatRoomInfoEvent>(scope, scopeKey, key, plain, me);
        } else if (stage == RZRoomStage::Created) {
            Enqueue<CRZCRChatRoomCreatedExEvent>(scope, scopeKey, key, info, me);
        } else if (stage == RZRoomStage::Established) {
            Enqueue<CRZCRChatRoomEstablishedExEvent>(scope, scopeKey, key, info, me);
        } else {
            Enqueue<CRZCRChatRoomInfoExEvent>(scope, scopeKey, key, info, me);
        }
    }

    template <class Event, class... Args> void Enqueue(RZScope scope, uint32_t scopeKey, Args&&... args)
    {
        Event event(std::forward<Args>(args)...);
        m_core.Enqueue(scope, scopeKey, event);
    }

    // A room reports the one member who changed; a channel its whole list when someone came
    // or went, and the one entry when it changed.
    void MembersChanged(uint32_t key, const RZRoom& room, const RZPerson& person, uint32_t kind)
    {
        if (room.kind == RZRoomKind::ChatRoom) {
            Enqueue<CRZCRChatRoomMemberEvent>(RZScope::Room, key, key, kind, RoomMember(person));
        } else if (kind == kMemberChanged) {
            Enqueue<CRZChannelMemberInfoEvent>(RZScope::Channel, key, key, kind, ChannelMember(person));
        } else {
            std::vector<CRZChannelMemberRecord> members;
            for (const RZPerson& p : room.members)
                members.push_back(ChannelMember(p));
            Enqueue<CRZChannelMemberInfoListEvent>(RZScope::Channel, key, key, members);
        }
    }

    // A line said in a room or channel, after `delayMs`; each record keeps as much of the
    // texts as it holds.
    void Say(uint32_t key, const RZRoom& room, const RZLine& said, uint64_t delayMs)
    {
        if (room.kind == RZRoomKind::ChatRoom) {
            CRZChatMessageRecord message;
            RZCopyWide(message.m_senderName, said.sender.c_str());
            RZCopyWide(message.m_chatHeader, said.header.c_str());
            RZCopyWide(message.m_fontTag, said.fontTag.c_str());
            RZCopyWide(message.m_text, said.text.c_str());
            CRZCRChatRoomMessageReceivedEvent event(key, message, 0, 0);
            EnqueueAfter(delayMs, RZScope::Room, key, event);
            return;
        }
        CRZChannelMessageRecord line;
        line.m_senderName = said.sender.c_str();
        line.m_text = said.text.c_str();
        CRZChannelMessageEvent event(key, line);
        EnqueueAfter(delayMs, RZScope::Channel, key, event);
    }

    // What is said now is queued at once, so that it is in order with what follows it.
    void EnqueueAfter(uint64_t delayMs, RZScope scope, uint32_t key, CRZEvent& event)
    {
        if (delayMs)
            m_core.EnqueueAfter(delayMs, scope, key, event);
        else
            m_core.Enqueue(scope, key, event);
    }

    // The line comes back to the room's windows under the user's own name, and a header
    // naming the user: nobody speaks or types for someone else, and only an empty line
    // (a typing notice) may come from the notice sender. Another member answers later.
    void SendMessage(uint32_t key, const RZRoom& room, const RZLine& sent)
    {
        const RZPerson& me = room.members.front();
        const bool notice = sent.text.empty() && sent.sender == kRZNoticeSender;
        const bool typing = notice && sent.header.find(kTyping) != std::u16string::npos;
        Say(key, room,
            { notice ? kRZNoticeSender : me.m_nickname, Decimal(me.m_serial) + (typing ? u",typing" : u",idle"),
                sent.fontTag, sent.text },
            0);
        if (sent.text.empty() || room.members.size() < 2)
            return;
        const RZPerson& other = room.members[1];
        Say(key, room, { other.m_nickname, Decimal(other.m_serial) + u",idle", u"", MemberAnswerText(sent.text) },
            kMemberAnswerDelayMs);
    }

    // An online friend comes in when the user invites them by login id into a room of the
    // user's own; a banned one stays out.
    bool Invite(uint32_t key, RZRoom& room, const std::u16string& loginId)
    {
        if (!room.owned)
            return false;
        for (const RZWorldFriend& f : m_core.World().m_friends) {
            if (!os::AsciiEqualNoCase(f.m_loginId, loginId.c_str()) || !IsShownOnlineStatus(f.m_status))
                continue;
            if (room.banned.count(f.m_serial))
                return false;
            for (const RZPerson& p : room.members)
                if (p.m_serial == f.m_serial)
                    return false;
            room.members.push_back({ f.m_loginId, f.m_serial, f.m_nickname, f.m_status, true });
            MembersChanged(key, room, room.members.back(), kMemberJoined);
            return true;
        }
        return false;
    }

    // The user may send someone else out of a room of the user's own, and keep them out.
    template <class Match> bool Ban(uint32_t key, RZRoom& room, Match matches)
    {
        if (!room.owned)
            return false;
        auto it = std::find_if(room.members.begin() + 1, room.members.end(), matches);
        if (it == room.members.end())
            return false;
        const RZPerson gone = *it;
        room.banned.insert(gone.m_serial);
        room.members.erase(it);
        MembersChanged(key, room, gone, kMemberLeft);
        return true;
    }

    // The user's own entry: a new name (the one shown), never another serial or id.
    bool ChangeMyName(uint32_t key, RZRoom& room, const std::u16string& name)
    {
        if (name.empty())
            return false;
        room.members.front().m_nickname = name;
        MembersChanged(key, room, room.members.front(), kMemberChanged);
        return true;
    }

    // A request inside a room or channel names it by its request value; an unknown key, or
    // the key of the other kind, is refused.
    bool InRoom(RZRoomKind kind, CRZFunc& request)
    {
        std::lock_guard lock(m_core.Lock());
        const uint32_t key = request.GetRequestValue();
        auto it = m_rooms.find(key);
        if (it == m_rooms.end() || it->second.kind != kind) {
            request.m_result = 0;
            return true;
        }
        RZRoom& room = it->second;
        bool ok = true;
        if (request.GetCode() == CRZCRCloseFunc::kCode || request.GetCode() == CRZCHCloseFunc::kCode) {
            m_core.DropScope(ScopeOf(room), key);
            m_rooms.erase(it);
        } else if (kind == RZRoomKind::ChatRoom) {
            ok = ChatRoomRequest(key, room, request);
        } else {
            ok = ChannelRequest(key, room, request);
        }
        if (!ok)
            request.m_result = 0;
        return true;
    }

    bool ChatRoomRequest(uint32_t key, RZRoom& room, CRZFunc& request)
    {
        switch (request.GetCode()) {
        case CRZCRRegisterCallbackFunc::kCode: {
            const auto& r = static_cast<CRZCRRegisterCallbackFunc&>(request);
            if (!r.m_window)
                return false;
            m_core.Register(RZScope::Room, key, r.m_window, r.m_message);
            return true;
        }
        case CRZCRGetRoomInfoFunc::kCode:
            static_cast<CRZCRGetRoomInfoFunc&>(request).m_room.FillFrom(RoomInfoEx(room));
            return true;
        case CRZCRGetRoomInfoExFunc::kCode:
            static_cast<CRZCRGetRoomInfoExFunc&>(request).m_room = RoomInfoEx(room);
            return true;
        case CRZCRChangeRoomInfoFunc::kCode:
            return ChangeRoomInfo(key, room, static_cast<CRZCRChangeRoomInfoFunc&>(request));
        case CRZCRChangeMyInfoFunc::kCode: {
            const auto& member = static_cast<CRZCRChangeMyInfoFunc&>(request).m_member;
            return ChangeMyName(key, room, WideText(member.m_name, std::size(member.m_name)));
        }
        case CRZCRGetMemberListFunc::kCode: {
            auto& list = static_cast<CRZCRGetMemberListFunc&>(request).m_members;
            list.clear();
            for (const RZPerson& p : room.members)
                list.push_back(RoomMember(p));
            return true;
        }
        case CRZCRInviteUserFunc::kCode: {
            const auto& r = static_cast<CRZCRInviteUserFunc&>(request);
            return Invite(key, room, WideText(r.m_text1, std::size(r.m_text1)));
        }
        case CRZCRBanUserFunc::kCode: {
            const uint64_t id = static_cast<CRZCRBanUserFunc&>(request).m_userId;
            return Ban(key, room, [id](const RZPerson& p) { return p.m_serial == id; });
        }
        case CRZCRSendChatMessageFunc::kCode: {
            const CRZChatMessageRecord& m = static_cast<CRZCRSendChatMessageFunc&>(request).m_message;
            SendMessage(key, room,
                { WideText(m.m_senderName, std::size(m.m_senderName)),
                    WideText(m.m_chatHeader, std::size(m.m_chatHeader)), WideText(m.m_fontTag, std::size(m.m_fontTag)),
                    WideText(m.m_text, std::size(m.m_text)) });
            return true;
        }
        case CRZCRGetMemberInfoFunc::kCode: {
            auto& r = static_cast<CRZCRGetMemberInfoFunc&>(request);
            if (r.m_selector != kOwnMemberSelector)
                return false;
            r.m_member = RoomMember(room.members.front());
            return true;
        }
        default: return false;
        }
    }

    // Only the user's own room changes, and only in the properties the mask names.
    bool ChangeRoomInfo(uint32_t key, RZRoom& room, const CRZCRChangeRoomInfoFunc& change)
    {
        if (!room.owned)
            return false;
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kText)
            room.text = WideText(change.m_text, std::size(change.m_text));
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kWord1)
            room.word4 = change.m_word1;
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kWord2)
            room.word5 = change.m_word2;
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kWord3)
            room.word6 = change.m_word3;
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kValue)
            room.value = change.m_value;
        if (change.m_mask & CRZCRChangeRoomInfoFunc::kShortText)
            room.title = WideText(change.m_shortText, std::size(change.m_shortText));
        EnqueueState(RZRoomStage::Info, key, room);
        return true;
    }

    bool ChannelRequest(uint32_t key, RZRoom& room, CRZFunc& request)
    {
        switch (request.GetCode()) {
        case CRZCHGetChannelInfoFunc::kCode:
            static_cast<CRZCHGetChannelInfoFunc&>(request).m_channelInfo = ChannelInfo(room);
            return true;
        case CRZCHChangeChannelInfoFunc::kCode: {
            if (!room.owned)
                return false;
            const CRZChatRoomInfoExRecord wanted(static_cast<CRZCHChangeChannelInfoFunc&>(request).m_channelInfo);
            room.title = WideText(wanted.m_roomName, std::size(wanted.m_roomName));
            room.text = WideText(wanted.m_longText, std::size(wanted.m_longText));
            room.password = WideText(wanted.m_password, std::size(wanted.m_password));
            EnqueueState(RZRoomStage::Info, key, room);
            return true;
        }
        case CRZCHGetMemberInfoListFunc::kCode: {
            auto& list = static_cast<CRZCHGetMemberInfoListFunc&>(request).m_members;
            list.clear();
            for (const RZPerson& p : room.members)
                list.push_back(ChannelMember(p));
            return true;
        }
        case CRZCHChangeMyInfoFunc::kCode:
            return ChangeMyName(key, room, static_cast<CRZCHChangeMyInfoFunc&>(request).m_member.m_memberName.Get());
        case CRZCHInviteUserFunc::kCode:
            return Invite(key, room, static_cast<CRZCHInviteUserFunc&>(request).m_inviteText1.Get());
        case CRZCHBanUserFunc::kCode: {
            const uint32_t id = static_cast<CRZCHBanUserFunc&>(request).m_banWord;
            return Ban(key, room, [id](const RZPerson& p) { return ChannelMemberId(p.m_serial) == id; });
        }
        case CRZCHSendChannelMessageFunc::kCode: {
            // Channel lines are always ordinary: a notice or system line is the core's to send.
            const CRZChannelMessageRecord& m = static_cast<CRZCHSendChannelMessageFunc&>(request).m_message;
            SendMessage(key, room, { u"", u"", u"", m.m_text.Get() });
            return true;
        }
        default: return false;
        }
    }

    std::map<uint32_t, RZRoom> m_rooms; // by room or channel key
    uint32_t m_nextKey { 1 };
    uint32_t m_nextOwnSerial { 1 };
};

ZQ_CORE_ANSWER_FAMILY(RZRoomAnswers);

void GuildMemberChanged(CRZCoreStandIn& core, const RZWorld::Guild& guild, const RZWorld::GuildMember& member)
{
    if (auto* rooms = core.FindFamily<RZRoomAnswers>())
        rooms->GuildMemberChanged(guild, member);
}

uint32_t FindGuildRoom(uint64_t guildSerial)
{
    auto* rooms = CRZCoreStandIn::Get().FindFamily<RZRoomAnswers>();
    return rooms ? rooms->FindGuildRoomKey(guildSerial) : 0;
}

bool SetRoomState(uint32_t key, std::optional<uint32_t> state)
{
    auto* rooms = CRZCoreStandIn::Get().FindFamily<RZRoomAnswers>();
    return rooms && rooms->SetState(key, state);
}

bool FailRoom(uint32_t key)
{
    auto* rooms = CRZCoreStandIn::Get().FindFamily<RZRoomAnswers>();
    return rooms && rooms->Fail(key);
}

} // namespace zqcore
