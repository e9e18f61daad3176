#pragma once

// The four picker dialogs other windows open as extra dialogs: the friend picker (kind 5,
// "selectfriend_pane"), the note-receiver picker (kind 10, "selectreceiver_pane"), the
// own-character picker (kind 9, "selectmycharacter_pane") and the server picker (kind 11,
// the game's own template). Each pane ends its dialog by posting WM_CLOSE to its frame
// with the answer in wParam: 1 confirmed, -1 closed or cancelled (the character picker
// closes with 0, the server picker answers with the chosen edition).

#include "skin/pane.h"
#include "skin/popup_menu.h"
#include "stream/records/game_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSkinButtonCtrl;
class CSkinCheckCtrl;
class CSkinEditCtrl;
class CSkinListCtrl;
class CSkinScrollCtrl;
class CSkinStackCtrl;
class CSkinTextCtrl;
class CRZExtraView;

// What the pickers answer with.
constexpr os::WParam kPickerConfirmed = 1;
constexpr os::WParam kPickerCancelled = static_cast<os::WParam>(-1);

// The widest a server name shows, and the most receivers a note takes.
constexpr int32_t kServerNameMaxWidth = 116;
constexpr size_t kMaxReceivers = 10;

// Which friends of a game key a picker's friend tree shows.
struct RZPickFriendFilter {
    bool onlineOnly { false };
    // The friend picker: no blocked friend in the default group (and, online-only, none
    // anywhere). The receiver picker shows blocked friends too.
    bool dropBlocked { true };
    // Friends not offered at all, by serial: the members of the chat they would join.
    std::vector<uint64_t> leaveOut;
};

// Fills the stack with a checkable copy of the friend list of the game key: "기본 친구"
// (kind 1) for the friends outside categories, one group per category of the key; each
// group sorted, then the stack.
void FillPickFriendTree(CSkinStackCtrl& stack, uint32_t gameCode, uint32_t characterKey, RZPickFriendFilter filter);

// The friend picker (kind 5): the user checks friends of one game key.
class CRZSelectFriendPane : public CSkinPane {
public:
    static constexpr const char16_t* kTemplate = u"selectfriend_pane";

    CRZSelectFriendPane();
    ~CRZSelectFriendPane() override;

    // With Prepare called before, runs Setup once the template is built.
    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

    // Before the template is built: what Setup is to be run with after it.
    void Prepare(uint32_t gameCode, uint32_t characterKey, bool onlineOnly, std::vector<CRZFriendInfoRecord>* result);
    // Before Setup: the friends, by serial, that the picker does not offer.
    void SetLeaveOut(std::vector<uint64_t> serials) { m_leaveOut = std::move(serials); }

    // `result` (the dialog's request, alive while the dialog runs) receives the checked
    // friends on OK.
    void Setup(uint32_t gameCode, uint32_t characterKey, bool onlineOnly, std::vector<CRZFriendInfoRecord>* result);

    CSkinStackCtrl* GetStack() const;

private:
    void Confirm();

    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    bool m_onlineOnly { false };
    bool m_prepared { false };
    std::vector<uint64_t> m_leaveOut;
    std::vector<CRZFriendInfoRecord>* m_result { nullptr };
};

// The note-receiver picker (kind 10): receivers typed in or checked among the friends or
// the online members of the user's guilds, at most ten.
class CRZSelectReceiverPane : public CSkinPane {
public:
    static constexpr const char16_t* kTemplate = u"selectreceiver_pane";
    static constexpr uint32_t kGuildRetryTimer = 100;
    static constexpr uint32_t kGuildRetryMs = 1000;
    static constexpr uint32_t kGuildGiveUpMs = 9999;
    static constexpr uint32_t kServerPollTimer = 200;
    static constexpr uint32_t kServerPollMs = 100;
    static constexpr uint32_t kServerMenu = 304;
    // An edit without a length limit takes this many characters.
    static constexpr int32_t kDefaultNameLimit = 30;

    CRZSelectReceiverPane();
    ~CRZSelectReceiverPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

    // Before the template is built.
    void SetGameKey(uint32_t gameCode, uint32_t characterKey);
    void SetServerName(std::u16string name) { m_serverName = std::move(name); }
    // Before the template is built: Setup runs with these once it is.
    void Prepare(bool onlineOnly, std::vector<std::u16string>* list);
    // After: fills both tabs and lists the caller's texts (the first ten); OK replaces
    // `list` with the receivers listed then, a cancel leaves it as it was.
    void Setup(bool onlineOnly, std::vector<std::u16string>* list);

    // What the user does, as the buttons and the edit do it.
    void AddFromInput();
    void AddChecked();
    void ShowFriendTab();
    void ShowGuildTab();
    void DeleteChecked();
    void DeleteAll();
    void OpenServerMenu();

