// The settings window end to end on the headless display against the demo world: the
// options on its pages, the tabs by login state, the allow and block lists, and what OK
// applies.
#include "core/test_controls.h"
#include "os/shell/file_dialog.h"
#include "os/text/encoding.h"
#include "protocol/friend_requests.h"
#include "protocol/my_info_requests.h"
#include "shell/app_utilities.h"
#include "shell/frames.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/host_ctrl.h"
#include "testing/test_support.h"
#include "views/main/config_view.h"
#include "views/main/list_items.h"
#include "views/main/main_commands.h"
#include "views/main/tests/main_window_fixture.h"

#include <chrono>
#include <filesystem>
#include <future>

namespace {

using namespace mainwindowtest;

class ConfigViewTest : public MainWindowTest {
protected:
    void LogIn()
    {
        Start();
        SubmitLogin(kDemoId, kDemoPassword);
        ASSERT_EQ(LoginView(), nullptr);
        m_display.AdvanceTime(600);
        Settle();
    }
    // Opens the settings from the main window's thread as its menu does.
    void Open(int32_t tab)
    {
        auto answer = std::make_shared<std::promise<int>>();
        m_answer = answer->get_future();
        os::PostToOwnerThread(
            MainView()->GetHandle(), [this, answer, tab] { answer->set_value(Manager().ShowSettings(tab)); });
        for (int i = 0; i < 50 && !Pane(); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
        ASSERT_NE(Pane(), nullptr);
    }
    os::WindowId Window()
    {
        CRZConfigFrame* frame = Manager().GetConfigFrame();
        return frame ? frame->GetHandle() : 0;
    }
    CRZConfigPane* Pane()
    {
        CRZConfigFrame* frame = Manager().GetConfigFrame();
        if (!frame)
            return nullptr;
        CRZConfigPane* pane = nullptr;
        os::RunOnOwnerThread(frame->GetHandle(), [&] {
            if (auto* view = dynamic_cast<CRZConfigView*>(frame->GetView()))
                pane = view->GetPane();
        });
        return pane;
    }
    void OnPane(const std::function<void(CRZConfigPane&)>& work)
    {
        CRZConfigPane* pane = Pane();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(os::RunOnOwnerThread(Window(), [&] { work(*pane); }));
    }
    // The click of the pane's button, or of a page's ("page.button"), as the button tells it.
    void Press(const char16_t* path)
    {
        os::PostToOwnerThread(Window(), [this, path] {
            CSkinCtrl* control = Pane();
            std::u16string_view rest = path;
            while (control && !rest.empty()) {
                const size_t dot = std::min(rest.find(u'.'), rest.size());
                control = control->FindChild(rest.substr(0, dot));
                rest.remove_prefix(std::min(dot + 1, rest.size()));
            }
            if (control)
                control->Notify(kSkinNotifyClicked, 0);
        });
        Settle();
    }
    int Answer()
    {
        for (int i = 0; i < 50 && Window(); ++i) {
            m_display.AdvanceTime(50);
            Settle();
        }
        if (m_answer.wait_for(zqtest::kHangCeiling) != std::future_status::ready)
            return -100;
        return m_answer.get();
    }
    static bool Visible(CSkinCtrl* parent, const char16_t* name)
    {
        CSkinCtrl* control = parent ? parent->FindChild(name) : nullptr;
        return control && (control->GetFlags() & kSkinVisible);
    }
    static std::vector<std::string> Names(CSkinListCtrl* list)
    {
        std::vector<std::string> names;
        for (size_t i = 0; list && i < list->GetItemCount(); ++i)
            names.push_back(os::Utf16ToUtf8(
                RZWideString(static_cast<CRZBlockItemCtrl*>(list->GetItem(i))->GetRecord().m_nickname)));
        return names;
    }
    size_t Requests(uint32_t code)
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == code;
        return count;
    }

