// The skinned message box as its caller meets it: a modal box of its own thread that the
// user answers with the mouse or the keys.
#include "os/gfx/bitmap.h"
#include "os/ui/input.h"
#include "shell/message_box.h"
#include "shell/tests/frame_test_support.h"
#include "skin/guide_ctrl.h"

#include <filesystem>

namespace {

using shelltest::ShellFixture;

constexpr os::Argb kAccent = 0xFF1596D1;

class MessageBoxTest : public ShellFixture {
protected:
    // Asks on a thread of its own (the caller) and waits until the box has faded in.
    void Ask(const std::u16string& text, int32_t kind)
    {
        m_answer = -100;
        m_caller = std::make_unique<os::Thread>();
        os::Event running;
        m_caller->Start([this, text, kind, &running] {
            os::Post(0, os::kMsgNull); // busy until the box's pump takes it in hand
            running.Set();
            m_answer = Manager().ShowModalBox(text, kind, 0, -1, -1);
            return 0;
        });
        running.Wait();
        ASSERT_TRUE(m_display.AdvanceTime(400));
        const std::vector<CRZFrame*> boxes = Manager().FramesOf(kMessageBoxFrames);
        ASSERT_EQ(boxes.size(), 1u);
        m_box = static_cast<CRZMessageBoxFrame*>(boxes.front());
    }
    int32_t Answer()
    {
        m_caller->Join();
        return m_answer;
    }
    bool StillAsking()
    {
        Settle();
        return m_caller && !m_caller->IsFinished();
    }
    // A control's middle on the screen.
    os::Point Middle(const char16_t* name)
    {
        CSkinRect r;
        os::RunOnOwnerThread(m_box->GetHandle(), [&] { r = m_box->GetView()->GetPane()->FindChild(name)->GetRect(); });
        const os::Rect frame = os::GetWindowRect(m_box->GetHandle());
        return { frame.left + r.x + r.width / 2, frame.top + r.y + r.height / 2 };
    }
    // As a user clicks: the pointer comes over the control first.
    void ClickOn(const char16_t* name)
    {
        const os::Point point = Middle(name);
        m_display.MouseMove(point);
        m_display.Click(point);
    }
    void Keys(std::initializer_list<std::pair<uint32_t, bool>> keys)
    {
        // One at a time, as fingers do: a key's state is read when its message is handled.
        for (const auto& [key, down] : keys) {
            down ? m_display.KeyDown(key) : m_display.KeyUp(key);
            Settle();
        }
    }