    std::vector<std::u16string> GetReceivers() const;
    bool IsFriendTabActive() const { return m_friendTab; }
    CSkinStackCtrl* GetFriendStack() const;
    CSkinStackCtrl* GetGuildStack() const;
    CSkinTextCtrl* GetHelpText() const;
    CSkinListCtrl* GetSelectedList() const { return m_selected; }
    bool IsGuildRetryRunning() const { return m_retryTimer != 0; }

private:
    void FillFriendTab(bool onlineOnly);
    void FillGuildTab();
    void ShowTab(bool friends);
    void StopRetry();
    void ShowHelp(const char16_t* text);
    void ShowServerName(const std::u16string& name);
    // Adds the receiver unless it is listed; false when it was.
    bool AddReceiver(const std::u16string& text);
    bool IsListed(const std::u16string& text) const;
    void SortSelected();
    void Notice(const char16_t* text);

    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    std::u16string m_serverName;
    bool m_friendTab { true };
    bool m_prepared { false };
    bool m_preparedOnlineOnly { false };
    std::vector<std::u16string>* m_list { nullptr };
    uint32_t m_retryTimer { 0 };
    uint64_t m_retryStart { 0 };
    uint32_t m_pollTimer { 0 };
    CSkinDropDownResult m_dropDown;
    std::vector<std::u16string> m_serverNames;
    CSkinListCtrl* m_selected { nullptr };
    CSkinEditCtrl* m_nickname { nullptr };
    CSkinTextCtrl* m_serverText { nullptr };
};

// The own-character picker (kind 9): one game, then one of the user's characters there.
class CRZSelectMyCharacterPane : public CSkinPane {
public:
    static constexpr const char16_t* kTemplate = u"selectmycharacter_pane";
    static constexpr uint32_t kGameMenu = 300;
    static constexpr uint32_t kCharacterMenu = 301;
    static constexpr uint32_t kGamePollTimer = 100;
    static constexpr uint32_t kCharacterPollTimer = 101;
    static constexpr uint32_t kPollMs = 100;

    CRZSelectMyCharacterPane();
    ~CRZSelectMyCharacterPane() override;

    void OnDestroy() override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The request's record (alive while the dialog runs), filled as the user chooses.
    void SetResultRecord(CRZUserRefRecord* record) { m_result = record; }
    const CRZUserRefRecord* GetResultRecord() const { return m_result; }

    // What the user does, as the controls do it.
    void OpenGameMenu();
    void OpenCharacterMenu();
    void ChooseGame(size_t index);
    void ChooseCharacter(size_t index);
    void Confirm();

    uint32_t GetGameCode() const { return m_gameCode; }
    const std::vector<CRZGameCodeRecord>& GetGames() const { return m_games; }
    const std::vector<CRZVirtualUserRecord>& GetCharacters() const { return m_characters; }

private:
    void StartPoll(uint32_t userValue);
    void StopPoll();
    void TakeCharacter(const CRZVirtualUserRecord& character);
    void ClearResult();
    void Notice(const char16_t* text);

    uint32_t m_gameCode { 0 };
    uint32_t m_pollTimer { 0 };
    uint32_t m_pollValue { 0 };
    CSkinDropDownResult m_dropDown;
    CRZUserRefRecord* m_result { nullptr };
    std::vector<CRZGameCodeRecord> m_games;
    std::vector<CRZVirtualUserRecord> m_characters;
};

// The server picker (kind 11): for the one game that asks for an edition before it starts,
// its two edition buttons answer 2 (the first edition) and 1 (the second), and hand back
// the edition's server: the game's first and second server.
class CRZSelectServerPane : public CSkinPane {
public:
    static constexpr const char16_t* kEditionTemplate = u"selectserver_legend_pane";

    CRZSelectServerPane();
    ~CRZSelectServerPane() override;

    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void SetGameCode(uint32_t gameCode) { m_gameCode = gameCode; }
    // Where the chosen server's code goes (the request's; may be null).
    void SetResultServer(int32_t* server) { m_server = server; }

    // The game's server template; null for a game without one.
    static const char16_t* TemplateOf(uint32_t gameCode);

private:
    // Closes with the answer after handing back the game's server at that place.
    void ChooseEdition(size_t serverIndex, int32_t answer);

    uint32_t m_gameCode { 0 };
    int32_t* m_server { nullptr };
};

// The extra view's builders of the picker kinds (5, 10, 9 and 11): each pane set up from
// the view's request, and answering into it. The server picker's template is the game's;
// a game without one gets no pane.
std::unique_ptr<CSkinPane> BuildSelectFriendPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildSelectReceiverPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildSelectMyCharacterPane(CRZExtraView& view);
std::unique_ptr<CSkinPane> BuildSelectServerPane(CRZExtraView& view);
