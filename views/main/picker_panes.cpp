#include "views/main/picker_panes.h"
#include "protocol/game_catalogue.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "os/ui/messages.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "portal/game_info.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/host_ctrl.h"
#include "stream/records/category_records.h"
#include "stream/records/guild_records.h"
#include "stream/wide_text.h"
#include "views/main/extra_view.h"
#include "views/main/friend_tree_items.h"
#include "views/main/list_items.h"
#include "views/main/pick_items.h"

#include <algorithm>

namespace {

constexpr char16_t kDefaultGroupTitle[] = u"기본 친구";
constexpr char16_t kTooManyReceivers[] = u"10명까지만 선택 가능합니다.";

uint32_t SerialLow(uint64_t serial)
{
    return static_cast<uint32_t>(serial);
}
uint32_t SerialHigh(uint64_t serial)
{
    return static_cast<uint32_t>(serial >> 32);
}

template <class T> T* Find(const CSkinCtrl* parent, std::u16string_view name)
{
    return parent ? parent->FindChild<T>(name) : nullptr;
}

// The stack "inner_content" of a scroll panel of the pane.
CSkinStackCtrl* StackIn(const CSkinCtrl& pane, std::u16string_view panel)
{
    return Find<CSkinStackCtrl>(pane.FindChild(panel), u"inner_content");
}

void RefreshScroll(const CSkinCtrl& pane, std::u16string_view panel)
{
    if (auto* scroll = Find<CSkinScrollCtrl>(&pane, panel)) {
        scroll->UpdateThumb();
        scroll->ApplyScroll(SkinRepaint::Now);
    }
}

void SetText(CSkinTextCtrl* text, const std::u16string& value)
{
    if (text)
        text->SetText(value.c_str(), SkinRepaint::Now);
}

// The text, its right edge `extra` pixels after what it shows and no wider than `most`
// (0: no bound).
void FitText(CSkinTextCtrl* text, const std::u16string& value, int32_t extra, int32_t most = 0)
{
    if (!text)
        return;
    text->SetText(value.c_str(), SkinRepaint::Later);
    int32_t width = 0;
    int32_t height = 0;
    text->MeasureText(width, height, 0);
    width += extra;
    if (most > 0)
        width = std::min(width, most);
    text->RightAnchor().SetRelative(std::max(width, 1) - 1, &text->LeftAnchor());
    if (CSkinCtrl* parent = text->GetParent())
        parent->Invalidate();
}

std::u16string Trimmed(std::u16string_view text)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::u16string(text);
}

// The pane's frame closes with the answer in wParam.
void CloseWith(os::WindowId frame, os::WParam answer)
{
    if (frame)
        os::Post(frame, os::kMsgClose, answer);
}

// The screen point under the control's left edge, `dx` pixels further right.
os::Point BelowOf(const CSkinCtrl& control, int32_t dx)
{
    const CSkinRect r = control.GetRect();
    os::Point point { r.x + dx, r.y + r.height };
    if (CSkinHostCtrl* host = control.GetHost())
        if (const os::WindowId window = host->GetWindowHandle())
            point = os::ClientToScreen(window, point);
    return point;
}

// One row of a drop-down list that writes its index into `result`.
void AddDropDownRow(CSkinPopupMenu& menu, CSkinDropDownResult& result, size_t index, const std::u16string& text)
{
    auto item = std::make_unique<CSkinMenuItemCtrl>();
    item->SetDropDownItem(CSkinMenuItemCtrl::kCommand, &result, static_cast<int32_t>(index), text.c_str(), nullptr);
    menu.AddItem(std::move(item), SkinRelayout::Later);
}

} // namespace

// ---------------------------------------------------------------------------------
// The friend tree of a picker

