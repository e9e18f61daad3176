// The note box, rejected users, friend management and users of the stand-in core, called
// as the client frames its requests.
#include "core/note_controls.h"
#include "core/tests/core_calls.h"
#include "os/base/clock.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/note_requests.h"
#include "protocol/user_info_requests.h"
#include "stream/wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using zqcoretest::Call;

class NotesTest : public zqcoretest::CoreCallTest {
protected:
    void SetUp() override
    {
        CoreCallTest::SetUp();
        m_world = zqcore::GetWorld();
        Register();
    }
    void Authenticate()
    {
        CRZLoginAuthFunc login(m_world.m_loginId.c_str(), m_world.m_password.c_str(), 0);
        ASSERT_EQ(Call(login).answer, 1);
        ASSERT_EQ(login.m_authResult, 0u);
    }
    void LogIn()
    {
        Authenticate();
        CRZLoginMessengerFunc login(0x7FFFFFFF);
        ASSERT_EQ(Call(login).answer, 1);
        Pump();
    }
    // The events posted since the last pump.
    void Pump()
    {
        m_recorder.events.clear();
        m_recorder.Pump();
    }
    // The result word of a call that the core answered.
    uint32_t Result(CRZFunc& request)
    {
        EXPECT_EQ(Call(request).answer, 1);
        return request.GetResult();
    }
    std::vector<CRZNoteInfo2Record> Box(uint32_t box)
    {
        CRZGetNoteBox2Func request(box, 0xFFFFFFFF, 0);
        EXPECT_EQ(Result(request), 1u);
        return request.m_notes;
    }
    static std::optional<CRZNoteInfo2Record> FindNote(
        const std::vector<CRZNoteInfo2Record>& notes, const std::u16string& text)
    {
        for (const CRZNoteInfo2Record& n : notes)
            if (text == n.m_noteText)
                return n;
        return std::nullopt;
    }
    uint32_t Unread()
    {
        CRZGetCountFunc count(2);
        EXPECT_EQ(Result(count), 1u);
        return count.m_count;
    }
    std::vector<CRZRejectedUserRecord> Rejected()
    {
        CRZGetRejectedUserListFunc list;
        EXPECT_EQ(Result(list), 1u);
        return list.m_users;
    }
    uint32_t SendNote(const char16_t* receivers, const char16_t* text)
    {
        // Sender words of someone else: the core sends as the account all the same.
        CRZSendNoteMsgFunc send(1, 0, 0x10002, 77, receivers, text, nullptr, nullptr, 0);
        return Result(send);
    }
    std::vector<uint32_t> RefreshKinds() const
    {
        std::vector<uint32_t> kinds;
        for (const CRZRefreshEvent* e : m_recorder.Of<CRZRefreshEvent>())
            kinds.push_back(e->m_refreshKind);
        return kinds;
    }
    CRZFriendInfoRecord ListedFriend(const std::u16string& loginId, uint32_t* category = nullptr)
    {
        CRZGetFriendListFunc list(0, 0);
        EXPECT_EQ(Call(list).answer, 1);
        for (const CRZCategoryFriendsRecord& c : list.m_categories)
            for (const CRZFriendInfoRecord& f : c.m_friends)
                if (loginId == f.m_loginId) {
                    if (category)
                        *category = c.m_categoryId;
                    return f;
                }
        for (const CRZFriendInfoRecord& f : list.m_friends)
            if (loginId == f.m_loginId) {
                if (category)
                    *category = 0;
                return f;
            }
        return {};
    }
    CRZUserKey KeyOf(const std::u16string& loginId) { return ListedFriend(loginId).m_key; }

    os::VirtualClock m_clock; // delayed answers wait for the test to move it
    RZWorld m_world;
};