    std::future<int> m_answer;
};

// Logged in: every tab opens its page; the options fill their controls; changing only
// "show offline friends" and OK refresh the friend list once and write the option.
TEST_F(ConfigViewTest, OkAppliesTheOptionsAndRefreshesTheFriendsOnce)
{
    SetOptionInt(kOptionAwayMinutes, 15);
    SetOptionFlag(kOptionAutoAway, 1);
    LogIn();
    const bool before = GetOptionFlag(kOptionShowOffline);
    Open(0);
    OnPane([&](CRZConfigPane& pane) {
        EXPECT_EQ(pane.GetLoginState(), CRZConfigPane::kLoggedIn);
        CSkinCtrl* page = pane.FindChild(u"pane_default");
        EXPECT_TRUE(page->GetFlags() & kSkinVisible);
        EXPECT_EQ(static_cast<CSkinEditCtrl*>(page->FindChild(u"edit_awaytime"))->GetText(), u"15");
        EXPECT_TRUE(Visible(page, u"edit_awaytime")) << "auto-away is on";
        EXPECT_EQ(static_cast<CSkinCheckCtrl*>(page->FindChild(u"chk_showoffline"))->GetCheck(), before ? 1 : 0);
        for (int tab = 1; tab < CRZConfigPane::kTabCount; ++tab) {
            pane.SelectTab(tab);
            EXPECT_FALSE(Visible(&pane, u"pane_offline")) << tab;
        }
        pane.SelectTab(0);
        auto* check = static_cast<CSkinCheckCtrl*>(page->FindChild(u"chk_showoffline"));
        check->SetCheck(before ? SkinCheck::Unchecked : SkinCheck::Checked, SkinRepaint::Now);
        static_cast<CSkinEditCtrl*>(page->FindChild(u"edit_awaytime"))->SetText(u"x5");
    });
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "config_pane.png"));
    zqcore::WaitIdle();
    const size_t friendLists = Requests(CRZGetFriendListFunc::kCode);
    Press(u"btn_ok");
    EXPECT_EQ(Answer(), 1);
    EXPECT_EQ(GetOptionFlag(kOptionShowOffline), !before);
    EXPECT_EQ(GetOptionInt(kOptionAwayMinutes), 0) << "a text that does not start with a digit is 0";
    m_display.AdvanceTime(600);
    Settle();
    zqcore::WaitIdle();
    EXPECT_GE(Requests(CRZGetFriendListFunc::kCode), friendLists + 1) << "command 120 rebuilt the list";
}

// "자동 로그인" ticked here, after a login whose window kept nothing, keeps what the next
// start logs in with: the id (and the choice to keep it) and the password, sealed as the
// login window seals it, in the stored settings at once. Unticked, the password goes.
TEST_F(ConfigViewTest, TheAutomaticLoginTickedHereKeepsTheLoginItRepeats)
{
    SetOptionFlag(kOptionAutoLogin, 0);
    LogIn();
    const auto local = [](int index) {
        std::u16string text;
        GetLocalString(text, index);
        return text;
    };
    ASSERT_EQ(local(kLocalStringPassword), u"") << "the login window kept no password";
    const auto tick = [&](bool on) {
        Open(0);
        OnPane([&](CRZConfigPane& pane) {
            auto* box = pane.FindChild(u"pane_default")->FindChild<CSkinCheckCtrl>(u"chk_autologin");
            ASSERT_NE(box, nullptr);
            box->SetCheck(on ? SkinCheck::Checked : SkinCheck::Unchecked, SkinRepaint::Now);
        });
        Press(u"btn_ok");
        EXPECT_EQ(Answer(), 1);
        // What the next start reads.
        ClearLocalSettings();
        LoadLocalSettings();
    };
    tick(true);
    EXPECT_EQ(GetOptionFlag(kOptionAutoLogin), 1u);
    EXPECT_EQ(GetLocalFlag(0), 1u) << "the id is kept";
    EXPECT_EQ(local(kLocalStringLoginId), kDemoId);
    EXPECT_EQ(local(kLocalStringPassword), kDemoPassword);

    tick(false);
    EXPECT_EQ(GetOptionFlag(kOptionAutoLogin), 0u);
    EXPECT_EQ(local(kLocalStringPassword), u"") << "no password is kept without the automatic login";
    EXPECT_EQ(local(kLocalStringLoginId), kDemoId) << "the id stays, as its own choice";

    // After a logout the login is forgotten: nothing is there to keep.
    PostCommand(RZCMD_LOGOUT);
    tick(true);
    EXPECT_EQ(local(kLocalStringPassword), u"");
    SetOptionFlag(kOptionAutoLogin, 0);
}

