#include "views/notes/note_view.h"

#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "shell/window_manager.h"
#include "skin/host_ctrl.h"
#include "views/notes/recv_note_pane.h"

namespace {

// The show animation of every note window: a fade in, 7 steps.
constexpr int kFadeSteps = 7;

} // namespace

CRZNoteView::CRZNoteView() = default;

CRZNoteView::~CRZNoteView() = default;

const char16_t* CRZNoteView::TitleOf(int kind)
{
    switch (kind) {
    case kReceived: return u"받은 쪽지";
    case kSent: return u"보낸 쪽지";
    case kNew: return u"쪽지 보내기";
    case kForward: return u"쪽지 전달";
    default: return nullptr;
    }
}

os::WindowId CRZNoteView::FrameWindow() const
{
    return m_hWnd ? os::GetParent(m_hWnd) : 0;
}

os::LResult CRZNoteView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    CSkinPane* pane = nullptr;
    if (m_kind == kReceived) {
        m_recvPane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZRecvNotePane>(), u"recvnote_pane");
        pane = m_recvPane.Get();
    } else if (m_kind == kSent || m_kind == kNew || m_kind == kForward) {
        m_sendPane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZSendNotePane>(), u"sendnote_pane");
        pane = m_sendPane.Get();
    }
    if (!pane)
        return 0;
    FillFrame();
    if (CRZRecvNotePane* received = m_recvPane.Get())
        received->ShowNote(m_note);
    if (CRZSendNotePane* compose = m_sendPane.Get()) {
        if (m_kind == kSent)
            compose->SetupResend(m_note);
        else if (m_kind == kNew)
            compose->SetupNewNote(m_gameCode, m_characterKey, m_receivers);
        else
            compose->SetupForward(m_note);
    }
    m_host.StartShowAnimation(pane, kSkinAnimFadeIn, kFadeSteps, 0);
    pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    if (const os::WindowId frame = FrameWindow())
        os::SetCaption(frame, TitleOf(m_kind));
    if (m_kind == kReceived)
        CRZWindowManager::GetInstance().RefreshNoteList();
    return 0;
}

os::LResult CRZNoteView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZSendNotePane* compose = m_sendPane.Get()) {
        compose->KillLengthTimer();
        compose->Destroy();
    }
    if (CRZRecvNotePane* received = m_recvPane.Get())
        received->Destroy();
    return CSkinView::OnDestroy(message, wParam, lParam, handled);
}

bool CRZNoteView::PreTranslateMessage(os::Message& message)
{
    if (PostCloseOnKey(message, false))
        return true;
    return CSkinView::PreTranslateMessage(message);
}
