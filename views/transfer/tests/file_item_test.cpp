// A file's row on its own: its size and percent texts, what each state shows, and where a
// received file lies and how it is opened.
#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/shell/launch.h"
#include "os/text/encoding.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/shape_ctrl.h"
#include "skin/resource_manager.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/transfer/file_item_ctrl.h"
#include "views/transfer/received_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(FileItemTexts, SizesAndPercents)
{
    const struct {
        uint32_t size;
        const char* text;
    } sizes[] = {
        { 0, "0 Byte" },
        { 1024, "1024 Byte" },
        { 1025, "1 KB" },
        { 1048576, "1024 KB" },
        { 1048577, "1.00 MB" },
        { 3u * 1024 * 1024 * 1024, "3072.00 MB" },
    };
    for (const auto& c : sizes)
        EXPECT_EQ(os::Utf16ToUtf8(FileSizeText(c.size)), c.text) << c.size;

    EXPECT_EQ(FilePercent(0, 0), 0u) << "an empty file";
    EXPECT_EQ(FilePercent(1536u * 1024 * 1024, 3u * 1024 * 1024 * 1024), 50u) << "3 GB, half of it: no overflow";
    EXPECT_EQ(FilePercent(999, 1000), 99u) << "whole percents, cut";
    EXPECT_EQ(FilePercent(UINT32_MAX, UINT32_MAX), 100u);
}

// A row built from the shipped template shows each state's text, colour, bar and buttons.
class FileItemLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    static bool Shown(CSkinCtrl& item, const char16_t* name)
    {
        CSkinCtrl* control = item.FindChild(name);
        return control && (control->GetFlags() & kSkinVisible);
    }

    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
};

TEST_F(FileItemLook, EveryStateShowsItsTextBarAndButtons)
{
    enum : uint32_t { R = 1, C = 2, O = 4 }; // receive with reject, cancel, open
    const struct {
        uint32_t state;
        bool sendItem;
        const char* text;
        os::Argb color;
        uint32_t bar;
        uint32_t buttons;
    } cases[] = {
        { 0, false, "상태 알수 없음", kFileBarGrey, 0, C },
        { 1, true, "수신 요청 중", kFileBarGrey, 0, C },
        { 2, true, "25%", kFileBarBlue, 25, C },
        { 3, true, "100%", kFileBarBlue, 100, 0 }, // the sender has nothing to open
        { 3, false, "100%", kFileBarBlue, 100, O },
        { 4, false, "수신 요청 중", kFileBarGrey, 0, R },
        { 5, false, "25%", kFileBarBlue, 25, C },
        { 6, false, "100%", kFileBarBlue, 100, O },
        { 100, true, "파일 생성 에러", kFileBarGrey, 0, C },
        { 101, false, "파일 읽기 에러", kFileBarGrey, 0, C },
        { 102, false, "파일 쓰기 에러", kFileBarGrey, 0, C },
        { 103, true, "네트웍 에러", kFileBarGrey, 0, C },
        { 104, false, "세션 에러", kFileBarGrey, 0, C },
        { 105, false, "파일 수신 불가", kFileBarGrey, 0, C },
        { 200, false, "취소되었습니다", kFileBarGrey, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.sendItem ? " send" : " receive"));
        CRZFileEventRecord event;
        event.m_fileId = 7;
        RZCopyWide(event.m_fileName, u"사진.png");
        event.m_transferState = c.state;
        event.m_fileSize = 4000;
        event.m_bytesTransferred = 1000;
        std::unique_ptr<CRZFileItemCtrl> item = c.sendItem
            ? std::make_unique<CRZFileItemCtrl>(static_cast<CRZFileUploadSession*>(nullptr))
            : std::make_unique<CRZFileItemCtrl>(static_cast<CRZFileDownloadSession*>(nullptr), u"");
        ASSERT_EQ(item->Create(event), 1);
        item->Update();
        std::u16string text;
        item->FindChild<CSkinTextCtrl>(u"column0")->GetText(text);
        EXPECT_EQ(os::Utf16ToUtf8(text), "사진.png");
        item->FindChild<CSkinTextCtrl>(u"column1")->GetText(text);
        EXPECT_EQ(os::Utf16ToUtf8(text), "3 KB");
        auto* bar = item->FindChild<CSkinProgressCtrl>(u"column2");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(bar->GetText()), c.text);
        EXPECT_EQ(bar->GetTextColor(), c.color);
        EXPECT_EQ(bar->GetPos(), c.bar);
        EXPECT_EQ(Shown(*item, u"btn_filerecvtext"), (c.buttons & R) != 0);
        EXPECT_EQ(Shown(*item, u"slash"), (c.buttons & R) != 0);
        EXPECT_EQ(Shown(*item, u"btn_filerejecttext"), (c.buttons & R) != 0);
        EXPECT_EQ(Shown(*item, u"btn_filecanceltext"), (c.buttons & C) != 0);
        EXPECT_EQ(Shown(*item, u"btn_fileopentext"), (c.buttons & O) != 0);
        EXPECT_EQ(item->GetHeight(), CRZFileItemCtrl::kHeight);
        item->Destroy();
    }
}

