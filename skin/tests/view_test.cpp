#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "skin/elements/element.h"
#include "skin/elements/element_types.h"
#include "skin/pane.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using skintest::Screen;
using skintest::ViewWindow;

namespace {

// A pane that counts the view's size notices.
class SizedPane : public CSkinPane {
public:
    void OnWindowSized() override { sizes.push_back(GetHost()->GetRect()); }
    std::vector<CSkinRect> sizes;
};

// An application view that handles what the skin map leaves: it sees its own timers.
class AppView : public CSkinView {
public:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override
    {
        if (CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId))
            return true;
        if (message == os::kMsgTimer)
            ownTimers.push_back(static_cast<uint32_t>(wParam));
        return false;
    }
    std::vector<uint32_t> ownTimers;
};

TEST(SkinView, ForwardsToTheHostAndLeavesTheRestToTheApplication)
{
    Screen screen;
    AppView view;
    ViewWindow window(view, { 100, 100, 300, 200 }, false);
    CSkinHostCtrl& host = view.Host();
    EXPECT_EQ(host.GetRect(), (CSkinRect { 0, 0, 200, 100 }));
    EXPECT_EQ(host.GetWindowKind(), kSkinWindowOpaque);
    EXPECT_EQ(host.GetWindowHandle(), window.view);

    // Nothing is erased; the host's timers stay with the host.
    EXPECT_EQ(os::Send(window.view, kSkinMsgEraseBkgnd), 1);
    auto* ticking = screen.Add(&host, "t", { 0, 0, 5, 5 }, kSkinVisible | kSkinTabStop);
    ticking->SetTimer(3, 20, SkinTimerKind::OneShot);
    os::SetTimer(window.view, 5, 20);
    ASSERT_TRUE(screen.display.AdvanceTime(20));
    os::KillTimer(window.view, 5);
    EXPECT_EQ(view.ownTimers, (std::vector<uint32_t> { 5 }));
    EXPECT_EQ(screen.log, (std::vector<std::string> { "t timer 1001 3" }));

    // Commands and system keys reach the focus control through the window.
    host.SetFocusCtrl(ticking);
    screen.log.clear();
    os::Send(window.view, kSkinMsgCommand, kSkinIdEditPaste);
    os::Send(window.view, kSkinMsgSysKeyDown, os::kVkF4, 1);
    os::Send(window.view, kSkinMsgImeChar, u'한');
    EXPECT_EQ(screen.log, (std::vector<std::string> { "t paste", "t keydown 115 1 0 0 0", "t char 54620" }));

    // The size follows the window, and then the main pane hears of it.
    SizedPane* pane = CSkinCtrl::CreateAt(host, std::make_unique<SizedPane>(), 0, 0, 10, 10);
    host.SetMainPane(pane);
    os::MoveWindow(window.view, { 0, 0, 150, 60 });
    EXPECT_EQ(host.GetRect(), (CSkinRect { 0, 0, 150, 60 }));
    EXPECT_EQ(pane->sizes, (std::vector<CSkinRect> { { 0, 0, 150, 60 } }));

    // The frame's loop drops IME notices.
    EXPECT_TRUE(view.PreTranslateMessage({ window.view, kSkinMsgImeNotify }));
    EXPECT_FALSE(view.PreTranslateMessage({ window.view, os::kMsgKeyDown }));
}

TEST(SkinView, LayeredViewsCoverTheirFrameAndBubbleViewsBuildTheirPanes)
{
    Screen screen;
    CSkinElement root;
    CSkinElement* bubble = root.AddChild(CreateSkinElement(1));
    bubble->m_name = u"bubble_pane";
    bubble->m_flags = 0;
    static CSkinElement* templates = nullptr;
    static std::vector<std::u16string> boxes;
    templates = &root;
    boxes.clear();
    SetSkinTemplateFinder([](std::u16string_view name) { return templates->FindByName(name); });
    SetSkinSystemMessageBox(
        [](std::u16string_view text, std::u16string_view) { boxes.push_back(std::u16string(text)); });

    CSkinBubbleView view;
    skintest::FrameHandler frameHandler;
    const os::WindowId frame
        = os::CreateWindow(frameHandler, { .rect = { 300, 300, 420, 350 }, .visible = true, .layered = true });
    const os::WindowId child = os::CreateWindow(view, { .parent = frame, .rect = { 0, 0, 10, 10 }, .visible = true });
    ASSERT_TRUE(child);
    EXPECT_EQ(os::GetClientRect(child), (os::Rect { 0, 0, 120, 50 }));
    EXPECT_EQ(view.Host().GetRect(), (CSkinRect { 0, 0, 120, 50 }));
    EXPECT_EQ(view.Host().GetWindowKind(), kSkinWindowLayeredNoTips);
    ASSERT_TRUE(view.GetBubblePane());
    EXPECT_EQ(view.GetBubblePane()->GetFlags() & kSkinVisible, kSkinVisible);
    EXPECT_EQ(view.GetBubblePane()->GetParent(), &view.Host());
    EXPECT_EQ(view.GetBubbleInfoPane(), nullptr);
    EXPECT_EQ(boxes, (std::vector<std::u16string> { u"Loading Control bubbleinfo_pane failed!" }));
    os::DestroyWindow(frame);
    SetSkinTemplateFinder(nullptr);
    SetSkinSystemMessageBox(nullptr);
}

TEST(SkinView, KeepOnScreenPutsTheFrameOnTheOtherSideOfAnEdgeItPasses)
{
    // The default monitor's work area is (0, 0) - (1280, 984).
    struct Case {
        os::Rect frame;
        os::Rect expected;
    };
    const Case cases[] = {
        { { 100, 100, 200, 150 }, { 100, 100, 200, 150 } }, { { 1200, 100, 1300, 150 }, { 1099, 100, 1199, 150 } },
        { { 100, 950, 200, 1000 }, { 100, 899, 200, 949 } }, { { 1200, 950, 1300, 1000 }, { 1099, 899, 1199, 949 } },
        { { 1180, 934, 1280, 984 }, { 1180, 934, 1280, 984 } }, // touching the edges is inside
    };
    for (const Case& c : cases) {
        Screen screen;
        CSkinView view;
        ViewWindow window(view, c.frame, false);
        view.KeepOnScreen();
        EXPECT_EQ(os::GetWindowRect(window.frame), c.expected) << c.frame.left << "," << c.frame.top;
    }
}

} // namespace
