#include "protocol/families.h"
#include "protocol/func.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace prototest;

namespace {

// The shape of every request class: one request field, one reply text, one preset reply word.
class SampleFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x2002;
    SampleFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"SampleFunc"; }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest()) {
            ar.U32(m_asked);
        } else {
            ar.Text(m_answer);
            ar.U32IfPresent(m_preset);
        }
    }
    uint32_t m_asked { 0 };
    char16_t m_answer[8] {};
    uint32_t m_preset { 20000 };
};

TEST(Func, BaseBodyAloneIsOneWordAndFramesToTwentyFourBytes)
{
    CRZFunc func(0x200C);
    func.SetRequest();
    CRZStreamBuffer stream;
    EXPECT_EQ(func.Serialize(stream), 1);
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(zqtest::ToHex(frame, stream.GetTotalSize()),
        Hex("34 CA 1F 00  0C 00 00 00 | 01 01 6F 66  04 00 00 00  00 00 00 00 | 9E 11 8A 00"));

    EXPECT_EQ(ReadReply(func, "01 01 6F 66  04 00 00 00  01 00 00 00"), 1);
    EXPECT_EQ(func.GetResult(), 1u);
    EXPECT_EQ(func.GetRequestValue(), 0u);
}

TEST(Func, RequestFlagChoosesRequestOrReplyFieldsOfTheOneBody)
{
    SampleFunc func;
    func.m_requestValue = 0x11;
    func.m_result = 0x22;
    func.m_asked = 5;
    RZCopyWide(func.m_answer, u"ab");
    func.m_preset = 7;

    func.SetRequest();
    EXPECT_EQ(Written(func), Hex("01 01 6F 66  08 00 00 00 | 11 00 00 00 | 05 00 00 00"));
    func.SetReply();
    EXPECT_EQ(Written(func), Hex("01 01 6F 66  0D 00 00 00 | 22 00 00 00 | 08 61 00 62 00 | 07 00 00 00"));

    // Reading a reply fills the result and the reply fields only.
    SampleFunc read;
    read.m_requestValue = 0x33;
    read.m_asked = 9;
    EXPECT_EQ(ReadReply(read, "01 01 6F 66  0C 00 00 00 | 01 00 00 00 | 04 7A 00 | 00 00 00 00 | FF"), 1);
    EXPECT_EQ(read.GetResult(), 1u);
    EXPECT_EQ(std::u16string(read.m_answer), u"z");
    EXPECT_EQ(read.m_preset, 0u);
    EXPECT_EQ(read.m_asked, 9u);
    EXPECT_EQ(read.GetRequestValue(), 0x33u);

    // With the flag set, the same object reads a request back.
    Received request("01 01 6F 66  08 00 00 00 | 44 00 00 00 | 06 00 00 00");
    read.SetRequest();
    EXPECT_EQ(read.Deserialize(request.stream), 1);
    EXPECT_EQ(read.GetRequestValue(), 0x44u);
    EXPECT_EQ(read.m_asked, 6u);
    EXPECT_EQ(read.GetResult(), 1u);
}

TEST(Func, ShortReplyReadsZeroButKeepsNoReplyPresets)
{
    struct Case {
        const char* name;
        const char* payload;
        uint32_t result;
        uint32_t preset;
    };
    const Case cases[] = {
        { "empty body", "01 01 6F 66  00 00 00 00", 0, 20000 },
        { "result only", "01 01 6F 66  04 00 00 00  01 00 00 00", 1, 20000 },
        { "three bytes of the preset", "01 01 6F 66  08 00 00 00  01 00 00 00  00 05 00 00", 1, 20000 },
        // The block says 8 bytes but the payload ends early: the preset is still not there.
        { "payload cut", "01 01 6F 66  0C 00 00 00  01 00 00 00  00 05", 1, 20000 },
        { "preset read", "01 01 6F 66  09 00 00 00  01 00 00 00  00 05 00 00 00", 1, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFunc func;
        RZCopyWide(func.m_answer, u"old");
        EXPECT_EQ(ReadReply(func, c.payload), 1);
        EXPECT_EQ(func.GetResult(), c.result);
        EXPECT_EQ(func.m_preset, c.preset);
        EXPECT_EQ(std::u16string(func.m_answer), u""); // its count cannot be read, or is 0
    }
}

TEST(Func, BlockOfAnotherTagIsRefusedAndChangesNothing)
{
    SampleFunc func;
    func.m_result = 3;
    Received event("01 01 6F 65  04 00 00 00  01 00 00 00");
    EXPECT_EQ(func.Deserialize(event.stream), 0);
    EXPECT_EQ(func.GetResult(), 3u);
    EXPECT_EQ(func.m_preset, 20000u);
    EXPECT_EQ(event.stream.GetCursor(), kRZStreamHeaderSize);

    Received tooShort("01 01 6F");
    EXPECT_EQ(func.Deserialize(tooShort.stream), 0);
}

// Every code of the list: the classes built and their default words, null for the rest.
// A family is built whole or not yet at all (its creator still a stub).
TEST(Func, FactoryBuildsEveryListedClassWithItsDefaultWords)
{
    std::map<decltype(RZFuncCodeEntry::create), std::pair<int, int>> builtPerFamily;
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        SCOPED_TRACE(testing::Message() << std::hex << entry.code);
        std::unique_ptr<CRZFunc> func = CreateFuncByCode(entry.code);
        EXPECT_EQ(entry.create == nullptr, entry.code == 0xA00C || entry.code == 0xA00E);
        if (!entry.create) {
            EXPECT_EQ(func, nullptr);
            continue;
        }
        auto& [built, total] = builtPerFamily[entry.create];
        ++total;
        if (!func)
            continue;
        ++built;
        EXPECT_EQ(std::u16string(func->GetClassName()), entry.className);
        EXPECT_EQ(func->GetCode(), entry.code);
        EXPECT_EQ(func->GetTag(), RZTag('f', 'o'));
        EXPECT_EQ(func->GetVersion(), 1);
        EXPECT_EQ(func->GetFlag(), 1);
        EXPECT_EQ(func->GetRequestFlag(), 0u);
        EXPECT_EQ(func->GetRequestValue(), 0u);
        EXPECT_EQ(func->GetResult(), 0u);
        EXPECT_EQ(func->m_reserved1, 0u);
        EXPECT_EQ(func->m_reserved2, 0u);
        EXPECT_EQ(func->m_extraWord, entry.code == 0x1101 || entry.code == 0x110A ? 1u : 0u);
    }
    for (const auto& [family, counts] : builtPerFamily)
        EXPECT_TRUE(counts.first == 0 || counts.first == counts.second)
            << counts.first << " of " << counts.second << " classes of a family built";

    for (RZFuncCode code :
        { 0x0u, 0x1000u, 0x110Bu, 0x7001u, 0x8014u, 0xA00Fu, 0xA00Cu, 0xA00Eu, 0x10001u, 0x11101u, 0xFFFFFFFFu })
        EXPECT_EQ(CreateFuncByCode(code), nullptr) << std::hex << code;
}

TEST(Func, CodeListHoldsOneClassPerCodeInTheirGroups)
{
    std::map<std::u16string, RZFuncCode> names;
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        EXPECT_LT(entry.code, 0x10000u);
        EXPECT_TRUE(names.emplace(entry.className, entry.code).second);
    }
    EXPECT_EQ(names.at(u"CRZLoginAuthFunc"), 0x110Fu);
    EXPECT_EQ(names.at(u"CRZTessikWritePlayLogFunc"), 0xF0A0u);
}

} // namespace
