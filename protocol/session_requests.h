#pragma once

// Asking the core for sessions with other users (chat, multi-user chat, file upload,
// whiteboard), answering a session request, and creating or joining chat rooms and
// channels. None of them names a session: the key of a new one arrives with an event.
#include "protocol/func.h"
#include "protocol/user_keys.h"
#include "stream/fixed_string.h"
#include "stream/records/channel_records.h"
#include "stream/records/chat_room_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// Requests whose reply carries two words after the result.
class CRZTwoWordReplyFunc : public CRZFunc {
public:
    uint32_t m_replyWord1 { 0 };
    uint32_t m_replyWord2 { 0 };

protected:
    using CRZFunc::CRZFunc;
    void TransferReplyWords(CRZArchive& ar)
    {
        ar.U32(m_replyWord1);
        ar.U32(m_replyWord2);
    }
};

// A session with one user: the user's key and the words after it. The older forms carry
// the short key, the Ex forms the full one.
template <class Key, size_t Words> class CRZUserSessionFunc : public CRZTwoWordReplyFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            RZTransferKey(ar, m_target);
            for (uint32_t& word : m_words)
                ar.U32(word);
        } else {
            TransferReplyWords(ar);
        }
    }

    Key m_target;
    uint32_t m_words[Words] {};

protected:
    template <class... Word>
    CRZUserSessionFunc(RZFuncCode code, const Key& target, Word... words)
        : CRZTwoWordReplyFunc(code)
        , m_target(target)
        , m_words { words... }
    {
    }
};

class CRZRequestChatSessionFunc : public CRZUserSessionFunc<CRZShortUserKey, 1> {
public:
    static constexpr RZFuncCode kCode = 0xA001;
    CRZRequestChatSessionFunc(const CRZShortUserKey& target = {}, uint32_t word = 0)
        : CRZUserSessionFunc(kCode, target, word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestChatSessionFunc"; }
};

class CRZRequestChatSessionExFunc : public CRZUserSessionFunc<CRZUserKey, 1> {
public:
    static constexpr RZFuncCode kCode = 0xA00B;
    CRZRequestChatSessionExFunc(const CRZUserKey& target = {}, uint32_t word = 0)
        : CRZUserSessionFunc(kCode, target, word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestChatSessionExFunc"; }
};

class CRZRequestWBSessionFunc : public CRZUserSessionFunc<CRZShortUserKey, 2> {
public:
    static constexpr RZFuncCode kCode = 0xA004;
    CRZRequestWBSessionFunc(const CRZShortUserKey& target = {}, uint32_t word1 = 0, uint32_t word2 = 0)
        : CRZUserSessionFunc(kCode, target, word1, word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestWBSessionFunc"; }
};

class CRZRequestWBSessionExFunc : public CRZUserSessionFunc<CRZUserKey, 2> {
public:
    static constexpr RZFuncCode kCode = 0xA00E;
    CRZRequestWBSessionExFunc(const CRZUserKey& target = {}, uint32_t word1 = 0, uint32_t word2 = 0)
        : CRZUserSessionFunc(kCode, target, word1, word2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestWBSessionExFunc"; }
};

// A chat with several users: three words, then the users' keys.
template <class Key> class CRZMultiChatSessionFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            ar.U32(m_word1);
            ar.U32(m_word2);
            ar.U32(m_word3);
            RZTransferKeyList(ar, m_keys);
        } else {
            ar.U32(m_replyWord);
        }
    }

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    uint32_t m_word3 { 0 };
    std::vector<Key> m_keys;
    uint32_t m_replyWord { 0 };

protected:
    CRZMultiChatSessionFunc(
        RZFuncCode code, uint32_t word1, uint32_t word2, const std::vector<Key>& keys, uint32_t word3)
        : CRZFunc(code)
        , m_word1(word1)
        , m_word2(word2)
        , m_word3(word3)
        , m_keys(keys)
    {
    }
};

class CRZRequestMultiChatSessionFunc : public CRZMultiChatSessionFunc<CRZShortUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xA002;
    CRZRequestMultiChatSessionFunc(
        uint32_t word1 = 0, uint32_t word2 = 0, const std::vector<CRZShortUserKey>& keys = {}, uint32_t word3 = 0)
        : CRZMultiChatSessionFunc(kCode, word1, word2, keys, word3)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestMultiChatSessionFunc"; }
};