void FillPickFriendTree(CSkinStackCtrl& stack, uint32_t gameCode, uint32_t characterKey, RZPickFriendFilter filter)
{
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient::GetInstance().GetFriendList(true, categories, friends);
    stack.DeleteAllItems();
    const auto blocked = [](const CRZFriendInfoRecord& f) { return (f.m_stateFlags & kFriendBlocked) != 0; };
    const auto online = [](const CRZFriendInfoRecord& f) { return IsOnlineStatus(f.m_status); };
    const auto leftOut = [&filter](const CRZFriendInfoRecord& f) {
        return std::find(filter.leaveOut.begin(), filter.leaveOut.end(), f.GetSerial()) != filter.leaveOut.end();
    };

    CRZPickHeaderCtrl* defaultGroup = nullptr;
    for (const CRZFriendInfoRecord& f : friends) {
        if (f.m_key.m_ownerGameCode != gameCode || f.m_key.m_ownerCharacterKey != characterKey)
            continue;
        if (!defaultGroup)
            defaultGroup = CRZPickHeaderCtrl::AddToStack(
                stack, std::make_unique<CRZPickGroupCtrl>(CRZPickGroupCtrl::kDefaultGroup, 0), kDefaultGroupTitle);
        if (!defaultGroup || (filter.dropBlocked && blocked(f)) || (filter.onlineOnly && !online(f)) || leftOut(f))
            continue;
        CRZPickLineCtrl::AddToGroup(*defaultGroup, std::make_unique<CRZPickFriendCtrl>(f));
    }
    for (const CRZCategoryFriendsRecord& category : categories) {
        if (category.m_ownerGameCode != gameCode || category.m_ownerCharacterKey != characterKey)
            continue;
        CRZPickHeaderCtrl* group = CRZPickHeaderCtrl::AddToStack(stack,
            std::make_unique<CRZPickGroupCtrl>(CRZPickGroupCtrl::kCategory, category.m_categoryId),
            RZWideString(category.m_name));
        if (!group)
            continue;
        for (const CRZFriendInfoRecord& f : category.m_friends) {
            if ((filter.onlineOnly && (!online(f) || (filter.dropBlocked && blocked(f)))) || leftOut(f))
                continue;
            CRZPickLineCtrl::AddToGroup(*group, std::make_unique<CRZPickFriendCtrl>(f));
        }
    }
    for (size_t i = 0; i < stack.GetItemCount(); ++i)
        stack.GetItem(i)->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    stack.Sort(SkinSortOrder::Ascending, SkinNotify::Tell);
}

// ---------------------------------------------------------------------------------
// Friend picker

CRZSelectFriendPane::CRZSelectFriendPane() = default;

CRZSelectFriendPane::~CRZSelectFriendPane() = default;

CSkinStackCtrl* CRZSelectFriendPane::GetStack() const
{
    return StackIn(*this, u"content_friend_pane");
}

void CRZSelectFriendPane::Prepare(
    uint32_t gameCode, uint32_t characterKey, bool onlineOnly, std::vector<CRZFriendInfoRecord>* result)
{
    m_gameCode = gameCode;
    m_characterKey = characterKey;
    m_onlineOnly = onlineOnly;
    m_result = result;
    m_prepared = true;
}

void CRZSelectFriendPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (element && std::exchange(m_prepared, false))
        Setup(m_gameCode, m_characterKey, m_onlineOnly, m_result);
}

void CRZSelectFriendPane::Setup(
    uint32_t gameCode, uint32_t characterKey, bool onlineOnly, std::vector<CRZFriendInfoRecord>* result)
{
    m_gameCode = gameCode;
    m_characterKey = characterKey;
    m_onlineOnly = onlineOnly;
    m_result = result;
    FitText(Find<CSkinTextCtrl>(this, u"txt_gamename"), GetGameFullName(gameCode), 2);
    if (CSkinStackCtrl* stack = GetStack())
        FillPickFriendTree(
            *stack, gameCode, characterKey, { .onlineOnly = onlineOnly, .dropBlocked = true, .leaveOut = m_leaveOut });
    RefreshScroll(*this, u"content_friend_pane");
}

void CRZSelectFriendPane::OnWindowSized()
{
    RefreshScroll(*this, u"content_friend_pane");
}

void CRZSelectFriendPane::Confirm()
{
    if (m_result) {
        m_result->clear();
        if (CSkinStackCtrl* stack = GetStack())
            for (size_t g = 0; g < stack->GetItemCount(); ++g) {
                CSkinGroupCtrl* group = stack->GetItem(g);
                for (size_t i = 0; i < group->GetItemCount(); ++i)
                    if (auto* line = group->GetItem<CRZPickFriendCtrl>(i); line && line->GetCheck())
                        m_result->push_back(line->GetRecord());
            }
    }
    CloseWith(GetFrameWindow(), kPickerConfirmed);
}

void CRZSelectFriendPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    if (name == u"btn_ok")
        Confirm();
    else if (name == u"btn_close" || name == u"btn_cancel")
        CloseWith(GetFrameWindow(), kPickerCancelled);
}

// ---------------------------------------------------------------------------------
// Receiver picker

CRZSelectReceiverPane::CRZSelectReceiverPane() = default;

CRZSelectReceiverPane::~CRZSelectReceiverPane() = default;

void CRZSelectReceiverPane::SetGameKey(uint32_t gameCode, uint32_t characterKey)
{
    m_gameCode = gameCode;
    m_characterKey = characterKey;
}

CSkinStackCtrl* CRZSelectReceiverPane::GetFriendStack() const
{
    return StackIn(*this, u"content_friend_pane");
}

CSkinStackCtrl* CRZSelectReceiverPane::GetGuildStack() const
{
    return StackIn(*this, u"content_guild_pane");
}

CSkinTextCtrl* CRZSelectReceiverPane::GetHelpText() const
{
    return Find<CSkinTextCtrl>(FindChild(u"content_guild_pane"), u"txt_helpstring");
}

void CRZSelectReceiverPane::Prepare(bool onlineOnly, std::vector<std::u16string>* list)
{
    m_preparedOnlineOnly = onlineOnly;
    m_list = list;
    m_prepared = true;
}

void CRZSelectReceiverPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    m_selected = Find<CSkinListCtrl>(this, u"list_selected");
    m_nickname = Find<CSkinEditCtrl>(this, u"edit_nickname");
    m_serverText = Find<CSkinTextCtrl>(this, u"txt_servername");
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    const bool servers = games.HasServerList(m_gameCode);
    if (servers) {
        games.GetServerNames(m_gameCode, m_serverNames);
        ShowServerName(m_serverName);
    } else if (m_nickname) {
        // Without servers the name takes the server's place.
        const int32_t width = m_nickname->GetRect().width;
        m_nickname->LeftAnchor().SetRelative(26, &m_left);
        m_nickname->RightAnchor().SetRelative(width - 1, &m_nickname->LeftAnchor());
    }
    for (const char16_t* name : { u"txt_servername", u"btn_down_servername" })
        if (CSkinCtrl* control = FindChild(name))
            control->SetFlag(kSkinVisible, servers ? SkinFlagState::Set : SkinFlagState::Clear);
    if (element && std::exchange(m_prepared, false))
        Setup(m_preparedOnlineOnly, m_list);
}

void CRZSelectReceiverPane::OnDestroy()
{
    StopRetry();
    if (m_pollTimer)
        KillTimer(std::exchange(m_pollTimer, 0));
    CSkinPane::OnDestroy();
}

void CRZSelectReceiverPane::ShowServerName(const std::u16string& name)
{
    FitText(m_serverText, os::Format(u"[%s]", name), 1, kServerNameMaxWidth);
}

void CRZSelectReceiverPane::Setup(bool onlineOnly, std::vector<std::u16string>* list)
{
    m_list = list;
    FillFriendTab(onlineOnly);
    FillGuildTab();
    if (m_selected) {
        m_selected->DeleteAllItems();
        if (m_list)
            for (size_t i = 0; i < m_list->size() && i < kMaxReceivers; ++i) {
                auto item = std::make_unique<CRZReceiverItemCtrl>();
                if (item->Create((*m_list)[i]))
                    m_selected->AddItem(std::move(item));
            }
    }
    // The caller's list stays as it is until OK replaces it.
    SortSelected();
}

void CRZSelectReceiverPane::FillFriendTab(bool onlineOnly)
{
    if (CSkinStackCtrl* stack = GetFriendStack())
        FillPickFriendTree(*stack, m_gameCode, m_characterKey, { .onlineOnly = onlineOnly, .dropBlocked = false });
    RefreshScroll(*this, u"content_friend_pane");
}

