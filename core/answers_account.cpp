// Set-up, authentication, messenger login, my information, configuration and the friend
// list, answered from the world.
#include "core/portal_demo.h"
#include "core/stand_in.h"
#include "os/text/ascii.h"
#include "protocol/friend_requests.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <unordered_map>

namespace zqcore {

namespace {

// Authentication results the login window knows.
constexpr uint32_t kAuthOk = 0;
constexpr uint32_t kAuthTicketRefused = 20015; // the server's passport check failed
constexpr uint32_t kAuthServerFailed = 20021;
constexpr uint32_t kAuthUnknownId = 20025;
constexpr uint32_t kAuthWrongPassword = 20026;
// Messenger reply codes: 0 logged in, negative codes name a failure.
constexpr int32_t kMessengerOk = 0;
constexpr int32_t kMessengerNotAuthenticated = -3;

} // namespace

bool SameSecret(const std::u16string& expected, const char16_t* given)
{
    const std::u16string offered(given);
    if (offered.size() != expected.size())
        return false;
    char16_t diff = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<char16_t>(expected[i] ^ offered[i]);
    return diff == 0;
}

CRZFriendInfoRecord FriendRecord(const RZWorldFriend& f)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_loginId, f.m_loginId.c_str());
    record.m_serial = CRZSerial64::FromValue(f.m_serial);
    record.m_status = f.m_status;
    // The friend as an entry of one of the account's lists: the list's owner key, then the
    // friend's own identity in it. The key stays the same whatever the friend plays, so
    // that a status change finds the entry it updates.
    record.m_key.m_serial = record.m_serial;
    record.m_key.m_ownerGameCode = f.m_ownerGameCode;
    record.m_key.m_ownerCharacterKey = f.m_ownerCharacter;
    record.m_key.m_gameCode = f.m_ownerGameCode;
    record.m_key.m_characterKey = f.m_characterKey;
    RZCopyWide(record.m_nickname, f.m_nickname.c_str());
    // The in-game flag of an online friend who plays.
    record.m_inGame = f.m_gameCode && f.m_gameCode != kRZHomePortalGameCode && IsShownOnlineStatus(f.m_status) ? 1 : 0;
    record.m_classLevel = 0xFFFFFFFF; // class and level unknown
    return record;
}

RZWorldFriend* FindFriend(RZWorld& world, uint64_t serial)
{
    for (RZWorldFriend& f : world.m_friends)
        if (f.m_serial == serial)
            return &f;
    return nullptr;
}

class RZAccountAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        for (uint32_t code : { CRZInitFunc::kCode, CRZAttachToRZCOServerFunc::kCode, CRZDetachFromRZCOServerFunc::kCode,
                 CRZBringForwardStandAloneMsgFunc::kCode, CRZStartStandAloneMsgFunc::kCode,
                 CRZInitClientObjectFunc::kCode, CRZInitializeFunc::kCode, CRZSetLocaleFunc::kCode })
            table.Add(code, [](CRZFunc&) { return true; });
        table.Add(CRZRegisterCallbackFunc::kCode, [this](CRZFunc& request) {
            const auto& r = static_cast<CRZRegisterCallbackFunc&>(request);
            if (!r.m_window)
                request.m_result = 0;
            else
                m_core.Register(RZScope::Messenger, 0, r.m_window, r.m_message);
            return true;
        });
        table.Add(CRZResetCallbackFunc::kCode, [this](CRZFunc& request) {
            m_core.Unregister(static_cast<CRZResetCallbackFunc&>(request).m_window);
            return true;
        });
        table.Add(CRZLoginAuthFunc::kCode,
            [this](CRZFunc& request) { return LoginAuth(static_cast<CRZLoginAuthFunc&>(request)); });
        table.Add(CRZLogoutAuthFunc::kCode, [this](CRZFunc&) { return Logout(true); });
        table.Add(CRZLoginMessengerFunc::kCode, [this](CRZFunc&) { return LoginMessenger(); });
        table.Add(CRZLogoutMessengerFunc::kCode, [this](CRZFunc&) { return Logout(false); });
        table.Add(CRZGetMyInfoFunc::kCode,
            [this](CRZFunc& request) { return GetMyInfo(static_cast<CRZGetMyInfoFunc&>(request).m_info); });
        table.Add(CRZChangeMyInfoFunc::kCode,
            [this](CRZFunc& request) { return ChangeMyInfo(static_cast<CRZChangeMyInfoFunc&>(request)); });
        table.Add(CRZGetConfigFunc::kCode,
            [this](CRZFunc& request) { return GetConfig(static_cast<CRZGetConfigFunc&>(request).m_config); });
        table.Add(CRZChangeConfigFunc::kCode,
            [this](CRZFunc& request) { return ChangeConfig(static_cast<CRZChangeConfigFunc&>(request).m_config); });
        table.Add(CRZGetFriendListFunc::kCode,
            [this](CRZFunc& request) { return GetFriendList(static_cast<CRZGetFriendListFunc&>(request)); });
        table.Add(CRZGetFriendInfoFunc::kCode,
            [this](CRZFunc& request) { return GetFriendInfo(static_cast<CRZGetFriendInfoFunc&>(request)); });
    }

    bool SetFriendStatus(const std::u16string& loginId, uint32_t status)
    {
        return ChangeFriend(loginId, [status](RZWorldFriend& f) { f.m_status = status; });
    }

    bool SetFriendGame(const std::u16string& loginId, uint32_t gameCode)
    {
        return ChangeFriend(loginId, [gameCode](RZWorldFriend& f) { f.m_gameCode = gameCode; });
    }

