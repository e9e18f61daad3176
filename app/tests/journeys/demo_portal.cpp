// The demo's local portal host, as scripts/run starts it beside the program: its pages
// show in the login window's web dialog ("아이디 찾기") and in the news popup after the
// login (beside the main window, which it leaves in sight), its notices in the main
// window's notice panel, and the stand-in core's demo session brings a friend's game
// toast, a notice toast and then an advertising toast with the host's picture.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/portal_host.h"
#include "testing/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The news popup's close button.
constexpr int kNewsCloseFromRight = 25, kNewsCloseY = 18;
// The main window's notice panel, and the game toasts' text lines.
const os::Font kNoticeFont { u"돋움", 11 };
const os::Font kToastLineFont { u"돋움", 11 };
// Colours of the portal's pages and pictures (resources/portal): the pages' header, and
// the two banners' gradients.
constexpr uint32_t kPageHeader = 0xFF1596D1;

bool Near(uint32_t a, uint32_t b, int tolerance = 4)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

int Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
int Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
int Blue(uint32_t p)
{
    return p & 0xFF;
}

// A page of the portal: its header band across the page, with white text in it.
bool ShowsPortalPage(const Picture& picture)
{
    const int header = picture.Count(picture.Whole(), [](uint32_t p) { return Near(p, kPageHeader); });
    const int text = picture.Count(picture.Whole(), [](uint32_t p) { return Near(p, 0xFFFFFFFF, 8); });
    return header > picture.Width() * 40 && text > 500;
}

// The hot clip's banner: deep blue to teal across the news popup's page.
bool IsLegendBanner(uint32_t p)
{
    return Blue(p) > Red(p) + 40 && Blue(p) > 110 && Green(p) > 50;
}
// The advertising toast's banner: green to teal.
bool IsFarmBanner(uint32_t p)
{
    return Green(p) > Red(p) + 50 && Green(p) > 110 && Blue(p) > 70;
}

class DemoPortalJourney : public DemoJourney {
protected:
    void SetUp() override
    {
        DemoJourney::SetUp();
        ServePortalSite();
    }

    // The bottom right corner of the screen, where the toasts rise.
    Box ToastCorner()
    {
        const Picture screen = LookAtScreen();
        return { screen.Width() - 300, screen.Height() - 400, 300, 400 };
    }
};

TEST_F(DemoPortalJourney, NoticesNewsToastsAndWebDialogsShowThePortalsContent)
{
    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);

    // A web dialog: the portal's find-id page.
    const ShownWindow findId = OpenFindIdDialog(login);
    ASSERT_TRUE(findId) << "the find-id page opens in its dialog";
    ASSERT_TRUE(WaitFor(findId, "the find-id page's content", ShowsPortalPage));
    Shot(findId, "find-id-dialog");
    ASSERT_TRUE(CloseWebDialog(findId));

    EnterLogin(login, kDemoId, kDemoPassword);
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    const ShownWindow main = WaitForPaintedWindow("ZelvoQuil");
    ASSERT_TRUE(main);

    // The news popup with the hot clip's banner.
    const ShownWindow news = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(news) << "the news after the login";
    ASSERT_TRUE(WaitFor(news, "the hot clip's banner",
        [](const Picture& p) { return p.Count(p.Whole(), IsLegendBanner) > p.Width() * p.Height() / 3; }));
    Shot(news, "news-popup");
    // Beside the main window the user has just logged in to, not over it.
    const Box newsAt = WhereIs(news).value_or(news.rect);
    const Box mainAt = WhereIs(main).value_or(main.rect);
    EXPECT_FALSE(newsAt.Overlaps(mainAt))
        << "the news at " << newsAt.x << "," << newsAt.y << " " << newsAt.width << "x" << newsAt.height
        << ", the main window at " << mainAt.x << "," << mainAt.y << " " << mainAt.width << "x" << mainAt.height;
    SaveScreen("news-beside-the-main-window");
    Click(news, news.rect.width - kNewsCloseFromRight, kNewsCloseY);
    ASSERT_TRUE(WaitForWindowGone("젤보퀼 소식"));

    // The notices of the game the main window shows first, the farm.
    EXPECT_TRUE(WaitForText(main, u"[구름 농장]", kNoticeFont, "a notice of the farm in the notice panel"));
    Shot(main, "notice-panel");

    // The demo session: a friend starts his game, then the portal's notice.
    const Box corner = ToastCorner();
    EXPECT_TRUE(WaitForText(Screen(), u"시작하였습니다.", kToastLineFont, "a friend's game toast", corner));
    SaveScreen("game-toast");
    EXPECT_TRUE(WaitForText(Screen(), u"봄맞이 이벤트 시작!", kToastLineFont, "the notice toast", corner));
    SaveScreen("notice-toast");
    // Then the advertising toast with the host's picture, once the game toasts are gone.
    const bool advertised = WaitFor(Screen(), "the advertising toast's picture",
        [corner](const Picture& screen) { return screen.Count(corner, IsFarmBanner) > 236 * 172 * 7 / 10; });
    if (!advertised) {
        std::string asked;
        for (const zqtest::HttpRecord& request : PortalServer().Requests())
            asked += "\n  " + request.path;
        ADD_FAILURE() << "no advertising toast; the portal host was asked for:" << asked;
    }
    SaveScreen("advertising-toast");

    EXPECT_EQ(ExitFromMainMenu(main), 0);
}

} // namespace
