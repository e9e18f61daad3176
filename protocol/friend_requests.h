#pragma once

// Friends, the categories that hold them, and the rejected-user list. A friend is named
// by its user key, sent as bare fields.
#include "protocol/func.h"
#include "stream/records/category_records.h"
#include "stream/records/user_records.h"
#include "stream/value_types.h"

#include <cstdint>
#include <vector>

// The six values of a user key in wire order: serial low and high half, four words.
inline CRZUserKey RZMakeUserKey(
    uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4)
{
    return CRZUserKey { CRZSerial64(serialHigh, serialLow), word1, word2, word3, word4 };
}

// Both lists: the categories first, then the friends.
class CRZGetFriendListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4001;
    CRZGetFriendListFunc(uint32_t listWord1 = 0, uint32_t listWord2 = 0)
        : CRZFunc(kCode)
        , m_listWord1(listWord1)
        , m_listWord2(listWord2)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetFriendListFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_listWord1 { 0 };
    uint32_t m_listWord2 { 0 };
    std::vector<CRZCategoryFriendsRecord> m_categories;
    std::vector<CRZFriendInfoRecord> m_friends;
};

class CRZGetFriendInfoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4002;
    CRZGetFriendInfoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZGetFriendInfoFunc(
        uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4)
        : CRZFunc(kCode)
        , m_key(RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4))
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetFriendInfoFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    CRZFriendInfoRecord m_friend;
};

// Requests whose one request field is a record (copied in by the constructor).
template <class Record> class CRZRecordRequestFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override
    {
        ar.Base<CRZFunc>(*this);
        if (IsRequest())
            ar.Record(m_record);
    }

    Record m_record;

protected:
    explicit CRZRecordRequestFunc(RZFuncCode code, uint32_t requestValue = 0)
        : CRZFunc(code, requestValue)
    {
    }
    CRZRecordRequestFunc(RZFuncCode code, uint32_t requestValue, const Record& record)
        : CRZFunc(code, requestValue)
        , m_record(record)
    {
    }
};

class CRZRequestNewFriendFunc : public CRZRecordRequestFunc<CRZNewFriendRequestRecord> {
public:
    static constexpr RZFuncCode kCode = 0x4003;
    CRZRequestNewFriendFunc()
        : CRZRecordRequestFunc(kCode)
    {
    }
    explicit CRZRequestNewFriendFunc(const CRZNewFriendRequestRecord& request)
        : CRZRecordRequestFunc(kCode, 0, request)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRequestNewFriendFunc"; }
};

// The answer to a friend request: 1 accepts, 2 rejects.
class CRZConfirmNewFriendFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4004;
    CRZConfirmNewFriendFunc(uint32_t requestId = 0, uint32_t answer = 3, uint32_t word = 0)
        : CRZFunc(kCode)
        , m_requestId(requestId)
        , m_answer(answer)
        , m_word(word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZConfirmNewFriendFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_requestId { 0 }; // of the request record that arrived
    uint32_t m_answer { 3 }; // one byte on the wire
    uint32_t m_word { 0 };
};

// 1 blocks the friend, 0 lifts the block.
class CRZBlockFriendFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4005;
    CRZBlockFriendFunc()
        : CRZFunc(kCode)
    {
    }
    CRZBlockFriendFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3,
        uint32_t word4, uint32_t block)
        : CRZFunc(kCode)
        , m_key(RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4))
        , m_block(block)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZBlockFriendFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    uint32_t m_block { 0 }; // one byte on the wire
};

class CRZChangeFriendMemoFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4006;
    CRZChangeFriendMemoFunc()
        : CRZFunc(kCode)
    {
    }
    CRZChangeFriendMemoFunc(uint64_t serial, const char16_t* memo);
    const char16_t* GetClassName() const override { return u"CRZChangeFriendMemoFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint64_t m_serial { 0 };
    char16_t m_memo[32] {};
};

// Adds a friend to a category or takes it out of one.
class CRZFriendCategoryFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    uint32_t m_category { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire

protected:
    CRZFriendCategoryFunc(RZFuncCode code, const CRZUserKey& key, uint32_t category, uint32_t flag)
        : CRZFunc(code)
        , m_key(key)
        , m_category(category)
        , m_flag(flag)
    {
    }
};

class CRZAddFriendToCategoryFunc : public CRZFriendCategoryFunc {
public:
    static constexpr RZFuncCode kCode = 0x4007;
    CRZAddFriendToCategoryFunc()
        : CRZFriendCategoryFunc(kCode, {}, 0, 0)
    {
    }
    CRZAddFriendToCategoryFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3,
        uint32_t word4, uint32_t category, uint32_t flag)
        : CRZFriendCategoryFunc(kCode, RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4), category, flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAddFriendToCategoryFunc"; }
};

class CRZDeleteFriendFromCategoryFunc : public CRZFriendCategoryFunc {
public:
    static constexpr RZFuncCode kCode = 0x4008;
    CRZDeleteFriendFromCategoryFunc()
        : CRZFriendCategoryFunc(kCode, {}, 0, 0)
    {
    }
    CRZDeleteFriendFromCategoryFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2,
        uint32_t word3, uint32_t word4, uint32_t category, uint32_t flag)
        : CRZFriendCategoryFunc(kCode, RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4), category, flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZDeleteFriendFromCategoryFunc"; }
};

class CRZMoveFriendCategoryFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4009;
    CRZMoveFriendCategoryFunc()
        : CRZFunc(kCode)
    {
    }
    CRZMoveFriendCategoryFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3,
        uint32_t word4, uint32_t fromCategory, uint32_t toCategory, uint32_t flag)
        : CRZFunc(kCode)
        , m_key(RZMakeUserKey(serialLow, serialHigh, word1, word2, word3, word4))
        , m_fromCategory(fromCategory)
        , m_toCategory(toCategory)
        , m_flag(flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZMoveFriendCategoryFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    uint32_t m_fromCategory { 0 };
    uint32_t m_toCategory { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire
};

class CRZChangeFriendMemoExFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x400A;
    CRZChangeFriendMemoExFunc()
        : CRZFunc(kCode)
    {
    }
    CRZChangeFriendMemoExFunc(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2, uint32_t word3,
        uint32_t word4, const char16_t* memo);
    const char16_t* GetClassName() const override { return u"CRZChangeFriendMemoExFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZUserKey m_key;
    char16_t m_memo[32] {};
};

class CRZAddCategoryFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4101;
    CRZAddCategoryFunc()
        : CRZFunc(kCode)
    {
    }
    CRZAddCategoryFunc(uint32_t gameCode, uint32_t characterKey, const char16_t* name, uint32_t word3, uint32_t word4);
    const char16_t* GetClassName() const override { return u"CRZAddCategoryFunc"; }
    void Transfer(CRZArchive& ar) override;

    // The game key of the list the category joins.
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    char16_t m_name[32] {};
    uint32_t m_word3 { 0 };
    uint32_t m_word4 { 1 };
};

class CRZDeleteCategoryFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4102;
    CRZDeleteCategoryFunc(uint32_t category = 0, uint32_t flag = 0)
        : CRZFunc(kCode)
        , m_category(category)
        , m_flag(flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZDeleteCategoryFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_category { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire
};

class CRZChangeCategoryNameFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x4103;
    CRZChangeCategoryNameFunc()
        : CRZFunc(kCode)
    {
    }
    CRZChangeCategoryNameFunc(uint32_t category, const char16_t* name, uint32_t flag);
    const char16_t* GetClassName() const override { return u"CRZChangeCategoryNameFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_category { 0 };
    char16_t m_name[32] {};
    uint32_t m_flag { 0 }; // one byte on the wire
};

// A category, one of its words and a flag byte.
class CRZCategoryWordFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override;

    uint32_t m_category { 0 };
    uint32_t m_value { 0 };
    uint32_t m_flag { 0 }; // one byte on the wire

protected:
    CRZCategoryWordFunc(RZFuncCode code, uint32_t category, uint32_t value, uint32_t flag)
        : CRZFunc(code)
        , m_category(category)
        , m_value(value)
        , m_flag(flag)
    {
    }
};

class CRZChangeCategoryPropertyFunc : public CRZCategoryWordFunc {
public:
    static constexpr RZFuncCode kCode = 0x4104;
    CRZChangeCategoryPropertyFunc(uint32_t category = 0, uint32_t property = 0, uint32_t flag = 0)
        : CRZCategoryWordFunc(kCode, category, property, flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChangeCategoryPropertyFunc"; }
};

class CRZChangeCategoryAllowTypeFunc : public CRZCategoryWordFunc {
public:
    static constexpr RZFuncCode kCode = 0x4105;
    CRZChangeCategoryAllowTypeFunc(uint32_t category = 0, uint32_t allowType = 1, uint32_t flag = 0)
        : CRZCategoryWordFunc(kCode, category, allowType, flag)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZChangeCategoryAllowTypeFunc"; }
};

class CRZGetRejectedUserListFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0x5201;
    CRZGetRejectedUserListFunc()
        : CRZFunc(kCode)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZGetRejectedUserListFunc"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZRejectedUserRecord> m_users;
};

class CRZAppendRejectedUserFunc : public CRZRecordRequestFunc<CRZRejectedUserRecord> {
public:
    static constexpr RZFuncCode kCode = 0x5202;
    CRZAppendRejectedUserFunc()
        : CRZRecordRequestFunc(kCode)
    {
    }
    explicit CRZAppendRejectedUserFunc(const CRZRejectedUserRecord& user)
        : CRZRecordRequestFunc(kCode, 0, user)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZAppendRejectedUserFunc"; }
};

class CRZRemoveRejectedUserFunc : public CRZRecordRequestFunc<CRZRejectedUserRecord> {
public:
    static constexpr RZFuncCode kCode = 0x5203;
    CRZRemoveRejectedUserFunc()
        : CRZRecordRequestFunc(kCode)
    {
    }
    explicit CRZRemoveRejectedUserFunc(const CRZRejectedUserRecord& user)
        : CRZRecordRequestFunc(kCode, 0, user)
    {
    }
    // The memo is cut to 31 characters.
    CRZRemoveRejectedUserFunc(const CRZUserRefRecord& user, const char16_t* memo)
        : CRZRecordRequestFunc(kCode, 0, CRZRejectedUserRecord(user, memo))
    {
    }
    const char16_t* GetClassName() const override { return u"CRZRemoveRejectedUserFunc"; }
};
