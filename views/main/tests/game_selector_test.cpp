// The main window's game selector end to end: the games it lists after a login, the
// arrows and keys that turn it, what follows the chosen game (the friend list, the guild
// tab, the online count, the notice panel, the home page's text, the play button), the
// game remembered for the next login, and what the play button does for a game: the age
// check and the server of the game that asks for one.
#include "client/region_table.h"
#include "core/test_controls.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "portal/game_select_ctrl.h"
#include "protocol/game_launch_requests.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/local_settings.h"
#include "testing/http_server.h"
#include "views/main/extra_view.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/group_state_store.h"
#include "views/main/tests/main_window_fixture.h"

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace {

using namespace mainwindowtest;

constexpr uint32_t kFarm = 0x12101; // shown when no game was chosen before
constexpr uint32_t kPuzzle = 0x17004; // the farm's neighbour; no character of the demo account
constexpr uint32_t kTower = 0x17007; // 19 years and more (the platform's game information says so)
constexpr uint32_t kLegend = 0x1200B; // asks for an edition first; the last game of the list

class GameSelectorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ClearGroupStates();
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByState);
        CRZRegionInfo& home = CRZRegionTable::GetInstance().GetHomeRegionInfo();
        m_previousPlatform = home.m_platformBaseUrl;
        home.m_platformBaseUrl = os::Utf8ToUtf16(m_platform.Url(""));
        m_platform.Route("/zelvoquil/gameinfo.xml",
            zqtest::HttpReply { 200, {},
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ZelvoQuil><gameinfo gamecode=\""
                    + std::to_string(kTower) + "\" agelimit=\"19\"/></ZelvoQuil>" });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CRZRegionTable::GetInstance().GetHomeRegionInfo().m_platformBaseUrl = m_previousPlatform;
        CRZFriendSortOption::GetInstance().Set(CRZFriendSortOption::kByGroup);
        ClearGroupStates();
    }

    void LogIn()
    {
        // The login window opens by itself only once after start-up; later the user asks.
        if (!m_running) {
            Start();
            ASSERT_NE(WaitForLogin(), nullptr);
        } else if (!LoginView()) {
            PostCommand(RZCMD_LOGIN);
        }
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        SettleSelector();
    }
    // Time for the selector's slide, the list's first build and the notice's slide.
    void SettleSelector()
    {
        m_display.AdvanceTime(1500);
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    void OnPane(const std::function<void(CRZMainPane&)>& work)
    {
        OnMain([&] { work(*MainView()->GetPane()); });
    }
    // A click on one of the control bar's buttons, as the bar passes it on.
    void ClickButton(const char16_t* name)
    {
        OnPane([&](CRZMainPane& pane) { pane.OnNotify(kSkinNotifyClicked, BarButton(pane, name), 0); });
        SettleSelector();
    }
    static CSkinCtrl* BarButton(CRZMainPane& pane, const char16_t* name)
    {
        CSkinCtrl* bar = pane.FindChild(u"control_panel");
        return bar ? bar->FindChild(name) : nullptr;
    }
    void PressKey(uint32_t key)
    {
        OnPane([&](CRZMainPane& pane) { pane.OnKeyDown(key, 1, 0, 0, 0); });
        SettleSelector();
    }
    // Turns the selector to the game, as a remembered choice does.
    void ChooseGame(uint32_t code)
    {
        OnPane([&](CRZMainPane& pane) {
            SetLocalInt(kLocalIntLastGame, static_cast<int32_t>(code));
            pane.GetGameSelector()->SelectSavedGame();
        });
        SettleSelector();
        ASSERT_EQ(Current(), code);
    }

    uint32_t Current()
    {
        uint32_t code = 0;
        OnPane([&](CRZMainPane& pane) { code = pane.GetCurrentGameCode(); });
        return code;
    }
    // What the window shows of the chosen game.
    struct Look {
        uint32_t game { 0 };
        uint32_t selectedGame { 0 };
        std::string previous;
        std::string next;
        std::string home;
        std::string notice;
        uint32_t online { 0 };
        std::vector<std::string> tree;
    };
    Look Shown()
    {
        Look look;
        OnPane([&](CRZMainPane& pane) {
            look.game = pane.GetCurrentGameCode();
            uint32_t character = 0;
            pane.GetSelectedGameKey(look.selectedGame, character);
            look.previous = os::Utf16ToUtf8(BarButton(pane, u"btn_left")->GetTooltipText());
            look.next = os::Utf16ToUtf8(BarButton(pane, u"btn_right")->GetTooltipText());
            look.home = TextOf(&pane, u"btn_gamehome");
            auto* panel = pane.FindChild<CRZInfoPanelCtrl>(u"txt_panel");
            look.notice = os::Utf16ToUtf8(panel->GetShownEntry().text);
            look.online = pane.GetOnlineCount();
            CSkinStackCtrl* stack = pane.GetFriendList()->GetFriendStack();
            for (size_t g = 0; stack && stack->GetFlags() & kSkinVisible && g < stack->GetItemCount(); ++g) {
                auto* header = dynamic_cast<CRZFriendGroupHeaderCtrl*>(stack->GetItem(g));
                if (!header || !(header->GetFlags() & kSkinVisible))
                    continue;
                look.tree.push_back(os::Utf16ToUtf8(header->GetTitle() + u" " + header->GetCountText()));
                for (size_t i = 0; i < header->GetItemCount(); ++i) {
                    const CRZFriendGroupItemCtrl* item = header->GetFriendItem(i);
                    look.tree.push_back("  " + os::Utf16ToUtf8(item->GetItemName() + item->GetStatus()));
                }
            }
        });
        return look;
    }
    std::string GuildName()
    {
        std::string name;
        OnPane([&](CRZMainPane& pane) {
            CSkinCtrl* guildPane = pane.GetFriendList()->FindChild(u"content_guild_pane");
            name = TextOf(guildPane, u"guildname_text");
        });
        return name;
    }
    static std::string NameOf(uint32_t code) { return os::Utf16ToUtf8(GetGameFullName(code)); }

    // The games started through the core's launcher so far, and the last one's request.
    static size_t StartCount()
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == CRZExecuteQRTLauncherFunc::kCode ? 1 : 0;
        return count;
    }
    struct Launch {
        uint32_t game { 0 };
        std::string argument;
    };
    static std::optional<Launch> LastStart()
    {
        std::unique_ptr<CRZFunc> last = zqcore::LastRequest(CRZExecuteQRTLauncherFunc::kCode);
        if (!last)
            return std::nullopt;
        const auto& request = static_cast<const CRZExecuteQRTLauncherFunc&>(*last);
        return Launch { request.m_gameCode, os::Utf16ToUtf8(request.m_argument) };
    }
    // Presses a button of the server dialog once it shows, and waits for it to go.
    void AnswerServerDialog(const char16_t* button)
    {
        CRZExtraFrame* dialog = nullptr;
        for (int i = 0; i < 100 && !dialog; ++i) {
            const std::vector<CRZFrame*> frames = Manager().FramesOf(kExtraFrames);
            if (!frames.empty())
                dialog = static_cast<CRZExtraFrame*>(frames.front());
            m_display.AdvanceTime(50);
            Settle();
        }
        ASSERT_NE(dialog, nullptr) << "the server dialog";
        bool pressed = false;
        for (int i = 0; i < 100 && !pressed; ++i) {
            os::RunOnOwnerThread(dialog->GetHandle(), [&] {
                auto* view = dynamic_cast<CRZExtraView*>(dialog->GetView());
                CSkinPane* pane = view ? view->GetPane() : nullptr;
                if (CSkinCtrl* control = pane ? pane->FindChild(button) : nullptr) {
                    pane->OnNotify(kSkinNotifyClicked, control, 0);
                    pressed = true;
                }
            });
            m_display.AdvanceTime(50);
            Settle();
        }
        ASSERT_TRUE(pressed);
        for (int i = 0; i < 100 && !Manager().FramesOf(kExtraFrames).empty(); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
    }

    zqtest::HttpServer m_platform;
    std::u16string m_previousPlatform;
};

