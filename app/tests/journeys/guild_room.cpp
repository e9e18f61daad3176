// The farm guild's chat room, opened from the main window's guild tab: its members in the
// title, a line said there with a member's answer, the transcript saved where the user's
// documents are; then a file sent to a friend from the chat window's "파일" button.
#include "app/testing/journey_steps.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using zqtest::Box;
using zqtest::ShownWindow;

const os::Font kTabFont { u"돋움", 12 }; // the friend list's tabs
const os::Font kButtonFont { u"돋움", 11 }; // the small buttons of the list and the chats
const os::Font kGuildNameFont { u"돋움", 12, os::FontStyleBold };
const os::Font kRoomTitleFont { u"돋움", 14, os::FontStyleBold };
const os::Font kHistoryFont { u"돋움", 12 };
const os::Font kGroupTitleFont { u"돋움", 12, os::FontStyleBold }; // a friend group's title
const os::Font kFileItemFont { u"돋움", 12 };
const os::Font kSortFont { u"돋움", 11 }; // the friends tab's sort choices

class GuildRoomJourney : public DemoJourney {
protected:
    // Clicks the middle of a text once the window shows it.
    bool ClickText(const ShownWindow& window, std::u16string_view text, const os::Font& font, const std::string& what)
    {
        const std::optional<Box> at = WaitForText(window, text, font, what);
        if (at)
            Click(window, at->x + at->width / 2, at->y + at->height / 2);
        return at.has_value();
    }

    // Picks the file of the journey's home in the open chooser that shows: its place "Home"
    // at the side, then a double click on the file's row (the list sorts by name: the
    // Hangul name comes last, after the tenth row's top).
    bool PickLastInHome()
    {
        const ShownWindow chooser = WaitForPaintedWindow("보낼 파일 선택");
        if (!chooser)
            return false;
        Click(chooser, 57, 59);
        WaitForPaint(chooser);
        Shot(chooser, "chooser-home");
        DoubleClick(chooser, 228, 290);
        return WaitForWindowGone("보낼 파일 선택");
    }
};

