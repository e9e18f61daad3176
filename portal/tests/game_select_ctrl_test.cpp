// The game selector in the skin we ship, driven as the main window drives it: its
// template between the two arrows, the demo account's games, mouse and keys, the
// animation on virtual time, what it draws at each step, and a snapshot for review.
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "portal/tests/portal_test_env.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "skin/pane.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "stream/records/game_records.h"
#include "stream/records/user_records.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr GameCode kFarm = 0x12101;
constexpr GameCode kPuzzle = 0x17004;
constexpr GameCode kRacing = 0x17005;
constexpr GameCode kLegend = 0x1200B;
constexpr uint32_t kTick = CRZGameSelectCtrl::kAnimationIntervalMs;
// Where the template puts the selector and the arrows in the window.
constexpr CSkinRect kSelectorRect { 32, 8, 76, 76 };
constexpr int kLeftArrowX = 16;
constexpr int kRightArrowX = 124;
constexpr int kArrowY = 46;

// A game key as the main window keeps it: the game and the user's character there.
struct GameKey {
    GameCode code;
    uint32_t character;
    bool operator==(const GameKey&) const = default;
};

// The template's pane as the main window uses the selector: the arrows and the Left
// and Right keys move it (animated unless the no-animation option is on), and each
// committed choice becomes the game key of the user's first character in that game.
class SelectorPane : public CSkinPane {
public:
    void OnAttach(CSkinElement* element) override
    {
        CSkinPane::OnAttach(element);
        selector = FindChild<CRZGameSelectCtrl>(u"game_select");
    }
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override
    {
        if (code == kSkinNotifyClicked && sender
            && (sender->GetName() == u"btn_left" || sender->GetName() == u"btn_right"))
            selector->Move(sender->GetName() == u"btn_left", !GetOptionFlag(kOptionNoAnimation));
        else if (code == CRZGameSelectCtrl::kGameSelectChanged && sender == selector)
            Chosen();
        CSkinPane::OnNotify(code, sender, value);
    }
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t scanCode, int extended, int previous) override
    {
        if (key == os::kVkLeft || key == os::kVkRight)
            selector->Move(key == os::kVkLeft, !GetOptionFlag(kOptionNoAnimation));
        else
            CSkinPane::OnKeyDown(key, repeat, scanCode, extended, previous);
    }

    CRZGameSelectCtrl* selector { nullptr };
    std::vector<GameKey> chosen;

private:
    void Chosen()
    {
        const GameCode code = selector->GetCurrentGameCode();
        std::vector<CRZVirtualUserRecord> characters;
        GetMyCharacters(characters, code);
        chosen.push_back({ code, characters.empty() ? 0 : characters.front().m_characterKey });
    }
};

// The template in a window of its size on the headless screen, with the pane above.
struct SelectorWindow {
    SelectorWindow()
    {
        pane = CSkinCtrl::CreateFromTemplate(screen.view.Host(), std::make_unique<SelectorPane>(), u"gameselect_pane");
        selector = pane ? pane->selector : nullptr;
    }

    // The portal and these games, none chosen yet.
    void Fill(std::initializer_list<GameCode> games) const
    {
        selector->Reset();
        for (GameCode code : games)
            selector->AddGame(code);
    }
    std::vector<GameCode> Listed() const
    {
        std::vector<GameCode> codes;
        for (const CRZGameSelectEntry& entry : selector->Entries())
            codes.push_back(entry.code);
        return codes;
    }
    bool Ticks(int count) { return screen.screen.display.AdvanceTime(uint64_t { kTick } * count); }

    // The window's content over white.
    os::Bitmap Paint()
    {
        const CSkinRect area = screen.view.Host().GetRect();
        os::Bitmap shot(area.width, area.height);
        os::Graphics graphics(shot);
        graphics.Clear(0xFFFFFFFF);
        screen.view.Host().Paint(graphics, area, area, area);
        return shot;
    }

    skintest::ViewScreen screen { 140, 92 };
    SelectorPane* pane { nullptr };
    CRZGameSelectCtrl* selector { nullptr };
};

class GameSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        Defaults();
        ASSERT_NE(w.selector, nullptr);
        EXPECT_EQ(w.selector->GetType(), 1) << "the control keeps the base type";
        EXPECT_EQ(w.selector->GetRect(), kSelectorRect);
    }
    void TearDown() override { Defaults(); }
    static void Defaults()
    {
        SetLocalInt(kLocalIntLastGame, 0);
        SetOptionFlag(kOptionNoAnimation, 0);
    }
    uint32_t Remembered() const { return static_cast<uint32_t>(GetLocalInt(kLocalIntLastGame)); }
    size_t Notified() const { return w.pane->chosen.size(); }

    SelectorWindow w;
    CRZGameSelectCtrl*& selector { w.selector };
};

// The list: the portal first, each game once, names and pictures from the descriptors.
TEST_F(GameSelect, ListsEachGameOnceWithItsNameAndPictures)
{
    EXPECT_TRUE(selector->Entries().empty());
    EXPECT_EQ(selector->GetCurrentGameCode(), kRZHomePortalGameCode) << "an empty list answers with the portal";
    EXPECT_EQ(os::Utf16ToUtf8(selector->GetPrevGameName()), "없음");
    EXPECT_EQ(os::Utf16ToUtf8(selector->GetNextGameName()), "없음");

    EXPECT_EQ(selector->Reset(), 1);
    EXPECT_EQ(selector->AddGame(kFarm), 1);
    EXPECT_EQ(selector->AddGame(kFarm), 0);
    EXPECT_EQ(selector->AddPortalEntry(), 0);
    EXPECT_EQ(selector->AddGame(0x19999), 1) << "a game without a descriptor";
    EXPECT_EQ(w.Listed(), (std::vector<GameCode> { kRZHomePortalGameCode, kFarm, 0x19999 }));

    const CRZGameSelectEntry& portal = selector->Entries()[0];
    EXPECT_EQ(os::Utf16ToUtf8(portal.displayName), "젤보 메인");
    const CRZGameSelectEntry& farm = selector->Entries()[1];
    EXPECT_EQ(os::Utf16ToUtf8(farm.displayName), "구름 농장");
    for (const CRZGameSelectEntry* entry : { &portal, &farm }) {
        SCOPED_TRACE(testing::Message() << std::hex << entry->code);
        ASSERT_TRUE(entry->icon && entry->greyIcon && entry->logo && entry->greyLogo);
        EXPECT_EQ(entry->icon->Width(), 7 * CRZGameSelectCtrl::kCellSize);
        EXPECT_EQ(entry->icon->Height(), CRZGameSelectCtrl::kCellSize);
        EXPECT_EQ(entry->logo->Width(), CRZGameSelectCtrl::kCellSize);
        EXPECT_NE(entry->icon, entry->greyIcon);
    }
    const CRZGameSelectEntry& stranger = selector->Entries()[2];
    EXPECT_TRUE(stranger.displayName.empty());
    EXPECT_FALSE(stranger.icon || stranger.greyIcon || stranger.logo || stranger.greyLogo);

    // Names of the neighbours, wrapping at both ends.
    EXPECT_EQ(os::Utf16ToUtf8(selector->GetPrevGameName()), "");
    EXPECT_EQ(os::Utf16ToUtf8(selector->GetNextGameName()), "구름 농장");

    // Reset leaves the portal alone.
    selector->Move(false, false);
    EXPECT_EQ(selector->Reset(), 1);
    EXPECT_EQ(w.Listed(), (std::vector<GameCode> { kRZHomePortalGameCode }));
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
}

