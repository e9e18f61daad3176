#pragma once

#include "protocol/event.h"

#include <cstdint>

// An event about one open session: its first body field is the session's serial key,
// which GetKey returns.
class CRZSessionEvent : public CRZEvent {
public:
    uint32_t GetKey() const override { return m_serialKey; }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZEvent>(*this);
        ar.U32(m_serialKey);
    }

    uint32_t m_serialKey { 0 }; // uSerialKey

protected:
    CRZSessionEvent(RZEventCode code, uint32_t serialKey, uint32_t wordB = 0)
        : CRZEvent(code, 1, wordB)
        , m_serialKey(serialKey)
    {
    }
};

// A session event that holds an extra value, carried in the body as one byte: values
// above 255 come back as their low byte.
class CRZSessionExtraValueEvent : public CRZSessionEvent {
public:
    uint32_t GetExtraValue() const override { return m_extraValue; }
    void SetExtraValue(uint32_t value) override { m_extraValue = value; }

protected:
    CRZSessionExtraValueEvent(RZEventCode code, uint32_t serialKey, uint32_t extraValue, uint32_t wordB = 0)
        : CRZSessionEvent(code, serialKey, wordB)
        , m_extraValue(extraValue)
    {
    }
    void TransferExtraValue(CRZArchive& ar) { ar.U8(m_extraValue); }

    uint32_t m_extraValue { 0 };
};
