#include "os/ui/window.h"
#include "skin/drag_offset.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NullHandler : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

// A host that keeps the notifications reaching it.
class RecordingHost : public CSkinHostCtrl {
public:
    using CSkinHostCtrl::CSkinHostCtrl;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t) override
    {
        notified.push_back(std::to_string(code) + " "
            + (sender ? std::string(sender->GetName().begin(), sender->GetName().end()) : "-"));
    }
    std::vector<std::string> notified;
};

// A grip that reports whatever offset the test gives it.
class FakeGrip : public CSkinCtrl, public CSkinDragOffsetSource {
public:
    void GetDragOffset(int32_t& x, int32_t& y) override
    {
        x = dx;
        y = dy;
    }
    int32_t dx { 0 };
    int32_t dy { 0 };
};

CSkinElement* g_templates = nullptr;
std::vector<std::u16string> g_boxes;

CSkinElement* AddElement(CSkinElement& parent, uint32_t type, std::u16string name, uint32_t flags = kSkinVisible)
{
    auto element = CreateSkinElement(type);
    element->m_name = std::move(name);
    element->m_flags = flags;
    return parent.AddChild(std::move(element));
}

// A frame window at (50, 60) holding a view that the host draws into, and templates:
//   test_pane (300 x 200, minimum 200 x 150, resizable) with children
//     plain, first (initial focus), second (initial focus), inner_pane (a pane)
//   fixed_pane (not resizable), plain_template (type 1)
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = os::CreateWindow(m_handler, { .rect = { 50, 60, 150, 160 }, .visible = true });
        m_view = os::CreateWindow(m_handler, { .parent = m_frame, .rect = { 0, 0, 100, 100 }, .visible = true });
        ASSERT_TRUE(m_frame && m_view);
        m_host.CreateAt(0, 0, 100, 100);

        auto* pane = static_cast<CSkinPaneElement*>(AddElement(m_root, kSkinTypePane, u"test_pane"));
        pane->m_windowWidth = 300;
        pane->m_windowHeight = 200;
        pane->m_minWidth = 200;
        pane->m_minHeight = 150;
        pane->m_resizable = 1;
        AddElement(*pane, kSkinTypeCtrl, u"plain", kSkinVisible | kSkinTabStop);
        AddElement(*pane, kSkinTypeCtrl, u"first", kSkinVisible | kSkinInitialFocus);
        AddElement(*pane, kSkinTypeCtrl, u"second", kSkinVisible | kSkinInitialFocus);
        AddElement(*pane, kSkinTypePane, u"inner_pane");
        auto* fixed = static_cast<CSkinPaneElement*>(AddElement(m_root, kSkinTypePane, u"fixed_pane"));
        fixed->m_windowWidth = 120;
        fixed->m_windowHeight = 80;
        AddElement(m_root, kSkinTypeCtrl, u"plain_template");

        g_templates = &m_root;
        g_boxes.clear();
        SetSkinTemplateFinder([](std::u16string_view name) { return g_templates->FindByName(name); });
        SetSkinSystemMessageBox([](std::u16string_view text, std::u16string_view caption) {
            g_boxes.push_back(std::u16string(text) + u"|" + std::u16string(caption));
        });
    }

    void TearDown() override
    {
        m_host.Destroy();
        SetSkinTemplateFinder(nullptr);
        SetSkinSystemMessageBox(nullptr);
        os::DestroyWindow(m_frame);
    }

    // A pane built the way every view builds its own; null when the build failed.
    CSkinPane* Build(std::u16string_view name)
    {
        return CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CSkinPane>(), name);
    }

    FakeGrip* AddGrip(CSkinPane* pane, std::u16string name)
    {
        auto grip = std::make_unique<FakeGrip>();
        grip->SetName(std::move(name));
        return CSkinCtrl::CreateAt(*pane, std::move(grip), 0, 0, 10, 10);
    }

    NullHandler m_handler;
    os::WindowId m_frame { 0 };
    os::WindowId m_view { 0 };
    RecordingHost m_host { &m_view };
    CSkinElement m_root;
};

