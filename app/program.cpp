#include "app/program.h"

#include "client/call_channel.h"
#include "client/client.h"
#include "os/base/process.h"
#include "os/base/startup_trace.h"
#include "os/display/display.h"
#include "os/gfx/font.h"
#include "os/http/http_client.h"
#include "os/registry/registry.h"
#include "os/shell/end_request.h"
#include "os/shell/message_box.h"
#include "os/sync/single_instance.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "platform/category_log.h"
#include "platform/report_uploader.h"
#include "platform/system_info.h"
#include "portal/game_services.h"
#include "portal/news_view.h"
#include "portal/portal_services.h"
#include "portal/portal_workers.h"
#include "shell/crash_dump.h"
#include "shell/frame_thread_manager.h"
#include "shell/html_popup_view.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/registry_functions.h"
#include "shell/sound_manager.h"
#include "shell/url_table.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/ctrl.h"
#include "skin/resource_manager.h"
#include "views/conversation/chat_view.h"
#include "views/conversation/clan_chat_view.h"
#include "views/conversation/guild_chat_view.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/group_state_store.h"
#include "views/main/logout_page.h"
#include "views/main/main_window.h"
#include "views/notes/note_windows.h"
#include "views/transfer/file_transfer_view.h"
#include "views/transfer/invite_view.h"

#include <cstdio>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

constexpr int kCategoryLogType = 2;
constexpr int kCoreLocale = 1;
constexpr uint32_t kCoreInitialiseValue = 0x10001;
constexpr uint32_t kReportComponentType = 3;

constexpr char16_t kSettingsKey[] = u"Software\\Zelvo\\ZelvoQuil";
// Nothing writes it any more; every start removes what an old version left.
constexpr char16_t kStaleValue[] = u"{E4E15921-E220-4f70-8600-726450ED165A}";

// The system's box, for what must be said before any skin can be shown (and for the
// skin engine's own errors).
void ShowErrorBox(std::u16string_view text, std::u16string_view caption)
{
    os::ShowSystemMessageBox(
        { 0, std::u16string(text), std::u16string(caption), os::MessageBoxIcon::Error, os::MessageBoxButtons::Ok });
}

// The skin engine's box while the frames run: a frame meets damage as it builds its
// window, and the box's wait for the user must hold back neither that frame nor the end
// of the session, so it waits on a thread of its own (left to go on alone).
void ShowErrorBoxBeside(std::u16string_view text, std::u16string_view caption)
{
    os::Thread box;
    if (!box.Start([text = std::u16string(text), caption = std::u16string(caption)] {
            ShowErrorBox(text, caption);
            return 0;
        }))
        ShowErrorBox(text, caption);
}

constexpr std::string_view kStepNames[] = {
    "crash handler",
    "log type",
    "display",
    "system check",
    "pre-check",
    "single instance",
    "core version file",
    "core initialise",
    "version check",
    "report uploader",
    "URL table",
    "sound driver",
    "skin manager",
    "web launcher",
    "portal services",
    "skin package",
    "frame-thread manager",
    "load settings",
    "registry clean-up",
    "views",
    "forward wait handle",
    "end requests",
    "run frames",
    "close forward event",
    "save settings",
    "finish logout pages",
    "stop portal workers",
    "stop sound driver",
    "stop report uploader",
    "reset callback",
};
static_assert(std::size(kStepNames) == static_cast<size_t>(ProgramStep::ResetCallback) + 1);

// The skin package loads on a thread of its own beside the steps before its step, which
// only waits for it. What the load has to tell the user (a damaged package, a missing
// template) is held until then, so that the boxes still come at that step.
std::mutex g_heldSkinBoxesLock;
std::vector<std::pair<std::u16string, std::u16string>> g_heldSkinBoxes;

void HoldSkinBox(std::u16string_view text, std::u16string_view caption)
{
    std::lock_guard<std::mutex> hold(g_heldSkinBoxesLock);
    g_heldSkinBoxes.emplace_back(text, caption);
}

class SkinPackageLoad {
public:
    explicit SkinPackageLoad(std::u16string path)
    {
        SetSkinSystemMessageBox(HoldSkinBox);
        auto load = [path = std::move(path)] { return CSkinResourceManager::GetInstance()->Load(path); };
        try {
            m_loaded = std::async(std::launch::async, load);
        } catch (const std::system_error&) {
            m_loaded = std::async(std::launch::deferred, load); // no thread: it loads when waited for
        }
    }
    // A run that ends before the package's step only waits for the load; its boxes are
    // not shown.
    ~SkinPackageLoad()
    {
        if (m_loaded.valid())
            Finish(false);
    }
    SkinPackageLoad(const SkinPackageLoad&) = delete;
    SkinPackageLoad& operator=(const SkinPackageLoad&) = delete;

