// The chat history a person keeps: "대화 내용 저장" ticked on the settings' saving page and
// confirmed with OK, a chat with a friend, and the chat's lines, both sides', in a text file
// of the folder the settings showed, named after the friend and the day.
#include "app/testing/journey_steps.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// Points in the settings window's client area: the saving page's tab, the check box
// "대화 내용 저장" on that page, and the OK button.
constexpr int kSavingTabX = 60, kSavingTabY = 205;
const Box kChatHistoryBox { 148, 134, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;
// The chat window's input, from its bottom edge, and its history.
constexpr int kInputBottomGap = 50;
constexpr int kHistoryLeft = 8, kHistoryTop = 75, kHistoryBottomGap = 150;
const os::Font kHistoryFont { u"돋움", 12 };
// What the settings show as the folder while the user has chosen none.
constexpr char kDefaultFolderName[] = "젤보 퀼";

bool Ticked(const Picture& settings)
{
    // A ticked box is filled with the accent colour.
    const Box inside { kChatHistoryBox.x + 4, kChatHistoryBox.y + 4, kChatHistoryBox.width - 8,
        kChatHistoryBox.height - 8 };
    return settings.Coloured(inside) > inside.width * inside.height / 3;
}

// The history files of the friend "haneul" anywhere in the home.
std::vector<fs::path> HistoryFiles(const fs::path& home)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.starts_with("haneul_") && name.ends_with(".txt"))
            found.push_back(it->path());
    }
    return found;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(DemoJourney, ChatsGoIntoTheHistoryOnceTheSettingsKeepIt)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));

    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    Click(settings, kSavingTabX, kSavingTabY);
    EXPECT_FALSE(Ticked(Settled(settings))) << "no history by default";
    Click(settings, kChatHistoryBox.x + 8, kChatHistoryBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the box ticked", Ticked));
    EXPECT_TRUE(WaitForText(settings, u"대화 내용 저장 폴더", os::Font { u"돋움", 11 }, "the folder's line shown"));
    Shot(settings, "history-ticked");
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));

    ASSERT_TRUE(OpenFriendList(main));
    const std::optional<Box> friendRow = Settled(main).Find(u"하늘", kOnlineFriendFont);
    ASSERT_TRUE(friendRow);
    DoubleClick(main, friendRow->x + friendRow->width / 2, friendRow->y + friendRow->height / 2);
    const ShownWindow chat = WaitForPaintedWindow("하늘@젤보님과의 대화창");
    ASSERT_TRUE(chat);
    Click(chat, chat.rect.width / 3, chat.rect.height - kInputBottomGap);
    Type("hello history");
    Key("Return");
    const Box history { kHistoryLeft, kHistoryTop, chat.rect.width - 2 * kHistoryLeft,
        chat.rect.height - kHistoryTop - kHistoryBottomGap };
    EXPECT_TRUE(WaitForText(
        chat, u"\"hello history\" 잘 받았어요!", kHistoryFont, "the friend's answer, in the chat", history));
    Shot(chat, "chat-answered");

    // Both lines, in the transcript's form, in one file of the folder the settings showed.
    const std::regex line(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] (.+) : (.+)\r)");
    std::vector<std::string> lines;
    EXPECT_TRUE(WaitUntil("the chat's lines in the history file", [&] {
        const std::vector<fs::path> files = HistoryFiles(Home());
        if (files.size() != 1)
            return false;
        lines = FileLines(files[0]);
        return lines.size() == 2;
    }));
    const std::vector<fs::path> files = HistoryFiles(Home());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path().filename(), kDefaultFolderName);
    std::smatch parts;
    ASSERT_EQ(lines.size(), 2u) << ReadAll(files[0]);
    ASSERT_TRUE(std::regex_match(lines[0], parts, line)) << lines[0];
    EXPECT_EQ(parts[1], "데모");
    EXPECT_EQ(parts[2], "hello history");
    ASSERT_TRUE(std::regex_match(lines[1], parts, line)) << lines[1];
    EXPECT_EQ(parts[1], "하늘");
    EXPECT_EQ(parts[2], "\"hello history\" 잘 받았어요!");
}
