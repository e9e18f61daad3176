#include "stream/records/game_records.h"

void CRZGameInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_gameWord1);
    ar.U32(m_gameWord2);
    ar.Text(m_gameText1);
    ar.Text(m_gameText2);
    ar.Text(m_gameText3);
    ar.Text(m_gameText4);
    ar.Text(m_gameText5);
    ar.Text(m_gameText6);
    ar.U8(m_gameByte);
    ar.U32(m_gameWord3);
    ar.Text(m_gameText7);
    ar.Text(m_gameText8);
    ar.U32(m_gameWord4);
}

void CRZGameListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_games);
}

void CRZGameCodeRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_gameCode);
}

void CRZGameServerRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_serverCode);
}

void CRZConfigValuesRecord::Transfer(CRZArchive& ar)
{
    for (uint32_t& value : m_values)
        ar.U32(value);
}

CRZConnConfigRecord::CRZConnConfigRecord(const RZConnConfig& config)
    : CRZConnConfigRecord()
{
    RZCopyWide(m_host1, config.host1);
    m_port1 = config.port1;
    RZCopyWide(m_host2, config.host2);
    m_port2 = config.port2;
    m_connectionFlag = config.connectionFlag;
    m_host3 = config.host3 ? config.host3 : u"";
    m_port3 = config.port3;
}

void CRZConnConfigRecord::Transfer(CRZArchive& ar)
{
    ar.Text(m_host1);
    ar.U16(m_port1);
    ar.Text(m_host2);
    ar.U16(m_port2);
    ar.U8(m_connectionFlag);
    ar.Text(m_host3);
    ar.U16(m_port3);
}
