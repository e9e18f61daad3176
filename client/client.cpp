#include "client/client.h"

#include "client/call_channel.h"
#include "client/event_handler.h"
#include "client/request_call.h"
#include "protocol/login_requests.h"
#include "protocol/my_info_requests.h"
#include "stream/wide_text.h"

#include <algorithm>

using rzclient::Call;
using rzclient::CopyOutText;

CRZClient& CRZClient::GetInstance()
{
    static CRZClient* client = new CRZClient(); // lives until the process ends
    return *client;
}

CRZUserDetailRecord& CRZClient::GetMyInfo(CRZUserDetailRecord& info)
{
    CRZGetMyInfoFunc request;
    const uint32_t result = Call(request); // never under the client lock
    std::lock_guard lock(m_lock);
    if (result)
        m_myInfo = request.m_info;
    info = m_myInfo;
    return info;
}

CRZUserDetailRecord& CRZClient::GetCachedMyInfo(CRZUserDetailRecord& info) const
{
    std::lock_guard lock(m_lock);
    info = m_myInfo;
    return info;
}

CRZFixedString<32> CRZClient::GetMyLoginId() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<32>(me.m_loginId); });
}

uint64_t CRZClient::GetMySerial() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.GetSerial(); });
}

uint32_t CRZClient::GetMySerialHigh() const
{
    return static_cast<uint32_t>(GetMySerial() >> 32);
}

CRZFixedString<64> CRZClient::GetMyUserText() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<64>(me.m_userText); });
}

uint32_t CRZClient::GetMyStatus() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_status; });
}

uint32_t CRZClient::GetMyUserWord2() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_userWord2; });
}

uint32_t CRZClient::GetMyUserWord3() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_userWord3; });
}

CRZFixedString<32> CRZClient::GetMyDetailText1() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<32>(me.m_detailText1); });
}

CRZFixedString<32> CRZClient::GetMyName() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<32>(me.m_name); });
}

uint32_t CRZClient::GetMyDisclosureFlags() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_disclosureFlags; });
}

uint32_t CRZClient::GetMyGender() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_gender; });
}

uint32_t CRZClient::GetMyAge() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_age; });
}

uint32_t CRZClient::GetMyDetailWord2() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_detailWord2; });
}

CRZFixedString<32> CRZClient::GetMyDetailText2() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<32>(me.m_detailText2); });
}

uint32_t CRZClient::GetMyDetailWord3() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_detailWord3; });
}

CRZFixedString<128> CRZClient::GetMyDetailText3() const
{
    return ReadMyInfo([](const CRZUserDetailRecord& me) { return CRZFixedString<128>(me.m_detailText3); });
}

RZSystemTime& CRZClient::GetMyDetailDate(RZSystemTime& date) const
{
    date = ReadMyInfo([](const CRZUserDetailRecord& me) { return me.m_detailDate; });
    return date;
}

int CRZClient::FindGuildOnlineInfo(uint32_t serialLow, uint32_t serialHigh, CRZGuildOnlineInfoExRecord& info) const
{
    std::lock_guard lock(m_lock);
    for (const CRZGuildOnlineInfoExRecord& entry : m_guildOnlineInfo) {
        if (entry.m_guildSerial.GetLow() == serialLow && entry.m_guildSerial.GetHigh() == serialHigh) {
            info = entry;
            return 1;
        }
    }
    return 0;
}

int CRZClient::FindGuildOnlineInfoByKey(const CRZTripleKey& key, CRZGuildOnlineInfoExRecord& info) const
{
    std::lock_guard lock(m_lock);
    for (const CRZGuildOnlineInfoExRecord& entry : m_guildOnlineInfo) {
        if (key.Matches(entry.m_guildWordD, entry.m_guildSerial.GetValue())) {
            info = entry;
            return 1;
        }
    }
    return 0;
}

void CRZClient::StoreGuildOnlineInfo(const CRZGuildOnlineInfoExRecord& info)
{
    std::lock_guard lock(m_lock);
    auto same = std::find_if(m_guildOnlineInfo.begin(), m_guildOnlineInfo.end(),
        [&](const auto& entry) { return entry.m_guildSerial.GetValue() == info.m_guildSerial.GetValue(); });
    if (same != m_guildOnlineInfo.end())
        *same = info;
    else
        m_guildOnlineInfo.push_back(info);
}

void CRZClient::ClearGuildOnlineInfo()
{
    std::lock_guard lock(m_lock);
    m_guildOnlineInfo.clear();
}

void CRZClient::ResetCaches()
{
    std::lock_guard lock(m_lock);
    m_myInfo = CRZUserDetailRecord();
    m_guildOnlineInfo.clear();
}

int CRZClient::SetLocale(int locale)
{
    if (!CRZCallChannel::GetInstance().SetLocale(locale))
        return 0;
    CRZSetLocaleFunc request(static_cast<uint32_t>(locale), 0);
    return static_cast<int>(Call(request));
}

int CRZClient::SetLocaleAndRegion(int locale, int region)
{
    if (!CRZCallChannel::GetInstance().SetLocaleAndRegion(locale, region))
        return 0;
    CRZSetLocaleFunc request(static_cast<uint32_t>(locale), static_cast<uint32_t>(region));
    return static_cast<int>(Call(request));
}

int CRZClient::SetPatchOption(int value)
{
    return CRZCallChannel::GetInstance().SetPatchOption(value);
}

int CRZClient::SetUseFriendModuleOption(int value)
{
    return CRZCallChannel::GetInstance().SetUseFriendModuleOption(value);
}

uint32_t CRZClient::Initialize(uint32_t value)
{
    CRZInitializeFunc request(value, 0x80000000u);
    return Call(request);
}

