// Windows run on UI threads of their own, and two windows may build the same template
// at the same time: templates and shared resources are read by every thread and
// written by none. Run under ThreadSanitizer by `scripts/test tsan`.
#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "skin/elements/element_types.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

constexpr uint32_t kFlags = kSkinVisible;

template <class Element>
Element* Add(CSkinElement& parent, const char16_t* name, const char16_t* left, const char16_t* top, int32_t width,
    int32_t height)
{
    auto element = std::make_unique<Element>();
    element->m_name = name;
    element->m_flags |= kFlags;
    element->m_leftAnchor = left;
    element->m_topAnchor = top;
    element->m_width = width;
    element->m_height = height;
    return static_cast<Element*>(parent.AddChild(std::move(element)));
}

// One window's content with a control of every type the skin engine builds.
std::unique_ptr<CSkinElement> EveryControl()
{
    auto pane = std::make_unique<CSkinElement>();
    pane->m_typeId = kSkinTypeCtrl;
    pane->m_name = u"every_control";
    pane->m_flags = kFlags;
    pane->m_width = 400;
    pane->m_height = 300;
    CSkinElement& p = *pane;

    Add<CSkinImageElement>(p, u"image", u"absolute:0", u"absolute:0", -1, -1)->m_imageFile = u"pic.png";
    auto* ani = Add<CSkinAniImageElement>(p, u"ani", u"absolute:20", u"absolute:0", -1, -1);
    ani->m_imageFile = u"strip.png";
    ani->m_frameDurations = { 100, 100 };
    auto* button = Add<CSkinButtonElement>(p, u"button", u"absolute:50", u"absolute:0", -1, -1);
    button->m_imageFile = u"strip.png";
    button->m_frameDurations = { 0, 0 };
    Add<CSkinCheckElement>(p, u"check", u"absolute:80", u"absolute:0", 60, 16)->m_sharedImage = u"img_check";
    auto* radios = Add<CSkinRadioGroupElement>(p, u"radios", u"absolute:140", u"absolute:0", 60, 16);
    Add<CSkinRadioElement>(*radios, u"radio", u"", u"", 60, 16)->m_sharedImage = u"img_check";
    Add<CSkinTextElement>(p, u"text", u"absolute:200", u"absolute:0", 80, 14)->m_text = u"글자";
    Add<CSkinLinkElement>(p, u"link", u"absolute:280", u"absolute:0", 80, 14)->m_text = u"링크";
    Add<CSkinRectElement>(p, u"rect", u"absolute:360", u"absolute:0", 20, 20)->m_fillColor = 0xFF336699;
    Add<CSkinGripElement>(p, u"grip_nwse", u"absolute:380", u"absolute:280", 20, 20);
    auto* progress = Add<CSkinProgressElement>(p, u"progress", u"absolute:0", u"absolute:20", 100, 12);
    progress->m_barImage = u"img_bar";
    auto* guide = Add<CSkinGuideElement>(p, u"middle", u"absolute:200", u"absolute:0", 1, 1);
    guide->m_guideAnchor = u"proportional:50:parent.left_anchor:parent.right_anchor";

    auto* pages = Add<CSkinPageElement>(p, u"pages", u"absolute:100", u"absolute:20", 16, 12);
    pages->m_firstPage = 1;
    Add<CSkinImageElement>(*pages, u"page0", u"", u"", -1, -1)->m_imageFile = u"pic.png";
    Add<CSkinImageElement>(*pages, u"page1", u"", u"", -1, -1)->m_sharedImage = u"img_bar";

    // A long panel, and one of the other type.
    for (auto* scroll : { static_cast<CSkinScrollElement*>(
                              Add<CSkinScrollElement>(p, u"panel", u"absolute:0", u"absolute:40", 120, 100)),
             static_cast<CSkinScrollElement*>(
                 Add<CSkinScrollExElement>(p, u"panel_ex", u"absolute:130", u"absolute:40", 60, 100)) }) {
        scroll->m_flags |= kSkinClipOwnRegion;
        scroll->m_trackImage = u"img_track";
        scroll->m_thumbImage = u"img_thumb";
        auto* inner = Add<CSkinElement>(*scroll, u"inner_content", u"", u"", -1, 400);
        inner->m_typeId = kSkinTypeCtrl;
        Add<CSkinRectElement>(*inner, u"tall", u"", u"", -1, 400)->m_fillColor = 0xFFCCDDEE;
    }

    // A list box with a header over two columns and two rows.
    auto* list = Add<CSkinListElement>(p, u"list_people", u"absolute:200", u"absolute:40", 200, 100);
    list->m_borderColor = 0xFF999999;
    auto* header = Add<CSkinListHeaderElement>(*list, u"list_title", u"", u"", -1, 20);
    Add<CSkinTextElement>(*header, u"col_name", u"absolute:200", u"", 100, 20)->m_text = u"이름";
    Add<CSkinTextElement>(*header, u"col_state", u"absolute:300", u"", 100, 20)->m_text = u"상태";
    auto* listScroll = Add<CSkinScrollElement>(*list, u"list_scroll", u"", u"relative:20", -1, -1);
    listScroll->m_topMargin = listScroll->m_bottomMargin = 0;
    listScroll->m_thumbImage = u"img_thumb";
    auto* content = Add<CSkinListContentElement>(*listScroll, u"inner_content", u"", u"", -1, -1);
    for (const char16_t* name : { u"row_a", u"row_b" }) {
        auto* row = Add<CSkinListItemElement>(*content, name, u"", u"", -1, 20);
        Add<CSkinTextElement>(*row, u"cell_name", u"", u"relative:3:parent.top_anchor", 10, 14)->m_text = name;
        Add<CSkinTextElement>(*row, u"cell_state", u"", u"relative:3:parent.top_anchor", 10, 14)->m_text = u"온라인";
    }

    // The friend list's shape: a stack of groups in a panel.
    auto* friends = Add<CSkinScrollElement>(p, u"friends", u"absolute:0", u"absolute:150", 200, 150);
    friends->m_flags |= kSkinClipOwnRegion;
    friends->m_thumbImage = u"img_thumb";
    auto* stack = Add<CSkinStackElement>(*friends, u"inner_content", u"", u"", -1, -1);
    for (const char16_t* title : { u"온라인", u"오프라인" }) {
        auto* group = Add<CSkinGroupElement>(*stack, title, u"", u"", -1, -1);
        group->m_headerText = title;
        group->m_expanded = 1;
        group->m_arrowImage = u"img_arrow";
        group->m_checkImage = u"img_check";
        for (const char16_t* name : { u"하늘", u"민수", u"지우" })
            Add<CSkinGroupItemElement>(*group, name, u"", u"", -1, -1)->m_nameText = name;
    }
    return pane;
}

