// Friends, their categories and the rejected users of the note box.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/friend_requests.h"
#include "stream/wide_text.h"

#include <utility>

using rzclient::Call;

int CRZClient::GetFriendList(
    bool full, std::vector<CRZCategoryFriendsRecord>& categories, std::vector<CRZFriendInfoRecord>& friends)
{
    return GetFriendListByKey(full ? 0 : 0xFFFFFFFFu, 0, categories, friends);
}

int CRZClient::GetFriendListByKey(uint32_t word1, uint32_t word2, std::vector<CRZCategoryFriendsRecord>& categories,
    std::vector<CRZFriendInfoRecord>& friends)
{
    CRZGetFriendListFunc request(word1, word2);
    if (!Call(request))
        return 0;
    categories = std::move(request.m_categories);
    friends = std::move(request.m_friends);
    return 1;
}

int CRZClient::GetFriendInfo(const CRZUserKey& user, CRZFriendInfoRecord& info)
{
    CRZGetFriendInfoFunc request;
    request.m_key = user;
    if (!Call(request))
        return 0;
    info = request.m_friend;
    return 1;
}

uint32_t CRZClient::RequestNewFriend(const char16_t* id, const char16_t* message, uint32_t /*unused*/, uint32_t word4,
    uint32_t word5, uint32_t word6, uint32_t word7)
{
    CRZNewFriendRequestRecord record;
    RZCopyWide(record.m_loginId, id);
    RZCopyWide(record.m_message, message);
    record.m_requestWord2 = word4;
    record.m_gameCode = word5;
    record.m_requestWord4 = word6;
    record.m_requestWord5 = word7;
    record.m_requestWord6 = word4;
    CRZRequestNewFriendFunc request(record);
    return Call(request);
}

uint32_t CRZClient::ConfirmNewFriend(uint32_t requestId, uint32_t answer)
{
    CRZConfirmNewFriendFunc request(requestId, answer, 0);
    return Call(request);
}

uint32_t CRZClient::BlockFriend(const CRZUserKey& user, uint32_t block)
{
    CRZBlockFriendFunc request;
    request.m_key = user;
    request.m_block = block;
    return Call(request);
}

uint32_t CRZClient::AddFriendToCategory(const CRZUserKey& user, uint32_t category, uint32_t flag)
{
    CRZAddFriendToCategoryFunc request;
    request.m_key = user;
    request.m_category = category;
    request.m_flag = flag;
    return Call(request);
}

uint32_t CRZClient::DeleteFriendFromCategory(const CRZUserKey& user, uint32_t category, uint32_t flag)
{
    CRZDeleteFriendFromCategoryFunc request;
    request.m_key = user;
    request.m_category = category;
    request.m_flag = flag;
    return Call(request);
}

uint32_t CRZClient::MoveFriendCategory(const CRZUserKey& user, uint32_t from, uint32_t to, uint32_t flag)
{
    CRZMoveFriendCategoryFunc request;
    request.m_key = user;
    request.m_fromCategory = from;
    request.m_toCategory = to;
    request.m_flag = flag;
    return Call(request);
}

uint32_t CRZClient::ChangeFriendMemoEx(const CRZUserKey& user, const char16_t* memo)
{
    CRZChangeFriendMemoExFunc request;
    request.m_key = user;
    RZCopyWide(request.m_memo, memo);
    return Call(request);
}

uint32_t CRZClient::AddCategory(
    uint32_t gameCode, uint32_t characterKey, const char16_t* name, uint32_t word3, uint32_t word4)
{
    CRZAddCategoryFunc request(gameCode, characterKey, name, word3, word4);
    return Call(request);
}

uint32_t CRZClient::DeleteCategory(uint32_t category, uint32_t flag)
{
    CRZDeleteCategoryFunc request(category, flag);
    return Call(request);
}

uint32_t CRZClient::ChangeCategoryName(uint32_t category, const char16_t* name, uint32_t flag)
{
    CRZChangeCategoryNameFunc request(category, name, flag);
    return Call(request);
}

uint32_t CRZClient::ChangeCategoryProperty(uint32_t category, uint32_t property, uint32_t flag)
{
    CRZChangeCategoryPropertyFunc request(category, property, flag);
    return Call(request);
}

uint32_t CRZClient::ChangeCategoryAllowType(uint32_t category, uint32_t allowType, uint32_t flag)
{
    CRZChangeCategoryAllowTypeFunc request(category, allowType, flag);
    return Call(request);
}

int CRZClient::GetRejectedUserList(std::vector<CRZRejectedUserRecord>& users)
{
    CRZGetRejectedUserListFunc request;
    if (!Call(request))
        return 0;
    users = request.m_users;
    return 1;
}

uint32_t CRZClient::AppendRejectedUser(const CRZRejectedUserRecord& user)
{
    CRZAppendRejectedUserFunc request(user);
    return Call(request);
}

uint32_t CRZClient::RemoveRejectedUser(const CRZRejectedUserRecord& user)
{
    CRZRemoveRejectedUserFunc request(user);
    return Call(request);
}