    // Waits for the load, shows what it held back, and gives its result.
    int Finish(bool showHeld = true)
    {
        const int loaded = m_loaded.get();
        SetSkinSystemMessageBox(ShowErrorBox);
        std::vector<std::pair<std::u16string, std::u16string>> held;
        {
            std::lock_guard<std::mutex> hold(g_heldSkinBoxesLock);
            held.swap(g_heldSkinBoxes);
        }
        if (showHeld)
            for (const auto& [text, caption] : held)
                ShowErrorBox(text, caption);
        return loaded;
    }

private:
    std::future<int> m_loaded;
};

} // namespace

std::string_view ProgramStepName(ProgramStep step)
{
    const auto index = static_cast<size_t>(step);
    return index < std::size(kStepNames) ? kStepNames[index] : std::string_view("?");
}

CRZProgram::CRZProgram(std::vector<std::string> args)
    : m_args(std::move(args))
{
    // The frames get the arguments after the program's name, as one line.
    for (size_t i = 1; i < m_args.size(); ++i) {
        if (i > 1)
            m_commandLine += u' ';
        m_commandLine += os::Utf8ToUtf16(m_args[i]);
    }
}

CRZProgram::~CRZProgram() = default;

bool CRZProgram::IsSystemSupported()
{
    return GetOSVersion64() >= kMinimumSystemVersion;
}

int CRZProgram::Precheck()
{
    m_precheckDue = true;
    return 1;
}

std::filesystem::path CRZProgram::SkinPackagePath()
{
    return os::ProgramFolder() / "data.rsc";
}

void CRZProgram::RegisterViews()
{
    // The controls of the folders above the skin engine, then the views of the frames.
    InstallPortalGameServices();
    InstallPortalServices();
    RegisterConversationControls();
    CRZHtmlPopupView::Register();
    CRZNewsView::Register();
    RegisterMainWindow();
    RegisterNoteWindows();
    CRZFileTransferView::Register();
    CRZInviteView::Register();
    RegisterChatWindow();
    RegisterGuildChatWindow();
    RegisterClanChatWindow();
}

std::unique_ptr<CRZFrameThreadManager> CRZProgram::MakeFrameThreadManager()
{
    return std::make_unique<CRZFrameThreadManager>();
}

void CRZProgram::Step(ProgramStep step)
{
    os::TraceStartup(ProgramStepName(step));
    OnStep(step);
}

