// The guild tab of the friend list. Until its controls arrive the tab stays empty: no
// guild is shown, the menu holds nothing and no button is the tab's.
#include "views/main/friend_list_pane.h"

void CRZFriendListPane::BuildGuildTab(uint32_t, uint32_t, bool) { }

void CRZFriendListPane::FillGuildMenu(CSkinPopupMenu*) { }

bool CRZFriendListPane::OnGuildButton(const std::u16string&)
{
    return false;
}
