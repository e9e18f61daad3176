#include "protocol/my_info_requests.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

std::string Request(CRZFunc& func)
{
    func.SetRequest();
    return Written(func);
}

// The change requests leave out every property given as "unchanged" (status 0, a null
// text, disclosure flags -1, configuration value 0, no record) and say so in the mask.
TEST(MyInfoRequests, ChangeRequestsSendOnlyWhatTheirMaskSelects)
{
    CRZConfigValuesRecord record;
    record.m_values[0] = 3;
    record.m_values[9] = 0x0102;
    struct Row {
        const char* name;
        std::unique_ptr<CRZFunc> func;
        std::string payload;
    };
    Row rows[] = {
        { "status alone", std::make_unique<CRZChangeMyInfoFunc>(10, nullptr, nullptr, 0xFFFFFFFF, 0),
            "01 01 6F 66 10 00 00 00 | 00 00 00 00 | 01 00 00 00 | 0A 00 00 00 | 00 00 00 00" },
        { "disclosure alone", std::make_unique<CRZChangeMyInfoFunc>(0, nullptr, nullptr, 0x4000, 0),
            "01 01 6F 66 10 00 00 00 | 00 00 00 00 | 10 00 00 00 | 00 40 00 00 | 00 00 00 00" },
        // An empty text is still a change; the last word always travels.
        { "both texts", std::make_unique<CRZChangeMyInfoFunc>(0, u"ab", u"", 0xFFFFFFFF, 7),
            "01 01 6F 66 12 00 00 00 | 00 00 00 00 | 06 00 00 00 | 08 61 00 62 00 | 00 | 07 00 00 00" },
        { "nothing but the last word", std::make_unique<CRZChangeMyInfoFunc>(0, nullptr, nullptr, 0xFFFFFFFF, 9),
            "01 01 6F 66 0C 00 00 00 | 00 00 00 00 | 00 00 00 00 | 09 00 00 00" },
        { "one configuration value", std::make_unique<CRZChangeConfigFunc>(0, 7, 0, 0, nullptr),
            "01 01 6F 66 09 00 00 00 | 00 00 00 00 | 02 00 00 00 | 07" },
        { "no configuration value", std::make_unique<CRZChangeConfigFunc>(0, 0, 0, 0, nullptr),
            "01 01 6F 66 08 00 00 00 | 00 00 00 00 | 00 00 00 00" },
        // Values travel as their low byte, in bit order, the record last as its own block.
        { "values and record", std::make_unique<CRZChangeConfigFunc>(0x1FF, 0, 3, 1, &record),
            "01 01 6F 66 3B 00 00 00 | 00 00 00 00 | 1D 00 00 00 | FF 03 01 | 01 01 67 6D 28 00 00 00 03 00 00 00"
            " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
            " 00 00 00 00  02 01 00 00" },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(*row.func), Hex(row.payload));
    }
}

TEST(MyInfoRequests, ChangeMyInfoReaderFollowsTheMaskItReads)
{
    Received request("01 01 6F 66 13 00 00 00 | 00 00 00 00 | 14 00 00 00 | 04 7A 00 | 00 50 00 00 | 05 00 00 00");
    CRZChangeMyInfoFunc read;
    RZCopyWide(read.m_text1, u"old");
    read.SetRequest();
    EXPECT_EQ(read.Deserialize(request.stream), 1);
    EXPECT_EQ(read.m_mask, 0x14u);
    EXPECT_EQ(read.m_status, 0u);
    EXPECT_EQ(std::u16string(read.m_text1), u"old");
    EXPECT_EQ(std::u16string(read.m_text2), u"z");
    EXPECT_EQ(read.m_disclosureFlags, 0x5000u);
    EXPECT_EQ(read.m_lastWord, 5u);
}

