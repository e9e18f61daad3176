// Every request and event code against its factory: the class it builds, its round trip
// in both directions with its fields populated, and every truncation of its bytes.
#include "protocol/families.h"
#include "protocol/tests/protocol_helpers.h"
#include "protocol/tests/round_trip.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace prototest;

namespace {

constexpr size_t kFuncCodeCount = 184;
constexpr size_t kEventCodeCount = 63;
// Codes that name a class no program builds (the key forms of two session requests, two
// events): the factories give nothing for them.
constexpr size_t kBuiltFuncCodes = 182;
constexpr size_t kBuiltEventCodes = 61;

// One code of either list, with a way to build a fresh object of its class.
struct Code {
    uint32_t code;
    const char16_t* className;
    bool isRequest;
    std::function<std::unique_ptr<CRZSerializable>()> make;
};

std::vector<Code> BuildableCodes()
{
    std::vector<Code> codes;
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        if (entry.create)
            codes.push_back({ entry.code, entry.className, true,
                [code = entry.code]() -> std::unique_ptr<CRZSerializable> { return CreateFuncByCode(code); } });
    }
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        if (entry.create)
            codes.push_back({ entry.code, entry.className, false,
                [code = entry.code]() -> std::unique_ptr<CRZSerializable> { return CreateEventByCode(code); } });
    }
    return codes;
}

std::string Describe(const Code& code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", code.code);
    return std::string(code.isRequest ? "request " : "event ") + hex + " " + Narrow(code.className);
}

void SetDirection(CRZSerializable& object, uint32_t requestFlag)
{
    if (auto* func = dynamic_cast<CRZFunc*>(&object))
        func->SetRequestFlag(requestFlag);
}

// One block of the object's own header whose body is `bodySize` bytes of 0x04. Read
// anywhere, those bytes are a number that is not 0, a text of one character ("\u0404"),
// or a list count whose elements are refused (their header does not match) or read the
// same bytes again: every number, text and bare list the body reaches is filled.
std::vector<uint8_t> PatternBlock(const CRZSerializable& object, size_t bodySize)
{
    std::vector<uint8_t> block(8 + bodySize, 0x04);
    RZStore32(block.data(), RZDescriptor(object.GetTag(), object.GetVersion(), object.GetFlag()));
    RZStore32(block.data() + 4, static_cast<uint32_t>(bodySize));
    return block;
}

int ReadBytes(CRZSerializable& object, const std::vector<uint8_t>& payload)
{
    Received received(payload);
    return object.Deserialize(received.stream);
}

std::vector<uint8_t> WrittenBytes(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    return PayloadOf(stream);
}

TEST(Conformance, FactoriesBuildTheClassOfEveryCode)
{
    EXPECT_EQ(RZFuncCodes().size(), kFuncCodeCount);
    EXPECT_EQ(RZEventCodes().size(), kEventCodeCount);

    size_t funcs = 0;
    size_t events = 0;
    for (const Code& code : BuildableCodes()) {
        SCOPED_TRACE(Describe(code));
        std::unique_ptr<CRZSerializable> object = code.make();
        ASSERT_NE(object, nullptr) << "the code's family does not build it";
        if (auto* func = dynamic_cast<CRZFunc*>(object.get())) {
            ASSERT_TRUE(code.isRequest);
            ++funcs;
            EXPECT_EQ(func->GetCode(), code.code);
            EXPECT_EQ(Narrow(func->GetClassName()), Narrow(code.className));
            EXPECT_EQ(func->GetTag(), RZTag('f', 'o'));
            EXPECT_EQ(func->GetRequestValue(), 0u);
            EXPECT_FALSE(func->IsRequest());
        } else {
            auto* event = dynamic_cast<CRZEvent*>(object.get());
            ASSERT_NE(event, nullptr);
            ASSERT_FALSE(code.isRequest);
            ++events;
            EXPECT_EQ(event->GetCode(), code.code);
            EXPECT_EQ(Narrow(event->GetClassName()), Narrow(code.className));
            EXPECT_EQ(event->GetTag(), RZTag('e', 'o'));
        }
        EXPECT_EQ(object->GetVersion(), 1);
        EXPECT_EQ(object->GetFlag(), 1);
    }
    EXPECT_EQ(funcs, kBuiltFuncCodes);
    EXPECT_EQ(events, kBuiltEventCodes);

    // The codes without a class, and codes outside the lists, build nothing.
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        if (!entry.create) {
            EXPECT_EQ(CreateFuncByCode(entry.code), nullptr) << Narrow(entry.className);
        }
    }
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        if (!entry.create) {
            EXPECT_EQ(CreateEventByCode(entry.code), nullptr) << Narrow(entry.className);
        }
    }
    for (uint32_t code : { 0u, 0x1000u, 0x8014u, 0xF0FFu, 0x10000u, 0xFFFFFFFFu })
        EXPECT_EQ(CreateFuncByCode(code), nullptr) << code;
    for (uint32_t code : { 0u, 0x1000u, 0xFFFFu, 0xFFFFFFFFu })
        EXPECT_EQ(CreateEventByCode(code), nullptr) << code;
}

