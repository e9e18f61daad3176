// Every record class of the protocol, with the tag and version its blocks carry.
#include "stream/records/category_records.h"
#include "stream/records/channel_records.h"
#include "stream/records/chat_room_records.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/note_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace streamtest;

namespace {

struct RecordKind {
    const char* name;
    std::function<std::unique_ptr<CRZSerializable>()> make;
    uint16_t tag;
    uint8_t version;
};

#define RECORD(Class, tag, version)                                                                                    \
    RecordKind                                                                                                         \
    {                                                                                                                  \
#Class, [] { return std::make_unique<Class>(); }, tag, version                                                 \
    }

const RecordKind kRecords[] = {
    // Users.
    RECORD(CRZExtraInfoRecord, 0x6169, 1),
    RECORD(CRZExtraInfo2Record, 0x6169, 2),
    RECORD(CRZUserInfoRecord, 0x7569, 1),
    RECORD(CRZRealFriendInfoRecord, 0x7569, 2),
    RECORD(CRZFriendInfoRecord, 0x7569, 3),
    RECORD(CRZUserDetailRecord, 0x7569, 2),
    RECORD(CRZUserDetailRecord2, 0x7569, 2),
    RECORD(CRZChatRoomMemberRecord, 0x7569, 3),
    RECORD(CRZVirtualFriendInfoRecord, 0x6676, 1),
    RECORD(CRZVirtualUserRecord, 0x7576, 1),
    RECORD(CRZUserRefRecord, 0x6372, 1),
    RECORD(CRZRejectedUserRecord, 0x7275, 1),
    // Categories, friend requests, finding users.
    RECORD(CRZCategoryInfoRecord, 0x6369, 1),
    RECORD(CRZCategoryFriendsRecord, 0x6369, 2),
    RECORD(CRZFriendListRecord, 0x466C, 1),
    RECORD(CRZNewFriendRequestRecord, 0x7266, 1),
    RECORD(CRZFindUserRequestRecord, 0x6672, 1),
    RECORD(CRZFindUserResultRecord, 0x6675, 1),
    RECORD(CRZShortUserRecord, 0x7273, 1),
    // Notes, messages, notifications.
    RECORD(CRZNoteInfoRecord, 0x6E69, 1),
    RECORD(CRZNoteInfo2Record, 0x6E32, 1),
    RECORD(CRZNoteExRecord, 0x6E65, 1),
    RECORD(CRZReportRecord, 0x7269, 1),
    RECORD(CRZServerMessageRecord, 0x6D64, 1),
    RECORD(CRZCustomNotifyRecord, 0x636E, 1),
    // Chat messages, sessions, files.
    RECORD(CRZChatMessageRecord, 0x636D, 1),
    RECORD(CRZSessionInfoRecord, 0x7369, 1),
    RECORD(CRZSessionMemberRecord, 0x736D, 1),
    RECORD(CRZSessionMemberListRecord, 0x6D6C, 1),
    RECORD(CRZFileEventRecord, 0x6665, 1),
    RECORD(CRZFilePathRecord, 0x6670, 1),
    RECORD(CRZRawMessageRecord, 0x726D, 1),
    // Chat rooms.
    RECORD(CRZChatRoomInfoRecord, 0x7269, 1),
    RECORD(CRZChatRoomInfoExRecord, 0x7265, 1),
    RECORD(CRZChatRoomEntryRecord, 0x6D65, 1),
    RECORD(CRZChatRoomMemberListRecord, 0x6D61, 1),
    // Guilds.
    RECORD(CRZGuildInfoRecord, 0x6765, 1),
    RECORD(CRZGuildListRecord, 0x656C, 1),
    RECORD(CRZGuildMemberRecord, 0x676D, 1),
    RECORD(CRZGuildOnlineInfoRecord, 0x676F, 1),
    RECORD(CRZGuildOnlineInfoExRecord, 0x6F65, 1),
    // Games and configuration.
    RECORD(CRZGameInfoRecord, 0x6766, 1),
    RECORD(CRZGameListRecord, 0x6764, 1),
    RECORD(CRZGameCodeRecord, 0x6763, 1),
    RECORD(CRZGameServerRecord, 0x6773, 1),
    RECORD(CRZConfigValuesRecord, 0x6D67, 1),
    RECORD(CRZConnConfigRecord, 0x6363, 1),
    // Channels.
    RECORD(CRZChannelInfoRecord, 0x6869, 1),
    RECORD(CRZChannelInfo2Record, 0x6869, 2),
    RECORD(CRZChannelMemberRecord, 0x686D, 1),
    RECORD(CRZChannelMessageRecord, 0x6873, 1),
    RECORD(CRZChannelMemberListRecord, 0x686C, 1),
};

#undef RECORD

TEST(RecordTags, EveryDefaultRecordWritesOneBlockWithItsTagAndVersion)
{
    for (const RecordKind& kind : kRecords) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<CRZSerializable> record = kind.make();
        CRZStreamBuffer stream;
        record->Serialize(stream);
        const std::vector<uint8_t> payload = Payload(stream);
        ASSERT_GE(payload.size(), 8u);
        // flag 1, version, tag low byte, tag high byte; then the body length.
        EXPECT_EQ(zqtest::ToHex(payload.data(), 4),
            zqtest::ToHex(std::vector<uint8_t> {
                1, kind.version, static_cast<uint8_t>(kind.tag), static_cast<uint8_t>(kind.tag >> 8) }));
        EXPECT_EQ(RZLoad32(payload.data() + 4), payload.size() - 8);

        // A fresh record of the class takes the block whole.
        stream.Rewind();
        const std::unique_ptr<CRZSerializable> copy = kind.make();
        EXPECT_EQ(copy->Deserialize(stream), 1);
        EXPECT_EQ(stream.GetCursor(), stream.GetPayloadEnd());
    }
}

} // namespace
