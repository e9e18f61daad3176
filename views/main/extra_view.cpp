#include "views/main/extra_view.h"

#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/host_ctrl.h"
#include "views/main/extra_panes.h"
#include "views/main/picker_panes.h"

namespace {

// Every pane fades in over seven steps.
constexpr int kShowSteps = 7;

// The dialogs by kind. Kinds without a row (8 and any other) have no dialog.
constexpr ExtraPaneKind kExtraPaneKinds[] = {
    { RZEXTRA_ADDFRIEND, u"addfriend_pane", u"친구 추가 요청", BuildAddFriendPane },
    { RZEXTRA_FRIENDREQUEST, u"confirmfriend_pane", u"친구 등록 요청", BuildConfirmFriendPane },
    { RZEXTRA_ADDGROUP, u"addgroup_pane", u"그룹 추가", BuildAddGroupPane },
    { RZEXTRA_RENAMEGROUP, u"editgroup_pane", u"그룹명 변경", BuildEditGroupPane },
    // The report form of a note or of a chat: the builder chooses.
    { RZEXTRA_ABUSEREPORT, nullptr, u"신고 하기", BuildAccusePane },
    { RZEXTRA_ABOUT, u"about_pane", u"ZelvoQuil 정보창", BuildAboutPane },
    { RZEXTRA_SELECTFRIEND, CRZSelectFriendPane::kTemplate, u"친구 목록", BuildSelectFriendPane },
    { RZEXTRA_SELECTCHARACTER, CRZSelectMyCharacterPane::kTemplate, u"나의 캐릭터 선택", BuildSelectMyCharacterPane },
    { RZEXTRA_SELECTRECEIVERS, CRZSelectReceiverPane::kTemplate, u"친구 선택 하기", BuildSelectReceiverPane },
    // The game's own server list: the builder chooses.
    { RZEXTRA_SELECTSERVER, nullptr, u"서버 선택", BuildSelectServerPane },
};

} // namespace

const ExtraPaneKind* FindExtraPaneKind(uint32_t kind)
{
    for (const ExtraPaneKind& row : kExtraPaneKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

CRZExtraView::CRZExtraView() = default;

CRZExtraView::~CRZExtraView() = default;

void CRZExtraView::SetRequest(RZExtraDialogRequest& request)
{
    m_request = &request;
    m_kind = request.Kind();
}

void CRZExtraView::End(int32_t answer) const
{
    if (const os::WindowId frame = m_hWnd ? os::GetParent(m_hWnd) : 0)
        os::Post(frame, os::kMsgClose, static_cast<os::WParam>(static_cast<intptr_t>(answer)));
}

bool CRZExtraView::PreTranslateMessage(os::Message& message)
{
    if (message.message == os::kMsgKeyDown && message.wParam == os::kVkEscape) {
        End(kExtraAnswerCancel);
        return true;
    }
    // Enter presses the dialog's default button, unless the focus is on a control that
    // takes Enter itself (a text field, which tells its pane, or a button).
    if (message.message == os::kMsgChar && message.wParam == u'\r' && PressDefaultButton())
        return true;
    return CSkinAlphaView::PreTranslateMessage(message);
}

bool CRZExtraView::PressDefaultButton()
{
    CSkinCtrl* focus = m_host.GetFocusCtrl();
    if (dynamic_cast<CSkinEditBase*>(focus) || dynamic_cast<CSkinButtonCtrl*>(focus) || !m_pane)
        return false;
    for (const char16_t* name : { u"btn_ok", u"btn_confirm", u"btn_accept" }) {
        auto* button = m_pane->FindChild<CSkinButtonCtrl>(name);
        if (button && button->IsShown() && button->GetState() != CSkinButtonCtrl::kDisabled) {
            button->Notify(kSkinNotifyClicked, 0);
            return true;
        }
    }
    return false;
}

os::LResult CRZExtraView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    const os::WindowId frame = os::GetParent(m_hWnd);
    const ExtraPaneKind* row = FindExtraPaneKind(m_kind.load());
    std::unique_ptr<CSkinPane> pane = row && row->build ? row->build(*this) : nullptr;
    if (row && row->templateName && m_templateName.empty())
        m_templateName = row->templateName;
    if (pane && !m_templateName.empty())
        m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::move(pane), m_templateName);
    if (!m_pane) {
        // Nothing to show: the dialog ends at once rather than leave its caller waiting
        // on a window that never answers.
        End(kExtraAnswerCancel);
        return 0;
    }
    if (frame)
        os::SetCaption(frame, row->caption);
    FillFrame();
    m_host.StartShowAnimation(m_pane.Get(), kSkinAnimFadeIn, kShowSteps, 0);
    m_pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    return 0;
}

os::LResult CRZExtraView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CSkinPane* pane = m_pane.Get())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}