class CRZRequestMultiChatSessionExFunc : public CRZMultiChatSessionFunc<CRZUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xA00C;
    CRZRequestMultiChatSessionExFunc(
        uint32_t word1 = 0, uint32_t word2 = 0, const std::vector<CRZUserKey>& keys = {}, uint32_t word3 = 0)
        : CRZMultiChatSessionFunc(kCode, word1, word2, keys, word3)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestMultiChatSessionExFunc"; }
};

// Files offered to one user: the user's key, a word and the paths.
template <class Key> class CRZFileUploadSessionFunc : public CRZTwoWordReplyFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            RZTransferKey(ar, m_target);
            ar.U32(m_word);
            ar.List(m_files);
        } else {
            TransferReplyWords(ar);
        }
    }

    Key m_target;
    uint32_t m_word { 0 };
    std::vector<CRZFilePathRecord> m_files;

protected:
    CRZFileUploadSessionFunc(
        RZFuncCode code, const Key& target, uint32_t word, const std::vector<CRZFilePathRecord>& files)
        : CRZTwoWordReplyFunc(code)
        , m_target(target)
        , m_word(word)
        , m_files(files)
    {
    }
};

class CRZRequestFileUploadSessionFunc : public CRZFileUploadSessionFunc<CRZShortUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xA003;
    CRZRequestFileUploadSessionFunc(
        const CRZShortUserKey& target = {}, uint32_t word = 0, const std::vector<CRZFilePathRecord>& files = {})
        : CRZFileUploadSessionFunc(kCode, target, word, files)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestFileUploadSessionFunc"; }
};

class CRZRequestFileUploadSessionExFunc : public CRZFileUploadSessionFunc<CRZUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xA00D;
    CRZRequestFileUploadSessionExFunc(
        const CRZUserKey& target = {}, uint32_t word = 0, const std::vector<CRZFilePathRecord>& files = {})
        : CRZFileUploadSessionFunc(kCode, target, word, files)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestFileUploadSessionExFunc"; }
};

class CRZReplySessionRequestFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xA005;
    CRZReplySessionRequestFunc()
        : CRZFunc(kCode)
    {
    }
    CRZReplySessionRequestFunc(uint32_t idLow, uint32_t idHigh, uint32_t value)
        : CRZFunc(kCode)
        , m_id(RZMake64(idHigh, idLow))
        , m_value(value)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZReplySessionRequestFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_id { 0 };
    uint32_t m_word { 0 };
    uint32_t m_value { 0 }; // one byte on the wire
};

// Entering a chat room: the room, this user as its member and the room server's address.
// The Ex forms carry the extended room record and a last word.
template <class Room, bool HasReply>
class CRZChatRoomEntryFunc : public std::conditional_t<HasReply, CRZTwoWordReplyFunc, CRZFunc> {
    using Base = std::conditional_t<HasReply, CRZTwoWordReplyFunc, CRZFunc>;

public:
    static constexpr bool kEx = std::is_same_v<Room, CRZChatRoomInfoExRecord>;

    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (this->IsRequest()) {
            ar.Record(m_room);
            ar.Record(m_member);
            ar.Text(m_address);
            ar.U16(m_port);
            if constexpr (kEx)
                ar.U32(m_lastWord);
        } else if constexpr (HasReply) {
            this->TransferReplyWords(ar);
        }
    }

    Room m_room;
    CRZChatRoomMemberRecord m_member;
    char16_t m_address[32] {}; // the room server's "ip"
    uint16_t m_port { 0 }; // and "port"
    uint32_t m_lastWord { 1 }; // travels in the Ex forms only

protected:
    CRZChatRoomEntryFunc(RZFuncCode code, const char16_t* address, uint16_t port)
        : Base(code)
        , m_port(port)
    {
        RZCopyWide(m_address, address);
    }
};

class CRZCreateChatRoomFunc : public CRZChatRoomEntryFunc<CRZChatRoomInfoRecord, false> {
public:
    static constexpr RZFuncCode kCode = 0xA006;
    CRZCreateChatRoomFunc()
        : CRZChatRoomEntryFunc(kCode, nullptr, 0)
    {
    }
    // Room words 1 and 2, short text 1, the long text, room words 4 to 6, the password.
    CRZCreateChatRoomFunc(uint32_t roomWord1, uint32_t roomSerialLow, const char16_t* roomName,
        const char16_t* longText, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6, const char16_t* password,
        const char16_t* address, uint16_t port);
    const char16_t* GetClassName() const override { return u"CRZCreateChatRoomFunc"; }
};