// Moves wrap at both ends; one at once commits at once, an animated one after its
// sixth tick; each commit is remembered and told once; one entry cannot move.
TEST_F(GameSelect, MovesWrapAndCommitOnce)
{
    w.Fill({});
    selector->Move(false, true);
    selector->Move(true, false);
    EXPECT_FALSE(selector->IsAnimating());
    EXPECT_EQ(Notified(), 0u) << "the portal alone does not move";

    w.Fill({ kFarm, kPuzzle, kRacing });
    selector->Move(true, false);
    EXPECT_EQ(selector->GetCurrentGameCode(), kRacing) << "back from the first is the last";
    EXPECT_EQ(Remembered(), kRacing);
    EXPECT_EQ(os::Utf16ToUtf8(selector->GetNextGameName()), "젤보 메인");
    selector->Move(false, false);
    EXPECT_EQ(selector->GetCurrentGameCode(), kRZHomePortalGameCode) << "on from the last is the first";
    EXPECT_EQ(Remembered(), kRZHomePortalGameCode);
    EXPECT_EQ(Notified(), 2u);

    selector->Move(false, true);
    EXPECT_TRUE(selector->IsAnimating());
    ASSERT_TRUE(w.Ticks(5));
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    EXPECT_EQ(Notified(), 2u);
    ASSERT_TRUE(w.Ticks(1));
    EXPECT_FALSE(selector->IsAnimating());
    EXPECT_EQ(selector->GetCurrentGameCode(), kFarm);
    EXPECT_EQ(Remembered(), kFarm);
    EXPECT_EQ(Notified(), 3u);
    ASSERT_TRUE(w.Ticks(20));
    EXPECT_EQ(Notified(), 3u) << "the timer ended with the move";
}

// A second move during an animation turns it instead of queueing; a return to the
// portal during one is ignored.
TEST_F(GameSelect, MovesDuringAnAnimationTurnIt)
{
    w.Fill({ kFarm, kPuzzle, kRacing });
    selector->Move(false, false);
    selector->Move(false, true);
    ASSERT_TRUE(w.Ticks(2));
    selector->Move(true, true);
    selector->ReturnToPortal();
    ASSERT_TRUE(w.Ticks(3));
    EXPECT_TRUE(selector->IsAnimating()) << "the turn kept the running steps";
    ASSERT_TRUE(w.Ticks(1));
    EXPECT_EQ(selector->GetCurrentGameCode(), kRZHomePortalGameCode) << "one entry back from where it started";
    EXPECT_EQ(w.Listed().size(), 4u);
    EXPECT_EQ(Notified(), 2u);
}

