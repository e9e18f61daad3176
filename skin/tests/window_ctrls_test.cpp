// The control bar, the member panel, the sprite icon and the tooltip bubble's panes.
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/messages.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/control_bar.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/member_panel.h"
#include "skin/controls/sprite_icon.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parent that notes each notification with its sender's name.
class Listener : public CSkinCtrl {
public:
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t) override
    {
        heard.push_back(std::to_string(code) + " "
            + (sender ? std::string(sender->GetName().begin(), sender->GetName().end()) : ""));
    }
    std::vector<std::string> heard;
};

std::unique_ptr<CSkinElement> Child(std::unique_ptr<CSkinElement> element, const char16_t* name, int32_t x, int32_t y,
    int32_t width, int32_t height, uint32_t flags)
{
    const auto relative = [](int32_t value) {
        const std::string text = "relative:" + std::to_string(value);
        return std::u16string(text.begin(), text.end());
    };
    element->m_name = name;
    element->m_leftAnchor = relative(x);
    element->m_topAnchor = relative(y);
    element->m_width = width;
    element->m_height = height;
    element->m_flags = flags;
    return element;
}

// A control bar of 200 x 40: buttons of 20 x 20 at x 10 (left), 40 (right), 70
// (configuration) and 100 (friend list), y 10, letting the mouse through to the bar.
class ControlBarTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        LoadPackage({ { u"button.png", 80, 20, [](int, int) { return 0xFF808080; } },
            { u"clicked.png", 400, 20, [](int, int) { return 0xFF404040; } } });
        element.m_typeId = kSkinTypeControlBar;
        element.m_name = u"control_panel";
        element.m_width = 200;
        element.m_height = 40;
        element.m_flags = kSkinVisible;
        element.AddChild(Child(std::make_unique<CSkinImageElement>(), u"img_controlbg_over", 0, 0, 200, 40, 0x40));
        auto clicked = Child(std::make_unique<CSkinAniImageElement>(), u"img_controlbg_clicked", 10, 10, 100, 20, 0x40);
        static_cast<CSkinAniImageElement&>(*clicked).m_imageFile = u"clicked.png";
        static_cast<CSkinAniImageElement&>(*clicked).m_frameDurations.assign(4, 0);
        element.AddChild(std::move(clicked));
        const std::pair<const char16_t*, int32_t> buttons[]
            = { { u"btn_left", 10 }, { u"btn_right", 40 }, { u"btn_config", 70 }, { u"btn_UserList", 100 } };
        for (auto [name, x] : buttons) {
            auto button = Child(std::make_unique<CSkinButtonElement>(), name, x, 10, 20, 20, 0x43);
            button->m_imageFile = u"button.png";
            button->m_tooltip = std::u16string(name) + u" tip";
            element.AddChild(std::move(button));
        }
        listener = CSkinCtrl::CreateAt(view.Host(), std::make_unique<Listener>(), 0, 0, 300, 100);
        listener->SetFlag(kSkinVisible, SkinFlagState::Set);
        bar = CSkinCtrl::CreateFromElement(*listener, std::make_unique<CSkinControlBarCtrl>(), &element);
        ASSERT_NE(bar, nullptr);
    }

    void Mouse(uint32_t message, int32_t x, int32_t y)
    {
        view.Host().OnMouseMessage(
            message, message == os::kMsgLButtonDown ? os::kMouseLButton : 0, os::PackPoint(x, y));
    }
    CSkinButtonCtrl* Button(CSkinControlBarCtrl::Button which) const { return bar->GetButton(which); }
    CSkinAniImageCtrl* Clicked() const { return bar->FindChild<CSkinAniImageCtrl>(u"img_controlbg_clicked"); }
    bool ButtonsShown() const { return Button(CSkinControlBarCtrl::kLeft)->GetFlags() & kSkinVisible; }

    skintest::Screen screen;
    CSkinAlphaView view;
    skintest::ViewWindow window { view, { 100, 100, 400, 200 }, true };
    CSkinElement element;
    Listener* listener { nullptr };
    CSkinControlBarCtrl* bar { nullptr };
};

