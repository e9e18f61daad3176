// Reads every data record from arbitrary bytes (as a received frame, and as a payload
// inside a valid frame), then checks that what was read writes and reads back to the
// same bytes, so the two directions of each record cannot drift apart.
//
// To add a family: include its header and add one ReadAll<...> line to ReadRecords.
#include "stream/records/category_records.h"
#include "stream/records/channel_records.h"
#include "stream/records/chat_room_records.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/note_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"
#include "stream/tests/stream_helpers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(CRZSerializable& record)
{
    CRZStreamBuffer stream;
    record.Serialize(stream);
    if (!stream.IsValid())
        std::abort();
    return std::vector<uint8_t>(stream.GetData() + 8, stream.GetData() + 8 + stream.GetPayloadLength());
}

// Two records of each kind in static storage: some hold tens of kilobytes of text, and
// fresh heap blocks of that size would make every run slow.
template <class R> R& Scratch(int which)
{
    static R records[2];
    return records[which];
}

template <class R> void ReadOne(CRZStreamBuffer& stream)
{
    stream.Rewind();
    R& record = Scratch<R>(0);
    record = R();
    while (record.Deserialize(stream)) {
        const std::vector<uint8_t> written = Bytes(record);
        CRZStreamBuffer again;
        again.Write(written.data(), written.size());
        again.Rewind();
        R& copy = Scratch<R>(1);
        if (!copy.Deserialize(again) || Bytes(copy) != written)
            std::abort(); // a field that travels only one way
        copy = record;
        copy.CopyFrom(record);
        if (stream.GetCursor() == stream.GetPayloadEnd())
            break;
    }
}

template <class... Records> void ReadAll(CRZStreamBuffer& stream)
{
    (ReadOne<Records>(stream), ...);
}

// The conversions between the note forms, on whatever was read.
void ConvertNotes(CRZStreamBuffer& stream)
{
    stream.Rewind();
    CRZNoteInfo2Record& list = Scratch<CRZNoteInfo2Record>(0);
    list = CRZNoteInfo2Record();
    list.Deserialize(stream);
    CRZNoteInfoRecord& flat = Scratch<CRZNoteInfoRecord>(0);
    flat = CRZNoteInfoRecord(list);
    if (RZWideLength(flat.m_receivers, std::size(flat.m_receivers)) >= std::size(flat.m_receivers))
        std::abort(); // the joined receivers always fit with their terminator
    list = flat;
}

// The conversions between the room, channel, guild, member and message forms, run on
// whatever the first block holds.
void ConvertRoomsAndChannels(CRZStreamBuffer& stream)
{
    stream.Rewind();
    CRZChatRoomInfoExRecord& room = Scratch<CRZChatRoomInfoExRecord>(0);
    room = CRZChatRoomInfoExRecord();
    room.Deserialize(stream);
    CRZChatRoomInfoRecord& fixed = Scratch<CRZChatRoomInfoRecord>(0);
    fixed = CRZChatRoomInfoRecord();
    fixed.FillFrom(room);
    const CRZChatRoomInfoExRecord fromFixed(fixed);
    const CRZChannelInfo2Record channel(fromFixed);
    room.FillFrom(channel);

    stream.Rewind();
    CRZChannelMemberListRecord members;
    members.Deserialize(stream);
    const CRZGuildOnlineInfoExRecord guild(channel, members);
    CRZGuildOnlineInfoRecord older;
    older.FillFrom(guild);
    const CRZGuildOnlineInfoExRecord fromOlder(older);
    for (const CRZChannelMemberRecord& member : members.m_members)
        const CRZChannelMemberRecord back(member.ToChatRoomMember(1));

    stream.Rewind();
    CRZChannelMessageRecord message;
    message.Deserialize(stream);
    const CRZChannelMessageRecord back(message.ToChatMessage(1), 2);
}

void ReadRecords(CRZStreamBuffer& stream)
{
    ReadAll<CRZExtraInfoRecord, CRZExtraInfo2Record, CRZUserInfoRecord, CRZRealFriendInfoRecord, CRZFriendInfoRecord,
        CRZUserDetailRecord, CRZUserDetailRecord2, CRZChatRoomMemberRecord, CRZVirtualFriendInfoRecord,
        CRZVirtualUserRecord, CRZUserRefRecord, CRZRejectedUserRecord>(stream);
    ReadAll<CRZCategoryInfoRecord, CRZCategoryFriendsRecord, CRZFriendListRecord, CRZNewFriendRequestRecord,
        CRZFindUserRequestRecord, CRZFindUserResultRecord, CRZShortUserRecord>(stream);
    ReadAll<CRZNoteInfoRecord, CRZNoteInfo2Record, CRZNoteExRecord, CRZReportRecord, CRZServerMessageRecord,
        CRZCustomNotifyRecord>(stream);
    ReadAll<CRZChatMessageRecord, CRZSessionInfoRecord, CRZSessionMemberRecord, CRZSessionMemberListRecord,
        CRZFileEventRecord, CRZFilePathRecord, CRZRawMessageRecord>(stream);
    ReadAll<CRZChatRoomEntryRecord, CRZChatRoomInfoRecord, CRZChatRoomInfoExRecord, CRZChatRoomMemberListRecord>(
        stream);
    ReadAll<CRZGuildInfoRecord, CRZGuildListRecord, CRZGuildMemberRecord, CRZGuildOnlineInfoRecord,
        CRZGuildOnlineInfoExRecord>(stream);
    ReadAll<CRZGameInfoRecord, CRZGameListRecord, CRZGameCodeRecord, CRZGameServerRecord, CRZConfigValuesRecord,
        CRZConnConfigRecord>(stream);
    ReadAll<CRZChannelInfoRecord, CRZChannelInfo2Record, CRZChannelMemberRecord, CRZChannelMessageRecord,
        CRZChannelMemberListRecord>(stream);
    ConvertNotes(stream);
    ConvertRoomsAndChannels(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CRZStreamBuffer received;
    if (received.Attach(data, size, 1))
        ReadRecords(received);
    const std::vector<uint8_t> frame = streamtest::Frame(std::vector<uint8_t>(data, data + size));
    CRZStreamBuffer wrapped;
    if (wrapped.Attach(frame.data(), frame.size(), 1))
        ReadRecords(wrapped);
    return 0;
}
