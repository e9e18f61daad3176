#pragma once

// The file transfer window ("RecvFileFrame UI" or "SendFileFrame UI"): one core file
// session, shown by the receive pane or the send pane, whose session events the view's
// window hears. A send window also takes files dropped on it.

#include "client/event_handler.h"
#include "shell/frame_views.h"
#include "skin/view.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CRZFilePane;
class CRZRecvFilePane;
class CRZSendFilePane;

class CRZFileTransferView final : public CRZSkinFrameView<IRZFileTransferView, CSkinAlphaView>, public CRZEventHandler {
public:
    CRZFileTransferView();
    ~CRZFileTransferView() override;

    // Before the window is made: the kind (0 receive, 1 send) and the session.
    void SetRequest(int kind, std::unique_ptr<RZFileTransferRequest> request) override;
    int GetKind() override { return m_kind; }
    uint32_t GetTransferKey() override { return m_serialKey.load(); }
    uint32_t GetSessionKey() { return m_serialKey.load(); }
    // Files dropped for the partner while this window is open: the send pane takes them, on
    // the window's own thread (whichever thread hands them over).
    void AddFiles(const std::vector<std::u16string>& files) override;

    CRZRecvFilePane* GetRecvPane() const;
    CRZSendFilePane* GetSendPane() const;

    void OnGSSessionEstablishedEvent(CRZGSSessionEstablishedEvent&) override { RefreshStatus(); }
    void OnGSSessionFailedEvent(CRZGSSessionFailedEvent&) override { RefreshStatus(); }
    void OnGSSessionClosedEvent(CRZGSSessionClosedEvent&) override { RefreshStatus(); }
    void OnGSSessionInfoChangedEvent(CRZGSSessionInfoChangedEvent&) override { RefreshStatus(); }
    void OnGSNewMemberJoinedEvent(CRZGSNewMemberJoinedEvent&) override { RefreshStatus(); }
    void OnGSMemberLeavedEvent(CRZGSMemberLeavedEvent&) override { RefreshStatus(); }
    void OnGSMemberInfoChangedEvent(CRZGSMemberInfoChangedEvent&) override { RefreshStatus(); }
    void OnFUSFileUploadEventReceivedEvent(CRZFUSFileUploadEventReceivedEvent&) override;
    void OnFDSFileDownloadEventReceivedEvent(CRZFDSFileDownloadEventReceivedEvent&) override;

    // Makes the program build these windows for the frames that ask for them.
    static void Register();

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    CRZFilePane* GetPane() const;
    void RefreshStatus();

    // The host owns the pane.
    SkinWeakPtr<CRZFilePane> m_pane;
    int m_kind { kReceiveWindow };
    std::atomic<uint32_t> m_serialKey { 0 };
    std::unique_ptr<RZFileTransferRequest> m_request;
};