    std::unique_ptr<os::Thread> m_caller;
    std::atomic<int32_t> m_answer { -100 };
    CRZMessageBoxFrame* m_box { nullptr };
};

// A question answers 1 for OK and the Enter key, -1 for Cancel, the close button, Escape
// and Alt+F4.
TEST_F(MessageBoxTest, AQuestionAnswersOkOrCancelByMouseAndKeys)
{
    Start();
    struct Case {
        const char* name;
        std::function<void()> act;
        int32_t answer;
    };
    const Case cases[] = {
        { "ok", [this] { ClickOn(u"btn_ok"); }, 1 },
        { "cancel", [this] { ClickOn(u"btn_cancel"); }, -1 },
        { "close", [this] { ClickOn(u"btn_close"); }, -1 },
        { "escape",
            [this] {
                Keys({ { os::kVkEscape, true }, { os::kVkEscape, false } });
            },
            -1 },
        { "alt+f4",
            [this] {
                Keys({ { os::kVkMenu, true }, { os::kVkF4, true }, { os::kVkF4, false }, { os::kVkMenu, false } });
            },
            -1 },
        { "enter",
            [this] {
                Keys({ { os::kVkReturn, true }, { os::kVkReturn, false } });
            },
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ask(u"대화 기록을 모두 지울까요?", RZMODAL_QUESTION);
        EXPECT_EQ(os::GetCaption(m_box->GetHandle()), u"ZelvoQuil 확인");
        c.act();
        EXPECT_EQ(Answer(), c.answer);
    }
}

// An Enter that was down when the box opened (the one that caused the question) does not
// answer it, a new one does, nor do F4 alone or Alt with another key; Escape still does.
TEST_F(MessageBoxTest, TheKeyThatOpenedTheBoxDoesNotAnswerIt)
{
    Start();
    m_display.KeyDown(os::kVkReturn);
    Ask(u"친구 신청을 보냈습니다.", RZMODAL_NOTICE);
    Keys({ { os::kVkReturn, true }, { os::kVkF4, true }, { os::kVkF4, false }, { os::kVkMenu, true }, { 'X', true },
        { 'X', false }, { os::kVkMenu, false } });
    EXPECT_TRUE(StillAsking());
    Keys({ { os::kVkReturn, false }, { os::kVkReturn, true } });
    EXPECT_EQ(Answer(), 1);
    m_display.KeyUp(os::kVkReturn);

    Ask(u"친구 신청을 보냈습니다.", RZMODAL_NOTICE);
    Keys({ { os::kVkEscape, true } });
    EXPECT_EQ(Answer(), -1);
    m_display.KeyUp(os::kVkEscape);

    // An Enter pressed and let go before the box opened leaves the next one to answer.
    Keys({ { os::kVkReturn, true }, { os::kVkReturn, false } });
    Ask(u"잘못된 그룹이름 입니다.", RZMODAL_NOTICE);
    Keys({ { os::kVkReturn, true }, { os::kVkReturn, false } });
    EXPECT_EQ(Answer(), 1);
}

// The box as the user sees it, a question and a notice, written under the build tree and
// checked in a few places: sized to its text, OK in the accent colour, a notice without
// Cancel and with OK centred.
TEST_F(MessageBoxTest, LooksAsItsKindSays)
{
    Start();
    const std::filesystem::path folder = zqtest::BuildDir() / "skin_snapshots";
    std::filesystem::create_directories(folder);
    for (const int32_t kind : { RZMODAL_QUESTION, RZMODAL_NOTICE }) {
        const bool notice = kind == RZMODAL_NOTICE;
        SCOPED_TRACE(notice ? "notice" : "question");
        Ask(notice ? u"친구 신청을 보냈습니다." : u"대화 기록을 모두 지울까요?\n지운 기록은 되돌릴 수 없습니다.", kind);
        EXPECT_EQ(os::GetCaption(m_box->GetHandle()), notice ? u"ZelvoQuil 안내" : u"ZelvoQuil 확인");
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        int32_t middle = 0;
        CSkinRect ok;
        bool cancelShown = false;
        os::RunOnOwnerThread(m_box->GetHandle(), [&] {
            CRZMessageBoxPane* pane = m_box->GetView()->GetPane();
            pane->GetTextSize(textWidth, textHeight);
            middle = static_cast<CSkinGuideCtrl*>(pane->FindChild(u"middle_anchor"))->GuideAnchor().GetValue();
            ok = pane->FindChild(u"btn_ok")->GetRect();
            cancelShown = pane->FindChild(u"btn_cancel")->IsShown() != 0;
        });
        const os::Rect frame = os::GetWindowRect(m_box->GetHandle());
        EXPECT_EQ(frame.Width(), textWidth + 100);
        EXPECT_EQ(frame.Height(), textHeight + 150);
        EXPECT_EQ(cancelShown, !notice);
        if (notice) {
            EXPECT_EQ(ok.x, middle - 23);
        }

        const os::Bitmap screen = m_display.Snapshot();
        EXPECT_TRUE(
            screen.SavePng(folder / (notice ? "shell_messagebox.notice.png" : "shell_messagebox.question.png")));
        EXPECT_EQ(screen.ColorAt(frame.left + ok.x + 3, frame.top + ok.y + ok.height / 2), kAccent);
        EXPECT_EQ(screen.ColorAt(frame.left + frame.Width() / 2, frame.top + 40), 0xFFFFFFFFu);
        ClickOn(u"btn_ok");
        EXPECT_EQ(Answer(), 1);
    }
}

} // namespace