void CRZSelectReceiverPane::ShowHelp(const char16_t* text)
{
    if (CSkinTextCtrl* help = GetHelpText()) {
        help->SetText(text, SkinRepaint::Later);
        help->SetFlag(kSkinVisible, SkinFlagState::Set);
        help->Invalidate();
    }
}

void CRZSelectReceiverPane::StopRetry()
{
    if (m_retryTimer)
        KillTimer(std::exchange(m_retryTimer, 0));
}

void CRZSelectReceiverPane::FillGuildTab()
{
    CSkinStackCtrl* stack = GetGuildStack();
    if (!CRZGameInfoTable::GetInstance().HasLauncherCode(m_gameCode)) {
        ShowHelp(u"길드를 지원하지 않습니다.");
        if (stack)
            stack->DeleteAllItems();
        RefreshScroll(*this, u"content_guild_pane");
        return;
    }
    CRZClient& client = CRZClient::GetInstance();
    CRZGuildListRecord guilds;
    client.GetMyGuildListEx(guilds);
    if (stack)
        stack->DeleteAllItems();
    size_t ofGame = 0;
    size_t shown = 0;
    for (const CRZGuildInfoRecord& guild : guilds.m_guilds) {
        if (guild.m_gameCode != m_gameCode)
            continue;
        ++ofGame;
        const uint64_t serial = guild.m_guildSerial.GetValue();
        CRZGuildOnlineInfoExRecord info;
        if (!client.FindGuildOnlineInfo(SerialLow(serial), SerialHigh(serial), info)) {
            client.MonitorGuildOnlineInfoEx(SerialLow(serial), SerialHigh(serial), 1);
            continue;
        }
        ++shown;
        if (!stack)
            continue;
        auto header = std::make_unique<CRZPickGuildGroupCtrl>();
        header->SetGuildSerial(serial);
        CRZPickHeaderCtrl* group
            = CRZPickHeaderCtrl::AddToStack(*stack, std::move(header), RZWideString(guild.m_guildName));
        if (!group)
            continue;
        for (const CRZGuildMemberRecord& member : info.m_members)
            CRZPickLineCtrl::AddToGroup(*group, std::make_unique<CRZPickGuildMemberCtrl>(member));
        group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    }
    if (stack)
        stack->Sort(SkinSortOrder::Ascending, SkinNotify::Tell);
    if (ofGame == 0) {
        ShowHelp(u"가입하신 길드가 없습니다.");
    } else if (shown > 0) {
        StopRetry();
        if (CSkinTextCtrl* help = GetHelpText()) {
            help->SetFlag(kSkinVisible, SkinFlagState::Clear);
            help->Invalidate();
        }
    } else {
        if (!m_retryTimer) {
            m_retryStart = os::TickCount();
            m_retryTimer = SetTimer(kGuildRetryTimer, kGuildRetryMs, SkinTimerKind::Repeating);
        }
        ShowHelp(u"길드 정보를 가져오는 중..");
    }
    RefreshScroll(*this, u"content_guild_pane");
}

void CRZSelectReceiverPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue == kGuildRetryTimer && timerId == m_retryTimer) {
        if (static_cast<uint32_t>(os::TickCount() - m_retryStart) > kGuildGiveUpMs) {
            StopRetry();
            ShowHelp(u"길드 정보 획득 실패");
        } else {
            FillGuildTab();
        }
        return;
    }
    if (userValue == kServerPollTimer && timerId == m_pollTimer) {
        if (!m_dropDown.IsSelected())
            return;
        const auto index = static_cast<size_t>(m_dropDown.GetIndex());
        if (index < m_serverNames.size()) {
            ShowServerName(m_serverNames[index]);
            if (auto* button = Find<CSkinButtonCtrl>(this, u"btn_down_servername"))
                button->SetState(1, SkinRepaint::Now);
        }
        KillTimer(std::exchange(m_pollTimer, 0));
        return;
    }
    CSkinPane::OnTimer(timerId, userValue);
}

