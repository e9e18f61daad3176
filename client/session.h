#pragma once

#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <span>
#include <vector>

// One conversation or transfer of the core, named by the serial key of the event that
// created it. Every request carries that key as its request value. Used only by the
// thread of the window that owns it.
class CRZSession {
public:
    // Kind 0 makes a temporary object that only asks which session a key is.
    explicit CRZSession(uint32_t kind);
    virtual ~CRZSession() = default;

    void SetSerialKey(uint32_t key) { m_serialKey = key; }
    uint32_t GetSerialKey() const { return m_serialKey; }
    uint32_t GetKind() const { return m_sessionInfo.m_sessionKind; }

    uint32_t RegisterCallback(uint32_t window, uint32_t message);
    uint32_t WantClose();
    uint32_t InviteUser(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2);
    uint32_t InviteUserEx(const CRZUserKey& user);

    // Key 0 resets the cache and returns 1 without asking; else 1 after the reply replaced
    // the cache, 0 after a failed call.
    int RefreshSessionInfo();
    // Each asks the core (the reply replaces the cache on success) and returns cached
    // fields in every case.
    void GetSessionInfoKey(uint32_t& keyLow, uint32_t& keyHigh, uint32_t& word1, uint32_t& word2);
    void GetSessionInfoGame(uint32_t& gameCode, uint32_t& gameWord);
    uint32_t GetSessionInfoByte();
    uint32_t GetSessionInfoLast();

    int GetMemberList(std::vector<CRZSessionMemberRecord>& members);
    int GetInviteCandidateList(std::vector<CRZFriendInfoRecord>& candidates);

    // The user's name in this session (the game character's in a character session),
    // with "@" and the game's short name when asked for.
    const char16_t* GetMyName(bool withGameName);
    // The other member's name of a two-member session; "없음" for any other count.
    const char16_t* GetPartnerName(bool withGameName);
    CRZSessionMemberRecord& GetPartnerInfo(CRZSessionMemberRecord& partner);

    const CRZSessionInfoRecord& GetCachedInfo() const { return m_sessionInfo; }

protected:
    static constexpr uint32_t kModeGameCharacter = 3;

private:
    void RequestSessionInfo();
    bool FindPartner(CRZSessionMemberRecord& partner);
    void SetDisplayName(const char16_t* name, bool withGameName);

    uint32_t m_nameResolved { 0 };
    char16_t m_displayName[256] {};
    char16_t m_myName[32] {};
    char16_t m_partnerName[32] {};
    uint32_t m_serialKey { 0 };
    CRZSessionInfoRecord m_sessionInfo;
};

class CRZChatSession : public CRZSession {
public:
    CRZChatSession()
        : CRZSession(RZSessionChat)
    {
    }
    // The message is shown only when the core echoes it back as an event.
    uint32_t SendChatMessage(const CRZChatMessageRecord& message);
};

class CRZFileUploadSession : public CRZSession {
public:
    CRZFileUploadSession()
        : CRZSession(RZSessionFileUpload)
    {
    }
    uint32_t SendFile(const char16_t* path);
    uint32_t ControlFileOp1(uint32_t fileId);
    uint32_t CancelFile(uint32_t fileId);
    uint32_t RemoveFile(uint32_t fileId);
    int GetFileEvents(std::vector<CRZFileEventRecord>& events);
};

class CRZFileDownloadSession : public CRZSession {
public:
    CRZFileDownloadSession()
        : CRZSession(RZSessionFileDownload)
    {
    }
    uint32_t AcceptFile(uint32_t fileId);
    uint32_t CancelFile(uint32_t fileId);
    uint32_t RemoveFile(uint32_t fileId);
    // 1 and the folder (260 units) in the caller's buffer, or 0 with the buffer untouched.
    int GetDownloadDir(std::span<char16_t> folder);
    uint32_t SetDownloadDir(const char16_t* folder);
    int GetFileEvents(std::vector<CRZFileEventRecord>& events);
};

class CRZWhiteBoardSession : public CRZSession {
public:
    CRZWhiteBoardSession()
        : CRZSession(RZSessionWhiteboard)
    {
    }
    // The reply's key after a successful call, else 0.
    uint32_t GetAssocSerialKey();
    uint32_t SendWBMessage(uint32_t word, const void* data, uint32_t length);
};
