#pragma once

// Stand-in views for every kind of frame (the real ones belong to the folders above the
// shell), and a run of the frame-thread manager on the headless display.

#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/shell/message_box.h"
#include "os/sync/thread.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "platform/category_log.h"
#include "protocol/game_catalogue.h"
#include "shell/frame_thread_manager.h"
#include "shell/frame_views.h"
#include "shell/local_settings.h"
#include "shell/message_pool.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/window_manager.h"
#include "skin/resource_manager.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shelltest {

// What the stand-ins saw, from every thread.
class Journal {
public:
    struct View {
        RZViewKind kind;
        uint32_t thread;
        os::WindowId window;
    };

    void Note(std::string line)
    {
        std::lock_guard lock(m_lock);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    bool Saw(const std::string& line) const
    {
        std::lock_guard lock(m_lock);
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    void Created(RZViewKind kind, os::WindowId window)
    {
        std::lock_guard lock(m_lock);
        m_views.push_back({ kind, os::CurrentThreadId(), window });
    }
    std::vector<View> Views() const
    {
        std::lock_guard lock(m_lock);
        return m_views;
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_lines.clear();
        m_views.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<View> m_views;
};

inline Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// What a stand-in does besides recording: hooks a test sets for one kind.
struct StandInHooks {
    std::function<void(os::WindowId view)> onCreate;
    std::function<void(os::WindowId view)> onDestroy;
    // A message of the program's own range: its result, when the hook takes it.
    std::function<bool(os::WindowId view, uint32_t message, os::LResult& result)> onMessage;
};
inline std::map<RZViewKind, StandInHooks>& Hooks()
{
    static std::map<RZViewKind, StandInHooks> hooks;
    return hooks;
}

template <class Interface> class StandIn : public CRZSkinFrameView<Interface, CSkinView> {
protected:
    void Note(const std::string& what) { TheJournal().Note(what); }
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override
    {
        CSkinView::OnCreate(message, wParam, lParam, handled);
        TheJournal().Created(Interface::kKind, this->m_hWnd);
        auto it = Hooks().find(Interface::kKind);
        if (it != Hooks().end() && it->second.onCreate)
            it->second.onCreate(this->m_hWnd);
        return 0;
    }
    os::LResult OnDestroy(uint32_t, os::WParam, os::LParam, bool&) override
    {
        auto it = Hooks().find(Interface::kKind);
        if (it != Hooks().end() && it->second.onDestroy)
            it->second.onDestroy(this->m_hWnd);
        return 0;
    }
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        auto it = Hooks().find(Interface::kKind);
        if (message >= os::kMsgUser && it != Hooks().end() && it->second.onMessage
            && it->second.onMessage(window, message, result))
            return true;
        return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
    }
};

class MainView final : public StandIn<IRZMainView> {
public:
    MainView() { m_shared.SetGameKey(7, 8); }
    const CRZMainViewShared& GetShared() const override { return m_shared; }
    void StartTrayAnimation(int mode) override { Note("tray " + std::to_string(mode)); }
    void ShowMainWindow() override { Note("show main"); }
    void StartHideToTray() override { CRZWindowManager::GetInstance().HideMainFrame(true); }
    void StartHideAnimation() override { os::Post(os::GetParent(m_hWnd), WM_RZ_QUITMAINFRAME); }
    int32_t GetFriendListHeight() override { return 300; }
    int32_t GetControlPanelHeight() override { return 40; }
    void SetListUpward(bool on) override { Note(on ? "upward" : "downward"); }
    void ResetAfterLogout() override { Note("reset after logout"); }
    void ResetAfterDisconnect() override { Note("reset after disconnect"); }

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        if (message >= os::kMsgUser) {
            std::string line = "main view message " + std::to_string(message) + " " + std::to_string(wParam);
            // A main command's data, from the message pool by its ticket.
            std::vector<uint8_t> data;
            if (message == WM_RZ_MAINCOMMAND && lParam)
                CRZMessagePool::GetInstance().Take(static_cast<uint32_t>(lParam), data);
            for (uint8_t byte : data)
                line += " " + std::to_string(byte);
            Note(line);
            result = 0;
            return true;
        }
        return StandIn::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
    }

private:
    CRZMainViewShared m_shared;
};

class LoginView final : public StandIn<IRZLoginView> {
public:
    void SetLoginValue(uint32_t value) override { Note("login value " + std::to_string(value)); }
    int IsLoggingIn() override { return loggingIn.load(); }
    static inline std::atomic<int> loggingIn { 0 };

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        if (message >= 0xC000) {
            Note("login view message " + std::to_string(message));
            result = 0;
            return true;
        }
        return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
    }
};

