#include "views/transfer/file_panes.h"

#include "client/event_handler.h"
#include "os/shell/file_dialog.h"
#include "os/ui/drag_drop.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/app_util.h"
#include "shell/app_utilities.h"
#include "shell/folder_dialog.h"
#include "shell/frame_requests.h"
#include "shell/options.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/drag_drop.h"
#include "skin/host_ctrl.h"
#include "views/main/file_sending.h"
#include "views/transfer/file_item_ctrl.h"
#include "views/transfer/received_files.h"

#include <algorithm>

namespace {

constexpr char16_t kConnecting[] = u"연결중...";
constexpr char16_t kWaiting[] = u"기다리는 중...";
constexpr char16_t kNoPartner[] = u"없음";
constexpr char16_t kStopQuestion[] = u"진행중인 작업을 중단하시겠습니까?";
constexpr char16_t kDisconnected[]
    = u"연결이 끊어졌으므로 파일전송을 할 수 없습니다.\r\n창을 닫으시고 재시도 해 주세요.";
constexpr char16_t kTooManyChosen[] = u"64개 까지 전송 가능합니다.";
constexpr char16_t kTooManyDropped[] = u"64개 까지 전송 가능합니다";
constexpr char16_t kNoFolderChange[] = u"파일 전송 중에는 폴더 변경이 불가능합니다.";
constexpr char16_t kFolderTitle[] = u"다운로드 폴더 선택";
constexpr char16_t kBadFolder[] = u"저장할 수 없는 경로입니다.";
// The text of a status above the ones the windows know.
constexpr uint32_t kLastKnownStatus = kRZSessionEnded;

bool IsEnded(uint32_t status)
{
    return status == kRZSessionNoPartner || status == kRZSessionEnded;
}

void SetButton(CSkinCtrl* pane, const char16_t* name, bool enabled)
{
    if (auto* button = pane->FindChild<CSkinButtonCtrl>(name))
        button->SetState(enabled ? CSkinButtonCtrl::kNormal : CSkinButtonCtrl::kDisabled, SkinRepaint::Now);
}

} // namespace

// ---------------------------------------------------------------------------------
// What the twins share

CRZFilePane::CRZFilePane(CRZSession& session, const Rules& rules)
    : m_session(&session)
    , m_rules(rules)
{
}

CRZFilePane::~CRZFilePane() = default;

bool CRZFilePane::In(uint32_t state, const std::vector<uint32_t>& states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

os::WindowId CRZFilePane::ViewWindow() const
{
    const CSkinHostCtrl* host = GetHost();
    return host ? host->GetWindowHandle() : 0;
}

void CRZFilePane::ShowNotice(const char16_t* text, bool withParent)
{
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, withParent ? ViewWindow() : 0, -1, -1);
}

void CRZFilePane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (element)
        m_list = FindChild<CSkinListCtrl>(u"list_file");
}

void CRZFilePane::SetSerialKey(uint32_t key)
{
    m_session->SetSerialKey(key);
    m_session->RegisterCallback(static_cast<uint32_t>(ViewWindow()), WM_RZ_EVENT);
}

void CRZFilePane::RefreshStatus()
{
    m_session->RefreshSessionInfo();
    AfterStatusRefresh();
    const uint32_t status = GetStatus();
    std::u16string text;
    if (IsSessionConnecting(status)) {
        text = kConnecting;
    } else if (status == kRZSessionConnected) {
        text = m_session->GetPartnerName(true);
        if (!text.empty() && text != kNoPartner)
            m_partnerName = text;
        RefreshList();
        if (!m_refreshTimer)
            m_refreshTimer = SetTimer(kRefreshTimerValue, kRefreshIntervalMs, SkinTimerKind::Repeating);
    } else if (IsEnded(status)) {
        text = m_partnerName;
    } else if (status <= kLastKnownStatus) {
        text = kWaiting;
    }
    UpdateTitle(text);
    Invalidate();
}

void CRZFilePane::UpdateTitle(const std::u16string& text)
{
    auto* title = FindChild<CSkinTextCtrl>(u"txt_fromid");
    if (!title)
        return;
    title->SetText(text.c_str(), SkinRepaint::Later);
    int32_t width = 0, height = 0;
    title->MeasureText(width, height, 0);
    title->RightAnchor().SetRelative(width + 1, &title->LeftAnchor());
}

