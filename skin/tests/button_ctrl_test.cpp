#include "os/gfx/graphics.h"
#include "os/ui/messages.h"
#include "skin/controls/button_ctrl.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Frame or cell k of a strip: red 30 * k, 10 pixels per frame.
os::Argb CellPixel(int x, int)
{
    return os::MakeArgb(255, static_cast<uint8_t>(30 * (x / 10)), 0, 0);
}

// A window whose pane (a logging swatch) holds the controls under test, and the
// package with a four-frame button strip and a seven-cell check picture.
class ButtonCtrlTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"button.png", 40, 10, CellPixel }, { u"cells.png", 70, 10, CellPixel } },
            { { u"img_cells", u"cells.png" } });
        pane = screen.Add(&view.Host(), "pane", { 0, 0, 200, 100 }, kSkinVisible);
    }

    void Mouse(uint32_t message, int32_t x, int32_t y)
    {
        view.Host().OnMouseMessage(
            message, message == os::kMsgLButtonDown ? os::kMouseLButton : 0, os::PackPoint(x, y));
    }
    // Press and release at one point.
    void Click(int32_t x, int32_t y)
    {
        Mouse(os::kMsgMouseMove, x, y);
        Mouse(os::kMsgLButtonDown, x, y);
        Mouse(os::kMsgLButtonUp, x, y);
    }
    // What reached the pane since the last call.
    Log Take()
    {
        Log log;
        for (const std::string& line : screen.log)
            if (line.rfind("pane notify", 0) == 0)
                log.push_back(line.substr(std::string("pane ").size()));
        screen.log.clear();
        return log;
    }

    CSkinButtonCtrl* Button(std::unique_ptr<CSkinButtonElement>& element, uint32_t flags = kSkinVisible)
    {
        element = std::make_unique<CSkinButtonElement>();
        element->m_typeId = kSkinTypeButton;
        element->m_flags = flags;
        element->m_imageFile = u"button.png";
        CSkinButtonCtrl* button
            = CSkinCtrl::CreateFromElement(*pane, std::make_unique<CSkinButtonCtrl>(), element.get());
        EXPECT_NE(button, nullptr);
        button->Move(20, 20, 10, 10, SkinRepaint::Later);
        return button;
    }

    template <class Element> static std::unique_ptr<Element> CheckElement(uint32_t type, uint32_t key = 0)
    {
        auto element = std::make_unique<Element>();
        element->m_typeId = type;
        element->m_flags = kSkinVisible;
        element->m_sharedImage = u"img_cells";
        if constexpr (std::is_same_v<Element, CSkinRadioElement>)
            element->m_key = key;
        return element;
    }

    template <class Ctrl> Ctrl* Place(CSkinElement* element, int32_t x)
    {
        Ctrl* ctrl = CSkinCtrl::CreateFromElement(
            group ? static_cast<CSkinCtrl&>(*group) : *pane, std::make_unique<Ctrl>(), element);
        EXPECT_NE(ctrl, nullptr);
        ctrl->Move(x, 50, 40, 12, SkinRepaint::Later);
        return ctrl;
    }

    skintest::Screen screen;
    CSkinView view;
    skintest::ViewWindow window { view, { 0, 0, 200, 100 }, false };
    skintest::Swatch* pane { nullptr };
    CSkinRadioGroupCtrl* group { nullptr };
};

