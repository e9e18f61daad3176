#pragma once

// The note box: reading it in either note form, sending a note, marking one read, saved
// or deleted, and reporting an abusive note.
#include "protocol/func.h"
#include "protocol/note_type.h"
#include "stream/records/note_records.h"

#include <cstdint>
#include <vector>

// Which notes a note box request returns.
constexpr uint32_t kRZNoteBoxReceivedAndSent = 2;
constexpr uint32_t kRZNoteBoxSaved = 3;

// What the note box requests share: the box asked for and two words; the notes of the
// reply (in the note form N) and a trailing byte.
template <class Note> class CRZNoteBoxFunc : public CRZFunc {
public:
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            ar.U8(m_box);
            ar.U32(m_word2);
            ar.U32(m_word3);
        } else {
            ar.List(m_notes);
            ar.U8(m_trailingByte);
        }
    }

    uint32_t m_box { kRZNoteBoxReceivedAndSent }; // one byte on the wire
    uint32_t m_word2 { 0xFFFFFFFF };
    uint32_t m_word3 { 0 };
    std::vector<Note> m_notes;
    uint32_t m_trailingByte { 0 }; // one byte on the wire

protected:
    CRZNoteBoxFunc(RZFuncCode code, uint32_t box, uint32_t word2, uint32_t word3)
        : CRZFunc(code)
        , m_box(box)
        , m_word2(word2)
        , m_word3(word3)
    {
    }
};

class CRZGetNoteBoxFunc : public CRZNoteBoxFunc<CRZNoteInfoRecord> {
public:
    static constexpr RZFuncCode kCode = 0x6001;
    explicit CRZGetNoteBoxFunc(
        uint32_t box = kRZNoteBoxReceivedAndSent, uint32_t word2 = 0xFFFFFFFF, uint32_t word3 = 0)
        : CRZNoteBoxFunc(kCode, box, word2, word3)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetNoteBoxFunc"; }
};

class CRZGetNoteBox2Func : public CRZNoteBoxFunc<CRZNoteInfo2Record> {
public:
    static constexpr RZFuncCode kCode = 0x6005;
    explicit CRZGetNoteBox2Func(
        uint32_t box = kRZNoteBoxReceivedAndSent, uint32_t word2 = 0xFFFFFFFF, uint32_t word3 = 0)
        : CRZNoteBoxFunc(kCode, box, word2, word3)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetNoteBox2Func"; }
};

class CRZSendNoteMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x6002;
    CRZSendNoteMsgFunc()
        : CRZFunc(kCode)
    {
    }
    // The receivers are names each followed by ';'. Null texts give empty ones.
    CRZSendNoteMsgFunc(uint32_t type, uint32_t subType, const char16_t* receivers, const char16_t* text,
        const char16_t* linkText, const char16_t* sessionValue, uint32_t flag)
        : CRZSendNoteMsgFunc(type, subType, 0, 0, receivers, text, linkText, sessionValue, flag)
    {
    }
    // The same, sent as the game character whose two words are given.
    CRZSendNoteMsgFunc(uint32_t type, uint32_t subType, uint32_t senderLow, uint32_t senderHigh,
        const char16_t* receivers, const char16_t* text, const char16_t* linkText, const char16_t* sessionValue,
        uint32_t flag);
    const char16_t* GetClassName() const override { return u"CRZSendNoteMsgFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_flag { 0 }; // one byte on the wire
    CRZNoteInfoRecord m_note;
};

class CRZProcessNoteFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x6003;
    static constexpr uint32_t kMarkRead = 0;
    static constexpr uint32_t kSave = 1;
    static constexpr uint32_t kDelete = 2;

    CRZProcessNoteFunc()
        : CRZFunc(kCode)
    {
    }
    CRZProcessNoteFunc(uint32_t operation, uint32_t noteSerial)
        : CRZFunc(kCode)
        , m_operation(operation)
        , m_noteSerial(noteSerial)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZProcessNoteFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_operation { 0 }; // one byte on the wire
    uint32_t m_noteSerial { 0 };
};

// A note of the list form, always marked as sent.
class CRZSendNoteInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x6004;
    CRZSendNoteInfoFunc()
        : CRZFunc(kCode)
    {
        m_note.m_sentByte = 1;
    }
    CRZSendNoteInfoFunc(const CRZNoteInfoRecord& note, uint32_t flag)
        : CRZFunc(kCode)
        , m_flag(flag)
        , m_note(note)
    {
        m_note.m_sentByte = 1;
    }
    const char16_t* GetClassName() const override { return u"CRZSendNoteInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_flag { 0 }; // one byte on the wire
    CRZNoteInfo2Record m_note;
};

class CRZSendAccuseNoteMsgFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x6006;
    CRZSendAccuseNoteMsgFunc()
        : CRZFunc(kCode)
    {
    }
    CRZSendAccuseNoteMsgFunc(uint32_t reasonCode, const char16_t* reasonText, uint32_t noteSerial)
        : CRZFunc(kCode)
    {
        m_report.m_reasonCode = reasonCode;
        RZCopyWide(m_report.m_reasonText, reasonText);
        m_report.m_noteSerial = noteSerial;
    }
    const char16_t* GetClassName() const override { return u"CRZSendAccuseNoteMsgFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZReportRecord m_report;
};