void CRZFilePane::RefreshList()
{
    std::vector<CRZFileEventRecord> events;
    if (!m_list || !GetFileEvents(events))
        return;
    BeforeListRefresh(events);
    // The same files in the same order keep their items (a button held down stays
    // there); any other list is built afresh.
    bool same = m_list->GetItemCount() == events.size();
    for (size_t i = 0; same && i < events.size(); ++i) {
        auto* item = m_list->GetItem<CRZFileItemCtrl>(i);
        same = item && item->GetEvent().m_fileId == events[i].m_fileId;
    }
    if (!same)
        m_list->DeleteAllItems();
    bool finished = true, waiting = false, active = false, removable = false;
    for (size_t i = 0; i < events.size(); ++i) {
        const CRZFileEventRecord& event = events[i];
        if (same) {
            auto* item = static_cast<CRZFileItemCtrl*>(m_list->GetItem(i));
            item->SetEvent(event);
            RefreshItem(*item, i);
            item->Update();
        } else if (std::unique_ptr<CRZFileItemCtrl> item = NewItem(event, i); item->Create(event)) {
            item->Update();
            m_list->AddItem(std::move(item));
        }
        const uint32_t state = event.m_transferState;
        finished = finished && state == m_rules.finished;
        waiting = waiting || In(state, m_rules.waiting);
        active = active || In(state, m_rules.active);
        removable = removable || In(state, m_rules.removable);
    }
    m_list->UpdateScroll(SkinRelayout::Now);
    if (finished) {
        if (m_refreshTimer) {
            KillTimer(m_refreshTimer);
            m_refreshTimer = 0;
        }
        auto* autoClose = FindChild<CSkinCheckCtrl>(u"chk_autoclose");
        if (autoClose && autoClose->GetCheck())
            os::Post(GetFrameWindow(), os::kMsgClose);
    }
    SetButton(this, m_rules.removeButton, removable);
    SetButton(this, u"btn_cancelall", active);
    if (!m_rules.waiting.empty())
        SetButton(this, u"btn_recvall", waiting);
    Invalidate();
}

bool CRZFilePane::CancelStates(const std::vector<uint32_t>& states, bool ask)
{
    std::vector<CRZFileEventRecord> events;
    if (!GetFileEvents(events) || IsEnded(GetStatus()))
        return true;
    std::erase_if(events, [&](const CRZFileEventRecord& e) { return !In(e.m_transferState, states); });
    if (events.empty())
        return true;
    if (ask) {
        // The window may close while the question waits: then nothing is cancelled.
        const SkinWeakPtr<CRZFilePane> self(this);
        const int32_t answer
            = CRZWindowManager::GetInstance().ShowModalBox(kStopQuestion, RZMODAL_QUESTION, ViewWindow(), -1, -1);
        if (!self || answer != 1)
            return false;
    }
    for (const CRZFileEventRecord& event : events)
        CancelFile(event.m_fileId);
    return true;
}

void CRZFilePane::CancelTransfers(bool closing)
{
    if (CancelStates(closing ? m_rules.cancelledOnClose : m_rules.cancelledByCancelAll, true) && closing)
        os::Post(GetFrameWindow(), os::kMsgClose);
}

void CRZFilePane::RemoveCompleted()
{
    std::vector<CRZFileEventRecord> events;
    if (!GetFileEvents(events))
        return;
    for (const CRZFileEventRecord& event : events)
        if (In(event.m_transferState, m_rules.removable))
            RemoveFile(event.m_fileId);
    // Nothing else may move once every file is finished: the list shows the change now.
    RefreshList();
}

void CRZFilePane::OnDestroy()
{
    if (m_refreshTimer) {
        KillTimer(m_refreshTimer);
        m_refreshTimer = 0;
    }
    CancelStates(m_rules.cancelledOnClose, false);
    m_session->WantClose();
    CSkinPane::OnDestroy();
}

void CRZFilePane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue == kRefreshTimerValue) {
        RefreshList();
        return;
    }
    CSkinPane::OnTimer(timerId, userValue);
}

void CRZFilePane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    if (name == u"btn_close") {
        CancelTransfers(true);
    } else if (name == u"btn_minimize") {
        if (const os::WindowId frame = GetFrameWindow())
            os::ShowWindow(frame, os::ShowCommand::Minimize);
    } else if (name == u"btn_cancelall") {
        CancelTransfers(false);
    } else if (name == m_rules.removeButton) {
        RemoveCompleted();
    } else {
        OnButton(name);
    }
}

void CRZFilePane::OnWindowSized()
{
    if (m_list)
        m_list->UpdateScroll(SkinRelayout::Later);
}

// ---------------------------------------------------------------------------------
// The receive pane