uint32_t CRZClient::RegisterCallback(uint32_t window, uint32_t message)
{
    EnsureEventBufferDropHook();
    CRZRegisterCallbackFunc request(window, message);
    return Call(request);
}

uint32_t CRZClient::ResetCallback(uint32_t window)
{
    CRZResetCallbackFunc request(window);
    return Call(request);
}

uint32_t CRZClient::LogoutAuth()
{
    CRZLogoutAuthFunc request(0, 0);
    const uint32_t result = Call(request);
    if (result) {
        // The core no longer answers for the account: its own record shows it logged out.
        std::lock_guard lock(m_lock);
        m_myInfo.m_status = kMyStatusLoggedOut;
    }
    return result;
}

uint32_t CRZClient::LogoutAuthWithFlag()
{
    CRZLogoutAuthFunc request(0, 1);
    return Call(request);
}

char16_t* CRZClient::GetZelvoPassport(std::span<char16_t> buffer)
{
    CRZGetZelvoPassportFunc request(0);
    return CopyOutText(Call(request), buffer, 1024, request.m_text);
}

char16_t* CRZClient::GetZelvoPassportWithFlag(std::span<char16_t> buffer)
{
    CRZGetZelvoPassportFunc request(1);
    return CopyOutText(Call(request), buffer, 1024, request.m_text);
}

uint32_t CRZClient::LoginMessenger(uint32_t word)
{
    CRZLoginMessengerFunc request(word);
    return Call(request);
}

uint32_t CRZClient::LogoutMessenger()
{
    CRZLogoutMessengerFunc request;
    return Call(request);
}

uint32_t CRZClient::LoginPassport(
    const char16_t* id, const char16_t* text, const void* data, uint32_t length, uint32_t word1, uint32_t word2)
{
    // The data block is cut to the request's 4096-byte limit; 0x10000 travels before the
    // caller's two words.
    CRZLoginPassportFunc request(id, text, data, length, word1, word2);
    return Call(request);
}

uint32_t CRZClient::LoginAuth(
    const char16_t* id, const char16_t* password, uint32_t word, const char16_t* text, uint32_t word2)
{
    CRZLoginAuthFunc request(id, password, word, text, word2);
    Call(request);
    return request.m_authResult;
}

uint32_t CRZClient::LoginAuthWithTicket(const char16_t* ticket, uint32_t word)
{
    CRZLoginAuthFunc request(ticket, word);
    Call(request);
    return request.m_authResult;
}

uint32_t CRZClient::LoginAuthFlagged(const char16_t* id, const char16_t* password)
{
    CRZLoginAuthFunc request(id, password, 0, nullptr, 0);
    request.m_wordA = 1;
    Call(request);
    return request.m_authResult;
}

uint32_t CRZClient::LoginAuthMatrix(const char16_t* text, const char16_t* text2)
{
    CRZLoginAuthMatrixFunc request(text, text2);
    Call(request);
    return request.m_authResult;
}

uint32_t CRZClient::GetGameToken(const char16_t* text, uint32_t* token)
{
    CRZGetGameTokenFunc request(text);
    if (Call(request) && token)
        *token = request.m_gameToken;
    return request.m_tokenResult;
}

char16_t* CRZClient::GetMatrixInfo(std::span<char16_t> buffer)
{
    CRZGetMatrixInfoFunc request;
    return CopyOutText(Call(request), buffer, 1024, request.m_text.Get());
}

char16_t* CRZClient::GetZvHWID(std::span<char16_t> buffer)
{
    if (buffer.empty())
        return nullptr;
    CRZGetZvHWIDFunc request;
    const uint32_t result = Call(request);
    CopyOutText(result, buffer, 64, request.m_text.Get());
    return buffer.data();
}

uint64_t CRZClient::GetVersion()
{
    CRZGetVersionFunc request(0);
    return Call(request) ? request.m_version : 0;
}

uint64_t CRZClient::GetVersionKind1()
{
    CRZGetVersionFunc request(1);
    return Call(request) ? request.m_version : 0;
}

uint32_t CRZClient::LoginVirtual(const char16_t* id, uint32_t word, const char16_t* text)
{
    CRZLoginVirtualFunc request;
    RZCopyWide(request.m_text1, id);
    request.m_word1 = 0;
    request.m_word2 = word;
    RZCopyWide(request.m_text2, text);
    return Call(request);
}

uint32_t CRZClient::LogoutVirtual()
{
    CRZLogoutVirtualFunc request(0, 0);
    return Call(request);
}

uint32_t CRZClient::ChangeMyPosition(const char16_t* text)
{
    CRZChangeMyPositionFunc request(text);
    return Call(request);
}

uint32_t CRZClient::SendRefreshMessage(uint32_t word)
{
    CRZSendRefreshMessageFunc request(word);
    return Call(request);
}

uint32_t CRZClient::ChangeMyLevel(uint32_t word3, uint32_t word4)
{
    CRZChangeMyLevelFunc request(word3, word4);
    return Call(request);
}

uint32_t CRZClient::RemoveMyVirtualUser(const uint64_t* id)
{
    const uint32_t halves[2] = { id ? static_cast<uint32_t>(*id) : 0, id ? static_cast<uint32_t>(*id >> 32) : 0 };
    CRZRemoveMyVirtualUserFunc request(halves);
    return Call(request);
}

int CRZClient::GetMyVirtualUserList(uint32_t gameCode, std::vector<CRZVirtualUserRecord>& users)
{
    CRZGetMyVirtualUserListFunc request(gameCode);
    if (!Call(request))
        return 0;
    users = request.m_virtualUsers;
    return 1;
}

uint32_t CRZClient::BringForwardStandAloneMsg()
{
    CRZBringForwardStandAloneMsgFunc request;
    return Call(request);
}