private:
    // Changes one friend; once the messenger is online the client hears of his new record.
    template <class Change> bool ChangeFriend(const std::u16string& loginId, Change change)
    {
        std::lock_guard lock(m_core.Lock());
        auto& friends = m_core.World().m_friends;
        auto it = std::find_if(
            friends.begin(), friends.end(), [&](const RZWorldFriend& f) { return f.m_loginId == loginId; });
        if (it == friends.end())
            return false;
        change(*it);
        if (m_core.MessengerOnline()) {
            CRZFriendInfoChangedEvent event(FriendRecord(m_core.World(), *it), 0, nullptr);
            m_core.Enqueue(RZScope::Messenger, 0, event);
        }
        return true;
    }

    bool LoginAuth(CRZLoginAuthFunc& r)
    {
        std::lock_guard lock(m_core.Lock());
        const RZWorld& world = m_core.World();
        if (r.m_loginMode == CRZLoginAuthFunc::kTicketMode)
            r.m_authResult = IsIssuedTicket(world, r.m_loginText) ? kAuthOk : kAuthTicketRefused;
        else if (r.m_loginMode != CRZLoginAuthFunc::kPasswordMode)
            r.m_authResult = kAuthServerFailed;
        else if (!os::AsciiEqualNoCase(world.m_loginId, r.m_userId))
            r.m_authResult = kAuthUnknownId;
        else if (!SameSecret(world.m_password, r.m_password))
            r.m_authResult = kAuthWrongPassword;
        else
            r.m_authResult = kAuthOk;
        m_core.SetAuthenticated(r.m_authResult == kAuthOk);
        return true;
    }

    // Leaving the messenger, and with the authentication leaving everything.
    bool Logout(bool authentication)
    {
        bool wasOnline = false;
        {
            std::lock_guard lock(m_core.Lock());
            if (authentication)
                m_core.SetAuthenticated(false);
            wasOnline = m_core.MessengerOnline();
            m_core.SetMessengerOnline(false);
        }
        if (wasOnline)
            m_core.NotifyMessengerLoggedOut();
        return true;
    }

    // The outcome arrives as events: the reply, then a full refresh, then every friend who
    // is online.
    bool LoginMessenger()
    {
        std::lock_guard lock(m_core.Lock());
        const bool ok = m_core.Authenticated();
        m_core.SetMessengerOnline(ok);
        CRZMessengerReplyEvent reply(ok ? kMessengerOk : kMessengerNotAuthenticated);
        m_core.Enqueue(RZScope::Messenger, 0, reply);
        if (!ok)
            return true;
        CRZRefreshEvent refresh(kRZRefreshFriends);
        m_core.Enqueue(RZScope::Messenger, 0, refresh);
        for (const RZWorldFriend& f : m_core.World().m_friends)
            if (IsShownOnlineStatus(f.m_status)) {
                CRZFriendInfoChangedEvent changed(FriendRecord(m_core.World(), f), 0, nullptr);
                m_core.Enqueue(RZScope::Messenger, 0, changed);
            }
        QueueStatisticsSwitch(m_core);
        return true;
    }

    bool GetMyInfo(CRZUserDetailRecord& info)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.Authenticated())
            return false;
        const RZWorld& world = m_core.World();
        RZCopyWide(info.m_loginId, world.m_loginId.c_str());
        info.m_serial = CRZSerial64::FromValue(world.m_serial);
        RZCopyWide(info.m_userText, world.m_profileText.c_str());
        RZCopyWide(info.m_name, world.m_nickname.c_str());
        info.m_disclosureFlags = world.m_disclosureFlags;
        info.m_age = world.m_age;
        // Offline until the messenger login, whatever the account shows once online.
        info.m_status = m_core.MessengerOnline() ? world.m_status : StatusWord(RZStatus::ShownOffline);
        return true;
    }

    // A new status, profile text, name or disclosure; once online the client hears of it as a refresh.
    bool ChangeMyInfo(const CRZChangeMyInfoFunc& change)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.Authenticated())
            return false;
        RZWorld& world = m_core.World();
        if (change.m_mask & CRZChangeMyInfoFunc::kStatusBit) {
            if (!IsShownOnlineStatus(change.m_status) && change.m_status != StatusWord(RZStatus::ShownOffline))
                return false;
            world.m_status = change.m_status;
        }
        if (change.m_mask & CRZChangeMyInfoFunc::kText1Bit)
            world.m_profileText = change.m_text1;
        if (change.m_mask & CRZChangeMyInfoFunc::kText2Bit)
            world.m_nickname = change.m_text2;
        if (change.m_mask & CRZChangeMyInfoFunc::kDisclosureBit)
            world.m_disclosureFlags = change.m_disclosureFlags;
        if (m_core.MessengerOnline()) {
            CRZRefreshEvent refresh(kRZRefreshFriends);
            m_core.Enqueue(RZScope::Messenger, 0, refresh);
        }
        return true;
    }

    bool GetConfig(CRZConfigSelection& config)
    {
        std::lock_guard lock(m_core.Lock());
        const auto& values = m_core.World().m_config;
        for (int i = 0; i < 4; ++i) {
            auto it = values.find(static_cast<uint32_t>(i));
            config.m_values[i] = it == values.end() ? 0 : it->second & 0xFF;
        }
        config.m_mask &= 0x0F; // the configuration record is not kept
        return true;
    }

    bool ChangeConfig(const CRZConfigSelection& config)
    {
        std::lock_guard lock(m_core.Lock());
        for (int i = 0; i < 4; ++i)
            if (config.m_mask & CRZConfigSelection::ValueBit(i))
                m_core.World().m_config[static_cast<uint32_t>(i)] = config.m_values[i] & 0xFF;
        return true;
    }

    bool GetFriendList(CRZGetFriendListFunc& list)
    {
        std::lock_guard lock(m_core.Lock());
        if (!m_core.Authenticated())
            return false;
        const RZWorld& world = m_core.World();
        list.m_categories.clear();
        list.m_friends.clear();
        // Each category's friends in one pass over the friends, however many categories.
        std::unordered_map<uint32_t, std::vector<const RZWorldFriend*>> members;
        for (const RZWorldFriend& f : world.m_friends)
            members[f.m_categoryId].push_back(&f);
        for (const RZWorldCategory& c : world.m_categories) {
            CRZCategoryFriendsRecord record;
            record.m_categoryId = c.m_id;
            // Words 2 and 3: the owner key of the list the group belongs to.
            record.m_ownerGameCode = c.m_ownerGameCode;
            record.m_ownerCharacterKey = c.m_ownerCharacter;
            RZCopyWide(record.m_name, c.m_name.c_str());
            FillCategoryBytes(world, record);
            if (const auto found = members.find(c.m_id); found != members.end()) {
                record.m_friends.reserve(found->second.size());
                for (const RZWorldFriend* f : found->second)
                    record.m_friends.push_back(FriendRecord(world, *f));
            }
            list.m_categories.push_back(std::move(record));
        }
        // The friends in no category: each list's default group.
        for (const RZWorldFriend& f : world.m_friends)
            if (f.m_categoryId == 0)
                list.m_friends.push_back(FriendRecord(world, f));
        return true;
    }

    bool GetFriendInfo(CRZGetFriendInfoFunc& info)
    {
        std::lock_guard lock(m_core.Lock());
        for (const RZWorldFriend& f : m_core.World().m_friends)
            if (f.m_serial == info.m_key.m_serial.GetValue()) {
                info.m_friend = FriendRecord(m_core.World(), f);
                return true;
            }
        return false;
    }
};

ZQ_CORE_ANSWER_FAMILY(RZAccountAnswers);

bool SetFriendStatus(const std::u16string& loginId, uint32_t status)
{
    auto* account = CRZCoreStandIn::Get().FindFamily<RZAccountAnswers>();
    return account && account->SetFriendStatus(loginId, status);
}

bool SetFriendGame(const std::u16string& loginId, uint32_t gameCode)
{
    auto* account = CRZCoreStandIn::Get().FindFamily<RZAccountAnswers>();
    return account && account->SetFriendGame(loginId, gameCode);
}

} // namespace zqcore
