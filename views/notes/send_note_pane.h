#pragma once

// The compose window's pane ("sendnote_pane"): a new note, a sent note sent again, or a
// forwarded note. It holds the sending identity (one of the user's characters), the
// receivers as a text of "nickname@game;" entries, and the text; sending goes out in
// batches of ten receivers, and the window closes once the last batch has gone.

#include "skin/pane.h"
#include "stream/records/note_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CRZNoteEditCtrl;

class CRZSendNotePane : public CSkinPane {
public:
    static constexpr int32_t kShortLimit = 300;
    static constexpr int32_t kLongLimit = 600;
    static constexpr size_t kBatch = 10;
    static constexpr uint32_t kLengthValue = 100;
    static constexpr uint32_t kLengthMs = 1000;
    static constexpr char16_t kReceiversHint[] = u"[받는 사람]을 선택하세요";

    CRZSendNotePane();
    ~CRZSendNotePane() override;

    void OnAttach(CSkinElement* element) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // Set-up, once, right after the pane was built.
    void SetupNewNote(uint32_t gameCode, uint32_t characterKey, const std::u16string& receivers);
    void SetupResend(const CRZNoteInfo2Record& note);
    void SetupForward(const CRZNoteInfo2Record& note);

    // 1 when the note went to every receiver and the window may close. Anything else keeps
    // the window and its text and tells the user why; receivers the core refused stay as
    // the receivers, so that sending again reaches only them.
    int Send();
    void PickSender();
    void PickReceivers();
    void KillLengthTimer();

    bool IsSenderChosen() const { return m_senderChosen; }
    const CRZUserRefRecord& GetSender() const { return m_sender; }
    bool IsLongNote() const { return m_longNote; }
    CRZNoteEditCtrl* GetEdit() const { return m_edit; }

    // The nicknames of a receivers text ("name@game;" entries; the last ";" may lack).
    static std::vector<std::u16string> ParseReceivers(std::u16string_view text);

private:
    void Close();
    // A notice box over the window; once answered, the keyboard is back in the text.
    int32_t Box(const char16_t* text);
    // What the user types next goes into the note's text.
    void FocusText();
    std::u16string ReceiversText() const;
    // The receivers text for the names: "name@game;" each, in the sender's game.
    std::u16string EntriesOf(const std::vector<std::u16string>& names) const;
    void ShowLength();

    CRZNoteEditCtrl* m_edit { nullptr };
    CRZUserRefRecord m_sender;
    bool m_senderChosen { false };
    uint32_t m_lengthTimer { 0 };
    bool m_longNote { false };
};