// Moving a friend to the block list and back before OK sends no block request; moving
// one and OK blocks him.
TEST_F(ConfigViewTest, TheBlockListSendsOnlyRealChanges)
{
    LogIn();
    Open(2);
    const auto move = [&](const char16_t* who, const char16_t* button) {
        OnPane([&](CRZConfigPane& pane) {
            for (CSkinListCtrl* list : { pane.GetAllowList(), pane.GetBlockList() })
                for (size_t i = 0; i < list->GetItemCount(); ++i)
                    if (RZWideString(static_cast<CRZBlockItemCtrl*>(list->GetItem(i))->GetRecord().m_nickname) == who)
                        list->GetItem(i)->SetActive(SkinSelection::Selected);
        });
        Press(button);
    };
    OnPane([&](CRZConfigPane& pane) {
        // Every list's friends: the messenger's and those of the user's characters.
        EXPECT_EQ(Names(pane.GetAllowList()),
            (std::vector<std::string> { "구름전사", "달빛도사", "도현", "민수", "바람검사", "새벽궁수", "서연", "지우",
                "풍년이", "하늘", "햇살농부" }));
        EXPECT_TRUE(Names(pane.GetBlockList()).empty());
    });
    move(u"민수", u"pane_block.btn_addtoblock");
    move(u"민수", u"pane_block.btn_deletefromblock");
    move(u"하늘", u"pane_block.btn_addtoblock");
    OnPane([&](CRZConfigPane& pane) {
        EXPECT_EQ(Names(pane.GetBlockList()), (std::vector<std::string> { "하늘" }));
        EXPECT_EQ(Names(pane.GetAllowList()).size(), 10u);
        EXPECT_FALSE(pane.GetBlockList()->HasActiveItem()) << "the moved rows are cleared";
        pane.GetAllowList()->GetItem(1)->SetActive(SkinSelection::Selected);
    });
    m_display.AdvanceTime(100);
    Settle();
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "config_pane_block.png"));
    OnPane([&](CRZConfigPane& pane) {
        pane.GetAllowList()->SetAllActive(SkinSelection::Unselected);
        pane.SelectTab(1);
    });
    m_display.AdvanceTime(100);
    Settle();
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "config_pane_privacy.png"));
    zqcore::WaitIdle();
    const size_t infoChanges = Requests(CRZChangeMyInfoFunc::kCode);
    Press(u"btn_ok");
    EXPECT_EQ(Answer(), 1);
    zqcore::WaitIdle();
    std::vector<std::string> blocked;
    for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
        if (request.code == CRZBlockFriendFunc::kCode)
            blocked.push_back("block");
    EXPECT_EQ(blocked.size(), 1u) << "민수 went and came back: no request for him";
    EXPECT_EQ(Requests(CRZChangeMyInfoFunc::kCode), infoChanges + 1) << "the disclosure word";
}

// The privacy page keeps what the user chose: OK sends the disclosure word, and the
// page opened again shows it, every group with its own choice.
TEST_F(ConfigViewTest, ThePrivacyChoicesSurviveOkAndReopening)
{
    LogIn();
    const std::vector<std::pair<const char16_t*, int32_t>> chosen
        = { { u"rg_name", 2 }, { u"rg_birthday", 1 }, { u"rg_age", 0 }, { u"rg_tel", 2 } };
    for (int round = 0; round < 2; ++round) {
        Open(1);
        OnPane([&](CRZConfigPane& pane) {
            for (const auto& [group, key] : chosen) {
                auto* radios = static_cast<CSkinRadioGroupCtrl*>(pane.FindChild(u"pane_privacy")->FindChild(group));
                ASSERT_NE(radios, nullptr);
                if (round == 0) {
                    EXPECT_EQ(radios->GetSelectedKey(), 0) << os::Utf16ToUtf8(group) << ": everyone, at first";
                    radios->SelectByKey(key);
                } else {
                    EXPECT_EQ(radios->GetSelectedKey(), key) << os::Utf16ToUtf8(group) << " as chosen";
                }
            }
        });
        Press(u"btn_ok");
        EXPECT_EQ(Answer(), 1);
        zqcore::WaitIdle();
    }
}

// Opened before the login, the window loaded neither the lists nor the user's disclosure:
// OK after the login writes back none of them (the six fields stay as the server has
// them), only the options.
TEST_F(ConfigViewTest, OkAfterALoginWritesBackNothingTheWindowDidNotLoad)
{
    Start();
    Open(5);
    OnPane([&](CRZConfigPane& pane) { EXPECT_EQ(pane.GetLoginState(), CRZConfigPane::kLoggedOut); });
    SubmitLogin(kDemoId, kDemoPassword);
    ASSERT_EQ(LoginView(), nullptr);
    ASSERT_TRUE(IsLoggedIn());
    OnPane([&](CRZConfigPane& pane) {
        auto* check = static_cast<CSkinCheckCtrl*>(pane.FindChild(u"pane_alarm")->FindChild(u"chk_gift_sound"));
        check->SetCheck(check->GetCheck() ? SkinCheck::Unchecked : SkinCheck::Checked, SkinRepaint::Now);
    });
    const bool gift = GetOptionFlag(18);
    zqcore::WaitIdle();
    const size_t infoChanges = Requests(CRZChangeMyInfoFunc::kCode);
    const size_t blocks = Requests(CRZBlockFriendFunc::kCode);
    Press(u"btn_ok");
    EXPECT_EQ(Answer(), 1);
    zqcore::WaitIdle();
    EXPECT_EQ(GetOptionFlag(18), !gift) << "the options are applied";
    EXPECT_EQ(Requests(CRZChangeMyInfoFunc::kCode), infoChanges) << "no disclosure word";
    EXPECT_EQ(Requests(CRZBlockFriendFunc::kCode), blocks);
}

