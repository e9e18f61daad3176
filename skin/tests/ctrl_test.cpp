#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/guide_ctrl.h"
#include "skin/host_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches it in a log shared by a test's controls.
class Probe : public CSkinCtrl {
public:
    Probe(std::vector<std::string>* log, std::string tag)
        : m_log(log)
        , m_tag(std::move(tag))
    {
        ++s_alive;
    }
    ~Probe() override { --s_alive; }

    void Draw(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) override { Log("draw"); }
    void DrawOverlay(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) override { Log("overlay"); }
    void OnTimer(uint32_t id, uint32_t user) override
    {
        Log("timer " + std::to_string(id) + " " + std::to_string(user));
    }
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override
    {
        const auto* from = dynamic_cast<Probe*>(sender);
        Log("notify " + std::to_string(code) + " from " + (from ? from->m_tag : "?") + " " + std::to_string(value));
        CSkinCtrl::OnNotify(code, sender, value);
    }
    void OnFocusChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl) override
    {
        if (newCtrl == this)
            Log("focus");
        CSkinCtrl::OnFocusChanged(oldCtrl, newCtrl);
    }

    static inline int s_alive = 0;

private:
    void Log(const std::string& what)
    {
        if (m_log)
            m_log->push_back(m_tag + " " + what);
    }
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// A host that records how controls ask to be redrawn.
class RecordingHost : public CSkinHostCtrl {
public:
    void InvalidateRect(const CSkinRect& window) override { invalidated.push_back(window); }
    void RepaintCtrl(CSkinCtrl* control, const CSkinRect& window) override
    {
        repainted.push_back(window);
        repaintedCtrl = control;
    }
    void BeginWindowDrag() override { ++drags; }
    std::vector<CSkinRect> invalidated;
    std::vector<CSkinRect> repainted;
    CSkinCtrl* repaintedCtrl { nullptr };
    int drags { 0 };
};

struct Tree {
    Tree() { host.CreateAt(0, 0, 200, 100); }
    ~Tree() { host.Destroy(); }

    // A visible probe placed by coordinates under `parent`.
    Probe* Add(
        CSkinCtrl* parent, const std::string& tag, CSkinRect r, uint32_t flags = kSkinVisible, int32_t z = 2147483647)
    {
        auto probe = std::make_unique<Probe>(&log, tag);
        probe->SetFlag(0xFFFFFFFF, SkinFlagState::Clear);
        probe->SetFlag(flags, SkinFlagState::Set);
        probe->SetZOrder(z);
        return CSkinCtrl::CreateAt(*parent, std::move(probe), r.x, r.y, r.width, r.height);
    }

    std::vector<std::string> log;
    RecordingHost host;
};

void PaintAll(CSkinCtrl& root)
{
    os::Bitmap bitmap(200, 100);
    os::Graphics graphics(bitmap);
    const CSkinRect all { 0, 0, 200, 100 };
    root.Paint(graphics, all, all, all);
}

TEST(SkinCtrl, ChildrenArePaintedInZOrderThenOverlayThenLateChildren)
{
    Tree t;
    Probe* panel = t.Add(&t.host, "panel", { 0, 0, 100, 100 }, kSkinVisible | kSkinOverlay);
    t.Add(panel, "a", { 0, 0, 10, 10 });
    t.Add(panel, "late", { 0, 0, 10, 10 }, kSkinVisible | kSkinPaintLate);
    t.Add(panel, "b", { 0, 0, 10, 10 });
    t.Add(panel, "five", { 0, 0, 10, 10 }, kSkinVisible, 5);
    t.Add(panel, "minus", { 0, 0, 10, 10 }, kSkinVisible, -1);
    t.Add(panel, "hidden", { 0, 0, 10, 10 }, 0);
    t.Add(panel, "outside", { 150, 0, 10, 10 });
    Probe* closed = t.Add(&t.host, "closed", { 0, 0, 100, 100 }, kSkinVisible | kSkinNoChildPaint);
    t.Add(closed, "inner", { 0, 0, 10, 10 });

    PaintAll(t.host);
    EXPECT_EQ(t.log,
        (std::vector<std::string> { "panel draw", "minus draw", "a draw", "b draw", "five draw", "panel overlay",
            "late draw", "closed draw" }));
}