TEST(MyInfoRequests, GetConfigSendsItsMaskAndReadsWhatTheReplyMaskSelects)
{
    CRZGetConfigFunc func(2);
    EXPECT_EQ(Request(func), Hex("01 01 6F 66 08 00 00 00 | 00 00 00 00 | 02 00 00 00"));

    func.m_config.m_values[0] = 9;
    func.m_config.m_values[2] = 8;
    EXPECT_EQ(ReadReply(func, "01 01 6F 66 09 00 00 00 | 01 00 00 00 | 02 00 00 00 | 05"), 1);
    EXPECT_EQ(func.GetResult(), 1u);
    EXPECT_EQ(func.m_config.m_mask, 2u);
    EXPECT_EQ(func.m_config.m_values[0], 9u);
    EXPECT_EQ(func.m_config.m_values[1], 5u);
    EXPECT_EQ(func.m_config.m_values[2], 8u);

    // A reply mask of 0 carries nothing more: the trailing byte is not read as a value.
    EXPECT_EQ(ReadReply(func, "01 01 6F 66 09 00 00 00 | 01 00 00 00 | 00 00 00 00 | 06"), 1);
    EXPECT_EQ(func.m_config.m_mask, 0u);
    EXPECT_EQ(func.m_config.m_values[1], 5u);

    // The record follows the values it selects.
    EXPECT_EQ(ReadReply(func,
                  "01 01 6F 66 39 00 00 00 | 01 00 00 00 | 18 00 00 00 | 04 | 01 01 67 6D 28 00 00 00 07 00 00 00"
                  " 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                  " 00 00 00 00  00 00 00 00"),
        1);
    EXPECT_EQ(func.m_config.m_values[3], 4u);
    EXPECT_EQ(func.m_config.m_record.m_values[0], 7u);
}

TEST(MyInfoRequests, FieldOrderOfTheWordRequests)
{
    struct Row {
        const char* name;
        std::unique_ptr<CRZFunc> func;
        const char* payload;
    };
    Row rows[] = {
        // Held as kind, count; sent count first.
        { "set count", std::make_unique<CRZSetCountFunc>(5, 2),
            "01 01 6F 66 0C 00 00 00 | 00 00 00 00 | 05 00 00 00 | 02 00 00 00" },
        { "default locale", std::make_unique<CRZSetLocaleFunc>(),
            "01 01 6F 66 0C 00 00 00 | 00 00 00 00 | 01 00 00 00 | 00 00 00 00" },
        { "statistics", std::make_unique<CRZSetStatInfoFunc>(1, 0x10002, 0x10002, 4, 5),
            "01 01 6F 66 18 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 01 00 02 00 01 00 04 00 00 00 05 00 00 00" },
        { "nickname", std::make_unique<CRZChangeNicknameFunc>(1, 2, u"n"),
            "01 01 6F 66 0F 00 00 00 | 00 00 00 00 | 01 00 00 00 | 02 00 00 00 | 04 6E 00" },
        { "local configuration", std::make_unique<CRZChangeLocalConfigFunc>(9, u"1"),
            "01 01 6F 66 0B 00 00 00 | 00 00 00 00 | 09 00 00 00 | 04 31 00" },
        { "news", std::make_unique<CRZRequestNewsFunc>(), "01 01 6F 66 04 00 00 00 | 00 00 00 00" },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(*row.func), Hex(row.payload));
    }
}

TEST(MyInfoRequests, RepliesOfTheReadRequests)
{
    CRZGetVersionFunc version(1);
    EXPECT_EQ(ReadReply(version, "01 01 6F 66 0C 00 00 00 | 01 00 00 00 | 08 07 06 05 04 03 02 01"), 1);
    EXPECT_EQ(version.m_version, 0x0102030405060708ull);
    EXPECT_EQ(version.m_kind, 1u);

    CRZGetCountFunc count(2);
    EXPECT_EQ(ReadReply(count, "01 01 6F 66 08 00 00 00 | 01 00 00 00 | 03 00 00 00"), 1);
    EXPECT_EQ(count.m_count, 3u);
    EXPECT_EQ(count.m_kind, 2u);

    CRZGetZvHWIDFunc hwid;
    EXPECT_FALSE(hwid.m_text.IsOwned());
    EXPECT_EQ(ReadReply(hwid, "01 01 6F 66 09 00 00 00 | 01 00 00 00 | 08 68 00 77 00"), 1);
    EXPECT_EQ(std::u16string(hwid.m_text.Get()), u"hw");

    // A reply that ends after the result: the numbers read 0, the texts empty.
    CRZGetMyInfoFunc info;
    info.m_word1 = 4;
    info.m_info.m_status = 10;
    RZCopyWide(info.m_text, u"old");
    EXPECT_EQ(ReadReply(info, "01 01 6F 66 04 00 00 00 | 01 00 00 00"), 1);
    EXPECT_EQ(info.m_word1, 0u);
    EXPECT_EQ(info.m_info.m_status, 10u) << "a missing record keeps its values";
    EXPECT_EQ(std::u16string(info.m_text), u"");
}

} // namespace