TEST_F(PaneTest, BuildingFitsTheFrameFocusesTheFirstInitialControlAndBecomesTheMainPane)
{
    CSkinPane* pane = Build(u"test_pane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetParent(), &m_host);
    EXPECT_EQ(m_host.GetMainPane(), pane);
    EXPECT_EQ(os::GetWindowRect(m_frame), (os::Rect { 50, 60, 350, 260 }));
    ASSERT_EQ(pane->Children().size(), 4u);
    EXPECT_EQ(m_host.GetFocusCtrl(), pane->FindChild(u"first"));
    EXPECT_EQ(pane->GetMinWidth(), 200);
    EXPECT_EQ(pane->GetResizable(), 1);

    // A pane in a template is a pane too, but only the one under the host is the main pane.
    auto* inner = pane->FindChild<CSkinPane>(u"inner_pane");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m_host.GetMainPane(), pane);

    pane->Destroy();
    EXPECT_EQ(m_host.GetMainPane(), nullptr);
}

TEST_F(PaneTest, PanesWithoutTheirTemplateOrHostStayUnbuiltOrLeaveTheFrame)
{
    EXPECT_EQ(Build(u"chat_pane"), nullptr);
    EXPECT_EQ(g_boxes, (std::vector<std::u16string> { u"Loading Control chat_pane failed!|RSC Error!" }));
    // A template of another type is refused without a box.
    EXPECT_EQ(Build(u"plain_template"), nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(m_host.Children().empty());
    EXPECT_EQ(os::GetWindowRect(m_frame), (os::Rect { 50, 60, 150, 160 }));

    // Without a host there is no frame to fit and no focus to give.
    CSkinCtrl top;
    top.CreateAt(0, 0, 100, 100);
    ASSERT_NE(CSkinCtrl::CreateFromTemplate(top, std::make_unique<CSkinPane>(), u"test_pane"), nullptr);
    EXPECT_EQ(os::GetWindowRect(m_frame), (os::Rect { 50, 60, 150, 160 }));
    top.Destroy();
}

TEST_F(PaneTest, TheResizeGripResizesTheFrameWithinTheMinimum)
{
    const struct {
        const char16_t* grip;
        int32_t dx;
        int32_t dy;
        os::Rect frame;
    } cases[] = {
        { u"grip_nwse", 40, 30, { 50, 60, 390, 290 } },
        { u"grip_nwse", -500, -500, { 50, 60, 250, 210 } },
        { u"grip_nwse", -50, 2147483647, { 50, 60, 300, 2147483647 } },
        { u"Grip_nwse", 40, 30, { 50, 60, 350, 260 } },
        { u"grip_nws", 40, 30, { 50, 60, 350, 260 } },
        { u"grip_nwse ", 40, 30, { 50, 60, 350, 260 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(std::u16string_view(c.grip).begin(), std::u16string_view(c.grip).end()));
        CSkinPane* pane = Build(u"test_pane");
        ASSERT_NE(pane, nullptr);
        FakeGrip* grip = AddGrip(pane, c.grip);
        m_host.notified.clear();
        grip->Notify(kSkinNotifyGripBegin, 0);
        grip->dx = c.dx;
        grip->dy = c.dy;
        grip->Notify(kSkinNotifyGripMove, 0);
        grip->Notify(kSkinNotifyGripEnd, 0);
        EXPECT_EQ(os::GetWindowRect(m_frame), c.frame);

        // The pane keeps the grip's begin (and its own grip's moves); the rest reach the host.
        const bool own = std::u16string_view(c.grip) == u"grip_nwse";
        const std::string name(std::u16string_view(c.grip).begin(), std::u16string_view(c.grip).end());
        std::vector<std::string> expected;
        if (!own)
            expected.push_back("6 " + name);
        expected.push_back("7 " + name);
        EXPECT_EQ(m_host.notified, expected);
        pane->Destroy();
        os::MoveWindow(m_frame, { 50, 60, 150, 160 });
    }
}

TEST_F(PaneTest, APaneThatIsNotResizablePassesGripNotificationsToTheHost)
{
    CSkinPane* pane = Build(u"fixed_pane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(os::GetWindowRect(m_frame), (os::Rect { 50, 60, 170, 140 }));
    FakeGrip* grip = AddGrip(pane, u"grip_nwse");
    grip->Notify(kSkinNotifyGripBegin, 0);
    grip->dx = 100;
    grip->Notify(kSkinNotifyGripMove, 0);
    EXPECT_EQ(os::GetWindowRect(m_frame), (os::Rect { 50, 60, 170, 140 }));
    EXPECT_EQ(m_host.notified, (std::vector<std::string> { "5 grip_nwse", "6 grip_nwse" }));
    pane->Destroy();
}

} // namespace