void CRZSelectReceiverPane::OpenServerMenu()
{
    if (!m_serverText)
        return;
    m_dropDown = CSkinDropDownResult();
    if (!m_pollTimer)
        m_pollTimer = SetTimer(kServerPollTimer, kServerPollMs, SkinTimerKind::Repeating);
    const os::Point at = BelowOf(*m_serverText, -10);
    CRZShellServices::GetInstance().ShowPopupMenu(kServerMenu, this, at.x, at.y, true);
}

void CRZSelectReceiverPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId != kServerMenu || !menu)
        return;
    for (size_t i = 0; i < m_serverNames.size(); ++i)
        AddDropDownRow(*menu, m_dropDown, i, m_serverNames[i]);
}

bool CRZSelectReceiverPane::IsListed(const std::u16string& text) const
{
    if (!m_selected)
        return false;
    for (size_t i = 0; i < m_selected->GetItemCount(); ++i)
        if (auto* item = m_selected->GetItem<CRZReceiverItemCtrl>(i); item && item->GetText() == text)
            return true;
    return false;
}

bool CRZSelectReceiverPane::AddReceiver(const std::u16string& text)
{
    if (!m_selected || IsListed(text.substr(0, CRZReceiverItemCtrl::kMaxText)))
        return false;
    auto item = std::make_unique<CRZReceiverItemCtrl>();
    if (!item->Create(text))
        return false;
    m_selected->AddItem(std::move(item));
    return true;
}

void CRZSelectReceiverPane::SortSelected()
{
    if (!m_selected)
        return;
    m_selected->SortItems(SkinSortOrder::Ascending, SkinNotify::Quiet);
    m_selected->UpdateScroll(SkinRelayout::Now);
    m_selected->Invalidate();
}

void CRZSelectReceiverPane::Notice(const char16_t* text)
{
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
}

void CRZSelectReceiverPane::AddFromInput()
{
    if (!m_nickname || !m_selected)
        return;
    const std::u16string name = Trimmed(m_nickname->GetText());
    if (name.empty())
        return;
    std::u16string receiver = name;
    CRZVirtualUserRecord character;
    if (!m_serverNames.empty() && FindMyCharacter(m_gameCode, m_characterKey, character) && m_serverText) {
        std::u16string server;
        m_serverText->GetText(server);
        m_serverName = server;
        receiver = server + name;
    }
    const int32_t limit = m_nickname->GetLimitText() > 0 ? m_nickname->GetLimitText() : kDefaultNameLimit;
    if (receiver.size() > static_cast<size_t>(limit)) {
        Notice(u"닉네임을 정확히 입력해 주세요.");
        return;
    }
    if (m_selected->GetItemCount() >= kMaxReceivers) {
        m_nickname->SetText(u"");
        m_nickname->Invalidate();
        Notice(kTooManyReceivers);
        return;
    }
    if (AddReceiver(receiver))
        m_selected->UpdateScroll(SkinRelayout::Now);
    m_nickname->SetText(u"");
    m_nickname->Invalidate();
}

void CRZSelectReceiverPane::AddChecked()
{
    if (!m_selected)
        return;
    if (m_selected->GetItemCount() >= kMaxReceivers) {
        Notice(kTooManyReceivers);
        return;
    }
    CSkinStackCtrl* stack = m_friendTab ? GetFriendStack() : GetGuildStack();
    for (size_t g = 0; stack && g < stack->GetItemCount(); ++g) {
        CSkinGroupCtrl* group = stack->GetItem(g);
        for (size_t i = 0; i < group->GetItemCount(); ++i) {
            CSkinGroupItemCtrl* line = group->GetItem(i);
            if (!line->GetCheck())
                continue;
            if (m_selected->GetItemCount() < kMaxReceivers)
                AddReceiver(line->GetItemName());
            line->SetCheck(SkinCheck::Unchecked);
            line->Invalidate();
        }
        group->SetCheck(SkinCheck::Unchecked);
    }
    SortSelected();
}

void CRZSelectReceiverPane::ShowFriendTab()
{
    FillFriendTab(false);
    m_friendTab = true;
    ShowTab(true);
}

void CRZSelectReceiverPane::ShowGuildTab()
{
    m_friendTab = false;
    FillGuildTab();
    ShowTab(false);
}

