#pragma once

// The friend list's structure and the traffic around finding and adding friends.

#include "stream/records/user_records.h"
#include "stream/serializable.h"

#include <vector>

// 'ci' level 1: one friend category. The two category bytes close the body only while
// this is the most derived level.
class CRZCategoryInfoRecord : public CRZSerializable {
public:
    CRZCategoryInfoRecord()
        : CRZSerializable(RZTag('c', 'i'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_categoryId { 0 };
    // The game key of the list the category belongs to.
    uint32_t m_ownerGameCode { 0 };
    uint32_t m_ownerCharacterKey { 0 };
    char16_t m_name[32] {};
    uint8_t m_flags { 0 }; // 0x02 no delete, 0x04 no rename, 0x08 no move or copy target
    uint8_t m_categoryByte2 { 0 };
};

// 'ci' level 2: a category with its friends; the category bytes follow the list.
class CRZCategoryFriendsRecord : public CRZCategoryInfoRecord {
public:
    CRZCategoryFriendsRecord() { RaiseVersion(); }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZFriendInfoRecord> m_friends;
};

// 'Fl': a plain list of friends.
class CRZFriendListRecord : public CRZSerializable {
public:
    CRZFriendListRecord()
        : CRZSerializable(RZTag('F', 'l'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZFriendInfoRecord> m_friends;
};

// 'rf': a request to become friends. One that arrives carries in its request id the
// number that the answer sends back.
class CRZNewFriendRequestRecord : public CRZSerializable {
public:
    CRZNewFriendRequestRecord()
        : CRZSerializable(RZTag('r', 'f'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_requestId { 0 };
    char16_t m_loginId[32] {}; // the user asked
    uint32_t m_requestWord2 { 0 };
    uint32_t m_gameCode { 0 };
    uint32_t m_requestWord4 { 0 };
    uint32_t m_requestWord5 { 0 };
    uint32_t m_requestWord6 { 0 };
    char16_t m_requestText1[32] {};
    char16_t m_requestText2[32] {};
    uint32_t m_requestWord7 { 0 };
    char16_t m_message[256] {};
    uint32_t m_requestByte { 0 };
};

// 'fr': a find-user query.
class CRZFindUserRequestRecord : public CRZSerializable {
public:
    CRZFindUserRequestRecord()
        : CRZSerializable(RZTag('f', 'r'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_queryWord1 { 0 };
    char16_t m_queryText[32] {};
    uint32_t m_queryWord2 { 0 };
    uint32_t m_queryWord3 { 0 };
    uint32_t m_queryWord4 { 0 };
    uint32_t m_queryWord5 { 0 };
    uint32_t m_queryWord6 { 0 };
    uint32_t m_queryByte { 0 };
};

// 'fu': one user found.
class CRZFindUserResultRecord : public CRZSerializable {
public:
    CRZFindUserResultRecord()
        : CRZSerializable(RZTag('f', 'u'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    CRZSerial64 m_serial;
    char16_t m_resultText1[32] {};
    char16_t m_resultText2[32] {};
    char16_t m_resultText3[32] {};
    uint32_t m_resultWord1 { 0 };
    uint32_t m_resultWord2 { 0 };
    uint32_t m_resultWord3 { 0 };
    uint32_t m_resultWord4 { 0 };
    CRZExtraInfoRecord m_extension;
    uint32_t m_resultWord5 { 0 };
};

// 'rs': two words and two short texts.
class CRZShortUserRecord : public CRZSerializable {
public:
    CRZShortUserRecord()
        : CRZSerializable(RZTag('r', 's'))
    {
    }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word1 { 0 };
    uint32_t m_word2 { 0 };
    char16_t m_text1[32] {};
    char16_t m_text2[32] {};
};