// A user's first login turns the window to the farm; the arrows and keys step through the
// games, and everything the window shows of a game follows the chosen one. The choice is
// the one the next login comes back to.
TEST_F(GameSelectorTest, TheWindowFollowsTheGameChosenWithTheArrowsAndKeys)
{
    SetLocalInt(kLocalIntLastGame, 0); // nothing chosen yet
    RZInfoPanelCategories notices { { kFarm, { { .iconType = 1, .text = u"농장 가을 축제" } } },
        { kLegend, { { .iconType = 1, .text = u"바람의 전설 새 서버" } } } };
    m_notices.ReplaceEntries(notices);
    Start();
    ASSERT_NE(WaitForLogin(), nullptr);
    OnPane([&](CRZMainPane& pane) {
        EXPECT_EQ(pane.GetGameSelector()->Entries().size(), 1u) << "logged out, only the portal";
        EXPECT_EQ(pane.GetCurrentGameCode(), kRZHomePortalGameCode);
    });
    LogIn();

    Look look = Shown();
    EXPECT_EQ(look.game, kFarm) << "the default game";
    EXPECT_EQ(look.selectedGame, kFarm);
    EXPECT_EQ(look.previous, "젤보 메인");
    EXPECT_EQ(look.next, NameOf(kPuzzle));
    EXPECT_EQ(look.home, "농장 홈페이지");
    EXPECT_EQ(look.notice, "농장 가을 축제");
    EXPECT_EQ(
        look.tree, (std::vector<std::string> { "게임중 (0)", "온라인 (1)", "  햇살농부", "오프라인 (1)", "  풍년이" }))
        << "the farmer's friends";
    EXPECT_EQ(look.online, 1u);
    EXPECT_EQ(GetLocalInt(kLocalIntLastGame), static_cast<int32_t>(kFarm));
    OnPane([&](CRZMainPane& pane) {
        // Every game of the selector's list follows the portal, the farm first.
        const std::vector<CRZGameSelectEntry>& entries = pane.GetGameSelector()->Entries();
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(entries[0].code, kRZHomePortalGameCode);
        EXPECT_EQ(entries[1].code, kFarm);
        EXPECT_EQ(entries.back().code, kLegend);
    });

    // The next game: the account has no character there.
    ClickButton(u"btn_right");
    look = Shown();
    EXPECT_EQ(look.game, kPuzzle);
    EXPECT_EQ(look.previous, NameOf(kFarm));
    EXPECT_EQ(look.notice, "해당 게임에 대한 유저데이터가 존재하지 않습니다.");
    EXPECT_TRUE(look.tree.empty());
    EXPECT_EQ(GetLocalInt(kLocalIntLastGame), static_cast<int32_t>(kPuzzle));
    // Back with the key, and past the portal to the last game.
    PressKey(os::kVkLeft);
    EXPECT_EQ(Current(), kFarm);
    ClickButton(u"btn_left");
    EXPECT_EQ(Current(), kRZHomePortalGameCode);
    EXPECT_EQ(Shown().home, "젤보 메인페이지");
    EXPECT_EQ(GuildName(), "젤보 탐험대");
    PressKey(os::kVkLeft);
    look = Shown();
    EXPECT_EQ(look.game, kLegend);
    EXPECT_EQ(look.next, "젤보 메인");
    EXPECT_EQ(look.home, "바람 홈페이지");
    EXPECT_EQ(look.notice, "바람의 전설 새 서버");
    EXPECT_EQ(look.tree,
        (std::vector<std::string> { "게임중 (2)", "  구름전사(게임중)", "  바람검사(게임중)", "온라인 (1)",
            "  새벽궁수(자리비움)", "오프라인 (1)", "  달빛도사" }));
    EXPECT_EQ(look.online, 3u);
    zqcore::WaitIdle();
    Settle();
    EXPECT_EQ(GuildName(), "푸른 늑대") << "the guild tab shows the legend's guild";

    // A logout returns the window to the portal; the next login comes back to the legend.
    PostCommand(RZCMD_LOGOUT);
    SettleSelector();
    OnPane([&](CRZMainPane& pane) { EXPECT_EQ(pane.GetGameSelector()->Entries().size(), 1u); });
    EXPECT_EQ(Current(), kRZHomePortalGameCode);
    LogIn();
    EXPECT_EQ(Current(), kLegend);
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "main_window_game_select.png"));
}

