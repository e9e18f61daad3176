#include "protocol/friend_requests.h"

#include "protocol/families.h"

void CRZGetFriendListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_listWord1);
        ar.U32(m_listWord2);
    } else {
        ar.List(m_categories);
        ar.List(m_friends);
    }
}

void CRZGetFriendInfoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest())
        ar.UserKey(m_key);
    else
        ar.Record(m_friend);
}

void CRZConfirmNewFriendFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_requestId);
        ar.U8(m_answer);
        ar.U32(m_word);
    }
}

void CRZBlockFriendFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.UserKey(m_key);
        ar.U8(m_block);
    }
}

CRZChangeFriendMemoFunc::CRZChangeFriendMemoFunc(uint64_t serial, const char16_t* memo)
    : CRZFunc(kCode)
    , m_serial(serial)
{
    RZCopyWide(m_memo, memo);
}

void CRZChangeFriendMemoFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U64(m_serial);
        ar.Text(m_memo);
    }
}

void CRZFriendCategoryFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.UserKey(m_key);
        ar.U32(m_category);
        ar.U8(m_flag);
    }
}

void CRZMoveFriendCategoryFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.UserKey(m_key);
        ar.U32(m_fromCategory);
        ar.U32(m_toCategory);
        ar.U8(m_flag);
    }
}

CRZChangeFriendMemoExFunc::CRZChangeFriendMemoExFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1,
    uint32_t word2, uint32_t word3, uint32_t word4, const char16_t* memo)
    : CRZFunc(kCode)
    , m_key(RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4))
{
    RZCopyWide(m_memo, memo);
}

void CRZChangeFriendMemoExFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.UserKey(m_key);
        ar.Text(m_memo);
    }
}

CRZAddCategoryFunc::CRZAddCategoryFunc(
    uint32_t gameCode, uint32_t characterKey, const char16_t* name, uint32_t word3, uint32_t word4)
    : CRZFunc(kCode)
    , m_gameCode(gameCode)
    , m_characterKey(characterKey)
    , m_word3(word3)
    , m_word4(word4)
{
    RZCopyWide(m_name, name);
}

void CRZAddCategoryFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_gameCode);
        ar.U32(m_characterKey);
        ar.Text(m_name);
        ar.U32(m_word3);
        ar.U32(m_word4);
    }
}

void CRZDeleteCategoryFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_category);
        ar.U8(m_flag);
    }
}

CRZChangeCategoryNameFunc::CRZChangeCategoryNameFunc(uint32_t category, const char16_t* name, uint32_t flag)
    : CRZFunc(kCode)
    , m_category(category)
    , m_flag(flag)
{
    RZCopyWide(m_name, name);
}

void CRZChangeCategoryNameFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_category);
        ar.Text(m_name);
        ar.U8(m_flag);
    }
}

void CRZCategoryWordFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsRequest()) {
        ar.U32(m_category);
        ar.U32(m_value);
        ar.U8(m_flag);
    }
}

void CRZGetRejectedUserListFunc::Transfer(CRZArchive& ar)
{
    ar.Base<CRZFunc>(*this);
    if (IsReply())
        ar.List(m_users);
}

std::unique_ptr<CRZFunc> CreateFriendFunc(RZFuncCode code)
{
    return RZCreateOf<CRZFunc, CRZGetFriendListFunc, CRZGetFriendInfoFunc, CRZRequestNewFriendFunc,
        CRZConfirmNewFriendFunc, CRZBlockFriendFunc, CRZChangeFriendMemoFunc, CRZAddFriendToCategoryFunc,
        CRZDeleteFriendFromCategoryFunc, CRZMoveFriendCategoryFunc, CRZChangeFriendMemoExFunc, CRZAddCategoryFunc,
        CRZDeleteCategoryFunc, CRZChangeCategoryNameFunc, CRZChangeCategoryPropertyFunc, CRZChangeCategoryAllowTypeFunc,
        CRZGetRejectedUserListFunc, CRZAppendRejectedUserFunc, CRZRemoveRejectedUserFunc>(code);
}
