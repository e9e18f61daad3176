// The stand-in core's part in the demo's portal: the events of a demo session.
#include "core/tests/core_calls.h"
#include "os/base/clock.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zqcoretest::Call;

class DemoPortalTest : public zqcoretest::CoreCallTest {
protected:
    uint32_t Result(CRZFunc& request)
    {
        EXPECT_EQ(Call(request).answer, 1);
        return request.GetResult();
    }
    void LogOut()
    {
        CRZLogoutMessengerFunc logout;
        ASSERT_EQ(Result(logout), 1u);
    }
    // What the core posted once the clock moved on by that much.
    std::vector<std::unique_ptr<CRZEvent>> After(uint64_t ms)
    {
        m_clock.Advance(ms);
        m_recorder.Pump();
        return std::move(m_recorder.events);
    }

    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
};

TEST_F(DemoPortalTest, ADemoSessionBringsAFriendsGameANoticeAndAnAdvertisingToastOncePerLogin)
{
    SetEnvForTest("ZQ_CORE_DEMO_SESSION", "1");
    LogIn();
    EXPECT_TRUE(After(14'000).empty()) << "the client announces nothing in its first seconds";

    std::vector<std::unique_ptr<CRZEvent>> events = After(16'000);
    ASSERT_EQ(events.size(), 3u);
    // A friend of a game's list who was online and idle now plays that game.
    ASSERT_EQ(events[0]->GetCode(), CRZFriendInfoChangedEvent::kCode);
    const CRZFriendInfoRecord& player = static_cast<CRZFriendInfoChangedEvent&>(*events[0]).m_friend;
    EXPECT_EQ(std::u16string(player.m_loginId), u"sunny");
    EXPECT_EQ(player.m_inGame, 1u);
    EXPECT_EQ(player.m_key.m_gameCode, 0x12101u);
    // The portal's notice, which the client shows as a toast.
    ASSERT_EQ(events[1]->GetCode(), CRZCustomNotifyEvent::kCode);
    const CRZCustomNotifyRecord& notice = static_cast<CRZCustomNotifyEvent&>(*events[1]).m_record;
    EXPECT_EQ(notice.m_kind, 7u);
    EXPECT_EQ(std::u16string(notice.m_notifyText).find(u'\n') != std::u16string::npos, true) << "two lines";
    // The ask to look for an advertising toast.
    ASSERT_EQ(events[2]->GetCode(), CRZNotifyEvent::kCode);
    EXPECT_EQ(static_cast<CRZNotifyEvent&>(*events[2]).m_notifyKind, 1u);
    EXPECT_TRUE(After(60'000).empty()) << "once per login";

    // The logout ends the friend's game and what a login scheduled; the next login
    // brings it all again.
    LogOut();
    for (const RZWorldFriend& f : zqcore::GetWorld().m_friends) {
        if (f.m_loginId == u"sunny") {
            EXPECT_EQ(f.m_gameCode, 0u) << "back from his game";
        }
    }
    LogIn();
    LogOut();
    EXPECT_TRUE(After(60'000).empty()) << "nothing of a login that ended";
    LogIn();
    EXPECT_EQ(After(30'000).size(), 3u);
}

TEST_F(DemoPortalTest, WithoutTheSettingASessionBringsNothingOfItsOwn)
{
    SetEnvForTest("ZQ_CORE_DEMO_SESSION", std::nullopt);
    LogIn();
    EXPECT_TRUE(After(120'000).empty());
}

} // namespace