TEST_F(ButtonCtrlTest, ButtonFollowsTheMouseAndClicksOnlyOnReleaseAfterPress)
{
    std::unique_ptr<CSkinButtonElement> element;
    CSkinButtonCtrl* button = Button(element);
    EXPECT_EQ(button->GetState(), CSkinButtonCtrl::kNormal);

    Mouse(os::kMsgMouseMove, 25, 25);
    EXPECT_EQ(button->GetCurrentFrame(), 1u);
    Mouse(os::kMsgLButtonDown, 25, 25);
    EXPECT_EQ(button->GetCurrentFrame(), 2u);
    Mouse(os::kMsgLButtonUp, 25, 25);
    EXPECT_EQ(button->GetState(), CSkinButtonCtrl::kHover);
    EXPECT_EQ(Take(), (Log { "notify 1 0" }));

    // Pressed, left, released: no click.
    Mouse(os::kMsgLButtonDown, 25, 25);
    button->OnMouseLeave();
    EXPECT_EQ(button->GetCurrentFrame(), 0u);
    Mouse(os::kMsgLButtonUp, 25, 25);
    EXPECT_EQ(Take(), Log {});

    // Disabled without disabled frames: invisible and deaf until enabled.
    button->SetState(CSkinButtonCtrl::kDisabled, SkinRepaint::Now);
    os::Bitmap target(50, 50);
    os::Graphics graphics(target);
    const CSkinRect all { 0, 0, 50, 50 };
    button->Draw(graphics, all, all, all);
    EXPECT_EQ(target.PixelAt(25, 25), 0u);
    Mouse(os::kMsgMouseMove, 100, 90);
    Click(25, 25);
    EXPECT_EQ(button->GetState(), CSkinButtonCtrl::kDisabled);
    EXPECT_EQ(Take(), Log {});
    button->SetState(CSkinButtonCtrl::kNormal, SkinRepaint::Now);
    button->Draw(graphics, all, all, all);
    EXPECT_EQ(target.ColorAt(25, 25), CellPixel(0, 0));

    // Toggled: the normal look is the toggled frames, also after the pointer leaves.
    button->SetToggled(CSkinButtonCtrl::Toggle::On, SkinPlayback::Once);
    EXPECT_EQ(button->GetState(), CSkinButtonCtrl::kToggled);
    EXPECT_EQ(button->GetCurrentFrame(), 3u);
    button->OnMouseEnter();
    button->OnMouseLeave();
    EXPECT_EQ(button->GetCurrentFrame(), 3u);
    button->SetToggled(CSkinButtonCtrl::Toggle::Off, SkinPlayback::Once);
    EXPECT_EQ(button->GetState(), CSkinButtonCtrl::kNormal);
    EXPECT_EQ(button->GetCurrentFrame(), 0u);
}

TEST_F(ButtonCtrlTest, ButtonReportsStatesWhenAskedAndCanStartDisabled)
{
    std::unique_ptr<CSkinButtonElement> element;
    Button(element, kSkinVisible | kSkinNotifyState);
    Take();
    Mouse(os::kMsgMouseMove, 25, 25);
    Mouse(os::kMsgLButtonDown, 25, 25);
    Mouse(os::kMsgLButtonUp, 25, 25);
    EXPECT_EQ(Take(), (Log { "notify 12 2", "notify 12 3", "notify 12 2", "notify 1 0" }));

    // Starting disabled needs disabled frames; a range of frames plays.
    std::unique_ptr<CSkinButtonElement> second;
    second = std::make_unique<CSkinButtonElement>();
    second->m_typeId = kSkinTypeButton;
    second->m_imageFile = u"button.png";
    second->m_startDisabled = 1;
    CSkinButtonCtrl blind;
    ASSERT_EQ(blind.CreateFromElement(second.get()), 1);
    EXPECT_EQ(blind.GetState(), CSkinButtonCtrl::kNormal);
    second->m_disabledFirst = 1;
    second->m_disabledLast = 3;
    CSkinButtonCtrl disabled;
    ASSERT_EQ(disabled.CreateFromElement(second.get()), 1);
    EXPECT_EQ(disabled.GetState(), CSkinButtonCtrl::kDisabled);
    EXPECT_TRUE(disabled.IsPlaying());
    EXPECT_EQ(disabled.GetCurrentFrame(), 1u);
    blind.Destroy();
    disabled.Destroy();
}