TEST_F(NotesTest, RequestsWaitForTheMessengerLogin)
{
    auto box = std::make_shared<CRZGetNoteBox2Func>();
    auto send = std::make_shared<CRZSendNoteMsgFunc>(1, 0, u"haneul;", u"안녕", nullptr, nullptr, 0);
    auto rejected = std::make_shared<CRZGetRejectedUserListFunc>();
    auto block = std::make_shared<CRZBlockFriendFunc>(100002, 0, 0, 0, 0, 0, 1);
    CRZFindUserRequestRecord query;
    RZCopyWide(query.m_queryText, u"yuna");
    auto find = std::make_shared<CRZFindUserFunc>(query);
    auto info = std::make_shared<CRZGetUserInfoFunc>(u"jiwoo", 0);
    const std::shared_ptr<CRZFunc> requests[] = { box, send, rejected, block, find, info };
    Authenticate(); // authenticated, but not in the messenger
    for (const auto& request : requests) {
        SCOPED_TRACE(testing::Message() << std::hex << request->GetCode());
        EXPECT_EQ(Result(*request), 0u);
    }
    EXPECT_TRUE(box->m_notes.empty());
    EXPECT_EQ(zqcore::GetWorld().m_notes.size(), m_world.m_notes.size());
    // The note counter serves the main window before the messenger login.
    EXPECT_GT(Unread(), 0u);
}

TEST_F(NotesTest, NoteBoxHoldsReceivedAndSentNotesApartFromTheSavedOnes)
{
    LogIn();
    const std::vector<CRZNoteInfo2Record> current = Box(2);
    const std::vector<CRZNoteInfo2Record> saved = Box(3);
    size_t inWorld = 0, savedInWorld = 0;
    for (const RZWorld::Note& n : m_world.m_notes) {
        ++(n.m_saved ? savedInWorld : inWorld);
        EXPECT_TRUE(FindNote(n.m_saved ? saved : current, n.m_text).has_value());
    }
    EXPECT_EQ(current.size(), inWorld);
    EXPECT_EQ(saved.size(), savedInWorld);

    // A received note: from the friend's portal identity to the account's.
    const auto received = FindNote(current, u"지난번 게임 정말 재미있었어! 다음에 또 같이 하자.");
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->m_sentByte, 0u);
    EXPECT_EQ(received->m_type, 1u);
    EXPECT_EQ(std::u16string(received->m_sender.m_loginId), u"haneul");
    EXPECT_EQ(std::u16string(received->m_sender.m_nickname), u"하늘");
    EXPECT_EQ(received->m_sender.m_serial.GetLow(), kRZHomePortalGameCode);
    ASSERT_EQ(received->m_receivers.size(), 1u);
    EXPECT_EQ(std::u16string(received->m_receivers[0].m_loginId), m_world.m_loginId);
    const RZSystemTime& t = received->m_noteTime;
    EXPECT_EQ(
        std::vector<int>({ t.year, t.month, t.day, t.hour, t.minute }), std::vector<int>({ 2025, 12, 20, 10, 30 }));

    // The flat form joins the receivers' nicknames.
    CRZGetNoteBoxFunc flat(3, 0xFFFFFFFF, 0);
    ASSERT_EQ(Result(flat), 1u);
    ASSERT_EQ(flat.m_notes.size(), saved.size());
    bool sawJoined = false;
    for (const CRZNoteInfoRecord& n : flat.m_notes)
        sawJoined = sawJoined || std::u16string(n.m_receivers) == u"하늘;지우";
    EXPECT_TRUE(sawJoined);

    CRZGetNoteBox2Func unknown(7, 0xFFFFFFFF, 0);
    EXPECT_EQ(Result(unknown), 0u);
    EXPECT_TRUE(unknown.m_notes.empty());
}

TEST_F(NotesTest, SentNoteGoesToTheSentBoxAndAnOnlineFriendAnswersLater)
{
    LogIn();
    const uint32_t unread = Unread();
    ASSERT_EQ(SendNote(u"haneul;", u"오늘 저녁에 같이 게임할래?"), 1u);
    Pump();
    EXPECT_EQ(RefreshKinds(), std::vector<uint32_t>({ 4 }));
    const auto sent = FindNote(Box(2), u"오늘 저녁에 같이 게임할래?");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->m_sentByte, 1u);
    EXPECT_EQ(std::u16string(sent->m_sender.m_loginId), m_world.m_loginId);
    EXPECT_EQ(sent->m_sender.m_serial.GetLow(), kRZHomePortalGameCode) << "not the identity the request named";
    ASSERT_EQ(sent->m_receivers.size(), 1u);
    EXPECT_EQ(std::u16string(sent->m_receivers[0].m_nickname), u"하늘");

    m_clock.Advance(1499);
    Pump();
    EXPECT_TRUE(m_recorder.events.empty());
    EXPECT_EQ(Box(2).size(), m_world.m_notes.size() - 2 + 1) << "the answer is still on its way";
    m_clock.Advance(1);
    Pump();
    const auto arrived = m_recorder.Of<CRZNoteInfoEvent>();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(std::u16string(arrived[0]->m_record.m_sender.m_loginId), u"haneul");
    EXPECT_EQ(arrived[0]->m_record.m_sentByte, 0u);
    EXPECT_EQ(RefreshKinds(), std::vector<uint32_t>({ 4 }));
    const auto answer = FindNote(Box(2), arrived[0]->m_record.m_noteText);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->m_noteSerial, arrived[0]->m_record.m_noteSerial);
    EXPECT_EQ(answer->m_read, 0u);
    EXPECT_EQ(Unread(), unread + 1);
}

