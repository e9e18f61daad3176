// The file transfer windows end to end against the stand-in core's demo world: sending
// a file to a friend, who sends it back, and receiving it; refusing, failing, cancelling
// and closing; the download folder; the limits of a session's list.
#include "core/test_controls.h"
#include "os/shell/file_dialog.h"
#include "protocol/session_requests.h"
#include "shell/options.h"
#include "skin/controls/edit_ctrl.h"
#include "views/main/friend_tree_items.h"
#include "views/transfer/received_files.h"
#include "views/transfer/tests/transfer_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace transfertest;
namespace fs = std::filesystem;

using R = RowLook;

// The friend's key, as the friend list holds it.
CRZUserKey FriendKey()
{
    std::vector<CRZCategoryFriendsRecord> groups;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient::GetInstance().GetFriendList(true, groups, friends);
    for (const CRZCategoryFriendsRecord& group : groups)
        friends.insert(friends.end(), group.m_friends.begin(), group.m_friends.end());
    for (const CRZFriendInfoRecord& f : friends)
        if (std::u16string(f.m_loginId) == kFriendId)
            return f.m_key;
    return {};
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TransferTest, SendAFileToAFriendAndReceiveItBack)
{
    LogIn();
    const fs::path sent = MakeFile("여행 사진.txt", std::string(3000, 'z'));
    std::vector<CRZFilePathRecord> files(1);
    RZCopyWide(files[0].m_path, os::Utf8ToUtf16(sent.string()).c_str());
    OnMain([&] { CRZClient::GetInstance().RequestFileUploadSessionEx(FriendKey(), files); });

    // The core's new upload session opens the send window.
    CRZFileTransferView* send = WaitForWindow(IRZFileTransferView::kSendWindow);
    ASSERT_NE(send, nullptr);
    Advance(0);
    std::string partner;
    On(send, [&] { partner = TextOf(send->GetSendPane(), u"txt_fromid"); });
    EXPECT_EQ(partner, kFriendName);
    EXPECT_EQ(Rows(send),
        (std::vector<R> { { "여행 사진.txt", "2 KB", "수신 요청 중", 0, kFileBarGrey, false, false, true } }));
    EXPECT_TRUE(ButtonEnabled(send, u"btn_cancelall"));
    EXPECT_FALSE(ButtonEnabled(send, u"btn_removesendcompleted"));

    // The friend takes it, then it goes over.
    Advance(1000);
    EXPECT_EQ(
        Rows(send), (std::vector<R> { { "여행 사진.txt", "2 KB", "50%", 50, kFileBarBlue, false, false, true } }));
    Advance(1000);
    EXPECT_EQ(
        Rows(send), (std::vector<R> { { "여행 사진.txt", "2 KB", "100%", 100, kFileBarBlue, false, false, false } }));
    EXPECT_FALSE(ButtonEnabled(send, u"btn_cancelall"));
    EXPECT_TRUE(ButtonEnabled(send, u"btn_removesendcompleted"));
    bool refreshing = true;
    On(send, [&] { refreshing = send->GetSendPane()->IsRefreshing(); });
    EXPECT_FALSE(refreshing) << "every file finished: the list stops refreshing";

    // The demo friend sends it straight back: the receive window opens with the offer.
    CRZFileTransferView* receive = WaitForWindow(IRZFileTransferView::kReceiveWindow);
    ASSERT_NE(receive, nullptr);
    Advance(0);
    EXPECT_EQ(Rows(receive),
        (std::vector<R> { { "여행 사진.txt", "2 KB", "수신 요청 중", 0, kFileBarGrey, true, true, false } }));
    EXPECT_TRUE(ButtonEnabled(receive, u"btn_recvall"));
    std::u16string folder;
    On(receive, [&] { folder = receive->GetRecvPane()->FindChild<CSkinEditCtrl>(u"edit_recvfolder")->GetText(); });
    EXPECT_EQ(fs::path(os::Utf16ToUtf8(folder)), zqcore::DefaultDownloadFolder());
    // Side by side for the picture: the send window on the left, the receive window on the right.
    for (auto [view, dx] : { std::pair { send, -240 }, std::pair { receive, 240 } })
        On(view, [view, dx] {
            const os::WindowId frame = os::GetParent(view->GetHandle());
            const os::Rect rect = os::GetWindowRect(frame);
            os::MoveWindow(frame, { rect.left + dx, rect.top, rect.right + dx, rect.bottom });
        });
    m_display.AdvanceTime(1000); // the new window's fade
    Advance(0);
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "file_transfer_windows.png"));

    ClickRow(receive, 0, u"btn_filerecvtext");
    EXPECT_EQ(
        Rows(receive), (std::vector<R> { { "여행 사진.txt", "2 KB", "0%", 0, kFileBarBlue, false, false, true } }));
    Advance(1000);
    EXPECT_EQ(Rows(receive),
        (std::vector<R> { { "여행 사진.txt", "2 KB", "100%", 100, kFileBarBlue, false, false, false, true } }));
    const fs::path arrived = fs::path(os::Utf16ToUtf8(folder)) / "여행 사진.txt";
    EXPECT_EQ(Contents(arrived), std::string(3000, 'z'));
    EXPECT_FALSE(ButtonEnabled(receive, u"btn_recvall"));
    EXPECT_TRUE(ButtonEnabled(receive, u"btn_removegetcompleted"));

    ClickRow(receive, 0, u"btn_fileopentext");
    const std::string opener = (m_files / "bin" / "xdg-open").string();
    EXPECT_EQ(Started(), (std::vector<std::vector<std::string>> { { opener, arrived.string() } }));
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "file_transfer_received.png"));

    // Finished files leave the lists.
    ClickPane(receive, u"btn_removegetcompleted");
    ClickPane(send, u"btn_removesendcompleted");
    EXPECT_TRUE(Rows(receive).empty());
    EXPECT_TRUE(Rows(send).empty());

    // Closing a window with nothing moving asks nothing and ends its session.
    const uint32_t sendKey = send->GetSessionKey();
    ClickPane(send, u"btn_close");
    EXPECT_TRUE(WaitForNoWindow(IRZFileTransferView::kSendWindow));
    EXPECT_FALSE(zqcore::IsSessionOpen(sendKey));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Exit(), 2);
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u) << "every core buffer went back";
}

