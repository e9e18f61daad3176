// The client's note box and rejected-user list against the stand-in core library: requests
// through the call channel, note events on the registered window's thread.
#include "client/client.h"
#include "client/core_api.h"
#include "client/event_handler.h"
#include "client/tests/end_to_end_support.h"
#include "core/note_controls.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/game_catalogue.h"
#include "protocol/messenger_events.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using e2etest::PumpPostedEvents;

class NoteWindow : public e2etest::EventWindow<CRZMessengerEventHandler> {
public:
    void OnRefreshEvent(CRZRefreshEvent& event) override { refreshKinds.push_back(event.m_refreshKind); }
    void OnNoteInfoEvent(CRZNoteInfoEvent& event) override
    {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        arrived.push_back(event.m_record);
    }
    void OnRequestNewFriendEvent(CRZRequestNewFriendEvent& event) override { friendRequests.push_back(event.m_record); }
    void OnUserInfoEvent(CRZUserInfoEvent& event) override { users.push_back(event.m_record); }

    std::thread::id owner { std::this_thread::get_id() };
    std::vector<uint32_t> refreshKinds;
    std::vector<CRZNoteInfo2Record> arrived;
    std::vector<CRZNewFriendRequestRecord> friendRequests;
    std::vector<CRZUserDetailRecord> users;
};

// The notes of the received (0) or sent (1) tab as the note box sorts box 2 apart.
std::vector<CRZNoteInfo2Record> Tab(uint32_t sentByte)
{
    std::vector<CRZNoteInfo2Record> notes, tab;
    EXPECT_EQ(CRZClient::GetInstance().GetNoteBox2(2, 0xFFFFFFFF, notes), 1u);
    for (const CRZNoteInfo2Record& n : notes)
        if (n.m_sentByte == sentByte)
            tab.push_back(n);
    return tab;
}

// The client logged in to the demo account with a messenger window on this thread.
class EndToEndNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        id = os::CreateWindow(window);
        ASSERT_NO_FATAL_FAILURE(e2etest::LogIn(id));
        world = zqcore::GetWorld();
        window.refreshKinds.clear();
    }
    void TearDown() override { e2etest::LogOut(id); }
    // The friend of the full list with that login id, or an empty record.
    CRZFriendInfoRecord Friend(const std::u16string& loginId)
    {
        std::vector<CRZCategoryFriendsRecord> categories;
        std::vector<CRZFriendInfoRecord> friends;
        EXPECT_EQ(client.GetFriendList(true, categories, friends), 1);
        for (const CRZCategoryFriendsRecord& c : categories)
            for (const CRZFriendInfoRecord& f : c.m_friends)
                if (loginId == f.m_loginId)
                    return f;
        return {};
    }

    zqtest::TempHome home;
    os::VirtualClock clock;
    RZWorld world;
    CRZClient& client { CRZClient::GetInstance() };
    NoteWindow window;
    os::WindowId id { 0 };
};

