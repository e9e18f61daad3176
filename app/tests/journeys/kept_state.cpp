// What the user changes that the stand-in core keeps: the settings window's "대화 내용
// 저장" switch (kept in the core's local configuration) and a renamed friend group (kept
// as the portal's servers keep the account's groups) are both there again after the
// program is ended and started again in the same home. Where they cannot be kept, the
// user is told.
#include "app/testing/journey_steps.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The friend list's group titles.
const os::Font kGroupTitleFont { u"돋움", 12, os::FontStyleBold };
// The settings window: the "저장 설정" tab, and on its page the check box "대화 내용 저장"
// with its label; the OK button.
constexpr int kSaveTabX = 74, kSaveTabY = 208;
const Box kChatHistoryBox { 148, 134, 16, 16 };
// Under it, once ticked: the folder's title and its field.
const Box kHistoryFolderTitle { 148, 158, 220, 20 };
const Box kHistoryFolderField { 152, 184, 150, 18 };
const os::Font kSettingsLabelFont { u"돋움", 12 };
const os::Font kFolderTitleFont { u"돋움", 11 };
constexpr int kOkX = 260, kOkY = 399;
// The rename dialog: its name field and OK button.
constexpr int kGroupNameX = 160, kGroupNameY = 94;
constexpr int kRenameOkX = 133, kRenameOkY = 155;

bool Ticked(const Picture& settings)
{
    const Box inside { kChatHistoryBox.x + 4, kChatHistoryBox.y + 4, kChatHistoryBox.width - 8,
        kChatHistoryBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

class KeptStateJourney : public KeptWorldJourney {
protected:
    // The settings window on its "저장 설정" page.
    ShownWindow OpenSavePage(const ShownWindow& main)
    {
        Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
        const ShownWindow settings = WaitForPaintedWindow("환경 설정");
        if (!settings)
            return {};
        Click(settings, kSaveTabX, kSaveTabY);
        if (!WaitForText(settings, u"대화 내용 저장", kSettingsLabelFont, "the page of the chat history"))
            return {};
        Settled(settings);
        return settings;
    }

    // The group "게임 친구" renamed "주말 파티" from its menu; the dialog's picture under
    // that name when one is given.
    bool RenameTheGameFriends(const ShownWindow& main, const char* shot = nullptr)
    {
        const std::optional<Box> group = WaitForText(main, u"게임 친구", kGroupTitleFont, "the group's title");
        if (!group)
            return false;
        Click(main, group->x + group->width / 2, group->y + group->height / 2, 3);
        if (!ChooseFromMenu(u"그룹 이름 바꾸기"))
            return false;
        const ShownWindow rename = WaitForPaintedWindow("그룹명 변경");
        if (!rename)
            return false;
        Click(rename, kGroupNameX, kGroupNameY);
        ClearField();
        Type("주말 파티");
        if (shot)
            Shot(rename, shot);
        Click(rename, kRenameOkX, kRenameOkY);
        return WaitForWindowGone("그룹명 변경");
    }
};

TEST_F(KeptStateJourney, TheChatHistorySwitchAndARenamedGroupHoldAcrossARestart)
{
    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));

    ASSERT_TRUE(RenameTheGameFriends(main, "new-name"));
    EXPECT_TRUE(WaitForText(main, u"주말 파티", kGroupTitleFont, "the group's new title"));
    Shot(main, "group-renamed");

    // The chat history switched on and applied.
    ShownWindow settings = OpenSavePage(main);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(Ticked(Look(settings))) << "the chat history is not kept by default";
    Click(settings, kChatHistoryBox.x + 8, kChatHistoryBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the switch ticked", Ticked));
    const Picture ticked = Shot(settings, "chat-history-on");
    EXPECT_TRUE(ticked.Find(u"대화 내용 저장 폴더", kFolderTitleFont, kHistoryFolderTitle))
        << "the folder's title, drawn once";
    EXPECT_GT(ticked.Ink(kHistoryFolderField), 0) << "the field shows where chats are kept";
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));

    ASSERT_EQ(ExitFromMainMenu(main), 0);

    // Started again in the same home: both are as the user left them.
    main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(OpenFriendList(main));
    EXPECT_TRUE(WaitForText(main, u"주말 파티", kGroupTitleFont, "the renamed group after the restart"));
    Shot(main, "group-after-restart");
    settings = OpenSavePage(main);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(Ticked(Look(settings))) << "the chat history switch stays on after a restart";
    const Picture after = Shot(settings, "chat-history-after-restart");
    EXPECT_GT(after.Ink(kHistoryFolderField), 0) << "the folder field after a restart";
}

TEST_F(KeptStateJourney, AChangeThatCannotBeKeptIsTold)
{
    // A file stands where the stand-in core keeps its files.
    std::filesystem::create_directories(Home() / "data" / "zelvoquil");
    std::ofstream(Home() / "data" / "zelvoquil" / "core") << "not a folder";

    ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    ASSERT_TRUE(RenameTheGameFriends(main));

    const ShownWindow box = WaitForPaintedWindow("ZelvoQuil 안내");
    ASSERT_TRUE(box);
    EXPECT_TRUE(WaitForText(box, u"저장하려던 파일:", kBoxTextFont, "where it was to be kept"));
    Shot(box, "not-kept");
    Click(box, box.rect.width / 2, box.rect.height - 41); // its OK
    ASSERT_TRUE(WaitForWindowGone("ZelvoQuil 안내"));
    EXPECT_TRUE(WaitForText(main, u"주말 파티", kGroupTitleFont, "the new title, for this run"));
}

} // namespace
