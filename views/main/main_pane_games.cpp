// The game side of the main pane: the game selector and the character chosen per game,
// the game's home and information pages, and the launch of the chosen game.

#include "views/main/main_pane.h"

#include "client/client.h"
#include "os/text/format.h"
#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "protocol/game_catalogue.h"
#include "protocol/utility_requests.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/url_table.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "views/main/main_pane_stats.h"

namespace {

// The server dialog's answer that starts the game on the server the user chose.
constexpr int32_t kServerDialogFixedServer = 2;

// The start argument that names a server of the game: "+server_name" and the server's
// name; empty for a server the game does not have.
std::u16string LaunchServerArgument(uint32_t gameCode, int32_t server)
{
    const std::u16string& name = CRZGameDescriptorRegistry::GetInstance().GetServerName(gameCode, server);
    return name.empty() ? std::u16string() : u"+server_name " + name;
}

} // namespace

uint32_t CRZMainPane::GetCurrentGameCode() const
{
    return m_selector ? m_selector->GetCurrentGameCode() : kRZHomePortalGameCode;
}

void CRZMainPane::GetSelectedGameKey(uint32_t& gameCode, uint32_t& characterKey) const
{
    gameCode = m_selectedGame;
    characterKey = m_selectedCharacter;
}

void CRZMainPane::SetSelectedGameKey(uint32_t gameCode, uint32_t characterKey)
{
    m_selectedGame = gameCode;
    m_selectedCharacter = characterKey;
    if (m_gameKeyChanged)
        m_gameKeyChanged(gameCode, characterKey);
}

void CRZMainPane::ResetGameSelector(bool toPortal)
{
    if (m_selector) {
        if (toPortal)
            m_selector->Reset();
        else
            m_selector->ReturnToPortal();
    }
    ShowNeighbourGames();
}

void CRZMainPane::ShowNeighbourGames()
{
    CSkinCtrl* bar = FindChild(u"control_panel");
    if (!m_selector || !bar)
        return;
    if (CSkinCtrl* left = bar->FindChild(u"btn_left"))
        left->SetTooltipText(m_selector->GetPrevGameName().c_str());
    if (CSkinCtrl* right = bar->FindChild(u"btn_right"))
        right->SetTooltipText(m_selector->GetNextGameName().c_str());
}

void CRZMainPane::MoveGameSelector(bool backward)
{
    if (m_selector)
        m_selector->Move(backward, !GetOptionFlag(kOptionNoAnimation));
}

void CRZMainPane::ForgetChoices()
{
    m_characterPerGame.clear();
    if (m_friendList)
        m_friendList->ForgetGuildChoices();
}

void CRZMainPane::SelectCharacter(uint32_t gameCode, uint32_t characterKey)
{
    m_characterPerGame[gameCode] = characterKey;
}

void CRZMainPane::OpenGameHome()
{
    if (IsLoggedOut()) {
        if (auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"MainHome"); entry && !entry->url.empty())
            CRZWebLauncher::GetInstance().OpenUrl(entry->url.c_str());
        SendMainPaneStat(kStatGameHome, kRZHomePortalGameCode);
        return;
    }
    const uint32_t code = GetCurrentGameCode();
    SendMainPaneStat(kStatGameHome, static_cast<int32_t>(code));
    if (code == kRZHomePortalGameCode) {
        auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"zelvo");
        char16_t url[1024] {};
        if (entry && !entry->url.empty()
            && CRZClient::GetInstance().GetUrlExByUrl(entry->url.c_str(), 0, 0, kRZUrlCompletionPortal, url))
            CRZWebLauncher::GetInstance().OpenUrl(url);
        return;
    }
    CRZWebLauncher::GetInstance().OpenServiceUrl(2, code, 0, 1, nullptr);
}

void CRZMainPane::ShowInfo()
{
    const uint32_t code = GetCurrentGameCode();
    if (IsLoggingIn()) {
        SendMainPaneStat(kStatInfo, static_cast<int32_t>(code));
        ShowMaintenanceBox();
        return;
    }
    if (!IsLoggedIn())
        return;
    SendMainPaneStat(kStatInfo, static_cast<int32_t>(code));
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (m_characterName.empty()) {
        CRZMainFrame* frame = manager.GetMainFrame();
        manager.ShowModalBox(
            u"캐릭터가 아직 생성되지 않았습니다.", RZMODAL_NOTICE, frame ? frame->GetHandle() : 0, -1, -1);
        return;
    }
    const std::u16string id = CRZClient::GetInstance().GetMyLoginId().Get();
    manager.OpenGameProfile(m_selectedGame, id.c_str(), m_characterName.c_str(), 1);
}

void CRZMainPane::Play()
{
    const uint32_t code = GetCurrentGameCode();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZMainFrame* frame = manager.GetMainFrame();
    const os::WindowId mainWindow = frame ? frame->GetHandle() : 0;
    if (code == kRZHomePortalGameCode) {
        OpenGameHome();
        return;
    }
    CRZClient& client = CRZClient::GetInstance();
    if (!client.IsQRTInstalled()) {
        if (manager.ShowModalBox(u"Zelvo Game Manager가 설치되지 않았습니다.\n설치 후 다시 실행해 주세요.\n\n확인을 "
                                 u"누르시면, 설치 페이지로 이동합니다.",
                RZMODAL_QUESTION, mainWindow, -1, -1)
            == 1) {
            if (auto entry = CRZUrlTable::GetInstance().GetUrlInfo(u"qrt_install_guide"); entry && !entry->url.empty())
                manager.ShowHtmlPopup(
                    entry->title.c_str(), entry->url.c_str(), entry->width, entry->height, entry->scroll, 0);
        }
        return;
    }
    // Too young for the game: its home page instead.
    const int32_t ageLimit = GetGameAgeLimit(code);
    if (ageLimit > 0 && client.GetMyAge() < static_cast<uint32_t>(ageLimit)) {
        if (manager.ShowModalBox(
                os::Format(u"%s은(는) %d세 미만 유저는 플레이 할 수 없습니다.\n\n홈페이지로 이동합니다.",
                    GetGameFullName(code), ageLimit),
                RZMODAL_NOTICE, mainWindow, -1, -1)
            != 0)
            CRZWebLauncher::GetInstance().OpenServiceUrl(2, code, 0, 1, nullptr);
        return;
    }
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    std::u16string argument;
    if (games.AsksServerBeforeLaunch(code)) {
        int32_t server = -1;
        const int32_t answer
            = manager.AskSelectServer(code, mainWindow, [&server](int32_t chosen) { server = chosen; });
        if (answer == -1)
            return;
        if (answer == kServerDialogFixedServer)
            argument = LaunchServerArgument(code, server);
    }
    if (games.HasGuildChat(code))
        manager.CloseGuildChatsForGame(code);
    PrepareGameLaunch(true, true);
    client.ExecuteQRTLauncher(code, 1, argument.c_str(), 0, nullptr, 0);
}
