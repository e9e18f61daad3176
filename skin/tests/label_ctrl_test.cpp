#include "skin/controls/label_ctrl.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/window.h"
#include "skin/elements/element_types.h"
#include "skin/host_ctrl.h"
#include "skin/tests/skin_window_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr os::Argb kWhite = 0xFFFFFFFF;

std::unique_ptr<CSkinTextElement> TextElement(uint32_t type = kSkinTypeText)
{
    auto element = std::make_unique<CSkinTextElement>();
    element->m_typeId = type;
    element->m_name = u"txt_name";
    element->m_flags = kSkinVisible;
    element->m_text = u"WWWW WWWW";
    element->m_fontFace = u"Sans";
    element->m_fontSize = 14;
    element->m_textColor = 0xFF000000;
    return element;
}

bool SameBitmaps(const os::Bitmap& a, const os::Bitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height()
        && std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// The control painted alone on white.
os::Bitmap Render(CSkinCtrl& control, int width = 120, int height = 40)
{
    os::Bitmap bitmap(width, height);
    os::Graphics graphics(bitmap);
    graphics.Clear(kWhite);
    const CSkinRect all { 0, 0, width, height };
    control.Draw(graphics, all, all, all);
    return bitmap;
}

// What the text looks like laid out in `layout` with the given brush, drawn by hand.
os::Bitmap Expected(const CSkinTextCtrl& control, const os::RectF& layout, os::Argb color, os::Argb back = kWhite,
    int width = 120, int height = 40)
{
    os::Bitmap bitmap(width, height);
    os::Graphics graphics(bitmap);
    graphics.Clear(back);
    std::u16string text;
    control.GetText(text);
    graphics.DrawString(text, control.GetFont(), layout, control.GetStringFormat(), os::Brush(color));
    return bitmap;
}

TEST(SkinTextCtrl, LoadsEveryFieldOfItsElementAndRefusesOtherTypes)
{
    auto element = TextElement();
    element->m_fontFace = std::u16string(300, u'F');
    element->m_fontStyle = os::FontStyleBold;
    element->m_formatFlags = os::StringFormatFlagsNoWrap;
    element->m_alignment = 1;
    element->m_lineAlignment = 2;
    element->m_trimming = 3;
    element->m_backgroundColor = 0xFF102030;

    CSkinTextCtrl text;
    ASSERT_EQ(text.LoadProperties(element.get()), 1);
    EXPECT_EQ(text.GetName(), u"txt_name");
    std::u16string content;
    text.GetText(content);
    EXPECT_EQ(content, u"WWWW WWWW");
    EXPECT_EQ(text.GetFont().Face(), std::u16string(255, u'F'));
    EXPECT_EQ(text.GetFont().Size(), 14.0f);
    EXPECT_EQ(text.GetFont().Unit(), os::FontUnit::Pixel);
    EXPECT_EQ(text.GetFont().Style(), os::FontStyleBold);
    EXPECT_EQ(text.GetStringFormat().flags, uint32_t(os::StringFormatFlagsNoWrap));
    EXPECT_EQ(text.GetStringFormat().alignment, os::StringAlignment::Center);
    EXPECT_EQ(text.GetStringFormat().lineAlignment, os::StringAlignment::Far);
    EXPECT_EQ(text.GetStringFormat().trimming, os::StringTrimming::EllipsisCharacter);
    EXPECT_EQ(text.GetBackColor(), 0xFF102030u);

    // Each control takes only its own type id; the link reads the text's fields.
    CSkinLinkCtrl link;
    EXPECT_EQ(link.LoadProperties(element.get()), 0);
    element->m_typeId = kSkinTypeLink;
    EXPECT_EQ(CSkinTextCtrl().LoadProperties(element.get()), 0);
    EXPECT_EQ(link.LoadProperties(element.get()), 1);
    link.GetText(content);
    EXPECT_EQ(content, u"WWWW WWWW");
    EXPECT_EQ(CSkinTextCtrl().LoadProperties(nullptr), 0);
}

TEST(SkinTextCtrl, TemplatesBuildTextsAndLinksThroughTheRegistry)
{
    CSkinCtrl root;
    root.CreateAt(0, 0, 100, 100);
    auto text = TextElement();
    auto link = std::make_unique<CSkinLinkElement>();
    EXPECT_NE(dynamic_cast<CSkinTextCtrl*>(CSkinCtrl::Attach(text->CreateControl(), root, text.get())), nullptr);
    CSkinCtrl* built = CSkinCtrl::Attach(link->CreateControl(), root, link.get());
    EXPECT_NE(dynamic_cast<CSkinLinkCtrl*>(built), nullptr);
    EXPECT_EQ(root.Children().size(), 2u);
    root.Destroy();
}

TEST(SkinTextCtrl, DrawsTheBackgroundAndTheTextInsideTheInsets)
{
    CSkinTextCtrl text;
    ASSERT_EQ(text.LoadProperties(TextElement().get()), 1);
    text.CreateAt(10, 5, 100, 20);
    text.SetInset(2, 3);

    // No background by default (alpha 0): the text alone, in (x + 2, y + 3, 96, 14).
    const os::Bitmap plain = Render(text);
    EXPECT_TRUE(SameBitmaps(plain, Expected(text, { 12, 8, 96, 14 }, 0xFF000000)));
    EXPECT_FALSE(SameBitmaps(plain, Expected(text, { 10, 5, 100, 20 }, 0xFF000000)));

    text.SetBackColor(0xFF00FF00);
    text.SetBrush(os::Brush(0xFFFF0000));
    const os::Bitmap filled = Render(text);
    EXPECT_EQ(filled.ColorAt(10, 5), 0xFF00FF00u);
    EXPECT_EQ(filled.ColorAt(109, 24), 0xFF00FF00u);
    EXPECT_EQ(filled.ColorAt(110, 25), kWhite);
    EXPECT_EQ(filled.ColorAt(9, 4), kWhite);
    // Nothing of the text in the top inset rows.
    for (int x = 10; x < 110; ++x)
        ASSERT_EQ(filled.ColorAt(x, 7), 0xFF00FF00u) << x;

    // A null text draws only the background.
    text.SetText(nullptr, SkinRepaint::Later);
    std::u16string content { u"x" };
    text.GetText(content);
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(Render(text).ColorAt(60, 15), 0xFF00FF00u);
    text.Destroy();
}

TEST(SkinTextCtrl, MeasuresWithinTheGivenWidthOrAThousandPixels)
{
    CSkinTextCtrl text;
    ASSERT_EQ(text.LoadProperties(TextElement().get()), 1);
    text.SetText(u"aaaa bbbb cccc dddd eeee ffff", SkinRepaint::Later);
    int32_t wide = 0, wideHeight = 0, unlimited = 0, unlimitedHeight = 0;
    text.MeasureText(wide, wideHeight, 1000);
    text.MeasureText(unlimited, unlimitedHeight, 0);
    EXPECT_EQ(unlimited, wide);
    EXPECT_EQ(unlimitedHeight, wideHeight);
    EXPECT_GT(wide, 50);

    int32_t narrow = 0, narrowHeight = 0;
    text.MeasureText(narrow, narrowHeight, 50);
    EXPECT_LE(narrow, 50);
    EXPECT_GE(narrowHeight, 2 * wideHeight);

    // A format that does not wrap keeps one line.
    os::StringFormat noWrap = text.GetStringFormat();
    noWrap.flags |= os::StringFormatFlagsNoWrap;
    text.SetStringFormat(noWrap);
    text.MeasureText(narrow, narrowHeight, 50);
    EXPECT_EQ(narrowHeight, wideHeight);
}

// A link under a parent that records what climbs to it, inside a host for the mouse.
struct LinkFixture {
    LinkFixture()
    {
        host.CreateAt(0, 0, 200, 100);
        auto swatch = std::make_unique<skintest::Swatch>(&log, "parent", 0);
        swatch->SetFlag(kSkinVisible, SkinFlagState::Set);
        parent = CSkinCtrl::CreateAt(host, std::move(swatch), 0, 0, 200, 100);
        auto element = TextElement(kSkinTypeLink);
        auto made = std::make_unique<CSkinLinkCtrl>();
        made->LoadProperties(element.get());
        link = CSkinCtrl::CreateAt(*parent, std::move(made), 10, 10, 100, 20);
    }
    ~LinkFixture() { host.Destroy(); }
    void Mouse(uint32_t message, int x, int y, os::WParam keys = 0)
    {
        host.OnMouseMessage(message, keys, os::PackPoint(x, y));
    }

    Log log;
    CSkinHostCtrl host;
    skintest::Swatch* parent { nullptr };
    CSkinLinkCtrl* link { nullptr };
};

TEST(SkinLinkCtrl, AClickInsideNotifiesOnceAndLeavingWhilePressedCancelsIt)
{
    LinkFixture f;
    f.Mouse(os::kMsgMouseMove, 20, 20);
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kHover);
    f.Mouse(os::kMsgLButtonDown, 20, 20, os::kMouseLButton);
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kPressed);
    f.Mouse(os::kMsgLButtonUp, 20, 20);
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kHover);
    EXPECT_EQ(f.log, (Log { "parent notify 1 0" }));

    f.log.clear();
    f.Mouse(os::kMsgLButtonDown, 20, 20, os::kMouseLButton);
    f.link->OnMouseLeave(); // the pointer left the link while held
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kNormal);
    f.link->OnMouseLButtonUp(0, 150, 50);
    EXPECT_TRUE(f.log.empty());
}