TEST_F(NotesTest, NoteToTheAccountArrivesAtOnceAndBadNotesAreRefusedWhole)
{
    LogIn();
    ASSERT_EQ(SendNote(u"demo;", u"나에게 쓰는 쪽지"), 1u);
    Pump();
    ASSERT_EQ(m_recorder.Of<CRZNoteInfoEvent>().size(), 1u);
    const std::vector<CRZNoteInfo2Record> box = Box(2);
    EXPECT_EQ(std::count_if(box.begin(), box.end(),
                  [](const CRZNoteInfo2Record& n) { return std::u16string(n.m_noteText) == u"나에게 쓰는 쪽지"; }),
        2)
        << "one sent, one received";

    const struct {
        const char16_t* receivers;
        const char16_t* text;
    } refused[] = {
        { u"haneul;nobody;", u"누구?" },
        { u"", u"받는 사람 없음" },
        { u"haneul;", u" \r\n " },
        { u"haneul;minsu;jiwoo;seoyeon;dohyun;yuna;junho;sora;haneul;minsu;jiwoo;", u"열한 명" },
    };
    for (const auto& c : refused)
        EXPECT_EQ(SendNote(c.receivers, c.text), 0u);
    EXPECT_EQ(Box(2).size(), box.size());
    // The list form names its receivers by reference; the sender is the account again.
    CRZNoteInfo2Record listNote;
    listNote.m_sender = CRZUserRefRecord(kRZHomePortalGameCode, u"하늘", u"haneul", 1);
    listNote.SetReceiver(CRZUserRefRecord(kRZHomePortalGameCode, u"도현", u"dohyun", 1));
    RZCopyWide(listNote.m_noteText, u"목록으로 보낸 쪽지");
    CRZSendNoteInfoFunc sendInfo(CRZNoteInfoRecord(listNote), 0);
    ASSERT_EQ(Result(sendInfo), 1u);
    const auto sentInfo = FindNote(Box(2), u"목록으로 보낸 쪽지");
    ASSERT_TRUE(sentInfo.has_value());
    EXPECT_EQ(std::u16string(sentInfo->m_sender.m_loginId), m_world.m_loginId);
    ASSERT_EQ(sentInfo->m_receivers.size(), 1u);
    EXPECT_EQ(std::u16string(sentInfo->m_receivers[0].m_loginId), u"dohyun");
    // A user who is no friend gets the note without answering.
    EXPECT_EQ(SendNote(u"유나;", u"처음 인사드려요"), 1u);
    m_clock.Advance(10'000);
    Pump();
    EXPECT_TRUE(m_recorder.Of<CRZNoteInfoEvent>().empty());
}

TEST_F(NotesTest, ProcessingMarksReadSavesAndDeletes)
{
    LogIn();
    const RZWorld::Note* unreadNote = nullptr;
    for (const RZWorld::Note& n : m_world.m_notes)
        if (!n.m_sent && !n.m_read && !n.m_saved && !unreadNote)
            unreadNote = &n;
    ASSERT_NE(unreadNote, nullptr);
    const uint32_t serial = unreadNote->m_serial;
    const uint32_t unread = Unread();

    CRZProcessNoteFunc read(CRZProcessNoteFunc::kMarkRead, serial);
    ASSERT_EQ(Result(read), 1u);
    EXPECT_EQ(Unread(), unread - 1);
    EXPECT_EQ(FindNote(Box(2), unreadNote->m_text)->m_read, 1u);

    CRZProcessNoteFunc save(CRZProcessNoteFunc::kSave, serial);
    ASSERT_EQ(Result(save), 1u);
    EXPECT_FALSE(FindNote(Box(2), unreadNote->m_text).has_value());
    EXPECT_TRUE(FindNote(Box(3), unreadNote->m_text).has_value());

    CRZProcessNoteFunc remove(CRZProcessNoteFunc::kDelete, serial);
    ASSERT_EQ(Result(remove), 1u);
    EXPECT_FALSE(FindNote(Box(3), unreadNote->m_text).has_value());
    EXPECT_EQ(Result(remove), 0u) << "gone";
    CRZProcessNoteFunc unknownOperation(9, m_world.m_notes.front().m_serial);
    EXPECT_EQ(Result(unknownOperation), 0u);
}

TEST_F(NotesTest, RejectedSendersAreListedAddedAndRemovedAndTheirNotesStayAway)
{
    LogIn();
    ASSERT_EQ(Rejected().size(), m_world.m_rejectedUsers.size());
    EXPECT_EQ(std::u16string(Rejected()[0].m_user.m_nickname), m_world.m_rejectedUsers[0].m_nickname);

    CRZAppendRejectedUserFunc append(
        CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u" 유나 ", nullptr, 0), u"광고"));
    ASSERT_EQ(Result(append), 1u);
    Pump();
    EXPECT_EQ(RefreshKinds(), std::vector<uint32_t>({ 2 }));
    CRZAppendRejectedUserFunc again(
        CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"유나", nullptr, 0), u"스팸"));
    ASSERT_EQ(Result(again), 1u);
    std::vector<CRZRejectedUserRecord> list = Rejected();
    ASSERT_EQ(list.size(), m_world.m_rejectedUsers.size() + 1) << "one entry per sender";
    EXPECT_EQ(std::u16string(list.back().m_user.m_nickname), u"유나");
    EXPECT_EQ(std::u16string(list.back().m_memo), u"스팸");

    EXPECT_FALSE(zqcore::SendNoteToAccount(u"yuna", u"광고입니다"));
    Pump();
    EXPECT_TRUE(m_recorder.Of<CRZNoteInfoEvent>().empty());

    CRZRemoveRejectedUserFunc remove(list.back());
    ASSERT_EQ(Result(remove), 1u);
    EXPECT_EQ(Result(remove), 0u) << "no longer listed";
    EXPECT_EQ(Rejected().size(), m_world.m_rejectedUsers.size());
    EXPECT_TRUE(zqcore::SendNoteToAccount(u"yuna", u"이제 보이나요?"));
    Pump();
    ASSERT_EQ(m_recorder.Of<CRZNoteInfoEvent>().size(), 1u);
    EXPECT_EQ(std::u16string(m_recorder.Of<CRZNoteInfoEvent>()[0]->m_record.m_noteText), u"이제 보이나요?");

    CRZAppendRejectedUserFunc blank(
        CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"  ", nullptr, 0), nullptr));
    EXPECT_EQ(Result(blank), 0u);
    // The list holds thirty senders.
    for (int i = 0; Rejected().size() < 30; ++i) {
        const std::u16string name = u"user" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        CRZAppendRejectedUserFunc fill(
            CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, name.c_str(), nullptr, 0), nullptr));
        ASSERT_EQ(Result(fill), 1u);
    }
    CRZAppendRejectedUserFunc full(
        CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"one more", nullptr, 0), nullptr));
    EXPECT_EQ(Result(full), 0u);
}

