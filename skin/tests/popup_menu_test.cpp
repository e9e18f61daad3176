#include "os/base/process.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "skin/popup_menu_view.h"
#include "skin/tests/skin_picture_fixture.h"
#include "skin/tests/skin_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

constexpr os::Argb kMenuColor = 0xFF27313B;

// Menu ids the owner below knows.
constexpr uint32_t kMainMenu = 1;
constexpr uint32_t kTrayMenu = 2;
constexpr uint32_t kSizeMenu = 7;
constexpr uint32_t kListMenu = 9;
constexpr uint32_t kSendMenu = 150;

// The control whose menus the tests open: it fills them as the program's owners do and
// notes each fill (the id, the rows already there, the thread it ran on).
class MenuOwner : public CSkinCtrl {
public:
    struct Fill {
        uint32_t id;
        size_t rowsBefore;
        uint32_t thread;
    };

    void OnMenuPopup(uint32_t id, CSkinPopupMenu* menu) override
    {
        {
            std::lock_guard lock(m_lock);
            m_fills.push_back({ id, menu->Items().size(), os::CurrentThreadId() });
        }
        const auto add = [&](int32_t kind, uint32_t command, const char16_t* text) {
            auto item = std::make_unique<CSkinMenuItemCtrl>();
            item->SetItem(kind, command, text, nullptr);
            return menu->AddItem(std::move(item), SkinRelayout::Later);
        };
        switch (id) {
        case kMainMenu: {
            const uint8_t data[] = { 7, 8 };
            add(CSkinMenuItemCtrl::kCommand, 201, u"열기")->SetData(data, 2);
            add(CSkinMenuItemCtrl::kSeparator, 0, nullptr);
            add(CSkinMenuItemCtrl::kCommand, 202, u"삭제")->SetDisabled(CSkinMenuItemCtrl::Availability::Disabled);
            add(CSkinMenuItemCtrl::kSubmenu, kSendMenu, u"보내기");
            add(CSkinMenuItemCtrl::kCommand, 203, u"닫기");
            break;
        }
        case kSendMenu:
            add(CSkinMenuItemCtrl::kCommand, 301, u"쪽지 보내기");
            add(CSkinMenuItemCtrl::kCommand, 302, u"파일 보내기");
            break;
        case kTrayMenu: add(CSkinMenuItemCtrl::kCommand, 401, u"종료"); break;
        case kSizeMenu:
            add(CSkinMenuItemCtrl::kCommand, 501, u"가");
            add(CSkinMenuItemCtrl::kCommand, 502, u"가나다라마바사");
            add(CSkinMenuItemCtrl::kSeparator, 0, nullptr);
            break;
        case kListMenu:
            for (int32_t row = 0; row < 3; ++row) {
                auto item = std::make_unique<CSkinMenuItemCtrl>();
                const char16_t* names[] = { u"온라인", u"자리 비움", u"다른 용무 중" };
                item->SetDropDownItem(CSkinMenuItemCtrl::kCommand, &result, row, names[row], nullptr);
                menu->AddItem(std::move(item), SkinRelayout::Later);
            }
            break;
        default: break;
        }
    }

    std::vector<Fill> Fills()
    {
        std::lock_guard lock(m_lock);
        return m_fills;
    }

    CSkinDropDownResult result;

private:
    std::mutex m_lock;
    std::vector<Fill> m_fills;
};

// What the shell does to show a root menu: the view fills it for the owner, and the
// window comes forward at the point.
void Popup(CSkinPopupMenuFrame& frame, uint32_t id, CSkinCtrl* owner, os::Point at)
{
    CSkinPopupMenuView& view = frame.GetView();
    view.SetOwner(owner);
    view.SetParentMenu(nullptr);
    view.ShowMenu(id);
    const os::WindowId window = frame.GetHandle();
    const os::Rect client = os::GetClientRect(window);
    os::ShowWindow(window, os::ShowCommand::Hide);
    os::SetForegroundWindow(window);
    os::SetZBand(window, os::ZBand::Topmost);
    os::MoveWindow(window, { at.x, at.y, at.x + client.Width(), at.y + client.Height() });
    frame.Show();
}