TEST_F(ControlBarTest, HoverFollowsThePointerAndAnyEmptyPartOfTheBarIsTheFriendList)
{
    Mouse(os::kMsgMouseMove, 15, 15);
    EXPECT_TRUE(bar->FindChild(u"img_controlbg_over")->GetFlags() & kSkinVisible);
    EXPECT_EQ(bar->GetHoveredButton(), Button(CSkinControlBarCtrl::kLeft));
    EXPECT_EQ(Button(CSkinControlBarCtrl::kLeft)->GetState(), CSkinButtonCtrl::kHover);
    EXPECT_EQ(bar->GetTooltipText(), u"btn_left tip");
    Mouse(os::kMsgMouseMove, 45, 15);
    EXPECT_EQ(bar->GetHoveredButton(), Button(CSkinControlBarCtrl::kRight));
    EXPECT_EQ(Button(CSkinControlBarCtrl::kLeft)->GetState(), CSkinButtonCtrl::kNormal);
    EXPECT_EQ(bar->GetTooltipText(), u"btn_right tip");
    Mouse(os::kMsgMouseMove, 180, 35); // nothing there
    EXPECT_EQ(bar->GetHoveredButton(), Button(CSkinControlBarCtrl::kUserList));
    EXPECT_EQ(Button(CSkinControlBarCtrl::kUserList)->GetState(), CSkinButtonCtrl::kHover);
    Mouse(os::kMsgMouseLeave, 0, 0);
    EXPECT_FALSE(bar->FindChild(u"img_controlbg_over")->GetFlags() & kSkinVisible);
    EXPECT_EQ(Button(CSkinControlBarCtrl::kUserList)->GetState(), CSkinButtonCtrl::kNormal);
}

// A press shows the pressed picture for its button; the release clicks whichever button
// the pointer is over then, once.
TEST_F(ControlBarTest, TheReleaseClicksTheButtonUnderThePointerOnce)
{
    struct Case {
        os::Point press;
        os::Point release;
        uint32_t pressedFrame; // of the pressed picture while over the release point
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        { { 75, 15 }, { 15, 15 }, 0, { "1 btn_left" } }, // configuration, then left
        { { 150, 35 }, { 45, 15 }, 1, { "1 btn_right" } }, // outside every button, then right
        { { 15, 15 }, { 15, 15 }, 0, { "1 btn_left" } },
    };
    for (const Case& c : cases) {
        listener->heard.clear();
        Mouse(os::kMsgMouseMove, c.press.x, c.press.y);
        Mouse(os::kMsgLButtonDown, c.press.x, c.press.y);
        EXPECT_TRUE(bar->IsPressing());
        Mouse(os::kMsgMouseMove, c.release.x, c.release.y);
        EXPECT_FALSE(ButtonsShown());
        EXPECT_TRUE(Clicked()->GetFlags() & kSkinVisible);
        EXPECT_EQ(Clicked()->GetCurrentFrame(), c.pressedFrame);
        Mouse(os::kMsgLButtonUp, c.release.x, c.release.y);
        EXPECT_FALSE(bar->IsPressing());
        EXPECT_TRUE(ButtonsShown());
        EXPECT_FALSE(Clicked()->GetFlags() & kSkinVisible);
        EXPECT_EQ(listener->heard, c.heard);
    }
    // Pressed, then moved off the bar: the buttons come back and the release clicks nothing.
    listener->heard.clear();
    Mouse(os::kMsgMouseMove, 75, 15);
    Mouse(os::kMsgLButtonDown, 75, 15);
    Mouse(os::kMsgMouseMove, 250, 80);
    EXPECT_TRUE(ButtonsShown());
    Mouse(os::kMsgLButtonUp, 250, 80);
    EXPECT_TRUE(listener->heard.empty());
}

// A member panel of 200 x 44 with its text and the two scroll buttons.
TEST(SkinMemberPanel, ScrollsTenPixelsAClickUntilTheLastThirtyPixelsOfTheText)
{
    skintest::Screen screen;
    CSkinAlphaView view;
    skintest::ViewWindow window(view, { 100, 100, 300, 144 }, true);
    CSkinMemberPanelElement element;
    element.m_name = u"member_panel";
    element.m_flags = kSkinVisible | kSkinClipOwnRegion;
    auto text = Child(std::make_unique<CSkinTextElement>(), u"txt_members", 10, 4, 160, 20, 0x43);
    static_cast<CSkinTextElement&>(*text).m_fontFace = u"돋움";
    element.AddChild(std::move(text));
    element.AddChild(Child(std::make_unique<CSkinButtonElement>(), u"btn_up", 176, 4, 16, 16, 0x3));
    element.AddChild(Child(std::make_unique<CSkinButtonElement>(), u"btn_down", 176, 24, 16, 16, 0x3));
    auto* panel = CSkinCtrl::CreateFromElement(view.Host(), std::make_unique<CSkinMemberPanelCtrl>(), &element);
    ASSERT_NE(panel, nullptr);
    CSkinTextCtrl* members = panel->GetTextCtrl();
    ASSERT_NE(members, nullptr);

    panel->SetText(u"별빛여우 | 새벽바람 | 달빛고양이 | 푸른하늘 | 은하수 | 바람의노래 | 구름빵 | 초록별 | 모래시계 | "
                   u"봄날 | 가을비 | 첫눈 | 노을 | 파도소리 | 한여름밤 | 작은별 | 고래 | 민들레 | 솜사탕 | 해바라기");
    int32_t width = 0;
    int32_t height = 0;
    members->MeasureText(width, height, 160);
    const int32_t last = height + 5 - 30;
    ASSERT_GT(last, 20);
    ASSERT_LT(last, 100);
    CSkinCtrl* down = panel->FindChild(u"btn_down");
    CSkinCtrl* up = panel->FindChild(u"btn_up");
    for (int click = 1; click <= 10; ++click) {
        panel->OnNotify(kSkinNotifyClicked, down, 0);
        EXPECT_EQ(panel->GetScrollOffset(), std::min(10 * click, last)) << click;
    }
    EXPECT_EQ(members->GetRect().y, panel->GetRect().y + 4 - last);
    EXPECT_EQ(members->GetRect().height, height + 5 + 1);
    panel->OnNotify(kSkinNotifyClicked, up, 0);
    EXPECT_EQ(panel->GetScrollOffset(), last - 10);
    for (int click = 0; click < 10; ++click)
        panel->OnNotify(kSkinNotifyClicked, up, 0);
    EXPECT_EQ(panel->GetScrollOffset(), 0);
    // A short text does not scroll at all.
    panel->SetText(u"별빛여우");
    panel->OnNotify(kSkinNotifyClicked, down, 0);
    EXPECT_EQ(panel->GetScrollOffset(), 0);

    os::Region region;
    panel->GetClipRegion(region);
    EXPECT_EQ(region.Bounds(), os::RectF(10, 4, 200 - 16, 44 - 8));
}

