#include "client/session.h"

#include "client/client.h"
#include "client/event_handler.h"
#include "client/request_call.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "stream/wide_text.h"

#include <cstdio>
#include <string>

using rzclient::Call;

namespace {

constexpr char16_t kNoPartner[] = u"없음";

// "name@short name" of the session's game into the display name; the display name keeps
// its text when the short name cannot be had.
void FormatWithGameName(char16_t (&display)[256], const char16_t* name, uint32_t gameCode)
{
    char16_t shortName[128] {};
    if (!CRZClient::GetInstance().GetGameShortName(gameCode, shortName))
        return;
    std::u16string text(name, RZWideLength(name, 32));
    text += u'@';
    text.append(shortName, RZWideLength(shortName, 128));
    RZCopyWide(display, text.c_str());
}

template <class Request, class List> int ReplaceList(Request& request, List& list)
{
    if (!Call(request))
        return 0;
    list = request.m_list;
    return 1;
}

} // namespace

CRZSession::CRZSession(uint32_t kind)
{
    m_sessionInfo.m_sessionKind = kind;
}

uint32_t CRZSession::RegisterCallback(uint32_t window, uint32_t message)
{
    EnsureEventBufferDropHook();
    CRZGSRegisterCallbackFunc request(m_serialKey, window, message);
    return Call(request);
}

uint32_t CRZSession::WantClose()
{
    CRZGSWantCloseFunc request(m_serialKey, 0);
    return Call(request);
}

uint32_t CRZSession::InviteUser(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2)
{
    CRZShortUserKey user { CRZSerial64::FromValue(RZMake64(serialHigh, serialLow)), word1, word2 };
    CRZGSInviteUserFunc request(m_serialKey, user);
    return Call(request);
}

uint32_t CRZSession::InviteUserEx(const CRZUserKey& user)
{
    CRZGSInviteUserExFunc request(m_serialKey, user);
    return Call(request);
}

int CRZSession::RefreshSessionInfo()
{
    if (m_serialKey == 0) {
        m_sessionInfo = CRZSessionInfoRecord();
        return 1;
    }
    CRZGSGetSessionInfoFunc request(m_serialKey);
    if (!Call(request))
        return 0;
    m_sessionInfo = request.m_info;
    return 1;
}

void CRZSession::RequestSessionInfo()
{
    CRZGSGetSessionInfoFunc request(m_serialKey);
    if (Call(request))
        m_sessionInfo = request.m_info;
}

void CRZSession::GetSessionInfoKey(uint32_t& keyLow, uint32_t& keyHigh, uint32_t& word1, uint32_t& word2)
{
    RequestSessionInfo();
    keyLow = RZLow32(m_sessionInfo.m_sessionKey2);
    keyHigh = RZHigh32(m_sessionInfo.m_sessionKey2);
    word1 = m_sessionInfo.m_partnerGameCode;
    word2 = m_sessionInfo.m_partnerCharacterKey;
}

void CRZSession::GetSessionInfoGame(uint32_t& gameCode, uint32_t& gameWord)
{
    RequestSessionInfo();
    gameCode = m_sessionInfo.m_gameCode;
    gameWord = m_sessionInfo.m_gameWord;
}

uint32_t CRZSession::GetSessionInfoByte()
{
    RequestSessionInfo();
    return m_sessionInfo.m_sessionByte;
}

uint32_t CRZSession::GetSessionInfoLast()
{
    RequestSessionInfo();
    return m_sessionInfo.m_sessionWord12;
}

int CRZSession::GetMemberList(std::vector<CRZSessionMemberRecord>& members)
{
    CRZGSGetMemberListFunc request(m_serialKey);
    return ReplaceList(request, members);
}

int CRZSession::GetInviteCandidateList(std::vector<CRZFriendInfoRecord>& candidates)
{
    CRZGSGetInviteCandidateListFunc request(m_serialKey);
    return ReplaceList(request, candidates);
}

void CRZSession::SetDisplayName(const char16_t* name, bool withGameName)
{
    if (withGameName)
        FormatWithGameName(m_displayName, name, m_sessionInfo.m_gameCode);
    else
        RZCopyWide(m_displayName, name);
}

const char16_t* CRZSession::GetMyName(bool withGameName)
{
    if (!m_nameResolved) {
        CRZUserDetailRecord me;
        RZCopyWide(m_myName, CRZClient::GetInstance().GetCachedMyInfo(me).m_detailText1);
        if (m_sessionInfo.m_status == kModeGameCharacter) {
            std::vector<CRZVirtualUserRecord> characters;
            if (CRZClient::GetInstance().GetMyVirtualUserList(m_sessionInfo.m_gameCode, characters)) {
                for (const CRZVirtualUserRecord& character : characters) {
                    if (character.m_gameCode == m_sessionInfo.m_gameCode
                        && character.m_characterKey == m_sessionInfo.m_gameWord) {
                        RZCopyWide(m_myName, character.m_characterName);
                        m_nameResolved = 1;
                        break;
                    }
                }
            }
        }
    }
    SetDisplayName(m_myName, withGameName);
    return m_displayName;
}