// The middle of a menu row on the screen.
os::Point RowPoint(const CSkinMenuItemCtrl& item)
{
    const CSkinRect r = item.GetRect();
    return os::ClientToScreen(item.GetHost()->GetWindowHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
}

// A window of our own with the menus' owner in it, two root menu windows as the shell
// keeps them, and a package whose menus are a plain dark card.
class PopupMenuTest : public skintest::SkinPictureFixture {
protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<CSkinElement>> templates;
        for (const char16_t* name : { u"popupmenu_pane", u"popupsubmenu_pane" }) {
            auto menu = std::make_unique<CSkinPopupMenuElement>();
            menu->m_name = name;
            menu->m_imageFile = u"menu.png";
            menu->m_rightAnchor = u"relative:0";
            menu->m_bottomAnchor = u"relative:0";
            templates.push_back(std::move(menu));
        }
        LoadPackage({ { u"menu.png", 8, 8, [](int, int) { return kMenuColor; } } }, {}, std::move(templates));
        SetSkinTemplateFinder(
            [](std::u16string_view name) { return CSkinResourceManager::GetInstance()->FindTemplate(name); });

        owner = CSkinCtrl::CreateAt(main.Host(), std::make_unique<MenuOwner>(), 0, 0, 300, 200);
        for (auto& menu : menus) {
            ASSERT_TRUE(menu.Create(mainWindow.frame, { 0, 0, 10, 10 }));
            screen.shell.menus.push_back(menu.GetHandle());
        }
        ASSERT_TRUE(screen.display.Settle());
    }
    void TearDown() override
    {
        SetSkinTemplateFinder(nullptr);
        SkinPictureFixture::TearDown();
    }

    // Shows the menu and lets its fade-in end, so that it takes the mouse.
    void Open(uint32_t id, os::Point at, int frame = 0)
    {
        Popup(menus[frame], id, owner, at);
        ASSERT_TRUE(screen.display.AdvanceTime(200));
    }
    bool Shown(int frame = 0) const { return os::IsWindowVisible(menus[frame].GetHandle()); }
    CSkinPopupMenu& Root(int frame = 0) { return *menus[frame].GetView().GetRootPane(); }
    CSkinMenuItemCtrl& Row(size_t index, int frame = 0) { return *Root(frame).Items().at(index); }
    void Key(uint32_t key)
    {
        screen.display.KeyDown(key);
        screen.display.KeyUp(key);
        ASSERT_TRUE(screen.display.Settle());
    }
    void MoveTo(os::Point point)
    {
        screen.display.MouseMove(point);
        ASSERT_TRUE(screen.display.Settle());
    }
    void ClickAt(os::Point point)
    {
        screen.display.Click(point);
        ASSERT_TRUE(screen.display.AdvanceTime(200));
    }
    size_t Count(const std::string& call) const
    {
        return static_cast<size_t>(std::count(screen.shell.calls.begin(), screen.shell.calls.end(), call));
    }

    skintest::Screen screen;
    CSkinView main;
    skintest::ViewWindow mainWindow { main, { 100, 100, 400, 300 }, false };
    MenuOwner* owner { nullptr };
    CSkinPopupMenuFrame menus[2];
};