TEST_F(NotesTest, ReportsNeedAReasonAndAReceivedNote)
{
    LogIn();
    uint32_t received = 0, sent = 0;
    for (const RZWorld::Note& n : m_world.m_notes)
        (n.m_sent ? sent : received) = n.m_serial;
    const struct {
        uint32_t reason;
        const char16_t* text;
        uint32_t serial;
        uint32_t result;
    } cases[] = {
        { 1, nullptr, received, 1 },
        { 255, u"욕설", received, 1 },
        { 255, u"  ", received, 0 },
        { 7, nullptr, received, 0 },
        { 1, nullptr, sent, 0 },
        { 1, nullptr, 9999, 0 },
    };
    for (const auto& c : cases) {
        CRZSendAccuseNoteMsgFunc accuse(c.reason, c.text, c.serial);
        EXPECT_EQ(Result(accuse), c.result) << c.reason << " " << c.serial;
    }
    CRZSendReportMsgFunc report(5, 16, u"jiwoo", nullptr, u"대화 내용", 0, 0, u"someone else");
    EXPECT_EQ(Result(report), 1u);
    CRZSendReportMsgFunc nobody(5, 16, u"", nullptr, u"대화 내용", 0, 0, u"demo");
    EXPECT_EQ(Result(nobody), 0u);
    EXPECT_EQ(zqcore::AcceptedReportCount(), 3u);
}