TEST(SkinLinkCtrl, ADisabledLinkIgnoresTheMouseUntilEnabledAgain)
{
    LinkFixture f;
    f.link->SetState(CSkinLinkCtrl::kDisabled);
    f.Mouse(os::kMsgMouseMove, 20, 20);
    f.Mouse(os::kMsgLButtonDown, 20, 20, os::kMouseLButton);
    f.Mouse(os::kMsgLButtonUp, 20, 20);
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kDisabled);
    EXPECT_TRUE(f.log.empty());

    f.link->SetState(1);
    EXPECT_EQ(f.link->GetState(), CSkinLinkCtrl::kNormal);
    f.link->OnMouseLButtonDown(0, 5, 5);
    f.link->OnMouseLButtonUp(0, 5, 5);
    EXPECT_EQ(f.log, (Log { "parent notify 1 0" }));
}

TEST(SkinLinkCtrl, DrawsEachStateInItsColourPlaceAndUnderline)
{
    CSkinLinkCtrl link;
    ASSERT_EQ(link.LoadProperties(TextElement(kSkinTypeLink).get()), 1);
    link.CreateAt(10, 5, 100, 20);
    link.SetBrush(os::Brush(0xFF0000FF));
    const os::RectF layout { 10, 5, 100, 20 };

    // Normal: the control's brush; disabled: the disabled colour.
    EXPECT_TRUE(SameBitmaps(Render(link), Expected(link, layout, 0xFF0000FF)));
    link.SetDisabledColor(0x12, 0x34, 0x56);
    EXPECT_EQ(link.GetDisabledColor(), 0xFF123456u);
    link.SetState(CSkinLinkCtrl::kDisabled);
    EXPECT_TRUE(SameBitmaps(Render(link), Expected(link, layout, 0xFF123456)));
    link.SetState(CSkinLinkCtrl::kNormal);

    // Hover: underlined along the bottom of the text's box.
    std::u16string text;
    link.GetText(text);
    const os::RectF box
        = os::TextLayout(text, link.GetFont(), link.GetStringFormat(), layout).RangeBounds(0, text.size());
    ASSERT_FALSE(box.IsEmpty());
    const int underlineY = static_cast<int>(box.Bottom());
    link.OnMouseEnter();
    const os::Bitmap hover = Render(link);
    EXPECT_EQ(hover.ColorAt(static_cast<int>(box.x) + 1, underlineY), 0xFF0000FFu);
    EXPECT_EQ(hover.ColorAt(static_cast<int>(box.Right()) - 1, underlineY), 0xFF0000FFu);
    EXPECT_EQ(Render(link, 120, 40).ColorAt(static_cast<int>(box.Right()) + 2, underlineY), kWhite);
    EXPECT_EQ(Expected(link, layout, 0xFF0000FF).ColorAt(static_cast<int>(box.x) + 1, underlineY), kWhite);

    // Pressed: the text one pixel right and down, the underline where it was.
    link.OnMouseLButtonDown(0, 1, 1);
    os::Bitmap pressed = Expected(link, { 11, 6, 99, 19 }, 0xFF0000FF);
    {
        os::Graphics graphics(pressed);
        graphics.DrawLine(os::Pen { os::Brush(0xFF0000FF), 1 }, { box.x, box.Bottom() }, { box.Right(), box.Bottom() });
    }
    EXPECT_TRUE(SameBitmaps(Render(link), pressed));
    link.Destroy();
}

} // namespace
