#pragma once

// What the views of the three chat windows share: an opaque skinned view holding one chat
// pane built from its template, a frame with rounded corners, the keys the pane takes
// first, the core's events handed to the window's event handler, the emoticon picks and
// the rows of received messages.

#include "client/event_handler.h"
#include "os/gfx/graphics.h"
#include "shell/frame_views.h"
#include "skin/view.h"
#include "views/conversation/chat_pane_base.h"

#include <cstdint>
#include <memory>
#include <string_view>

// The region of a chat frame whose client area ends at (right, bottom): the rectangle
// with five-pixel steps cut out of its four corners.
os::Region ChatWindowRegion(int32_t right, int32_t bottom);

class CRZChatViewBase : public CSkinView {
public:
    ~CRZChatViewBase() override;

    // Key-downs of the window go to the pane first.
    bool PreTranslateMessage(os::Message& message);

    CRZChatPaneBase* GetChatPane() const { return m_pane.Get(); }

protected:
    CRZChatViewBase();

    // The pane's template, and a new pane for it.
    virtual std::u16string_view GetTemplateName() const = 0;
    virtual std::unique_ptr<CRZChatPaneBase> MakePane() = 0;
    // A core event for the window's handler.
    virtual void OnEventMessage(uint32_t code, const void* buffer) = 0;

    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

    // A received message: a person's with a text becomes a message row (the frame asks
    // for attention when it is not in front), a notice with a text a notice row; then the
    // pane hears of it.
    void ShowReceived(const CRZChatMessageRecord& message, bool notice);
    os::WindowId FrameWindow() const;

    // The host owns the pane.
    SkinWeakPtr<CRZChatPaneBase> m_pane;

private:
    // Whether the window belongs to this view's frame.
    bool IsOurs(os::WindowId window) const;

    bool m_dropEnterCharacter { false };
};

// A chat view that is the frame view of its kind and the handler of its events.
template <class Interface, class Handler>
class CRZChatFrameView : public CRZSkinFrameView<Interface, CRZChatViewBase>, public Handler {
protected:
    void OnEventMessage(uint32_t code, const void* buffer) override { this->HandleEventMessage(code, buffer); }
};