TEST_F(NotesTest, BlocksMemosAndCategoryMovesShowInTheFriendList)
{
    LogIn();
    const CRZUserKey minsu = KeyOf(u"minsu");
    CRZBlockFriendFunc block;
    block.m_key = minsu;
    block.m_block = 1;
    ASSERT_EQ(Result(block), 1u);
    CRZChangeFriendMemoExFunc memo;
    memo.m_key = minsu;
    RZCopyWide(memo.m_memo, u"학교 친구");
    ASSERT_EQ(Result(memo), 1u);
    Pump();
    EXPECT_EQ(RefreshKinds(), std::vector<uint32_t>({ 1, 1 }));
    uint32_t category = 0;
    CRZFriendInfoRecord listed = ListedFriend(u"minsu", &category);
    EXPECT_EQ(listed.m_stateFlags & 1, 1u) << "blocked";
    EXPECT_EQ(std::u16string(listed.m_friendText3), u"학교 친구");
    block.m_block = 0;
    ASSERT_EQ(Result(block), 1u);
    EXPECT_EQ(ListedFriend(u"minsu").m_stateFlags & 1, 0u);

    CRZMoveFriendCategoryFunc move;
    move.m_key = minsu;
    move.m_fromCategory = category;
    move.m_toCategory = 2;
    ASSERT_EQ(Result(move), 1u);
    ListedFriend(u"minsu", &category);
    EXPECT_EQ(category, 2u);
    EXPECT_EQ(Result(move), 0u) << "no longer in the category it names";

    CRZBlockFriendFunc stranger(999, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Result(stranger), 0u);
    CRZDeleteFriendFromCategoryFunc remove;
    remove.m_key = minsu;
    remove.m_category = 2;
    ASSERT_EQ(Result(remove), 1u);
    EXPECT_EQ(std::u16string(ListedFriend(u"minsu").m_loginId), u"") << "no friend any more";
}

TEST_F(NotesTest, CategoriesAreAddedRenamedConfiguredAndDeleted)
{
    LogIn();
    CRZAddCategoryFunc add(kRZHomePortalGameCode, 1, u" 길드원 ", 0, 1);
    ASSERT_EQ(Result(add), 1u);
    CRZAddCategoryFunc duplicate(kRZHomePortalGameCode, 1, u"길드원", 0, 1);
    EXPECT_EQ(Result(duplicate), 0u);
    CRZAddCategoryFunc blank(kRZHomePortalGameCode, 1, u"   ", 0, 1);
    EXPECT_EQ(Result(blank), 0u);

    auto categories = [&] {
        CRZGetFriendListFunc list(0, 0);
        EXPECT_EQ(Call(list).answer, 1);
        return list.m_categories;
    };
    std::vector<CRZCategoryFriendsRecord> list = categories();
    ASSERT_EQ(list.size(), m_world.m_categories.size() + 1);
    const uint32_t id = list.back().m_categoryId;
    EXPECT_EQ(std::u16string(list.back().m_name), u"길드원");

    CRZChangeCategoryNameFunc rename(id, u"길드 친구", 0);
    ASSERT_EQ(Result(rename), 1u);
    CRZChangeCategoryAllowTypeFunc allow(id, 3, 0);
    ASSERT_EQ(Result(allow), 1u);
    CRZChangeCategoryPropertyFunc property(id, 0x0E, 0); // no delete, rename or friends
    ASSERT_EQ(Result(property), 1u);
    list = categories();
    EXPECT_EQ(std::u16string(list.back().m_name), u"길드 친구");
    EXPECT_EQ(list.back().m_flags, 0x0E);
    EXPECT_EQ(list.back().m_categoryByte2, 3);
    CRZChangeCategoryNameFunc locked(id, u"다른 이름", 0);
    EXPECT_EQ(Result(locked), 0u);
    CRZAddFriendToCategoryFunc into;
    into.m_key = KeyOf(u"haneul");
    into.m_category = id;
    EXPECT_EQ(Result(into), 0u);
    CRZDeleteCategoryFunc deleteLocked(id, 0);
    EXPECT_EQ(Result(deleteLocked), 0u);

    // Deleting a category moves its friends to the first one left.
    const uint32_t first = m_world.m_categories.front().m_id;
    CRZDeleteCategoryFunc deleteFirst(first, 0);
    ASSERT_EQ(Result(deleteFirst), 1u);
    uint32_t now = 0;
    ListedFriend(u"haneul", &now);
    EXPECT_EQ(now, categories().front().m_categoryId);
    EXPECT_NE(now, first);
    CRZDeleteCategoryFunc unknown(first, 0);
    EXPECT_EQ(Result(unknown), 0u);
}

