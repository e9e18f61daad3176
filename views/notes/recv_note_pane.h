#pragma once

// The received-note window's pane ("recvnote_pane"): one note, marked read in the core as
// soon as it is shown, with the buttons its kind of note offers (reply, forward, save,
// delete, block the sender, report, the sender's menu, and the guild's or operators'
// pages), each ending or keeping the window as the user expects.

#include "shell/frame_requests.h"
#include "skin/pane.h"
#include "stream/records/note_records.h"

#include <cstdint>
#include <string>

class CSkinImageCtrl;
class CSkinTextCtrl;

// The sender's menu of a received note.
constexpr uint32_t kNoteSenderMenu = 302;

class CRZRecvNotePane : public CSkinPane {
public:
    CRZRecvNotePane();
    ~CRZRecvNotePane() override;

    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

    // Called once, after the pane was built: shows the note and marks it read.
    void ShowNote(const CRZNoteInfo2Record& note);
    // "btn_accuse": one's own note is refused with a box; else the abuse report dialog.
    void ReportNote();
    // "btn_noteblock": asks, and on OK adds the sender to the refused senders.
    void BlockSender();

    const CRZNoteInfo2Record& GetNote() const { return m_note; }
    // The text bar the note's kind shows (null for none), as ShowNote chose it.
    const char16_t* GetShownTextBar() const { return m_textBar; }

    // The question before blocking the sender.
    static std::u16string BlockQuestion(const CRZNoteInfo2Record& note);

private:
    void Close();
    // Step 5 of ShowNote: the sender line's width.
    void FitSenderLine(CSkinTextCtrl& sender, CSkinImageCtrl* bar);

    CRZNoteInfo2Record m_note;
    const char16_t* m_textBar { nullptr };
};