// A state this program does not know hides the buttons and leaves the bar as it was.
TEST_F(FileItemLook, AnUnknownStateKeepsTheBar)
{
    CRZFileEventRecord event;
    event.m_transferState = kFileStateReceiving;
    event.m_fileSize = 100;
    event.m_bytesTransferred = 40;
    CRZFileItemCtrl item(static_cast<CRZFileDownloadSession*>(nullptr), u"");
    ASSERT_EQ(item.Create(event), 1);
    item.Update();
    event.m_transferState = 7;
    event.m_bytesTransferred = 90;
    item.SetEvent(event);
    item.Update();
    auto* bar = item.FindChild<CSkinProgressCtrl>(u"column2");
    EXPECT_EQ(os::Utf16ToUtf8(bar->GetText()), "40%");
    EXPECT_EQ(bar->GetPos(), 40u);
    for (const char16_t* name :
        { u"btn_filerecvtext", u"slash", u"btn_filerejecttext", u"btn_filecanceltext", u"btn_fileopentext" })
        EXPECT_FALSE(Shown(item, name)) << os::Utf16ToUtf8(name);
    item.Destroy();
}

// A peer names the file: only a plain name lands in the folder, anything else names no file.
TEST(ReceivedFiles, APeersNameNeverLeavesTheFolder)
{
    const struct {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* path;
    } cases[] = {
        { u"/home/me/받은 파일", u"사진.png", u"/home/me/받은 파일/사진.png" },
        { u"/home/me/in/", u"a.txt", u"/home/me/in/a.txt" },
        { u"/home/me/in", u"../a.txt", u"" },
        { u"/home/me/in", u"sub/a.txt", u"" },
        { u"/home/me/in", u"..\\a.txt", u"" },
        { u"/home/me/in", u"..", u"" },
        { u"/home/me/in", u".", u"" },
        { u"/home/me/in", u"", u"" },
        { u"/home/me/in", u"a\nb", u"" },
        { u"", u"a.txt", u"" },
        { u"/", u"a.txt", u"/a.txt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceivedFilePath(c.folder, c.name), c.path)
            << os::Utf16ToUtf8(c.folder) << " + " << os::Utf16ToUtf8(c.name);
}

// Opening a received file never runs it: a program is shown in its folder, a link or a
// missing file opens nothing.
TEST(ReceivedFiles, OpeningNeverRunsAFile)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / ("zq_received_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "in");
    std::ofstream(root / "bin" / "xdg-open") << "#!/bin/sh\n";
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    std::ofstream(root / "in" / "note.txt") << "hello";
    std::ofstream(root / "in" / "run.sh") << "#!/bin/sh\n";
    fs::permissions(root / "in" / "run.sh", fs::perms::owner_all);
    std::ofstream(root / "in" / "app.desktop") << "[Desktop Entry]\n";
    // What a file is, whatever its name says: a launcher behind a blank, a launcher or a
    // program named as a document, a script without its execute bit.
    const char launcher[] = "# made elsewhere\n\n[Desktop Entry]\nType=Application\nExec=true\n";
    std::ofstream(root / "in" / "invoice.desktop ") << launcher;
    std::ofstream(root / "in" / "invoice.desktop.") << launcher;
    std::ofstream(root / "in" / "report.pdf") << launcher;
    std::ofstream(root / "in" / "photo.jpg") << std::string("\x7f"
                                                            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0",
        20);
    std::ofstream(root / "in" / "setup.txt") << "#!/bin/sh\ntrue\n";
    std::ofstream(root / "in" / "game.exe ") << "MZ\x90\0\x03\0\0\0";
    std::ofstream(root / "secret.txt") << "not received";
    fs::create_symlink(root / "secret.txt", root / "in" / "link.txt");

    std::optional<zqtest::ScopedEnv> pathSetting(std::in_place, "PATH", (root / "bin").string());
    std::vector<std::vector<std::string>> started;
    const os::SpawnHook previous = os::SetSpawnHook([&](const std::vector<std::string>& words, uint32_t*) {
        started.push_back(words);
        return true;
    });
    const std::string opener = (root / "bin" / "xdg-open").string();
    const std::string folder = (root / "in").string();
    const struct {
        const char* file;
        bool opened;
        std::string what;
    } cases[] = {
        { "note.txt", true, folder + "/note.txt" },
        { "run.sh", true, folder }, // a program: its folder
        { "app.desktop", true, folder }, // a launcher: its folder
        { "invoice.desktop ", true, folder },
        { "invoice.desktop.", true, folder },
        { "report.pdf", true, folder },
        { "photo.jpg", true, folder },
        { "setup.txt", true, folder },
        { "game.exe ", true, folder },
        { "link.txt", false, "" },
        { "missing.txt", false, "" },
    };
    for (const auto& c : cases) {
        started.clear();
        const std::u16string path = os::Utf8ToUtf16(folder + "/" + c.file);
        EXPECT_EQ(OpenReceivedFile(path), c.opened) << c.file;
        if (c.opened)
            EXPECT_EQ(started, (std::vector<std::vector<std::string>> { { opener, c.what } })) << c.file;
        else
            EXPECT_TRUE(started.empty()) << c.file;
    }
    started.clear();
    EXPECT_FALSE(OpenReceivedFile(u""));
    EXPECT_TRUE(OpenFolder(os::Utf8ToUtf16(folder)));
    EXPECT_FALSE(OpenFolder(os::Utf8ToUtf16(folder + "/note.txt"))) << "only a folder";
    EXPECT_EQ(started, (std::vector<std::vector<std::string>> { { opener, folder } }));

    os::SetSpawnHook(previous);
    pathSetting.reset();
    fs::remove_all(root);
}

} // namespace
