#include "views/main/config_view.h"

#include "client/client.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/app_util.h"
#include "shell/app_utilities.h"
#include "shell/folder_dialog.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/sound_manager.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/host_ctrl.h"
#include "stream/records/category_records.h"
#include "views/main/list_items.h"
#include "views/main/main_commands.h"
#include "views/main/saved_login.h"

#include <algorithm>

namespace {

constexpr const char16_t* kPageNames[CRZConfigPane::kTabCount]
    = { u"pane_default", u"pane_privacy", u"pane_block", u"pane_recvsetting", u"pane_savesetting", u"pane_alarm" };
constexpr const char16_t* kTabNames[CRZConfigPane::kTabCount]
    = { u"btn_default", u"btn_privacy", u"btn_block", u"btn_recvsetting", u"btn_savesetting", u"btn_alarm" };
constexpr const char16_t* kSelectedNames[CRZConfigPane::kTabCount] = { u"btn_default_selected", u"btn_privacy_selected",
    u"btn_block_selected", u"btn_recvsetting_selected", u"btn_savesetting_selected", u"btn_alarm_selected" };

// The disclosure groups of the privacy page and the first bit of their two-bit fields.
struct DisclosureField {
    const char16_t* group;
    uint32_t shift;
};
constexpr DisclosureField kDisclosure[] = {
    { u"rg_name", 14 },
    { u"rg_birthday", 20 },
    { u"rg_age", 18 },
    { u"rg_school", 22 },
    { u"rg_area", 24 },
    { u"rg_tel", 26 },
};

constexpr int kPrivacyTab = 1;
constexpr int kBlockTab = 2;
constexpr int kReceiveTab = 3;
// Tabs that show the offline page unless the user is logged in.
bool NeedsLogin(int tab)
{
    return tab == kPrivacyTab || tab == kBlockTab || tab == kReceiveTab;
}

template <class T> T* Find(const CSkinCtrl* parent, std::u16string_view name)
{
    return parent ? parent->FindChild<T>(name) : nullptr;
}

void Show(CSkinCtrl* control, bool show)
{
    if (control)
        control->SetFlag(kSkinVisible, show ? SkinFlagState::Set : SkinFlagState::Clear);
}

// The number a text starts with: digits until the first other character, 0 without any.
int32_t LeadingNumber(const std::u16string& text)
{
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = std::min<int64_t>(value * 10 + (c - u'0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

bool Contains(const std::vector<CRZUserKey>& keys, const CRZUserKey& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::vector<CRZBlockItemCtrl*> Rows(CSkinListCtrl* list)
{
    std::vector<CRZBlockItemCtrl*> rows;
    for (size_t i = 0; list && i < list->GetItemCount(); ++i)
        if (auto* row = list->GetItem<CRZBlockItemCtrl>(i))
            rows.push_back(row);
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------------
// Pane

CRZConfigPane::CRZConfigPane() = default;

CRZConfigPane::~CRZConfigPane() = default;

void CRZConfigPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (!element)
        return;
    if (IsLoggedIn())
        m_loginState = kLoggedIn;
    else if (IsLoggingIn())
        m_loginState = kLoggingIn;
    for (int i = 0; i < kTabCount; ++i) {
        m_pages[i] = FindChild(kPageNames[i]);
        m_tabs[i] = FindChild(kTabNames[i]);
        m_selected[i] = FindChild(kSelectedNames[i]);
    }
    m_offline = FindChild(u"pane_offline");
    m_allow = Find<CSkinListCtrl>(m_pages[kBlockTab], u"list_allow");
    m_block = Find<CSkinListCtrl>(m_pages[kBlockTab], u"list_block");
    // Which tabs the login state at opening allows.
    const auto enable = [this](int tab, bool on) {
        if (auto* button = dynamic_cast<CSkinButtonCtrl*>(m_tabs[tab]))
            button->SetState(on ? 1 : 0, SkinRepaint::Later);
    };
    enable(kPrivacyTab, m_loginState != kLoggedOut);
    enable(kBlockTab, m_loginState == kLoggedIn);
    enable(kReceiveTab, m_loginState == kLoggedIn);
    enable(4, m_loginState == kLoggedIn);
    SelectTab(0);
    Load();
}

void CRZConfigPane::SelectTab(int tab)
{
    if (tab >= 0 && tab < kTabCount) {
        for (int i = 0; i < kTabCount; ++i) {
            Show(m_tabs[i], true);
            Show(m_selected[i], false);
            Show(m_pages[i], false);
        }
        Show(m_offline, false);
        Show(m_tabs[tab], false);
        Show(m_selected[tab], true);
        if (NeedsLogin(tab) && !IsLoggedIn())
            Show(m_offline, true);
        else
            Show(m_pages[tab], true);
    }
    Invalidate();
}

void CRZConfigPane::ForEachBinding(const std::function<void(const RZOptionBinding*, CSkinCtrl*)>& work) const
{
    for (int page = 0; page < kTabCount; ++page)
        for (const RZOptionBinding* row = GetOptionBindings(page); row && row->index >= 0; ++row)
            work(row, m_pages[page] ? m_pages[page]->FindChild(row->control) : nullptr);
}

void CRZConfigPane::Load()
{
    ForEachBinding([](const RZOptionBinding* row, CSkinCtrl* control) {
        switch (row->kind) {
        case RZOptionBinding::kCheckBox:
            if (auto* check = dynamic_cast<CSkinCheckCtrl*>(control))
                check->SetCheck(
                    GetOptionFlag(row->index) ? SkinCheck::Checked : SkinCheck::Unchecked, SkinRepaint::Later);
            break;
        case RZOptionBinding::kNumberEdit:
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(control))
                edit->SetText(os::Format(u"%d", GetOptionInt(row->index)));
            break;
        case RZOptionBinding::kFolderEdit:
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(control)) {
                std::u16string text;
                GetOptionString(text, row->index);
                // Without a folder of the user's, the field shows where things go then
                // rather than nothing: received files to the download folder, chats to
                // the program's folder among the documents.
                if (text.empty() && row->index == kOptionReceiveFolder)
                    GetDownloadFolder(text);
                else if (text.empty() && row->index == kOptionHistoryFolder)
                    text = ProgramDocumentsFolder();
                edit->SetText(text);
            }
            break;
        case RZOptionBinding::kRadioGroup:
            if (auto* group = dynamic_cast<CSkinRadioGroupCtrl*>(control))
                group->SelectByKey(GetOptionInt(row->index));
            break;
        default: break;
        }
    });
    // The lists and the disclosure are the user's on the server: loaded whenever there
    // is a login (also while it is still under way), and written back only when loaded.
    if (!IsLoggedOut()) {
        FillLists();
        m_listsLoaded = true;
        CRZUserDetailRecord me;
        CRZClient::GetInstance().GetMyInfo(me);
        for (const DisclosureField& field : kDisclosure)
            if (auto* group = Find<CSkinRadioGroupCtrl>(m_pages[kPrivacyTab], field.group))
                group->SelectByKey(static_cast<int32_t>((me.m_disclosureFlags >> field.shift) & 3));
        m_disclosureLoaded = true;
    }
    ShowChatHistoryControls();
    ShowAwayControls();
}

void CRZConfigPane::FillLists()
{
    if (!m_allow || !m_block)
        return;
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient::GetInstance().GetFriendListByKey(0, 0, categories, friends);
    for (const CRZCategoryFriendsRecord& category : categories)
        friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
    std::vector<CRZUserKey> seen;
    for (const CRZFriendInfoRecord& f : friends) {
        if (Contains(seen, f.m_key))
            continue;
        seen.push_back(f.m_key);
        auto row = std::make_unique<CRZBlockItemCtrl>();
        if (!row->Create(f))
            continue;
        const bool blocked = (f.m_stateFlags & 0x01) != 0;
        (blocked ? m_initiallyBlocked : m_initiallyAllowed).push_back(f.m_key);
        (blocked ? m_block : m_allow)->AddItem(std::move(row));
    }
    for (CSkinListCtrl* list : { m_allow, m_block }) {
        list->SortItems(SkinSortOrder::Ascending, SkinNotify::Quiet);
        list->UpdateScroll(SkinRelayout::Now);
    }
}

void CRZConfigPane::MoveChecked(CSkinListCtrl* from, CSkinListCtrl* to)
{
    if (!from || !to)
        return;
    for (CRZBlockItemCtrl* row : Rows(from))
        if (row->IsActive())
            if (std::unique_ptr<CSkinListItemCtrl> moved = from->RemoveItem(row)) {
                moved->SetActive(SkinSelection::Unselected);
                to->AddItem(std::move(moved));
            }
    for (CSkinListCtrl* list : { from, to }) {
        list->SortItems(SkinSortOrder::Ascending, SkinNotify::Quiet);
        list->SetAllActive(SkinSelection::Unselected);
        list->UpdateScroll(SkinRelayout::Now);
        list->Invalidate();
    }
}

void CRZConfigPane::ShowChatHistoryControls()
{
    CSkinCtrl* page = m_pages[4];
    auto* check = Find<CSkinCheckCtrl>(page, u"chk_chathistory");
    const bool on = check && check->GetCheck();
    for (const char16_t* name :
        { u"img_rarrow_chathistory", u"txt_chathistory", u"edit_histfolder", u"btn_change_histfolder" })
        Show(page ? page->FindChild(name) : nullptr, on);
    if (page)
        page->Invalidate();
}

void CRZConfigPane::ShowAwayControls()
{
    CSkinCtrl* page = m_pages[0];
    auto* check = Find<CSkinCheckCtrl>(page, u"chk_autoaway");
    const bool on = check && check->GetCheck();
    for (const char16_t* name : { u"edit_awaytime", u"txt_minute" })
        Show(page ? page->FindChild(name) : nullptr, on);
    if (page)
        page->Invalidate();
}

void CRZConfigPane::ChangeFolder(const char16_t* editName, const char16_t* title)
{
    auto* edit = Find<CSkinEditCtrl>(m_pages[4], editName);
    if (!edit)
        return;
    std::u16string current = edit->GetText();
    // An empty field starts the chooser where received files go, not wherever it likes.
    if (current.empty())
        GetDownloadFolder(current);
    EnsureDirectory(current);
    CRZFolderDialog dialog(current.c_str(), GetFrameWindow());
    dialog.SetTitle(title);
    if (dialog.DoModal() != CRZFolderDialog::kChosen)
        return;
    if (dialog.IsPathValid() && !dialog.GetFolderPath().empty()) {
        edit->SetText(dialog.GetFolderPath());
        edit->Invalidate();
    } else {
        CRZWindowManager::GetInstance().ShowModalBox(
            u"저장할 수 없는 경로입니다.", RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
    }
}

uint32_t CRZConfigPane::ComposeDisclosure(uint32_t word) const
{
    for (const DisclosureField& field : kDisclosure)
        if (auto* group = Find<CSkinRadioGroupCtrl>(m_pages[kPrivacyTab], field.group)) {
            word &= ~(3u << field.shift);
            word |= (static_cast<uint32_t>(group->GetSelectedKey()) & 3u) << field.shift;
        }
    return word;
}

void CRZConfigPane::Apply()
{
    const bool showOffline = GetOptionFlag(kOptionShowOffline);
    const bool listUpward = GetOptionFlag(kOptionListUpward);
    const bool autoLogin = GetOptionFlag(kOptionAutoLogin);
    ForEachBinding([](const RZOptionBinding* row, CSkinCtrl* control) {
        switch (row->kind) {
        case RZOptionBinding::kCheckBox:
            if (auto* check = dynamic_cast<CSkinCheckCtrl*>(control))
                SetOptionFlag(row->index, check->GetCheck() ? 1 : 0);
            break;
        case RZOptionBinding::kNumberEdit:
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(control))
                SetOptionInt(row->index, LeadingNumber(edit->GetText()));
            break;
        case RZOptionBinding::kFolderEdit:
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(control))
                SetOptionString(row->index, edit->GetText().c_str());
            break;
        case RZOptionBinding::kRadioGroup:
            if (auto* group = dynamic_cast<CSkinRadioGroupCtrl*>(control))
                SetOptionInt(row->index, group->GetSelectedKey());
            break;
        default: break;
        }
    });
    SetAutoStart(GetOptionFlag(kOptionAutoStart));
    // The automatic login needs the login it repeats.
    if (GetOptionFlag(kOptionAutoLogin) != autoLogin)
        KeepLoginForAutoLogin(GetOptionFlag(kOptionAutoLogin));
    // The main window belongs to its own thread: the list turns there.
    CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    if (GetOptionFlag(kOptionShowOffline) != showOffline)
        if (const os::WindowId main = frames.MainWindow())
            os::Post(main, WM_RZ_MAINCOMMAND, RZCMD_REFRESH_FRIENDS, 0);
    if (GetOptionFlag(kOptionListUpward) != listUpward) {
        const bool upward = GetOptionFlag(kOptionListUpward);
        frames.RunOnMainFrame([upward](CRZMainFrame& frame) { frame.SetListUpward(upward); });
    }
    if (IsLoggedOut())
        return;
    // What the window never loaded (it opened before the login) stays as the server has it.
    CRZClient& client = CRZClient::GetInstance();
    if (m_listsLoaded) {
        for (CRZBlockItemCtrl* row : Rows(m_allow))
            if (!Contains(m_initiallyAllowed, row->GetRecord().m_key))
                client.BlockFriend(row->GetRecord().m_key, 0);
        for (CRZBlockItemCtrl* row : Rows(m_block))
            if (!Contains(m_initiallyBlocked, row->GetRecord().m_key))
                client.BlockFriend(row->GetRecord().m_key, 1);
    }
    if (m_disclosureLoaded) {
        CRZUserDetailRecord me;
        client.GetMyInfo(me);
        client.ChangeMyInfoFlags(ComposeDisclosure(me.m_disclosureFlags));
    }
}

void CRZConfigPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (!sender)
        return;
    const std::u16string& name = sender->GetName();
    if (code == kSkinNotifyValueChanged) {
        if (name == u"chk_chathistory")
            ShowChatHistoryControls();
        else if (name == u"chk_autoaway")
            ShowAwayControls();
        return;
    }
    if (code != kSkinNotifyClicked)
        return;
    for (int i = 0; i < kTabCount; ++i)
        if (name == kTabNames[i]) {
            SelectTab(i);
            return;
        }
    if (name == u"btn_close") {
        CRZWindowManager::GetInstance().CloseSettings(false);
    } else if (name == u"btn_ok") {
        Apply();
        SaveConfigFile();
        if (const os::WindowId frame = GetFrameWindow())
            os::Post(frame, os::kMsgClose, 1);
    } else if (name == u"btn_addtoblock") {
        MoveChecked(m_allow, m_block);
    } else if (name == u"btn_deletefromblock") {
        MoveChecked(m_block, m_allow);
    } else if (name == u"btn_apply_privacysetting") {
        if (auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"ChangeMyInfo"); entry && !entry->url.empty())
            CRZWebLauncher::GetInstance().OpenServiceUrl(4, 0, 0, 1, entry->url.c_str());
    } else if (name == u"btn_change_recvfolder") {
        ChangeFolder(u"edit_recvfolder", u"다운로드 폴더 선택");
    } else if (name == u"btn_change_histfolder") {
        ChangeFolder(u"edit_histfolder", u"채팅 히스토리 저장 폴더 선택");
    } else if (name.rfind(u"btn_play_", 0) == 0) {
        CRZSoundManager::GetInstance()->PlayByButtonName(name.c_str());
    }
}

// ---------------------------------------------------------------------------------
// View

CRZConfigView::CRZConfigView() = default;

CRZConfigView::~CRZConfigView() = default;

void CRZConfigView::SelectTab(int32_t tab)
{
    if (CRZConfigPane* pane = m_pane.Get())
        pane->SelectTab(tab);
}

bool CRZConfigView::PreTranslateMessage(os::Message& message)
{
    if (PostCloseOnKey(message, true))
        return true;
    return CSkinAlphaView::PreTranslateMessage(message);
}

os::LResult CRZConfigView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZConfigPane>(), CRZConfigPane::kTemplate);
    if (const os::WindowId frame = os::GetParent(m_hWnd))
        os::SetCaption(frame, u"환경 설정");
    FillFrame();
    if (CRZConfigPane* pane = m_pane.Get())
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    return 0;
}

os::LResult CRZConfigView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZConfigPane* pane = m_pane.Get())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}
