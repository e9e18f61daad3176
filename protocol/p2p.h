#pragma once

// Peer-to-peer data through the core: logging in to its peer service, sending one raw
// message or one block of data to several peers, logging out, and the events of that
// service. The 64-bit ids of this group travel high half first.
#include "protocol/event.h"
#include "protocol/func.h"
#include "stream/fixed_string.h"
#include "stream/records/session_records.h"

#include <algorithm>
#include <cstdint>

// What the first reply word holds until a reply has been read.
constexpr uint32_t kRZP2PNoReply = 0xFFFFFFFF;

class CRZP2PLoginFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x3001;
    CRZP2PLoginFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZP2PLoginFunc(const char16_t* text)
        : CRZFunc(kCode)
        , m_text(text)
    {
    }
    explicit CRZP2PLoginFunc(uint32_t replyWord)
        : CRZFunc(kCode)
        , m_replyWord(replyWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PLoginFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZFixedString<1024> m_text;
    uint32_t m_replyWord { kRZP2PNoReply };
};

class CRZP2PSendDataFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x3002;
    CRZP2PSendDataFunc()
        : CRZFunc(kCode)
    {
    }
    // Addressed by a key: the key is the request value and the key flag is set.
    CRZP2PSendDataFunc(uint32_t key, const CRZRawMessageRecord& message, uint32_t sendWord)
        : CRZFunc(kCode, key)
        , m_keyFlag(1)
        , m_sendWord(sendWord)
    {
        m_message = message;
    }
    CRZP2PSendDataFunc(const CRZRawMessageRecord& message, uint32_t sendWord)
        : CRZFunc(kCode)
        , m_sendWord(sendWord)
    {
        m_message = message;
    }
    explicit CRZP2PSendDataFunc(uint32_t replyWord1)
        : CRZFunc(kCode)
        , m_replyWord1(replyWord1)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PSendDataFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZRawMessageRecord m_message;
    uint32_t m_keyFlag { 0 };
    uint32_t m_sendWord { 0 };
    uint32_t m_replyWord1 { kRZP2PNoReply };
    uint32_t m_replyWord2 { 0 };
};

class CRZP2PLogoutFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x3003;
    CRZP2PLogoutFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PLogoutFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_replyWord { kRZP2PNoReply };
};

// One block of data to up to 32 peers. The object never holds more than 32 target ids
// and 4096 data bytes, whatever a caller or a body asks for.
class CRZP2PMultiSendDataFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x3004;
    static constexpr uint32_t kMaxTargets = 32;
    static constexpr uint32_t kMaxData = 4096;

    CRZP2PMultiSendDataFunc()
        : CRZFunc(kCode)
    {
    }
    // Null pointers give a first id of 0, no targets and no data.
    CRZP2PMultiSendDataFunc(const uint64_t* firstId, const uint64_t* targetIds, uint32_t targetCount, const void* data,
        uint32_t dataLength, uint32_t sendWord);
    const char16_t* GetClassName() const override { return u"CRZP2PMultiSendDataFunc"; }
    void Transfer(CRZArchive& ar) override;

    // Takes the first min(count, 32) ids (none for null).
    void SetTargets(const uint64_t* ids, uint32_t count);
    // Takes the first min(length, 4096) bytes (none for null).
    void SetData(const void* data, uint32_t length);
    uint32_t GetTargetCount() const { return m_targetCount; }
    uint64_t GetTargetId(uint32_t index) const
    {
        return index < std::min(m_targetCount, kMaxTargets) ? m_targetIds[index] : 0;
    }
    uint32_t GetDataLength() const { return m_dataLength; }
    const uint8_t* GetData() const { return m_data; }

    uint64_t m_firstId { 0 };
    uint32_t m_sendWord { 0 };
    uint32_t m_replyWord1 { kRZP2PNoReply };
    uint32_t m_replyWord2 { 0 };

private:
    uint64_t m_targetIds[kMaxTargets] {};
    uint32_t m_targetCount { 0 };
    uint32_t m_dataLength { 0 };
    uint8_t m_data[kMaxData] {};
};

// Events.

class CRZP2PLoginReplyEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xE001;
    explicit CRZP2PLoginReplyEvent(uint32_t word = 0)
        : CRZEvent(kCode)
        , m_word(word)
    {
    }
    // A null id gives 0.
    CRZP2PLoginReplyEvent(uint32_t word, const uint64_t* id)
        : CRZEvent(kCode)
        , m_word(word)
        , m_id(id ? *id : 0)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PLoginReplyEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
    uint64_t m_id { 0 }; // high half first
};

class CRZP2PSendDataReplyEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xE002;
    explicit CRZP2PSendDataReplyEvent(uint32_t word1 = 0, uint32_t word2 = 0)
        : CRZEvent(kCode)
        , m_word1(word1)
        , m_word2(word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PSendDataReplyEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
};

class CRZP2PMessageEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xE003;
    CRZP2PMessageEvent()
        : CRZEvent(kCode)
    {
    }
    explicit CRZP2PMessageEvent(const CRZRawMessageRecord& message)
        : CRZEvent(kCode)
    {
        m_message = message;
    }
    // Null ids give 0; at most 4096 bytes of data are taken.
    CRZP2PMessageEvent(const uint64_t* id1, const uint64_t* id2, const void* data, uint32_t length)
        : CRZEvent(kCode)
        , m_message(id1 ? *id1 : 0, id2 ? *id2 : 0, data, length)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PMessageEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZRawMessageRecord m_message;
};

class CRZP2PConnectionClosedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0xE004;
    explicit CRZP2PConnectionClosedEvent(uint32_t word = 0)
        : CRZEvent(kCode)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZP2PConnectionClosedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };
};