TEST_F(GuildRoomJourney, TheGuildRoomAndAFileFromAChat)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    // The first login shows the farm, whose guild has a chat room.
    ASSERT_TRUE(OpenFriendList(main, u"햇살농부"));
    Shot(main, "friend-list"); // once the list stopped sliding
    const std::optional<Box> tab = WaitForText(main, u"길드", kTabFont, "the guild tab");
    ASSERT_TRUE(tab);
    Click(main, tab->x + tab->width / 2, tab->y + tab->height / 2);
    const std::optional<Box> guildName
        = WaitForText(main, u"새싹 농부회", kGuildNameFont, "the guild's name on its tab");
    ASSERT_TRUE(guildName);
    // Only the guild tab's own controls, from right under the tabs: the friends tab's sorting
    // and add buttons are gone, and leave no empty band behind.
    const zqtest::Picture guildTab = Shot(main, "guild-tab");
    for (const char16_t* friendsOnly : { u"상태별", u"그룹별" })
        EXPECT_FALSE(guildTab.Find(friendsOnly, kSortFont)) << "the friends tab's sort choice on the guild tab";
    EXPECT_LT(guildName->y - tab->Bottom(), 32) << "the guild's name right under the tabs";
    const Box addButtons { main.rect.width - 120, guildName->y - 4, 100, 22 }; // +친구, +그룹 stood there
    EXPECT_LE(guildTab.Ink(addButtons), 0) << "the friends tab's add buttons on the guild tab";
    // The chat button ends the row of the guild's buttons under its name, at the list's right.
    Click(main, main.rect.width - 54, guildName->y + 28);

    const ShownWindow room = WaitForPaintedWindow("길드 대화창");
    ASSERT_TRUE(room);
    EXPECT_TRUE(WaitForText(room, u"새싹 농부회(3명)", kRoomTitleFont, "the room's name and its members"));
    Shot(room, "guild-room");

    // A line said in the room shows in its history, and a member answers it.
    Click(room, room.rect.width / 2 - 40, room.rect.height - 50);
    Type("farm ok 안녕하세요");
    Key("Return");
    EXPECT_TRUE(WaitForText(room, u"farm ok 안녕하세요", kHistoryFont, "the line in the room's history"));
    EXPECT_TRUE(WaitForText(room, u"\"farm ok 안녕하세요\" 좋아요!", kHistoryFont, "a member's answer in the history"));
    Shot(room, "guild-room-talk");

    // The transcript: the chooser opens in the documents' folder with a name proposed.
    const std::filesystem::path folder = Home() / "Documents" / "젤보 퀼";
    Click(room, 213, room.rect.height - 114); // the room's save button
    const ShownWindow saver = WaitForPaintedWindow("대화 내용 저장"); // titled after what it saves
    ASSERT_TRUE(saver);
    Shot(saver, "save-transcript");
    Key("Return");
    ASSERT_TRUE(WaitForWindowGone("대화 내용 저장"));
    std::filesystem::path saved;
    const auto written = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            saved = entry.path();
        return !saved.empty() && std::filesystem::file_size(saved, error) > 0;
    };
    // The chooser is gone once the program has the name; the file follows at once.
    for (const auto end = std::chrono::steady_clock::now() + zqtest::kJourneyWait;
         !written() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(written()) << "the transcript in the documents' folder";
    if (!saved.empty()) {
        EXPECT_EQ(saved.filename().string().rfind("새싹 농부회_", 0), 0u) << saved;
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line("f\0a\0r\0m\0 \0o\0k\0", 14); // as the transcript's UTF-16 holds it
        EXPECT_NE(bytes.find(line), std::string::npos) << "the line said in the room";
    }
    Click(room, room.rect.width - 24, 14); // its close button
    ASSERT_TRUE(WaitForWindowGone("길드 대화창"));

    // A chat with a friend, and a file sent from it.
    const std::filesystem::path file = Home() / "수확 사진.txt";
    std::ofstream(file) << "pumpkins\n";
    ASSERT_TRUE(ClickText(main, u"친구", kTabFont, "the friends tab"));
    EXPECT_TRUE(WaitForText(main, u"상태별", kSortFont, "the friends tab's sort choice, back with its tab"));
    // The guild's members list him too: he is looked for under the friends' group once it shows.
    const std::optional<Box> group = WaitForText(main, u"기본 친구", kGroupTitleFont, "the friends' group");
    ASSERT_TRUE(group);
    const std::optional<Box> friendAt = WaitForText(main, u"햇살농부", kOnlineFriendFont, "the friend in the list",
        Box { group->x, group->Bottom(), 1 << 16, 1 << 16 });
    ASSERT_TRUE(friendAt);
    DoubleClick(main, friendAt->x + friendAt->width / 2, friendAt->y + friendAt->height / 2);
    const ShownWindow chat = WaitForPaintedWindow("햇살농부*님과의 대화창");
    ASSERT_TRUE(chat);
    Shot(chat, "chat");
    Click(chat, 159, chat.rect.height - 114); // the chat's "파일" button
    ASSERT_TRUE(PickLastInHome());
    // The send window offers the file; the friend sends it back once it arrived, and his
    // offer opens a step aside in front of it.
    const FileWindows files = WaitForSendAndOffer();
    ASSERT_TRUE(files.sending && files.receiving);
    const ShownWindow& sending = files.sending;
    BringForward(sending, files.receiving);
    EXPECT_TRUE(WaitForText(sending, u"파일 보내기", kFileTitleFont, "the send window's title"));
    EXPECT_TRUE(WaitForText(sending, u"수확 사진.txt", kFileItemFont, "the file in the send window"));
    Shot(sending, "send-window");
}

} // namespace