// The remembered game (the default game for none) is jumped to; a game not listed, or
// the current one, is left alone; without animation the jump takes one tick.
TEST_F(GameSelect, SelectsTheRememberedGame)
{
    struct Case {
        const char* what;
        int32_t remembered;
        bool noAnimation;
        int ticks; // until the jump is committed; 0: no jump
        GameCode shown;
    } const cases[] = {
        { "nothing remembered: the default game", 0, false, 6, kFarm },
        { "a listed game", static_cast<int32_t>(kRacing), false, 6, kRacing },
        { "without animation", static_cast<int32_t>(kRacing), true, 1, kRacing },
        { "a game not listed", static_cast<int32_t>(kLegend), false, 0, kRZHomePortalGameCode },
        { "the current game", static_cast<int32_t>(kRZHomePortalGameCode), false, 0, kRZHomePortalGameCode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectorWindow window;
        window.Fill({ kFarm, kPuzzle, kRacing });
        SetLocalInt(kLocalIntLastGame, c.remembered);
        SetOptionFlag(kOptionNoAnimation, c.noAnimation);
        window.selector->SelectSavedGame();
        EXPECT_EQ(window.selector->IsAnimating(), c.ticks > 0);
        if (c.ticks > 1) {
            ASSERT_TRUE(window.Ticks(c.ticks - 1));
            EXPECT_EQ(window.selector->GetCurrentGameCode(), kRZHomePortalGameCode);
        }
        ASSERT_TRUE(window.Ticks(c.ticks ? 1 : 10));
        EXPECT_FALSE(window.selector->IsAnimating());
        EXPECT_EQ(window.selector->GetCurrentGameCode(), c.shown);
        EXPECT_EQ(window.pane->chosen.size(), c.ticks ? 1u : 0u);
        EXPECT_EQ(GetLocalInt(kLocalIntLastGame), c.ticks ? static_cast<int32_t>(c.shown) : c.remembered);
    }
}

// Back to the portal: at once from the first entry, else after a slide; either way
// only the portal is left and the remembered game stays.
TEST_F(GameSelect, ReturnsToThePortal)
{
    w.Fill({ kFarm, kPuzzle });
    selector->ReturnToPortal();
    EXPECT_EQ(w.Listed(), (std::vector<GameCode> { kRZHomePortalGameCode }));
    EXPECT_FALSE(selector->IsAnimating());
    EXPECT_EQ(Notified(), 0u);

    w.Fill({ kFarm, kPuzzle });
    selector->Move(true, false);
    ASSERT_EQ(Remembered(), kPuzzle);
    selector->ReturnToPortal();
    ASSERT_TRUE(w.Ticks(5));
    EXPECT_EQ(w.Listed().size(), 3u);
    ASSERT_TRUE(w.Ticks(1));
    EXPECT_EQ(w.Listed(), (std::vector<GameCode> { kRZHomePortalGameCode }));
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    EXPECT_EQ(Notified(), 2u);
    EXPECT_EQ(Remembered(), kPuzzle);

    // Without animation the slide takes one tick.
    w.Fill({ kFarm });
    selector->Move(false, false);
    SetOptionFlag(kOptionNoAnimation, 1);
    selector->ReturnToPortal();
    ASSERT_TRUE(w.Ticks(1));
    EXPECT_EQ(w.Listed(), (std::vector<GameCode> { kRZHomePortalGameCode }));
}

// A list emptied down to the portal while a jump runs towards a later entry: the jump
// ends where the list is, drawing and committing nothing out of it.
TEST_F(GameSelect, AJumpOutlivingItsListEndsOnTheList)
{
    w.Fill({ kFarm, kPuzzle, kRacing });
    SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(kRacing));
    selector->SelectSavedGame();
    ASSERT_TRUE(w.Ticks(3));
    selector->Reset();
    w.Paint();
    ASSERT_TRUE(w.Ticks(3));
    EXPECT_FALSE(selector->IsAnimating());
    EXPECT_EQ(selector->GetCurrentIndex(), 0u);
    EXPECT_EQ(selector->GetCurrentGameCode(), kRZHomePortalGameCode);
    EXPECT_EQ(Remembered(), kRZHomePortalGameCode);
}