// What was built, as text: each control's path, type and rectangle, then a checksum of
// its picture.
void Describe(CSkinCtrl& control, const std::string& path, std::string& out)
{
    const CSkinRect r = control.GetRect();
    out += path + " " + std::to_string(control.GetType()) + " " + std::to_string(r.x) + "," + std::to_string(r.y) + ","
        + std::to_string(r.width) + "," + std::to_string(r.height) + "\n";
    for (const auto& child : control.Children())
        Describe(*child, path + "/" + os::Utf16ToUtf8(child->GetName()), out);
}

// Every element became a control of its class's type, in the same place of the tree.
void ExpectBuiltWhole(const CSkinElement& element, CSkinCtrl& control, const std::string& path)
{
    EXPECT_EQ(static_cast<uint32_t>(control.GetType()), element.ClassType()) << path;
    ASSERT_EQ(control.Children().size(), element.Children().size()) << path;
    for (const auto& child : element.Children()) {
        CSkinCtrl* built = control.FindChild(child->m_name);
        ASSERT_NE(built, nullptr) << path << "/" << os::Utf16ToUtf8(child->m_name);
        ExpectBuiltWhole(*child, *built, path + "/" + os::Utf16ToUtf8(child->m_name));
    }
}

class TemplateThreadsTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        const auto solid = [](os::Argb color) { return [color](int, int) { return color; }; };
        std::vector<std::unique_ptr<CSkinElement>> templates;
        templates.push_back(EveryControl());
        LoadPackage({ { u"pic.png", 16, 12, solid(0xFF2040C0) },
                        { u"strip.png", 40, 10, [](int x, int) { return x < 20 ? 0xFFC02020u : 0xFF20C020u; } },
                        { u"check.png", 112, 16, [](int x, int) { return os::MakeArgb(255, 0, 30 * (x / 16), 90); } },
                        { u"track.png", 10, 24, solid(0xFFE0E0E0) }, { u"thumb.png", 10, 24, solid(0xFF909090) },
                        { u"arrow.png", 80, 16, [](int x, int) { return os::MakeArgb(255, 50 * (x / 16), 0, 0); } },
                        { u"bar.png", 60, 6, solid(0xFF1596D1) }, { u"rank.png", 21, 21, solid(0xFFF2A31B) } },
            { { u"img_check", u"check.png" }, { u"img_track", u"track.png", 5, 5 },
                { u"img_thumb", u"thumb.png", 5, 5 }, { u"img_arrow", u"arrow.png" }, { u"img_bar", u"bar.png" },
                { u"img_rank_racing", u"rank.png" } },
            std::move(templates));
    }

    // Builds the template in a window of this thread, paints it, and tells what came out.
    static std::string BuildInAWindow()
    {
        CSkinView view;
        skintest::ViewWindow window(view, { 100, 100, 500, 400 }, false);
        CSkinCtrl* root = CSkinCtrl::CreateFromTemplate(view.Host(), std::make_unique<CSkinCtrl>(), u"every_control");
        if (!root)
            return "not built";
        std::string out;
        Describe(*root, "", out);
        os::Bitmap shot(400, 300);
        os::Graphics graphics(shot);
        graphics.Clear(0xFFFFFFFF);
        const CSkinRect all { 0, 0, 400, 300 };
        view.Host().Paint(graphics, all, all, all);
        uint64_t sum = 0;
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x)
                sum = sum * 1099511628211ull + shot.PixelAt(x, y);
        out += std::to_string(sum);
        root->Destroy();
        return out;
    }
};

