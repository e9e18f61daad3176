// The window manager's openers: each brings an open window of the same subject to the
// front, or builds a request and posts it to the main thread; the modal box; the toasts,
// the news popup and the profile pages.
#include "client/client.h"
#include "client/event_handler.h"
#include "client/region_table.h"
#include "os/base/clock.h"
#include "os/http/http_text.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "platform/category_log.h"
#include "platform/helpers.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/frame_thread_manager.h"
#include "shell/invitation_kind.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/shell_services.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "stream/wide_text.h"

#include <optional>

namespace {

constexpr uint32_t kMaxUrlUnits = 1024;

void Restore(os::WindowId window, bool restoreAlways)
{
    os::ShowWindow(window, restoreAlways || os::IsMinimized(window) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    os::SetForegroundWindow(window);
}

template <class Request> std::unique_ptr<Request> NoteRequest(const CRZNoteInfo2Record& note)
{
    auto request = std::make_unique<Request>();
    request->note = note;
    return request;
}

// "name@short name of the game" in a 64-unit field.
void FillReceiver(char16_t (&field)[64], const char16_t* name, uint32_t gameCode)
{
    if (!name || !*name) {
        field[0] = 0;
        return;
    }
    os::FormatTo(field, u"%s@%s", name, GetGameShortName(gameCode));
}

IRZPortalServices* Portal()
{
    return GetPortalServices();
}

} // namespace

// --- openers that post ---

int CRZWindowManager::OpenChat(uint32_t serialKey, bool minimised)
{
    const os::WindowId window = m_frames.FindWindow<CRZChatFrame>(
        kChatFrames, [&](IRZChatView& view) { return view.GetSession() == serialKey; });
    CRZCategoryLog& log = CRZCategoryLog::GetInstance();
    if (window) {
        Restore(window, false);
        log.Write(1, u"%s, SerialKey (%d) is already exist.", u"CRZWindowManager::OpenChat", serialKey);
        return 1;
    }
    log.Write(1, u"%s, SerialKey (%d) is new.", u"CRZWindowManager::OpenChat", serialKey);
    auto request = std::make_unique<RZChatRequest>();
    request->serialKey = serialKey;
    request->minimised = minimised ? 1 : 0;
    PostOpenFrame(RZFRAME_CHAT, std::move(request));
    return 1;
}

int CRZWindowManager::OpenGuildChat(uint32_t roomKey)
{
    const os::WindowId window = m_frames.FindWindow<CRZGuildChatFrame>(
        kGuildChatFrames, [&](IRZGuildChatView& view) { return view.GetChatRoomKey() == roomKey; });
    if (window) {
        Restore(window, true);
        return 1;
    }
    auto request = std::make_unique<RZGuildChatRequest>();
    request->roomKey = roomKey;
    PostOpenFrame(RZFRAME_GUILDCHAT, std::move(request));
    return 1;
}

int CRZWindowManager::OpenClanChat(uint32_t keyLow, uint32_t keyHigh)
{
    const uint64_t key = static_cast<uint64_t>(keyHigh) << 32 | keyLow;
    const os::WindowId window = m_frames.FindWindow<CRZClanChatFrame>(
        kClanChatFrames, [&](IRZClanChatView& view) { return view.GetClanKey() == key; });
    if (window) {
        Restore(window, true);
        return 1;
    }
    auto request = std::make_unique<RZClanChatRequest>();
    request->keyLow = keyLow;
    request->keyHigh = keyHigh;
    PostOpenFrame(RZFRAME_CLANCHAT, std::move(request));
    return 1;
}

int CRZWindowManager::OpenNoteBox()
{
    os::WindowId toClose = 0;
    {
        os::MutexLock hold(m_lock);
        if (m_noteBoxOpen) {
            // A toggle: the second call closes the box.
            toClose = m_frames.NoteBoxWindow();
            if (toClose)
                m_noteBoxOpen = false;
        } else {
            m_noteBoxOpen = true;
        }
    }
    if (toClose) {
        os::Post(toClose, os::kMsgClose);
        return 1;
    }
    if (!IsNoteBoxOpen())
        return 1;
    CRZShellServices::GetInstance().HideBubble();
    CRZShellServices::GetInstance().HidePopupMenus();
    PostOpenFrame(RZFRAME_NOTEBOX);
    return 1;
}

int CRZWindowManager::OpenLogin(uint32_t value)
{
    if (m_frames.LoginWindow())
        return 1;
    const os::WindowId mainWindow = m_frames.MainWindow();
    CRZShellServices::GetInstance().HideBubble();
    CRZShellServices::GetInstance().HidePopupMenus();
    PostOpenFrame(RZFRAME_LOGIN, RZFrameRequest(value));
    if (mainWindow) {
        os::EnableWindow(mainWindow, false);
        os::ShowWindow(mainWindow, os::ShowCommand::Hide);
    }
    return 1;
}

int CRZWindowManager::OpenRecvFile(std::unique_ptr<RZFileTransferRequest> request)
{
    PostOpenFrame(RZFRAME_RECVFILE, std::move(request));
    return 1;
}

int CRZWindowManager::OpenSendFile(std::unique_ptr<RZFileTransferRequest> request)
{
    PostOpenFrame(RZFRAME_SENDFILE, std::move(request));
    return 1;
}

int CRZWindowManager::OpenSendNote(uint32_t gameCode, uint32_t count, const char16_t* name)
{
    auto request = std::make_unique<RZSendNoteRequest>();
    request->gameCode = gameCode;
    request->count = count == 0 ? 1 : count;
    FillReceiver(request->receiver, name, gameCode);
    PostOpenFrame(RZFRAME_SENDNOTE, std::move(request));
    return 1;
}

int CRZWindowManager::OpenSendNoteTo(uint32_t gameCode, const char16_t* senderName, const char16_t* receiverName)
{
    auto request = std::make_unique<RZSendNoteRequest>();
    request->gameCode = gameCode;
    FillReceiver(request->sender, senderName, gameCode);
    FillReceiver(request->receiver, receiverName, gameCode);
    PostOpenFrame(RZFRAME_SENDNOTE, std::move(request));
    return 1;
}

int CRZWindowManager::OpenNote(const CRZNoteInfo2Record& note)
{
    PostOpenFrame(RZFRAME_SENTNOTE, NoteRequest<RZNoteRequest>(note));
    return 1;
}

int CRZWindowManager::OpenForwardNote(const CRZNoteInfo2Record& note)
{
    PostOpenFrame(RZFRAME_FORWARDNOTE, NoteRequest<RZNoteRequest>(note));
    return 1;
}

int CRZWindowManager::OpenInviteNote(const CRZNoteInfo2Record& note)
{
    // A note that invites to nothing has no window: there would be nothing to accept.
    if (InvitationKindOf(note) == RZInvitationKind::None)
        return 0;
    PostOpenFrame(RZFRAME_INVITENOTE, NoteRequest<RZNoteRequest>(note));
    return 0;
}

int CRZWindowManager::OpenRecvNote(const CRZNoteInfo2Record& note, int32_t index)
{
    auto request = NoteRequest<RZNoteRequest>(note);
    request->index = index;
    PostOpenFrame(RZFRAME_RECVNOTE, std::move(request));
    return 1;
}

int CRZWindowManager::ShowHtmlPopup(
    const char16_t* title, const char16_t* url, int32_t width, int32_t height, int32_t scroll, int32_t lastWord)
{
    auto request = std::make_unique<RZHtmlPopupRequest>();
    RZCopyWide(request->title, title);
    RZCopyWide(request->url, url);
    request->width = width;
    request->height = height;
    request->scroll = scroll;
    request->lastWord = lastWord;
    PostOpenFrame(RZFRAME_HTMLPOPUP, std::move(request));
    return 1;
}

int32_t CRZWindowManager::ShowHtmlPopupSync(int32_t width, int32_t height)
{
    auto request = std::make_shared<RZHtmlPopupSyncRequest>();
    request->width = width;
    request->height = height;
    PostOpenFrame(RZFRAME_HTMLPOPUP_SYNC, request);
    if (os::WaitServingSends({ &request->Done() }, os::kInfinite) == os::kWaitFailed)
        ReportFailedWait(u"CRZWindowManager::ShowHtmlPopupSync");
    return request->Result();
}

// --- the modal box ---

int32_t CRZWindowManager::ShowModalBox(
    std::u16string_view text, int32_t kind, os::WindowId parent, int32_t width, int32_t height, int32_t tab)
{
    auto request = std::make_shared<RZModalBoxRequest>();
    request->text = text;
    request->kind = kind;
    request->width = width;
    request->height = height;
    request->parent = parent;
    request->tab = tab;
    return RunModalBox(request);
}

int32_t CRZWindowManager::RunModalBox(const std::shared_ptr<RZModalBoxRequest>& request)
{
    const os::WindowId parent = request->parent;
    // A parent that another box or dialog holds already (the core's answer to what that
    // dialog asked) stays held by it once this box is answered, and that dialog, which
    // had the foreground, gets it back.
    const bool parentFree = parent && os::IsWindowEnabled(parent);
    const os::WindowId foreground = os::GetForegroundWindow();
    if (parentFree)
        os::EnableWindow(parent, false);
    PostOpenFrame(RZFRAME_MODAL, request);

    // The asking thread keeps painting and running its timers, core events, main commands
    // and tray notices at once; other input is handled one message per wake-up. A quit is
    // kept aside and put back afterwards, for the thread's own loop.
    os::Event& done = request->Done();
    std::optional<int> quit;
    while (!request->IsAnswered()) {
        os::Message message;
        bool queued = os::Peek(message, os::PeekMode::Keep);
        if (queued && message.message == os::kMsgQuit) {
            os::Peek(message, os::PeekMode::Remove);
            quit = static_cast<int>(message.wParam);
            continue;
        }
        if (queued) {
            const uint32_t number = message.message;
            if (number == os::kMsgPaint || number == os::kMsgTimer || number == WM_RZ_MAINCOMMAND
                || number == WM_RZ_EVENT || number == WM_RZ_TRAYNOTIFY) {
                os::Peek(message, os::PeekMode::Remove);
                os::Dispatch(message);
                continue;
            }
        }
        const int woke = os::WaitAnyOrMessage({ &done }, os::kInfinite);
        if (woke == 0 || woke == os::kWaitTimeout)
            break;
        if (woke == os::kWaitFailed) {
            ReportFailedWait(u"CRZWindowManager::ShowModalBox");
            break;
        }
        if (queued && os::Peek(message, os::PeekMode::Remove)) {
            if (message.message == os::kMsgQuit)
                quit = static_cast<int>(message.wParam);
            else
                os::Dispatch(message);
        }
    }
    if (quit)
        os::PostQuit(*quit);
    if (parentFree) {
        os::EnableWindow(parent, true);
        os::SetForegroundWindow(parent);
        os::SetFocus(parent);
    } else if (parent && foreground && foreground != parent && os::IsWindow(foreground)) {
        os::SetForegroundWindow(foreground);
    }
    return request->Result();
}

int CRZWindowManager::ShowSettings(int32_t tab)
{
    const os::WindowId settings = m_frames.ConfigWindow();
    const os::WindowId mainWindow = m_frames.MainWindow();
    if (settings) {
        os::SetForegroundWindow(settings);
        return 1;
    }
    const bool wasTop = GetOptionFlag(kOptionTopWindow);
    if (ShowModalBox(u"", RZMODAL_CONFIG, mainWindow, -1, -1, tab) != 1)
        return 0;
    const bool isTop = GetOptionFlag(kOptionTopWindow);
    if (isTop != wasTop)
        ApplyTopMost(isTop);
    return 1;
}

int CRZWindowManager::ConfirmExit(bool immediate)
{
    const os::WindowId mainWindow = m_frames.MainWindow();
    if (m_frames.AnyOpen({ kChatFrames, kGuildChatFrames, kClanChatFrames, kNoteFrames, kInviteFrames, kFileFrames,
            kExtraFrames, kMessageBoxFrames })) {
        const int32_t answer = ShowModalBox(u"쪽지, 대화 또는 파일 창을 사용 중 입니다.\n그래도 종료 하시겠습니까?",
            RZMODAL_QUESTION, mainWindow, -1, -1);
        if (answer != 1)
            return answer;
    }
    {
        os::MutexLock hold(m_lock);
        m_exiting = true;
    }
    const bool closed = CloseAllFrames();
    if (!mainWindow)
        return closed ? 1 : 0;
    return os::Post(mainWindow, immediate ? WM_RZ_QUITMAINFRAME : os::kMsgClose) ? 1 : 0;
}

void CRZWindowManager::EndRun()
{
    {
        os::MutexLock hold(m_lock);
        m_exiting = true;
    }
    // The close-all belongs to the main frame's thread (it waits on the frame's own
    // login event there). Before the main frame exists it runs here, and the frames made
    // from now on close as they are listed.
    const bool ran = m_frames.RunOnMainFrame([this](CRZMainFrame& frame) {
        CloseAllFrames();
        os::Post(frame.GetHandle(), os::kMsgClose, CRZMainFrame::kCloseAtOnce);
    });
    if (!ran)
        CloseAllFrames();
}

void CRZWindowManager::ConfirmLogout()
{
    CRZClient& client = CRZClient::GetInstance();
    CRZUserDetailRecord me;
    client.GetMyInfo(me);
    if (IsLoggedOut())
        return;
    const os::WindowId mainWindow = m_frames.MainWindow();
    if (m_frames.AnyOpen({ kChatFrames, kGuildChatFrames, kClanChatFrames, kNoteFrames, kInviteFrames, kFileFrames })) {
        const int32_t answer = ShowModalBox(u"쪽지, 대화 또는 파일 창을 사용 중 입니다.\n그래도 로그아웃을 "
                                            u"하시겠습니까?\n열려있는 쪽지, 대화창이 모두 닫힙니다.",
            RZMODAL_QUESTION, mainWindow, -1, -1);
        if (answer != 1)
            return;
    }
    CloseAllFrames();
    client.LogoutMessenger();
    client.LogoutAuth();
    m_frames.RunOnMainFrame([](CRZMainFrame& frame) {
        frame.GetView()->ResetAfterLogout();
        frame.GetView()->ResetAfterDisconnect();
    });
}

int CRZWindowManager::CloseGuildChatsForGame(uint32_t gameCode)
{
    const std::vector<os::WindowId> windows = m_frames.FindWindows<CRZGuildChatFrame>(
        kGuildChatFrames, [gameCode](IRZGuildChatView& view) { return view.GetGameCode() == gameCode; });
    const os::WindowId mainWindow = m_frames.MainWindow();
    if (windows.empty())
        return 0;
    char16_t text[512];
    os::FormatTo(text, u"게임의 원활한 진행을 위해 열려있는 %s 길드채팅을 종료합니다.", GetGameFullName(gameCode));
    ShowModalBox(text, RZMODAL_NOTICE, mainWindow, -1, -1);
    for (os::WindowId window : windows)
        os::Send(window, os::kMsgClose);
    return 1;
}

// --- the extra dialogs ---

int32_t CRZWindowManager::RunExtraDialog(
    std::unique_ptr<RZExtraDialogRequest> extra, os::WindowId parent, const ExtraAnswered& answered)
{
    auto request = std::make_shared<RZModalBoxRequest>();
    request->kind = RZMODAL_EXTRA;
    request->parent = parent;
    request->extra = std::move(extra);
    const int32_t answer = RunModalBox(request);
    // Once answered, the dialog's thread has let go of the request.
    if (answered && request->IsAnswered() && request->extra)
        answered(answer, *request->extra);
    return answer;
}

namespace {

// Runs the dialog of the request; once the user confirmed (answer 1), `confirmed` runs
// here with the request as the dialog left it. True when confirmed.
template <class Request, class Confirmed>
bool AskConfirmed(
    CRZWindowManager& manager, std::unique_ptr<Request> request, os::WindowId parent, const Confirmed& confirmed)
{
    const auto answered = [&](int32_t answer, RZExtraDialogRequest& back) {
        if (Request* typed = back.As<Request>(); typed && answer == 1)
            confirmed(*typed);
    };
    return manager.RunExtraDialog(std::move(request), parent, answered) == 1;
}

} // namespace

int CRZWindowManager::AskAddFriend(
    uint32_t gameCode, uint32_t characterKey, os::WindowId parent, const char16_t* presetId)
{
    auto request = std::make_unique<RZAddFriendRequest>();
    request->gameCode = gameCode;
    request->characterKey = characterKey;
    if (presetId)
        RZCopyWide(request->presetId, presetId);
    RunExtraDialog(std::move(request), parent);
    return 1;
}

int CRZWindowManager::ShowFriendRequest(const CRZNewFriendRequestRecord& record)
{
    auto request = std::make_unique<RZConfirmFriendRequest>();
    request->record = record;
    PostOpenFrame(RZFRAME_EXTRA, std::unique_ptr<RZExtraDialogRequest>(std::move(request)));
    return 1;
}

int CRZWindowManager::AskAddGroup(uint32_t gameCode, uint32_t characterKey, os::WindowId parent)
{
    auto request = std::make_unique<RZAddGroupRequest>();
    request->gameCode = gameCode;
    request->characterKey = characterKey;
    RunExtraDialog(std::move(request), parent);
    return 1;
}

int CRZWindowManager::AskRenameGroup(uint32_t categoryId, os::WindowId parent)
{
    auto request = std::make_unique<RZRenameGroupRequest>();
    request->categoryId = categoryId;
    RunExtraDialog(std::move(request), parent);
    return 1;
}

bool CRZWindowManager::AskSelectFriend(uint32_t gameCode, uint32_t characterKey, bool onlineOnly, os::WindowId parent,
    const std::function<void(std::vector<CRZFriendInfoRecord>)>& chosen, std::vector<uint64_t> leaveOut)
{
    auto request = std::make_unique<RZSelectFriendRequest>();
    request->gameCode = gameCode;
    request->characterKey = characterKey;
    request->onlineOnly = onlineOnly;
    request->leaveOut = std::move(leaveOut);
    return AskConfirmed(*this, std::move(request), parent, [&](RZSelectFriendRequest& r) {
        if (chosen)
            chosen(std::move(r.chosen));
    });
}

bool CRZWindowManager::AskAbuseReport(uint32_t reportKind, CRZAccuseRequestStrings strings, os::WindowId parent)
{
    auto request = std::make_unique<RZAbuseReportRequest>();
    request->reportKind = reportKind;
    request->strings = std::move(strings);
    return RunExtraDialog(std::move(request), parent) == 1;
}

int CRZWindowManager::ShowAbout()
{
    const os::WindowId open = m_frames.FindWindow<CRZExtraFrame>(
        kExtraFrames, [](IRZExtraView& view) { return view.GetKind() == RZEXTRA_ABOUT; });
    if (open) {
        os::SetForegroundWindow(open);
        return 0;
    }
    PostOpenFrame(RZFRAME_EXTRA, std::unique_ptr<RZExtraDialogRequest>(std::make_unique<RZAboutRequest>()));
    return 1;
}

bool CRZWindowManager::AskSelectCharacter(
    os::WindowId parent, const std::function<void(const CRZUserRefRecord&)>& chosen)
{
    return AskConfirmed(*this, std::make_unique<RZSelectCharacterRequest>(), parent, [&](RZSelectCharacterRequest& r) {
        if (chosen)
            chosen(r.chosen);
    });
}

bool CRZWindowManager::AskSelectReceivers(uint32_t gameCode, uint32_t characterKey, bool onlineOnly,
    std::vector<std::u16string> receivers, os::WindowId parent,
    const std::function<void(std::vector<std::u16string>)>& chosen)
{
    auto request = std::make_unique<RZSelectReceiversRequest>();
    request->gameCode = gameCode;
    request->characterKey = characterKey;
    request->onlineOnly = onlineOnly;
    request->receivers = std::move(receivers);
    return AskConfirmed(*this, std::move(request), parent, [&](RZSelectReceiversRequest& r) {
        if (chosen)
            chosen(std::move(r.receivers));
    });
}

int32_t CRZWindowManager::AskSelectServer(
    uint32_t gameCode, os::WindowId parent, const std::function<void(int32_t server)>& chosen)
{
    auto request = std::make_unique<RZSelectServerRequest>();
    request->gameCode = gameCode;
    return RunExtraDialog(std::move(request), parent, [&](int32_t answer, RZExtraDialogRequest& answered) {
        // An edition chosen answers above 0, its server in the request.
        const auto* typed = answered.As<RZSelectServerRequest>();
        if (typed && answer > 0 && chosen)
            chosen(typed->server);
    });
}

// --- news and profiles ---

int CRZWindowManager::OpenNewsPopup(int32_t value1, int32_t value2, const char16_t* url)
{
    if (!GetOptionFlag(kOptionShowNews)) {
        std::u16string pause;
        GetOptionString(pause, kOptionNewsPauseDate);
        if (!pause.empty()) {
            const std::optional<int64_t> until = os::FromCalendar(ParseDateTime(pause));
            const os::CalendarTime now = os::LocalTime();
            const std::optional<int64_t> nowMs = os::FromCalendar(now);
            if (until && nowMs && *nowMs < *until)
                return 0;
            SetOptionString(kOptionNewsPauseDate, u"");
            SetOptionFlag(kOptionShowNews, 1);
        }
    }
    auto request = std::make_unique<RZNewsPopupRequest>();
    request->value1 = value1;
    request->value2 = value2;
    IRZPortalServices* portal = Portal();
    std::u16string page;
    if (url && *url)
        page = url;
    else if (portal && portal->HasHotClip())
        page = portal->GetHotClipLinkUrl();
    else
        return 0;
    // Only the portal's own pages carry the user's login.
    const std::u16string completed = CompletePortalLink(page);
    if (completed.empty())
        return 1;
    const std::u16string image = portal ? portal->GetHotClipImageUrl() : std::u16string();
    if (!image.empty()) {
        // Each address is one value of the clip page's query, whatever it holds.
        std::u16string address = CRZRegionTable::GetInstance().GetPlatformBaseUrl()
            + os::Format(u"/zelvoquil/HTML/quilhotclip.html?img==%s&&url==%s", os::PercentEncode(image),
                os::PercentEncode(completed));
        RZCopyWide(request->url, address.c_str());
        request->closeLog = portal->GetHotClipCloseLog();
        request->pauseLog = portal->GetHotClipPauseLog();
    } else {
        RZCopyWide(request->url, completed.c_str());
    }
    PostOpenFrame(RZFRAME_NEWS, std::move(request));
    return 1;
}

int CRZWindowManager::OpenGameProfile(uint32_t gameCode, const char16_t*, const char16_t* id, int32_t value)
{
    IRZPortalServices* portal = Portal();
    if (!portal)
        return 0;
    char16_t address[kMaxUrlUnits] {};
    const std::shared_ptr<const RZUrlInfo> entry = portal->BuildProfileUrl(gameCode, address, id, value);
    if (!entry || !address[0])
        return 0;
    char16_t completed[kMaxUrlUnits] {};
    CRZClient::GetInstance().GetUrlExByUrl(address, 0, 0, kRZUrlCompletionPortal, completed);
    ShowHtmlPopup(entry->title.c_str(), completed, entry->width, entry->height, entry->scroll ? 1 : 0, 1);
    return 1;
}

int CRZWindowManager::OpenGameProfileOf(const CRZVirtualUserRecord& user)
{
    return OpenGameProfile(user.m_gameCode, user.m_characterName, user.m_characterText1, 0);
}

int CRZWindowManager::OpenGuildProfile(uint32_t gameCode, uint32_t guildKeyLow, uint32_t guildKeyHigh,
    uint32_t memberKeyLow, uint32_t memberKeyHigh, const char16_t* characterName)
{
    const std::shared_ptr<const RZUrlInfo> entry = CRZUrlTable::GetInstance().GetUrlInfo(u"guild_userinfo");
    if (!entry || (guildKeyLow == 0xFFFF'FFFF && guildKeyHigh == 0xFFFF'FFFF)
        || (memberKeyLow == 0 && memberKeyHigh == 0))
        return 0;
    IRZPortalServices* portal = Portal();
    const std::u16string name = characterName ? characterName : u"";
    const int32_t server = portal ? portal->GetServerCodeFromQualifiedName(gameCode, name) : -1;
    if (portal && portal->HasServerList(gameCode) && server == -1)
        return 0;
    const std::u16string bare = portal ? portal->StripServerPrefix(gameCode, name) : name;
    // The name is a value of the page's query: encoded, it cannot add parameters of its own.
    const std::u16string address = os::Format(
        entry->url, memberKeyLow, memberKeyHigh, guildKeyHigh, guildKeyLow, os::PercentEncode(bare), server);
    char16_t completed[kMaxUrlUnits] {};
    CRZClient::GetInstance().GetUrlExByUrl(address.c_str(), 0, 0, kRZUrlCompletionPortal, completed);
    CRZUserDetailRecord me;
    CRZClient::GetInstance().GetMyInfo(me);
    const uint64_t member = static_cast<uint64_t>(memberKeyHigh) << 32 | memberKeyLow;
    const char16_t* title = member == me.GetSerial() ? u"내 정보 보기" : u"길드원 정보 보기";
    if (portal && portal->HasGuild(gameCode))
        ShowHtmlPopup(title, completed, entry->width, entry->height, entry->scroll ? 1 : 0, 0);
    return 1;
}

// --- the note box's view ---

void CRZWindowManager::RefreshNoteList()
{
    m_frames.RunOnNoteBoxFrame([](CRZNoteBoxFrame& box) { box.GetView()->RefreshNoteList(); });
}

void CRZWindowManager::RefreshRejectList()
{
    m_frames.RunOnNoteBoxFrame([](CRZNoteBoxFrame& box) { box.GetView()->RefreshRejectList(); });
}

void CRZWindowManager::SetNoteBoxFilter(uint32_t gameCode)
{
    m_frames.RunOnNoteBoxFrame([gameCode](CRZNoteBoxFrame& box) { box.GetView()->SetFilter(gameCode); });
}

// --- the portal's services ---

namespace {
std::atomic<IRZPortalServices*> g_portal { nullptr };
} // namespace

IRZPortalServices* SetPortalServices(IRZPortalServices* services)
{
    return g_portal.exchange(services);
}

IRZPortalServices* GetPortalServices()
{
    return g_portal.load();
}
