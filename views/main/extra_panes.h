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

// A pane of an extra dialog: made with what it needs of the view's request, it ends the
// dialog through the view.
class CRZExtraPane : public CSkinPane {
public:
    explicit CRZExtraPane(CRZExtraView& view)
        : m_view(view)
    {
    }

    // What is typed belongs in the dialog's fields: a press on a label, a button or the
    // frame leaves the keyboard with the field that has it.
    void OnAttach(CSkinElement* element) override;
    // The dialog's own handling first, then the pane's, unless the pane went meanwhile: a
    // box it showed can outlive the dialog (a close-all while the box waits).
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) final;

protected:
    virtual void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) = 0;
    // Ends the dialog (posted; the pane goes with its window).
    void End(int32_t answer) const;
    void Focus(CSkinCtrl* control);
    // A notice box owned by the dialog; false when the pane went while it was open.
    bool Tell(const char16_t* text);

    // The view outlives its pane: it destroys the pane with its window.
    CRZExtraView& m_view;
};

// Kind 1: asks a user of the request's game key to become a friend; the id may come
// preset, and a game with servers picks the server the id lives on (the user's own
// character's at first).
class CRZAddFriendPane : public CRZExtraPane {
public:
    // The drop-down of the server names.
    static constexpr uint32_t kServerMenuId = 304;
    // Ids the operators' games refuse to be asked for.
    static constexpr const char16_t* kOperatorWord = u"운영자";

    CRZAddFriendPane(CRZExtraView& view, const RZAddFriendRequest& request);

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;

    // OK: the request goes out and the dialog ends, unless the id is refused here or by
    // the core (who tells why): then the dialog stays with what was typed.
    void Submit();
    const std::u16string& GetServerText() const { return m_serverText; }

private:
    void SetServer(const std::u16string& name);
    void OpenServerList();

    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    std::u16string m_presetId;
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
    CRZConfirmFriendPane(CRZExtraView& view, const CRZNewFriendRequestRecord& record)
        : CRZExtraPane(view)
        , m_record(record)
    {
    }

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

private:
    uint32_t RequesterGame() const;

    CRZNewFriendRequestRecord m_record;
};

// Kinds 3 and 4: the name of a new friend group of a game key, or the new name of a
// group.
class CRZGroupNamePane : public CRZExtraPane {
public:
    CRZGroupNamePane(CRZExtraView& view, const RZAddGroupRequest& request)
        : CRZExtraPane(view)
        , m_gameCode(request.gameCode)
        , m_characterKey(request.characterKey)
    {
    }
    CRZGroupNamePane(CRZExtraView& view, const RZRenameGroupRequest& request)
        : CRZExtraPane(view)
        , m_rename(true)
        , m_categoryId(request.categoryId)
    {
    }

    void OnAttach(CSkinElement* element) override;
    void OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // OK: the request goes out and the dialog ends, unless the name is blank.
    void Submit();

private:
    bool m_rename { false };
    uint32_t m_gameCode { 0 }; // a new group's
    uint32_t m_characterKey { 0 };
    uint32_t m_categoryId { 0 }; // the renamed group's
    CSkinEditCtrl* m_name { nullptr };
};

// Kind 6: reports a note (the evidence is the note) or a chat: the reason, and for
// "other" a typed text.
class CRZAccusePane : public CRZExtraPane {
public:
    static constexpr uint32_t kReasonOther = 255;

    CRZAccusePane(CRZExtraView& view, const RZAbuseReportRequest& request);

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
