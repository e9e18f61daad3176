// User look-ups, custom notices, long notes and abuse reports.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/user_info_requests.h"

using rzclient::Call;

uint32_t CRZClient::GetUserInfo(const char16_t* loginId, uint32_t word)
{
    CRZGetUserInfoFunc request(loginId, word);
    return Call(request);
}

uint32_t CRZClient::CustomNotify(uint32_t word1, const char16_t* text, uint32_t lastWord)
{
    CRZCustomNotifyFunc request(word1, text, lastWord);
    return Call(request);
}

uint32_t CRZClient::CustomNotifyWithRecord(const CRZCustomNotifyRecord& notification)
{
    CRZCustomNotifyFunc request(notification);
    return Call(request);
}

uint32_t CRZClient::SendReportMsg(uint32_t kind, uint32_t reason, const char16_t* reportedId, const char16_t* text,
    const char16_t* evidence, uint32_t word1, uint32_t word2, const char16_t* reporter)
{
    if (!reporter || !*reporter)
        return 0;
    CRZSendReportMsgFunc request(kind, reason, reportedId, text, evidence, word1, word2, reporter);
    return Call(request);
}

uint32_t CRZClient::SendNoteExMsg(uint32_t word, const char16_t* text)
{
    CRZSendNoteExMsgFunc request(word, text);
    return Call(request);
}
