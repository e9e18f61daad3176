#include "protocol/friend_requests.h"
#include "protocol/tests/protocol_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace prototest;

namespace {

std::string Request(CRZFunc& func)
{
    func.SetRequest();
    return Written(func);
}

std::string Repeat(const std::string& hex, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += hex + " ";
    return out;
}

// The user key travels as bare fields: serial low half, high half, then four words.
TEST(FriendRequests, RequestFieldsInWireOrder)
{
    struct Row {
        const char* name;
        std::unique_ptr<CRZFunc> func;
        std::string payload;
    };
    Row rows[] = {
        { "confirm", std::make_unique<CRZConfirmNewFriendFunc>(7, 1, 0),
            "01 01 6F 66 0D 00 00 00 | 00 00 00 00 | 07 00 00 00 | 01 | 00 00 00 00" },
        { "confirm by default", std::make_unique<CRZConfirmNewFriendFunc>(),
            "01 01 6F 66 0D 00 00 00 | 00 00 00 00 | 00 00 00 00 | 03 | 00 00 00 00" },
        { "block", std::make_unique<CRZBlockFriendFunc>(0x11, 0x22, 1, 2, 3, 4, 0x101),
            "01 01 6F 66 1D 00 00 00 | 00 00 00 00 | 11 00 00 00 22 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
            " 04 00 00 00 | 01" },
        { "move", std::make_unique<CRZMoveFriendCategoryFunc>(0x11, 0x22, 1, 2, 3, 4, 5, 6, 0),
            "01 01 6F 66 25 00 00 00 | 00 00 00 00 | 11 00 00 00 22 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
            " 04 00 00 00 | 05 00 00 00 | 06 00 00 00 | 00" },
        { "memo by serial", std::make_unique<CRZChangeFriendMemoFunc>(0x0000000200000001ull, u"m"),
            "01 01 6F 66 0F 00 00 00 | 00 00 00 00 | 01 00 00 00 02 00 00 00 | 04 6D 00" },
        { "category name", std::make_unique<CRZChangeCategoryNameFunc>(8, nullptr, 1),
            "01 01 6F 66 0A 00 00 00 | 00 00 00 00 | 08 00 00 00 | 00 | 01" },
        { "allow type by default", std::make_unique<CRZChangeCategoryAllowTypeFunc>(),
            "01 01 6F 66 0D 00 00 00 | 00 00 00 00 | 00 00 00 00 | 01 00 00 00 | 00" },
        { "add category cuts the name to 31 characters",
            std::make_unique<CRZAddCategoryFunc>(1, 2, std::u16string(40, u'a').c_str(), 3, 4),
            "01 01 6F 66 53 00 00 00 | 00 00 00 00 | 01 00 00 00 | 02 00 00 00 | 7C " + Repeat("61 00", 31)
                + "| 03 00 00 00 | 04 00 00 00" },
        { "add category by default", std::make_unique<CRZAddCategoryFunc>(),
            "01 01 6F 66 15 00 00 00 | 00 00 00 00 | 00 00 00 00 00 00 00 00 | 00 | 00 00 00 00 01 00 00 00" },
        { "rejected-user list asks with the base word alone", std::make_unique<CRZGetRejectedUserListFunc>(),
            "01 01 6F 66 04 00 00 00 | 00 00 00 00" },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(*row.func), Hex(row.payload));
    }
}

TEST(FriendRequests, FriendListReplyOfNoCategoriesAndNoFriendsEmptiesBothLists)
{
    CRZGetFriendListFunc func(0xFFFFFFFF, 0);
    EXPECT_EQ(Request(func), Hex("01 01 6F 66 0C 00 00 00 | 00 00 00 00 | FF FF FF FF | 00 00 00 00"));
    func.m_categories.resize(2);
    func.m_friends.resize(3);
    EXPECT_EQ(ReadReply(func, "01 01 6F 66 0C 00 00 00 | 01 00 00 00 | 00 00 00 00 | 00 00 00 00"), 1);
    EXPECT_TRUE(func.m_categories.empty());
    EXPECT_TRUE(func.m_friends.empty());
    EXPECT_EQ(func.m_listWord1, 0xFFFFFFFFu);
}

TEST(FriendRequests, RemovingByReferenceAndMemoWritesTheRejectedUserRecord)
{
    const CRZUserRefRecord user(0x0000000500000004ull, u"nick", u"login");
    const std::u16string longMemo(40, u'm');
    CRZRemoveRejectedUserFunc byReference(user, longMemo.c_str());
    CRZRemoveRejectedUserFunc byRecord(CRZRejectedUserRecord(user, longMemo.c_str()));
    EXPECT_EQ(Request(byReference), Request(byRecord));
    EXPECT_EQ(std::u16string(byReference.m_record.m_memo), longMemo.substr(0, 31));
    EXPECT_EQ(byReference.m_record.m_user.GetSerial(), 0x0000000500000004ull);
}

} // namespace
