#pragma once

// The checkable copies of the friend tree and of a guild's online members that the friend
// and receiver pickers show: group headers and lines made in code (no template), each with
// the small check box "img_check2_ref". Checking a group checks its lines; unchecking a
// line clears its group's mark.

#include "skin/controls/stack_ctrl.h"
#include "stream/records/guild_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <string>

// The look of the picker trees.
constexpr os::Argb kPickTitleColor = 0xFF3B3B3B;
constexpr os::Argb kPickFriendCountColor = 0xFFCCCCCC;
constexpr os::Argb kPickGuildCountColor = 0xFFBBBBBB;
constexpr os::Argb kPickLineColor1 = 0xFFEBEBEB;
constexpr os::Argb kPickLineColor2 = 0xFFFFFFFF;
constexpr os::Argb kPickItemColor = 0xFF999999;

// A checkable group header: a title, and the number of its lines after it in the count
// colour. Groups sort by kind, then by title.
class CRZPickHeaderCtrl : public CSkinGroupCtrl {
public:
    CRZPickHeaderCtrl(uint32_t kind, os::Argb countColor);
    ~CRZPickHeaderCtrl() override;

    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    int Compare(CSkinGroupCtrl* other) override;

    // Handed over to the stack as its last group, titled and expanded. Borrowed.
    static CRZPickHeaderCtrl* AddToStack(
        CSkinStackCtrl& stack, std::unique_ptr<CRZPickHeaderCtrl> header, std::u16string title);

    uint32_t GetKind() const { return m_kind; }
    // What the count after the title reads ("(n)").
    std::u16string GetCountText() const;

private:
    uint32_t m_kind;
    os::Argb m_countColor;
};

// A friend group of a picker: kind 1 the default group, 2 one of the user's categories.
class CRZPickGroupCtrl : public CRZPickHeaderCtrl {
public:
    enum Kind : uint32_t { kDefaultGroup = 1, kCategory = 2 };

    CRZPickGroupCtrl(uint32_t kind, uint32_t categoryId);
    uint32_t GetCategoryId() const { return m_categoryId; }

private:
    uint32_t m_categoryId;
};

// A guild of the receiver picker (kind 0); its serial is -1 until set.
class CRZPickGuildGroupCtrl : public CRZPickHeaderCtrl {
public:
    CRZPickGuildGroupCtrl();
    void SetGuildSerial(uint64_t serial) { m_guildSerial = serial; }
    uint64_t GetGuildSerial() const { return m_guildSerial; }

private:
    uint64_t m_guildSerial { ~uint64_t { 0 } };
};

// A checkable line of a picker tree: a title and a second text in grey, a white line
// below.
class CRZPickLineCtrl : public CSkinGroupItemCtrl {
public:
    CRZPickLineCtrl();
    ~CRZPickLineCtrl() override;

    // Handed over to the group as its last line (no relayout: the caller sorts the group
    // after filling it). Borrowed.
    static CRZPickLineCtrl* AddToGroup(CSkinGroupCtrl& group, std::unique_ptr<CRZPickLineCtrl> line);
};

// A friend: his in-game name, then "(busy)" or "(away)" and the marks of an unconfirmed
// or blocked friend. Online friends sort first, then by title, then by second text.
class CRZPickFriendCtrl : public CRZPickLineCtrl {
public:
    explicit CRZPickFriendCtrl(const CRZFriendInfoRecord& record);

    int Compare(CSkinGroupItemCtrl* other) override;

    const CRZFriendInfoRecord& GetRecord() const { return m_record; }
    bool IsOnline() const;
    bool IsBlocked() const;

private:
    CRZFriendInfoRecord m_record;
};

// An online guild member, titled with his name; by title, then by second text.
class CRZPickGuildMemberCtrl : public CRZPickLineCtrl {
public:
    explicit CRZPickGuildMemberCtrl(const CRZGuildMemberRecord& member);

    const CRZGuildMemberRecord& GetMember() const { return m_member; }

private:
    CRZGuildMemberRecord m_member;
};

// The second text of a friend's line: "(status)" while busy or away, then "(등록 대기중)"
// and "(차단됨)" for an unconfirmed and a blocked friend.
std::u16string FriendSecondText(const CRZFriendInfoRecord& record);
