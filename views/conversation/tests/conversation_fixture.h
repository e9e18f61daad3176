#pragma once

// The chat windows on their own frame threads against the stand-in core's demo world,
// the user logged in.
#include "client/client.h"
#include "core/test_controls.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "shell/message_box.h"
#include "shell/portal_services.h"
#include "shell/tests/frame_test_support.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/member_panel.h"
#include "stream/stream_buffer.h"
#include "testing/test_support.h"
#include "views/conversation/chat_view.h"
#include "views/conversation/clan_chat_view.h"
#include "views/conversation/guild_chat_view.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/html_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace conversationtest {

inline std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

constexpr uint64_t kMySerial = 100001;

class ConversationTest : public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_previousPortal = SetPortalServices(&Portal());
        RegisterConversationControls();
        RegisterChatWindow();
        RegisterGuildChatWindow();
        RegisterClanChatWindow();
        CRZClient& client = CRZClient::GetInstance();
        client.ResetCaches();
        Start();
        const RZWorld world = zqcore::GetWorld();
        ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
        ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
        CRZUserDetailRecord me;
        client.GetMyInfo(me);
        ASSERT_EQ(client.GetMySerial(), kMySerial);
    }
    void TearDown() override
    {
        if (m_running) {
            EXPECT_EQ(Exit(), 2);
        }
        CRZClient::GetInstance().LogoutMessenger();
        CRZClient::GetInstance().LogoutAuth();
        zqcore::WaitIdle();
        CRZClient::GetInstance().ResetCaches();
        SetPortalServices(m_previousPortal);
        ShellFixture::TearDown();
        EXPECT_EQ(zqcore::OutstandingBlocks(), 0u) << "every core buffer went back";
    }
    virtual IRZPortalServices& Portal() { return m_standInPortal; }

    // Every posted message handled, the core's events it caused delivered and handled.
    void Pump()
    {
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    void Advance(uint32_t ms)
    {
        ASSERT_TRUE(m_display.AdvanceTime(ms));
        Pump();
    }

    // Until the condition holds, with a ceiling only a hang reaches: for what a window's
    // thread does once an event it waits on (a box's answer) is set.
    bool Eventually(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            Pump();
            std::this_thread::yield();
        }
        return true;
    }

    // The first open window of the list, and a call on its thread with its view, waited
    // for; false without one.
    CRZFrame* FirstFrame(RZFrameList list)
    {
        const std::vector<CRZFrame*> frames = Manager().FramesOf(list);
        return frames.empty() ? nullptr : frames.front();
    }
    template <class View> bool OnView(RZFrameList list, const std::function<void(View&)>& work)
    {
        CRZFrame* frame = FirstFrame(list);
        View* view = frame ? dynamic_cast<View*>(frame->GetFrameView()) : nullptr;
        if (!view)
            return false;
        return os::RunOnOwnerThread(frame->GetHandle(), [&] { work(*view); });
    }

    // The text of the open message box, answered with OK; "<no box>" when none opens.
    std::string AnswerBox()
    {
        for (int i = 0; i < 50; ++i) {
            for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames)) {
                auto* box = static_cast<CRZMessageBoxFrame*>(frame);
                std::string text;
                os::RunOnOwnerThread(frame->GetHandle(), [&] {
                    if (CRZMessageBoxView* view = box->GetView())
                        if (auto* content = view->GetPane()->FindChild<CSkinTextCtrl>(u"txt_content")) {
                            std::u16string out;
                            content->GetText(out);
                            text = U8(out);
                        }
                });
                // Answered only once it shows its text.
                if (text.empty())
                    break;
                os::Post(frame->GetHandle(), os::kMsgClose, kMessageBoxAnswerOk);
                Pump();
                return text;
            }
            Advance(50);
        }
        return "<no box>";
    }

    // The window as the screen shows it, written for review into the build's snapshots.
    void Shot(os::WindowId frame, const std::string& name)
    {
        Pump();
        const os::Rect rect = os::GetWindowRect(frame);
        const os::Bitmap screen = m_display.Snapshot();
        os::Bitmap shot(rect.Width(), rect.Height());
        {
            os::Graphics graphics(shot);
            graphics.DrawImage(screen, os::RectF(0, 0, rect.Width(), rect.Height()),
                os::RectF(rect.left, rect.top, rect.Width(), rect.Height()));
        }
        const std::filesystem::path folder = zqtest::BuildDir() / "skin_snapshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shot.SavePng(folder / (name + ".png")));
    }

    size_t CountRequests(uint32_t code)
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == code;
        return count;
    }
    // The requests of that class the client sent, oldest first, read back.
    template <class Func> std::vector<Func> Sent()
    {
        std::vector<Func> sent;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests()) {
            if (request.code != Func::kCode)
                continue;
            Func func;
            CRZStreamBuffer stream;
            std::vector<uint8_t> frame = request.frame;
            EXPECT_TRUE(stream.Attach(frame.data(), frame.size(), 0)) << "a framed request";
            func.SetRequest();
            EXPECT_TRUE(func.Deserialize(stream));
            sent.push_back(std::move(func));
        }
        return sent;
    }

    // A history's rows, each as its cells' HTML joined.
    static std::vector<std::string> RowsOf(CRZChatWebBrowserCtrl* history)
    {
        std::vector<std::string> rows;
        CRZHtmlDocument* document = history ? history->GetDocument() : nullptr;
        const CRZHtmlDocument::Table* table = document ? document->FindTable(u"tbl") : nullptr;
        EXPECT_NE(table, nullptr) << "the history's table";
        if (!table)
            return rows;
        for (const auto& row : table->rows) {
            std::u16string html;
            for (const auto& cell : row.cells)
                html += cell.innerHtml;
            rows.push_back(U8(html));
        }
        return rows;
    }
    // The member panel's names; "<hidden>" while it does not show.
    static std::string PanelNames(CSkinCtrl* pane)
    {
        auto* panel = pane ? pane->FindChild<CSkinMemberPanelCtrl>(u"member_panel") : nullptr;
        if (!panel)
            return "<none>";
        if (!(panel->GetFlags() & kSkinVisible))
            return "<hidden>";
        std::u16string names;
        panel->GetTextCtrl()->GetText(names);
        return U8(names);
    }
    static std::string TextOf(CSkinCtrl* parent, const char16_t* name)
    {
        auto* text = parent ? parent->FindChild<CSkinTextCtrl>(name) : nullptr;
        if (!text)
            return "<none>";
        std::u16string out;
        text->GetText(out);
        return U8(out);
    }

private:
    shelltest::StandInPortal m_standInPortal;
    IRZPortalServices* m_previousPortal { nullptr };
};

} // namespace conversationtest
