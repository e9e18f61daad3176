// The two windows that show real web pages: the login window's "아이디 찾기" opens its page
// in the HTML popup, and after the login the news popup shows the hot clip the portal
// offers. Both pages come from the journey's loopback server, which stands for the
// portal's platform host (its client information names the find-id page) and its web
// host (the hot clips' list); the popups must show the pages' own pixels.
#include "app/testing/journey_steps.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// Each page fills itself with a colour no window of the program uses, with a line of
// white text on it.
constexpr uint32_t kFindIdColour = 0xFF2E8B57;
constexpr uint32_t kNewsColour = 0xFFC0392B;

std::string Page(const std::string& title, uint32_t colour, const std::string& line)
{
    char rgb[8];
    snprintf(rgb, sizeof rgb, "#%06X", colour & 0xFFFFFFu);
    return std::string("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;background:" + rgb
        + ";color:white;font:bold 24px sans-serif'><p style='margin:0;padding:40px 20px'>" + line
        + "</p></body></html>";
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

// The page shows in the window: a large area of its colour, with its white text on it.
bool ShowsPage(const Picture& picture, uint32_t colour)
{
    const int page = picture.Count(picture.Whole(), [colour](uint32_t pixel) { return Near(pixel, colour); });
    const int text = picture.Count(picture.Whole(), [](uint32_t pixel) { return Near(pixel, 0xFFFFFFFF); });
    return page > picture.Width() * picture.Height() / 4 && text > 50;
}

class WebPopupsJourney : public DemoJourney {
protected:
    void SetUp() override
    {
        DemoJourney::SetUp();
        zqtest::HttpServer& server = PortalServer();
        const auto html = [](std::string body) {
            return zqtest::HttpReply { 200, { { "Content-Type", "text/html; charset=utf-8" } }, std::move(body) };
        };
        server.Route("/find/id.html", html(Page("아이디 찾기", kFindIdColour, "아이디 찾기 페이지")));
        server.Route("/news/clip.html", html(Page("젤보퀼 소식", kNewsColour, "이번 주 핫클립")));
        // The platform's client information: where the find-id page is.
        server.Route("/zelvoquil/quilinfo.xml",
            zqtest::HttpReply { 200, {},
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><ZelvoQuil><UrlInfo id=\"SearchID\" url=\""
                    + server.Url("/find/id.html")
                    + "\" title=\"아이디 찾기\" width=\"500\" height=\"580\" scroll=\"false\" /></ZelvoQuil>" });
        // The web host's hot clips: one for everybody, linking to the news page.
        server.Route("/quil/app/QuilHotClipPromotionPanelForApp.aspx",
            zqtest::HttpReply { 200, {},
                "<zelvoquil Category=\"Promotion_Hotclip\"><hotclip strLinkUrl=\"" + server.Url("/news/clip.html")
                    + "\" dtExposeStartDate=\"2000-01-01 00:00:00\" dtExposeEndDate=\"2099-12-31 "
                      "23:59:59\"/></zelvoquil>" });
        SetProgramSetting("ZQ_WEB_URL", server.HostPort());
    }
};

TEST_F(WebPopupsJourney, TheFindIdPageAndTheNewsShowTheirPages)
{
    StartProgram();
    const ShownWindow login = WaitForLogin();
    ASSERT_TRUE(login);

    const ShownWindow findId = OpenFindIdDialog(login);
    ASSERT_TRUE(findId) << "the find-id page opens in its popup";
    ASSERT_TRUE(
        WaitFor(findId, "the find-id page's pixels", [](const Picture& p) { return ShowsPage(p, kFindIdColour); }));
    Shot(findId, "find-id-popup");
    ASSERT_TRUE(CloseWebDialog(findId));

    EnterLogin(login, kDemoId, kDemoPassword);
    ASSERT_TRUE(WaitForWindowGone("QUIL LOGIN"));
    ASSERT_TRUE(WaitForPaintedWindow("ZelvoQuil"));
    const ShownWindow news = WaitForPaintedWindow("젤보퀼 소식");
    ASSERT_TRUE(news) << "the news show after the login";
    ASSERT_TRUE(WaitFor(news, "the hot clip's pixels", [](const Picture& p) { return ShowsPage(p, kNewsColour); }));
    Shot(news, "news-popup");
}

} // namespace