class NoteBoxView final : public StandIn<IRZNoteBoxView> {
public:
    void RefreshNoteList() override { Note("refresh notes on " + std::to_string(os::CurrentThreadId())); }
    void RefreshRejectList() override { Note("refresh rejects"); }
    void SetFilter(uint32_t gameCode) override { Note("filter " + std::to_string(gameCode)); }
};

class ChatView final : public StandIn<IRZChatView> {
public:
    void SetSerialKey(uint32_t key) override
    {
        m_key = key;
        Note("chat key " + std::to_string(key));
    }
    uint32_t GetSession() override { return m_key; }
    void SetNotifyOnFirstMessage() override { Note("chat notify " + std::to_string(m_key)); }

private:
    std::atomic<uint32_t> m_key { 0 };
};

class GuildChatView final : public StandIn<IRZGuildChatView> {
public:
    void SetChatRoom(uint32_t key) override { m_room = key; }
    uint32_t GetChatRoomKey() override { return m_room; }
    uint32_t GetGameCode() override { return m_room.load() >> 16; } // rooms of a game: the code above

private:
    std::atomic<uint32_t> m_room { 0 };
};

class ClanChatView final : public StandIn<IRZClanChatView> {
public:
    void SetClanKey(uint32_t low, uint32_t high) override { m_key = static_cast<uint64_t>(high) << 32 | low; }
    uint64_t GetClanKey() override { return m_key; }

private:
    std::atomic<uint64_t> m_key { 0 };
};

class NoteView final : public StandIn<IRZNoteView> {
public:
    void SetKind(int kind) override { Note("note kind " + std::to_string(kind)); }
    void SetNote(const CRZNoteInfo2Record& note) override { Note("note serial " + std::to_string(note.m_noteSerial)); }
    void SetIndex(int32_t index) override { Note("note index " + std::to_string(index)); }
    void SetReceiver(uint32_t gameCode, uint32_t count) override
    {
        Note("note receiver " + std::to_string(gameCode) + " " + std::to_string(count));
    }
    void SetText(const char16_t* text) override
    {
        std::string narrow;
        for (const char16_t* at = text; at && *at; ++at)
            narrow += static_cast<char>(*at);
        Note("note text [" + narrow + "]");
    }
};

class FileView final : public StandIn<IRZFileTransferView> {
public:
    void SetRequest(int kind, std::unique_ptr<RZFileTransferRequest> request) override
    {
        m_kind = kind;
        m_request = std::move(request);
    }
    int GetKind() override { return m_kind; }
    void AddFiles(const std::vector<std::u16string>& files) override { Note("files " + std::to_string(files.size())); }
    uint32_t GetTransferKey() override { return 0; }

private:
    std::atomic<int> m_kind { -1 };
    std::unique_ptr<RZFileTransferRequest> m_request;
};

class ExtraView final : public StandIn<IRZExtraView> {
public:
    void SetRequest(RZExtraDialogRequest& request) override { m_kind = request.Kind(); }
    uint32_t GetKind() override { return m_kind; }

private:
    std::atomic<uint32_t> m_kind { 0 };
};

class ConfigView final : public StandIn<IRZConfigView> {
public:
    void SelectTab(int32_t tab) override { Note("tab " + std::to_string(tab)); }
};

class NewsView final : public StandIn<IRZNewsView> {
public:
    void SetRequest(int32_t value1, int32_t value2, const std::u16string& url, const std::u16string&,
        const std::u16string&) override
    {
        std::string narrow;
        for (char16_t c : url)
            narrow += static_cast<char>(c);
        Note("news " + std::to_string(value1) + " " + std::to_string(value2) + " " + narrow);
    }
};