// Cell n of the sheet is one colour of its own: red 10 n, blue 255 - 10 n.
os::Argb CellColour(uint32_t cell)
{
    return os::MakeArgb(255, static_cast<uint8_t>(10 * cell), 40, static_cast<uint8_t>(255 - 10 * cell));
}

const os::Image* TestSheet(uint32_t gameCode)
{
    static const std::unique_ptr<os::Image> sheet = [] {
        os::Bitmap bitmap(210, 63);
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 210; ++x)
                bitmap.Row(y)[x] = os::Premultiply(CellColour(static_cast<uint32_t>(y / 21 * 10 + x / 21)));
        bitmap.MarkDirty();
        return os::Image::FromBitmap(std::move(bitmap));
    }();
    return gameCode == 0x20 ? sheet.get() : nullptr;
}

TEST(SkinSpriteIcon, DrawsItsCellInColourOrGrey)
{
    const SkinIconSheetLookup previous = SetSkinIconSheetLookup(&TestSheet);
    CSkinSpriteIconCtrl icon;
    ASSERT_TRUE(icon.CreateAt(0, 0, 21, 21));
    const auto draw = [&] {
        os::Bitmap bitmap(21, 21);
        os::Graphics graphics(bitmap);
        icon.Paint(graphics, { 0, 0, 21, 21 }, { 0, 0, 21, 21 }, { 0, 0, 21, 21 });
        return bitmap.ColorAt(10, 10);
    };
    icon.SetFlag(kSkinVisible, SkinFlagState::Set);
    icon.SetCell(0x20, 23); // source (63, 42)
    EXPECT_EQ(draw(), CellColour(23));
    icon.SetGrey(SkinTint::Grey);
    const os::Argb grey = draw();
    EXPECT_EQ(os::RedOf(grey), os::GreenOf(grey));
    EXPECT_EQ(os::GreenOf(grey), os::BlueOf(grey));
    icon.SetGrey(SkinTint::Natural);
    EXPECT_EQ(draw(), CellColour(23));
    icon.SetCell(0x21, 23); // a game without a sheet
    EXPECT_EQ(os::AlphaOf(draw()), 0);
    SetSkinIconSheetLookup(previous);
}

// The bubble's two panes as the program's templates lay them out: the help text over a
// background 30 pixels high, the user information alone.
class BubbleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSkinElement* help = root.AddChild(CreateSkinElement(kSkinTypeCtrl));
        help->m_name = u"bubble_pane";
        help->AddChild(Child(std::make_unique<CSkinImageElement>(), u"img_bubble_bg", 0, 0, -1, 30, 0x43));
        auto helpText = Child(std::make_unique<CSkinTextElement>(), u"txt_helpstring", 10, 4, -1, 22, 0x43);
        static_cast<CSkinTextElement&>(*helpText).m_formatFlags = os::StringFormatFlagsNoWrap;
        help->AddChild(std::move(helpText));
        CSkinElement* info = root.AddChild(CreateSkinElement(kSkinTypeCtrl));
        info->m_name = u"bubbleinfo_pane";
        info->AddChild(Child(std::make_unique<CSkinTextElement>(), u"txt_userinfo", 15, 10, -1, -1, 0x43));
        s_root = &root;
        SetSkinTemplateFinder([](std::u16string_view name) { return s_root->FindByName(name); });
        bubbleFrame = os::CreateWindow(frameHandler, { .rect = { 0, 0, 10, 10 }, .layered = true });
        ASSERT_TRUE(os::CreateWindow(bubble, { .parent = bubbleFrame, .rect = { 0, 0, 10, 10 }, .visible = true }));
    }
    void TearDown() override
    {
        os::DestroyWindow(bubbleFrame);
        SetSkinTemplateFinder(nullptr);
    }

    int32_t Measured(CSkinCtrl* pane, const char16_t* name, int32_t& height)
    {
        int32_t width = 0;
        pane->FindChild<CSkinTextCtrl>(name)->MeasureText(width, height, 0);
        return width;
    }

    static inline CSkinElement* s_root = nullptr;
    CSkinElement root;
    skintest::Screen screen;
    CSkinBubbleView bubble;
    skintest::FrameHandler frameHandler;
    os::WindowId bubbleFrame { 0 };
};

