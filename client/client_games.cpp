// Game names and lists, session values, and starting the portal's patcher, launcher and
// game manager.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/game_launch_requests.h"
#include "stream/wide_text.h"

using rzclient::Call;

namespace {

constexpr size_t kNameCapacity = 128;

template <class Request> int CopyName(Request& request, std::span<char16_t> name)
{
    if (!Call(request))
        return 0;
    rzclient::CopyText(name, kNameCapacity, request.m_name);
    return 1;
}

} // namespace

int CRZClient::GetGameFullName(uint32_t gameCode, std::span<char16_t> name)
{
    CRZGetGameFullNameFunc request(gameCode);
    return CopyName(request, name);
}

int CRZClient::GetGameShortName(uint32_t gameCode, std::span<char16_t> name)
{
    CRZGetGameShortNameFunc request(gameCode);
    return CopyName(request, name);
}

int CRZClient::GetGameFriendTitle(uint32_t gameCode, std::span<char16_t> name)
{
    CRZGetGameFriendTitleFunc request(gameCode);
    return CopyName(request, name);
}

int CRZClient::GetGameServerName(uint32_t gameCode, uint32_t server, std::span<char16_t> name)
{
    CRZGetGameServerNameFunc request(gameCode, server);
    return CopyName(request, name);
}

int CRZClient::GetSupportGameList(std::vector<CRZGameCodeRecord>& games)
{
    CRZGetSupportGameListFunc request(0);
    if (!Call(request))
        return 0;
    games = request.m_games;
    return 1;
}

int CRZClient::GetGameServerList(uint32_t gameCode, std::vector<CRZGameServerRecord>& servers)
{
    CRZGetGameServerListFunc request(gameCode);
    if (!Call(request))
        return 0;
    servers = request.m_servers;
    return 1;
}

int CRZClient::GetGameList(CRZGameListRecord* games)
{
    if (!games)
        return 0;
    CRZGetGameListFunc request;
    if (!Call(request))
        return 0;
    *games = request.m_games;
    return 1;
}

uint32_t CRZClient::ExecutePatcher(
    const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t word4, uint32_t word5)
{
    CRZExecutePatcherFunc request(text1, text2, text3, word4, word5);
    return Call(request);
}

uint32_t CRZClient::ExecuteLauncher(uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4)
{
    CRZExecuteLauncherFunc request(gameCode, word2, argument, word4);
    return Call(request);
}

uint32_t CRZClient::ExecuteQRTPatcher(uint32_t gameCode, const char16_t* patchData, const char16_t* programFolder,
    const char16_t* commandLine, uint32_t word5, uint32_t word6, uint32_t word7, const char16_t* text8, uint32_t word9)
{
    CRZExecuteQRTPatcherFunc request(
        gameCode, patchData, programFolder, commandLine, word5, word6, word7, text8, word9);
    return Call(request);
}

uint32_t CRZClient::ExecuteQRTLauncher(
    uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4, const char16_t* text5, uint32_t word6)
{
    CRZExecuteQRTLauncherFunc request(gameCode, word2, argument, word4, text5, word6);
    return Call(request);
}

uint32_t CRZClient::ExecuteQRTInstaller(
    uint32_t word1, uint32_t word2, uint32_t word3, const char16_t* text4, const char16_t* text5, const char16_t* text6)
{
    CRZExecuteQRTInstallerFunc request(word1, word2, word3, text4, text5, text6);
    return Call(request);
}

uint32_t CRZClient::IsQRTInstalled()
{
    CRZIsQRTInstalledFunc request;
    return Call(request) ? request.m_installed : 0;
}

uint32_t CRZClient::OpenGameSummary()
{
    CRZOpenGameSummaryFunc request;
    return Call(request);
}

int CRZClient::GetSessionValue(const char16_t* key, std::span<char16_t> value)
{
    CRZGetSessionValueFunc request(key);
    if (!Call(request))
        return 0;
    rzclient::CopyText(value, 256, request.m_value);
    return 1;
}

uint32_t CRZClient::SetSessionValue(const char16_t* key, const char16_t* value, uint32_t flag)
{
    CRZSetSessionValueFunc request(key, value, flag);
    return Call(request);
}