// A character's list has groups of its own: a group added for the game belongs to its
// list, takes that list's friends (from another group or from none) and no one of
// another list; deleting it is refused while it is the list's last group.
TEST_F(NotesTest, AGameListsGroupsTakeOnlyItsOwnFriends)
{
    constexpr uint32_t kLegend = 0x1200B;
    LogIn();
    CRZAddCategoryFunc add(kLegend, 1, u"사냥 친구", 0, 1);
    ASSERT_EQ(Result(add), 1u);
    CRZAddCategoryFunc samePortalName(kRZHomePortalGameCode, 1, u"사냥 친구", 0, 1);
    EXPECT_EQ(Result(samePortalName), 1u) << "another list may have a group of that name";
    CRZGetFriendListFunc list(0, 0);
    ASSERT_EQ(Call(list).answer, 1);
    const CRZCategoryFriendsRecord* hunting = nullptr;
    for (const CRZCategoryFriendsRecord& c : list.m_categories)
        if (std::u16string(c.m_name) == u"사냥 친구" && c.m_ownerGameCode == kLegend)
            hunting = &c;
    ASSERT_NE(hunting, nullptr);
    EXPECT_EQ(hunting->m_ownerCharacterKey, 1u);
    const uint32_t id = hunting->m_categoryId;

    const auto move = [&](const char16_t* loginId, uint32_t to) {
        uint32_t from = 0;
        const CRZUserKey key = ListedFriend(loginId, &from).m_key;
        if (from == 0) {
            CRZAddFriendToCategoryFunc into;
            into.m_key = key;
            into.m_category = to;
            return Result(into);
        }
        CRZMoveFriendCategoryFunc moved;
        moved.m_key = key;
        moved.m_fromCategory = from;
        moved.m_toCategory = to;
        return Result(moved);
    };
    EXPECT_EQ(move(u"cheolsu", id), 1u) << "from the legend's other group";
    EXPECT_EQ(move(u"gildong", id), 1u) << "from no group";
    EXPECT_EQ(move(u"haneul", id), 0u) << "a friend of the portal's list";
    EXPECT_EQ(move(u"cheolsu", 1), 0u) << "into the portal's group";
    uint32_t now = 0;
    ListedFriend(u"gildong", &now);
    EXPECT_EQ(now, id);

    // Its list keeps one group: the other legend group can go, this one then cannot.
    CRZDeleteCategoryFunc deleteOther(101, 0);
    ASSERT_EQ(Result(deleteOther), 1u);
    ListedFriend(u"younghee", &now);
    EXPECT_EQ(now, id) << "the deleted group's friends moved to the list's group left";
    CRZDeleteCategoryFunc deleteLast(id, 0);
    EXPECT_EQ(Result(deleteLast), 0u);
}