// Fills its rectangle red and notes the clip it was given to draw under.
class Filler : public CSkinCtrl {
public:
    void Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&) override
    {
        const CSkinRect r = GetRect();
        seenClip = graphics.GetClip().Bounds();
        seenInfinite = graphics.GetClip().IsInfinite();
        graphics.FillRectangle(os::Brush(0xFFFF0000), os::RectF(r.x, r.y, r.width, r.height));
    }
    void GetClipRegion(os::Region& region) override { region = os::Region(2, 3, 4, 5); }
    os::RectF seenClip;
    bool seenInfinite { false };
};

TEST(SkinCtrl, OwnClipRegionsAreRestoredAndDragImagesStartAtTheControl)
{
    CSkinCtrl root;
    root.SetFlag(kSkinVisible, SkinFlagState::Set);
    root.CreateAt(0, 0, 100, 100);
    auto fill = [&root](uint32_t flags, CSkinRect r) {
        auto filler = std::make_unique<Filler>();
        filler->SetFlag(flags, SkinFlagState::Set);
        return CSkinCtrl::CreateAt(root, std::move(filler), r.x, r.y, r.width, r.height);
    };
    Filler* clipped = fill(kSkinVisible | kSkinClipOwnRegion, { 0, 0, 50, 50 });
    Filler* unclipped = fill(kSkinVisible | kSkinNoClip, { 0, 0, 50, 50 });
    Filler* after = fill(kSkinVisible, { 0, 0, 50, 50 });

    os::Bitmap bitmap(100, 100);
    os::Graphics graphics(bitmap);
    graphics.SetClip(os::Region(0, 0, 60, 60));
    const CSkinRect all { 0, 0, 100, 100 };
    root.Paint(graphics, all, all, all);
    EXPECT_EQ(clipped->seenClip, os::RectF(2, 3, 4, 5));
    EXPECT_TRUE(unclipped->seenInfinite);
    EXPECT_FALSE(after->seenInfinite);
    EXPECT_EQ(after->seenClip, os::RectF(0, 0, 60, 60));
    EXPECT_EQ(graphics.GetClip().Bounds(), os::RectF(0, 0, 60, 60));

    // The drag image is the control alone, its top-left at the bitmap's origin.
    Filler* dragged = fill(kSkinVisible, { 30, 40, 10, 5 });
    const std::unique_ptr<os::Bitmap> image = dragged->CreateDragImage();
    ASSERT_EQ(image->Width(), 10);
    EXPECT_EQ(image->ColorAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->ColorAt(9, 4), 0xFFFF0000u);
    root.Destroy();
}

// Accepts drops when told to.
class DropSpot : public CSkinCtrl {
public:
    explicit DropSpot(int accept)
        : m_accept(accept)
    {
    }
    int CanAcceptDrop(const SkinDataFormat&) override { return m_accept; }

private:
    int m_accept;
};

TEST(SkinCtrl, DropHitTestAsksTheControlsAndIgnoresMouseTransparency)
{
    CSkinCtrl root;
    root.SetFlag(kSkinVisible, SkinFlagState::Set);
    root.CreateAt(0, 0, 100, 100);
    auto list = std::make_unique<DropSpot>(1);
    list->SetFlag(kSkinVisible | kSkinMouseTransparent, SkinFlagState::Set);
    DropSpot* listAt = CSkinCtrl::CreateAt(root, std::move(list), 0, 0, 50, 50);
    auto label = std::make_unique<DropSpot>(0);
    label->SetFlag(kSkinVisible, SkinFlagState::Set);
    CSkinCtrl::CreateAt(*listAt, std::move(label), 0, 0, 10, 10);

    // The format is only passed on; the controls here never look into it.
    const char placeholder = 0;
    const auto& format = *reinterpret_cast<const SkinDataFormat*>(&placeholder);
    EXPECT_EQ(root.HitTestDrop(format, 5, 5), listAt); // the label refuses: its parent takes it
    EXPECT_EQ(root.HitTestDrop(format, 70, 70), nullptr);
    EXPECT_EQ(root.HitTest(5, 5, 0), &root);
    root.Destroy();
}

