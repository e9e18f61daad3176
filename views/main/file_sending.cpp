#include "views/main/file_sending.h"

#include "client/session.h"
#include "os/shell/file_dialog.h"
#include "os/ui/window.h"
#include "shell/app_utilities.h"
#include "shell/frames.h"
#include "shell/window_manager.h"
#include "stream/wide_text.h"

#include <optional>

namespace {

// The state word of a transfer whose two ends are connected.
constexpr uint32_t kSessionConnected = 3;

} // namespace

bool BringSendWindowForward(const CRZUserKey& key)
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const os::WindowId window = manager.FindFileWindow(key, false, IRZFileTransferView::kSendWindow);
    if (!window)
        return false;
    os::ShowWindow(window, os::IsMinimized(window) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    os::SetForegroundWindow(window);
    // The transfer's key is the view's, read on the window's own thread.
    uint32_t transferKey = 0;
    CRZFrameRegistry::GetInstance().RunOnFrame<CRZFileFrame>(
        kFileFrames, window, [&](CRZFileFrame& frame) { transferKey = frame.GetView()->GetTransferKey(); });
    CRZSession session(0);
    session.SetSerialKey(transferKey);
    if (session.RefreshSessionInfo() && session.GetCachedInfo().m_status != kSessionConnected)
        manager.ShowModalBox(u"연결이 끊어졌으므로 파일전송을 할 수 없습니다.\r\n창을 닫으시고 재시도 해 주세요.",
            RZMODAL_NOTICE, window, -1, -1);
    return true;
}

std::vector<std::u16string> PickFilesToSend()
{
    os::FileDialogRequest request;
    request.owner = os::GetActiveWindow();
    request.multiple = true;
    request.title = u"보낼 파일 선택";
    return os::ShowFileDialog(request);
}

int CheckFileWithNotice(const std::u16string& path)
{
    if (path.empty())
        return 0;
    if (std::optional<std::u16string> failure = CheckFileToSend(path)) {
        CRZWindowManager::GetInstance().ShowModalBox(*failure, RZMODAL_NOTICE, 0, -1, -1);
        return 0;
    }
    return 1;
}

std::vector<CRZFilePathRecord> ToFilePathRecords(const std::vector<std::u16string>& paths)
{
    std::vector<CRZFilePathRecord> files(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        RZCopyWide(files[i].m_path, paths[i].c_str());
    return files;
}
