// Reads every chat-room, guild, game, configuration and channel record from arbitrary
// bytes (wrapped in a valid frame), one record after another as the bytes allow. A record
// that was read must write bytes that read back into a record writing the same bytes.
#include "stream/records/channel_records.h"
#include "stream/records/chat_room_records.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Written(CRZSerializable& record)
{
    CRZStreamBuffer stream;
    record.Serialize(stream);
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data + kRZStreamHeaderSize, data + kRZStreamHeaderSize + stream.GetPayloadLength());
}

template <class Record> void ReadOne(CRZStreamBuffer& stream, bool nestedFlag)
{
    Record record;
    if (nestedFlag)
        record.SetFlag(2);
    if (!record.Deserialize(stream))
        return;
    record.SetFlag(1);
    CRZStreamBuffer again;
    record.Serialize(again);
    again.Rewind();
    Record copy;
    copy.Deserialize(again);
    if (Written(record) != Written(copy))
        std::abort();
    Record assigned;
    assigned = record;
    assigned.CopyFrom(copy);
}

using Reader = void (*)(CRZStreamBuffer&, bool);

constexpr Reader kReaders[] = {
    ReadOne<CRZChatRoomEntryRecord>,
    ReadOne<CRZChatRoomInfoRecord>,
    ReadOne<CRZChatRoomInfoExRecord>,
    ReadOne<CRZChatRoomMemberListRecord>,
    ReadOne<CRZGuildInfoRecord>,
    ReadOne<CRZGuildListRecord>,
    ReadOne<CRZGuildMemberRecord>,
    ReadOne<CRZGuildOnlineInfoRecord>,
    ReadOne<CRZGuildOnlineInfoExRecord>,
    ReadOne<CRZGameInfoRecord>,
    ReadOne<CRZGameListRecord>,
    ReadOne<CRZGameCodeRecord>,
    ReadOne<CRZGameServerRecord>,
    ReadOne<CRZConfigValuesRecord>,
    ReadOne<CRZConnConfigRecord>,
    ReadOne<CRZChannelInfoRecord>,
    ReadOne<CRZChannelInfo2Record>,
    ReadOne<CRZChannelMemberRecord>,
    ReadOne<CRZChannelMessageRecord>,
    ReadOne<CRZChannelMemberListRecord>,
};
constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

// The conversions between the forms, on whatever was read.
void Convert(CRZStreamBuffer& stream)
{
    stream.Rewind();
    CRZChatRoomInfoExRecord room;
    room.Deserialize(stream);
    CRZChatRoomInfoRecord fixed;
    fixed.FillFrom(room);
    const CRZChatRoomInfoExRecord fromFixed(fixed);
    const CRZChannelInfo2Record channel(fromFixed);
    const CRZChatRoomInfoExRecord fromChannel(channel);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the record to try first, its top bit the nested flag.
    const uint8_t plan = data[0];
    std::vector<uint8_t> frame(size - 1 + kRZStreamFrameExtra);
    RZStore32(frame.data(), kRZStreamStartMark);
    RZStore32(frame.data() + 4, static_cast<uint32_t>(size - 1));
    std::memcpy(frame.data() + kRZStreamHeaderSize, data + 1, size - 1);
    RZStore32(frame.data() + kRZStreamHeaderSize + size - 1, kRZStreamEndMark);
    CRZStreamBuffer stream;
    if (!stream.Attach(frame.data(), frame.size(), 1))
        return 0;
    // Blocks one after another: each position is offered to every record until one moves on.
    while (stream.GetCursor() < stream.GetPayloadEnd()) {
        const uint32_t before = stream.GetCursor();
        for (size_t i = 0; i < kReaderCount && stream.GetCursor() == before; ++i)
            kReaders[(plan + i) % kReaderCount](stream, (plan & 0x80) != 0);
        if (stream.GetCursor() == before)
            break;
    }
    Convert(stream);
    return 0;
}
