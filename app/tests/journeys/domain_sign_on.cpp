// A start from the portal's web page: the program started with "-domain:" and the ticket
// the portal issued signs on by itself, without the login window; a ticket the portal
// did not issue is refused with a box, and the login window then offers the way in by hand.
#include "app/testing/journey_steps.h"
#include "core/world.h"
#include "testing/test_support.h"

#include <algorithm>

namespace {

using zqtest::ShownWindow;

// The ticket the demo world's portal issued the account (ZQ_CORE_TICKET).
constexpr char kIssuedTicket[] = "portal-ticket-5kQ2";

class DomainJourney : public DemoJourney {
protected:
    bool LoginWindowShown()
    {
        const std::vector<std::string> titles = Titles();
        return std::find(titles.begin(), titles.end(), "QUIL LOGIN") != titles.end();
    }

    zqtest::ScopedEnv m_ticket { kRZWorldTicketSetting, kIssuedTicket };
};

TEST_F(DomainJourney, TheIssuedTicketSignsOnWithoutTheLoginWindow)
{
    StartProgram({ std::string("-domain:") + kIssuedTicket });
    const ShownWindow main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main);
    // Signed on, the window turns to the first game and lists its friends.
    EXPECT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, shown once signed on"));
    EXPECT_TRUE(OpenFriendList(main, u"햇살농부"));
    EXPECT_FALSE(LoginWindowShown()) << "no login window for a signed-on start";
    Shot(main, "signed-on");
}

TEST_F(DomainJourney, AnotherTicketIsRefusedAndTheLoginWindowOffered)
{
    StartProgram({ "-domain:someone-elses-ticket" });
    const ShownWindow box = WaitForPaintedWindow("ZelvoQuil 안내");
    ASSERT_TRUE(box);
    EXPECT_TRUE(WaitForText(box, u"서버 패스포트 인증 실패", kBoxTextFont, "the box's reason"));
    EXPECT_FALSE(LoginWindowShown()) << "the box comes first";
    Shot(box, "ticket-refused");
    Click(box, box.rect.width / 2, box.rect.height - 41); // its OK
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil 안내"));

    // The way in by hand.
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);
    EnterLogin(login, kDemoId, kDemoPassword);
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    const ShownWindow main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main);
    EXPECT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, shown once logged in"));
    Shot(main, "logged-in-by-hand");
}

} // namespace