// Rows stack inside the margins (5 above, 14 below, 22 left, 7 right by default): 17
// pixels a row, 12 a separator; the window takes the widest row and the stack.
TEST_F(PopupMenuTest, TheWindowFitsTheRowsAndReopeningStartsEmpty)
{
    Open(kSizeMenu, { 200, 200 });
    CSkinPopupMenu& menu = Root();
    const std::vector<CSkinMenuItemCtrl*> rows = menu.Items();
    ASSERT_EQ(rows.size(), 3u);
    const CSkinRect menuRect = menu.GetRect();
    EXPECT_EQ(rows[0]->GetRect().y - menuRect.y, 5);
    EXPECT_EQ(rows[1]->GetRect().y - menuRect.y, 22);
    EXPECT_EQ(rows[2]->GetRect().y - menuRect.y, 39);
    EXPECT_EQ(rows[2]->GetHeight(), 12u);
    // A command row without an icon needs its text and 5 pixels.
    EXPECT_GT(rows[1]->GetTextWidth(), rows[0]->GetTextWidth());
    EXPECT_EQ(rows[1]->GetWidth(), static_cast<uint32_t>(rows[1]->GetTextWidth() + 5));
    EXPECT_EQ(rows[2]->GetWidth(), 0u);
    EXPECT_EQ(os::GetWindowRect(menus[0].GetHandle()),
        (os::Rect { 200, 200, 200 + 22 + 7 + rows[1]->GetTextWidth() + 5, 200 + 5 + 17 + 17 + 12 + 14 }));

    // A submenu row keeps room for its arrow, which its text carries ("이동 ▶"): nothing
    // more is drawn there. Another id starts from no rows.
    Open(kMainMenu, { 200, 200 });
    EXPECT_EQ(Row(3).GetWidth(), static_cast<uint32_t>(Row(3).GetTextWidth() + 5 + 12));
    {
        const CSkinRect at = Row(3).GetRect();
        os::Bitmap row(at.x + at.width, at.y + at.height);
        os::Graphics graphics(row);
        graphics.Clear(0xFFFFFFFF);
        Row(3).Draw(graphics, at, at, at);
        int marks = 0;
        for (int y = at.y; y < at.y + at.height; ++y)
            for (int x = at.x + at.width - 12; x < at.x + at.width; ++x)
                marks += row.ColorAt(x, y) != 0xFFFFFFFF;
        EXPECT_EQ(marks, 0) << "a second arrow";
    }
    for (const MenuOwner::Fill& fill : owner->Fills())
        EXPECT_EQ(fill.rowsBefore, 0u) << fill.id;
}

// The root pane and the submenu pane share one window (a root menu id above 100 shows in
// the submenu pane): each menu that shows there sizes the window to itself, also when its
// own pane has not changed since it last showed.
TEST_F(PopupMenuTest, EachMenuOfASharedWindowShowsAtItsOwnSize)
{
    const auto size = [&] {
        const os::Rect at = os::GetWindowRect(menus[0].GetHandle());
        return std::pair { at.Width(), at.Height() };
    };
    Open(kSizeMenu, { 200, 200 });
    const auto sizeMenu = size();
    Open(kMainMenu, { 200, 200 });
    const auto mainMenu = size();
    Open(kSendMenu, { 200, 200 });
    const auto sendMenu = size();
    ASSERT_NE(sizeMenu, sendMenu);
    ASSERT_NE(mainMenu, sendMenu);
    ASSERT_EQ(menus[0].GetView().PaneFor(kSendMenu), menus[0].GetView().GetSubmenuPane());

    const uint32_t order[] = { kMainMenu, kSendMenu, kMainMenu, kSizeMenu, kSendMenu, kSendMenu, kSizeMenu };
    for (const uint32_t id : order) {
        Open(id, { 200, 200 });
        EXPECT_EQ(size(), id == kMainMenu ? mainMenu : id == kSizeMenu ? sizeMenu : sendMenu) << "menu " << id;
    }
}

