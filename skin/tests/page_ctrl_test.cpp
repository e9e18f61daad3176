#include "os/gfx/graphics.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/page_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using skintest::Screen;
using skintest::ViewWindow;

namespace {

constexpr os::Argb kRed = 0xFFFF0000;
constexpr os::Argb kBlue = 0xFF0000FF;
constexpr os::Argb kGreen = 0xFF00FF00;

bool Near(int a, int b)
{
    return std::abs(a - b) <= 3;
}

class PageCtrlTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"red.png", 20, 10, [](int, int) { return kRed; } },
            { u"blue.png", 20, 10, [](int, int) { return kBlue; } },
            { u"green.png", 20, 10, [](int, int) { return kGreen; } } });
    }

    // A switcher of 20 x 10 at (0, 0) with a red, a blue and a green picture page.
    static std::unique_ptr<CSkinPageElement> Pages(uint32_t firstPage)
    {
        auto element = std::make_unique<CSkinPageElement>();
        element->m_flags |= kSkinVisible;
        element->m_leftAnchor = u"absolute:0";
        element->m_topAnchor = u"absolute:0";
        element->m_width = 20;
        element->m_height = 10;
        element->m_firstPage = firstPage;
        for (const char16_t* file : { u"red.png", u"blue.png", u"green.png" }) {
            auto page = std::make_unique<CSkinImageElement>();
            page->m_flags |= kSkinVisible;
            page->m_imageFile = file;
            page->m_tooltip = std::u16string(u"쪽 ") + file;
            element->AddChild(std::move(page));
        }
        return element;
    }

    static os::Bitmap Shot(CSkinCtrl& page)
    {
        os::Bitmap bitmap(20, 10);
        os::Graphics graphics(bitmap);
        graphics.Clear(0xFF000000);
        const CSkinRect all { 0, 0, 20, 10 };
        page.Paint(graphics, all, all, all);
        return bitmap;
    }
};

TEST_F(PageCtrlTest, ShowsTheFirstPageOfItsTemplateAndRefusesPagesThatAreNotThere)
{
    struct Case {
        uint32_t first;
        int shown; // -1: none
    };
    for (const Case c : { Case { 0, 0 }, Case { 2, 2 }, Case { 3, -1 }, Case { 0xFFFFFFFF, -1 } }) {
        SCOPED_TRACE(c.first);
        CSkinCtrl root;
        root.CreateAt(0, 0, 20, 10);
        auto element = Pages(c.first);
        auto* pages = CSkinCtrl::CreateFromElement(root, std::make_unique<CSkinPageCtrl>(), element.get());
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((pages->Children()[i]->GetFlags() & kSkinVisible) != 0, i == c.shown) << i;
        EXPECT_EQ(pages->GetCurrentPage(), c.shown < 0 ? nullptr : pages->Children()[c.shown].get());
        root.Destroy();
    }

    CSkinCtrl root;
    root.CreateAt(0, 0, 20, 10);
    auto element = Pages(0);
    auto* pages = CSkinCtrl::CreateFromElement(root, std::make_unique<CSkinPageCtrl>(), element.get());
    EXPECT_EQ(Shot(*pages).ColorAt(5, 5), kRed);
    // The page shown, and indexes that are no page, change nothing.
    for (int32_t index : { 0, 3, -1, 1000 })
        EXPECT_EQ(pages->SelectPage(index, SkinRepaint::Now, CSkinPageCtrl::Switch::AtOnce), 0) << index;
    EXPECT_EQ(pages->GetCurrentIndex(), 0);
    EXPECT_EQ(Shot(*pages).ColorAt(5, 5), kRed);
    EXPECT_EQ(pages->SelectPage(2, SkinRepaint::Now, CSkinPageCtrl::Switch::AtOnce), 1);
    EXPECT_EQ(Shot(*pages).ColorAt(5, 5), kGreen);
    EXPECT_EQ(pages->Children()[0]->GetFlags() & kSkinVisible, 0u);

    std::u16string tip = u"stale";
    pages->GetPageTooltip(tip, 1);
    EXPECT_EQ(tip, u"쪽 blue.png");
    pages->GetPageTooltip(tip, 3);
    EXPECT_EQ(tip, u"");

    // Grey pictures: red, green and blue alike.
    pages->SetGrey(SkinTint::Grey);
    const os::Argb grey = Shot(*pages).ColorAt(5, 5);
    EXPECT_TRUE(Near(os::RedOf(grey), os::GreenOf(grey)) && Near(os::GreenOf(grey), os::BlueOf(grey)));
    EXPECT_TRUE(Near(os::GreenOf(grey), 84));
    root.Destroy();
}

TEST_F(PageCtrlTest, CrossFadesOnItsTimerAndShowsTheNewPageOnlyAtTheEnd)
{
    Screen screen;
    CSkinView view;
    ViewWindow window(view, { 100, 100, 200, 200 }, false);
    skintest::Swatch* pane = screen.Add(&view.Host(), "pane", { 0, 0, 100, 100 }, kSkinVisible);
    auto element = Pages(0);
    auto* pages = CSkinCtrl::CreateFromElement(*pane, std::make_unique<CSkinPageCtrl>(), element.get());
    ASSERT_NE(pages, nullptr);
    auto& d = screen.display;
    ASSERT_TRUE(d.Settle());
    screen.log.clear();

    ASSERT_EQ(pages->SelectPage(1, SkinRepaint::Now, CSkinPageCtrl::Switch::CrossFade), 1);
    EXPECT_EQ(pages->IsTransitioning(), 1);
    EXPECT_EQ(pages->GetCurrentIndex(), 1);
    // The old page is hidden at once, the new one not yet shown: the switcher draws both.
    EXPECT_EQ(pages->Children()[0]->GetFlags() & kSkinVisible, 0u);
    EXPECT_EQ(pages->Children()[1]->GetFlags() & kSkinVisible, 0u);
    EXPECT_EQ(pages->SelectPage(2, SkinRepaint::Now, CSkinPageCtrl::Switch::AtOnce), 0); // refused while fading
    for (int tick = 1; tick <= 4; ++tick) {
        ASSERT_TRUE(d.AdvanceTime(50));
        EXPECT_EQ(pages->GetFade(), 20u * tick);
        EXPECT_TRUE(screen.log.empty()) << tick;
        if (tick == 2) {
            // Fade 40 over black: red at 60 percent, then blue at 40 over it.
            const os::Argb mix = Shot(*pages).ColorAt(5, 5);
            EXPECT_TRUE(Near(os::RedOf(mix), 92)) << int(os::RedOf(mix));
            EXPECT_TRUE(Near(os::BlueOf(mix), 102)) << int(os::BlueOf(mix));
        }
    }
    ASSERT_TRUE(d.AdvanceTime(50));
    EXPECT_EQ(pages->IsTransitioning(), 0);
    EXPECT_EQ(screen.log, (std::vector<std::string> { "pane notify 10 0" }));
    EXPECT_EQ(pages->GetCurrentPage(), pages->Children()[1].get());
    EXPECT_NE(pages->Children()[1]->GetFlags() & kSkinVisible, 0u);
    EXPECT_EQ(d.Snapshot().ColorAt(105, 105), kBlue);
    // The timer is gone with the fade.
    ASSERT_TRUE(d.AdvanceTime(500));
    EXPECT_EQ(screen.log.size(), 1u);
}

} // namespace
