#pragma once

// The panes of the small dialogs that the extra view builds by kind: adding a friend
// (1), a friend request (2), adding and renaming a friend group (3, 4), the abuse report
// (6) and the about box (7).

#include "shell/frame_requests.h"
#include "skin/pane.h"
#include "skin/popup_menu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRZExtraView;
class CSkinEditCtrl;
class CSkinRadioGroupCtrl;

// A pane of an extra dialog: it reads the view's request and ends the dialog through it.
class CRZExtraPane : public CSkinPane {
public:
    explicit CRZExtraPane(CRZExtraView& view)
        : m_view(view)
    {
    }

    // The dialog's own handling first, then the pane's, unless the pane went meanwhile: a
    // box it showed can outlive the dialog (a close-all while the box waits).
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) final;

protected:
    virtual void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) = 0;
    const RZExtraDialogRequest& Request() const;
    // Ends the dialog (posted; the pane goes with its window).
    void End(int32_t answer) const;
    void Focus(CSkinCtrl* control);
    // A notice box owned by the dialog; false when the pane went while it was open.
    bool Tell(const char16_t* text);

    // The view outlives its pane: it destroys the pane with its window.
    CRZExtraView& m_view;
};

// Kind 1: asks a user of the game key (request words 1 and 2) to become a friend; the
// id may come preset (the record's login id), and a game with servers picks the server
// the id lives on (the user's own character's at first).
class CRZAddFriendPane : public CRZExtraPane {
public:
    // The drop-down of the server names.
    static constexpr uint32_t kServerMenuId = 304;
    // Ids the operators' games refuse to be asked for.
    static constexpr const char16_t* kOperatorWord = u"운영자";

    using CRZExtraPane::CRZExtraPane;

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;

    // OK: the request goes out and the dialog ends, unless the id is refused.
    void Submit();
    const std::u16string& GetServerText() const { return m_serverText; }

private:
    void SetServer(const std::u16string& name);
    void OpenServerList();

    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    bool m_hasServers { false };
    bool m_characterFound { false };
    std::vector<std::u16string> m_serverNames;
    std::u16string m_serverText; // "[server]" or empty
    CSkinDropDownResult m_serverChoice;
    CSkinEditCtrl* m_id { nullptr };
    CSkinEditCtrl* m_message { nullptr };
};

// Kind 2: a friend request that arrived: accept (1) or reject (2).
class CRZConfirmFriendPane : public CRZExtraPane {
public:
    using CRZExtraPane::CRZExtraPane;

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

private:
    uint32_t RequesterGame() const;
};

// Kinds 3 and 4: the name of a new friend group of the game key (request words 1 and 2),
// or the new name of a group (request t2, its category id).
class CRZGroupNamePane : public CRZExtraPane {
public:
    CRZGroupNamePane(CRZExtraView& view, bool rename)
        : CRZExtraPane(view)
        , m_rename(rename)
    {
    }

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // OK: the request goes out and the dialog ends, unless the name is blank.
    void Submit();

private:
    bool m_rename;
    CSkinEditCtrl* m_name { nullptr };
};

// Kind 6: reports a note (request t2 = 4, evidence the note) or a chat (5): the reason,
// and for "other" a typed text. The report's strings (request t4) are copied when the
// pane is made, while its caller waits.
class CRZAccusePane : public CRZExtraPane {
public:
    static constexpr uint32_t kReportNote = 4;
    static constexpr uint32_t kReportChat = 5;
    static constexpr uint32_t kReasonOther = 255;

    CRZAccusePane(CRZExtraView& view, uint32_t reportKind, const CRZAccuseRequestStrings* strings);

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    void Submit();
    // The reason of the radio chosen (1 at first).
    uint32_t GetReason() const;

private:
    void ShowOtherReason(bool show);

    uint32_t m_reportKind;
    CRZAccuseRequestStrings m_strings;
    CSkinRadioGroupCtrl* m_reasons { nullptr };
    CSkinEditCtrl* m_other { nullptr };
};

// Kind 7: the program's name and version.
class CRZAboutPane : public CRZExtraPane {
public:
    using CRZExtraPane::CRZExtraPane;

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
};

std::unique_ptr<CSkinPane> BuildAddFriendPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildConfirmFriendPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildAddGroupPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildEditGroupPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildAccusePane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildAboutPane(CRZExtraView& view);
