#pragma once

// Rows of three list boxes, each built from a row template whose cells are "column0" to
// "column3": a friend of the settings' allow and block lists, a chosen note receiver of
// the receiver picker, and a sender whose notes the note box refuses.

#include "skin/controls/list_ctrl.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <string>
#include <string_view>

// A friend in the settings' allow or block list: "name@game" with, for a game where
// the user is a character, a bubble naming whose friend he is. A click selects only
// this row (or clears it); with Ctrl it adds or removes the row.
class CRZBlockItemCtrl : public CSkinListItemCtrl {
public:
    static constexpr const char16_t* kTemplate = u"template_blockitem";
    static constexpr int32_t kHeight = 16;
    static constexpr os::Argb kActiveColor = 0xFFF0F0F0;
    // The bubble stands this far below the cursor.
    static constexpr int32_t kBubbleDrop = 10;

    CRZBlockItemCtrl();
    ~CRZBlockItemCtrl() override;

    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    // By in-game name (ordinal), then by the friend's game code (unsigned).
    int Compare(CSkinListItemCtrl* other) override;
    int32_t GetHeight() override { return kHeight; }
    // The cells stay where the template puts them.
    void AlignColumns() override { }

    // 1 when the row was built from its template, else 0 (the caller drops the row).
    int Create(const CRZFriendInfoRecord& record);

    const CRZFriendInfoRecord& GetRecord() const { return m_record; }
    // What the bubble says; empty when the row shows none.
    std::u16string GetBubbleText() const;

private:
    CRZFriendInfoRecord m_record;
};

// A chosen receiver of a note: a check box ("column0") and the receiver text ("column1").
class CRZReceiverItemCtrl : public CSkinListItemCtrl {
public:
    static constexpr const char16_t* kTemplate = u"template_receiveritem";
    static constexpr int32_t kHeight = 17;
    static constexpr size_t kMaxText = 63;

    CRZReceiverItemCtrl();
    ~CRZReceiverItemCtrl() override;

    void OnAttach(CSkinElement* element) override;
    // By the receiver text (ordinal).
    int Compare(CSkinListItemCtrl* other) override;
    int32_t GetHeight() override { return kHeight; }

    // The text cut to 63 characters; 1 when the row was built from its template.
    int Create(std::u16string_view text);
    void SetCheck(SkinCheck state);
    int GetCheck() const;

    const std::u16string& GetText() const { return m_text; }

private:
    std::u16string m_text;
};

// A user whose notes are refused: a check box ("column0"), the nickname ("column1"), the
// game's full name ("column2") and the memo ("column3").
class CRZRejectListItem2Ctrl : public CSkinListItemCtrl {
public:
    static constexpr const char16_t* kTemplate = u"template_rejectlistitem2";
    static constexpr int32_t kHeight = 22;

    CRZRejectListItem2Ctrl();
    ~CRZRejectListItem2Ctrl() override;

    void OnAttach(CSkinElement* element) override;
    // By nickname (ordinal).
    int Compare(CSkinListItemCtrl* other) override;
    int32_t GetHeight() override { return kHeight; }

    // 1 when the row was built from its template.
    int Create(const CRZRejectedUserRecord& record);
    // Does not repaint.
    void SetChecked(SkinCheck state);
    int GetCheck() const;

    const CRZRejectedUserRecord& GetRecord() const { return m_record; }
    // The game the sender wrote from (the reference's serial low half).
    uint32_t GetGameCode() const { return m_record.m_user.m_serial.GetLow(); }

private:
    CRZRejectedUserRecord m_record;
};