TEST_F(NotesTest, FriendRequestsGoBothWays)
{
    LogIn();
    // Asked by the account: listed at once, unconfirmed while the request waits for the
    // user's answer, and not connected as far as the account can tell (the user asked is
    // on, but tells only his friends).
    CRZNewFriendRequestRecord ask;
    RZCopyWide(ask.m_loginId, u"yuna");
    RZCopyWide(ask.m_message, u"친구 해요!");
    CRZRequestNewFriendFunc request(ask);
    ASSERT_EQ(Result(request), 1u);
    EXPECT_EQ(ListedFriend(u"yuna").m_stateFlags & 2, 2u);
    EXPECT_EQ(ListedFriend(u"yuna").m_status, 0u);
    EXPECT_EQ(ListedFriend(u"yuna").m_inGame, 0u);
    Pump();
    EXPECT_EQ(RefreshKinds(), std::vector<uint32_t>({ 1 }));
    // Refused, each with a box that tells why: asked again, the user himself, an id
    // nobody has.
    EXPECT_EQ(Result(request), 0u) << "already in the list";
    RZCopyWide(request.m_record.m_loginId, u"demo");
    EXPECT_EQ(Result(request), 0u);
    RZCopyWide(request.m_record.m_loginId, u"nobody");
    EXPECT_EQ(Result(request), 0u);
    Pump();
    const auto boxes = m_recorder.Of<CRZServerMessageEvent>();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes)
        EXPECT_EQ(box->m_record.m_messageWord, 1u) << "a kind the main window shows in a box";
    EXPECT_EQ(std::u16string(boxes[0]->m_record.m_messageText), u"이미 친구 목록에 있는 아이디입니다.");
    EXPECT_EQ(std::u16string(boxes[1]->m_record.m_messageText), u"자신의 아이디는 친구로 추가할 수 없습니다.");
    EXPECT_EQ(
        std::u16string(boxes[2]->m_record.m_messageText), u"존재하지 않는 아이디입니다.\n아이디를 확인해 주세요.");
    EXPECT_TRUE(RefreshKinds().empty());
    m_clock.Advance(60'000);
    Pump();
    EXPECT_EQ(ListedFriend(u"yuna").m_stateFlags & 2, 2u) << "nobody answers for the user";

    // Asked by a user: the client answers with the request id of the event.
    const uint32_t id = zqcore::AskFriendship(u"junho", u"같이 게임해요");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(zqcore::AskFriendship(u"haneul", u"이미 친구"), 0u);
    Pump();
    const auto asked = m_recorder.Of<CRZRequestNewFriendEvent>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->m_record.m_requestId, id);
    EXPECT_EQ(std::u16string(asked[0]->m_record.m_loginId), u"junho");
    EXPECT_EQ(std::u16string(asked[0]->m_record.m_message), u"같이 게임해요");
    CRZConfirmNewFriendFunc unclear(id, 3, 0);
    EXPECT_EQ(Result(unclear), 0u);
    CRZConfirmNewFriendFunc accept(id, 1, 0);
    ASSERT_EQ(Result(accept), 1u);
    EXPECT_EQ(std::u16string(ListedFriend(u"junho").m_nickname), u"준호");
    EXPECT_EQ(Result(accept), 0u) << "answered once";

    const uint32_t declined = zqcore::AskFriendship(u"sora", u"안녕");
    CRZConfirmNewFriendFunc reject(declined, 2, 0);
    ASSERT_EQ(Result(reject), 1u);
    EXPECT_EQ(std::u16string(ListedFriend(u"sora").m_loginId), u"");
}

TEST_F(NotesTest, UserInformationAndSearchesAnswerThroughEvents)
{
    LogIn();
    CRZGetUserInfoFunc info(u"JIWOO", 0);
    ASSERT_EQ(Result(info), 1u);
    CRZGetUserInfoFunc unknown(u"nobody", 0);
    EXPECT_EQ(Result(unknown), 0u);
    Pump();
    const auto infos = m_recorder.Of<CRZUserInfoEvent>();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(std::u16string(infos[0]->m_record.m_loginId), u"jiwoo");
    EXPECT_EQ(std::u16string(infos[0]->m_record.m_name), u"지우");

    const struct {
        const char16_t* text;
        std::vector<std::u16string> ids;
    } searches[] = {
        { u"YUNA", { u"yuna" } },
        { u"민", { u"minsu" } },
        { u"zzz", {} },
    };
    for (const auto& s : searches) {
        CRZFindUserRequestRecord query;
        RZCopyWide(query.m_queryText, s.text);
        CRZFindUserFunc find(query);
        ASSERT_EQ(Result(find), 1u);
        ASSERT_NE(find.m_searchReplyWord, 0u);
        Pump();
        const auto ready = m_recorder.Of<CRZFindUserReplyEvent>();
        ASSERT_EQ(ready.size(), 1u);
        EXPECT_EQ(ready[0]->m_word, find.m_searchReplyWord);
        CRZGetFindUserResultFunc results(find.m_searchReplyWord);
        ASSERT_EQ(Result(results), 1u);
        std::vector<std::u16string> ids;
        for (const CRZFindUserResultRecord& r : results.m_results)
            ids.emplace_back(r.m_resultText1);
        EXPECT_EQ(ids, s.ids);
    }
    CRZFindUserRequestRecord empty;
    CRZFindUserFunc blank(empty);
    EXPECT_EQ(Result(blank), 0u);
    CRZGetFindUserResultFunc never(12345);
    EXPECT_EQ(Result(never), 0u);
}

