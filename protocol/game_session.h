#pragma once

// Requests inside one open session (registering its window, closing it, its information,
// members and invitations) and the events by which the core reports on sessions. Every
// request carries the session's serial key as its request value.
#include "protocol/func.h"
#include "protocol/session_event.h"
#include "protocol/user_keys.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <vector>

class CRZGSRegisterCallbackFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC001;
    CRZGSRegisterCallbackFunc(uint32_t serialKey = 0, uint32_t window = 0, uint32_t message = 0)
        : CRZFunc(kCode, serialKey)
        , m_window(window)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSRegisterCallbackFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_window { 0 };
    uint32_t m_message { 0 }; // WM_RZ_EVENT
};

// The session's window closes. The flag byte travels both ways.
class CRZGSWantCloseFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC002;
    CRZGSWantCloseFunc(uint32_t serialKey = 0, uint32_t flag = 0)
        : CRZFunc(kCode, serialKey)
        , m_flag(flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSWantCloseFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_flag { 0 }; // one byte on the wire
};

class CRZGSGetSessionInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC003;
    explicit CRZGSGetSessionInfoFunc(uint32_t serialKey = 0)
        : CRZFunc(kCode, serialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSGetSessionInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZSessionInfoRecord m_info;
    std::vector<CRZSessionMemberRecord> m_members;
};

class CRZGSSetServingProcessIDFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC004;
    CRZGSSetServingProcessIDFunc(uint32_t serialKey = 0, uint32_t processId = 0)
        : CRZFunc(kCode, serialKey)
        , m_processId(processId)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSetServingProcessIDFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_processId { 0 };
};

// Requests whose reply is one list of records.
template <class Record> class CRZSessionListFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsReply())
            ar.List(m_list);
    }

    std::vector<Record> m_list;

protected:
    CRZSessionListFunc(RZFuncCode code, uint32_t serialKey)
        : CRZFunc(code, serialKey)
    {
    }
};

class CRZGSGetMemberListFunc : public CRZSessionListFunc<CRZSessionMemberRecord> {
public:
    static constexpr RZFuncCode kCode = 0xC005;
    explicit CRZGSGetMemberListFunc(uint32_t serialKey = 0)
        : CRZSessionListFunc(kCode, serialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSGetMemberListFunc"; }
};

class CRZGSGetInviteCandidateListFunc : public CRZSessionListFunc<CRZFriendInfoRecord> {
public:
    static constexpr RZFuncCode kCode = 0xC007;
    explicit CRZGSGetInviteCandidateListFunc(uint32_t serialKey = 0)
        : CRZSessionListFunc(kCode, serialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSGetInviteCandidateListFunc"; }
};

// Invites one user into the session; the Ex form names the user by the full key.
template <class Key> class CRZSessionInviteFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest())
            RZTransferKey(ar, m_invited);
    }

    Key m_invited;

protected:
    CRZSessionInviteFunc(RZFuncCode code, uint32_t serialKey, const Key& invited)
        : CRZFunc(code, serialKey)
        , m_invited(invited)
    {
    }
};

class CRZGSInviteUserFunc : public CRZSessionInviteFunc<CRZShortUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xC006;
    CRZGSInviteUserFunc(uint32_t serialKey = 0, const CRZShortUserKey& invited = {})
        : CRZSessionInviteFunc(kCode, serialKey, invited)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSInviteUserFunc"; }
};

class CRZGSInviteUserExFunc : public CRZSessionInviteFunc<CRZUserKey> {
public:
    static constexpr RZFuncCode kCode = 0xC008;
    CRZGSInviteUserExFunc(uint32_t serialKey = 0, const CRZUserKey& invited = {})
        : CRZSessionInviteFunc(kCode, serialKey, invited)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSInviteUserExFunc"; }
};

// Events.

// The key, the session's record, its members and the extra value.
class CRZSessionStateEvent : public CRZSessionExtraValueEvent {
public:
    void Transfer(CRZArchive& ar) override;

    CRZSessionInfoRecord m_info;
    std::vector<CRZSessionMemberRecord> m_members;

protected:
    CRZSessionStateEvent(RZEventCode code, uint32_t wordB, uint32_t serialKey, const CRZSessionInfoRecord& info,
        const std::vector<CRZSessionMemberRecord>& members, uint32_t extraValue)
        : CRZSessionExtraValueEvent(code, serialKey, extraValue, wordB)
        , m_info(info)
        , m_members(members)
    {
    }
};

// A new session: its kind (the record's first field) tells which window to open.
class CRZGSSessionCreatedEvent : public CRZSessionStateEvent {
public:
    static constexpr RZEventCode kCode = 0xA001;
    CRZGSSessionCreatedEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {},
        const std::vector<CRZSessionMemberRecord>& members = {}, uint32_t extraValue = 0, uint32_t byMsgRecv = 0)
        : CRZSessionStateEvent(kCode, 1, serialKey, info, members, extraValue)
        , m_byMsgRecv(byMsgRecv)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionCreatedEvent"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_byMsgRecv { 0 }; // bByMsgRecv, one byte after the extra value
};