TEST_F(ButtonCtrlTest, CheckBoxTogglesOnClickAndDrawsItsCell)
{
    auto element = CheckElement<CSkinCheckElement>(kSkinTypeCheck);
    auto* check = Place<CSkinCheckCtrl>(element.get(), 20);
    EXPECT_EQ(check->GetVisualState(), CSkinCheckBase::kVisualNormal);

    Click(25, 55);
    EXPECT_EQ(check->GetCheck(), 1);
    EXPECT_EQ(check->GetVisualState(), CSkinCheckBase::kVisualCheckedHover);
    Click(25, 55);
    EXPECT_EQ(check->GetCheck(), 0);
    EXPECT_EQ(Take(), (Log { "notify 12 1", "notify 12 0" }));
    check->SetCheck(SkinCheck::Checked, SkinRepaint::Now);
    EXPECT_EQ(check->GetVisualState(), CSkinCheckBase::kVisualCheckedHover);
    EXPECT_EQ(Take(), Log {});
    check->OnMouseLeave();
    EXPECT_EQ(check->GetVisualState(), CSkinCheckBase::kVisualChecked);

    // Visual state 5: the cell from x 40, one pixel down, not scaled.
    check->SetVisualState(CSkinCheckBase::kVisualHover, SkinRepaint::Later);
    os::Bitmap target(100, 80);
    os::Graphics graphics(target);
    const CSkinRect all { 0, 0, 100, 80 };
    check->Draw(graphics, all, all, all);
    EXPECT_EQ(target.PixelAt(25, 50), 0u);
    EXPECT_EQ(target.ColorAt(20, 51), CellPixel(40, 0));
    EXPECT_EQ(target.ColorAt(29, 60), CellPixel(40, 0));
    EXPECT_EQ(target.PixelAt(30, 55), 0u);

    // Disabled by its template: cell 7, and the mouse does nothing.
    auto off = CheckElement<CSkinCheckElement>(kSkinTypeCheck);
    off->m_disabled = 1;
    off->m_initialState = 1;
    auto* fixed = Place<CSkinCheckCtrl>(off.get(), 120);
    EXPECT_EQ(fixed->GetVisualState(), CSkinCheckBase::kVisualDisabled);
    Click(125, 55);
    EXPECT_EQ(fixed->GetVisualState(), CSkinCheckBase::kVisualDisabled);
    EXPECT_EQ(fixed->GetCheck(), 1);
    EXPECT_EQ(Take(), Log {});

    // A picture file that is not in the package: not built.
    off->m_sharedImage.clear();
    off->m_imageFile = u"none.png";
    CSkinCheckCtrl broken;
    EXPECT_EQ(broken.LoadProperties(off.get()), 0);
}

TEST_F(ButtonCtrlTest, RadioGroupKeepsOneChecked)
{
    group = CSkinCtrl::CreateAt(*pane, std::make_unique<CSkinRadioGroupCtrl>(), 0, 40, 200, 40);
    group->SetFlag(kSkinVisible, SkinFlagState::Set);
    auto first = CheckElement<CSkinRadioElement>(kSkinTypeRadio, 7);
    auto second = CheckElement<CSkinRadioElement>(kSkinTypeRadio, 9);
    auto* one = Place<CSkinRadioCtrl>(first.get(), 20);
    auto* two = Place<CSkinRadioCtrl>(second.get(), 100);
    EXPECT_EQ(group->GetSelectedKey(), 0);

    Click(25, 55);
    EXPECT_EQ(group->GetSelected(), one);
    Click(25, 55); // already checked: nothing
    EXPECT_EQ(Take(), (Log { "notify 12 1" }));
    Click(105, 55);
    EXPECT_EQ(one->GetCheck(), 0);
    EXPECT_EQ(two->GetCheck(), 1);
    EXPECT_EQ(group->GetSelectedKey(), 9);
    EXPECT_EQ(Take(), (Log { "notify 12 1" }));

    group->SelectByKey(9);
    EXPECT_EQ(group->GetSelected(), two);
    EXPECT_EQ(two->GetCheck(), 1);
    group->SelectByKey(7);
    EXPECT_EQ(group->GetSelected(), one);
    EXPECT_EQ(two->GetCheck(), 0);
    group->SelectByKey(42);
    EXPECT_EQ(group->GetSelected(), one);

    // A view that removes the selected radio leaves the group with none, not a dangling one.
    one->Destroy();
    EXPECT_EQ(group->GetSelected(), nullptr);
    EXPECT_EQ(group->GetSelectedKey(), 0);
    group->SelectByKey(9);
    EXPECT_EQ(group->GetSelected(), two);
}

} // namespace
