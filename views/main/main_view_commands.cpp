// The main commands: what the menus, the toasts and the panes ask the main view for.
#include "client/client.h"
#include "os/text/format.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "platform/helpers.h"
#include "portal/toast_holder.h"
#include "portal/toast_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "protocol/utility_requests.h"
#include "shell/frame_registry.h"
#include "shell/frame_requests.h"
#include "shell/local_settings.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/user_records.h"
#include "views/main/file_sending.h"
#include "views/main/friend_tree_items.h"
#include "views/main/group_state_store.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/main_view.h"

#include <algorithm>

namespace {

// The statistic category of a command (0: none).
int32_t StatCategoryOf(uint32_t command)
{
    if (command >= RZCMD_LOGIN && command <= RZCMD_ABOUT)
        return kStatApplication;
    if (command >= RZCMD_STATUS_ONLINE && command <= RZCMD_STATUS_OFFLINE)
        return kStatMyStatus;
    if (command >= RZCMD_GROUP_RENAME && command <= RZCMD_REFRESH_FRIENDS)
        return kStatGroups;
    if (command >= RZCMD_FRIEND_CHAT && command <= RZCMD_FRIEND_COPY)
        return kStatFriends;
    if (command >= RZCMD_GUILDMEMBER_CHAT && command <= RZCMD_GUILDMEMBER_ADDFRIEND)
        return kStatGuildMembers;
    return 0;
}

// What a login window may be doing: open or not.
bool LoginWindowOpen()
{
    return CRZFrameRegistry::GetInstance().LoginWindow() != 0;
}

void OpenHelp()
{
    auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"quilhelp");
    if (!entry || entry->url.empty())
        return;
    char16_t url[1024] {};
    if (CRZClient::GetInstance().GetUrlExByUrl(entry->url.c_str(), 0, 0, kRZUrlCompletionPortal, url))
        CRZWebLauncher::GetInstance().OpenUrl(url);
}

// Files for a friend: a send window already open with him comes forward; else the user
// picks the files and a transfer starts.
void SendFilesTo(const CRZUserKey& key)
{
    if (BringSendWindowForward(key))
        return;
    const std::vector<std::u16string> paths = PickFilesToSend();
    if (paths.empty())
        return;
    // The same checks as for files dropped on the friend: a path the request cannot hold
    // whole would send another file.
    if (std::optional<std::u16string> failure = CRZFriendGroupItemCtrl::CheckDroppedFiles(paths)) {
        CRZWindowManager::GetInstance().ShowModalBox(failure->c_str(), RZMODAL_NOTICE, os::GetActiveWindow(), -1, -1);
        return;
    }
    CRZClient::GetInstance().RequestFileUploadSessionEx(key, ToFilePathRecords(paths));
}

} // namespace