// A refused offer, a file that cannot be read, and what the window's buttons cancel.
TEST_F(TransferTest, RefusedAndFailedFilesAndClosingWithFilesWaiting)
{
    LogIn();
    const fs::path first = MakeFile("first.txt", "one");
    const fs::path second = MakeFile("second.txt", "two");
    const fs::path third = MakeFile("third.txt", "three");
    const uint32_t key = zqcore::FriendSendsFile(kFriendId, first);
    ASSERT_NE(key, 0u);
    ASSERT_EQ(zqcore::FriendSendsFile(kFriendId, second), key) << "one session takes the friend's offers";
    ASSERT_EQ(zqcore::FriendSendsFile(kFriendId, third), key);
    CRZFileTransferView* receive = WaitForWindow(IRZFileTransferView::kReceiveWindow);
    ASSERT_NE(receive, nullptr);
    Advance(0);
    ASSERT_EQ(Rows(receive).size(), 3u);

    // Rejected: cancelled, and nothing to press any more.
    ClickRow(receive, 0, u"btn_filerejecttext");
    EXPECT_EQ(Rows(receive)[0], (R { "first.txt", "3 Byte", "취소되었습니다", 0, kFileBarGrey }));
    // The friend's file is gone before it could be read.
    fs::remove(second);
    ClickRow(receive, 1, u"btn_filerecvtext");
    Advance(1000);
    EXPECT_EQ(Rows(receive)[1], (R { "second.txt", "3 Byte", "파일 읽기 에러", 0, kFileBarGrey, false, false, true }));

    // Cancelling everything leaves what waits for the user alone, and asks nothing.
    ClickPane(receive, u"btn_cancelall");
    EXPECT_EQ(Rows(receive)[2].state, "수신 요청 중");
    EXPECT_EQ(AnswerQuestion(receive, true), "<no box>");

    // Closing asks once; declined, everything stays.
    ClickPane(receive, u"btn_close");
    EXPECT_EQ(AnswerQuestion(receive, false), "진행중인 작업을 중단하시겠습니까?");
    EXPECT_NE(WaitForWindow(IRZFileTransferView::kReceiveWindow), nullptr);
    EXPECT_EQ(Rows(receive)[2].state, "수신 요청 중");
    ClickPane(receive, u"btn_close");
    EXPECT_EQ(AnswerQuestion(receive, true), "진행중인 작업을 중단하시겠습니까?");
    EXPECT_TRUE(WaitForNoWindow(IRZFileTransferView::kReceiveWindow));
    EXPECT_FALSE(zqcore::IsSessionOpen(key));
    EXPECT_FALSE(fs::exists(zqcore::DefaultDownloadFolder() / "third.txt"));
}