namespace {

const CRZFilePane::Rules& ReceiveRules()
{
    static const CRZFilePane::Rules rules {
        kFileStateReceived,
        { kFileStateReceived, kFileStateCancelled },
        { kFileStateReceiving },
        { kFileStateAwaiting },
        { kFileStateReceiving },
        { kFileStateReceiving, kFileStateAwaiting },
        u"btn_removegetcompleted",
    };
    return rules;
}

const CRZFilePane::Rules& SendRules()
{
    static const CRZFilePane::Rules rules {
        kFileStateSent,
        { kFileStateSent, kFileStateCancelled },
        { kFileStateOffered, kFileStateSending },
        {},
        { kFileStateOffered, kFileStateSending },
        { kFileStateOffered, kFileStateSending },
        u"btn_removesendcompleted",
    };
    return rules;
}

} // namespace

CRZRecvFilePane::CRZRecvFilePane()
    : CRZFilePane(m_download, ReceiveRules())
{
}

CRZRecvFilePane::~CRZRecvFilePane() = default;

void CRZRecvFilePane::SetSerialKey(uint32_t key)
{
    CRZFilePane::SetSerialKey(key);
    std::u16string folder;
    GetOptionString(folder, kOptionReceiveFolder);
    // Without a folder of the user's the session keeps the core's own.
    if (folder.empty())
        return;
    EnsureDirectory(folder);
    m_download.SetDownloadDir(folder.c_str());
}

std::u16string CRZRecvFilePane::DownloadFolder()
{
    char16_t folder[260] {};
    return m_download.GetDownloadDir(folder) ? std::u16string(folder) : std::u16string();
}

int CRZRecvFilePane::GetFileEvents(std::vector<CRZFileEventRecord>& events)
{
    return m_download.GetFileEvents(events);
}

void CRZRecvFilePane::CancelFile(uint32_t fileId)
{
    m_download.CancelFile(fileId);
}

void CRZRecvFilePane::RemoveFile(uint32_t fileId)
{
    m_download.RemoveFile(fileId);
}

std::u16string CRZRecvFilePane::PathOf(const CRZFileEventRecord& event, const std::u16string& folder)
{
    if (event.m_transferState != kFileStateReceived)
        return ReceivedFilePath(folder, FileNameOf(event));
    // A received file stays in the folder it arrived in.
    const auto [at, added] = m_receivedIn.try_emplace(event.m_fileId, folder);
    return ReceivedFilePath(at->second, FileNameOf(event));
}

void CRZRecvFilePane::BeforeListRefresh(const std::vector<CRZFileEventRecord>& events)
{
    m_folder = DownloadFolder();
    m_events = events;
    m_paths.clear();
}

std::unique_ptr<CRZFileItemCtrl> CRZRecvFilePane::NewItem(const CRZFileEventRecord& event, size_t)
{
    m_paths.push_back(PathOf(event, m_folder));
    return std::make_unique<CRZFileItemCtrl>(&m_download, m_paths.back());
}

void CRZRecvFilePane::RefreshItem(CRZFileItemCtrl& item, size_t)
{
    m_paths.push_back(PathOf(item.GetEvent(), m_folder));
    item.SetPath(m_paths.back());
}

void CRZRecvFilePane::AfterStatusRefresh()
{
    if (auto* edit = FindChild<CSkinEditCtrl>(u"edit_recvfolder"))
        edit->SetText(DownloadFolder());
}

void CRZRecvFilePane::ReceiveAll()
{
    std::vector<CRZFileEventRecord> events;
    if (!m_download.GetFileEvents(events))
        return;
    for (const CRZFileEventRecord& event : events)
        if (event.m_transferState == kFileStateAwaiting)
            m_download.AcceptFile(event.m_fileId);
}

void CRZRecvFilePane::ChangeFolder()
{
    std::vector<CRZFileEventRecord> events;
    m_download.GetFileEvents(events);
    if (std::any_of(events.begin(), events.end(),
            [](const CRZFileEventRecord& e) { return e.m_transferState == kFileStateReceiving; })) {
        ShowNotice(kNoFolderChange, true);
        return;
    }
    auto* edit = FindChild<CSkinEditCtrl>(u"edit_recvfolder");
    CRZFolderDialog dialog(edit ? edit->GetText().c_str() : nullptr, ViewWindow());
    dialog.SetTitle(kFolderTitle);
    const SkinWeakPtr<CRZRecvFilePane> self(this);
    if (dialog.DoModal() != CRZFolderDialog::kChosen || !self)
        return;
    if (!dialog.IsPathValid()) {
        ShowNotice(kBadFolder, false);
        return;
    }
    m_download.SetDownloadDir(dialog.GetFolderPath().c_str());
    RefreshStatus();
    // The files still to come follow the new folder.
    const std::u16string folder = DownloadFolder();
    for (size_t i = 0; i < m_events.size(); ++i) {
        const std::u16string path = PathOf(m_events[i], folder);
        if (i < m_paths.size())
            m_paths[i] = path;
        else
            m_paths.push_back(path);
        if (CRZFileItemCtrl* item = GetList() ? GetList()->GetItem<CRZFileItemCtrl>(i) : nullptr)
            item->SetPath(m_paths[i]);
    }
}