os::LResult CRZMainAlphaView::OnMainCommand(uint32_t, os::WParam wParam, os::LParam lParam, bool&)
{
    const uint32_t command = static_cast<uint32_t>(wParam);
    if (const int32_t category = StatCategoryOf(command))
        SendStatInfo(category, kRZProgramGameCode, static_cast<int32_t>(command),
            command == RZCMD_SETTINGS ? static_cast<int32_t>(lParam) : 0);
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZClient& client = CRZClient::GetInstance();
    CRZMainPane* pane = m_pane.Get();
    const uint32_t status = client.GetMyStatus();
    switch (command) {
    case RZCMD_LOGIN:
        if (IsLoggedOutStatus(status)) {
            if (LoginWindowOpen())
                manager.BringForward();
            else
                manager.OpenLogin(0);
        }
        break;
    case RZCMD_LOGOUT:
        if (status != StatusWord(RZStatus::LoggedOut))
            manager.ConfirmLogout();
        break;
    case RZCMD_EXIT:
        manager.ConfirmExit(false);
        if (manager.IsExiting() && pane)
            pane->AddTrayIcon(false);
        break;
    case RZCMD_SHOW: manager.BringForward(); break;
    case RZCMD_SETTINGS: {
        const int32_t tab = static_cast<int32_t>(lParam);
        if (LoginWindowOpen()) {
            // The settings open here once the login window has gone.
            manager.CloseLoginThen(m_hWnd, [tab] { CRZWindowManager::GetInstance().ShowSettings(tab); });
            break;
        }
        manager.ShowSettings(tab);
        break;
    }
    case RZCMD_HELP: OpenHelp(); break;
    case RZCMD_ABOUT: manager.ShowAbout(); break;
    case RZCMD_STATUS_ONLINE:
    case RZCMD_STATUS_AWAY:
    case RZCMD_STATUS_BUSY:
    case RZCMD_STATUS_OFFLINE: ProcessMyStatusCommand(command); break;
    case RZCMD_GROUP_RENAME:
    case RZCMD_GROUP_DELETE: {
        CRZCommandPayload payload(lParam);
        uint32_t group = 0;
        if (!payload.ReadU32(group) || group == 0)
            break;
        if (command == RZCMD_GROUP_RENAME)
            manager.AskRenameGroup(group, MainFrameWindow());
        else
            client.DeleteCategory(group, 0);
        break;
    }
    case RZCMD_GROUP_ADD: {
        CRZCommandPayload payload(lParam);
        if (!payload.IsPresent())
            break;
        uint32_t gameCode = 0;
        uint32_t characterKey = 0;
        GetSelectedGameKey(gameCode, characterKey);
        manager.AskAddGroup(gameCode, characterKey, MainFrameWindow());
        break;
    }
    case RZCMD_SORT_BY_STATUS:
    case RZCMD_SORT_BY_GROUP:
        CRZFriendSortOption::GetInstance().Set(
            command == RZCMD_SORT_BY_STATUS ? CRZFriendSortOption::kByState : CRZFriendSortOption::kByGroup);
        [[fallthrough]];
    case RZCMD_REFRESH_FRIENDS:
        if (command == RZCMD_REFRESH_FRIENDS)
            m_friends.MarkStale();
        if (pane)
            pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        break;
    case RZCMD_FRIEND_CHAT:
    case RZCMD_FRIEND_SENDFILE:
    case RZCMD_FRIEND_SENDNOTE:
    case RZCMD_FRIEND_INFO:
    case RZCMD_FRIEND_BLOCK:
    case RZCMD_FRIEND_DELETE:
    case RZCMD_FRIEND_MOVE:
    case RZCMD_FRIEND_COPY: ProcessFriendCommand(command, lParam); break;
    case RZCMD_GUILDMEMBER_CHAT:
    case RZCMD_GUILDMEMBER_SENDNOTE:
    case RZCMD_GUILDMEMBER_INFO:
    case RZCMD_GUILDMEMBER_ADDFRIEND: ProcessGuildMemberCommand(command, lParam); break;
    case RZCMD_SELECT_CHARACTER: {
        CRZCommandPayload payload(lParam);
        uint32_t gameCode = 0;
        uint32_t characterKey = 0;
        if (!payload.ReadU32(gameCode) || !payload.ReadU32(characterKey) || !pane)
            break;
        pane->SelectCharacter(gameCode, characterKey);
        pane->RebuildGuildTab(1);
        pane->Refresh(RZListRebuild::Rebuild, RZPaneRepaint::Invalidate);
        break;
    }
    case RZCMD_SELECT_GUILD: {
        CRZCommandPayload payload(lParam);
        uint64_t guild = 0;
        if (!payload.ReadU64(guild) || !pane)
            break;
        pane->SelectGuild(guild);
        pane->RebuildGuildTab(1);
        break;
    }
    case RZCMD_USER_INFO:
    case RZCMD_USER_SENDNOTE:
    case RZCMD_USER_CHAT:
    case RZCMD_USER_ADDFRIEND: ProcessUserCommand(command, lParam); break;
    case RZCMD_NOTEBOX_GAME: {
        CRZCommandPayload payload(lParam);
        CRZGameCodeRecord game;
        if (payload.Read(game))
            manager.SetNoteBoxFilter(game.m_gameCode);
        break;
    }
    default: break;
    }
    return 0;
}