TEST_F(BubbleTest, EachPaneSizesTheWindowToItsText)
{
    ASSERT_TRUE(bubble.ShowText(u"친구에게 쪽지 보내기", 300, 200, 0, false));
    int32_t height = 0;
    int32_t width = Measured(bubble.GetBubblePane(), u"txt_helpstring", height);
    EXPECT_EQ(os::GetWindowRect(bubbleFrame), (os::Rect { 300, 200, 300 + width + 20, 230 }));
    EXPECT_TRUE(bubble.GetBubblePane()->GetFlags() & kSkinVisible);
    EXPECT_FALSE(bubble.GetBubbleInfoPane()->GetFlags() & kSkinVisible);
    EXPECT_TRUE(os::IsWindowVisible(bubbleFrame));

    // The information pane: at least 128 x 61, else the text and 30 by 20.
    const char16_t* texts[] = { u"~별빛여우",
        u"~별빛여우 (starfox) · 레벨 37 · 길드 새벽바람\n상태: 게임 중\n최근: "
        u"오늘 밤 열 시에 같이 해요\n친구 37명" };
    for (const char16_t* text : texts) {
        ASSERT_TRUE(bubble.ShowText(text, 300, 200, 0, false));
        EXPECT_EQ(bubble.GetBubbleInfoPane()->GetTooltipText(), std::u16string(text + 1));
        width = Measured(bubble.GetBubbleInfoPane(), u"txt_userinfo", height);
        const os::Rect shown = os::GetWindowRect(bubbleFrame);
        EXPECT_EQ(shown.Width(), width >= 98 ? width + 30 : 128) << width;
        EXPECT_EQ(shown.Height(), height > 40 ? height + 20 : 61) << height;
        EXPECT_FALSE(bubble.GetBubblePane()->GetFlags() & kSkinVisible);
    }
}

// The bubble stays above the window it explains, even when that window comes forward,
// and whichever thread asks, the panes change on the bubble's own thread.
TEST_F(BubbleTest, StaysAboveItsWindowAndIsShownForAnyThread)
{
    skintest::FrameHandler chatHandler;
    os::WindowId chat = 0;
    os::WindowId other = 0;
    uitest::UiThread chatThread([&] {
        chat = os::CreateWindow(chatHandler, { .rect = { 100, 100, 400, 400 }, .visible = true });
        other = os::CreateWindow(chatHandler, { .rect = { 150, 150, 450, 450 }, .visible = true });
    });
    int shown = 0;
    os::RunOnOwnerThread(chat, [&] { shown = bubble.ShowText(u"대화 상대 초대", 200, 200, chat, false); });
    ASSERT_EQ(shown, 1);
    const auto above = [&] {
        const std::vector<os::WindowId> order = os::TopLevelWindowsInZOrder();
        const auto bubbleAt = std::find(order.begin(), order.end(), bubbleFrame);
        return bubbleAt != order.end() && bubbleAt + 1 != order.end() && *(bubbleAt + 1) == chat;
    };
    EXPECT_TRUE(above());
    os::SetForegroundWindow(other);
    os::SetForegroundWindow(chat);
    ASSERT_TRUE(screen.display.Settle());
    EXPECT_TRUE(above());
    EXPECT_NE(os::GetForegroundWindow(), bubbleFrame); // never activated

    // Over a topmost window it is topmost too.
    os::SetZBand(chat, os::ZBand::Topmost);
    os::RunOnOwnerThread(chat, [&] { shown = bubble.ShowText(u"닫기", 200, 200, chat, false); });
    EXPECT_EQ(os::GetZBand(bubbleFrame), os::ZBand::Topmost);
    EXPECT_TRUE(above());
    os::RunOnOwnerThread(chat, [&] {
        os::DestroyWindow(other);
        os::DestroyWindow(chat);
    });
}

} // namespace
