// Raw data exchanged with other clients through the core's peer service. These answer
// with the core's reply word, or kRZP2PNoReply when no reply was read.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/p2p.h"

using rzclient::Call;
using rzclient::IdOf;

uint32_t CRZClient::P2PLogin(const char16_t* text)
{
    CRZP2PLoginFunc request(text);
    return Call(request) ? request.m_replyWord : kRZP2PNoReply;
}

uint32_t CRZClient::P2PLogout()
{
    CRZP2PLogoutFunc request;
    return Call(request) ? request.m_replyWord : kRZP2PNoReply;
}

uint32_t CRZClient::P2PSendData(
    uint32_t key, const uint64_t* id1, const uint64_t* id2, const void* data, uint32_t length, uint32_t word)
{
    // The record keeps at most 4096 bytes of the block.
    CRZP2PSendDataFunc request(key, CRZRawMessageRecord(IdOf(id1), IdOf(id2), data, length), word);
    return Call(request) ? request.m_replyWord1 : kRZP2PNoReply;
}

uint32_t CRZClient::P2PMultiSendData(const uint64_t* firstId, const uint64_t* targets, uint32_t targetCount,
    const void* data, uint32_t length, uint32_t word, uint32_t* secondWord)
{
    // The request keeps at most 32 targets and 4096 bytes.
    CRZP2PMultiSendDataFunc request(firstId, targets, targetCount, data, length, word);
    const bool replied = Call(request) != 0;
    if (secondWord)
        *secondWord = replied ? request.m_replyWord2 : 0;
    return replied ? request.m_replyWord1 : kRZP2PNoReply;
}

uint32_t CRZClient::P2PMultiSendDataSingle(const uint64_t* firstId, const uint64_t* target, const void* data,
    uint32_t length, uint32_t word, uint32_t* secondWord)
{
    return P2PMultiSendData(firstId, target, target ? 1 : 0, data, length, word, secondWord);
}