// What is drawn: at each step of a slide either way, and of a jump, the current entry
// and the incoming one from the cells of their pictures, the logos (first cell) under
// the mouse, the greyed pictures while greyed. The oracle draws the same pictures' cells
// into the selector's place.
TEST_F(GameSelect, DrawsTheCellsOfEachStep)
{
    enum Start { kRest, kForward, kBackward, kJump };
    struct Layer {
        uint32_t entry;
        int cell;
    };
    struct Case {
        const char* what;
        Start start;
        int ticks;
        bool hover;
        bool greyed;
        std::vector<Layer> layers;
    } const cases[] = {
        { "at rest", kRest, 0, false, false, { { 0, 3 } } },
        { "forward 1", kForward, 1, false, false, { { 0, 4 } } },
        { "forward 2", kForward, 2, false, false, { { 0, 5 }, { 1, 0 } } },
        { "forward 3", kForward, 3, false, false, { { 0, 6 }, { 1, 1 } } },
        { "forward 4", kForward, 4, false, false, { { 1, 2 } } },
        { "forward 5", kForward, 5, false, false, { { 1, 3 } } },
        { "forward done", kForward, 6, false, false, { { 1, 3 } } },
        { "backward 1", kBackward, 1, false, false, { { 0, 2 } } },
        { "backward 2", kBackward, 2, false, false, { { 0, 1 }, { 3, 6 } } },
        { "backward 3", kBackward, 3, false, false, { { 0, 0 }, { 3, 5 } } },
        { "backward 4", kBackward, 4, false, false, { { 3, 4 } } },
        { "backward 5", kBackward, 5, false, false, { { 3, 3 } } },
        { "jump 2", kJump, 2, false, false, { { 0, 5 }, { 2, 0 } } },
        { "jump 5", kJump, 5, false, false, { { 2, 3 } } },
        { "greyed", kRest, 0, false, true, { { 0, 3 } } },
        { "hover at rest", kRest, 0, true, false, { { 0, 0 } } },
        { "hover sliding", kForward, 3, true, false, { { 0, 0 }, { 1, 0 } } },
        { "hover sliding in", kForward, 4, true, true, { { 1, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectorWindow window;
        window.Fill({ kFarm, kPuzzle, kRacing });
        if (c.hover) {
            window.screen.screen.display.MouseMove(skintest::ViewScreen::At(70, 46));
            ASSERT_TRUE(window.screen.screen.display.Settle());
        }
        window.selector->SetGreyed(c.greyed);
        if (c.start == kForward || c.start == kBackward)
            window.selector->Move(c.start == kBackward, true);
        if (c.start == kJump) {
            SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(kPuzzle));
            window.selector->SelectSavedGame();
        }
        ASSERT_TRUE(window.Ticks(c.ticks));
        const os::Bitmap shot = window.Paint();

        os::Bitmap expected(shot.Width(), shot.Height());
        {
            os::Graphics graphics(expected);
            graphics.Clear(0xFFFFFFFF);
            for (const Layer& layer : c.layers) {
                const CRZGameSelectEntry& entry = window.selector->Entries().at(layer.entry);
                const os::Image* picture
                    = c.hover ? (c.greyed ? entry.greyLogo : entry.logo) : (c.greyed ? entry.greyIcon : entry.icon);
                ASSERT_NE(picture, nullptr);
                const float size = CRZGameSelectCtrl::kCellSize;
                graphics.DrawImage(picture->Current(),
                    os::RectF(kSelectorRect.x, kSelectorRect.y, kSelectorRect.width, kSelectorRect.height),
                    os::RectF(layer.cell * size, 0, size, size));
            }
        }
        int differing = 0;
        for (int y = kSelectorRect.y; y < kSelectorRect.y + kSelectorRect.height; ++y)
            for (int x = kSelectorRect.x; x < kSelectorRect.x + kSelectorRect.width; ++x)
                differing += shot.ColorAt(x, y) != expected.ColorAt(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// The demo account's selector, as the main window fills it after the login: the
// portal and the selector's games, the remembered game chosen; the arrows and the
// Left and Right keys step through them, each choice a game key of the user's own
// character there. Snapshots of its looks are written for review.
class GameSelectDemo : public portaltest::DemoAccount {
protected:
    void TearDown() override
    {
        SetLocalInt(kLocalIntLastGame, 0);
        portaltest::DemoAccount::TearDown();
    }
};

TEST_F(GameSelectDemo, ChosenByMouseAndKeys)
{
    SelectorWindow w;
    ASSERT_NE(w.selector, nullptr);
    CRZGameSelectCtrl& selector = *w.selector;
    const std::vector<GameKey>& chosen = w.pane->chosen;
    SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(kRacing));
    selector.Reset();
    std::vector<CRZGameCodeRecord> games;
    CRZGameDescriptorRegistry::GetInstance().GetSelectorGames(games);
    for (const CRZGameCodeRecord& game : games)
        selector.AddGame(game.m_gameCode);
    selector.SelectSavedGame();
    ASSERT_EQ(selector.Entries().size(), 12u) << "the portal and eleven games: no character on the test server";
    ASSERT_TRUE(w.Ticks(6));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.back(), (GameKey { kRacing, 1 }));
    const uint32_t racing = selector.GetCurrentIndex();
    EXPECT_EQ(racing, 3u);

    // The arrows, the pointer moved onto each before its click, and each click given
    // the time its slide takes.
    const auto pointAt = [&](int x, int y) {
        w.screen.screen.display.MouseMove(skintest::ViewScreen::At(x, y));
        return w.screen.screen.display.Settle();
    };
    const auto click = [&](int x, int y) { return pointAt(x, y) && w.screen.Click(x, y); };
    ASSERT_TRUE(click(kRightArrowX, kArrowY));
    EXPECT_EQ(chosen.back(), (GameKey { 0x17007, 1 })) << "the tower, the user's character there";
    ASSERT_TRUE(click(kLeftArrowX, kArrowY));
    ASSERT_TRUE(click(kLeftArrowX, kArrowY));
    EXPECT_EQ(chosen.back(), (GameKey { kPuzzle, 0 })) << "a game without a character of the user's";
    ASSERT_EQ(chosen.size(), 4u);

    // The keys, with the window focused.
    os::SetFocus(w.screen.window.view);
    w.screen.screen.display.KeyDown(os::kVkLeft);
    w.screen.screen.display.KeyUp(os::kVkLeft);
    ASSERT_TRUE(w.Ticks(6));
    EXPECT_EQ(chosen.back(), (GameKey { kFarm, 1 }));
    for (int i = 0; i < 2; ++i) {
        w.screen.screen.display.KeyDown(os::kVkRight);
        w.screen.screen.display.KeyUp(os::kVkRight);
        ASSERT_TRUE(w.Ticks(6));
    }
    EXPECT_EQ(chosen.back(), (GameKey { kRacing, 1 }));
    EXPECT_EQ(chosen.size(), 7u);
    EXPECT_EQ(GetLocalInt(kLocalIntLastGame), static_cast<int32_t>(kRacing));

    // Its looks side by side: at rest, sliding on to the next game, under the mouse,
    // and greyed as while logged out.
    const int panel = 140;
    os::Bitmap sheet(4 * panel, 92);
    os::Graphics graphics(sheet);
    const auto add = [&](int index) {
        os::Bitmap look = w.Paint();
        graphics.DrawImage(look, static_cast<float>(index * panel), 0);
        return look;
    };
    ASSERT_TRUE(pointAt(70, 89)) << "off the arrows and the selector";
    const os::Bitmap rest = add(0);
    selector.Move(false, true);
    ASSERT_TRUE(w.Ticks(3));
    const os::Bitmap sliding = add(1);
    ASSERT_TRUE(w.Ticks(3));
    ASSERT_TRUE(pointAt(70, 46));
    const os::Bitmap hover = add(2);
    ASSERT_TRUE(pointAt(70, 89));
    selector.SetGreyed(true);
    const os::Bitmap greyed = add(3);
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(sheet.SavePng(zqtest::BuildDir() / "skin_snapshots" / "game_select.png"));

    // A few pixels of the selector: the racing tile at rest (its orange above the mark,
    // white beside it), the logo's larger tile under the mouse, the two halves of a
    // slide apart, and no colour while greyed.
    const auto at
        = [](const os::Bitmap& look, int x, int y) { return look.ColorAt(kSelectorRect.x + x, kSelectorRect.y + y); };
    const os::Argb tile = at(rest, 38, 14);
    EXPECT_GT(os::RedOf(tile), os::BlueOf(tile) + 100) << std::hex << tile;
    EXPECT_EQ(at(rest, 5, 38), 0xFFFFFFFFu);
    EXPECT_NE(at(hover, 5, 38), 0xFFFFFFFFu);
    EXPECT_NE(at(sliding, 5, 38), 0xFFFFFFFFu) << "the outgoing tile";
    EXPECT_EQ(at(sliding, 28, 38), 0xFFFFFFFFu);
    EXPECT_NE(at(sliding, 70, 38), 0xFFFFFFFFu) << "the incoming tile";
    const os::Argb grey = at(greyed, 38, 14);
    EXPECT_NE(grey, 0xFFFFFFFFu);
    EXPECT_EQ(os::RedOf(grey), os::GreenOf(grey));
    EXPECT_EQ(os::GreenOf(grey), os::BlueOf(grey));
}

} // namespace
