#include "protocol/session_requests.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace prototest;

namespace {

std::string Request(CRZFunc& func)
{
    func.SetRequest();
    return Written(func);
}

CRZShortUserKey ShortKey(uint32_t i)
{
    return CRZShortUserKey { CRZSerial64(0xB0 + i, 0xA0 + i), 0xC0 + i, 0xD0 + i };
}

CRZUserKey FullKey(uint32_t i)
{
    return CRZUserKey { CRZSerial64(0xB0 + i, 0xA0 + i), 0xC0 + i, 0xD0 + i, 0xE0 + i, 0xF0 + i };
}

std::string ShortKeyHex(uint32_t i)
{
    char hex[64];
    std::snprintf(hex, sizeof hex, "%02X 00 00 00 %02X 00 00 00 %02X 00 00 00 %02X 00 00 00 ", 0xA0 + i, 0xB0 + i,
        0xC0 + i, 0xD0 + i);
    return hex;
}

std::string FullKeyHex(uint32_t i)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "%02X 00 00 00 %02X 00 00 00 ", 0xE0 + i, 0xF0 + i);
    return ShortKeyHex(i) + hex;
}

TEST(SessionRequests, KeysTravelAsBareFieldsAlsoInLists)
{
    struct Row {
        const char* name;
        std::unique_ptr<CRZFunc> func;
        std::string payload;
    };
    Row rows[] = {
        // Words 1 to 3 first, whatever the constructor's argument order.
        { "three short keys",
            std::make_unique<CRZRequestMultiChatSessionFunc>(
                1, 2, std::vector<CRZShortUserKey> { ShortKey(1), ShortKey(2), ShortKey(3) }, 3),
            "01 01 6F 66 44 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 03 00 00 00 | 03 00 00 00 | "
                + ShortKeyHex(1) + ShortKeyHex(2) + ShortKeyHex(3) },
        { "three full keys",
            std::make_unique<CRZRequestMultiChatSessionExFunc>(
                1, 2, std::vector<CRZUserKey> { FullKey(1), FullKey(2), FullKey(3) }, 3),
            "01 01 6F 66 5C 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 03 00 00 00 | 03 00 00 00 | "
                + FullKeyHex(1) + FullKeyHex(2) + FullKeyHex(3) },
        { "no keys", std::make_unique<CRZRequestMultiChatSessionFunc>(),
            "01 01 6F 66 14 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00 | 00 00 00 00" },
        { "chat with a short key", std::make_unique<CRZRequestChatSessionFunc>(ShortKey(1), 9),
            "01 01 6F 66 18 00 00 00 | 00 00 00 00 | " + ShortKeyHex(1) + "09 00 00 00" },
        { "whiteboard with a full key", std::make_unique<CRZRequestWBSessionExFunc>(FullKey(2), 8, 9),
            "01 01 6F 66 24 00 00 00 | 00 00 00 00 | " + FullKeyHex(2) + "08 00 00 00 09 00 00 00" },
        { "file upload with no files", std::make_unique<CRZRequestFileUploadSessionExFunc>(FullKey(3), 0),
            "01 01 6F 66 24 00 00 00 | 00 00 00 00 | " + FullKeyHex(3) + "00 00 00 00 | 00 00 00 00" },
        // Words 0, 2, 0, 0, 0, an empty id, word 0, no files, last word 0.
        { "default session to another user", std::make_unique<CRZRequestSessionToOtherFunc>(),
            "01 01 6F 66 25 00 00 00 | 00 00 00 00 | 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            " | 00 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00" },
        { "chat with a guild member", std::make_unique<CRZRequestSessionToOtherFunc>(1, 1, 7, 2, u"id", 0, 0),
            "01 01 6F 66 29 00 00 00 | 00 00 00 00 | 01 00 00 00 01 00 00 00 00 00 00 00 07 00 00 00 02 00 00 00"
            " | 08 69 00 64 00 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00" },
        { "reply to a session request", std::make_unique<CRZReplySessionRequestFunc>(1, 2, 0x103),
            "01 01 6F 66 11 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 | 00 00 00 00 | 03" },
        { "create channel", std::make_unique<CRZCreateChannelFunc>(), "01 01 6F 66 04 00 00 00 | 00 00 00 00" },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(*row.func), Hex(row.payload));
    }
}