TEST_F(PopupMenuTest, KeysAndTheMouseChooseACommandThatReachesTheMainWindowOnce)
{
    Open(kMainMenu, { 200, 200 });
    ASSERT_TRUE(Shown());
    EXPECT_EQ(os::GetFocus(), menus[0].GetView().GetHandle());

    // Down and Up pass over the separator and the disabled row, and wrap.
    struct Step {
        uint32_t key;
        size_t row;
    };
    const Step steps[] = { { os::kVkDown, 0 }, { os::kVkDown, 3 }, { os::kVkDown, 4 }, { os::kVkDown, 0 },
        { os::kVkUp, 4 }, { os::kVkHome, 0 }, { os::kVkEnd, 4 }, { os::kVkHome, 0 } };
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(Root().GetHighlightedItem(), &Row(step.row)) << step.key;
    }
    Key(os::kVkReturn);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Count("command 201 7 8"), 1u);

    // The mouse: the row under it lights up; a click chooses it.
    Open(kMainMenu, { 200, 200 });
    MoveTo(RowPoint(Row(4)));
    EXPECT_EQ(Root().GetHighlightedItem(), &Row(4));
    ClickAt(RowPoint(Row(4)));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Count("command 203"), 1u);

    // A separator or a disabled row does nothing.
    Open(kMainMenu, { 200, 200 });
    ClickAt(RowPoint(Row(1)));
    ClickAt(RowPoint(Row(2)));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Count("command 202"), 0u);
    EXPECT_EQ(Count("command 201 7 8") + Count("command 203"), 2u);
}

