#pragma once

// One row of the note box's lists ("template_noteitem"): a check box, the date (or the
// time for a note of today), the sender (or, in the sent box, the receivers) and the
// text on one line. Unread received notes are bold until they are clicked.

#include "skin/controls/list_ctrl.h"
#include "stream/records/note_records.h"

#include <cstdint>
#include <string>

class CSkinCheckCtrl;
class CSkinTextCtrl;

class CRZNoteItemCtrl : public CSkinListItemCtrl {
public:
    static constexpr int32_t kHeight = 22;
    // The background of the row while it (or its check box) is the active control.
    static constexpr os::Argb kSelectedColor = 0xFFEFF5FC;

    CRZNoteItemCtrl();
    ~CRZNoteItemCtrl() override;

    // Copies the note and builds the row from its template, with no parent; the caller
    // adds it to a list. sentBox 1: the name column shows the receivers. 1 when built.
    int Create(const CRZNoteInfo2Record& note, int sentBox, int index);

    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // A click on an unread received note makes it read here; the note box tells the core.
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    // 1 when this note is later than the other's: a descending sort puts the newest first.
    int Compare(CSkinListItemCtrl* other) override;
    int32_t GetHeight() override { return kHeight; }

    // Ticks or unticks the check box without repainting.
    void SetChecked(SkinCheck state);
    int IsChecked() const;
    CSkinCheckCtrl* GetCheckBox() const { return m_check; }
    const CRZNoteInfo2Record& GetNote() const { return m_note; }
    int IsSentBox() const { return m_sentBox; }

    // What the date column shows for a note sent at `time` when today (UTC) is `today`.
    static std::u16string FormatDate(const RZSystemTime& time, const RZSystemTime& today);
    // The note text on one line: every line feed a blank.
    static std::u16string OneLine(const char16_t* text);

private:
    // Bold while the note is neither read nor sent.
    void ApplyTextStyle();

    int m_sentBox { 0 };
    int m_index { 0 };
    CRZNoteInfo2Record m_note;
    CSkinCheckCtrl* m_check { nullptr };
    CSkinTextCtrl* m_columns[3] {};
    int m_boldShown { -1 };
};
