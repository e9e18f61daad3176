#pragma once

// A user's information, user searches, long notes, abuse reports and custom
// notifications.
#include "protocol/func.h"
#include "stream/records/category_records.h"
#include "stream/records/note_records.h"

#include <cstdint>
#include <vector>

class CRZGetUserInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9001;
    CRZGetUserInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZGetUserInfoFunc(const char16_t* userId, uint32_t infoWord);
    const char16_t* GetClassName() const override { return u"CRZGetUserInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    char16_t m_userId[32] {};
    uint32_t m_infoWord { 0 };
};

class CRZFindUserFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9002;
    CRZFindUserFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZFindUserFunc(const CRZFindUserRequestRecord& query)
        : CRZFunc(kCode)
    {
        m_query = query;
    }
    const char16_t* GetClassName() const override { return u"CRZFindUserFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZFindUserRequestRecord m_query;
    uint32_t m_searchReplyWord { 0 };
};

class CRZGetFindUserResultFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9003;
    CRZGetFindUserResultFunc()
        : CRZFunc(kCode)
    {
    }
    explicit CRZGetFindUserResultFunc(uint32_t searchWord)
        : CRZFunc(kCode)
        , m_searchWord(searchWord)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetFindUserResultFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_searchWord { 0 };
    std::vector<CRZFindUserResultRecord> m_results;
};

class CRZSendNoteExMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9004;
    // What the sender may put in one long note, although the record holds more.
    static constexpr size_t kMaxSentText = 2047;
    CRZSendNoteExMsgFunc()
        : CRZFunc(kCode)
    {
    }
    CRZSendNoteExMsgFunc(uint32_t noteWord, const char16_t* text);
    const char16_t* GetClassName() const override { return u"CRZSendNoteExMsgFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZNoteExRecord m_note;
};

class CRZSendReportMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9005;
    CRZSendReportMsgFunc()
        : CRZFunc(kCode)
    {
    }
    CRZSendReportMsgFunc(uint32_t reportKind, uint32_t reasonCode, const char16_t* reportedName,
        const char16_t* reasonText, const char16_t* evidenceText, uint32_t reportWord1, uint32_t reportWord2,
        const char16_t* reporterName);
    const char16_t* GetClassName() const override { return u"CRZSendReportMsgFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZReportRecord m_report;
};

class CRZCustomNotifyFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x9006;
    CRZCustomNotifyFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCustomNotifyFunc(uint32_t notifyWord1, const char16_t* notifyText, uint32_t notifyWord6);
    explicit CRZCustomNotifyFunc(const CRZCustomNotifyRecord& notification)
        : CRZFunc(kCode)
    {
        m_notification = notification;
    }
    const char16_t* GetClassName() const override { return u"CRZCustomNotifyFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZCustomNotifyRecord m_notification;
};