void CRZSelectReceiverPane::ShowTab(bool friends)
{
    // The chosen tab shows its disabled (chosen) frame.
    if (auto* tab = Find<CSkinButtonCtrl>(this, u"btn_tab_friend"))
        tab->SetState(friends ? 0 : 1, SkinRepaint::Now);
    if (auto* tab = Find<CSkinButtonCtrl>(this, u"btn_tab_guild"))
        tab->SetState(friends ? 1 : 0, SkinRepaint::Now);
    if (CSkinCtrl* content = FindChild(u"content_friend_pane"))
        content->SetFlag(kSkinVisible, friends ? SkinFlagState::Set : SkinFlagState::Clear);
    if (CSkinCtrl* content = FindChild(u"content_guild_pane"))
        content->SetFlag(kSkinVisible, friends ? SkinFlagState::Clear : SkinFlagState::Set);
    Invalidate();
}

void CRZSelectReceiverPane::DeleteChecked()
{
    if (!m_selected)
        return;
    for (size_t i = m_selected->GetItemCount(); i-- > 0;)
        if (auto* item = m_selected->GetItem<CRZReceiverItemCtrl>(i); item && item->GetCheck())
            item->Destroy();
    m_selected->UpdateScroll(SkinRelayout::Now);
    m_selected->Invalidate();
}

void CRZSelectReceiverPane::DeleteAll()
{
    if (!m_selected)
        return;
    m_selected->DeleteAllItems();
    m_selected->UpdateScroll(SkinRelayout::Now);
    m_selected->Invalidate();
}

std::vector<std::u16string> CRZSelectReceiverPane::GetReceivers() const
{
    std::vector<std::u16string> receivers;
    for (size_t i = 0; m_selected && i < m_selected->GetItemCount(); ++i)
        if (auto* item = m_selected->GetItem<CRZReceiverItemCtrl>(i))
            receivers.push_back(item->GetText());
    return receivers;
}

void CRZSelectReceiverPane::OnWindowSized()
{
    RefreshScroll(*this, u"content_friend_pane");
    RefreshScroll(*this, u"content_guild_pane");
    if (m_selected)
        m_selected->UpdateScroll(SkinRelayout::Later);
}

void CRZSelectReceiverPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (!sender)
        return;
    const std::u16string& name = sender->GetName();
    if (code == kSkinNotifyEnter && name == u"edit_nickname") {
        AddFromInput();
        return;
    }
    if (code != kSkinNotifyClicked)
        return;
    if (name == u"btn_add_input") {
        AddFromInput();
    } else if (name == u"btn_add_selected") {
        AddChecked();
    } else if (name == u"btn_down_servername") {
        OpenServerMenu();
    } else if (name == u"btn_tab_friend") {
        ShowFriendTab();
    } else if (name == u"btn_tab_guild") {
        ShowGuildTab();
    } else if (name == u"btn_delete_selected") {
        DeleteChecked();
    } else if (name == u"btn_delete_all") {
        DeleteAll();
    } else if (name == u"btn_ok") {
        if (m_list)
            *m_list = GetReceivers();
        CloseWith(GetFrameWindow(), kPickerConfirmed);
    } else if (name == u"btn_close" || name == u"btn_cancel") {
        CloseWith(GetFrameWindow(), kPickerCancelled);
    }
}

// ---------------------------------------------------------------------------------
// Own-character picker

CRZSelectMyCharacterPane::CRZSelectMyCharacterPane() = default;

CRZSelectMyCharacterPane::~CRZSelectMyCharacterPane() = default;

void CRZSelectMyCharacterPane::OnDestroy()
{
    StopPoll();
    CSkinPane::OnDestroy();
}

void CRZSelectMyCharacterPane::Notice(const char16_t* text)
{
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
}

void CRZSelectMyCharacterPane::StartPoll(uint32_t userValue)
{
    m_dropDown = CSkinDropDownResult();
    StopPoll();
    m_pollValue = userValue;
    m_pollTimer = SetTimer(userValue, kPollMs, SkinTimerKind::Repeating);
}

void CRZSelectMyCharacterPane::StopPoll()
{
    if (m_pollTimer)
        KillTimer(std::exchange(m_pollTimer, 0));
}

