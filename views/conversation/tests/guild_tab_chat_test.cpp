// The guild and clan chats opened as a user opens them: the real main window, its guild
// tab's chat button, the core's report of the room to the main view, and the windows that
// open on their own frame threads (the demo world's farm guild and its clan).
#include "core/test_controls.h"
#include "os/ui/window.h"
#include "skin/controls/label_ctrl.h"
#include "testing/test_support.h"
#include "views/conversation/clan_chat_view.h"
#include "views/conversation/guild_chat_view.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/friend_list_pane.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

constexpr uint32_t kFarm = 0x12101; // the farm guild "새싹 농부회" has a chat room
constexpr uint32_t kLegend = 0x1200B; // the clan "푸른 늑대"

class GuildTabChatTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterConversationControls();
        RegisterGuildChatWindow();
        RegisterClanChatWindow();
        Start();
        SubmitLogin(mainwindowtest::kDemoId, mainwindowtest::kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
    }
    void Deliver()
    {
        Settle();
        zqcore::WaitIdle();
        Settle();
    }
    // The guild tab of the game, the guild's members once the core reported them. The
    // login's own builds of the tab (for the game shown) may still come on a slow machine:
    // built again until the guild's name shows and stays.
    void ShowGuildTab(uint32_t gameCode, const std::string& guildName)
    {
        const auto shows = [&] {
            std::string name;
            OnMain([&] {
                name = mainwindowtest::TextOf(
                    MainView()->GetPane()->GetFriendList(), u"content_guild_pane.guildname_text");
            });
            return name == guildName;
        };
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        do {
            for (int build = 0; build < 2; ++build) {
                OnMain([&] { MainView()->GetPane()->GetFriendList()->BuildGuildTab(gameCode, 1, true); });
                Deliver();
            }
            if (shows()) {
                Deliver();
                if (shows())
                    return;
            }
        } while (std::chrono::steady_clock::now() < limit);
        ADD_FAILURE() << "the guild tab never showed " << guildName;
    }
    bool PressChat()
    {
        bool taken = false;
        OnMain([&] { taken = MainView()->GetPane()->GetFriendList()->OnGuildButton(u"btn_joinchat"); });
        Deliver();
        return taken;
    }
    template <class View> std::string Title(RZFrameList list)
    {
        const std::vector<CRZFrame*> frames = Manager().FramesOf(list);
        if (frames.size() != 1)
            return "<" + std::to_string(frames.size()) + " windows>";
        auto* view = dynamic_cast<View*>(frames[0]->GetFrameView());
        std::string title = "<none>";
        os::RunOnOwnerThread(frames[0]->GetHandle(), [&] {
            if (view && view->GetChatPane())
                title = mainwindowtest::TextOf(view->GetChatPane(), u"txt_opponent");
        });
        return title;
    }
};

TEST_F(GuildTabChatTest, TheChatButtonOpensTheGuildsRoomOnce)
{
    ShowGuildTab(kFarm, "새싹 농부회");
    ASSERT_TRUE(PressChat());
    EXPECT_EQ(Title<CRZGuildChatView>(kGuildChatFrames), "새싹 농부회(3명)");
    // Again: the core brings the same room forward, and no second window opens.
    ASSERT_TRUE(PressChat());
    EXPECT_EQ(Title<CRZGuildChatView>(kGuildChatFrames), "새싹 농부회(3명)");
}

TEST_F(GuildTabChatTest, TheChatButtonOfAClanOpensTheClanChat)
{
    ShowGuildTab(kLegend, "푸른 늑대");
    ASSERT_TRUE(PressChat());
    EXPECT_EQ(Title<CRZClanChatView>(kClanChatFrames), "푸른 늑대(3명)");
    EXPECT_TRUE(Manager().FramesOf(kGuildChatFrames).empty()) << "a clan has no chat room";
}

} // namespace
