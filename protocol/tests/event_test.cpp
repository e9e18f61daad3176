#include "protocol/event.h"
#include "protocol/families.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace prototest;

namespace {

class KeyedEvent : public CRZEvent {
public:
    static constexpr RZEventCode kCode = 0x9003;
    KeyedEvent()
        : CRZEvent(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"KeyedEvent"; }
    uint32_t GetKey() const override { return m_key; }
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZEvent>(*this);
        ar.U32(m_key);
        ar.Text(m_text);
    }
    uint32_t m_key { 0 };
    char16_t m_text[8] {};
};

TEST(Event, BaseBodyIsEmptyInlineAndAHeaderOnlyBlockWithFlagTwo)
{
    KeyedEvent event;
    event.m_key = 0x1234;
    RZCopyWide(event.m_text, u"a");
    EXPECT_EQ(Written(event), Hex("01 01 6F 65  07 00 00 00 | 34 12 00 00 | 04 61 00"));

    // The reader follows the block's flag byte, not the object's: both forms read the same.
    event.SetFlag(2);
    const std::string flagTwo = Written(event);
    EXPECT_EQ(flagTwo, Hex("02 01 6F 65  0F 00 00 00 | 02 01 6F 65 00 00 00 00 | 34 12 00 00 | 04 61 00"));
    for (const std::string& payload : { flagTwo, Hex("01 01 6F 65  07 00 00 00 | 34 12 00 00 | 04 61 00") }) {
        Received received(payload);
        KeyedEvent read;
        EXPECT_EQ(read.Deserialize(received.stream), 1);
        EXPECT_EQ(read.GetKey(), 0x1234u);
        EXPECT_EQ(std::u16string(read.m_text), u"a");
        EXPECT_EQ(received.stream.GetCursor(), received.stream.GetPayloadEnd());
    }
}

// Deserialize tells the intake whether the block was accepted: 0 for anything that is
// not an event block, with the event untouched; 1 for an accepted block, however short.
TEST(Event, DeserializeReportsWhetherTheBlockWasAccepted)
{
    struct Case {
        const char* name;
        const char* payload;
        int accepted;
        uint32_t key;
    };
    const Case cases[] = {
        { "request block", "01 01 6F 66  04 00 00 00  05 00 00 00", 0, 7 },
        { "no whole descriptor", "01 01 6F", 0, 7 },
        { "empty payload", "", 0, 7 },
        { "empty body", "01 01 6F 65  00 00 00 00", 1, 0 },
        { "body cut in its first word", "01 01 6F 65  02 00 00 00  05 00", 1, 0 },
        { "whole", "01 01 6F 65  04 00 00 00  05 00 00 00", 1, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received received(c.payload);
        KeyedEvent event;
        event.m_key = 7;
        EXPECT_EQ(event.Deserialize(received.stream), c.accepted);
        EXPECT_EQ(event.GetKey(), c.key);
        if (!c.accepted) {
            EXPECT_EQ(received.stream.GetCursor(), received.stream.IsValid() ? kRZStreamHeaderSize : 0u);
        }
    }
    // A stream that holds no frame at all.
    CRZStreamBuffer empty;
    empty.Reset();
    KeyedEvent event;
    EXPECT_EQ(event.Deserialize(empty), 0);
}

bool HasKey(RZEventCode code)
{
    const uint32_t group = code >> 8;
    return code == 0x1001 || group == 0x90 || (group >= 0xA0 && group <= 0xA4) || group == 0xC0;
}

// Every code of the list: the classes built, their base words, class names and key rule,
// and null for the rest. A family is built whole or not yet at all.
TEST(Event, FactoryBuildsEveryListedClassWithItsBaseWordsAndKey)
{
    std::map<decltype(RZEventCodeEntry::create), std::pair<int, int>> builtPerFamily;
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        SCOPED_TRACE(testing::Message() << std::hex << entry.code);
        std::unique_ptr<CRZEvent> event = CreateEventByCode(entry.code);
        EXPECT_EQ(entry.create == nullptr, entry.code == 0x1015 || entry.code == 0x1018);
        if (!entry.create) {
            EXPECT_EQ(event, nullptr);
            continue;
        }
        auto& [built, total] = builtPerFamily[entry.create];
        ++total;
        if (!event)
            continue;
        ++built;
        EXPECT_EQ(std::u16string(event->GetClassName()), entry.className);
        EXPECT_EQ(event->GetCode(), entry.code);
        EXPECT_EQ(event->GetTag(), RZTag('e', 'o'));
        EXPECT_EQ(event->GetVersion(), 1);
        EXPECT_EQ(event->GetFlag(), 1);
        EXPECT_EQ(event->IsHandled(), 0u);
        EXPECT_EQ(event->m_wordA, 1u);
        EXPECT_EQ(event->m_wordB, entry.code == 0xA001 || entry.code == 0xA002 ? 1u : 0u);
        EXPECT_EQ(event->m_wordC, 0u);
        EXPECT_EQ(event->m_wordD, 0u);
        EXPECT_EQ(event->GetExtraValue(), 0u);

        // The keyed classes return their first body field, the others 0.
        Received body("01 01 6F 65  04 00 00 00  78 56 34 12");
        EXPECT_EQ(event->Deserialize(body.stream), 1);
        EXPECT_EQ(event->GetKey(), HasKey(entry.code) ? 0x12345678u : 0u);
    }
    for (const auto& [family, counts] : builtPerFamily)
        EXPECT_TRUE(counts.first == 0 || counts.first == counts.second)
            << counts.first << " of " << counts.second << " classes of a family built";

    for (RZEventCode code : { 0x0u, 0x1000u, 0x1015u, 0x1018u, 0x1019u, 0xA00Bu, 0x10001u, 0xFFFFFFFFu })
        EXPECT_EQ(CreateEventByCode(code), nullptr) << std::hex << code;
}

} // namespace