TEST(SkinCtrl, HitTestTakesTheTopmostVisibleMatch)
{
    Tree t;
    t.host.SetFlag(kSkinVisible, SkinFlagState::Set);
    Probe* box = t.Add(&t.host, "box", { 10, 10, 20, 20 }, kSkinVisible | kSkinTabStop);
    Probe* glass = t.Add(&t.host, "glass", { 0, 0, 50, 50 }, kSkinVisible | kSkinMouseTransparent);
    t.Add(glass, "under glass", { 0, 0, 50, 50 });
    Probe* top = t.Add(&t.host, "top", { 25, 25, 10, 10 });

    struct Case {
        int x, y;
        uint32_t required;
        CSkinCtrl* expected;
    } cases[] = {
        { 10, 10, 0, box }, // left and top edges belong to the control
        { 29, 29, 0, top }, // the later sibling lies on top
        { 24, 29, 0, box },
        { 29, 10, 0, box }, // right edge (10 + 20 - 1)
        { 30, 10, 0, &t.host }, // one pixel further
        { 5, 5, 0, &t.host }, // the transparent control and its children are never found
        { 29, 29, kSkinTabStop, box }, // "top" lacks the bit: the next match below
        { 5, 5, kSkinTabStop, nullptr },
        { 250, 5, 0, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.host.HitTest(c.x, c.y, c.required), c.expected) << c.x << "," << c.y;
}

TEST(SkinCtrl, TabNotificationMovesTheFocusToTheNextTabStopSibling)
{
    Tree t;
    Probe* pane = t.Add(&t.host, "pane", { 0, 0, 100, 100 });
    Probe* first = t.Add(pane, "first", { 0, 0, 5, 5 }, kSkinVisible | kSkinTabStop);
    t.Add(pane, "second", { 0, 0, 5, 5 });
    Probe* third = t.Add(pane, "third", { 0, 0, 5, 5 });

    third->Notify(kSkinNotifyNextTab, 0);
    EXPECT_EQ(t.host.GetFocusCtrl(), first);
    EXPECT_EQ(first->IsFocused(), 1);
    // The only tab stop: nothing happens and nothing climbs further.
    t.log.clear();
    first->Notify(kSkinNotifyNextTab, 0);
    EXPECT_EQ(t.host.GetFocusCtrl(), first);
    EXPECT_EQ(t.log, (std::vector<std::string> { "first notify 8 from first 0", "pane notify 8 from first 0" }));

    // Other codes climb through every ancestor.
    t.log.clear();
    third->OnKeyDown(0x41, 3, 0, 0, 0);
    EXPECT_EQ(
        t.log, (std::vector<std::string> { "third notify 14 from third 196673", "pane notify 14 from third 196673" }));
}

TEST(SkinCtrl, GeometryFromCoordinates)
{
    Tree t;
    Probe* moved = t.Add(&t.host, "moved", { 0, 0, 5, 5 });
    moved->LeftAnchor().SetRelative(3, &t.host.LeftAnchor());
    moved->Move(10, 20, 30, 40, SkinRepaint::Later);
    EXPECT_EQ(moved->GetRect(), (CSkinRect { 10, 20, 30, 40 }));
    EXPECT_EQ(moved->LeftAnchor().GetKind(), CSkinAnchor::kAbsolute);

    CSkinCtrl* rect = CSkinCtrl::CreateAtRect(t.host, std::make_unique<CSkinCtrl>(), { 10, 20, 30, 40 });
    EXPECT_EQ(rect->GetRect(), (CSkinRect { 10, 20, 31, 41 }));

    Probe* group = t.Add(&t.host, "group", { 0, 0, 100, 100 });
    t.Add(group, "a", { 0, 0, 10, 10 });
    t.Add(group, "b", { 20, 5, 10, 10 });
    t.Add(group, "hidden", { 90, 90, 10, 10 }, 0);
    CSkinRect bounds;
    group->GetChildrenBounds(bounds);
    EXPECT_EQ(bounds, (CSkinRect { 0, 0, 31, 16 }));
    Probe* empty = t.Add(&t.host, "empty", { 0, 0, 1, 1 });
    empty->GetChildrenBounds(bounds);
    EXPECT_EQ(bounds, CSkinRect {});
}

TEST(SkinCtrl, FindChildIgnoresCaseAndLooksOnlyOneLevelDown)
{
    Tree t;
    Probe* pane = t.Add(&t.host, "pane", { 0, 0, 1, 1 });
    pane->SetName(u"pane");
    Probe* close = t.Add(pane, "close", { 0, 0, 1, 1 });
    close->SetName(u"btn_close");
    t.Add(close, "deep", { 0, 0, 1, 1 })->SetName(u"btn_deep");
    EXPECT_EQ(pane->FindChild(u"BTN_CLOSE"), close);
    EXPECT_EQ(pane->FindChild(u"btn_deep"), nullptr);
    EXPECT_EQ(t.host.FindChild(u"btn_close"), nullptr);

    // The typed look-up answers for the first child of that name only: a later one of
    // the asked kind does not stand in for it.
    EXPECT_EQ(pane->FindChild<Probe>(u"Btn_Close"), close);
    EXPECT_EQ(pane->FindChild<CSkinGuideCtrl>(u"btn_close"), nullptr);
    auto* guide = CSkinCtrl::CreateAt(*pane, std::make_unique<CSkinGuideCtrl>(), 0, 0, 1, 1);
    guide->SetName(u"btn_close");
    EXPECT_EQ(pane->FindChild<CSkinGuideCtrl>(u"btn_close"), nullptr);
    guide->SetName(u"anc_mid");
    EXPECT_EQ(pane->FindChild<CSkinGuideCtrl>(u"anc_mid"), guide);
    EXPECT_EQ(pane->FindChild<Probe>(u"anc_mid"), nullptr);
}

TEST(SkinCtrl, DestroyTakesDownTheSubtreeAndItsTimers)
{
    Tree t;
    const int before = Probe::s_alive;
    Probe* pane = t.Add(&t.host, "pane", { 0, 0, 1, 1 });
    Probe* child = t.Add(pane, "child", { 0, 0, 1, 1 });
    t.Add(child, "grandchild", { 0, 0, 1, 1 });
    Probe* sibling = t.Add(&t.host, "sibling", { 0, 0, 1, 1 });

    const uint32_t first = child->SetTimer(7, 50, SkinTimerKind::Repeating);
    const uint32_t second = sibling->SetTimer(8, 50, SkinTimerKind::OneShot);
    EXPECT_EQ(first, 1001u);
    EXPECT_EQ(second, 1002u);
    t.host.SetFocusCtrl(child);

    EXPECT_EQ(t.host.DispatchTimer(first), 1);
    pane->Destroy();
    EXPECT_EQ(Probe::s_alive, before + 1);
    ASSERT_EQ(t.host.Children().size(), 1u);
    EXPECT_EQ(t.host.Children()[0].get(), sibling);
    EXPECT_EQ(t.host.GetFocusCtrl(), nullptr);
    EXPECT_EQ(t.host.DispatchTimer(first), 0);

    // A one-shot timer fires once; ids are not reused.
    EXPECT_EQ(t.host.DispatchTimer(second), 1);
    EXPECT_EQ(t.host.DispatchTimer(second), 0);
    EXPECT_EQ(sibling->SetTimer(9, 10, SkinTimerKind::Repeating), 1003u);
    EXPECT_EQ(t.log, (std::vector<std::string> { "child focus", "child timer 1001 7", "sibling timer 1002 8" }));
}

TEST(SkinCtrl, InvalidationGoesThroughTheWindowOrRepaintsTheControlAlone)
{
    Tree t;
    Probe* panel = t.Add(&t.host, "panel", { 10, 20, 50, 50 }, kSkinVisible | kSkinRepaintWindow);
    Probe* alone = t.Add(&t.host, "alone", { 30, 40, 5, 6 });
    panel->InvalidateRect({ 1, 2, 3, 4 });
    alone->Invalidate();
    EXPECT_EQ(t.host.invalidated, (std::vector<CSkinRect> { { 11, 22, 3, 4 } }));
    EXPECT_EQ(t.host.repainted, (std::vector<CSkinRect> { { 30, 40, 5, 6 } }));
    EXPECT_EQ(t.host.repaintedCtrl, alone);

    // A control in no window is never drawn.
    CSkinCtrl loose;
    loose.CreateAt(0, 0, 5, 5);
    loose.Invalidate();
    EXPECT_EQ(t.host.invalidated.size() + t.host.repainted.size(), 2u);

    // A left press on a window-drag handle starts moving the window.
    Probe* handle = t.Add(&t.host, "handle", { 0, 0, 5, 5 }, kSkinVisible | kSkinWindowDrag);
    handle->OnMouseLButtonDown(0, 1, 1);
    alone->OnMouseLButtonDown(0, 1, 1);
    EXPECT_EQ(t.host.drags, 1);
}

// A control of a higher layer, registered for the my-status type.
class StatusCtrl : public CSkinCtrl {
public:
    int LoadProperties(CSkinElement* element) override
    {
        if (!element || element->m_typeId != kSkinTypeMyStatus || !CSkinCtrl::LoadProperties(element))
            return 0;
        SetFlag(kSkinOverlay, SkinFlagState::Set);
        return 1;
    }
};

TEST(SkinCtrl, TemplatesBuildTheirControlsThroughTheRegistry)
{
    const SkinControlFactory previous = RegisterSkinControl(
        kSkinTypeMyStatus, []() -> std::unique_ptr<CSkinCtrl> { return std::make_unique<StatusCtrl>(); });

    CSkinElement pane;
    pane.m_typeId = 1;
    pane.m_name = u"main_pane";
    pane.m_flags = 1;
    auto* status = static_cast<CSkinMyStatusElement*>(pane.AddChild(CreateSkinElement(kSkinTypeMyStatus)));
    status->m_name = u"my_status";
    status->m_flags = 1;
    // Built by a higher layer, which registers nothing here.
    pane.AddChild(CreateSkinElement(kSkinTypeChatWebBrowser))->m_name = u"no control yet";
    auto* guide = pane.AddChild(CreateSkinElement(kSkinTypeGuide));
    guide->m_name = u"anc_mid";
    guide->m_flags = 1;
    // A plain element that claims to be a guide builds a plain control.
    pane.AddChild(CreateSkinElement(kSkinTypeCtrl))->m_typeId = kSkinTypeGuide;

    Tree t;
    CSkinCtrl* built = CSkinCtrl::Attach(pane.CreateControl(), t.host, &pane);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetParent(), &t.host);
    EXPECT_EQ(built->GetName(), u"main_pane");
    ASSERT_EQ(built->Children().size(), 3u);
    auto* statusCtrl = built->FindChild<StatusCtrl>(u"my_status");
    ASSERT_TRUE(statusCtrl);
    EXPECT_EQ(statusCtrl->GetFlags(), kSkinVisible | kSkinOverlay);
    auto* guideCtrl = built->FindChild<CSkinGuideCtrl>(u"anc_mid");
    ASSERT_TRUE(guideCtrl);
    EXPECT_EQ(guideCtrl->GetFlags() & kSkinVisible, 0u); // a guide is never visible
    EXPECT_EQ(built->FindChild(u"no control yet"), nullptr);

    // An element of another type is refused: no control, and nothing attached.
    CSkinMyStatusElement wrong;
    wrong.m_typeId = kSkinTypeText;
    EXPECT_EQ(CSkinCtrl::Attach(wrong.CreateControl(), t.host, &wrong), nullptr);
    EXPECT_EQ(t.host.Children().size(), 1u);

    // Nothing registered for a type: no control.
    RegisterSkinControl(kSkinTypeMyStatus, previous);
    EXPECT_EQ(previous, nullptr);
    CSkinMyStatusElement unregistered;
    EXPECT_EQ(unregistered.CreateControl(), nullptr);
}