class CRZGSSessionEstablishedEvent : public CRZSessionStateEvent {
public:
    static constexpr RZEventCode kCode = 0xA002;
    CRZGSSessionEstablishedEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {},
        const std::vector<CRZSessionMemberRecord>& members = {}, uint32_t extraValue = 0)
        : CRZSessionStateEvent(kCode, 1, serialKey, info, members, extraValue)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionEstablishedEvent"; }
};

class CRZGSSessionInfoEvent : public CRZSessionStateEvent {
public:
    static constexpr RZEventCode kCode = 0xA009;
    CRZGSSessionInfoEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {},
        const std::vector<CRZSessionMemberRecord>& members = {}, uint32_t extraValue = 0)
        : CRZSessionStateEvent(kCode, 0, serialKey, info, members, extraValue)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionInfoEvent"; }
};

// The key and the session's record.
class CRZSessionRecordEvent : public CRZSessionEvent {
public:
    void Transfer(CRZArchive& ar) override;

    CRZSessionInfoRecord m_info;

protected:
    CRZSessionRecordEvent(RZEventCode code, uint32_t serialKey, const CRZSessionInfoRecord& info)
        : CRZSessionEvent(code, serialKey)
        , m_info(info)
    {
    }
};

class CRZGSSessionFailedEvent : public CRZSessionRecordEvent {
public:
    static constexpr RZEventCode kCode = 0xA003;
    CRZGSSessionFailedEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {})
        : CRZSessionRecordEvent(kCode, serialKey, info)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionFailedEvent"; }
};

class CRZGSSessionClosedEvent : public CRZSessionRecordEvent {
public:
    static constexpr RZEventCode kCode = 0xA004;
    CRZGSSessionClosedEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {})
        : CRZSessionRecordEvent(kCode, serialKey, info)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionClosedEvent"; }
};

class CRZGSSessionInfoChangedEvent : public CRZSessionRecordEvent {
public:
    static constexpr RZEventCode kCode = 0xA005;
    CRZGSSessionInfoChangedEvent(uint32_t serialKey = 0, const CRZSessionInfoRecord& info = {})
        : CRZSessionRecordEvent(kCode, serialKey, info)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSSessionInfoChangedEvent"; }
};

class CRZGSInviteRejectedEvent : public CRZSessionRecordEvent {
public:
    static constexpr RZEventCode kCode = 0xA00A;
    CRZGSInviteRejectedEvent()
        : CRZSessionRecordEvent(kCode, 0, {})
    {
    }
    CRZGSInviteRejectedEvent(uint32_t serialKey, const CRZSessionInfoRecord& info, const char16_t* text1,
        const char16_t* text2, uint32_t word);
    const char16_t* GetClassName() const override { return u"CRZGSInviteRejectedEvent"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_text1[32] {};
    char16_t m_text2[32] {};
    uint32_t m_word { 0 };
};

// The key and one member.
class CRZSessionMemberEvent : public CRZSessionEvent {
public:
    void Transfer(CRZArchive& ar) override;

    CRZSessionMemberRecord m_member;

protected:
    CRZSessionMemberEvent(RZEventCode code, uint32_t serialKey, const CRZSessionMemberRecord& member)
        : CRZSessionEvent(code, serialKey)
        , m_member(member)
    {
    }
};

class CRZGSNewMemberJoinedEvent : public CRZSessionMemberEvent {
public:
    static constexpr RZEventCode kCode = 0xA006;
    CRZGSNewMemberJoinedEvent(uint32_t serialKey = 0, const CRZSessionMemberRecord& member = {})
        : CRZSessionMemberEvent(kCode, serialKey, member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSNewMemberJoinedEvent"; }
};

class CRZGSMemberLeavedEvent : public CRZSessionMemberEvent {
public:
    static constexpr RZEventCode kCode = 0xA007;
    CRZGSMemberLeavedEvent(uint32_t serialKey = 0, const CRZSessionMemberRecord& member = {})
        : CRZSessionMemberEvent(kCode, serialKey, member)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSMemberLeavedEvent"; }
};

class CRZGSMemberInfoChangedEvent : public CRZSessionMemberEvent {
public:
    static constexpr RZEventCode kCode = 0xA008;
    CRZGSMemberInfoChangedEvent(
        uint32_t serialKey = 0, const CRZSessionMemberRecord& member = {}, const CRZSessionMemberRecord& member2 = {})
        : CRZSessionMemberEvent(kCode, serialKey, member)
        , m_member2(member2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGSMemberInfoChangedEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZSessionMemberRecord m_member2;
};