class InviteView final : public StandIn<IRZInviteView> {
public:
    void SetText(const CRZNoteInfo2Record&) override { }
    void GetKey(uint32_t& width, uint32_t& height) override
    {
        width = 200;
        height = 40;
    }
};

class HtmlPopupView final : public StandIn<IRZHtmlPopupView> {
public:
    void SetRequest(const RZHtmlPopupRequest& request) override
    {
        Note("html popup " + os::Utf16ToUtf8(request.title) + " " + os::Utf16ToUtf8(request.url));
    }
    void SetSyncRequest(int32_t, int32_t, std::function<void(int32_t)> answer) override
    {
        m_answer = std::move(answer);
    }
    // The test answers through the view's window.
    static constexpr uint32_t kAnswer = os::kMsgUser + 77;

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        if (message == kAnswer && m_answer) {
            m_answer(static_cast<int32_t>(wParam));
            result = 0;
            return true;
        }
        return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
    }

private:
    std::function<void(int32_t)> m_answer;
};

// The portal as far as the windows need it: every game has guilds and no servers, and
// its profile page is "http://profile.test/<game code>/<id>" titled "profile".
class StandInPortal final : public IRZPortalServices {
public:
    bool HasHotClip() override { return !hotClipLink.empty(); }
    std::u16string GetHotClipLinkUrl() override { return hotClipLink; }
    std::u16string GetHotClipImageUrl() override { return hotClipImage; }
    std::u16string GetHotClipCloseLog() override { return {}; }
    std::u16string GetHotClipPauseLog() override { return {}; }
    std::shared_ptr<const RZUrlInfo> BuildProfileUrl(
        uint32_t gameCode, std::span<char16_t> address, const char16_t* id, int32_t) override
    {
        os::FormatTo(address.data(), address.size(), u"http://profile.test/%d/%s", static_cast<int32_t>(gameCode),
            id ? id : u"");
        auto entry = std::make_shared<RZUrlInfo>();
        entry->title = u"profile";
        return entry;
    }
    bool HasServerList(uint32_t) override { return false; }
    bool HasGuild(uint32_t) override { return true; }
    int32_t GetServerCodeFromQualifiedName(uint32_t, std::u16string_view) override { return -1; }
    std::u16string StripServerPrefix(uint32_t, std::u16string_view name) override { return std::u16string(name); }

    // The hot clip the news popup shows: none while the link is empty.
    std::u16string hotClipLink;
    std::u16string hotClipImage;
};

inline void RegisterStandIns()
{
    CRZFrameViews::Register<IRZMainView>([] { return std::make_unique<MainView>(); });
    CRZFrameViews::Register<IRZLoginView>([] { return std::make_unique<LoginView>(); });
    CRZFrameViews::Register<IRZNoteBoxView>([] { return std::make_unique<NoteBoxView>(); });
    CRZFrameViews::Register<IRZChatView>([] { return std::make_unique<ChatView>(); });
    CRZFrameViews::Register<IRZGuildChatView>([] { return std::make_unique<GuildChatView>(); });
    CRZFrameViews::Register<IRZClanChatView>([] { return std::make_unique<ClanChatView>(); });
    CRZFrameViews::Register<IRZNoteView>([] { return std::make_unique<NoteView>(); });
    CRZFrameViews::Register<IRZFileTransferView>([] { return std::make_unique<FileView>(); });
    CRZFrameViews::Register<IRZExtraView>([] { return std::make_unique<ExtraView>(); });
    CRZFrameViews::Register<IRZConfigView>([] { return std::make_unique<ConfigView>(); });
    CRZFrameViews::Register<IRZNewsView>([] { return std::make_unique<NewsView>(); });
    CRZFrameViews::Register<IRZInviteView>([] { return std::make_unique<InviteView>(); });
    CRZFrameViews::Register<IRZHtmlPopupView>([] { return std::make_unique<HtmlPopupView>(); });
}

