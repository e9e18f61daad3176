#include "stream/records/category_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

void FillFriend(CRZFriendInfoRecord& r, Filler& f)
{
    f.All(r.m_loginId, r.m_serial, r.m_status, r.m_key, r.m_nickname, r.m_classLevel, r.m_friendDate, r.m_friendByte,
        r.m_friendText3);
}

TEST(CategoryRecords, DefaultFormsAndFullRoundTrips)
{
    // Category id, words 2 and 3, name, then the two category bytes (level 1 only).
    CheckRecord<CRZCategoryInfoRecord>(
        "01 01 69 63 0F 00 00 00 " + Z(12) + "00  00 00", [](CRZCategoryInfoRecord& r, Filler& f) {
            f.All(r.m_categoryId, r.m_ownerGameCode, r.m_ownerCharacterKey, r.m_name, r.m_flags, r.m_categoryByte2);
        });
    // Level 2: words, name, the friend count 0, then the two category bytes.
    CheckRecord<CRZCategoryFriendsRecord>(
        "01 02 69 63 13 00 00 00 " + Z(12) + "00  00 00 00 00  00 00", [](CRZCategoryFriendsRecord& r, Filler& f) {
            f.All(r.m_categoryId, r.m_name, r.m_flags, r.m_categoryByte2);
            r.m_friends.resize(2);
            FillFriend(r.m_friends[0], f);
            FillFriend(r.m_friends[1], f);
        });
    CheckRecord<CRZFriendListRecord>("01 01 6C 46 04 00 00 00  00 00 00 00", [](CRZFriendListRecord& r, Filler& f) {
        r.m_friends.resize(3);
        for (auto& friendRecord : r.m_friends)
            FillFriend(friendRecord, f);
    });
    CheckRecord<CRZNewFriendRequestRecord>(
        "01 01 66 72 21 00 00 00 " + Z(4) + "00 " + Z(20) + "00 00 " + Z(4) + "00 00",
        [](CRZNewFriendRequestRecord& r, Filler& f) {
            f.All(r.m_requestId, r.m_loginId, r.m_requestWord2, r.m_gameCode, r.m_requestWord4, r.m_requestWord5,
                r.m_requestWord6, r.m_requestText1, r.m_requestText2, r.m_requestWord7, r.m_message, r.m_requestByte);
        });
    CheckRecord<CRZFindUserRequestRecord>(
        "01 01 72 66 1A 00 00 00 " + Z(4) + "00 " + Z(20) + "00", [](CRZFindUserRequestRecord& r, Filler& f) {
            f.All(r.m_queryWord1, r.m_queryText, r.m_queryWord2, r.m_queryWord3, r.m_queryWord4, r.m_queryWord5,
                r.m_queryWord6, r.m_queryByte);
        });
    CheckRecord<CRZFindUserResultRecord>("01 01 75 66 2C 00 00 00 " + Z(8) + "00 00 00 " + Z(16) + Extra1() + Z(4),
        [](CRZFindUserResultRecord& r, Filler& f) {
            f.All(r.m_serial, r.m_resultText1, r.m_resultText2, r.m_resultText3, r.m_resultWord1, r.m_resultWord2,
                r.m_resultWord3, r.m_resultWord4, r.m_resultWord5);
        });
    CheckRecord<CRZShortUserRecord>("01 01 73 72 0A 00 00 00 " + Z(8) + "00 00",
        [](CRZShortUserRecord& r, Filler& f) { f.All(r.m_word1, r.m_word2, r.m_text1, r.m_text2); });
}

TEST(CategoryRecords, FriendListsWriteOneLevelThreeBlockPerFriend)
{
    CRZFriendListRecord list;
    list.m_friends.resize(3);
    const std::string written = WrittenHex(list);
    const std::string friendBlock = "01 03 69 75 52 00 00 00 ";
    EXPECT_EQ(written.substr(0, 3 * 12), Hex("01 01 6C 46 12 01 00 00  03 00 00 00 ") + " ");
    EXPECT_EQ(written.substr(3 * 12, 3 * 8), Hex(friendBlock) + " ");
}

TEST(CategoryRecords, ALevelOneBlockReadsIntoTheCategoryWithFriends)
{
    // Words 1, 2, 3, the name "a", then the two level-1 bytes: the list count does not fit
    // in the two bytes left, reads as 0, and the bytes become the category bytes.
    Attached in(Frame("01 01 69 63 11 00 00 00  01 00 00 00 02 00 00 00 03 00 00 00  04 61 00  05 06"));
    CRZCategoryFriendsRecord category;
    category.m_friends.resize(2);
    EXPECT_EQ(category.Deserialize(in.stream), 1);
    EXPECT_EQ(category.m_categoryId, 1u);
    EXPECT_EQ(category.m_ownerCharacterKey, 3u);
    EXPECT_EQ(std::u16string(category.m_name), u"a");
    EXPECT_TRUE(category.m_friends.empty());
    EXPECT_EQ(category.m_flags, 5);
    EXPECT_EQ(category.m_categoryByte2, 6);
    EXPECT_EQ(category.GetVersion(), 2);
}

} // namespace
