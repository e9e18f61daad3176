// What the friend items tell the user in a box, on the main frame's thread of a running
// shell: a blocked friend's chat and files, and a file drop that fails its checks.
#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "protocol/game_catalogue.h"
#include "protocol/session_requests.h"
#include "shell/message_box.h"
#include "shell/tests/frame_test_support.h"
#include "skin/controls/label_ctrl.h"
#include "views/main/friend_tree_items.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class FriendTreeBoxesTest : public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SetCoreApi(nullptr);
        CRZClient& client = CRZClient::GetInstance();
        client.ResetCaches();
        Start();
        const RZWorld world = zqcore::GetWorld();
        ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
        ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
        CRZUserDetailRecord info;
        client.GetMyInfo(info);
        // The tree lives on the main frame's thread.
        OnMain([this] {
            m_stack = std::make_unique<CSkinStackCtrl>();
            m_stack->CreateAt(0, 0, 250, 10);
            auto header = std::make_unique<CRZFriendGroupHeaderCtrl>();
            header->SetAttributes(2, kGroupCategory, 1, 0, kRZHomePortalGameCode, 1);
            m_header = CRZFriendGroupHeaderCtrl::AddToStack(*m_stack, std::move(header), u"친구");
        });
    }
    void TearDown() override
    {
        OnMain([this] {
            m_stack->Destroy();
            m_stack.reset();
        });
        CRZClient::GetInstance().LogoutMessenger();
        CRZClient::GetInstance().LogoutAuth();
        zqcore::WaitIdle();
        CRZClient::GetInstance().ResetCaches();
        ShellFixture::TearDown();
    }

    void OnMain(const std::function<void()>& work) { ASSERT_TRUE(os::RunOnOwnerThread(MainWindow(), work)); }

    // A friend of the demo world in the group, as the client lists him, with these flags.
    CRZFriendGroupItemCtrl* AddFriend(const char16_t* loginId, uint32_t flags)
    {
        std::vector<CRZCategoryFriendsRecord> categories;
        std::vector<CRZFriendInfoRecord> friends;
        CRZClient::GetInstance().GetFriendList(true, categories, friends);
        for (const CRZCategoryFriendsRecord& category : categories)
            friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
        CRZFriendInfoRecord record;
        for (const CRZFriendInfoRecord& f : friends)
            if (std::u16string_view(f.m_loginId) == loginId)
                record = f;
        record.m_stateFlags = flags;
        CRZFriendGroupItemCtrl* item = nullptr;
        OnMain([&] {
            item = CRZFriendGroupItemCtrl::AddToGroup(*m_header, std::make_unique<CRZFriendGroupItemCtrl>(record, 1));
        });
        return item;
    }

    // Runs the work on the main frame's thread, where it waits for a box; answers the box
    // with OK and returns its text once the work has ended.
    std::string BoxOf(std::function<void()> work)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        if (!os::PostToOwnerThread(MainWindow(), [work = std::move(work), done] {
                work();
                done->store(true);
            }))
            return "<not posted>";
        const std::string text = AnswerBox();
        for (int i = 0; i < 200 && !done->load(); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
        return done->load() ? text : "<still waiting>";
    }

    // The text of the open box, once it shows one; answers it with OK.
    std::string AnswerBox()
    {
        for (int i = 0; i < 200; ++i) {
            for (CRZFrame* frame : Manager().FramesOf(kMessageBoxFrames)) {
                auto* box = static_cast<CRZMessageBoxFrame*>(frame);
                std::u16string text;
                os::RunOnOwnerThread(frame->GetHandle(), [&] {
                    CRZMessageBoxView* view = box->GetView();
                    CSkinCtrl* pane = view ? view->GetPane() : nullptr;
                    if (auto* label = pane ? pane->FindChild<CSkinTextCtrl>(u"txt_content") : nullptr)
                        label->GetText(text);
                });
                if (text.empty())
                    break; // not built yet
                os::Post(frame->GetHandle(), os::kMsgClose, kMessageBoxAnswerOk);
                Settle();
                return os::Utf16ToUtf8(text);
            }
            m_display.AdvanceTime(50);
            Settle();
        }
        return "<no box>";
    }

    static size_t Count(uint32_t code)
    {
        size_t n = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            n += request.code == code ? 1 : 0;
        return n;
    }

    std::unique_ptr<CSkinStackCtrl> m_stack;
    CRZFriendGroupHeaderCtrl* m_header { nullptr };
};

TEST_F(FriendTreeBoxesTest, ABlockedFriendGetsNeitherAChatNorFiles)
{
    CRZFriendGroupItemCtrl* blocked = AddFriend(u"haneul", kFriendBlocked);
    ASSERT_NE(blocked, nullptr);
    ASSERT_TRUE(blocked->IsOnline());
    const size_t chats = Count(CRZRequestChatSessionExFunc::kCode);
    EXPECT_EQ(BoxOf([blocked] { blocked->OnMouseLButtonDblClick(0, 30, 5); }), "차단된 친구와는 대화할 수 없습니다.");
    EXPECT_EQ(Count(CRZRequestChatSessionExFunc::kCode), chats);

    const std::filesystem::path file = m_home.Path() / "a.txt";
    std::ofstream(file) << "a";
    const SkinDataMedium medium { os::EncodeFileList({ os::Utf8ToUtf16(file.string()) }) };
    EXPECT_EQ(BoxOf([blocked, medium] {
        uint32_t effect = os::kDropCopy;
        blocked->OnDragEnter({ os::kFormatFileList }, medium, effect);
        blocked->OnDrop({ os::kFormatFileList }, medium, effect);
    }),
        "차단된 친구에게는 파일을 전송할 수 없습니다.");
    EXPECT_EQ(Count(CRZRequestFileUploadSessionExFunc::kCode), 0u);
    OnMain([blocked] { EXPECT_FALSE(blocked->IsDropHighlighted()); });
}

TEST_F(FriendTreeBoxesTest, AFolderAmongTheDroppedFilesStopsTheSending)
{
    CRZFriendGroupItemCtrl* online = AddFriend(u"haneul", 0);
    const std::filesystem::path folder = m_home.Path() / "photos";
    std::filesystem::create_directories(folder);
    std::ofstream(m_home.Path() / "a.txt") << "a";
    const SkinDataMedium medium { os::EncodeFileList(
        { os::Utf8ToUtf16((m_home.Path() / "a.txt").string()), os::Utf8ToUtf16(folder.string()) }) };
    EXPECT_EQ(BoxOf([online, medium] {
        uint32_t effect = os::kDropCopy;
        online->OnDragEnter({ os::kFormatFileList }, medium, effect);
        online->OnDrop({ os::kFormatFileList }, medium, effect);
    }),
        "폴더는 전송할 수 없습니다.");
    EXPECT_EQ(Count(CRZRequestFileUploadSessionExFunc::kCode), 0u);
    OnMain([online] { EXPECT_FALSE(online->IsDropHighlighted()); });
}

} // namespace