void CRZRecvFilePane::OpenFolder()
{
    ::OpenFolder(DownloadFolder());
}

void CRZRecvFilePane::OnButton(const std::u16string& name)
{
    if (name == u"btn_recvall")
        ReceiveAll();
    else if (name == u"btn_changefolder")
        ChangeFolder();
    else if (name == u"btn_openfolder")
        OpenFolder();
}

// ---------------------------------------------------------------------------------
// The send pane

CRZSendFilePane::CRZSendFilePane()
    : CRZFilePane(m_upload, SendRules())
{
}

CRZSendFilePane::~CRZSendFilePane() = default;

int CRZSendFilePane::GetFileEvents(std::vector<CRZFileEventRecord>& events)
{
    return m_upload.GetFileEvents(events);
}

void CRZSendFilePane::CancelFile(uint32_t fileId)
{
    m_upload.CancelFile(fileId);
}

void CRZSendFilePane::RemoveFile(uint32_t fileId)
{
    m_upload.RemoveFile(fileId);
}

std::unique_ptr<CRZFileItemCtrl> CRZSendFilePane::NewItem(const CRZFileEventRecord&, size_t)
{
    return std::make_unique<CRZFileItemCtrl>(&m_upload);
}

void CRZSendFilePane::OnButton(const std::u16string& name)
{
    if (name == u"btn_addfile")
        AddFilesFromDialog();
}

int CRZSendFilePane::CheckFile(const std::u16string& path)
{
    return CheckFileWithNotice(path);
}

bool CRZSendFilePane::CheckConnected()
{
    Session().RefreshSessionInfo();
    if (GetStatus() == kRZSessionConnected)
        return true;
    ShowNotice(kDisconnected, true);
    return false;
}

void CRZSendFilePane::AddFilesFromDialog()
{
    if (!CheckConnected())
        return;
    os::FileDialogRequest request;
    request.owner = ViewWindow();
    request.multiple = true;
    request.title = u"보낼 파일 선택";
    const SkinWeakPtr<CRZSendFilePane> self(this);
    const std::vector<std::u16string> paths = os::ShowFileDialog(request);
    std::vector<CRZFileEventRecord> events;
    if (!self || paths.empty() || !m_upload.GetFileEvents(events))
        return;
    size_t count = events.size();
    for (const std::u16string& path : paths) {
        if (count >= kMaxFiles) {
            ShowNotice(kTooManyChosen, true);
            return;
        }
        if (!CheckFile(path))
            return;
        m_upload.SendFile(path.c_str());
        ++count;
    }
}

int CRZSendFilePane::DropFiles(const std::vector<std::u16string>& paths)
{
    std::vector<CRZFileEventRecord> events;
    if (!m_upload.GetFileEvents(events)) {
        Invalidate();
        return 1;
    }
    Session().RefreshSessionInfo();
    if (GetStatus() != kRZSessionConnected) {
        if (const os::WindowId frame = GetFrameWindow())
            os::ShowWindow(frame, os::IsMinimized(frame) ? os::ShowCommand::Restore : os::ShowCommand::Show);
        ShowNotice(kDisconnected, true);
        return 0;
    }
    for (size_t b = 0; b < paths.size(); ++b) {
        if (events.size() + b >= kMaxFiles) {
            ShowNotice(kTooManyDropped, false);
            return 1;
        }
        if (!CheckFile(paths[b])) {
            Invalidate();
            return 0;
        }
        m_upload.SendFile(paths[b].c_str());
    }
    Invalidate();
    return 1;
}

CSkinCtrl* CRZSendFilePane::HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y)
{
    CSkinListCtrl* list = GetList();
    if (!list || !(GetFlags() & kSkinVisible) || !CanAcceptDrop(format))
        return nullptr;
    const CSkinRect r = list->GetRect();
    const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    return inside ? this : nullptr;
}

int CRZSendFilePane::CanAcceptDrop(const SkinDataFormat& format)
{
    return format.format == os::kFormatFileList && GetStatus() == kRZSessionConnected ? 1 : 0;
}

int CRZSendFilePane::OnDragEnter(const SkinDataFormat& format, const SkinDataMedium&, uint32_t&)
{
    const int accepted = CanAcceptDrop(format);
    Invalidate();
    return accepted;
}

int CRZSendFilePane::OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t&)
{
    if (format.format != os::kFormatFileList)
        return 0;
    const std::optional<std::vector<std::u16string>> paths = os::DecodeFileList(medium.bytes);
    return paths ? DropFiles(*paths) : 0;
}