// A count that claims more keys than the body holds gives the whole keys that are there
// and nothing made up; a count of 0 empties the list.
TEST(SessionRequests, KeyListReadStopsAtTheLastWholeKey)
{
    CRZRequestMultiChatSessionFunc read(0, 0, { ShortKey(7) }, 0);
    Received request("01 01 6F 66 3C 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 03 00 00 00 | 05 00 00 00 | "
        + ShortKeyHex(1) + ShortKeyHex(2) + "A3 00 00 00 B3 00 00 00");
    read.SetRequest();
    EXPECT_EQ(read.Deserialize(request.stream), 1);
    ASSERT_EQ(read.m_keys.size(), 2u);
    EXPECT_EQ(read.m_keys[0], ShortKey(1));
    EXPECT_EQ(read.m_keys[1], ShortKey(2));
    EXPECT_EQ(request.stream.GetCursor(), request.stream.GetPayloadEnd());

    CRZRequestMultiChatSessionExFunc ex;
    Received huge(
        "01 01 6F 66 2C 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00 | FF FF FF FF | " + FullKeyHex(4));
    ex.SetRequest();
    EXPECT_EQ(ex.Deserialize(huge.stream), 1);
    ASSERT_EQ(ex.m_keys.size(), 1u);
    EXPECT_EQ(ex.m_keys[0], FullKey(4));

    Received none("01 01 6F 66 14 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00 | 00 00 00 00");
    EXPECT_EQ(read.Deserialize(none.stream), 1);
    EXPECT_TRUE(read.m_keys.empty());
}

TEST(SessionRequests, DefaultsThatEndTheRequests)
{
    CRZJoinChannelFunc channel;
    const std::string join = Request(channel);
    EXPECT_EQ(join.substr(join.size() - 5), Hex("00 01")) << "the flag byte 1 after the member record";

    CRZCreateChatRoomExFunc createEx;
    CRZJoinToChatRoomExFunc joinEx;
    for (CRZFunc* func : std::initializer_list<CRZFunc*> { &createEx, &joinEx }) {
        const std::string written = Request(*func);
        EXPECT_EQ(written.substr(written.size() - 11), Hex("01 00 00 00")) << "the last word 1";
    }
}

TEST(SessionRequests, ChatRoomConstructorsFillTheRoomAndCutTexts)
{
    const std::u16string long64(64, u's'), long1024(1024, u'l'), long40(40, u'a');
    CRZCreateChatRoomFunc create(1, 2, long64.c_str(), long1024.c_str(), 4, 5, 6, u"pw", long40.c_str(), 0x1234);
    EXPECT_EQ(create.m_room.m_roomWord1, 1u);
    EXPECT_EQ(create.m_room.m_roomSerialLow, 2u);
    EXPECT_EQ(std::u16string(create.m_room.m_roomName), long64.substr(0, 63));
    EXPECT_EQ(std::u16string(create.m_room.m_longText), long1024.substr(0, 1023));
    EXPECT_EQ(create.m_room.m_roomWord4 + create.m_room.m_roomWord5 + create.m_room.m_roomWord6, 15u);
    EXPECT_EQ(std::u16string(create.m_room.m_password), u"pw");
    EXPECT_EQ(std::u16string(create.m_address), long40.substr(0, 31));
    EXPECT_EQ(create.m_port, 0x1234);

    // An invitation's room serial, word 3, password, address and port, then word 6 and the last word.
    CRZJoinToChatRoomExFunc join(0x11, 0x22, 3, u"pw", u"1.2.3.4", 80, 6, 1);
    EXPECT_EQ(join.m_room.m_roomSerial.GetValue(), 0x0000002200000011ull);
    EXPECT_EQ(join.m_room.m_roomWord3, 3u);
    EXPECT_EQ(join.m_room.m_roomWord6, 6u);
    EXPECT_EQ(std::u16string(join.m_room.m_password), u"pw");
    EXPECT_EQ(std::u16string(join.m_address), u"1.2.3.4");
    EXPECT_EQ(join.m_lastWord, 1u);

    // Creating reads nothing after the result; joining reads two words.
    EXPECT_EQ(ReadReply(create, "01 01 6F 66 0C 00 00 00 | 01 00 00 00 | 05 00 00 00 06 00 00 00"), 1);
    EXPECT_EQ(create.GetResult(), 1u);
    EXPECT_EQ(ReadReply(join, "01 01 6F 66 0C 00 00 00 | 01 00 00 00 | 05 00 00 00 06 00 00 00"), 1);
    EXPECT_EQ(join.m_replyWord1, 5u);
    EXPECT_EQ(join.m_replyWord2, 6u);
    EXPECT_EQ(join.m_room.m_roomWord3, 3u) << "the reply leaves the request fields alone";
}

} // namespace