void CRZMainAlphaView::ProcessMyStatusCommand(uint32_t command)
{
    CRZClient& client = CRZClient::GetInstance();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (command) {
    case RZCMD_STATUS_ONLINE:
        if (m_hWnd)
            os::EnableWindow(m_hWnd, true);
        client.ChangeMyStatus(StatusWord(RZStatus::Online));
        break;
    case RZCMD_STATUS_AWAY: client.ChangeMyStatus(StatusWord(RZStatus::Away)); break;
    case RZCMD_STATUS_BUSY: client.ChangeMyStatus(StatusWord(RZStatus::Busy)); break;
    case RZCMD_STATUS_OFFLINE:
        if (manager.ShowModalBox(u"오프라인으로 표시하면, 친구와 대화를 하실 수 없습니다.\n그래도 상태를 "
                                 u"바꾸시겠습니까?\n열려있는 쪽지, 대화, 파일창이 모두 닫힙니다.",
                RZMODAL_QUESTION, MainFrameWindow(), -1, -1)
            != 1)
            return;
        manager.CloseAllFrames();
        client.ChangeMyStatus(StatusWord(RZStatus::ShownOffline));
        break;
    default: return;
    }
    if (CRZMainPane* pane = m_pane.Get())
        pane->Refresh(RZListRebuild::Keep, RZPaneRepaint::Invalidate);
}

void CRZMainAlphaView::ProcessFriendCommand(uint32_t command, os::LParam ticket)
{
    CRZCommandPayload payload(ticket);
    CRZFriendInfoRecord friendRecord;
    if (!payload.Read(friendRecord))
        return;
    CRZClient& client = CRZClient::GetInstance();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const CRZUserKey& key = friendRecord.m_key;
    switch (command) {
    case RZCMD_FRIEND_CHAT:
        CRZCategoryLog::GetInstance().Write(1, u"%s, RequestChatSession\r\n\tszLoginID = %s\r\n\tszNickName = %s)",
            u"CRZMainAlphaView::ProcessFriendCommand", friendRecord.m_loginId, friendRecord.m_nickname);
        client.RequestChatSessionEx(key);
        break;
    case RZCMD_FRIEND_SENDFILE: SendFilesTo(key); break;
    case RZCMD_FRIEND_SENDNOTE: manager.OpenSendNote(friendRecord.m_key.m_gameCode, 1, friendRecord.m_loginId); break;
    case RZCMD_FRIEND_INFO:
        manager.OpenGameProfile(friendRecord.m_key.m_gameCode, friendRecord.m_loginId, friendRecord.m_nickname, 0);
        break;
    case RZCMD_FRIEND_BLOCK:
        if (friendRecord.m_stateFlags & kFriendBlocked) {
            client.BlockFriend(key, 0);
            break;
        }
        if (manager.FindChatWindow(key) || manager.FindFileWindow(key, true, 0)) {
            if (manager.ShowModalBox(u"차단된 친구와 더 이상 대화 또는 파일전송을 하실 수 없습니다. 차단 "
                                     u"하시겠습니까?\n열려있는 대화창, 파일창이 모두 닫힙니다.",
                    RZMODAL_QUESTION, MainFrameWindow(), -1, -1)
                != 1)
                break;
            manager.CloseChat(key);
            manager.CloseFileFrames(key);
        }
        client.BlockFriend(key, 1);
        break;
    case RZCMD_FRIEND_DELETE: {
        if (manager.ShowModalBox(u"친구를 삭제하면 친구에게는\n내 상태가 오프라인으로 보여지며,\n 더 이상 대화를 할 "
                                 u"수 없습니다.\n삭제하시겠습니까?",
                RZMODAL_QUESTION, MainFrameWindow(), -1, -1)
            != 1)
            break;
        uint32_t group = 0;
        if (payload.ReadU32(group))
            client.DeleteFriendFromCategory(key, group, 0);
        break;
    }
    case RZCMD_FRIEND_MOVE: {
        uint32_t from = 0;
        uint32_t to = 0;
        if (!payload.ReadU32(from) || !payload.ReadU32(to))
            break;
        if (from == 0)
            client.AddFriendToCategory(key, to, 0);
        else
            client.MoveFriendCategory(key, from, to, 0);
        break;
    }
    case RZCMD_FRIEND_COPY: {
        uint32_t unused = 0;
        uint32_t to = 0;
        if (payload.ReadU32(unused) && payload.ReadU32(to))
            client.AddFriendToCategory(key, to, 0);
        break;
    }
    default: break;
    }
}