// Other threads (the note box's) read the game key the window shows while the window's
// own thread turns it: each read is a key the window showed, game and character together,
// and the last one the key it shows now.
TEST_F(GameSelectorTest, OtherThreadsReadTheGameKeyTheWindowShows)
{
    LogIn();
    std::atomic<bool> reading { true };
    std::set<std::pair<uint32_t, uint32_t>> read;
    std::thread reader([&] {
        while (reading) {
            uint32_t game = 0;
            uint32_t character = 0;
            Manager().GetSelectedGameKey(game, character);
            read.emplace(game, character);
            std::this_thread::yield();
        }
    });
    const auto shownKey = [&] {
        std::pair<uint32_t, uint32_t> key;
        OnPane([&](CRZMainPane& pane) { pane.GetSelectedGameKey(key.first, key.second); });
        return key;
    };
    std::map<uint32_t, uint32_t> shown { { shownKey().first, shownKey().second } };
    // The puzzle has no character, the legend two.
    for (const uint32_t code : { kPuzzle, kFarm, kRZHomePortalGameCode, kLegend }) {
        ChooseGame(code);
        const auto [game, character] = shownKey();
        EXPECT_EQ(game, code);
        shown[game] = character;
    }
    reading = false;
    reader.join();
    EXPECT_NE(shown[kLegend], 0u);
    for (const auto& [game, character] : read) {
        ASSERT_TRUE(shown.contains(game)) << game;
        EXPECT_EQ(character, shown[game]) << game;
    }
    uint32_t game = 0;
    uint32_t character = 0;
    Manager().GetSelectedGameKey(game, character);
    EXPECT_EQ(std::pair(game, character), shownKey());

    // The friend list asks the pane that holds it: its guild tab's statistic (41) names the
    // legend.
    OnPane([&](CRZMainPane& pane) {
        CRZFriendListPane* list = pane.GetFriendList();
        list->OnNotify(kSkinNotifyClicked, list->FindChild(u"btn_tab_guild"), 0);
    });
    zqcore::WaitIdle();
    const std::vector<zqcore::RZStatistic> statistics = zqcore::Statistics();
    ASSERT_FALSE(statistics.empty());
    EXPECT_EQ(statistics.back(), (zqcore::RZStatistic { 41, kLegend, 1, 0 }));
}

