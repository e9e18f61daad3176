#include "stream/records/guild_records.h"

void CRZGuildInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_guildSerial);
    ar.Text(m_guildName);
    ar.Text(m_guildText2);
    ar.U32(m_guildWord1);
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