TEST_F(TemplateThreadsTest, EightWindowsBuildOneTemplateAtOnceAndGetTheSameTree)
{
    os::VirtualClock clock;
    os::HeadlessDisplay display(&clock);

    // Built once alone: every element became its control.
    CSkinElement* element = CSkinResourceManager::GetInstance()->FindTemplate(u"every_control");
    ASSERT_NE(element, nullptr);
    {
        CSkinView view;
        skintest::ViewWindow window(view, { 100, 100, 500, 400 }, false);
        CSkinCtrl* root = CSkinCtrl::CreateFromTemplate(view.Host(), std::make_unique<CSkinCtrl>(), u"every_control");
        ASSERT_NE(root, nullptr);
        ExpectBuiltWhole(*element, *root, "every_control");
        // Pictures size their controls; the template keeps its own sizes.
        EXPECT_EQ(root->FindChild(u"image")->GetRect().width, 16);
        EXPECT_EQ(element->FindByName(u"image")->m_width, -1);
        root->Destroy();
    }

    // Nothing has been painted yet: the shared pictures are first drawn by the eight
    // at once.
    constexpr int kThreads = 8;
    std::vector<std::string> built(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            built[t] = BuildInAWindow();
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string alone = BuildInAWindow();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(built[t], alone) << t;
    EXPECT_EQ(element->FindByName(u"image")->m_width, -1);
}

} // namespace