CSkinElement* g_templates = nullptr;
std::vector<std::u16string> g_boxes;

TEST(SkinCtrl, CreateFromTemplateReportsAMissingTemplate)
{
    CSkinElement root;
    CSkinElement* login = root.AddChild(CreateSkinElement(1));
    login->m_name = u"login_pane";
    login->m_flags = 1;
    login->m_width = 50;
    g_templates = &root;
    SetSkinTemplateFinder([](std::u16string_view name) { return g_templates->FindByName(name); });
    SetSkinSystemMessageBox([](std::u16string_view text, std::u16string_view caption) {
        g_boxes.push_back(std::u16string(text) + u"|" + std::u16string(caption));
    });

    Tree t;
    CSkinCtrl* pane = CSkinCtrl::CreateFromTemplate(t.host, std::make_unique<CSkinCtrl>(), u"login_pane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetRect(), (CSkinRect { 0, 0, 50, 100 }));
    EXPECT_EQ(CSkinCtrl::CreateFromTemplate(t.host, std::make_unique<CSkinCtrl>(), u"chat_pane"), nullptr);
    EXPECT_EQ(t.host.Children().size(), 1u);
    CSkinCtrl alone;
    EXPECT_EQ(alone.CreateFromTemplate(u"chat_pane"), 0);
    EXPECT_EQ(g_boxes,
        (std::vector<std::u16string> {
            u"Loading Control chat_pane failed!|RSC Error!", u"Loading Control chat_pane failed!|RSC Error!" }));

    SetSkinTemplateFinder(nullptr);
    SetSkinSystemMessageBox(nullptr);
}

class NullHandler : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t, os::WParam, os::LParam) override { return 0; }
};

