// Watching guilds and sending guild chat.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/guild_requests.h"

using rzclient::Call;

uint32_t CRZClient::MonitorGuildOnlineInfoEx(uint32_t serialLow, uint32_t serialHigh, uint32_t flag)
{
    CRZMonitorGuildOnlineInfoExFunc request(serialLow, serialHigh, flag, 0, 0, 0);
    return Call(request);
}

uint32_t CRZClient::MonitorGuildOnlineInfoExByKey(const CRZTripleKey& key, uint32_t word, uint32_t flag)
{
    CRZMonitorGuildOnlineInfoExFunc request(key.GetLow(), key.GetHigh(), flag, 0, key.GetFirst(), word);
    return Call(request);
}

uint32_t CRZClient::SendGuildChatMessage(uint32_t serialLow, uint32_t serialHigh, CRZChatMessageRecord message)
{
    CRZSendGuildChatMessageFunc request(serialLow, serialHigh, 0, nullptr, message);
    return Call(request);
}

CRZGuildListRecord& CRZClient::GetMyGuildListEx(CRZGuildListRecord& guilds)
{
    CRZGetMyGuildListExFunc request;
    guilds = Call(request) ? request.m_guilds : CRZGuildListRecord();
    return guilds;
}
