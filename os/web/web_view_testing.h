#pragma once

// What tests may look at of the web views' GTK side, which the program never needs.

#include <string>
#include <vector>

namespace os::webtest {

// The addresses shown by the windows that pages opened, the oldest first.
std::vector<std::u16string> PopupAddresses();
void ClosePopups();
// The items of the view's own context menu while one is shown; empty when none is.
std::vector<std::u16string> ShownViewMenu();
void CloseViewMenus();

} // namespace os::webtest