TEST(SkinCtrl, IsShownNeedsAVisibleChainAndAVisibleUnminimisedFrame)
{
    NullHandler handler;
    const os::WindowId frame = os::CreateWindow(handler, { .rect = { 0, 0, 200, 100 }, .visible = true });
    os::WindowId view = os::CreateWindow(handler, { .parent = frame, .rect = { 0, 0, 200, 100 }, .visible = true });
    ASSERT_TRUE(frame && view);
    {
        CSkinHostCtrl noWindow;
        noWindow.CreateAt(0, 0, 200, 100);
        auto visible = [] {
            auto control = std::make_unique<CSkinCtrl>();
            control->SetFlag(kSkinVisible, SkinFlagState::Set);
            return control;
        };
        CSkinCtrl* early = CSkinCtrl::CreateAt(noWindow, visible(), 0, 0, 5, 5);
        EXPECT_EQ(early->IsShown(), 0);
        noWindow.Destroy();

        CSkinHostCtrl host(&view);
        host.CreateAt(0, 0, 200, 100);
        CSkinCtrl* panel = CSkinCtrl::CreateAt(host, visible(), 0, 0, 10, 10);
        CSkinCtrl* inner = CSkinCtrl::CreateAt(*panel, visible(), 0, 0, 5, 5);
        EXPECT_EQ(inner->IsShown(), 1);
        EXPECT_EQ(host.IsShown(), 1); // the host's own flag is not asked
        panel->SetFlag(kSkinVisible, SkinFlagState::Clear);
        EXPECT_EQ(inner->IsShown(), 0);
        panel->SetFlag(kSkinVisible, SkinFlagState::Set);
        os::ShowWindow(frame, os::ShowCommand::Minimize);
        EXPECT_EQ(inner->IsShown(), 0);
        os::ShowWindow(frame, os::ShowCommand::Restore);
        EXPECT_EQ(inner->IsShown(), 1);
        os::ShowWindow(view, os::ShowCommand::Hide);
        EXPECT_EQ(inner->IsShown(), 0);
        os::ShowWindow(view, os::ShowCommand::Show);
        // A chain that stops before the host.
        const std::unique_ptr<CSkinCtrl> removed = host.RemoveChild(panel);
        EXPECT_EQ(removed.get(), panel);
        EXPECT_EQ(inner->IsShown(), 0);
        EXPECT_EQ(panel->Destroy(), nullptr); // a root now: its holder deletes it
        host.Destroy();
    }
    os::DestroyWindow(frame);
}

} // namespace