// A clean shell on a virtual clock and the headless display, with the shipped skin
// loaded, every stand-in registered and system boxes recorded (answered OK).
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        zqcore::Reset();
        ResetOptionDefaults();
        ClearLocalSettings();
        // The user last looked at the portal: the main window stays on its list after a
        // login (a test of the game selector chooses otherwise).
        SetLocalInt(kLocalIntLastGame, kRZHomePortalGameCode);
        CRZCategoryLog::GetInstance().SetType(2);
        CRZWindowManager::GetInstance().Reset();
        TheJournal().Clear();
        Hooks().clear();
        LoginView::loggingIn = 0;
        RegisterStandIns();
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        m_previousBoxes = os::SetMessageBoxHandler([this](const os::MessageBoxRequest& request) {
            std::lock_guard lock(m_boxLock);
            m_boxes.push_back(request.text);
            return os::kMessageBoxOk;
        });
    }
    void TearDown() override
    {
        if (m_running) {
            EXPECT_EQ(Exit(), 2);
        }
        os::SetMessageBoxHandler(m_previousBoxes);
        CRZFrameViews::Clear();
        Hooks().clear();
        CSkinResourceManager::GetInstance()->Clear();
        // Nothing the test caused runs on into the next one (which changes the environment).
        zqcore::StopEventThread();
    }

    // Starts the manager's Run on a thread of its own (the program's main thread), and
    // waits until the main window is up.
    using ManagerFactory = std::function<std::unique_ptr<CRZFrameThreadManager>()>;
    void Start(ManagerFactory factory = [] { return std::make_unique<CRZFrameThreadManager>(); })
    {
        m_running = true;
        os::Event running;
        m_run.Start([this, factory, &running] {
            // Busy (a message of its own waits) until Run takes its queue in hand.
            os::Post(0, os::kMsgNull);
            running.Set();
            std::unique_ptr<CRZFrameThreadManager> manager = factory();
            m_manager = manager.get();
            manager->AddWaitHandle(&m_forward);
            m_result = manager->Run(u"", os::ShowCommand::Show);
            m_manager = nullptr;
            return 0;
        });
        running.Wait();
        Settle();
    }
    // Closes every frame from the main frame's thread, then the main frame itself, and
    // waits until Run has returned (every frame thread joined); Run's result.
    int Exit()
    {
        if (const os::WindowId window = CRZFrameRegistry::GetInstance().MainWindow()) {
            os::RunOnOwnerThread(window, [window] {
                CRZWindowManager::GetInstance().CloseAllFrames();
                os::Post(window, WM_RZ_QUITMAINFRAME);
            });
        }
        m_run.Join();
        m_running = false;
        return m_result;
    }
    void Settle() { ASSERT_TRUE(m_display.Settle()); }

    // Sets an environment variable (nothing: removes it) for the rest of the test: before
    // it starts any thread (Start, a server), since the threads read the environment, and
    // put back once TearDown has ended them.
    void SetEnvForTest(const char* name, std::optional<std::string> value)
    {
        m_settings.push_back(std::make_unique<zqtest::ScopedEnv>(name, std::move(value)));
    }

    CRZWindowManager& Manager() { return CRZWindowManager::GetInstance(); }
    os::WindowId MainWindow() { return CRZFrameRegistry::GetInstance().MainWindow(); }
    std::vector<std::u16string> Boxes()
    {
        std::lock_guard lock(m_boxLock);
        return m_boxes;
    }
    // The windows of a list's frames, read under the registry's lock (a frame that closes
    // may end meanwhile).
    std::vector<os::WindowId> Windows(RZFrameList list) { return CRZFrameRegistry::GetInstance().WindowsOf(list); }

    // The test drives the frames through their windows from its own thread.
    CRZFrameRegistry::TestOwnership m_frameOwnership;
    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    os::Event m_forward;
    os::Thread m_run;
    std::atomic<CRZFrameThreadManager*> m_manager { nullptr };
    int m_result { -100 };
    bool m_running { false };
    std::mutex m_boxLock;
    std::vector<std::u16string> m_boxes;
    os::MessageBoxHandler m_previousBoxes;
    std::vector<std::unique_ptr<zqtest::ScopedEnv>> m_settings;
};

} // namespace shelltest
