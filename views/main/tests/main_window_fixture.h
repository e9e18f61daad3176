#pragma once

// The main window end to end: the real views on the headless display, the frame threads
// of the shell, and the stand-in core's demo world; logging in and looking at the panes.
#include "client/client.h"
#include "core/test_controls.h"
#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "platform/helpers.h"
#include "portal/info_panel_ctrl.h"
#include "portal/portal_workers.h"
#include "shell/message_box.h"
#include "shell/shell_services.h"
#include "shell/tests/frame_test_support.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "testing/test_support.h"
#include "views/main/login_view.h"
#include "views/main/logout_page.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/main_view.h"
#include "views/main/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mainwindowtest {

constexpr char16_t kDemoId[] = u"demo";
constexpr char16_t kDemoPassword[] = u"zelvo1234";
// The settings of every test of the main window (MainWindowTest): the portal's web host
// answers nothing, and the user's browser is never started.
constexpr char kSilentWebHost[] = "127.0.0.1:9";
constexpr char kNeverStartedBrowser[] = "/bin/true";

inline std::string TextOf(CSkinCtrl* root, const char16_t* path)
{
    CSkinCtrl* at = root;
    std::u16string_view rest = path;
    while (at && !rest.empty()) {
        const size_t dot = std::min(rest.find(u'.'), rest.size());
        at = at->FindChild(rest.substr(0, dot));
        rest.remove_prefix(std::min(dot + 1, rest.size()));
    }
    auto* text = dynamic_cast<CSkinTextCtrl*>(at);
    if (!text)
        return "<none>";
    std::u16string out;
    text->GetText(out);
    return os::Utf16ToUtf8(out);
}

inline bool Shown(CSkinCtrl* root, const char16_t* name)
{
    CSkinCtrl* control = root ? root->FindChild(name) : nullptr;
    return control && (control->GetFlags() & kSkinVisible);
}

// The web launcher with the user's $BROWSER (the fixture's, never started), whose starts
// are recorded instead of run: the pages the program opened, for the life of the object.
class BrowserRecorder {
public:
    BrowserRecorder()
    {
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            std::lock_guard lock(m_lock);
            m_spawned.push_back(words.empty() ? "" : words.back());
            return true;
        });
        EXPECT_EQ(CRZUrlTable::GetInstance().Parse(CRZUrlTable::BuiltInTable()), 1);
        CRZWebLauncher::GetInstance().SetPreferExplorer(1); // the user's $BROWSER
        EXPECT_EQ(CRZWebLauncher::GetInstance().Init(), 0);
    }
    ~BrowserRecorder()
    {
        os::SetSpawnHook(m_previousSpawn);
        CRZWebLauncher::GetInstance().SetPreferExplorer(0);
    }
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    // The last word of each start: the page.
    std::vector<std::string> Spawned()
    {
        std::lock_guard lock(m_lock);
        return m_spawned;
    }

private:
    os::SpawnHook m_previousSpawn;
    std::mutex m_lock;
    std::vector<std::string> m_spawned;
};

class MainWindowTest : public shelltest::ShellFixture {
protected:
    // The portal's web host answers nothing (the advertising-toast check loads from it).
    zqtest::ScopedEnv m_webHost { "ZQ_WEB_URL", kSilentWebHost };
    // The user's browser, which only a BrowserRecorder has the web launcher use (never
    // started: its hook takes the starts). Set here, before any thread starts.
    zqtest::ScopedEnv m_userBrowser { "BROWSER", kNeverStartedBrowser };

    void SetUp() override
    {
        ShellFixture::SetUp();
        CRZClient::GetInstance().ResetCaches();
        // Off, as at the program's start: the login's attendance switches it on.
        SetStatInfoEnabled(0);
        RegisterMainWindow();
        RegisterInfoPanelControl();
        m_previousNotices = CRZInfoPanelCtrl::SetDefaultManager(&m_notices);
    }
    void TearDown() override
    {
        if (m_running)
            Exit();
        // What the main window left to the program's end goes with the test, as it goes
        // at the program's end.
        FinishLeftLogoutPages(0);
        CRZInfoPanelCtrl::SetDefaultManager(m_previousNotices);
        SetStatInfoEnabled(0);
        // The portal's workers the windows started (the toast queue, an advertising
        // toast's list) end with the test, as they do at the program's exit.
        StopPortalWorkers();
        ShellFixture::TearDown();
    }

    // The notice panel's notices: the test's own, never downloaded.
    CRZInfoPanelManager m_notices { u"http://127.0.0.1:1/unused", std::filesystem::path() };
    CRZInfoPanelManager* m_previousNotices { nullptr };

