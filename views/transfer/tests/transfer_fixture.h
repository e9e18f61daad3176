#pragma once

// The file transfer windows end to end: the real main window and transfer views on the
// headless display, the frame threads of the shell and the stand-in core's demo world,
// whose friends take the files sent to them and send files of their own.
#include "core/session_controls.h"
#include "os/shell/launch.h"
#include "os/ui/window.h"
#include "shell/frames.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/shape_ctrl.h"
#include "testing/test_support.h"
#include "views/main/tests/main_window_fixture.h"
#include "views/transfer/file_item_ctrl.h"
#include "views/transfer/file_panes.h"
#include "views/transfer/file_transfer_view.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace transfertest {

using namespace mainwindowtest;

// A friend of the demo world who is online.
inline constexpr char16_t kFriendId[] = u"haneul";
inline constexpr char kFriendName[] = "하늘@젤보";

// What a row shows.
struct RowLook {
    std::string name;
    std::string size;
    std::string state;
    uint32_t bar { 0 };
    os::Argb color { 0 };
    bool receive { false };
    bool reject { false };
    bool cancel { false };
    bool open { false };
    bool operator==(const RowLook&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RowLook& r)
{
    return out << "{" << r.name << ", " << r.size << ", " << r.state << ", " << r.bar << "%, " << std::hex << r.color
               << std::dec << ", buttons" << (r.receive ? " receive" : "") << (r.reject ? " reject" : "")
               << (r.cancel ? " cancel" : "") << (r.open ? " open" : "") << "}";
}

inline RowLook LookOf(CRZFileItemCtrl& item)
{
    RowLook look;
    look.name = TextOf(&item, u"column0");
    look.size = TextOf(&item, u"column1");
    auto* bar = item.FindChild<CSkinProgressCtrl>(u"column2");
    look.state = bar ? os::Utf16ToUtf8(bar->GetText()) : "<none>";
    look.bar = bar ? bar->GetPos() : 0;
    look.color = bar ? bar->GetTextColor() : 0;
    look.receive = Shown(&item, u"btn_filerecvtext");
    look.reject = Shown(&item, u"btn_filerejecttext") && Shown(&item, u"slash");
    look.cancel = Shown(&item, u"btn_filecanceltext");
    look.open = Shown(&item, u"btn_fileopentext");
    return look;
}

class TransferTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CRZFileTransferView::Register();
        std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
        std::filesystem::remove_all(m_files);
        std::filesystem::create_directories(m_files);
        // The desktop's opener is one of ours (found first on the PATH), and nothing is
        // started for real.
        std::filesystem::create_directories(m_files / "bin");
        std::ofstream(m_files / "bin" / "xdg-open") << "#!/bin/sh\n";
        std::filesystem::permissions(m_files / "bin" / "xdg-open", std::filesystem::perms::owner_all);
        m_previousSpawn = os::SetSpawnHook([this](const std::vector<std::string>& words, uint32_t*) {
            std::lock_guard lock(m_spawnLock);
            m_started.push_back(words);
            return true;
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        os::SetSpawnHook(m_previousSpawn);
        std::filesystem::remove_all(m_files);
    }

    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
    }