// The window closes by itself once every file arrived, when the user asked for it.
TEST_F(TransferTest, ClosesByItselfOnceEveryFileArrived)
{
    LogIn();
    zqcore::FriendSendsFile(kFriendId, MakeFile("a.txt", "a"));
    CRZFileTransferView* receive = WaitForWindow(IRZFileTransferView::kReceiveWindow);
    ASSERT_NE(receive, nullptr);
    Advance(0);
    On(receive, [&] {
        receive->GetRecvPane()
            ->FindChild<CSkinCheckCtrl>(u"chk_autoclose")
            ->SetCheck(SkinCheck::Checked, SkinRepaint::Later);
    });
    ClickPane(receive, u"btn_recvall");
    EXPECT_NE(WaitForWindow(IRZFileTransferView::kReceiveWindow), nullptr) << "still arriving";
    Advance(1000);
    EXPECT_TRUE(WaitForNoWindow(IRZFileTransferView::kReceiveWindow));
    EXPECT_EQ(Contents(zqcore::DefaultDownloadFolder() / "a.txt"), "a");
}

// The folder changes only while nothing arrives; the files still to come follow it, and
// a file already received keeps the place it arrived in.
TEST_F(TransferTest, TheDownloadFolderChangesWhileNothingArrives)
{
    LogIn();
    const uint32_t key = zqcore::FriendSendsFile(kFriendId, MakeFile("early.txt", "early"));
    CRZFileTransferView* receive = WaitForWindow(IRZFileTransferView::kReceiveWindow);
    ASSERT_NE(receive, nullptr);
    Advance(0);
    ClickRow(receive, 0, u"btn_filerecvtext");
    Advance(1000);
    ASSERT_EQ(Rows(receive)[0].state, "100%");
    zqcore::FriendSendsFile(kFriendId, MakeFile("late.txt", "late"));
    zqcore::FriendSendsFile(kFriendId, MakeFile("big.txt", "big"));
    Advance(0);
    ASSERT_EQ(Rows(receive).size(), 3u);

    const fs::path chosen = m_files / "elsewhere";
    fs::create_directories(chosen);
    int asked = 0;
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        ++asked;
        EXPECT_EQ(request.kind, os::FileDialogKind::Folder);
        EXPECT_EQ(os::Utf16ToUtf8(request.title), "다운로드 폴더 선택");
        return std::vector<std::u16string> { os::Utf8ToUtf16(chosen.string()) };
    });
    struct Forget {
        ~Forget() { os::SetFileDialogHandler({}); }
    } forget;

    // While a file arrives the folder stays.
    ClickRow(receive, 2, u"btn_filerecvtext");
    ClickPane(receive, u"btn_changefolder");
    EXPECT_EQ(AnswerBoxOf(receive), "파일 전송 중에는 폴더 변경이 불가능합니다.");
    EXPECT_EQ(asked, 0);
    Advance(1000);

    ClickPane(receive, u"btn_changefolder");
    EXPECT_EQ(asked, 1);
    std::vector<std::u16string> paths;
    On(receive, [&] { paths = receive->GetRecvPane()->GetPaths(); });
    const std::string old = zqcore::DefaultDownloadFolder().string();
    EXPECT_EQ(paths,
        (std::vector<std::u16string> { os::Utf8ToUtf16(old + "/early.txt"),
            os::Utf8ToUtf16(chosen.string() + "/late.txt"), os::Utf8ToUtf16(old + "/big.txt") }));
    ClickRow(receive, 1, u"btn_filerecvtext");
    Advance(1000);
    EXPECT_EQ(Contents(chosen / "late.txt"), "late");
    On(receive, [&] { paths = receive->GetRecvPane()->GetPaths(); });
    EXPECT_EQ(paths[0], os::Utf8ToUtf16(old + "/early.txt")) << "a file received earlier is where it arrived";
    EXPECT_EQ(paths[2], os::Utf8ToUtf16(old + "/big.txt"));
    EXPECT_TRUE(zqcore::IsSessionOpen(key));
}