TEST(NotesWorldFile, ReadsNotesUsersAndRejectedSenders)
{
    RZWorld world;
    std::string error;
    ASSERT_TRUE(ParseRZWorld("account kim 7 K\npassword p\ncategory 1 c\nfriend 1 lee 8 10 0 L\n"
                             "user park 9 12 박\n"
                             "note 3 sent 1 0 lee,park 2024-02-29 23:59 둘에게 쓴 쪽지\n"
                             "note 4 received 0 1 lee 2024-03-01 00:00 보관한 쪽지\n"
                             "rejected 65536 spammer\n"
                             "rejected 65538 bot 게임 광고\n"
                             "friendflags 8 1\nmemo 8 회사 동료\ncategorybytes 1 2 0\n",
        world, error))
        << error;
    ASSERT_EQ(world.m_users.size(), 1u);
    EXPECT_EQ(world.m_users[0].m_nickname, u"박");
    ASSERT_EQ(world.m_notes.size(), 2u);
    EXPECT_TRUE(world.m_notes[0].m_sent);
    EXPECT_EQ(world.m_notes[0].m_peers, std::vector<std::u16string>({ u"lee", u"park" }));
    EXPECT_EQ(world.m_notes[0].m_unixMs, 1'709'251'140'000);
    EXPECT_TRUE(world.m_notes[1].m_saved);
    EXPECT_FALSE(world.m_notes[1].m_read);
    ASSERT_EQ(world.m_rejectedUsers.size(), 2u);
    EXPECT_EQ(world.m_rejectedUsers[0].m_memo, u"");
    EXPECT_EQ(world.m_rejectedUsers[1].m_gameCode, 65538u);
    EXPECT_EQ(world.m_rejectedUsers[1].m_memo, u"게임 광고");
    EXPECT_EQ(world.m_friendFlags.at(8), 1u);
    EXPECT_EQ(world.m_friendMemos.at(8), u"회사 동료");
    EXPECT_EQ(world.m_categoryBytes.at(1).first, 2);

    const char* malformed[] = {
        "note 3 kept 1 0 lee 2024-02-29 23:59 x\n",
        "note 3 sent 1 0 lee 2024-02-29 x\n",
        "note 0 sent 1 0 lee 2024-02-29 23:59 x\n",
        "note 3 sent 1 0 lee 2024-02-29 23:59 x\nnote 3 sent 1 0 lee 2024-02-29 23:59 y\n",
        "rejected portal spammer\n",
        // Dates: every field in its range, the year one a note's date carries.
        "note 1 received 0 0 a 300000000-1-1 0:0 t\n",
        "note 1 received 0 0 a 2024-99-1 0:0 t\n",
        "note 1 received 0 0 a 2024-1-99 0:0 t\n",
        "note 1 received 0 0 a 2023-02-29 0:0 t\n",
        "note 1 received 0 0 a 2024-1-1 99:0 t\n",
        "note 1 received 0 0 a 2024-1-1 24:00 t\n",
        "note 1 received 0 0 a 2024-1-1 0:60 t\n",
        "note 1 received 0 0 a 0-1-1 0:0 t\n",
        "note 1 received 0 0 a 2024-1-1x 0:0 t\n",
        "note 1 received 0 0 a 2024-1 0:0 t\n",
        "note 1 received 0 0 a 2024-1-1-1 0:0 t\n",
        "note 1 received 0 0 a 2024-1-1 0:0:0 t\n",
        "note 1 received 0 0 a 99999999999-1-1 0:0 t\n",
    };
    for (const char* line : malformed) {
        EXPECT_FALSE(ParseRZWorld(std::string("account kim 7 K\npassword p\n") + line, world, error)) << line;
        EXPECT_NE(error.find("expected"), std::string::npos) << error;
    }
}

} // namespace
