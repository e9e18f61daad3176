#include "views/transfer/file_transfer_view.h"

#include "os/ui/drag_drop.h"
#include "os/ui/window.h"
#include "shell/frame_requests.h"
#include "skin/host_ctrl.h"
#include "views/transfer/file_panes.h"

namespace {

constexpr int kShowSteps = 7;

} // namespace

CRZFileTransferView::CRZFileTransferView() = default;

CRZFileTransferView::~CRZFileTransferView() = default;

void CRZFileTransferView::Register()
{
    CRZFrameViews::Register<IRZFileTransferView>([] { return std::make_unique<CRZFileTransferView>(); });
}

void CRZFileTransferView::SetRequest(int kind, std::unique_ptr<RZFileTransferRequest> request)
{
    m_kind = kind == kSendWindow ? kSendWindow : kReceiveWindow;
    m_serialKey = request ? request->serialKey : 0;
    m_request = std::move(request);
}

CRZFilePane* CRZFileTransferView::GetPane() const
{
    return m_pane.Get();
}

CRZRecvFilePane* CRZFileTransferView::GetRecvPane() const
{
    return dynamic_cast<CRZRecvFilePane*>(GetPane());
}

CRZSendFilePane* CRZFileTransferView::GetSendPane() const
{
    return dynamic_cast<CRZSendFilePane*>(GetPane());
}

void CRZFileTransferView::AddFiles(const std::vector<std::u16string>& files)
{
    // Files dropped on a friend arrive on the main window's thread: the pane takes them on
    // its own, which may ask the user meanwhile without holding the main window up.
    os::PostToOwnerThread(m_hWnd, [this, files] {
        if (CRZSendFilePane* pane = GetSendPane())
            pane->DropFiles(files);
    });
}

void CRZFileTransferView::RefreshStatus()
{
    if (CRZFilePane* pane = GetPane())
        pane->RefreshStatus();
}

void CRZFileTransferView::OnFUSFileUploadEventReceivedEvent(CRZFUSFileUploadEventReceivedEvent&)
{
    if (CRZSendFilePane* pane = GetSendPane())
        pane->RefreshList();
}

void CRZFileTransferView::OnFDSFileDownloadEventReceivedEvent(CRZFDSFileDownloadEventReceivedEvent&)
{
    if (CRZRecvFilePane* pane = GetRecvPane())
        pane->RefreshList();
}

os::LResult CRZFileTransferView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayeredNoTips);
    if (m_kind == kSendWindow) {
        m_host.GetDropTarget().Register(m_hWnd);
        m_host.GetDropTarget().AddFormat(os::kFormatFileList);
        m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZSendFilePane>(), u"sendfile_pane");
    } else {
        m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZRecvFilePane>(), u"recvfile_pane");
    }
    FillFrame();
    if (CRZFilePane* pane = GetPane()) {
        pane->SetSerialKey(m_serialKey);
        m_host.StartShowAnimation(pane, kSkinAnimFadeIn, kShowSteps, 0);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    return 0;
}

os::LResult CRZFileTransferView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (m_kind == kSendWindow)
        m_host.GetDropTarget().Revoke();
    if (CRZFilePane* pane = GetPane())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}

bool CRZFileTransferView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0 && message == WM_RZ_EVENT) {
        HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
        result = 0;
        return true;
    }
    return CSkinAlphaView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}
