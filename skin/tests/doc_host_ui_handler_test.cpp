#include "skin/doc_host_ui_handler.h"

#include "os/display/headless_display.h"
#include "os/shell/popup_menu.h"
#include "os/ui/window.h"
#include "skin/host_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using os::WebMenuAction;
using os::WebMenuContext;

// A window that records the commands it receives.
class CommandTarget : public os::WindowHandler {
public:
    std::vector<std::pair<os::WParam, os::LParam>> commands;
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == kSkinMsgCommand)
            commands.emplace_back(wParam, lParam);
        return 0;
    }
};

// The system menu, scripted: records what it was asked to show and answers `choice`.
class ScriptedMenu {
public:
    uint32_t choice { kOwnContextMenuItem2 };
    std::vector<os::PopupMenuRequest> shown;

    ScriptedMenu()
    {
        m_previous = os::SetPopupMenuHandler([this](const os::PopupMenuRequest& request) {
            shown.push_back(request);
            return choice;
        });
    }
    ~ScriptedMenu() { os::SetPopupMenuHandler(m_previous); }

private:
    os::PopupMenuHandler m_previous;
};

struct Fixture {
    os::HeadlessDisplay display;
    CommandTarget target;
    os::WindowId window { 0 };
    ScriptedMenu menu;

    Fixture()
    {
        os::CreateParams params;
        params.rect = { 0, 0, 300, 200 };
        window = os::CreateWindow(target, params);
    }
    ~Fixture() { os::DestroyWindow(window); }
};

TEST(DocHostUIHandler, EachModeDecidesEveryContext)
{
    // V: the view's own menu (not handled); N: none (handled); O: the program's own
    // menu (handled). Contexts in the order of WebMenuContext: page, image, link,
    // editable, selection.
    struct Case {
        int mode;
        const char* answers;
    };
    const Case cases[] = {
        { CSkinDocHostUIHandler::kMenuModeView, "VVVVV" },
        { CSkinDocHostUIHandler::kMenuModeNone, "NNNNN" },
        { CSkinDocHostUIHandler::kMenuModeSelection, "NNNNV" },
        { CSkinDocHostUIHandler::kMenuModeOwn, "OVVVV" },
    };
    for (const Case& c : cases) {
        Fixture f;
        CSkinDocHostUIHandler handler;
        handler.SetContextMenuMode(c.mode);
        const os::WebMenuPolicy policy = handler.MenuPolicy();
        for (size_t i = 0; i < os::kWebMenuContextCount; ++i) {
            const auto context = static_cast<WebMenuContext>(i);
            const char answer = c.answers[i];
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", context " << i);
            const size_t menusBefore = f.menu.shown.size();
            int result = -1;
            const int returned
                = handler.ShowContextMenu(CSkinDocHostUIHandler::ContextIdOf(context), { 40, 50 }, f.window, &result);
            EXPECT_EQ(returned, answer == 'V' ? kContextMenuNotHandled : kContextMenuHandled);
            EXPECT_EQ(result, returned);
            EXPECT_EQ(f.menu.shown.size(), menusBefore + (answer == 'O' ? 1 : 0));
            // The view decides the same by itself, and leaves the own menu to the handler.
            const WebMenuAction expected = answer == 'V' ? WebMenuAction::ViewMenu
                : answer == 'N'                          ? WebMenuAction::Nothing
                                                         : WebMenuAction::AskOwner;
            EXPECT_EQ(policy.For(context), expected);
        }
    }
}

TEST(DocHostUIHandler, OwnMenuPostsTheChosenCommandToTheViewsWindow)
{
    Fixture f;
    CSkinDocHostUIHandler handler;
    handler.SetContextMenuMode(CSkinDocHostUIHandler::kMenuModeOwn);
    EXPECT_EQ(handler.ShowContextMenu(kContextMenuDefault, { 40, 50 }, f.window), kContextMenuHandled);
    ASSERT_EQ(f.menu.shown.size(), 1u);
    const os::PopupMenuRequest& shown = f.menu.shown[0];
    EXPECT_EQ(shown.owner, f.window);
    EXPECT_EQ(shown.screen, (os::Point { 40, 50 }));
    ASSERT_EQ(shown.items.size(), 2u);
    EXPECT_EQ(shown.items[0].id, 32772u);
    EXPECT_EQ(shown.items[0].text, u"Menu1");
    EXPECT_EQ(shown.items[1].id, 32773u);
    EXPECT_EQ(shown.items[1].text, u"Menu2");
    // Posted, not sent: it arrives once the menu is gone.
    EXPECT_TRUE(f.target.commands.empty());
    ASSERT_TRUE(f.display.Settle());
    EXPECT_EQ(f.target.commands, (std::vector<std::pair<os::WParam, os::LParam>> { { 32773, 0 } }));

    // Closed without a choice: nothing is posted.
    f.menu.choice = 0;
    EXPECT_EQ(handler.ShowOwnContextMenu({ 1, 2 }, f.window), kContextMenuHandled);
    ASSERT_TRUE(f.display.Settle());
    EXPECT_EQ(f.target.commands.size(), 1u);

    // Without a window to own it, no menu at all.
    const size_t shownBefore = f.menu.shown.size();
    EXPECT_EQ(handler.ShowOwnContextMenu({ 1, 2 }, 0), kContextMenuHandled);
    os::DestroyWindow(f.window);
    EXPECT_EQ(handler.ShowOwnContextMenu({ 1, 2 }, f.window), kContextMenuHandled);
    EXPECT_EQ(f.menu.shown.size(), shownBefore);
}

TEST(DocHostUIHandler, OnlyTheFourModesAreStored)
{
    CSkinDocHostUIHandler handler;
    EXPECT_EQ(handler.GetContextMenuMode(), CSkinDocHostUIHandler::kMenuModeView);
    handler.SetContextMenuMode(2);
    for (const int ignored : { 4, 7, -1, 0x7FFFFFFF }) {
        handler.SetContextMenuMode(ignored);
        EXPECT_EQ(handler.GetContextMenuMode(), 2) << ignored;
    }
    handler.SetContextMenuMode(0);
    EXPECT_EQ(handler.GetContextMenuMode(), 0);
}

} // namespace
