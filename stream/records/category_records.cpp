#include "stream/records/category_records.h"

void CRZCategoryInfoRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_categoryId);
    ar.U32(m_ownerGameCode);
    ar.U32(m_ownerCharacterKey);
    ar.Text(m_name);
    if (GetVersion() == 1) {
        ar.U8(m_flags);
        ar.U8(m_categoryByte2);
    }
}

void CRZCategoryFriendsRecord::Transfer(CRZArchive& ar)
{
    ar.Base<CRZCategoryInfoRecord>(*this);
    ar.List(m_friends);
    ar.U8(m_flags);
    ar.U8(m_categoryByte2);
}

void CRZFriendListRecord::Transfer(CRZArchive& ar)
{
    ar.List(m_friends);
}

void CRZNewFriendRequestRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_requestId);
    ar.Text(m_loginId);
    ar.U32(m_requestWord2);
    ar.U32(m_gameCode);
    ar.U32(m_requestWord4);
    ar.U32(m_requestWord5);
    ar.U32(m_requestWord6);
    ar.Text(m_requestText1);
    ar.Text(m_requestText2);
    ar.U32(m_requestWord7);
    ar.Text(m_message);
    ar.U8(m_requestByte);
}

void CRZFindUserRequestRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_queryWord1);
    ar.Text(m_queryText);
    ar.U32(m_queryWord2);
    ar.U32(m_queryWord3);
    ar.U32(m_queryWord4);
    ar.U32(m_queryWord5);
    ar.U32(m_queryWord6);
    ar.U8(m_queryByte);
}

void CRZFindUserResultRecord::Transfer(CRZArchive& ar)
{
    ar.U64(m_serial);
    ar.Text(m_resultText1);
    ar.Text(m_resultText2);
    ar.Text(m_resultText3);
    ar.U32(m_resultWord1);
    ar.U32(m_resultWord2);
    ar.U32(m_resultWord3);
    ar.U32(m_resultWord4);
    ar.Record(m_extension);
    ar.U32(m_resultWord5);
}

void CRZShortUserRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_word1);
    ar.U32(m_word2);
    ar.Text(m_text1);
    ar.Text(m_text2);
}
