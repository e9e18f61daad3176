#include "stream/records/guild_records.h"

void CRZGuildInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_guildSerial);
    ar.Text(m_guildName);
    ar.Text(m_guildText2);
    ar.U32(m_gameCode);
    ar.Text(m_guildText3);
    ar.U32(m_guildWord2);
    ar.U32(m_guildWord3);
    ar.U8(m_guildByte1);
    ar.U8(m_guildByte2);
}

void CRZGuildListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_guilds);
}

CRZGuildMemberRecord::CRZGuildMemberRecord(const CRZChannelMemberRecord& member)
    : CRZGuildMemberRecord()
{
    m_memberSerial = CRZSerial64(member.m_memberId, kRZChannelSerialLow);
    RZCopyWide(m_memberName, member.m_memberName.Get());
    m_characterKey = member.m_memberWord2;
}

void CRZGuildMemberRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_memberSerial);
    ar.Text(m_loginId);
    ar.Text(m_memberName);
    ar.Record(m_extension);
    ar.U8(m_inGame);
    ar.U8(m_memberByte2);
    ar.U32(m_classLevel);
    ar.U32(m_characterKey);
}

namespace {

// The fields that the older and the extended online information hold under the same names.
template <class To, class From> void CopySharedFields(To& to, const From& from)
{
    to.m_guildWordB = from.m_guildWordB;
    to.m_guildWordC = from.m_guildWordC;
    RZCopyWide(to.m_guildName, from.m_guildName);
    to.m_guildShort = from.m_guildShort;
    to.m_members = from.m_members;
}

} // namespace

void CRZGuildOnlineInfoRecord::FillFrom(const CRZGuildOnlineInfoExRecord& info)
{
    CopySharedFields(*this, info);
    m_guildWordA = info.m_guildSerial.GetLow();
}

void CRZGuildOnlineInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_guildWordA);
    ar.U32(m_guildWordB);
    ar.U32(m_guildWordC);
    ar.Text(m_guildName);
    ar.U16(m_guildShort);
    ar.List(m_members);
}

CRZGuildOnlineInfoExRecord::CRZGuildOnlineInfoExRecord(const CRZGuildOnlineInfoRecord& info)
    : CRZGuildOnlineInfoExRecord()
{
    CopySharedFields(*this, info);
    m_guildSerial = CRZSerial64(0, info.m_guildWordA);
}

CRZGuildOnlineInfoExRecord::CRZGuildOnlineInfoExRecord(
    const CRZChannelInfoRecord& channel, const CRZChannelMemberListRecord& members)
    : CRZGuildOnlineInfoExRecord()
{
    m_guildSerial = CRZSerial64(channel.m_channelIdHigh, channel.m_channelIdLow);
    m_guildWordB = channel.m_channelWord1;
    m_guildWordC = static_cast<uint32_t>(members.m_members.size());
    m_guildWordD = channel.m_channelWord4;
    m_members.reserve(members.m_members.size());
    for (const CRZChannelMemberRecord& member : members.m_members)
        m_members.emplace_back(member);
}

void CRZGuildOnlineInfoExRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_guildSerial);
    ar.U32(m_guildWordB);
    ar.U32(m_guildWordC);
    ar.Text(m_guildName);
    ar.U16(m_guildShort);
    ar.List(m_members);
    ar.U32(m_guildWordD);
}