    CRZMainAlphaView* MainView()
    {
        CRZMainFrame* frame = Manager().GetMainFrame();
        return frame ? dynamic_cast<CRZMainAlphaView*>(frame->GetView()) : nullptr;
    }
    CRZLoginView* LoginView()
    {
        CRZLoginFrame* frame = Manager().GetLoginFrame();
        return frame ? dynamic_cast<CRZLoginView*>(frame->GetView()) : nullptr;
    }
    // Runs on the main frame's thread and waits.
    void OnMain(const std::function<void()>& work) { ASSERT_TRUE(os::RunOnOwnerThread(MainView()->GetHandle(), work)); }

    // Lets the timers run until the login window is there.
    CRZLoginView* WaitForLogin()
    {
        AdvanceUntil([&] { return LoginView() != nullptr; }, 5'000, 100);
        return LoginView();
    }

    // Until `done` holds: the virtual clock runs in steps up to `budgetMs` (what the
    // windows' timers need), then the windows' threads are only waited for, however
    // slowly a loaded machine runs them. False when only a hang would explain it.
    bool AdvanceUntil(const std::function<bool()>& done, uint32_t budgetMs, uint32_t stepMs = 50)
    {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        uint32_t advanced = 0;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            if (advanced < budgetMs) {
                m_display.AdvanceTime(stepMs);
                advanced += stepMs;
            } else {
                std::this_thread::yield();
            }
            Settle();
        }
        return true;
    }

    // Types the id and password into the login window and presses its button; the login
    // runs on the login window's thread (it may wait for a box there).
    void SubmitLogin(const std::u16string& id, const std::u16string& password)
    {
        CRZLoginView* view = WaitForLogin();
        ASSERT_NE(view, nullptr);
        os::PostToOwnerThread(view->GetHandle(), [view, id, password] {
            CRZLoginPane* pane = view->GetPane();
            pane->FindChild<CSkinEditCtrl>(u"edit_id")->SetText(id);
            pane->FindChild<CSkinEditCtrl>(u"edit_pwd")->SetText(password);
            pane->Login();
        });
        // The login's own status and lists come back as core events.
        Settle();
        zqcore::WaitIdle();
        Settle();
    }

    // The text of a message box: "<none>" until its view is built.
    std::string BoxText(CRZFrame* frame)
    {
        auto* box = static_cast<CRZMessageBoxFrame*>(frame);
        std::string text;
        os::RunOnOwnerThread(frame->GetHandle(), [&] {
            if (CRZMessageBoxView* view = box->GetView())
                text = TextOf(view->GetPane(), u"txt_content");
        });
        return text;
    }
    // The text of the open message box; answers it (with OK unless told), and waits until
    // it is gone, so that the next box looked for is another.
    std::string AnswerBox(os::WParam answer = kMessageBoxAnswerOk)
    {
        std::string text;
        CRZFrame* box = nullptr;
        const bool shown = AdvanceUntil(
            [&] {
                for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames)) {
                    text = BoxText(frame);
                    box = frame;
                    // Answered only once it shows its text: a box closed before its pane
                    // is up reads as cancelled.
                    return text != "<none>" && !text.empty();
                }
                return false;
            },
            2'500);
        if (!shown)
            return "<no box>";
        os::Post(box->GetHandle(), os::kMsgClose, answer);
        Settle();
        AdvanceUntil([&] { return !IsListed(kMessageBoxFrames, box); }, 2'500);
        return text;
    }

    bool IsListed(RZFrameList list, const CRZFrame* frame)
    {
        const std::vector<CRZFrame*> frames = Manager().FramesOf(list);
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    struct Look {
        std::string nickname;
        std::string status;
        bool loginShown { false };
        bool playShown { false };
        bool listShown { false };
    };
    Look MainLook()
    {
        Look look;
        OnMain([&] {
            CRZMainPane* pane = MainView()->GetPane();
            look.nickname = TextOf(pane, u"friendlist.my_status.txt_nickname");
            look.status = TextOf(pane, u"friendlist.my_status.txt_status");
            look.loginShown = Shown(pane, u"btn_login");
            look.playShown = Shown(pane, u"btn_play");
            look.listShown = Shown(pane, u"friendlist");
        });
        return look;
    }
    // One click on the tray icon, as the screen hands it over.
    void ClickTrayIcon()
    {
        const os::WindowId view = MainView()->GetHandle();
        ASSERT_TRUE(m_display.TrayMouse(view, kTrayIconUid, os::kMsgLButtonDown));
        ASSERT_TRUE(m_display.TrayMouse(view, kTrayIconUid, os::kMsgLButtonUp));
        Settle();
    }
    static bool TrayMenuShown()
    {
        CRZPopupMenuFrame* menu = CRZShellServices::GetInstance().GetPopupMenuFrame(0);
        return menu && os::IsWindowVisible(menu->GetHandle());
    }
    // The command as a menu posts it, waited for: a logout closes every other window first.
    void PostCommand(uint32_t command, os::LParam value = 0)
    {
        os::Send(MainView()->GetHandle(), WM_RZ_MAINCOMMAND, command, value);
        Settle();
    }
};

} // namespace mainwindowtest
