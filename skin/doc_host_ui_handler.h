#pragma once

// The browser UI handler: the object a host of a web view (the chat history, the note
// view, the notice panel, the HTML popups) answers its view's questions with. It decides
// which context menus the view may show, by a mode the host sets, and shows the
// program's own small menu where the mode asks for it. Every other question gets the
// view's default answer (os::WebViewClient's). Hosts derive from it and override what
// they answer themselves; it lives inside its host, which owns it and the view.

#include "os/ui/window.h"
#include "os/web/web_view.h"

#include <array>
#include <cstdint>
#include <string_view>

// Context ids of a view's menus, in the numbering the handler decides by.
constexpr int kContextMenuDefault = 0; // the page
constexpr int kContextMenuImage = 1;
constexpr int kContextMenuControl = 2; // an editable field
constexpr int kContextMenuTextSelect = 4;
constexpr int kContextMenuAnchor = 5; // a link

// What CSkinDocHostUIHandler::ShowContextMenu answers: the host handled the menu (the
// view shows none), or not (the view shows its own).
constexpr int kContextMenuHandled = 0;
constexpr int kContextMenuNotHandled = 1;

// The program's own context menu (its menu resource 203): one popup, two items.
struct SkinOwnMenuItem {
    uint32_t id;
    std::u16string_view text;
};
constexpr uint32_t kOwnContextMenuResource = 203;
constexpr uint32_t kOwnContextMenuItem1 = 32772;
constexpr uint32_t kOwnContextMenuItem2 = 32773;
inline constexpr std::array<SkinOwnMenuItem, 2> kOwnContextMenu { { { kOwnContextMenuItem1, u"Menu1" },
    { kOwnContextMenuItem2, u"Menu2" } } };

class CSkinDocHostUIHandler : public os::WebViewClient {
public:
    // The context-menu modes.
    enum : int {
        kMenuModeView = 0, // the view shows its own menus
        kMenuModeNone = 1, // no context menus at all
        kMenuModeSelection = 2, // only the view's text-selection menu
        kMenuModeOwn = 3, // the program's own menu for the page, the view's for the rest
        kMenuModeCount = 4,
    };

    CSkinDocHostUIHandler() = default;
    ~CSkinDocHostUIHandler() override = default;

    int GetContextMenuMode() const { return m_contextMenuMode; }
    // Stores the modes above; other values are ignored. A view attached before keeps
    // the policy it was given until it is attached again.
    void SetContextMenuMode(int mode);

    // What the view does by itself in each context under the mode (it must decide at
    // once, on its own thread); the page under kMenuModeOwn is asked of this handler.
    os::WebMenuPolicy MenuPolicy() const;
    // Gives the view the policy of the mode; its window becomes the target of the own
    // menu's commands.
    void Attach(os::WebView& view);

    // The decision for a menu in the context at the point (screen coordinates), the
    // program's own menu shown where the mode says so, with `target` (the view's window)
    // receiving its command. kContextMenuHandled or kContextMenuNotHandled, also written
    // to `result` when one is given.
    virtual int ShowContextMenu(int contextId, os::Point screen, os::WindowId target, int* result = nullptr);
    // Shows the program's own menu at the point, owned by the target; the chosen item's
    // id is posted to the target as a command (kSkinMsgCommand, lParam 0). Nothing
    // without a target. Always kContextMenuHandled.
    virtual int ShowOwnContextMenu(os::Point screen, os::WindowId target);

    // os::WebViewClient: the menus the policy leaves to this handler.
    void OnContextMenu(os::WebMenuContext context, os::Point screen) override;

    // The context id of a view's menu context.
    static int ContextIdOf(os::WebMenuContext context);

private:
    enum class MenuAnswer { ViewMenu, Nothing, OwnMenu };
    static MenuAnswer AnswerFor(int mode, int contextId);

    int m_contextMenuMode { kMenuModeView };
    os::WindowId m_target { 0 }; // the attached view's window
};
