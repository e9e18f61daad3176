// Game-character activity and game logs.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/game_log.h"
#include "stream/wide_text.h"

using rzclient::Call;
using rzclient::IdOf;

uint32_t CRZClient::CharacterLogin(const char16_t* name, uint32_t word2, uint32_t word3)
{
    CRZCharacterLoginFunc request(name, word2, word3);
    return Call(request);
}

uint32_t CRZClient::CharacterLogout(const char16_t* name, uint32_t word2, uint32_t word3)
{
    CRZCharacterLogoutFunc request(name, word2, word3);
    return Call(request);
}

uint32_t CRZClient::CharacterRemove(const uint64_t* id, const char16_t* name, uint32_t word)
{
    CRZCharacterRemoveFunc request(RZLow32(IdOf(id)), RZHigh32(IdOf(id)), name, word);
    return Call(request);
}

uint32_t CRZClient::CharacterChangeName(const uint64_t* id, const char16_t* name, uint32_t word)
{
    if (!name)
        return 0;
    CRZCharacterChangeNameFunc request(RZLow32(IdOf(id)), RZHigh32(IdOf(id)), name, word);
    return Call(request);
}

uint32_t CRZClient::CharacterSync(const char16_t* name, uint32_t word2, uint32_t word3)
{
    CRZCharacterSyncFunc request(name, word2, word3, 0);
    return Call(request);
}

uint32_t CRZClient::CharacterLogin64(const char16_t* name, uint64_t id, uint32_t word)
{
    CRZCharacterLogin64Func request(name, id, word);
    return Call(request);
}

uint32_t CRZClient::CharacterLogout64(const char16_t* name, uint64_t id, uint32_t word)
{
    CRZCharacterLogout64Func request(name, id, word);
    return Call(request);
}

uint32_t CRZClient::CharacterRemove64(const char16_t* name, uint64_t id, uint32_t word)
{
    CRZCharacterRemove64Func request(name, id, word);
    return Call(request);
}

uint32_t CRZClient::CharacterChangeName64(const char16_t* name, uint64_t id, uint32_t word)
{
    if (!name)
        return 0;
    CRZCharacterChangeName64Func request(name, id, word);
    return Call(request);
}

uint32_t CRZClient::CharacterSync64(const char16_t* name, uint64_t id, uint32_t word)
{
    CRZCharacterSync64Func request(name, id, word, 0);
    return Call(request);
}

uint32_t CRZClient::GameLogInitialize(const char16_t* text1, const char16_t* text2, const char16_t* text3)
{
    CRZGameLogInitializeFunc request(text1, text2, text3);
    return Call(request);
}

uint32_t CRZClient::GameLogFinalize()
{
    CRZGameLogFinalizeFunc request;
    return Call(request);
}

uint32_t CRZClient::GameLogWriteStageLog(uint32_t word, const char16_t* text)
{
    CRZGameLogWriteStageLogFunc request(word, text);
    return Call(request);
}

uint32_t CRZClient::GameLogWriteErrorLog(uint32_t word, const char16_t* text)
{
    CRZGameLogWriteErrorLogFunc request(word, text);
    return Call(request);
}

char16_t* CRZClient::GameLogGetSessionID(std::span<char16_t> buffer)
{
    CRZGameLogGetSessionIDFunc request;
    rzclient::CopyText(buffer, 32, Call(request) ? request.m_sessionId : u"");
    return buffer.data();
}

uint32_t CRZClient::TessikWritePlayLog(uint32_t word1, uint32_t word2, const char16_t* text)
{
    CRZTessikWritePlayLogFunc request(word1, word2, text);
    return Call(request);
}
