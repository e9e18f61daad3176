#pragma once

// Users: a user as the core reports it, a friend, a user's detailed information, a chat
// room member, game characters, user references and rejected users, and the two
// reserved extension blocks embedded here and in other records.
//
// The 'ui' family shares one tag and tells its levels apart by the version byte:
//   CRZUserInfoRecord (1) -> CRZRealFriendInfoRecord (2) -> CRZFriendInfoRecord (3)
//   CRZUserInfoRecord (1) -> CRZUserDetailRecord (2) -> CRZChatRoomMemberRecord (3)
//                                                    -> CRZUserDetailRecord2 (still 2)

#include "stream/serializable.h"

#include <string>
#include <vector>

// 'ai' version 1: reserved, no members. Body: byte 0, u32 0.
class CRZExtraInfoRecord : public CRZSerializable {
public:
    CRZExtraInfoRecord()
        : CRZSerializable(RZTag('a', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;
    bool operator==(const CRZExtraInfoRecord&) const = default;
};

// 'ai' version 2: reserved, no members. Body: the base's, byte 0, u16 0, u16 0, 76 x u32 0.
class CRZExtraInfo2Record : public CRZExtraInfoRecord {
public:
    CRZExtraInfo2Record() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;
};

// 'ui' level 1: a user. The 'ui' family is what the friend list holds by the thousand:
// its texts are held at their real length (text_field.h).
class CRZUserInfoRecord : public CRZSerializable {
public:
    CRZUserInfoRecord()
        : CRZSerializable(RZTag('u', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint64_t GetSerial() const { return m_serial.GetValue(); }
    bool operator==(const CRZUserInfoRecord&) const = default;

    CRZTextField<32> m_loginId;
    CRZSerial64 m_serial;
    uint32_t m_stateFlags { 0 }; // a friend's: 0x01 blocked, 0x02 unconfirmed, game-event bits
    CRZTextField<64> m_userText;
    uint32_t m_status { 0 }; // 10 online, 11 busy, 12 away, 13 and 14 offline
    uint32_t m_userWord2 { 0 };
    uint32_t m_userWord3 { 0 };
    uint16_t m_userShort { 0 };
};

// 'ui' level 2: a user with a friend date. The date and the friend byte travel here
// only while this is the most derived level.
class CRZRealFriendInfoRecord : public CRZUserInfoRecord {
public:
    CRZRealFriendInfoRecord() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;
    bool operator==(const CRZRealFriendInfoRecord&) const = default;

    CRZExtraInfoRecord m_extension;
    RZSystemTime m_friendDate; // year, month and day travel
    uint8_t m_friendByte { 0 };
};

// 'ui' level 3: one friend of the friend list.
class CRZFriendInfoRecord : public CRZRealFriendInfoRecord {
public:
    CRZFriendInfoRecord() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;
    // Every field: a field added later takes part on its own.
    bool operator==(const CRZFriendInfoRecord&) const = default;

    // The user serial and key words 3 and 4 as one sixteen-byte value.
    CRZKey16 GetKey16() const
    {
        return CRZKey16 { { m_serial.GetLow(), m_serial.GetHigh(), m_key.m_gameCode, m_key.m_characterKey } };
    }

    CRZUserKey m_key;
    CRZTextField<32> m_nickname;
    CRZTextField<256> m_gameText;
    uint32_t m_inGame { 0 };
    uint32_t m_classLevel { 0 }; // -1 when unknown
    CRZTextField<1000> m_friendText2;
    CRZTextField<32> m_friendText3;
};

// 'ui' level 2: a user's detailed information (the client's own information among them).
// Detail byte 5 and detail text 4 travel only while this is the most derived level.
class CRZUserDetailRecord : public CRZUserInfoRecord {
public:
    CRZUserDetailRecord() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;

    char16_t m_detailText1[32] {};
    char16_t m_name[32] {};
    // Six 2-bit selections of what others may see: bits 14-15 name, 18-19 age,
    // 20-21 birthday, 22-23 school, 24-25 area, 26-27 telephone.
    uint32_t m_disclosureFlags { 0 };
    uint32_t m_gender { 0 }; // 1 or 2
    uint32_t m_age { 0 };
    uint32_t m_detailWord2 { 0 };
    char16_t m_detailText2[32] {};
    uint32_t m_detailWord3 { 0 };
    char16_t m_detailText3[128] {};
    RZSystemTime m_detailDate; // year, month and day travel
    CRZExtraInfo2Record m_extension;
    uint32_t m_detailByte1 { 0 };
    uint32_t m_detailByte2 { 0 };
    uint32_t m_detailByte3 { 0 };
    uint32_t m_detailByte4 { 0 };
    uint8_t m_detailByte5 { 0 };
    char16_t m_detailText4[32] {};
};

// The same record under a class of its own: same version (2), same body.
class CRZUserDetailRecord2 : public CRZUserDetailRecord {
public:
    CRZUserDetailRecord2() = default;
};

// 'ui' level 3: one member of a chat room. Never carries detail byte 5 or detail text 4.
class CRZChatRoomMemberRecord : public CRZUserDetailRecord {
public:
    CRZChatRoomMemberRecord() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;

    char16_t m_memberText1[32] {};
    uint32_t m_memberWord1 { 0 };
    uint32_t m_memberWord2 { 0 };
    uint32_t m_memberWord3 { 0 };
    char16_t m_memberText2[64] {};
    uint32_t m_memberWord4 { 0 };
    uint32_t m_memberWord5 { 0 };
};

// 'fv': a friend's game character.
class CRZVirtualFriendInfoRecord : public CRZSerializable {
public:
    CRZVirtualFriendInfoRecord()
        : CRZSerializable(RZTag('f', 'v'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    char16_t m_characterName[32] {};
    char16_t m_characterText1[256] {};
    uint32_t m_characterWord1 { 0 };
    uint32_t m_characterWord2 { 0 };
    uint32_t m_characterWord3 { 0 };
    char16_t m_characterText2[1000] {};
    char16_t m_characterText3[32] {};
};

// 'uv': one of the user's own game characters, identified by its game key.
class CRZVirtualUserRecord : public CRZSerializable {
public:
    CRZVirtualUserRecord()
        : CRZSerializable(RZTag('u', 'v'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    char16_t m_characterName[32] {};
    char16_t m_characterText1[256] {};
    uint32_t m_characterByte1 { 0 };
    uint32_t m_characterByte2 { 0 };
    uint32_t m_characterByte3 { 0 };
    uint32_t m_serverCode { 0 }; // the game server the character lives on
    char16_t m_characterText2[1000] {};
};

// 'cr': a reference to a user.
class CRZUserRefRecord : public CRZSerializable {
public:
    CRZUserRefRecord()
        : CRZSerializable(RZTag('c', 'r'))
    {
    }
    // Texts are cut to 31 characters; null gives an empty text.
    CRZUserRefRecord(uint64_t serial, const char16_t* nickname, const char16_t* loginId);
    CRZUserRefRecord(uint32_t serialLow, const char16_t* nickname, const char16_t* loginId, uint32_t serialHigh);
    void Transfer(CRZArchive& ar) override;

    uint64_t GetSerial() const { return m_serial.GetValue(); }
    const char16_t* GetNickname() const { return m_nickname; }

    char16_t m_loginId[32] {};
    CRZSerial64 m_serial; // on the wire: low word, high word
    char16_t m_nickname[32] {};
};

// 'ru': a rejected (blocked) user with a memo.
class CRZRejectedUserRecord : public CRZSerializable {
public:
    CRZRejectedUserRecord()
        : CRZSerializable(RZTag('r', 'u'))
    {
    }
    // Copies the reference (its header included) and the memo cut to 31 characters.
    CRZRejectedUserRecord(const CRZUserRefRecord& user, const char16_t* memo);
    void Transfer(CRZArchive& ar) override;

    CRZUserRefRecord m_user;
    char16_t m_memo[32] {};
};

// Tokens of `text` between delimiter characters, with every space, tab, LF and CR
// removed from each token wherever it stands; empty tokens are dropped.
std::vector<std::u16string> SplitWideString(const char16_t* text, const char16_t* delimiters);

// Empties `refs` and appends one reference per ';'-separated name of `text`: empty login
// id, serial low half `word`, high half 0, nickname the name cut to 31 characters.
// 1 when at least one reference was appended.
int ParseUserRefList(const char16_t* text, std::vector<CRZUserRefRecord>& refs, uint32_t word);
