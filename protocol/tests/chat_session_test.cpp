#include "protocol/chat_session.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace prototest;

namespace {

std::string Request(CRZFunc& func)
{
    func.SetRequest();
    return Written(func);
}

// A file event block: the id, an empty name, state, size, bytes done, the event byte.
std::string FileEvent(uint8_t id)
{
    char hex[80];
    std::snprintf(hex, sizeof hex, "01 01 65 66 12 00 00 00  %02X 00 00 00 00 ", id);
    return std::string(hex) + "00 00 00 00 00 00 00 00 00 00 00 00 00 ";
}

TEST(ChatSession, RequestFieldsInWireOrder)
{
    struct Row {
        const char* name;
        std::unique_ptr<CRZFunc> func;
        std::string payload;
    };
    Row rows[] = {
        { "download control", std::make_unique<CRZFDSControlFunc>(0x21, kRZFileRemove, 7),
            "01 01 6F 66 0C 00 00 00 | 21 00 00 00 | 03 00 00 00 | 07 00 00 00" },
        { "file events ask with the key alone", std::make_unique<CRZFUDSGetFileEventFunc>(0x33),
            "01 01 6F 66 04 00 00 00 | 33 00 00 00" },
        { "download folder asks with the key alone", std::make_unique<CRZFDSGetDownloadDirFunc>(0x34),
            "01 01 6F 66 04 00 00 00 | 34 00 00 00" },
        { "set download folder", std::make_unique<CRZFDSSetDownloadDirFunc>(0x35, u"d"),
            "01 01 6F 66 07 00 00 00 | 35 00 00 00 | 04 64 00" },
        { "whiteboard message", std::make_unique<CRZWSSendWBMessageFunc>(0x36, 2, "\xAA\xBB", 2),
            "01 01 6F 66 0B 00 00 00 | 36 00 00 00 | 02 00 00 00 | 08 AA BB" },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(*row.func), Hex(row.payload));
    }

    const std::u16string path(300, u'p');
    CRZFUSSendFileFunc send(1, path.c_str());
    EXPECT_EQ(std::u16string(send.m_path), path.substr(0, 259));
    const std::string sent = Request(send);
    EXPECT_EQ(sent.substr(0, 47), Hex("01 01 6F 66 0C 02 00 00 | 01 00 00 00 | 0D 04 70 00"));
    EXPECT_EQ(sent.size(), (8 + 4 + 2 + 518) * 3 - 1);
    EXPECT_EQ(std::u16string(CRZFUSSendFileFunc(1, nullptr).m_path), u"");
}

TEST(ChatSession, FileListsHoldExactlyTheRecordsOfTheLastBody)
{
    CRZFUDSGetFileEventFunc func(1);
    func.m_files.resize(3);
    EXPECT_EQ(ReadReply(func, "01 01 6F 66 08 00 00 00 | 01 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(func.m_files.empty());

    CRZFDSFileDownloadEventReceivedEvent event(9, std::vector<CRZFileEventRecord>(4));
    Received body("01 01 6F 65 3C 00 00 00 | 0A 00 00 00 | 02 00 00 00 | " + FileEvent(7) + FileEvent(8));
    EXPECT_EQ(event.Deserialize(body.stream), 1);
    EXPECT_EQ(event.GetKey(), 10u);
    ASSERT_EQ(event.m_files.size(), 2u);
    EXPECT_EQ(event.m_files[0].m_fileId, 7u);
    EXPECT_EQ(event.m_files[1].m_fileId, 8u);
}

TEST(ChatSession, ChatMessageExtraValueTravelsAsItsLowByte)
{
    CRZChatMessageRecord message;
    RZCopyWide(message.m_text, u"hi");
    CRZCSChatMessageReceivedEvent event(3, message, 300);
    EXPECT_EQ(event.GetExtraValue(), 300u);
    const std::string written = Written(event);
    EXPECT_EQ(written.substr(written.size() - 2), "2c");

    CRZCSChatMessageReceivedEvent read;
    Received received(written);
    EXPECT_EQ(read.Deserialize(received.stream), 1);
    EXPECT_EQ(read.GetExtraValue(), 44u);
    EXPECT_EQ(std::u16string(read.m_message.m_text), u"hi");
    read.SetExtraValue(5);
    EXPECT_EQ(read.GetExtraValue(), 5u);

    // The other events of the group hold no extra value.
    CRZWSAssocSerialKeyEvent assoc(1, 2);
    assoc.SetExtraValue(5);
    EXPECT_EQ(assoc.GetExtraValue(), 0u);
}

// Whiteboard data never holds more than 32768 bytes, however long the source or the
// blob that arrives; the rest of a longer blob is skipped.
TEST(ChatSession, WhiteboardDataIsCutTo32768Bytes)
{
    std::vector<uint8_t> data(40000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(CRZWSWhiteBoardMsgReceivedEvent(1, data.data(), 40000).m_data.GetLength(), 32768u);
    EXPECT_EQ(CRZWSWhiteBoardMsgReceivedEvent(1, data.data(), 32767).m_data.GetLength(), 32767u);
    EXPECT_EQ(CRZWSSendWBMessageFunc(1, 0, data.data(), 40000).m_data.GetLength(), 32768u);
    EXPECT_EQ(CRZWSSendWBMessageFunc(1, 0, nullptr, 40).m_data.GetLength(), 0u);

    // Key, a blob of 32769 bytes (its count in four bytes), then a trailing byte.
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6F 65 00 00 00 00  05 00 00 00  06 00 02 00");
    payload.insert(payload.end(), data.begin(), data.begin() + 32769);
    payload.push_back(0xEE);
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));
    Received received(payload);
    CRZWSWhiteBoardMsgReceivedEvent event;
    EXPECT_EQ(event.Deserialize(received.stream), 1);
    EXPECT_EQ(event.GetKey(), 5u);
    ASSERT_EQ(event.m_data.GetLength(), 32768u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32768, event.m_data.GetData()));
    EXPECT_EQ(received.stream.GetCursor(), received.stream.GetPayloadEnd());

    // A blob that claims more than the body holds keeps nothing.
    Received cut("01 01 6F 65 08 00 00 00 | 05 00 00 00 | 10 AA BB CC");
    EXPECT_EQ(event.Deserialize(cut.stream), 1);
    EXPECT_EQ(event.m_data.GetLength(), 0u);
}

TEST(ChatSession, ReplyFieldsKeepTheirDefaultsWhenNoReplyIsRead)
{
    CRZFDSGetDownloadDirFunc dir(1);
    CRZWSGetAssocSerialKeyFunc assoc(1);
    EXPECT_EQ(std::u16string(dir.m_path), u"");
    EXPECT_EQ(assoc.m_assocSerialKey, 0u);
    EXPECT_EQ(ReadReply(dir, "01 01 6F 66 09 00 00 00 | 01 00 00 00 | 08 64 00 6C 00"), 1);
    EXPECT_EQ(std::u16string(dir.m_path), u"dl");
    EXPECT_EQ(ReadReply(assoc, "01 01 6F 66 08 00 00 00 | 01 00 00 00 | 77 00 00 00"), 1);
    EXPECT_EQ(assoc.m_assocSerialKey, 0x77u);
}

} // namespace
