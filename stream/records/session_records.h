#pragma once

// What passes inside a messenger session: chat lines, the session's state, its members,
// file-transfer events, paths and blocks of peer-to-peer data.

#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

// The kind of a session: the first field of a session record.
enum RZSessionKind : uint32_t {
    RZSessionChat = 1,
    RZSessionFileUpload = 2,
    RZSessionFileDownload = 3,
    RZSessionWhiteboard = 4,
};

// 'cm': one chat message. A sender name of "_SYSTEM_" or "_NOTICE_" marks a system or
// notice line.
class CRZChatMessageRecord : public CRZSerializable {
public:
    CRZChatMessageRecord()
        : CRZSerializable(RZTag('c', 'm'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_messageWord1 { 0 };
    uint32_t m_messageWord2 { 0 };
    CRZExtraInfoRecord m_extension;
    char16_t m_senderName[64] {};
    char16_t m_chatHeader[256] {};
    char16_t m_fontTag[256] {};
    char16_t m_text[1024] {};
    uint32_t m_messageWord3 { 0 };
};

// A session's status word (CRZSessionInfoRecord::m_status): the connection's state.
enum RZSessionStatus : uint32_t {
    kRZSessionConnecting = 0, // 0 and 1
    kRZSessionConnectingLast = 1,
    kRZSessionWaiting = 2,
    kRZSessionConnected = 3, // 3 to 5
    kRZSessionConnectedLast = 5,
    kRZSessionNoPartner = 6,
    kRZSessionEnded = 7,
};
constexpr bool IsSessionConnecting(uint32_t status)
{
    return status <= kRZSessionConnectingLast;
}
constexpr bool IsSessionConnected(uint32_t status)
{
    return status >= kRZSessionConnected && status <= kRZSessionConnectedLast;
}

// 'si': one game, chat, file or whiteboard session.
class CRZSessionInfoRecord : public CRZSerializable {
public:
    CRZSessionInfoRecord()
        : CRZSerializable(RZTag('s', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    // Key 2 (the partner's serial), words 2 and 3 (game code and game word) and words 9 and
    // 10: the key by which a session's window is found.
    CRZUserKey GetUserKey() const
    {
        return CRZUserKey { CRZSerial64::FromValue(m_sessionKey2), m_gameCode, m_gameWord, m_partnerGameCode,
            m_partnerCharacterKey };
    }

    uint32_t m_sessionKind { 0 }; // RZSessionKind
    uint32_t m_gameCode { 0 };
    uint32_t m_gameWord { 0 };
    uint32_t m_sessionByte { 0 };
    uint32_t m_sessionWord5 { 0 };
    uint32_t m_sessionWord6 { 0 };
    uint64_t m_sessionKey1 { 0 };
    uint64_t m_sessionKey2 { 0 };
    uint32_t m_partnerGameCode { 0 };
    uint32_t m_partnerCharacterKey { 0 };
    uint32_t m_status { 0 }; // RZSessionStatus
    uint32_t m_sessionWord12 { 0 };
};

// 'sm': one member of a session.
class CRZSessionMemberRecord : public CRZSerializable {
public:
    CRZSessionMemberRecord()
        : CRZSerializable(RZTag('s', 'm'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_memberSerial { 0 };
    char16_t m_loginId[32] {};
    char16_t m_memberText2[64] {};
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    char16_t m_displayName[32] {};
    uint32_t m_memberWord3 { 0 };
    CRZExtraInfo2Record m_extension;
};

// 'ml': the members of a session.
class CRZSessionMemberListRecord : public CRZSerializable {
public:
    CRZSessionMemberListRecord()
        : CRZSerializable(RZTag('m', 'l'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZSessionMemberRecord> m_members;
};

// 'fe': one file upload or download event.
class CRZFileEventRecord : public CRZSerializable {
public:
    CRZFileEventRecord()
        : CRZSerializable(RZTag('f', 'e'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_fileId { 0 };
    char16_t m_fileName[256] {};
    uint32_t m_transferState { 0 };
    uint32_t m_fileSize { 0 };
    uint32_t m_bytesTransferred { 0 };
    uint32_t m_eventByte { 0 };
};

// 'fp': one file or folder path.
class CRZFilePathRecord : public CRZSerializable {
public:
    CRZFilePathRecord()
        : CRZSerializable(RZTag('f', 'p'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    char16_t m_path[260] {};
};

// 'rm': one block of peer-to-peer data, at most 4096 bytes. The two ids travel high half
// first. The length never claims more bytes than the record holds.
class CRZRawMessageRecord : public CRZSerializable {
public:
    static constexpr uint32_t kMaxData = 4096;

    CRZRawMessageRecord()
        : CRZSerializable(RZTag('r', 'm'))
    {
    }
    // Copies at most 4096 bytes of data (none for null data).
    CRZRawMessageRecord(uint64_t id1, uint64_t id2, const void* data, uint32_t length);
    void Transfer(CRZArchive& ar) override;

    uint64_t GetId1() const { return m_id1; }
    uint64_t GetId2() const { return m_id2; }
    void SetIds(uint64_t id1, uint64_t id2)
    {
        m_id1 = id1;
        m_id2 = id2;
    }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetLength() const { return m_length; }
    void SetData(const void* data, uint32_t length);

private:
    uint64_t m_id1 { 0 };
    uint64_t m_id2 { 0 };
    uint32_t m_length { 0 };
    uint8_t m_data[kMaxData] {};
};