TEST_F(PopupMenuTest, AClickElsewhereClosesTheMenuWithoutACommand)
{
    struct Case {
        const char* where;
        os::Point point;
    };
    // The desktop (another program's window is the same to us), and our own window.
    const Case cases[] = { { "outside", { 1000, 900 } }, { "main window", { 150, 150 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Open(kMainMenu, { 200, 200 });
        ASSERT_TRUE(Shown());
        const size_t calls = screen.shell.calls.size();
        ClickAt(c.point);
        EXPECT_FALSE(Shown());
        for (size_t i = calls; i < screen.shell.calls.size(); ++i)
            EXPECT_EQ(screen.shell.calls[i].rfind("command", 0), std::string::npos) << screen.shell.calls[i];
    }
}

TEST_F(PopupMenuTest, TwoMenusAreNeverOpenAtOnce)
{
    Open(kMainMenu, { 200, 200 }, 0);
    Open(kTrayMenu, { 600, 400 }, 1);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    Open(kMainMenu, { 200, 200 }, 0);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
}

TEST_F(PopupMenuTest, SubmenusOpenBesideTheirRowByMouseOrKeysAndCloseWithTheirMenu)
{
    Open(kMainMenu, { 200, 200 });
    MoveTo(RowPoint(Row(3)));
    CSkinPopupMenuFrame* sub = Root().GetSubmenuFrame();
    ASSERT_NE(sub, nullptr);
    const os::WindowId subWindow = sub->GetHandle();
    EXPECT_TRUE(os::IsWindowVisible(subWindow));
    const CSkinRect row = Row(3).GetRect();
    EXPECT_EQ(os::GetWindowRect(subWindow).left,
        os::ClientToScreen(Root().GetHost()->GetWindowHandle(), { row.x + row.width, 0 }).x);
    CSkinPopupMenu* subMenu = sub->GetView().GetSubmenuPane();
    ASSERT_NE(subMenu, nullptr);
    EXPECT_EQ(subMenu->Items().size(), 2u);
    EXPECT_EQ(subMenu->GetParentMenu(), &Root());
    // Another row of the same menu closes it.
    MoveTo(RowPoint(Row(4)));
    EXPECT_FALSE(os::IsWindowVisible(subWindow));

    // Right opens it with its first row current, Left goes back, Enter chooses.
    Key(os::kVkHome);
    Key(os::kVkDown);
    Key(os::kVkRight);
    EXPECT_TRUE(os::IsWindowVisible(subWindow));
    EXPECT_EQ(os::GetFocus(), sub->GetView().GetHandle());
    EXPECT_EQ(subMenu->GetHighlightedItem(), subMenu->Items()[0]);
    Key(os::kVkLeft);
    EXPECT_FALSE(os::IsWindowVisible(subWindow));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(os::GetFocus(), menus[0].GetView().GetHandle());
    Key(os::kVkRight);
    Key(os::kVkDown);
    Key(os::kVkReturn);
    EXPECT_EQ(Count("command 302"), 1u);
    // The whole chain closes, the submenu's window with it.
    EXPECT_FALSE(os::IsWindowVisible(subWindow));
    EXPECT_FALSE(Shown());

    // Escape closes a submenu, then its menu.
    Open(kMainMenu, { 200, 200 });
    MoveTo(RowPoint(Row(3)));
    MoveTo(RowPoint(*subMenu->Items()[0]));
    Key(os::kVkEscape);
    EXPECT_FALSE(os::IsWindowVisible(subWindow));
    EXPECT_TRUE(Shown());
    Key(os::kVkEscape);
    EXPECT_FALSE(Shown());

    // Near the screen's right edge the submenu opens to the left of its row.
    Open(kMainMenu, { 1220, 200 });
    MoveTo(RowPoint(Row(3)));
    const os::Rect placed = os::GetWindowRect(subWindow);
    const int rowRight = os::ClientToScreen(Root().GetHost()->GetWindowHandle(), { row.x + row.width, 0 }).x;
    EXPECT_EQ(placed.left, rowRight - (2 * placed.Width() - 20));
    EXPECT_LT(placed.right, 1280);
    // A click elsewhere closes both.
    ClickAt({ 600, 800 });
    EXPECT_FALSE(os::IsWindowVisible(subWindow));
    EXPECT_FALSE(Shown());
}

// The owner lives on another UI thread: its menu is filled there, and a drop-down row
// writes its choice there, while the menu's tree stays on the menu's thread.
TEST_F(PopupMenuTest, AnOwnerOnAnotherThreadFillsItsMenuOnItsOwnThread)
{
    // The chat window takes the activation while this thread waits for it to start.
    os::ShowWindow(mainWindow.frame, os::ShowCommand::Hide);
    CSkinView chat;
    MenuOwner* chatOwner = nullptr;
    std::unique_ptr<skintest::ViewWindow> chatWindow;
    uitest::UiThread chatThread([&] {
        chatWindow = std::make_unique<skintest::ViewWindow>(chat, os::Rect { 500, 100, 700, 300 }, false);
        chatOwner = CSkinCtrl::CreateAt(chat.Host(), std::make_unique<MenuOwner>(), 0, 0, 200, 200);
    });
    // The chat window asks for the menu from its own thread, as its code would.
    os::RunOnOwnerThread(chatWindow->view, [&] { Popup(menus[0], kListMenu, chatOwner, { 520, 120 }); });
    ASSERT_TRUE(screen.display.AdvanceTime(200));
    ASSERT_TRUE(Shown());
    const std::vector<MenuOwner::Fill> fills = chatOwner->Fills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].thread, chatThread.Id());
    ASSERT_EQ(Root().Items().size(), 3u);
    // The owner hears of the choice on its own thread, once it is stored.
    std::atomic<uint32_t> heardOn { 0 };
    std::atomic<int32_t> heardIndex { -1 };
    os::RunOnOwnerThread(chatWindow->view, [&] {
        chatOwner->result.SetOnChosen([&] {
            heardOn = os::CurrentThreadId();
            heardIndex = chatOwner->result.GetIndex();
        });
    });

    ClickAt(RowPoint(Row(2)));
    EXPECT_FALSE(Shown());
    int selected = 0;
    int32_t index = -1;
    os::RunOnOwnerThread(chatWindow->view, [&] {
        selected = chatOwner->result.IsSelected();
        index = chatOwner->result.GetIndex();
    });
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(heardOn.load(), chatThread.Id());
    EXPECT_EQ(heardIndex.load(), 2);
    // A drop-down row posts nothing.
    EXPECT_EQ(std::count_if(screen.shell.calls.begin(), screen.shell.calls.end(),
                  [](const std::string& call) { return call.rfind("command", 0) == 0; }),
        0);
    os::RunOnOwnerThread(chatWindow->view, [&] { chatWindow.reset(); });
}

} // namespace