// A session lists at most 64 files: what is dropped or chosen beyond that is not sent.
TEST_F(TransferTest, ASessionTakesAtMostSixtyFourFiles)
{
    LogIn();
    std::vector<std::u16string> many;
    for (int i = 0; i < 70; ++i)
        many.push_back(os::Utf8ToUtf16(MakeFile("f" + std::to_string(i) + ".txt", "x").string()));
    std::vector<CRZFilePathRecord> files(60);
    for (size_t i = 0; i < files.size(); ++i)
        RZCopyWide(files[i].m_path, many[i].c_str());
    OnMain([&] { CRZClient::GetInstance().RequestFileUploadSessionEx(FriendKey(), files); });
    CRZFileTransferView* send = WaitForWindow(IRZFileTransferView::kSendWindow);
    ASSERT_NE(send, nullptr);
    Advance(0);
    ASSERT_EQ(Rows(send).size(), 60u);

    // Dropped: four more fit.
    os::PostToOwnerThread(
        send->GetHandle(), [send, dropped = std::vector<std::u16string>(many.begin() + 60, many.begin() + 65)] {
            send->AddFiles(dropped);
        });
    Advance(0);
    EXPECT_EQ(AnswerBoxOf(send), "64개 까지 전송 가능합니다");
    Advance(0);
    EXPECT_EQ(Rows(send).size(), 64u);

    // Chosen with a full list: nothing is sent.
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        EXPECT_TRUE(request.multiple);
        return std::vector<std::u16string>(many.begin() + 65, many.end());
    });
    struct Forget {
        ~Forget() { os::SetFileDialogHandler({}); }
    } forget;
    ClickPane(send, u"btn_addfile");
    EXPECT_EQ(AnswerBoxOf(send), "64개 까지 전송 가능합니다.");
    Advance(0);
    EXPECT_EQ(Rows(send).size(), 64u);
}