// What the play button does for a game: a user younger than the game's age limit gets
// the refusal and the game's home page; the legend asks for its edition first, and the
// first edition names its server in the start argument. A game starts only through the
// core's launcher.
TEST_F(GameSelectorTest, PlayChecksTheAgeAndStartsTheLegendOnTheChosenServer)
{
    BrowserRecorder browser;
    LogIn();
    struct Case {
        const char* what;
        uint32_t game;
        uint32_t age;
        const char16_t* button; // the server dialog's answer; null: no dialog
        std::optional<std::string> argument; // the start's; none: no start
        bool refused;
    };
    const Case cases[] = {
        { "too young", kTower, 17, nullptr, std::nullopt, true },
        { "as old as the limit", kTower, 19, nullptr, "", false },
        { "a game without a limit", kFarm, 0, nullptr, "", false },
        { "the first edition", kLegend, 17, u"btn_edition1", "+server_name 청룡", false },
        { "the second edition", kLegend, 17, u"btn_edition2", "", false },
        { "the dialog closed", kLegend, 17, u"btn_close", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RZWorld world = zqcore::GetWorld();
        world.m_age = c.age;
        zqcore::SetWorld(world);
        ChooseGame(c.game);
        OnMain([] {
            CRZUserDetailRecord me;
            CRZClient::GetInstance().GetMyInfo(me);
        });
        const size_t starts = StartCount();
        const size_t pages = browser.Spawned().size();
        OnPane([&](CRZMainPane& pane) {
            os::PostToOwnerThread(pane.GetHost()->GetWindowHandle(),
                [&pane] { pane.OnNotify(kSkinNotifyClicked, pane.FindChild(u"btn_play"), 0); });
        });
        if (c.refused) {
            EXPECT_EQ(AnswerBox(),
                os::Utf16ToUtf8(
                    os::Format(u"%s은(는) %d세 미만 유저는 플레이 할 수 없습니다.\n\n홈페이지로 이동합니다.",
                        GetGameFullName(c.game), 19)));
            // The box's thread goes on to the page once the box has gone: wait for the page.
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                 browser.Spawned().size() == pages && std::chrono::steady_clock::now() < end;)
                Settle();
            std::unique_ptr<CRZFunc> page = zqcore::LastRequest(CRZGetUrlExFunc::kCode);
            ASSERT_NE(page, nullptr) << "the game's home page was asked for";
            EXPECT_EQ(static_cast<CRZGetUrlExFunc&>(*page).m_gameCode, c.game);
            EXPECT_EQ(browser.Spawned().size(), pages + 1) << "the game's home page";
        }
        if (c.button)
            AnswerServerDialog(c.button);
        Settle();
        zqcore::WaitIdle();
        if (!c.argument) {
            EXPECT_EQ(StartCount(), starts);
            continue;
        }
        // The start goes out from the box's or the edition dialog's thread: wait for it.
        EXPECT_TRUE(AdvanceUntil(
            [&] {
                zqcore::WaitIdle();
                return StartCount() > starts;
            },
            0));
        ASSERT_EQ(StartCount(), starts + 1);
        const std::optional<Launch> start = LastStart();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->game, c.game);
        EXPECT_EQ(start->argument, *c.argument);
    }
}

} // namespace
