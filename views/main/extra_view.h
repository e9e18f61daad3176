#pragma once

// The small dialogs ("ExtraFrame UI", or a modal box of kind 100): the view borrows the
// request it was opened with, builds one pane by the request's kind from the table in
// extra_view.cpp, names the frame by it and shows the pane fading in. A pane ends its
// dialog with End: WM_CLOSE to the frame, whose wParam (1 done, -1 cancelled) the modal
// box hands back to its caller. Escape cancels.

#include "shell/frame_views.h"
#include "skin/pane.h"
#include "skin/view.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CRZExtraView;

// Makes the (still unbuilt) pane of one kind; the view builds it from the row's template.
using ExtraPaneBuilder = std::unique_ptr<CSkinPane> (*)(CRZExtraView& view);
struct ExtraPaneKind {
    uint32_t kind;
    const char16_t* templateName; // null: the builder names it (CRZExtraView::UseTemplate)
    const char16_t* caption;
    ExtraPaneBuilder build;
};
// The row of a kind; null for a kind that has no pane.
const ExtraPaneKind* FindExtraPaneKind(uint32_t kind);

constexpr int32_t kExtraAnswerDone = 1;
constexpr int32_t kExtraAnswerCancel = -1;

class CRZExtraView final : public CRZSkinFrameView<IRZExtraView, CSkinAlphaView> {
public:
    CRZExtraView();
    ~CRZExtraView() override;

    // Before the window is made, on the frame's thread; the request outlives the window.
    void SetRequest(RZExtraDialogRequest& request) override;
    // Asked from other threads (the window manager looks for an open about box).
    uint32_t GetKind() override { return m_kind.load(); }
    // The request as the type of its kind, on the frame's thread; null without one.
    template <class Request> Request* RequestAs() const { return m_request ? m_request->As<Request>() : nullptr; }
    CSkinPane* GetPane() const { return m_pane.Get(); }

    // A builder's choice of template when its row names none or the request asks for
    // another (the report form of a note, a game's server list).
    void UseTemplate(std::u16string_view templateName) { m_templateName = templateName; }
    // Closes the dialog with the answer (posted: the pane finishes its notification).
    void End(int32_t answer) const;

    bool PreTranslateMessage(os::Message& message) override;
    // Clicks OK (or the pane's other default button) unless the focus takes Enter itself;
    // false when nothing was pressed.
    bool PressDefaultButton();

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    RZExtraDialogRequest* m_request { nullptr };
    std::atomic<uint32_t> m_kind { 0 };
    std::u16string m_templateName;
    // The host owns the pane.
    SkinWeakPtr<CSkinPane> m_pane;
};