    // A file of ours with that text.
    std::filesystem::path MakeFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_files / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The open transfer window of that kind, after letting the events and timers run.
    CRZFileTransferView* WaitForWindow(int kind)
    {
        for (int i = 0; i < 50; ++i) {
            zqcore::WaitIdle();
            // Read under the list's lock, while a listed frame cannot go.
            CRZFileTransferView* found = nullptr;
            CRZFrameRegistry::GetInstance().FindWindow<CRZFileFrame>(kFileFrames, [&](IRZFileTransferView& listed) {
                auto* view = dynamic_cast<CRZFileTransferView*>(&listed);
                found = view && view->GetKind() == kind && view->GetHandle() ? view : nullptr;
                return found != nullptr;
            });
            if (found)
                return found;
            m_display.AdvanceTime(20);
            Settle();
        }
        return nullptr;
    }
    // Until no window of that kind is open (bounded): a window closes on its own thread.
    bool WaitForNoWindow(int kind)
    {
        for (int i = 0; i < 50; ++i) {
            zqcore::WaitIdle();
            // Read under the list's lock, while a listed frame cannot go.
            const os::WindowId open = CRZFrameRegistry::GetInstance().FindWindow<CRZFileFrame>(
                kFileFrames, [kind](IRZFileTransferView& listed) {
                    auto* view = dynamic_cast<CRZFileTransferView*>(&listed);
                    return view && view->GetKind() == kind;
                });
            if (!open)
                return true;
            m_display.AdvanceTime(20);
            Settle();
        }
        return false;
    }
    void Advance(uint32_t ms)
    {
        zqcore::WaitIdle();
        m_display.AdvanceTime(ms);
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    // Runs on the window's thread and waits.
    void On(CRZFileTransferView* view, const std::function<void()>& work)
    {
        ASSERT_TRUE(os::RunOnOwnerThread(view->GetHandle(), work));
    }
    std::vector<RowLook> Rows(CRZFileTransferView* view)
    {
        std::vector<RowLook> rows;
        On(view, [&] {
            CSkinListCtrl* list = view->GetSendPane() ? view->GetSendPane()->GetList() : view->GetRecvPane()->GetList();
            for (size_t i = 0; i < list->GetItemCount(); ++i)
                rows.push_back(LookOf(*static_cast<CRZFileItemCtrl*>(list->GetItem(i))));
        });
        return rows;
    }
    // A click on a row's button, as the row hears it.
    void ClickRow(CRZFileTransferView* view, size_t row, const char16_t* button)
    {
        os::PostToOwnerThread(view->GetHandle(), [view, row, button] {
            CRZFilePane* pane = view->GetSendPane() ? static_cast<CRZFilePane*>(view->GetSendPane())
                                                    : static_cast<CRZFilePane*>(view->GetRecvPane());
            auto* item = static_cast<CRZFileItemCtrl*>(pane->GetList()->GetItem(row));
            item->OnNotify(kSkinNotifyClicked, item->FindChild(button), 0);
        });
        Advance(0);
    }
    // A click on a pane's button; the click may wait for a box.
    void ClickPane(CRZFileTransferView* view, const char16_t* button)
    {
        os::PostToOwnerThread(view->GetHandle(), [view, button] {
            CSkinCtrl* pane = view->GetSendPane() ? static_cast<CSkinCtrl*>(view->GetSendPane())
                                                  : static_cast<CSkinCtrl*>(view->GetRecvPane());
            pane->OnNotify(kSkinNotifyClicked, pane->FindChild(button), 0);
        });
        Advance(0);
    }
    bool ButtonEnabled(CRZFileTransferView* view, const char16_t* name)
    {
        bool enabled = false;
        On(view, [&] {
            CSkinCtrl* pane = view->GetSendPane() ? static_cast<CSkinCtrl*>(view->GetSendPane())
                                                  : static_cast<CSkinCtrl*>(view->GetRecvPane());
            auto* button = pane->FindChild<CSkinButtonCtrl>(name);
            enabled = button && button->GetState() != CSkinButtonCtrl::kDisabled;
        });
        return enabled;
    }
    // After a box of the window was answered: the window's own thread has come back from
    // the box (the box disables the window it belongs to until then) and has done what
    // the answer asked for (a round trip through its queue comes after that).
    void AfterBox(os::WindowId window)
    {
        const auto deadline = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (os::IsWindow(window) && !os::IsWindowEnabled(window) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        for (int i = 0; i < 2; ++i) {
            os::RunOnOwnerThread(window, [] {});
            Advance(0);
        }
    }
    // The view may be gone once the box is answered: only its window's id is kept.
    std::string AnswerBoxOf(CRZFileTransferView* view)
    {
        const os::WindowId window = view->GetHandle();
        const std::string text = AnswerBox();
        AfterBox(window);
        return text;
    }
    // Answers the open question box with OK (1) or cancel; its text.
    std::string AnswerQuestion(CRZFileTransferView* view, bool ok)
    {
        const os::WindowId window = view->GetHandle();
        const std::string text = AnswerQuestionBox(ok);
        AfterBox(window);
        return text;
    }
    std::string AnswerQuestionBox(bool ok)
    {
        for (int i = 0; i < 50; ++i) {
            for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames)) {
                const std::string text = BoxText(frame);
                if (text == "<none>" || text.empty())
                    break;
                os::Post(frame->GetHandle(), os::kMsgClose, ok ? kMessageBoxAnswerOk : kMessageBoxAnswerCancel);
                Settle();
                return text;
            }
            m_display.AdvanceTime(50);
            Settle();
        }
        return "<no box>";
    }
    std::vector<std::vector<std::string>> Started()
    {
        std::lock_guard lock(m_spawnLock);
        return m_started;
    }

    const std::filesystem::path m_files { std::filesystem::path(::testing::TempDir())
        / ("zq_transfer_" + std::to_string(::getpid())) };
    // Set as the fixture is made, before any thread of the test (a fixture's server) starts.
    zqtest::ScopedEnv m_path { "PATH", (m_files / "bin").string() };
    os::SpawnHook m_previousSpawn;
    std::mutex m_spawnLock;
    std::vector<std::vector<std::string>> m_started;
};

} // namespace transfertest