// Calls check(code, populated, flag) for every built class in each of its directions (one
// for an event), with an object filled from a pattern body of `bodySize` bytes.
template <class Check> void ForEachPopulated(size_t bodySize, Check&& check)
{
    for (const Code& code : BuildableCodes()) {
        SCOPED_TRACE(Describe(code));
        for (uint32_t flag : { 1u, 0u }) {
            std::unique_ptr<CRZSerializable> populated = code.make();
            ASSERT_NE(populated, nullptr);
            SetDirection(*populated, flag);
            ASSERT_EQ(ReadBytes(*populated, PatternBlock(*populated, bodySize)), 1);
            check(code, *populated, flag);
            if (!code.isRequest)
                break;
        }
    }
}

// What an object filled from the pattern writes, a fresh object reads and writes again
// byte for byte, in each direction.
TEST(Conformance, EveryBuiltClassRoundTripsPopulatedBothWays)
{
    ForEachPopulated(256, [](const Code& code, CRZSerializable& populated, uint32_t flag) {
        std::unique_ptr<CRZSerializable> fresh = code.make();
        ExpectSameAfterReading(populated, *fresh, flag);
    });
}

// Every cut of a populated object's bytes: as a block whose header claims the whole body
// (refused or read to what is there) and as a shorter whole block (read, ending early).
// Neither may read outside the bytes; a whole block is accepted on its tag.
TEST(Conformance, EveryTruncationReadsSafely)
{
    ForEachPopulated(160, [](const Code& code, CRZSerializable& populated, uint32_t flag) {
        const std::vector<uint8_t> bytes = WrittenBytes(populated);
        for (size_t size = 0; size < bytes.size(); ++size) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            std::unique_ptr<CRZSerializable> raw = code.make();
            SetDirection(*raw, flag);
            ReadBytes(*raw, cut);
            WrittenBytes(*raw);
            if (size < 8)
                continue;
            RZStore32(cut.data() + 4, static_cast<uint32_t>(size - 8));
            std::unique_ptr<CRZSerializable> shorter = code.make();
            SetDirection(*shorter, flag);
            ASSERT_EQ(ReadBytes(*shorter, cut), 1) << "cut at " << size;
            WrittenBytes(*shorter);
        }
    });
}

// A reply that carries nothing past its header changes nothing: the reply numbers read as
// the 0 they were, the "no reply" presets stay, and the request fields are not touched.
TEST(Conformance, AnEmptyBodyKeepsTheConstructorValues)
{
    for (const Code& code : BuildableCodes()) {
        SCOPED_TRACE(Describe(code));
        std::unique_ptr<CRZSerializable> expected = code.make();
        std::unique_ptr<CRZSerializable> read = code.make();
        if (!code.isRequest)
            continue;
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(ReadBytes(*read, PatternBlock(*read, 0)), 1);
        for (uint32_t direction : { 0u, 1u }) {
            SetDirection(*expected, direction);
            SetDirection(*read, direction);
            EXPECT_EQ(zqtest::ToHex(WrittenBytes(*read)), zqtest::ToHex(WrittenBytes(*expected)))
                << "written with flag " << direction;
        }
    }
}

} // namespace
