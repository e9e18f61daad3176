// Files: one sent to a friend from the friend's menu; the friend sends it back, it lands in
// the download folder, and "열기" shows it in its folder without running it (it is a desktop
// launcher that would leave a mark if run); the send window shows it sent whole.
#include "app/testing/journey_steps.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The file windows: their title on the card, and the first row of the list (the name, the
// size, the progress bar with its figure, and at the right the row's button: "받기", then
// "열기" in its place).
const os::Font kFileRowFont { u"돋움", 12 };
const os::Font kProgressFont { u"돋움", 10 };
constexpr int kRowButtonY = 94;
// From the window's right edge to the middle of the row's "받기" and of its "열기".
constexpr int kReceiveFromRight = 93, kOpenFromRight = 77;
// The first row's progress bar: its inside spans these columns from the window's right edge.
constexpr int kBarStartFromRight = 191, kBarEndFromRight = 114;
// The file windows' close button.
constexpr int kCloseFromRight = 36, kCloseY = 36;
constexpr char kLauncherName[] = "game.desktop";

// The first row's progress bar filled to its end (its figure is too faint on the bar to be
// read back): the same colour at both ends of its inside, not the empty bar's.
bool BarFull(const Picture& window)
{
    constexpr uint32_t kEmptyBar = 0xFFF4F6F8;
    const uint32_t start = window.At(window.Width() - kBarStartFromRight + 2, kRowButtonY);
    const uint32_t end = window.At(window.Width() - kBarEndFromRight, kRowButtonY);
    return start == end && start != kEmptyBar;
}

std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

class FilesJourney : public DemoJourney {
protected:
    // The desktop's opener, which a file manager would answer, replaced by one that only
    // notes what it was asked to open; found first on the program's PATH.
    void ReplaceOpener()
    {
        const std::filesystem::path bin = Home() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Opened().string() << "'\n";
        chmod((bin / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        SetProgramSetting("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    }
    std::filesystem::path Opened() const { return Home() / "opened.txt"; }

    // A button of the file window's first row, so many pixels from the window's right edge.
    void ClickRowButton(const ShownWindow& window, int fromRight)
    {
        Click(window, window.rect.width - fromRight, kRowButtonY);
    }
};

TEST_F(FilesJourney, SentFromTheFriendMenuAndReceivedBack)
{
    ReplaceOpener();
    // A launcher, which would run a command if the desktop opened it.
    const std::filesystem::path ran = Home() / "ran.txt";
    const std::filesystem::path outbox = Home() / "outbox";
    std::filesystem::create_directories(outbox);
    std::ofstream(outbox / kLauncherName)
        << "[Desktop Entry]\nType=Application\nName=Game\nExec=touch " << ran.string() << "\n";

    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main));
    ASSERT_TRUE(OpenFriendList(main));
    // Sent from the friend's menu, through the desktop's file chooser.
    ASSERT_TRUE(SendFileFromFriendMenu(main, outbox / kLauncherName));

    // The send window carries the file over; once it arrived the friend sends it back: a
    // receive window offers it, a step aside in front of the send window.
    const FileWindows files = WaitForSendAndOffer();
    ASSERT_TRUE(files.sending && files.receiving);
    // Return closed the chooser without GTK finding anything amiss.
    EXPECT_EQ(ProgramOutput().find("Gtk-CRITICAL"), std::string::npos) << ProgramOutput();
    const ShownWindow& receiving = files.receiving;
    EXPECT_TRUE(WaitForText(receiving, u"파일 받기", kFileTitleFont, "the receive window's title"));
    EXPECT_TRUE(WaitForText(receiving, u"game.desktop", kFileRowFont, "the offered file in the receive window"));
    EXPECT_TRUE(WaitForText(receiving, u"수신 요청 중", kProgressFont, "the offer waiting for the user"));
    Shot(receiving, "file-offered");
    // Taken into the download folder.
    ClickRowButton(receiving, kReceiveFromRight);
    EXPECT_TRUE(WaitFor(receiving, "the file received", BarFull));
    const std::filesystem::path received = Home() / "Documents" / "젤보 퀼" / kLauncherName;
    EXPECT_TRUE(WaitUntil("the file in the download folder", [&] { return std::filesystem::exists(received); }));
    Shot(receiving, "file-received");

    // "열기" on the row shows the folder; the launcher never runs.
    ClickRowButton(receiving, kOpenFromRight);
    EXPECT_TRUE(WaitUntil("the desktop asked to open something", [&] { return !FirstLine(Opened()).empty(); }));
    EXPECT_EQ(FirstLine(Opened()), received.parent_path().string()) << "the opener is given the file's folder";
    EXPECT_FALSE(std::filesystem::exists(ran)) << "the received launcher ran";

    // The send window, brought forward, lists the file sent whole.
    const ShownWindow& sending = files.sending;
    BringForward(sending, receiving);
    EXPECT_TRUE(WaitForText(sending, u"파일 보내기", kFileTitleFont, "the send window's title"));
    EXPECT_TRUE(WaitForText(sending, u"game.desktop", kFileRowFont, "the file in the send window"));
    EXPECT_TRUE(WaitFor(sending, "the send window's bar full", BarFull));
    Shot(sending, "file-sent");

    // The receive window closes from its button once it is in front again.
    BringForward(receiving, sending);
    Click(receiving, receiving.rect.width - kCloseFromRight, kCloseY);
    EXPECT_TRUE(WaitUntil("the receive window closed", [&] { return !WhereIs(receiving); }));
}

} // namespace