bool CRZSession::FindPartner(CRZSessionMemberRecord& partner)
{
    std::vector<CRZSessionMemberRecord> members;
    if (!GetMemberList(members) || members.size() != 2)
        return false;
    const bool userFirst = members[0].m_memberSerial == CRZClient::GetInstance().GetMySerial();
    partner = members[userFirst ? 1 : 0];
    return true;
}

const char16_t* CRZSession::GetPartnerName(bool withGameName)
{
    CRZSessionMemberRecord partner;
    if (!FindPartner(partner)) {
        RZCopyWide(m_partnerName, kNoPartner);
        RZCopyWide(m_displayName, kNoPartner);
        return m_displayName;
    }
    RZCopyWide(m_partnerName, partner.m_displayName);
    SetDisplayName(m_partnerName, withGameName);
    return m_displayName;
}

CRZSessionMemberRecord& CRZSession::GetPartnerInfo(CRZSessionMemberRecord& partner)
{
    if (!FindPartner(partner))
        partner = CRZSessionMemberRecord();
    return partner;
}

uint32_t CRZChatSession::SendChatMessage(const CRZChatMessageRecord& message)
{
    CRZCSSendChatMessageFunc request(GetSerialKey(), message);
    return Call(request);
}

uint32_t CRZFileUploadSession::SendFile(const char16_t* path)
{
    CRZFUSSendFileFunc request(GetSerialKey(), path);
    return Call(request);
}

namespace {

uint32_t UploadControl(uint32_t key, uint32_t operation, uint32_t fileId)
{
    CRZFUSControlFunc request(key, operation, fileId);
    return Call(request);
}

uint32_t DownloadControl(uint32_t key, uint32_t operation, uint32_t fileId)
{
    CRZFDSControlFunc request(key, operation, fileId);
    return Call(request);
}

int FileEvents(uint32_t key, std::vector<CRZFileEventRecord>& events)
{
    CRZFUDSGetFileEventFunc request(key);
    if (!Call(request))
        return 0;
    events = request.m_files;
    return 1;
}

} // namespace

uint32_t CRZFileUploadSession::ControlFileOp1(uint32_t fileId)
{
    return UploadControl(GetSerialKey(), kRZFileReceive, fileId);
}
uint32_t CRZFileUploadSession::CancelFile(uint32_t fileId)
{
    return UploadControl(GetSerialKey(), kRZFileCancel, fileId);
}
uint32_t CRZFileUploadSession::RemoveFile(uint32_t fileId)
{
    return UploadControl(GetSerialKey(), kRZFileRemove, fileId);
}
int CRZFileUploadSession::GetFileEvents(std::vector<CRZFileEventRecord>& events)
{
    return FileEvents(GetSerialKey(), events);
}

uint32_t CRZFileDownloadSession::AcceptFile(uint32_t fileId)
{
    return DownloadControl(GetSerialKey(), kRZFileReceive, fileId);
}
uint32_t CRZFileDownloadSession::CancelFile(uint32_t fileId)
{
    return DownloadControl(GetSerialKey(), kRZFileCancel, fileId);
}
uint32_t CRZFileDownloadSession::RemoveFile(uint32_t fileId)
{
    return DownloadControl(GetSerialKey(), kRZFileRemove, fileId);
}
int CRZFileDownloadSession::GetFileEvents(std::vector<CRZFileEventRecord>& events)
{
    return FileEvents(GetSerialKey(), events);
}

int CRZFileDownloadSession::GetDownloadDir(std::span<char16_t> folder)
{
    CRZFDSGetDownloadDirFunc request(GetSerialKey());
    if (!Call(request))
        return 0;
    rzclient::CopyText(folder, 260, request.m_path);
    return 1;
}

uint32_t CRZFileDownloadSession::SetDownloadDir(const char16_t* folder)
{
    CRZFDSSetDownloadDirFunc request(GetSerialKey(), folder);
    return Call(request);
}

uint32_t CRZWhiteBoardSession::GetAssocSerialKey()
{
    CRZWSGetAssocSerialKeyFunc request(GetSerialKey());
    return Call(request) ? request.m_assocSerialKey : 0;
}

uint32_t CRZWhiteBoardSession::SendWBMessage(uint32_t word, const void* data, uint32_t length)
{
    CRZWSSendWBMessageFunc request(GetSerialKey(), word, data, length);
    return Call(request);
}
