#pragma once

#include "stream/serializable.h"

#include <cstdint>
#include <memory>
#include <span>

// Request codes: bits 8 to 15 name the feature group, the low byte the operation.
using RZFuncCode = uint32_t;

// The base of every request to the messenger core. The caller writes the object with
// the request flag set (request fields), and the reply is read back into the same object
// with the flag clear (reply fields), so the reply lands in the object that asked for it.
//
// The base body is one u32: the request value while the flag is set, the result while it
// is clear. A request class writes it first and then the fields of the current direction,
// all in one Transfer:
//
//   class CRZLogoutAuthFunc : public CRZFunc {
//   public:
//       static constexpr RZFuncCode kCode = 0x1110;
//       CRZLogoutAuthFunc() : CRZFunc(kCode) {}
//       CRZLogoutAuthFunc(uint32_t logoutByte, uint32_t logoutWord)
//           : CRZFunc(kCode), m_logoutByte(logoutByte), m_logoutWord(logoutWord) {}
//       const char16_t* GetClassName() const override { return u"CRZLogoutAuthFunc"; }
//       void Transfer(CRZArchive& ar) override
//       {
//           ar.Base<CRZFunc>(*this);
//           if (IsRequest()) {           // request fields, in table order
//               ar.U8(m_logoutByte);
//               ar.U32(m_logoutWord);
//           } else {                     // reply fields
//               ar.U32IfPresent(m_authResult);  // a field preset to a "no reply" value
//           }
//       }
//       uint32_t m_logoutByte { 0 };
//       ...
//   };
//
// Objects that address a session, chat room or channel pass its key as the request
// value: CRZFunc(kCode, key). The class then adds itself to its family's creator
// (families.h) so that CreateFuncByCode can build it.
class CRZFunc : public CRZSerializable {
public:
    static constexpr uint16_t kTag = RZTag('f', 'o');

    explicit CRZFunc(RZFuncCode code, uint32_t requestValue = 0, uint32_t extraWord = 0)
        : CRZSerializable(kTag, 1, 1)
        , m_requestValue(requestValue)
        , m_extraWord(extraWord)
        , m_code(code)
    {
    }

    virtual const char16_t* GetClassName() const { return u"CRZFunc"; }
    void Transfer(CRZArchive& ar) override;

    RZFuncCode GetCode() const { return m_code; }
    void SetRequest() { m_requestFlag = 1; }
    void SetReply() { m_requestFlag = 0; }
    void SetRequestFlag(uint32_t flag) { m_requestFlag = flag; }
    uint32_t GetRequestFlag() const { return m_requestFlag; }
    // Which fields the body carries: the request fields while set, the reply fields while clear.
    bool IsRequest() const { return m_requestFlag != 0; }
    bool IsReply() const { return m_requestFlag == 0; }

    uint32_t GetRequestValue() const { return m_requestValue; }
    uint32_t GetResult() const { return m_result; }

    uint32_t m_requestValue { 0 };
    uint32_t m_result { 0 };
    // Memory-only words: never written nor read.
    uint32_t m_reserved1 { 0 };
    uint32_t m_reserved2 { 0 };
    uint32_t m_extraWord { 0 };
    uint32_t m_reserved3 { 0 };

private:
    RZFuncCode m_code;
    uint32_t m_requestFlag { 0 };
};

// One row of the request code list; `create` is null for the codes no class is built for.
struct RZFuncCodeEntry {
    RZFuncCode code;
    const char16_t* className;
    std::unique_ptr<CRZFunc> (*create)(RZFuncCode code);
};

// Every request code, ascending.
std::span<const RZFuncCodeEntry> RZFuncCodes();

// A new default-constructed request of the class whose code it is, with the request flag
// clear; null for a code outside the list or one that no class is built for.
std::unique_ptr<CRZFunc> CreateFuncByCode(RZFuncCode code);