class CRZJoinToChatRoomFunc : public CRZChatRoomEntryFunc<CRZChatRoomInfoRecord, true> {
public:
    static constexpr RZFuncCode kCode = 0xA007;
    CRZJoinToChatRoomFunc()
        : CRZChatRoomEntryFunc(kCode, nullptr, 0)
    {
    }
    CRZJoinToChatRoomFunc(
        uint32_t roomSerialLow, uint32_t roomWord3, const char16_t* password, const char16_t* address, uint16_t port);
    const char16_t* GetClassName() const override { return u"CRZJoinToChatRoomFunc"; }
};

class CRZCreateChatRoomExFunc : public CRZChatRoomEntryFunc<CRZChatRoomInfoExRecord, false> {
public:
    static constexpr RZFuncCode kCode = 0xA009;
    CRZCreateChatRoomExFunc()
        : CRZChatRoomEntryFunc(kCode, nullptr, 0)
    {
    }
    CRZCreateChatRoomExFunc(uint32_t roomWord1, uint32_t serialLow, uint32_t serialHigh, const char16_t* roomName,
        const char16_t* longText, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6, const char16_t* password,
        const char16_t* address, uint16_t port, uint32_t lastWord);
    const char16_t* GetClassName() const override { return u"CRZCreateChatRoomExFunc"; }
};

class CRZJoinToChatRoomExFunc : public CRZChatRoomEntryFunc<CRZChatRoomInfoExRecord, true> {
public:
    static constexpr RZFuncCode kCode = 0xA00A;
    CRZJoinToChatRoomExFunc()
        : CRZChatRoomEntryFunc(kCode, nullptr, 0)
    {
    }
    // From an invitation: "cs", "rs", "pw", "ip" and "port", then room word 6 and the last word.
    CRZJoinToChatRoomExFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t roomWord3, const char16_t* password,
        const char16_t* address, uint16_t port, uint32_t roomWord6, uint32_t lastWord);
    const char16_t* GetClassName() const override { return u"CRZJoinToChatRoomExFunc"; }
};

// A chat or file-upload session with a user named by an id text. The game code and game
// word are words 1 and 2 of that user's key.
class CRZRequestSessionToOtherFunc : public CRZTwoWordReplyFunc {
public:
    static constexpr RZFuncCode kCode = 0xA008;
    CRZRequestSessionToOtherFunc()
        : CRZTwoWordReplyFunc(kCode)
    {
    }
    CRZRequestSessionToOtherFunc(uint32_t kind, uint32_t word2, uint32_t gameCode, uint32_t gameWord,
        const char16_t* targetId, uint32_t word7, uint32_t lastWord);
    CRZRequestSessionToOtherFunc(uint32_t kind, uint32_t word2, uint32_t gameCode, uint32_t gameWord,
        const char16_t* targetId, uint32_t word7, const std::vector<CRZFilePathRecord>& files);
    const char16_t* GetClassName() const override { return u"CRZRequestSessionToOtherFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_kind { 0 }; // RZSessionKind: the client asks for 1 (chat) or 2 (file upload)
    uint32_t m_word2 { 2 };
    uint32_t m_word3 { 0 };
    uint32_t m_gameCode { 0 };
    uint32_t m_gameWord { 0 };
    char16_t m_targetId[32] {};
    uint32_t m_word7 { 0 };
    std::vector<CRZFilePathRecord> m_files;
    uint32_t m_lastWord { 0 };
};

class CRZCreateChannelFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xA010;
    CRZCreateChannelFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCreateChannelFunc"; }
    void Transfer(CRZArchive& ar) override { ar.Base<CRZFunc>(*this); }
};

class CRZJoinChannelFunc : public CRZTwoWordReplyFunc {
public:
    static constexpr RZFuncCode kCode = 0xA011;
    CRZJoinChannelFunc()
        : CRZTwoWordReplyFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZJoinChannelFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    CRZFixedString<1024> m_text1;
    CRZFixedString<256> m_text2;
    uint16_t m_shortWord { 0 };
    CRZChannelInfo2Record m_channel;
    CRZChannelMemberRecord m_member;
    uint32_t m_flag { 1 }; // one byte on the wire
};