TEST_F(EndToEndNotes, NoteBoxSendReceiveAndRejectedUsers)
{
    // The note box as the window reads it.
    const size_t received = Tab(0).size();
    const size_t sent = Tab(1).size();
    ASSERT_GT(received, 0u);
    ASSERT_GT(sent, 0u);
    std::vector<CRZNoteInfo2Record> saved;
    ASSERT_EQ(client.GetNoteBox2(3, 0xFFFFFFFF, saved), 1u);
    EXPECT_FALSE(saved.empty());
    const uint32_t unread = client.GetCount();
    EXPECT_GT(unread, 0u);

    // A note as the compose window sends it: a batch of nicknames, each with ';'.
    EXPECT_EQ(client.SendNoteMsg(1, 0, 0, u"지우;", u"주말 모임 갈게요!", nullptr, nullptr, 0, 0), 1u);
    PumpPostedEvents();
    EXPECT_EQ(window.refreshKinds, std::vector<uint32_t>({ 4 }));
    const std::vector<CRZNoteInfo2Record> sentTab = Tab(1);
    ASSERT_EQ(sentTab.size(), sent + 1);
    EXPECT_EQ(std::u16string(sentTab.back().m_noteText), u"주말 모임 갈게요!");
    ASSERT_EQ(sentTab.back().m_receivers.size(), 1u);
    EXPECT_EQ(std::u16string(sentTab.back().m_receivers[0].m_loginId), u"jiwoo");
    // A batch the core cannot deliver is refused, and the caller hears of it.
    EXPECT_EQ(client.SendNoteMsg(1, 0, 0, u"지우;없는사람;", u"누구?", nullptr, nullptr, 0, 0), 0u);
    PumpPostedEvents();
    EXPECT_EQ(Tab(1).size(), sent + 1);

    // The friend is online and answers by note.
    clock.Advance(1500);
    PumpPostedEvents();
    ASSERT_EQ(window.arrived.size(), 1u);
    EXPECT_EQ(std::u16string(window.arrived[0].m_sender.m_nickname), u"지우");
    EXPECT_EQ(Tab(0).size(), received + 1);
    EXPECT_EQ(client.GetCount(), unread + 1);
    EXPECT_EQ(client.ProcessNoteRead(window.arrived[0].m_noteSerial), 1u);
    EXPECT_EQ(client.GetCount(), unread);

    // The block list: a sender added from the note box form, then taken off again.
    std::vector<CRZRejectedUserRecord> rejected;
    ASSERT_EQ(client.GetRejectedUserList(rejected), 1);
    const size_t listed = rejected.size();
    ASSERT_EQ(client.AppendRejectedUser(
                  CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"지우", nullptr, 0), u"")),
        1u);
    ASSERT_EQ(client.GetRejectedUserList(rejected), 1);
    ASSERT_EQ(rejected.size(), listed + 1);
    client.SendNoteMsg(1, 0, 0, u"jiwoo;", u"또 답장해 줄래요?", nullptr, nullptr, 0, 0);
    clock.Advance(1500);
    PumpPostedEvents();
    EXPECT_EQ(window.arrived.size(), 1u) << "a refused sender's note never arrives";
    EXPECT_EQ(client.RemoveRejectedUser(rejected.back()), 1u);
    ASSERT_EQ(client.GetRejectedUserList(rejected), 1);
    EXPECT_EQ(rejected.size(), listed);
    EXPECT_NE(std::count(window.refreshKinds.begin(), window.refreshKinds.end(), 2u), 0);
}

TEST_F(EndToEndNotes, FriendRequestsBlocksAndUserInformation)
{
    // The add-friend dialog asks a user who is no friend; he stays asked until he answers.
    EXPECT_EQ(client.RequestNewFriend(u"sora", u"친구 해요", 0, kRZHomePortalGameCode, 1, 0, 0), 1u);
    EXPECT_EQ(client.RequestNewFriend(u"nobody", u"누구?", 0, kRZHomePortalGameCode, 1, 0, 0), 0u);
    EXPECT_EQ(Friend(u"sora").m_stateFlags, 2u) << "waiting for the answer";
    clock.Advance(3000);
    PumpPostedEvents();
    EXPECT_EQ(Friend(u"sora").m_stateFlags, 2u) << "nobody answers for the friend asked";
    EXPECT_EQ(window.refreshKinds, std::vector<uint32_t>({ 1 }));

    // A user asks the account; the confirm dialog answers with the event's request id.
    ASSERT_NE(zqcore::AskFriendship(u"junho", u"같이 게임해요"), 0u);
    PumpPostedEvents();
    ASSERT_EQ(window.friendRequests.size(), 1u);
    EXPECT_EQ(client.ConfirmNewFriend(window.friendRequests[0].m_requestId, 1), 1u);
    EXPECT_EQ(std::u16string(Friend(u"junho").m_nickname), u"준호");

    // Blocking shows in the friend's flags.
    const CRZUserKey key = Friend(u"junho").m_key;
    EXPECT_EQ(client.BlockFriend(key, 1), 1u);
    EXPECT_EQ(Friend(u"junho").m_stateFlags & 1, 1u);

    EXPECT_EQ(client.GetUserInfo(u"junho", 0), 1u);
    PumpPostedEvents();
    ASSERT_EQ(window.users.size(), 1u);
    EXPECT_EQ(std::u16string(window.users[0].m_name), u"준호");
}

} // namespace
