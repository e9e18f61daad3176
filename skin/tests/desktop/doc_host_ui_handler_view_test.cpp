// The browser UI handler answering a real web view's context menus.

#include "os/display/headless_display.h"
#include "os/shell/popup_menu.h"
#include "os/tests/web/web_test_support.h"
#include "os/web/web_view_testing.h"
#include "skin/doc_host_ui_handler.h"

#include <gtest/gtest.h>

namespace {

using os::WebMenuContext;

class Host : public CSkinDocHostUIHandler {
public:
    int loads { 0 };
    void OnLoadFinished(const std::u16string&, bool) override { ++loads; }
};

TEST(DocHostUIHandlerView, TheFourModesOnASelectionALinkAndThePage)
{
    SKIP_WITHOUT_X();
    os::HeadlessDisplay display;
    std::vector<os::PopupMenuRequest> ownMenus;
    const os::PopupMenuHandler previous = os::SetPopupMenuHandler([&](const os::PopupMenuRequest& request) {
        ownMenus.push_back(request);
        return kOwnContextMenuItem2;
    });
    webtest::Painter painter;
    os::CreateParams params;
    params.rect = { 100, 100, 520, 440 };
    params.visible = true;
    const os::WindowId window = os::CreateWindow(painter, params);
    Host host;
    std::unique_ptr<os::WebView> view = os::WebView::Create(window, { 10, 20, 410, 320 }, &host);
    ASSERT_TRUE(view);
    view->LoadHtml(webtest::kMenuPage);
    ASSERT_TRUE(webtest::PumpUntil([&] { return host.loads > 0; }));
    webtest::RunScript(*view, webtest::kCountMenus);

    // V: the view's own menu; N: none; O: the program's own menu. On a selection, a
    // link and the page.
    struct Case {
        int mode;
        const char* answers;
    };
    for (const Case& c : { Case { 0, "VVV" }, Case { 1, "NNN" }, Case { 2, "VNN" }, Case { 3, "VVO" } }) {
        host.SetContextMenuMode(c.mode);
        host.Attach(*view);
        int i = 0;
        for (const WebMenuContext context : { WebMenuContext::Selection, WebMenuContext::Link, WebMenuContext::Page }) {
            const char answer = c.answers[i++];
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << answer << " at " << i);
            const size_t ownBefore = ownMenus.size();
            webtest::RightClick(display, *view, context);
            if (answer == 'V') {
                EXPECT_TRUE(webtest::PollUntil([] { return !os::webtest::ShownViewMenu().empty(); }));
                os::webtest::CloseViewMenus();
            } else {
                EXPECT_TRUE(os::webtest::ShownViewMenu().empty());
            }
            // The program's menu comes through this thread's messages, which may still be on
            // their way; the others are checked once those queued have been handled.
            webtest::PumpUntil([&] { return answer != 'O' || ownMenus.size() > ownBefore; });
            ASSERT_EQ(ownMenus.size(), ownBefore + (answer == 'O' ? 1 : 0));
            if (answer == 'O') {
                EXPECT_EQ(ownMenus.back().owner, view->Window());
                EXPECT_EQ(ownMenus.back().screen, os::ClientToScreen(view->Window(), { 200, 200 }));
            }
        }
    }
    view.reset();
    os::DestroyWindow(window);
    os::SetPopupMenuHandler(previous);
}

} // namespace
