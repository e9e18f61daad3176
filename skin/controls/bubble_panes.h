#pragma once

#include "skin/ctrl.h"

#include <cstdint>

// The two contents of the tooltip bubble window, built by the bubble view from their
// templates. The text to show is the pane's tooltip text: ShowAt puts it into the pane's
// text control, measures it, and gives the bubble's frame window the size that fits it at
// the screen point (through the host, so that the layered picture follows).

// The help bubble: "txt_helpstring" over the background "img_bubble_bg", whose height the
// window takes; the width is the text's plus 20 (30 without the text control).
class CSkinBubblePane : public CSkinCtrl {
public:
    ~CSkinBubblePane() override;
    void ShowAt(int32_t x, int32_t y);
};

// The information bubble of a user: "txt_userinfo"; the window is at least 128 x 61,
// wider for a text of 98 pixels or more (text + 30), taller for one above 40 (text + 20).
class CSkinBubbleInfoPane : public CSkinCtrl {
public:
    ~CSkinBubbleInfoPane() override;
    void ShowAt(int32_t x, int32_t y);
};
