// The friend list at its largest: a scroll panel holding a stack of 50 groups and 5,000
// entries, built from templates in a window on the headless display, with the shipped
// skin's pictures. Building, opening every group, one wheel step (repainted) and
// sorting again are measured; the targets are under 50 ms to build or sort and under
// 2 ms a wheel step.
#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/ui/messages.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/test_support.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kGroups = 50;
constexpr int kEntriesPerGroup = 100;
constexpr int kWidth = 240;
constexpr int kHeight = 600;

// Names as a Korean friend list has them: two or three syllables, some alike.
std::u16string RandomName(std::mt19937& random)
{
    std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3);
    std::uniform_int_distribution<int> length(2, 3);
    std::u16string name;
    for (int i = length(random); i > 0; --i)
        name += static_cast<char16_t>(syllable(random));
    return name;
}

// The panel's template: the stack is its content, the groups and entries come from
// their own templates as the friend list's builder makes them.
struct Templates {
    Templates()
    {
        panel.m_name = u"friends";
        panel.m_flags = kSkinVisible | kSkinClipOwnRegion;
        panel.m_width = kWidth;
        panel.m_height = kHeight;
        panel.m_trackImage = u"img_scroll_track";
        panel.m_thumbImage = u"img_scroll_thumb";
        auto stack = std::make_unique<CSkinStackElement>();
        stack->m_name = u"inner_content";
        stack->m_flags = kSkinVisible;
        stack->m_rightAnchor = u"relative:-12";
        panel.AddChild(std::move(stack));
        group.m_flags |= kSkinVisible;
        group.m_arrowImage = u"img_group_arrow";
        entry.m_flags = kSkinVisible | kSkinActivatable;
    }
    CSkinScrollElement panel;
    CSkinGroupElement group;
    CSkinGroupItemElement entry;
};

class FriendList {
public:
    FriendList()
    {
        // Without the package the pictures are missing; everything else is measured.
        CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string());
    }
    ~FriendList() { Clear(); }

    void Build(bool expanded)
    {
        std::mt19937 random(7);
        m_templates.group.m_expanded = expanded;
        m_scroll = CSkinCtrl::CreateFromElement(m_view.Host(), std::make_unique<CSkinScrollCtrl>(), &m_templates.panel);
        m_stack = static_cast<CSkinStackCtrl*>(m_scroll->FindChild(u"inner_content"));
        for (int g = 0; g < kGroups; ++g) {
            m_templates.group.m_headerText = RandomName(random) + u" 그룹";
            auto* group
                = CSkinCtrl::CreateFromElement(*m_stack, std::make_unique<CSkinGroupCtrl>(), &m_templates.group);
            for (int e = 0; e < kEntriesPerGroup; ++e) {
                m_templates.entry.m_nameText = RandomName(random);
                CSkinCtrl::CreateFromElement(*group, std::make_unique<CSkinGroupItemCtrl>(), &m_templates.entry);
            }
            group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
        }
        m_stack->Sort(SkinSortOrder::Ascending, SkinNotify::Tell);
    }
    void Clear()
    {
        if (m_scroll)
            m_scroll->Destroy();
        m_scroll = nullptr;
        m_stack = nullptr;
    }
    // Every group opened at once, as the view restores the groups' saved states, and
    // the stack laid out and shown again.
    void ExpandAll()
    {
        for (size_t i = 0; i < m_stack->GetItemCount(); ++i) {
            m_stack->GetItem(i)->SetExpanded(CSkinGroupCtrl::Expansion::Expanded);
            m_stack->GetItem(i)->ShowItems(SkinVisibility::Shown);
        }
        m_stack->Relayout(SkinNotify::Tell);
    }
    // One group opened or closed as a click's animation ends: it tells the stack, the
    // stack the panel, and the panel repaints.
    void Toggle(size_t index)
    {
        CSkinGroupCtrl* group = m_stack->GetItem(index);
        const bool open = !group->IsExpanded();
        group->SetExpanded(open ? CSkinGroupCtrl::Expansion::Expanded : CSkinGroupCtrl::Expansion::Collapsed);
        group->ShowItems(open ? SkinVisibility::Shown : SkinVisibility::Hidden);
        group->Notify(kSkinNotifySizeChanged, 0);
    }
    // One notch down, as the view hands it to the host; the window repaints at once.
    void Wheel() { m_view.Host().OnMouseMessage(os::kMsgMouseWheel, os::WParam(-120) << 16, os::PackPoint(200, 300)); }
    void Sort(SkinSortOrder order)
    {
        for (size_t i = 0; i < m_stack->GetItemCount(); ++i)
            m_stack->GetItem(i)->Sort(CSkinGroupCtrl::EmptyGroup::Keep, order, SkinNotify::Tell);
        m_stack->Sort(order, SkinNotify::Tell);
    }

    CSkinScrollCtrl* Scroll() const { return m_scroll; }
    os::HeadlessDisplay& Display() { return m_display; }

private:
    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    Templates m_templates;
    CSkinView m_view;
    skintest::ViewWindow m_window { m_view, { 100, 0, 100 + kWidth, kHeight }, false };
    CSkinScrollCtrl* m_scroll { nullptr };
    CSkinStackCtrl* m_stack { nullptr };
};

void BM_BuildFriendList(benchmark::State& state)
{
    FriendList list;
    for (auto _ : state) {
        list.Build(false);
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kEntriesPerGroup);
}
BENCHMARK(BM_BuildFriendList)->Unit(benchmark::kMillisecond);

void BM_ExpandAllGroups(benchmark::State& state)
{
    FriendList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear();
        list.Build(false);
        state.ResumeTiming();
        list.ExpandAll();
    }
}
BENCHMARK(BM_ExpandAllGroups)->Unit(benchmark::kMillisecond);

void BM_ToggleOneGroup(benchmark::State& state)
{
    FriendList list;
    list.Build(true);
    list.Display().Settle();
    for (auto _ : state)
        list.Toggle(0);
}
BENCHMARK(BM_ToggleOneGroup)->Unit(benchmark::kMicrosecond);

// One wheel notch per iteration, top to bottom and again; "steps" is how many notches
// the whole list takes.
void BM_WheelStepTopToBottom(benchmark::State& state)
{
    FriendList list;
    list.Build(true);
    list.Display().Settle();
    CSkinScrollCtrl& scroll = *list.Scroll();
    int steps = 0;
    for (; scroll.GetScrollPos() < scroll.GetMaxPos(); ++steps)
        list.Wheel();
    scroll.ScrollToTop(SkinRepaint::Now);
    for (auto _ : state) {
        if (scroll.GetScrollPos() == scroll.GetMaxPos()) {
            state.PauseTiming();
            scroll.ScrollToTop(SkinRepaint::Now);
            state.ResumeTiming();
        }
        list.Wheel();
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_WheelStepTopToBottom)->Unit(benchmark::kMicrosecond);

void BM_SortAgain(benchmark::State& state)
{
    FriendList list;
    list.Build(true);
    SkinSortOrder order = SkinSortOrder::Descending;
    for (auto _ : state) {
        list.Sort(order);
        order = order == SkinSortOrder::Ascending ? SkinSortOrder::Descending : SkinSortOrder::Ascending;
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kEntriesPerGroup);
}
BENCHMARK(BM_SortAgain)->Unit(benchmark::kMillisecond);

} // namespace