void CRZSelectMyCharacterPane::OpenGameMenu()
{
    m_games.clear();
    CRZClient::GetInstance().GetSupportGameList(m_games);
    StartPoll(kGamePollTimer);
    if (CSkinCtrl* text = FindChild(u"txt_game")) {
        const os::Point at = BelowOf(*text, 0);
        CRZShellServices::GetInstance().ShowPopupMenu(kGameMenu, this, at.x, at.y, true);
    }
}

void CRZSelectMyCharacterPane::OpenCharacterMenu()
{
    if (!m_gameCode) {
        Notice(u"게임을 먼저 선택하세요.");
        return;
    }
    StartPoll(kCharacterPollTimer);
    if (CSkinCtrl* text = FindChild(u"txt_character")) {
        const os::Point at = BelowOf(*text, 0);
        CRZShellServices::GetInstance().ShowPopupMenu(kCharacterMenu, this, at.x, at.y, true);
    }
}

void CRZSelectMyCharacterPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (!menu)
        return;
    if (menuId == kGameMenu)
        for (size_t i = 0; i < m_games.size(); ++i)
            AddDropDownRow(*menu, m_dropDown, i, GetGameFullName(m_games[i].m_gameCode));
    else if (menuId == kCharacterMenu)
        for (size_t i = 0; i < m_characters.size(); ++i)
            AddDropDownRow(*menu, m_dropDown, i, RZWideString(m_characters[i].m_characterName));
}

void CRZSelectMyCharacterPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (timerId != m_pollTimer || (userValue != kGamePollTimer && userValue != kCharacterPollTimer)) {
        CSkinPane::OnTimer(timerId, userValue);
        return;
    }
    if (!m_dropDown.IsSelected())
        return;
    StopPoll();
    const auto index = static_cast<size_t>(m_dropDown.GetIndex());
    if (userValue == kGamePollTimer)
        ChooseGame(index);
    else
        ChooseCharacter(index);
}

void CRZSelectMyCharacterPane::ClearResult()
{
    if (m_result)
        *m_result = CRZUserRefRecord();
}

void CRZSelectMyCharacterPane::TakeCharacter(const CRZVirtualUserRecord& character)
{
    if (m_result) {
        *m_result = CRZUserRefRecord();
        m_result->m_serial
            = CRZSerial64::FromValue(uint64_t { character.m_characterKey } << 32 | uint64_t { character.m_gameCode });
        RZCopyWide(m_result->m_nickname, character.m_characterName);
        RZCopyWide(m_result->m_loginId, CRZClient::GetInstance().GetMyLoginId().Get());
    }
    SetText(Find<CSkinTextCtrl>(this, u"txt_character"), RZWideString(character.m_characterName));
}

void CRZSelectMyCharacterPane::ChooseGame(size_t index)
{
    if (index >= m_games.size())
        return;
    m_gameCode = m_games[index].m_gameCode;
    SetText(Find<CSkinTextCtrl>(this, u"txt_game"), GetGameFullName(m_gameCode));
    m_characters.clear();
    GetMyCharacters(m_characters, m_gameCode);
    auto* text = Find<CSkinTextCtrl>(this, u"txt_character");
    auto* button = Find<CSkinButtonCtrl>(this, u"btn_down_character");
    if (m_characters.empty()) {
        ClearResult();
        SetText(text, u"게임 아이디가 없습니다.");
        if (button)
            button->SetState(0, SkinRepaint::Now);
    } else if (m_characters.size() == 1) {
        TakeCharacter(m_characters.front());
        if (button)
            button->SetState(0, SkinRepaint::Now);
    } else {
        ClearResult();
        SetText(text, u"캐릭터를 선택하세요.");
        if (button)
            button->SetState(1, SkinRepaint::Now);
    }
}

void CRZSelectMyCharacterPane::ChooseCharacter(size_t index)
{
    if (index < m_characters.size())
        TakeCharacter(m_characters[index]);
}

