#pragma once

#include "stream/serializable.h"

#include <cstdint>
#include <memory>
#include <span>

// Event codes: a code space of their own, bits 8 to 15 naming the feature group.
using RZEventCode = uint32_t;

// The base of everything the messenger core reports without being asked. The code
// arrives beside the buffer and the other base words stay in memory, so the base body
// is empty; a class's own fields follow it:
//
//   class CRZRefreshEvent : public CRZEvent {
//   public:
//       static constexpr RZEventCode kCode = 0x1003;
//       CRZRefreshEvent() : CRZEvent(kCode) {}
//       const char16_t* GetClassName() const override { return u"CRZRefreshEvent"; }
//       void Transfer(CRZArchive& ar) override
//       {
//           ar.Base<CRZEvent>(*this);
//           ar.U32(m_kind);
//       }
//       uint32_t m_kind { 0 };
//   };
//
// Deserialize returns 0, leaving the event as constructed, when the buffer holds no
// block of this tag; an event read so must not be dispatched.
class CRZEvent : public CRZSerializable {
public:
    static constexpr uint16_t kTag = RZTag('e', 'o');

    explicit CRZEvent(RZEventCode code, uint8_t flag = 1, uint32_t wordB = 0, uint32_t wordD = 0)
        : CRZSerializable(kTag, 1, flag)
        , m_wordB(wordB)
        , m_wordD(wordD)
        , m_code(code)
    {
    }

    virtual const char16_t* GetClassName() const { return u"CRZEvent"; }
    // The room, session or channel the event is about (its first body field) for the
    // classes that address one; 0 for the others.
    virtual uint32_t GetKey() const { return 0; }
    // A class-specific word; only a few classes hold one.
    virtual uint32_t GetExtraValue() const { return 0; }
    virtual void SetExtraValue(uint32_t) { }
    void Transfer(CRZArchive& ar) override;

    RZEventCode GetCode() const { return m_code; }
    uint32_t IsHandled() const { return m_handled; }
    void SetHandled() { m_handled = 1; }

    // Memory-only words that the client sets and never reads.
    uint32_t m_wordA { 1 };
    uint32_t m_wordB;
    uint32_t m_wordC { 0 };
    uint32_t m_wordD;

private:
    RZEventCode m_code;
    uint32_t m_handled { 0 };
};

// One row of the event code list; `create` is null for the codes no class is built for.
struct RZEventCodeEntry {
    RZEventCode code;
    const char16_t* className;
    std::unique_ptr<CRZEvent> (*create)(RZEventCode code);
};

// Every event code, ascending.
std::span<const RZEventCodeEntry> RZEventCodes();

// A new default-constructed event of the class whose code it is; null for a code outside
// the list or one that no class is built for.
std::unique_ptr<CRZEvent> CreateEventByCode(RZEventCode code);
