#include "skin/doc_host_ui_handler.h"

#include "os/shell/popup_menu.h"
#include "os/ui/message_queue.h"
#include "skin/host_ctrl.h"

#include <string>

void CSkinDocHostUIHandler::SetContextMenuMode(int mode)
{
    if (mode >= 0 && mode < kMenuModeCount)
        m_contextMenuMode = mode;
}

CSkinDocHostUIHandler::MenuAnswer CSkinDocHostUIHandler::AnswerFor(int mode, int contextId)
{
    switch (mode) {
    case kMenuModeNone: return MenuAnswer::Nothing;
    case kMenuModeSelection: return contextId == kContextMenuTextSelect ? MenuAnswer::ViewMenu : MenuAnswer::Nothing;
    case kMenuModeOwn: return contextId == kContextMenuDefault ? MenuAnswer::OwnMenu : MenuAnswer::ViewMenu;
    default: return MenuAnswer::ViewMenu;
    }
}

int CSkinDocHostUIHandler::ContextIdOf(os::WebMenuContext context)
{
    switch (context) {
    case os::WebMenuContext::Page: return kContextMenuDefault;
    case os::WebMenuContext::Image: return kContextMenuImage;
    case os::WebMenuContext::Link: return kContextMenuAnchor;
    case os::WebMenuContext::Editable: return kContextMenuControl;
    case os::WebMenuContext::Selection: return kContextMenuTextSelect;
    }
    return kContextMenuDefault;
}

os::WebMenuPolicy CSkinDocHostUIHandler::MenuPolicy() const
{
    os::WebMenuPolicy policy;
    for (size_t i = 0; i < os::kWebMenuContextCount; ++i) {
        const auto context = static_cast<os::WebMenuContext>(i);
        switch (AnswerFor(m_contextMenuMode, ContextIdOf(context))) {
        case MenuAnswer::ViewMenu: policy.Set(context, os::WebMenuAction::ViewMenu); break;
        case MenuAnswer::Nothing: policy.Set(context, os::WebMenuAction::Nothing); break;
        case MenuAnswer::OwnMenu: policy.Set(context, os::WebMenuAction::AskOwner); break;
        }
    }
    return policy;
}

void CSkinDocHostUIHandler::Attach(os::WebView& view)
{
    m_target = view.Window();
    view.SetMenuPolicy(MenuPolicy());
}

int CSkinDocHostUIHandler::ShowContextMenu(int contextId, os::Point screen, os::WindowId target, int* result)
{
    int answer = kContextMenuHandled;
    switch (AnswerFor(m_contextMenuMode, contextId)) {
    case MenuAnswer::ViewMenu: answer = kContextMenuNotHandled; break;
    case MenuAnswer::Nothing: break;
    case MenuAnswer::OwnMenu: answer = ShowOwnContextMenu(screen, target); break;
    }
    if (result)
        *result = answer;
    return answer;
}

int CSkinDocHostUIHandler::ShowOwnContextMenu(os::Point screen, os::WindowId target)
{
    if (!target || !os::IsWindow(target))
        return kContextMenuHandled;
    os::PopupMenuRequest menu { target, screen, {} };
    for (const SkinOwnMenuItem& item : kOwnContextMenu)
        menu.items.push_back({ item.id, std::u16string(item.text) });
    if (const uint32_t chosen = os::TrackPopupMenu(menu))
        os::Post(target, kSkinMsgCommand, chosen, 0);
    return kContextMenuHandled;
}

void CSkinDocHostUIHandler::OnContextMenu(os::WebMenuContext context, os::Point screen)
{
    ShowContextMenu(ContextIdOf(context), screen, m_target);
}
