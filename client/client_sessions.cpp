// Asking the core to open conversations, transfers and chat rooms. The new session or
// room arrives with an event, so the reply words are not copied out.
#include "client/client.h"
#include "client/request_call.h"
#include "client/session.h"
#include "protocol/session_requests.h"

using rzclient::Call;

namespace {

CRZShortUserKey ShortKey(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2)
{
    return CRZShortUserKey { CRZSerial64(serialHigh, serialLow), word1, word2 };
}

} // namespace

uint32_t CRZClient::RequestChatSession(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2)
{
    CRZRequestChatSessionFunc request(ShortKey(serialLow, serialHigh, word1, word2), 0);
    return Call(request);
}

uint32_t CRZClient::RequestChatSessionEx(const CRZUserKey& user)
{
    CRZRequestChatSessionExFunc request(user, 0);
    return Call(request);
}

uint32_t CRZClient::RequestMultiChatSession(const std::vector<CRZShortUserKey>& members, uint32_t word1, uint32_t word2)
{
    CRZRequestMultiChatSessionFunc request(word1, word2, members, 0);
    return Call(request);
}

uint32_t CRZClient::RequestMultiChatSessionEx(const std::vector<CRZUserKey>& users, uint32_t word1, uint32_t word2)
{
    CRZRequestMultiChatSessionExFunc request(word1, word2, users, 0);
    return Call(request);
}

uint32_t CRZClient::RequestFileUploadSession(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2,
    const std::vector<CRZFilePathRecord>& files)
{
    CRZRequestFileUploadSessionFunc request(ShortKey(serialLow, serialHigh, word1, word2), 0, files);
    return Call(request);
}

uint32_t CRZClient::RequestFileUploadSessionEx(const CRZUserKey& user, const std::vector<CRZFilePathRecord>& files)
{
    CRZRequestFileUploadSessionExFunc request(user, 0, files);
    return Call(request);
}

uint32_t CRZClient::RequestSessionToOther(const char16_t* loginId, uint32_t gameCode, uint32_t gameWord)
{
    CRZRequestSessionToOtherFunc request(
        RZSessionChat, 1, gameCode, gameWord, loginId, 0, std::vector<CRZFilePathRecord>());
    return Call(request);
}

uint32_t CRZClient::RequestFileSessionToOther(
    const char16_t* loginId, const std::vector<CRZFilePathRecord>& files, uint32_t gameCode, uint32_t gameWord)
{
    CRZRequestSessionToOtherFunc request(RZSessionFileUpload, 1, gameCode, gameWord, loginId, 0, files);
    return Call(request);
}

uint32_t CRZClient::CreateChatRoomEx(uint32_t roomWord1, uint32_t serialLow, uint32_t serialHigh, const char16_t* title,
    const char16_t* text, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6, const char16_t* password,
    const char16_t* address, uint16_t port, uint32_t lastWord)
{
    CRZCreateChatRoomExFunc request(roomWord1, serialLow, serialHigh, title, text, roomWord4, roomWord5, roomWord6,
        password, address, port, lastWord);
    return Call(request);
}

uint32_t CRZClient::JoinToChatRoomEx(uint32_t serialLow, uint32_t serialHigh, uint32_t roomWord3,
    const char16_t* password, const char16_t* address, uint16_t port, uint32_t roomWord6, uint32_t lastWord)
{
    CRZJoinToChatRoomExFunc request(serialLow, serialHigh, roomWord3, password, address, port, roomWord6, lastWord);
    return Call(request);
}
