#pragma once

// The program's life on its main thread, which never owns a window: every process-wide
// service comes up in a fixed order (later steps rely on what earlier ones set up: the core
// is initialised before the version check, the skin package is loaded before any frame
// exists, the options and local settings before the main frame reads them), one instance
// runs per user, the frame-thread manager runs the windows, and when the last frame thread
// has ended the services go down in the reverse order. However the run ends in order (the
// user's exit, the end of the desktop's session, SIGTERM, SIGHUP or SIGINT), it ends the same
// way, through the same shut-down that saves the local settings and the friend groups.

#include "os/ui/window.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRZFrameThreadManager;

// The steps, in the order in which they run. A run that ends early stops at its step; a
// run that gets as far as the skin package always goes through the shut-down steps of
// what it started.
enum class ProgramStep : int {
    // Start-up.
    CrashHandler,
    LogType,
    Display,
    SystemCheck,
    Precheck,
    SingleInstance,
    CoreVersionFile,
    CoreInitialise,
    VersionCheck,
    ReportUploader,
    UrlTable,
    SoundDriver,
    SkinManager,
    WebLauncher,
    PortalServices,
    SkinPackage,
    FrameThreadManager,
    LoadSettings,
    RegistryCleanUp,
    Views,
    ForwardWaitHandle,
    EndRequests,
    RunFrames,
    // Shut-down.
    CloseForwardEvent,
    SaveSettings,
    FinishLogoutPages,
    StopPortalWorkers,
    StopSoundDriver,
    StopReportUploader,
    ResetCallback,
};
std::string_view ProgramStepName(ProgramStep step);

// How the program ends: each way has a code of its own, and only a normal run ends with 0.
// (A crash ends with 128 plus the signal's number, os/shell/crash_handler.h.)
enum ProgramExitCode : int {
    kExitNormal = 0,
    kExitNoMainFrame = 1, // the main frame's thread could not be started
    kExitNoDesktop = 1, // the desktop was asked for and could not be opened
    kExitSystemTooOld = 3,
    kExitPrecheckFailed = 4,
    kExitNoForwardEvent = 5, // the single-instance guard could not be set up
    kExitOutOfDate = 6, // the user was offered the new client instead
    kExitNoSkinPackage = 7,
    kExitSecondInstance = -1, // 255 as the parent sees it: the running instance came forward
};

// The oldest system the program runs on: Linux 3.2, the oldest the C library supports.
constexpr uint64_t kMinimumSystemVersion = uint64_t { 3 } << 48 | uint64_t { 2 } << 32;

class CRZProgram {
public:
    // The messenger core's version file and the client information file (the URL table),
    // on the platform web host.
    static constexpr char16_t kCoreVersionFilePath[] = u"/Messenger/version_quil.xml";
    static constexpr char16_t kClientInfoPath[] = u"/zelvoquil/quilinfo.xml";
    // The name of the single-instance guard, which a later process knocks at.
    static constexpr char kForwardEventName[] = "_ZELVOQUIL_FORWARD_EVENT_";

    // The command line, program name first.
    explicit CRZProgram(std::vector<std::string> args);
    virtual ~CRZProgram();
    CRZProgram(const CRZProgram&) = delete;
    CRZProgram& operator=(const CRZProgram&) = delete;

    // The whole life of the process on the calling thread: start-up, the frame threads,
    // shut-down. Returns the exit code.
    int Run();

protected:
    // Told each step as it starts.
    virtual void OnStep(ProgramStep) { }
    // The system's version against kMinimumSystemVersion.
    virtual bool IsSystemSupported();
    // 1 when the pre-check's clean-up allows the start (it always does). Its download
    // gates nothing, so it only notes that the clean-up is due: Run makes it once the
    // version check and the URL table have had the transfer helper, beside the later
    // steps, and waits for it before the frames run.
    virtual int Precheck();
    // "data.rsc" in the program's folder.
    virtual std::filesystem::path SkinPackagePath();
    // The views of the folders above the shell, which the frames are built with.
    virtual void RegisterViews();
    virtual std::unique_ptr<CRZFrameThreadManager> MakeFrameThreadManager();

private:
    void Step(ProgramStep step);
    // The shut-down of the services started before the frame-thread manager.
    void ShutDown();

    std::vector<std::string> m_args;
    std::u16string m_commandLine;
    // Set once the frames have ended: a request to end that comes later finds the
    // shut-down under way already.
    std::atomic<bool> m_framesEnded { false };
    bool m_precheckDue { false };
};
