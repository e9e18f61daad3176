#pragma once

// The note box ("NoteBoxFrame UI", "notebox_pane"): the received, sent and saved notes and
// the refused senders, one page per box behind four tabs. The notes live in the core:
// every fill asks it again, and every change (read, save, delete, refuse, accept again)
// is a request to it. A note is read once it has been selected (a poll every half
// second looks at which row the user clicked). The pane is the note box thread's alone:
// the view hands it every call from elsewhere, so its state needs no lock.

#include "protocol/game_catalogue.h"
#include "shell/frame_views.h"
#include "skin/pane.h"
#include "skin/view.h"
#include "stream/records/note_records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CSkinButtonCtrl;
class CSkinListCtrl;
class CRZNoteItemCtrl;

// The game menu of the refused senders' form.
constexpr uint32_t kNoteBoxGameMenu = 303;

class CRZNoteBoxPane : public CSkinPane {
public:
    enum Box : int { kReceived = 0, kSent = 1, kSaved = 2, kRefused = 3, kBoxCount = 4 };
    static constexpr uint32_t kPollValue = 100;
    static constexpr uint32_t kPollMs = 500;

    CRZNoteBoxPane();
    ~CRZNoteBoxPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

    void SelectBox(int box);
    void FillNoteList();
    void FillRejectList();
    // The counts and captions of the current box.
    void ShowBox();
    // The selected note of the current box, or the empty labels.
    void ShowNote();
    // The game the refused senders' form asks for.
    void SetFilter(uint32_t gameCode);
    void SaveSelected();
    void DeleteSelected();
    void AddRejectedUser();
    void RemoveRejectedUsers();
    void SelectAll(SkinCheck state);
    void ClearSelectAll();
    void ReportNote();
    void KillPollTimer();

    int GetBox() const { return m_box; }
    int GetSelectedRow() const { return m_selected[static_cast<size_t>(m_box)]; }
    const CRZNoteInfo2Record& GetShownNote() const { return m_shown; }
    uint32_t GetFilterGame() const { return m_filterGame; }
    // The grey hint of the id field for a game.
    static const char16_t* IdHint(uint32_t gameCode);
    // A control of the pane or of either page.
    CSkinCtrl* Control(std::u16string_view name) const;
    template <class T> T* Control(std::u16string_view name) const { return dynamic_cast<T*>(Control(name)); }

private:
    CSkinListCtrl* NoteList() const;
    CSkinListCtrl* RejectList() const;
    CRZNoteItemCtrl* NoteItem(size_t index) const;
    void Poll();
    // Places the shown note buttons from the page's right edge, right to left.
    void PlaceNoteButtons(std::span<const char16_t* const> buttons, bool shown);
    void SetShown(std::u16string_view name, bool shown);
    void SetText(std::u16string_view name, const std::u16string& text);
    // After a save or delete: nothing selected, the labels emptied, the list filled again.
    void AfterChange();

    CSkinCtrl* m_notePage { nullptr };
    CSkinCtrl* m_configPage { nullptr };
    std::array<CSkinCtrl*, kBoxCount> m_tabs {};
    std::array<CSkinCtrl*, kBoxCount> m_currentTabs {};
    std::array<CSkinCtrl*, kBoxCount> m_blueDots {};
    std::array<CSkinCtrl*, kBoxCount> m_grayDots {};
    int m_box { kReceived };
    CRZNoteInfo2Record m_shown;
    std::array<int, kBoxCount> m_selected { -1, -1, -1, -1 };
    uint32_t m_filterGame { kRZHomePortalGameCode };
    uint32_t m_pollTimer { 0 };
    std::array<int32_t, kBoxCount> m_scroll {};
};

class CRZNoteBoxView final : public CRZSkinFrameView<IRZNoteBoxView, CSkinView> {
public:
    CRZNoteBoxView();
    ~CRZNoteBoxView() override;

    // From any thread: the work is done on the note box's own thread.
    void RefreshNoteList() override;
    void RefreshRejectList() override;
    void SetFilter(uint32_t gameCode) override;
    // Escape and Alt+F4 close the window.
    bool PreTranslateMessage(os::Message& message) override;

    CRZNoteBoxPane* GetPane() const { return m_pane.Get(); }

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    // Every size change cuts the frame to its card again.
    os::LResult OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    template <class Work> void OnOwnThread(Work work);
    void UpdateWindowRegion();

    // The host owns the pane.
    SkinWeakPtr<CRZNoteBoxPane> m_pane;
};
