// Friend management (requests to become friends and their answers, blocks, memos, moving
// friends between categories), the categories themselves, users' information and user
// searches, answered against the world.
#include "core/locked_answer.h"
#include "core/note_controls.h"
#include "core/people.h"
#include "core/stand_in.h"
#include "os/base/clock.h"
#include "os/text/ascii.h"
#include "protocol/friend_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/user_info_requests.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <map>

namespace zqcore {

namespace {

// Category flag byte: what the friend list may not do with a category.
constexpr uint8_t kCategoryNoDelete = 0x02;
constexpr uint8_t kCategoryNoRename = 0x04;
constexpr uint8_t kCategoryNoFriends = 0x08;
// Confirmation answers.
constexpr uint32_t kAccept = 1;
constexpr uint32_t kReject = 2;
// Searches whose results are kept for the client to fetch.
constexpr size_t kKeptSearches = 8;
// The portal's answers to a friend request it refuses: an id it does not know, one
// already in the list (asked before, or a friend), the user himself.
constexpr char16_t kUnknownIdText[] = u"존재하지 않는 아이디입니다.\n아이디를 확인해 주세요.";
constexpr char16_t kAlreadyFriendText[] = u"이미 친구 목록에 있는 아이디입니다.";
constexpr char16_t kOwnIdText[] = u"자신의 아이디는 친구로 추가할 수 없습니다.";

// A game with servers asks for "[server]id": the id is what follows the server.
std::u16string WithoutServer(const std::u16string& id)
{
    const size_t close = id.find(u']');
    return !id.empty() && id.front() == u'[' && close != std::u16string::npos ? id.substr(close + 1) : id;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

std::u16string Trimmed(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool FindPerson(const RZWorld& world, bool online, const std::u16string& name, RZPerson& person)
{
    if (name.empty())
        return false;
    auto matches = [&](const std::u16string& loginId, const std::u16string& nickname) {
        return os::AsciiEqualNoCase(loginId, name.c_str()) || nickname == name;
    };
    if (matches(world.m_loginId, world.m_nickname)) {
        person = { world.m_loginId, world.m_serial, world.m_nickname, online ? world.m_status : 13, false, true };
        return true;
    }
    for (const RZWorldFriend& f : world.m_friends)
        if (matches(f.m_loginId, f.m_nickname)) {
            person = { f.m_loginId, f.m_serial, f.m_nickname, f.m_status, true, false };
            return true;
        }
    for (const RZWorld::User& u : world.m_users)
        if (matches(u.m_loginId, u.m_nickname)) {
            person = { u.m_loginId, u.m_serial, u.m_nickname, u.m_status, false, false };
            return true;
        }
    return false;
}

CRZUserRefRecord PortalRef(const std::u16string& loginId, const std::u16string& nickname)
{
    return CRZUserRefRecord(kRZHomePortalGameCode, nickname.c_str(), loginId.c_str(), kRZPortalCharacterKey);
}

static uint32_t FriendFlags(const RZWorld& world, uint64_t serial)
{
    const auto flags = world.m_friendFlags.find(serial);
    return flags == world.m_friendFlags.end() ? 0 : flags->second;
}

CRZFriendInfoRecord FriendRecord(const RZWorld& world, const RZWorldFriend& f)
{
    CRZFriendInfoRecord record = FriendRecord(f);
    record.m_stateFlags = FriendFlags(world, f.m_serial);
    const auto memo = world.m_friendMemos.find(f.m_serial);
    if (memo != world.m_friendMemos.end())
        RZCopyWide(record.m_friendText3, memo->second.c_str());
    return record;
}

void FillCategoryBytes(const RZWorld& world, CRZCategoryInfoRecord& record)
{
    const auto bytes = world.m_categoryBytes.find(record.m_categoryId);
    if (bytes != world.m_categoryBytes.end()) {
        record.m_flags = bytes->second.first;
        record.m_categoryByte2 = bytes->second.second;
    }
}

class RZPeopleAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        AddOnlineAnswer<CRZRequestNewFriendFunc>(table, m_core, this, &RZPeopleAnswers::RequestNewFriend);
        AddOnlineAnswer<CRZConfirmNewFriendFunc>(table, m_core, this, &RZPeopleAnswers::ConfirmNewFriend);
        AddOnlineAnswer<CRZBlockFriendFunc>(table, m_core, this, &RZPeopleAnswers::BlockFriend);
        AddOnlineAnswer<CRZChangeFriendMemoFunc>(table, m_core, this, &RZPeopleAnswers::ChangeFriendMemo);
        AddOnlineAnswer<CRZChangeFriendMemoExFunc>(table, m_core, this, &RZPeopleAnswers::ChangeFriendMemoEx);
        AddOnlineAnswer<CRZAddFriendToCategoryFunc>(table, m_core, this, &RZPeopleAnswers::AddFriendToCategory);
        AddOnlineAnswer<CRZDeleteFriendFromCategoryFunc>(
            table, m_core, this, &RZPeopleAnswers::DeleteFriendFromCategory);
        AddOnlineAnswer<CRZMoveFriendCategoryFunc>(table, m_core, this, &RZPeopleAnswers::MoveFriendCategory);
        AddOnlineAnswer<CRZAddCategoryFunc>(table, m_core, this, &RZPeopleAnswers::AddCategory);
        AddOnlineAnswer<CRZDeleteCategoryFunc>(table, m_core, this, &RZPeopleAnswers::DeleteCategory);
        AddOnlineAnswer<CRZChangeCategoryNameFunc>(table, m_core, this, &RZPeopleAnswers::ChangeCategoryName);
        AddOnlineAnswer<CRZChangeCategoryPropertyFunc>(table, m_core, this, &RZPeopleAnswers::ChangeCategoryBytes);
        AddOnlineAnswer<CRZChangeCategoryAllowTypeFunc>(table, m_core, this, &RZPeopleAnswers::ChangeCategoryBytes);
        AddOnlineAnswer<CRZGetUserInfoFunc>(table, m_core, this, &RZPeopleAnswers::GetUserInfo);
        AddOnlineAnswer<CRZFindUserFunc>(table, m_core, this, &RZPeopleAnswers::FindUser);
        AddOnlineAnswer<CRZGetFindUserResultFunc>(table, m_core, this, &RZPeopleAnswers::GetFindUserResult);
    }

    void Reset() override
    {
        m_incoming.clear();
        m_nextRequestId = 1;
        m_searches.clear();
        m_nextSearch = 1;
    }

    void MessengerLoggedOut() override
    {
        std::lock_guard lock(m_core.Lock());
        m_incoming.clear();
        m_searches.clear();
    }

    uint32_t AskFriendship(const std::u16string& loginId, const std::u16string& message)
    {
        std::lock_guard lock(m_core.Lock());
        RZPerson person;
        if (!m_core.MessengerOnline() || !FindPerson(m_core.World(), true, loginId, person) || person.m_isFriend
            || person.m_isSelf)
            return 0;
        const uint32_t id = m_nextRequestId++;
        m_incoming[id] = person.m_serial;
        CRZNewFriendRequestRecord record;
        record.m_requestId = id;
        RZCopyWide(record.m_loginId, person.m_loginId.c_str());
        record.m_gameCode = kRZHomePortalGameCode;
        record.m_requestWord5 = kRZHomePortalGameCode;
        RZCopyWide(record.m_message, message.c_str());
        CRZRequestNewFriendEvent event(record);
        m_core.Enqueue(RZScope::Messenger, 0, event);
        return id;
    }

private:
    // The friend list windows rebuild their tree from the refreshed list.
    void FriendsChanged(uint64_t delayMs = 0) { EnqueueRefresh(m_core, kRZRefreshFriends, delayMs); }

    static RZWorldCategory* FindCategory(RZWorld& world, uint32_t id)
    {
        for (RZWorldCategory& c : world.m_categories)
            if (c.m_id == id)
                return &c;
        return nullptr;
    }
    static uint8_t CategoryFlags(const RZWorld& world, uint32_t id)
    {
        const auto bytes = world.m_categoryBytes.find(id);
        return bytes == world.m_categoryBytes.end() ? 0 : bytes->second.first;
    }
    static bool SameList(const RZWorldCategory& c, uint32_t ownerGameCode, uint32_t ownerCharacter)
    {
        return c.m_ownerGameCode == ownerGameCode && c.m_ownerCharacter == ownerCharacter;
    }
    // A category of the friend's own list that takes friends.
    static bool TakesFriend(RZWorld& world, uint32_t id, const RZWorldFriend& f)
    {
        const RZWorldCategory* c = FindCategory(world, id);
        return c && SameList(*c, f.m_ownerGameCode, f.m_ownerCharacter)
            && !(CategoryFlags(world, id) & kCategoryNoFriends);
    }
    static bool NameInUse(const RZWorld& world, const RZWorldCategory& named, uint32_t except)
    {
        return std::any_of(world.m_categories.begin(), world.m_categories.end(), [&](const RZWorldCategory& c) {
            return c.m_id != except && c.m_name == named.m_name
                && SameList(c, named.m_ownerGameCode, named.m_ownerCharacter);
        });
    }

    // A new friend goes into the first category, where the friend list shows it.
    void AddFriend(RZWorld& world, const RZPerson& person)
    {
        for (const RZWorldCategory& c : world.m_categories)
            if (SameList(c, kRZHomePortalGameCode, kRZPortalCharacterKey)) {
                world.m_friends.push_back(
                    { person.m_loginId, person.m_serial, person.m_nickname, c.m_id, person.m_status, 0 });
                return;
            }
    }

    // Asking a user who is no friend yet: the user is listed at once, as unconfirmed, and
    // stays so while the request waits for the answer. Until he answers, nobody is told
    // whether he is on: he shows as not connected. An id that names nobody is refused with
    // a box, as the portal answers it.
    bool RequestNewFriend(CRZRequestNewFriendFunc& request, RZWorld& world)
    {
        RZPerson person;
        const std::u16string id
            = Trimmed(WithoutServer(WideText(request.m_record.m_loginId, std::size(request.m_record.m_loginId))));
        if (!FindPerson(world, true, id, person)) {
            m_core.TellNow(kUnknownIdText);
            return false;
        }
        if (person.m_isFriend || person.m_isSelf) {
            m_core.TellNow(person.m_isSelf ? kOwnIdText : kAlreadyFriendText);
            return false;
        }
        if (world.m_categories.empty())
            return false;
        person.m_status = StatusWord(RZStatus::NotConnected);
        AddFriend(world, person);
        world.m_friendFlags[person.m_serial] = kRZFriendUnconfirmed;
        FriendsChanged();
        return true;
    }

    bool ConfirmNewFriend(CRZConfirmNewFriendFunc& request, RZWorld& world)
    {
        const auto it = m_incoming.find(request.m_requestId);
        if (it == m_incoming.end() || (request.m_answer != kAccept && request.m_answer != kReject))
            return false;
        const uint64_t serial = it->second;
        m_incoming.erase(it);
        if (request.m_answer == kAccept && !FindFriend(world, serial)) {
            for (const RZWorld::User& u : world.m_users)
                if (u.m_serial == serial)
                    AddFriend(world, { u.m_loginId, u.m_serial, u.m_nickname, u.m_status, false, false });
            FriendsChanged();
        }
        return true;
    }

    bool BlockFriend(CRZBlockFriendFunc& request, RZWorld& world)
    {
        const uint64_t serial = request.m_key.m_serial.GetValue();
        if (!FindFriend(world, serial) || request.m_block > 1)
            return false;
        uint32_t& flags = world.m_friendFlags[serial];
        flags = request.m_block ? flags | kRZFriendBlocked : flags & ~kRZFriendBlocked;
        FriendsChanged();
        return true;
    }

    bool SetMemo(RZWorld& world, uint64_t serial, const char16_t* memo, size_t capacity)
    {
        if (!FindFriend(world, serial))
            return false;
        const std::u16string text = WideText(memo, capacity);
        if (text.empty())
            world.m_friendMemos.erase(serial);
        else
            world.m_friendMemos[serial] = text;
        FriendsChanged();
        return true;
    }
    bool ChangeFriendMemo(CRZChangeFriendMemoFunc& request, RZWorld& world)
    {
        return SetMemo(world, request.m_serial, request.m_memo, std::size(request.m_memo));
    }
    bool ChangeFriendMemoEx(CRZChangeFriendMemoExFunc& request, RZWorld& world)
    {
        return SetMemo(world, request.m_key.m_serial.GetValue(), request.m_memo, std::size(request.m_memo));
    }

    // A friend sits in one category of this world, so adding one to another category
    // (also as a copy) puts it there.
    bool AddFriendToCategory(CRZAddFriendToCategoryFunc& request, RZWorld& world)
    {
        RZWorldFriend* f = FindFriend(world, request.m_key.m_serial.GetValue());
        if (!f || !TakesFriend(world, request.m_category, *f))
            return false;
        f->m_categoryId = request.m_category;
        FriendsChanged();
        return true;
    }

    bool MoveFriendCategory(CRZMoveFriendCategoryFunc& request, RZWorld& world)
    {
        RZWorldFriend* f = FindFriend(world, request.m_key.m_serial.GetValue());
        if (!f || f->m_categoryId != request.m_fromCategory || !TakesFriend(world, request.m_toCategory, *f))
            return false;
        f->m_categoryId = request.m_toCategory;
        FriendsChanged();
        return true;
    }

    // Taking a friend out of its category ends the friendship.
    bool DeleteFriendFromCategory(CRZDeleteFriendFromCategoryFunc& request, RZWorld& world)
    {
        const uint64_t serial = request.m_key.m_serial.GetValue();
        const RZWorldFriend* f = FindFriend(world, serial);
        if (!f || f->m_categoryId != request.m_category)
            return false;
        std::erase_if(world.m_friends, [&](const RZWorldFriend& other) { return other.m_serial == serial; });
        world.m_friendFlags.erase(serial);
        world.m_friendMemos.erase(serial);
        FriendsChanged();
        return true;
    }

    // A category of the list the request names (the portal's without a game code).
    bool AddCategory(CRZAddCategoryFunc& request, RZWorld& world)
    {
        RZWorldCategory added { 0, Trimmed(WideText(request.m_name, std::size(request.m_name))) };
        if (request.m_gameCode != 0) {
            added.m_ownerGameCode = request.m_gameCode;
            added.m_ownerCharacter = request.m_characterKey;
        }
        if (added.m_name.empty() || NameInUse(world, added, 0))
            return false;
        // The lowest id no category has.
        added.m_id = 1;
        while (FindCategory(world, added.m_id))
            ++added.m_id;
        world.m_categories.push_back(std::move(added));
        FriendsChanged();
        return true;
    }

    // The friends of a deleted category move to the first one left of its list; the
    // list's last category stays.
    bool DeleteCategory(CRZDeleteCategoryFunc& request, RZWorld& world)
    {
        const RZWorldCategory* deleted = FindCategory(world, request.m_category);
        if (!deleted || (CategoryFlags(world, request.m_category) & kCategoryNoDelete))
            return false;
        const RZWorldCategory* heir = nullptr;
        for (const RZWorldCategory& c : world.m_categories)
            if (!heir && c.m_id != deleted->m_id && SameList(c, deleted->m_ownerGameCode, deleted->m_ownerCharacter))
                heir = &c;
        if (!heir)
            return false;
        const uint32_t heirId = heir->m_id;
        std::erase_if(world.m_categories, [&](const RZWorldCategory& c) { return c.m_id == request.m_category; });
        world.m_categoryBytes.erase(request.m_category);
        for (RZWorldFriend& f : world.m_friends)
            if (f.m_categoryId == request.m_category)
                f.m_categoryId = heirId;
        FriendsChanged();
        return true;
    }

    bool ChangeCategoryName(CRZChangeCategoryNameFunc& request, RZWorld& world)
    {
        RZWorldCategory* c = FindCategory(world, request.m_category);
        if (!c)
            return false;
        RZWorldCategory renamed = *c;
        renamed.m_name = Trimmed(WideText(request.m_name, std::size(request.m_name)));
        if (renamed.m_name.empty() || (CategoryFlags(world, c->m_id) & kCategoryNoRename)
            || NameInUse(world, renamed, c->m_id))
            return false;
        c->m_name = std::move(renamed.m_name);
        FriendsChanged();
        return true;
    }

    // The property is the category's flag byte, the allow type its second byte.
    bool ChangeCategoryBytes(CRZCategoryWordFunc& request, RZWorld& world)
    {
        if (!FindCategory(world, request.m_category))
            return false;
        auto& bytes = world.m_categoryBytes[request.m_category];
        (request.GetCode() == CRZChangeCategoryPropertyFunc::kCode ? bytes.first : bytes.second)
            = static_cast<uint8_t>(request.m_value);
        FriendsChanged();
        return true;
    }

    // The information arrives as a user-information event.
    bool GetUserInfo(CRZGetUserInfoFunc& request, RZWorld& world)
    {
        RZPerson person;
        if (!FindPerson(world, true, Trimmed(WideText(request.m_userId, std::size(request.m_userId))), person))
            return false;
        CRZUserDetailRecord detail;
        RZCopyWide(detail.m_loginId, person.m_loginId.c_str());
        detail.m_serial = CRZSerial64::FromValue(person.m_serial);
        detail.m_status = person.m_status;
        RZCopyWide(detail.m_name, person.m_nickname.c_str());
        if (person.m_isSelf)
            RZCopyWide(detail.m_userText, world.m_profileText.c_str());
        CRZUserInfoEvent event(detail);
        m_core.Enqueue(RZScope::Messenger, 0, event);
        return true;
    }

    // Everyone but the account whose login id is the text, or whose nickname holds it. The
    // reply names the search; its results are fetched with that number once the
    // find-user event has said they are ready.
    bool FindUser(CRZFindUserFunc& request, RZWorld& world)
    {
        const std::u16string text
            = Trimmed(WideText(request.m_query.m_queryText, std::size(request.m_query.m_queryText)));
        if (text.empty())
            return false;
        std::vector<CRZFindUserResultRecord> found;
        auto consider
            = [&](const std::u16string& loginId, uint64_t serial, const std::u16string& nickname, uint32_t status) {
                  if (!os::AsciiEqualNoCase(loginId, text.c_str()) && nickname.find(text) == std::u16string::npos)
                      return;
                  CRZFindUserResultRecord result;
                  result.m_serial = CRZSerial64::FromValue(serial);
                  RZCopyWide(result.m_resultText1, loginId.c_str());
                  RZCopyWide(result.m_resultText2, nickname.c_str());
                  result.m_resultWord1 = status;
                  found.push_back(result);
              };
        for (const RZWorldFriend& f : world.m_friends)
            consider(f.m_loginId, f.m_serial, f.m_nickname, f.m_status);
        for (const RZWorld::User& u : world.m_users)
            if (!FindFriend(world, u.m_serial))
                consider(u.m_loginId, u.m_serial, u.m_nickname, u.m_status);
        const uint32_t search = m_nextSearch++;
        m_searches[search] = std::move(found);
        while (m_searches.size() > kKeptSearches)
            m_searches.erase(m_searches.begin());
        request.m_searchReplyWord = search;
        CRZFindUserReplyEvent event(search);
        m_core.Enqueue(RZScope::Messenger, 0, event);
        return true;
    }

    bool GetFindUserResult(CRZGetFindUserResultFunc& request, RZWorld&)
    {
        const auto it = m_searches.find(request.m_searchWord);
        if (it == m_searches.end())
            return false;
        request.m_results = it->second;
        return true;
    }

    std::map<uint32_t, uint64_t> m_incoming; // friend requests to the account by request id: the asker
    uint32_t m_nextRequestId { 1 };
    std::map<uint32_t, std::vector<CRZFindUserResultRecord>> m_searches;
    uint32_t m_nextSearch { 1 };
};

ZQ_CORE_ANSWER_FAMILY(RZPeopleAnswers);

uint32_t AskFriendship(const std::u16string& loginId, const std::u16string& message)
{
    auto* people = CRZCoreStandIn::Get().FindFamily<RZPeopleAnswers>();
    return people ? people->AskFriendship(loginId, message) : 0;
}

} // namespace zqcore
