// The user's own profile and presence, configuration values, counter and news.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/my_info_requests.h"
#include "stream/wide_text.h"

using rzclient::Call;

namespace {

uint32_t GetConfigValue(int index)
{
    CRZGetConfigFunc request(CRZConfigSelection::ValueBit(index));
    return Call(request) ? request.m_config.m_values[index] : 0;
}

} // namespace

uint32_t CRZClient::ChangeMyInfo(uint32_t status, const char16_t* text1, const char16_t* text2, uint32_t flags)
{
    CRZChangeMyInfoFunc request(status, text1, text2, flags, 0);
    return Call(request);
}

uint32_t CRZClient::ChangeMyStatus(uint32_t status)
{
    return ChangeMyInfo(status, nullptr, nullptr, kKeepFlags);
}
uint32_t CRZClient::ChangeMyInfoFirstText(const char16_t* text)
{
    return ChangeMyInfo(0, text, nullptr, kKeepFlags);
}
uint32_t CRZClient::ChangeMyInfoSecondText(const char16_t* text)
{
    return ChangeMyInfo(0, nullptr, text, kKeepFlags);
}
uint32_t CRZClient::ChangeMyInfoFlags(uint32_t flags)
{
    return ChangeMyInfo(0, nullptr, nullptr, flags);
}

uint32_t CRZClient::ChangeNickname(uint32_t word1, uint32_t word2, const char16_t* text)
{
    if (!text)
        return 0;
    CRZChangeNicknameFunc request(word1, word2, text);
    return Call(request);
}

uint32_t CRZClient::ChangeMetaData(uint32_t word1, uint32_t word2, const char16_t* text)
{
    if (!text)
        return 0;
    CRZChangeMetaDataFunc request(word1, word2, text);
    return Call(request);
}

uint32_t CRZClient::GetConfig1()
{
    return GetConfigValue(0);
}
uint32_t CRZClient::GetConfig2()
{
    return GetConfigValue(1);
}
uint32_t CRZClient::GetConfig4()
{
    return GetConfigValue(2);
}
uint32_t CRZClient::GetConfig8()
{
    return GetConfigValue(3);
}

// A value of 0 is not sent: the request then carries mask 0 and changes nothing.
uint32_t CRZClient::ChangeConfig1(uint32_t value)
{
    CRZChangeConfigFunc request(value, 0, 0, 0, nullptr);
    return Call(request);
}

uint32_t CRZClient::ChangeConfig2(uint32_t value)
{
    CRZChangeConfigFunc request(0, value, 0, 0, nullptr);
    return Call(request);
}

uint32_t CRZClient::ChangeConfig4(uint32_t value)
{
    CRZChangeConfigFunc request(0, 0, value, 0, nullptr);
    return Call(request);
}

uint32_t CRZClient::ChangeConfig8(uint32_t value)
{
    CRZChangeConfigFunc request(0, 0, 0, value, nullptr);
    return Call(request);
}

int CRZClient::GetLocalConfig(uint32_t key, std::span<char16_t> value)
{
    CRZGetLocalConfigFunc request(key);
    if (!Call(request))
        return 0;
    rzclient::CopyText(value, 1024, request.m_value);
    return 1;
}

uint32_t CRZClient::ChangeLocalConfig(uint32_t key, const char16_t* value)
{
    CRZChangeLocalConfigFunc request(key, value);
    return Call(request);
}

uint32_t CRZClient::GetCount()
{
    CRZGetCountFunc request(2);
    return Call(request) ? request.m_count : 0;
}

uint32_t CRZClient::RequestNews()
{
    CRZRequestNewsFunc request;
    return Call(request);
}

uint32_t CRZClient::CheckNews(uint32_t word1, uint32_t word2, uint32_t word3)
{
    CRZCheckNewsFunc request(word1, word2, word3);
    return Call(request);
}