// Files chosen or dropped are checked: a folder stops the walk, the files before it are sent.
TEST_F(TransferTest, ChosenFilesAreCheckedInOrder)
{
    LogIn();
    std::vector<CRZFilePathRecord> files(1);
    RZCopyWide(files[0].m_path, os::Utf8ToUtf16(MakeFile("start.txt", "s").string()).c_str());
    OnMain([&] { CRZClient::GetInstance().RequestFileUploadSessionEx(FriendKey(), files); });
    CRZFileTransferView* send = WaitForWindow(IRZFileTransferView::kSendWindow);
    ASSERT_NE(send, nullptr);
    Advance(0);
    fs::create_directories(m_files / "a folder");
    const std::vector<std::u16string> chosen { os::Utf8ToUtf16(MakeFile("one.txt", "1").string()),
        os::Utf8ToUtf16((m_files / "a folder").string()), os::Utf8ToUtf16(MakeFile("two.txt", "2").string()) };
    os::SetFileDialogHandler([&](const os::FileDialogRequest&) { return chosen; });
    struct Forget {
        ~Forget() { os::SetFileDialogHandler({}); }
    } forget;
    ClickPane(send, u"btn_addfile");
    EXPECT_EQ(AnswerBoxOf(send), "폴더는 전송할 수 없습니다.");
    Advance(0);
    std::vector<std::string> names;
    for (const RowLook& row : Rows(send))
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string> { "start.txt", "one.txt" }));

    // Once the friend is gone, nothing more can be added.
    zqcore::FriendLeavesSession(send->GetSessionKey(), kFriendId);
    Advance(0);
    std::string partner;
    On(send, [&] { partner = TextOf(send->GetSendPane(), u"txt_fromid"); });
    EXPECT_EQ(partner, kFriendName) << "the last partner stays shown";
    ClickPane(send, u"btn_addfile");
    EXPECT_EQ(AnswerBoxOf(send), "연결이 끊어졌으므로 파일전송을 할 수 없습니다.\r\n창을 닫으시고 재시도 해 주세요.");
}

// Files dropped on a friend go to the send window open with him, never to a receive window.
TEST_F(TransferTest, FilesDroppedOnAFriendGoToHisSendWindowOnly)
{
    LogIn();
    zqcore::FriendSendsFile(kFriendId, MakeFile("offer.txt", "o"));
    CRZFileTransferView* receive = WaitForWindow(IRZFileTransferView::kReceiveWindow);
    ASSERT_NE(receive, nullptr);
    EXPECT_EQ(Manager().FindFileWindow(FriendKey(), false, IRZFileTransferView::kSendWindow), 0u);
    EXPECT_NE(Manager().FindFileWindow(FriendKey(), true, 0), 0u);

    // The friend's line in the friend list takes the drops.
    std::unique_ptr<CRZFriendGroupItemCtrl> line;
    OnMain([&] {
        std::vector<CRZCategoryFriendsRecord> groups;
        std::vector<CRZFriendInfoRecord> friends;
        CRZClient::GetInstance().GetFriendList(true, groups, friends);
        for (const CRZCategoryFriendsRecord& group : groups)
            friends.insert(friends.end(), group.m_friends.begin(), group.m_friends.end());
        for (const CRZFriendInfoRecord& f : friends)
            if (std::u16string(f.m_loginId) == kFriendId)
                line = std::make_unique<CRZFriendGroupItemCtrl>(f, 0);
    });
    ASSERT_NE(line, nullptr);
    const auto drop = [&](const fs::path& file) {
        OnMain([&] {
            uint32_t effect = os::kDropCopy;
            EXPECT_EQ(line->OnDrop(
                          { os::kFormatFileList }, { os::EncodeFileList({ os::Utf8ToUtf16(file.string()) }) }, effect),
                1);
        });
        Advance(0);
    };
    drop(MakeFile("mine.txt", "m"));
    CRZFileTransferView* send = WaitForWindow(IRZFileTransferView::kSendWindow);
    ASSERT_NE(send, nullptr) << "a new upload session, not the receive window";
    Advance(0);
    EXPECT_EQ(Rows(receive).size(), 1u);
    ASSERT_EQ(Rows(send).size(), 1u);
    // With the send window open, the next drop joins it.
    drop(MakeFile("more.txt", "more"));
    std::vector<std::string> names;
    for (const RowLook& row : Rows(send))
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string> { "mine.txt", "more.txt" }));
    EXPECT_EQ(Manager().FramesOf(kFileFrames).size(), 2u);
    OnMain([&] { line.reset(); });
}

} // namespace