void CRZSelectMyCharacterPane::Confirm()
{
    if (!m_gameCode) {
        Notice(u"게임을 선택하세요.");
        return;
    }
    if (m_result && m_result->m_serial.GetLow() != 0 && m_result->m_serial.GetHigh() != 0 && m_result->m_nickname[0]
        && m_result->m_loginId[0]) {
        CloseWith(GetFrameWindow(), kPickerConfirmed);
        return;
    }
    Notice(u"캐릭터를 선택하세요.");
}

void CRZSelectMyCharacterPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    if (name == u"btn_close" || name == u"btn_close2")
        CloseWith(GetFrameWindow(), 0);
    else if (name == u"btn_confirm")
        Confirm();
    else if (name == u"btn_down_game")
        OpenGameMenu();
    else if (name == u"btn_down_character")
        OpenCharacterMenu();
}

// ---------------------------------------------------------------------------------
// Server picker

CRZSelectServerPane::CRZSelectServerPane() = default;

CRZSelectServerPane::~CRZSelectServerPane() = default;

const char16_t* CRZSelectServerPane::TemplateOf(uint32_t gameCode)
{
    return gameCode == kRZLegendGameCode ? kEditionTemplate : nullptr;
}

void CRZSelectServerPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    if (name == u"btn_close")
        CloseWith(GetFrameWindow(), kPickerCancelled);
    else if (m_gameCode == kRZLegendGameCode && name == u"btn_edition1")
        ChooseEdition(0, 2);
    else if (m_gameCode == kRZLegendGameCode && name == u"btn_edition2")
        ChooseEdition(1, 1);
}

void CRZSelectServerPane::ChooseEdition(size_t serverIndex, int32_t answer)
{
    std::vector<int32_t> servers;
    CRZGameDescriptorRegistry::GetInstance().GetServerCodes(m_gameCode, servers);
    if (m_server)
        *m_server = serverIndex < servers.size() ? servers[serverIndex] : -1;
    CloseWith(GetFrameWindow(), answer);
}

// ---------------------------------------------------------------------------------
// The extra view's builders

std::unique_ptr<CSkinPane> BuildSelectFriendPane(CRZExtraView& view)
{
    auto* request = view.RequestAs<RZSelectFriendRequest>();
    if (!request)
        return nullptr;
    auto pane = std::make_unique<CRZSelectFriendPane>();
    pane->Prepare(request->gameCode, request->characterKey, request->onlineOnly, &request->chosen);
    pane->SetLeaveOut(request->leaveOut);
    return pane;
}

std::unique_ptr<CSkinPane> BuildSelectReceiverPane(CRZExtraView& view)
{
    auto* request = view.RequestAs<RZSelectReceiversRequest>();
    if (!request)
        return nullptr;
    const uint32_t gameCode = request->gameCode;
    const uint32_t characterKey = request->characterKey;
    auto pane = std::make_unique<CRZSelectReceiverPane>();
    pane->SetGameKey(gameCode, characterKey);
    // The server shown at first: that of the user's character of the game key.
    CRZVirtualUserRecord character;
    if (CRZGameDescriptorRegistry::GetInstance().HasServerList(gameCode)
        && FindMyCharacter(gameCode, characterKey, character))
        pane->SetServerName(
            CRZGameInfoTable::GetInstance().GetServerName(gameCode, static_cast<int32_t>(character.m_serverCode)));
    pane->Prepare(request->onlineOnly, &request->receivers);
    return pane;
}

std::unique_ptr<CSkinPane> BuildSelectMyCharacterPane(CRZExtraView& view)
{
    auto* request = view.RequestAs<RZSelectCharacterRequest>();
    if (!request)
        return nullptr;
    auto pane = std::make_unique<CRZSelectMyCharacterPane>();
    pane->SetResultRecord(&request->chosen);
    return pane;
}

std::unique_ptr<CSkinPane> BuildSelectServerPane(CRZExtraView& view)
{
    auto* request = view.RequestAs<RZSelectServerRequest>();
    const char16_t* name = request ? CRZSelectServerPane::TemplateOf(request->gameCode) : nullptr;
    if (!name)
        return nullptr;
    view.UseTemplate(name);
    auto pane = std::make_unique<CRZSelectServerPane>();
    pane->SetGameCode(request->gameCode);
    pane->SetResultServer(&request->server);
    return pane;
}