int CRZProgram::Run()
{
    // The transfer helper loads its libraries while we start, so that the downloads before
    // the first window find it ready.
    os::StartStandbyHttpHelper();
    // The first window's text needs the fonts: they load beside the steps before it.
    os::PrepareTextEngine();
    Step(ProgramStep::CrashHandler);
    InstallCrashHandler();
    Step(ProgramStep::LogType);
    CRZCategoryLog::GetInstance().SetType(kCategoryLogType);
    // A settings file that could not be read is kept aside; the log says where.
    os::SetRegistryNoticeHandler([](const std::string& line) {
        std::fprintf(stderr, "zelvoquil: %s\n", line.c_str());
        CRZCategoryLog::GetInstance().Write(1, u"%s", os::Utf8ToUtf16(line));
    });
    // The desktop opens beside the steps that need none of it; the system's boxes and the
    // frames wait for it.
    Step(ProgramStep::Display);
    os::StartChosenDisplay();
    SetSkinSystemMessageBox(ShowErrorBox);

    Step(ProgramStep::SystemCheck);
    if (!IsSystemSupported()) {
        ShowErrorBox(u"Windows XP 또는 2000 이상에서만 실행가능합니다.", u"ZelvoQuil");
        return kExitSystemTooOld;
    }
    Step(ProgramStep::Precheck);
    m_precheckDue = false;
    if (!Precheck())
        return kExitPrecheckFailed;

    // A later process only knocks: the running one comes forward.
    Step(ProgramStep::SingleInstance);
    auto guard = std::make_unique<os::SingleInstanceGuard>(kForwardEventName);
    switch (guard->Claim()) {
    case os::SingleInstanceGuard::Role::First: break;
    case os::SingleInstanceGuard::Role::Second: return kExitSecondInstance;
    default: return kExitNoForwardEvent;
    }
    // Only the first process loads the skin; it is read beside the steps up to its own.
    SkinPackageLoad skinPackage(os::Utf8ToUtf16(SkinPackagePath().string()));

    // The version file's address is the first thing the core is told.
    Step(ProgramStep::CoreVersionFile);
    CRZCallChannel::GetInstance().SetVersionFileUrl(PlatformUrl(kCoreVersionFilePath).c_str());
    Step(ProgramStep::CoreInitialise);
    CRZClient& client = CRZClient::GetInstance();
    client.SetLocale(kCoreLocale);
    client.Initialize(kCoreInitialiseValue);

    // The version file and the client information file are fetched in turn, each through
    // the standby transfer helper, which has loaded by now. Before any window shows the user
    // waits for them, but not for the pre-check file or the report uploader's settings:
    // they are fetched in the background once the client information file is in (so that
    // they find the helper free) and are waited for only before the frames run.
    Step(ProgramStep::VersionCheck);
    if (!IsClientUpToDate()) {
        // The clean-up is due whether or not the run goes on.
        if (m_precheckDue)
            RunPrecheck();
        // The user is offered the new client in his browser; nothing is run here.
        CRZWebLauncher::GetInstance().Init();
        if (CheckQRTInstalled())
            StartPatch();
        return kExitOutOfDate;
    }

    Step(ProgramStep::ReportUploader);
    std::promise<void> urlTableIn;
    std::future<void> uploader
        = std::async(std::launch::async, [urlTable = urlTableIn.get_future(), precheck = m_precheckDue] {
              urlTable.wait();
              if (precheck)
                  RunPrecheck();
              CRZReportUploader::GetInstance().Start(kReportComponentType, nullptr);
          });
    Step(ProgramStep::UrlTable);
    CRZUrlTable::GetInstance().Load(PlatformUrl(kClientInfoPath));
    urlTableIn.set_value();
    Step(ProgramStep::SoundDriver);
    CRZSoundManager::GetInstance()->StartDriver();
    Step(ProgramStep::SkinManager);
    CSkinResourceManager::GetInstance(); // made by now, on the package's thread
    Step(ProgramStep::WebLauncher);
    CRZWebLauncher::GetInstance().Init();
    Step(ProgramStep::PortalServices);
    StartPortalServices();

    Step(ProgramStep::SkinPackage);
    if (!skinPackage.Finish()) {
        ShowErrorBox(u"리소스 파일을 읽을 수 없습니다!", u"에러");
        uploader.get();
        // Nothing of a run was started and nothing needs saving.
        ShutDown();
        return kExitNoSkinPackage;
    }

    Step(ProgramStep::FrameThreadManager);
    std::unique_ptr<CRZFrameThreadManager> manager = MakeFrameThreadManager();
    Step(ProgramStep::LoadSettings);
    LoadConfigFile();
    LoadLocalSettings();
    LoadGroupStates();
    Step(ProgramStep::RegistryCleanUp);
    RegDeleteValueOf(os::RegistryRoot::CurrentUser, kSettingsKey, kStaleValue);
    Step(ProgramStep::Views);
    RegisterViews();
    Step(ProgramStep::ForwardWaitHandle);
    manager->AddWaitHandle(&guard->ForwardEvent());
    // The frames show windows: a desktop that could not be opened ends the run here.
    if (!os::FinishChosenDisplay()) {
        uploader.get();
        ShutDown();
        return kExitNoDesktop;
    }
    // From here on the user can change what the shut-down saves: a request to end from
    // outside ends the run as the user's exit does, and so reaches that shut-down.
    Step(ProgramStep::EndRequests);
    m_framesEnded = false;
    os::WatchEndRequests([this](int) {
        if (!m_framesEnded)
            CRZWindowManager::GetInstance().EndRun();
    });

    // The frames report errors from their first moment.
    uploader.get();
    Step(ProgramStep::RunFrames);
    SetSkinSystemMessageBox(ShowErrorBoxBeside);
    // The handles held once the main frame's thread started: the forward event and it.
    const int held = manager->Run(m_commandLine, os::ShowCommand::Show);
    SetSkinSystemMessageBox(ShowErrorBox);
    // Every frame thread has ended, unless a failed wait cut the run short.
    manager->JoinThreads();
    manager.reset();
    m_framesEnded = true;

    Step(ProgramStep::CloseForwardEvent);
    guard.reset();
    Step(ProgramStep::SaveSettings);
    SaveLocalSettings();
    SaveGroupStates();
    // A logout page asked for just before the end still reaches the portal: the windows
    // are gone, and a second start no longer knocks at this one.
    Step(ProgramStep::FinishLogoutPages);
    FinishLeftLogoutPages();
    ShutDown();
    os::StopWatchingEndRequests();
    return held >= 2 ? kExitNormal : kExitNoMainFrame;
}

void CRZProgram::ShutDown()
{
    // The portal's workers end (their transfers aborted) while what they use still exists.
    Step(ProgramStep::StopPortalWorkers);
    RemovePortalServices();
    StopPortalWorkers();
    Step(ProgramStep::StopSoundDriver);
    CRZSoundManager::GetInstance()->StopDriver();
    Step(ProgramStep::StopReportUploader);
    CRZReportUploader::GetInstance().Stop();
    Step(ProgramStep::ResetCallback);
    CRZClient::GetInstance().ResetCallback(0);
}