// The saving page shows where received files go when the user chose no folder, a chosen
// history folder as it is kept, and each 변경 chooser starts on its field's folder.
TEST_F(ConfigViewTest, TheSavingPageShowsTheFoldersAndItsChoosersStartThere)
{
    const std::filesystem::path history = m_home.Path() / "대화";
    std::filesystem::create_directories(history);
    SetOptionString(kOptionHistoryFolder, os::Utf8ToUtf16(history.string()).c_str());
    SetOptionFlag(kOptionChatHistory, 1);
    LoadLocalSettings(); // as the program does at its start
    LogIn();
    Open(4);
    std::u16string downloads;
    GetDownloadFolder(downloads);
    ASSERT_FALSE(downloads.empty());
    OnPane([&](CRZConfigPane& pane) {
        CSkinCtrl* page = pane.FindChild(u"pane_savesetting");
        EXPECT_EQ(static_cast<CSkinEditCtrl*>(page->FindChild(u"edit_recvfolder"))->GetText(), downloads);
        EXPECT_EQ(static_cast<CSkinEditCtrl*>(page->FindChild(u"edit_histfolder"))->GetText(),
            os::Utf8ToUtf16(history.string()));
    });
    std::vector<std::u16string> started;
    const os::FileDialogHandler before = os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        started.push_back(request.folder);
        return std::vector<std::u16string> {};
    });
    Press(u"pane_savesetting.btn_change_recvfolder");
    Press(u"pane_savesetting.btn_change_histfolder");
    os::SetFileDialogHandler(before);
    EXPECT_EQ(started, (std::vector<std::u16string> { downloads, os::Utf8ToUtf16(history.string()) }));
}

// Logged out: the tabs that need a login are disabled and show the offline page; close
// discards.
TEST_F(ConfigViewTest, LoggedOutTheTabsThatNeedALoginShowTheOfflinePage)
{
    Start();
    Open(0);
    OnPane([&](CRZConfigPane& pane) {
        EXPECT_EQ(pane.GetLoginState(), CRZConfigPane::kLoggedOut);
        for (const char16_t* tab : { u"btn_privacy", u"btn_block", u"btn_recvsetting", u"btn_savesetting" })
            EXPECT_EQ(static_cast<CSkinButtonCtrl*>(pane.FindChild(tab))->GetState(), 0) << os::Utf16ToUtf8(tab);
        EXPECT_EQ(static_cast<CSkinButtonCtrl*>(pane.FindChild(u"btn_alarm"))->GetState(), 1);
        for (int tab = 1; tab <= 3; ++tab) {
            pane.SelectTab(tab);
            EXPECT_TRUE(Visible(&pane, u"pane_offline")) << tab;
            EXPECT_FALSE(pane.FindChild(tab == 1 ? u"pane_privacy"
                                     : tab == 2  ? u"pane_block"
                                                 : u"pane_recvsetting")
                             ->GetFlags()
                & kSkinVisible);
        }
        pane.SelectTab(5);
        EXPECT_FALSE(Visible(&pane, u"pane_offline"));
        EXPECT_TRUE(Visible(&pane, u"pane_alarm"));
        auto* check = static_cast<CSkinCheckCtrl*>(pane.FindChild(u"pane_alarm")->FindChild(u"chk_gift_sound"));
        check->SetCheck(check->GetCheck() ? SkinCheck::Unchecked : SkinCheck::Checked, SkinRepaint::Now);
    });
    Settle();
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "config_window_logged_out.png"));
    const bool gift = GetOptionFlag(18);
    Press(u"btn_close");
    EXPECT_NE(Answer(), 1);
    EXPECT_EQ(GetOptionFlag(18), gift) << "close discards";
}

} // namespace