void CRZMainAlphaView::ProcessGuildMemberCommand(uint32_t command, os::LParam ticket)
{
    CRZCommandPayload payload(ticket);
    CRZGuildMemberRecord member;
    uint32_t gameCode = 0;
    uint32_t secondWord = 0;
    uint64_t guild = 0;
    if (!payload.Read(member) || !payload.ReadU32(gameCode) || !payload.ReadU32(secondWord) || !payload.ReadU64(guild))
        return;
    CRZClient& client = CRZClient::GetInstance();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const bool self = member.m_memberSerial.GetValue() == client.GetMySerial();
    switch (command) {
    case RZCMD_GUILDMEMBER_CHAT:
        if (!self)
            client.RequestSessionToOther(member.m_memberName, gameCode, secondWord);
        break;
    case RZCMD_GUILDMEMBER_SENDNOTE:
        if (!self)
            manager.OpenSendNote(gameCode, secondWord, member.m_memberName);
        break;
    case RZCMD_GUILDMEMBER_INFO:
        manager.OpenGuildProfile(gameCode, static_cast<uint32_t>(guild), static_cast<uint32_t>(guild >> 32),
            member.m_memberSerial.GetLow(), member.m_memberSerial.GetHigh(), member.m_memberName);
        break;
    case RZCMD_GUILDMEMBER_ADDFRIEND:
        if (!self) {
            uint32_t selectedGame = 0;
            uint32_t selectedCharacter = 0;
            GetSelectedGameKey(selectedGame, selectedCharacter);
            manager.AskAddFriend(selectedGame, selectedCharacter, MainFrameWindow(), member.m_memberName);
        }
        break;
    default: break;
    }
}

void CRZMainAlphaView::ProcessUserCommand(uint32_t command, os::LParam ticket)
{
    CRZCommandPayload payload(ticket);
    CRZUserRefRecord sender;
    CRZUserRefRecord second;
    CRZFriendInfoRecord friendRecord;
    if (!payload.Read(sender) || !payload.Read(second) || !payload.Read(friendRecord))
        return;
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const uint32_t senderGame = sender.m_serial.GetLow();
    switch (command) {
    case RZCMD_USER_INFO: manager.OpenGameProfile(senderGame, sender.m_loginId, sender.m_nickname, 0); break;
    case RZCMD_USER_SENDNOTE: manager.OpenSendNote(senderGame, sender.m_serial.GetHigh(), sender.m_nickname); break;
    case RZCMD_USER_CHAT:
        CRZCategoryLog::GetInstance().Write(1, u"%s, RequestChatSession\r\n\tszLoginID = %s\r\n\tszNickName = %s)",
            u"CRZMainAlphaView::ProcessUserCommonMenu", friendRecord.m_loginId, friendRecord.m_nickname);
        CRZClient::GetInstance().RequestChatSessionEx(friendRecord.m_key);
        break;
    case RZCMD_USER_ADDFRIEND: manager.AskAddFriend(senderGame, sender.m_serial.GetHigh(), 0, sender.m_nickname); break;
    default: break;
    }
}
