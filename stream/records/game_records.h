#pragma once

// Games and configuration: one game of the portal's game list and that list, a game code,
// a game server code, the ten messenger configuration words and the connection
// configuration.

#include "stream/serializable.h"

#include <vector>

// 'gf': one game of the game list. The words, byte and texts are carried, not interpreted.
class CRZGameInfoRecord : public CRZSerializable {
public:
    CRZGameInfoRecord()
        : CRZSerializable(RZTag('g', 'f'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameWord1 { 0 };
    uint32_t m_gameWord2 { 0 };
    char16_t m_gameText1[32] {};
    char16_t m_gameText2[64] {};
    char16_t m_gameText3[32] {};
    char16_t m_gameText4[1024] {};
    char16_t m_gameText5[1024] {};
    char16_t m_gameText6[1024] {};
    uint8_t m_gameByte { 0 };
    uint32_t m_gameWord3 { 0 };
    char16_t m_gameText7[1024] {};
    char16_t m_gameText8[1024] {};
    uint32_t m_gameWord4 { 0 };
};

// 'gd': the game list.
class CRZGameListRecord : public CRZSerializable {
public:
    CRZGameListRecord()
        : CRZSerializable(RZTag('g', 'd'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZGameInfoRecord> m_games;
};

// 'gc': one game code.
class CRZGameCodeRecord : public CRZSerializable {
public:
    CRZGameCodeRecord()
        : CRZSerializable(RZTag('g', 'c'))
    {
    }
    explicit CRZGameCodeRecord(uint32_t gameCode)
        : CRZGameCodeRecord()
    {
        m_gameCode = gameCode;
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
};

// 'gs': one game server code.
class CRZGameServerRecord : public CRZSerializable {
public:
    CRZGameServerRecord()
        : CRZSerializable(RZTag('g', 's'))
    {
    }
    explicit CRZGameServerRecord(uint32_t serverCode)
        : CRZGameServerRecord()
    {
        m_serverCode = serverCode;
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_serverCode { 0 };
};

// 'mg': the ten messenger configuration words, in index order.
class CRZConfigValuesRecord : public CRZSerializable {
public:
    static constexpr size_t kCount = 10;

    CRZConfigValuesRecord()
        : CRZSerializable(RZTag('m', 'g'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_values[kCount] {};
};

// A connection configuration as plain values; null hosts are empty.
struct RZConnConfig {
    const char16_t* host1 { nullptr };
    uint16_t port1 { 0 };
    const char16_t* host2 { nullptr };
    uint16_t port2 { 0 };
    uint32_t connectionFlag { 1 };
    const char16_t* host3 { nullptr };
    uint16_t port3 { 0 };
};

// 'cc': the connection configuration: two host and port pairs, a flag and a third
// endpoint whose host costs no buffer until it is filled.
class CRZConnConfigRecord : public CRZSerializable {
public:
    CRZConnConfigRecord()
        : CRZSerializable(RZTag('c', 'c'))
    {
    }
    explicit CRZConnConfigRecord(const RZConnConfig& config);
    void Transfer(CRZArchive& ar) override;

    CRZHostPort GetEndpoint3() const { return CRZHostPort(m_host3.Get(), m_port3); }

    char16_t m_host1[32] {};
    uint16_t m_port1 { 0 };
    char16_t m_host2[32] {};
    uint16_t m_port2 { 0 };
    uint32_t m_connectionFlag { 1 };
    CRZFixedString<32> m_host3;
    uint16_t m_port3 { 0 };
};
