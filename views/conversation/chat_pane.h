#pragma once

// The content of a one-to-one or small-group chat window ("chat_pane"). It owns the
// window's chat session: it shows who the chat is with and how its connection stands,
// sends what the user writes and the typing notices, and records every message received
// in the transcript. Sending adds nothing to the history: the core delivers every
// message, the user's own included, back to the window as an event, and the view shows
// it then. Everything runs on the chat window's thread.

#include "client/session.h"
#include "os/base/clock.h"
#include "os/ui/message_queue.h"
#include "shell/local_settings.h"
#include "skin/pane.h"
#include "stream/records/session_records.h"
#include "views/conversation/chat_transcript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRZChatEditCtrl;
class CRZChatWebBrowserCtrl;
class CRZEmoticonHolderWnd;
class CSkinButtonCtrl;
class CSkinMemberPanelCtrl;
class CSkinTextCtrl;

// A member of the chat as the pane keeps him: the session's member record and a state
// word whose bit kTyping marks a member who is typing. Kept in memory only.
struct CRZChatMemberRecord {
    static constexpr uint32_t kTyping = 0x8000;

    CRZSessionMemberRecord member;
    uint32_t state { 0 };
};

class CRZChatPane : public CSkinPane {
public:
    // The session's status word (the connection's state).
    enum RZChatStatus : uint32_t {
        kStatusConnecting = 0, // 0 and 1
        kStatusWaiting = 2,
        kStatusConnected = 3, // 3 to 5
        kStatusNoPartner = 6,
        kStatusUnchanged = 7,
    };
    // The pane's timers, by their user values.
    static constexpr uint32_t kTimerTick = 100;
    static constexpr uint32_t kTimerTickMs = 1000;
    static constexpr uint32_t kTimerReport = 200;
    static constexpr uint32_t kTimerReportMs = 5000;
    // After this long without a key an open typing notice is ended.
    static constexpr uint32_t kIdleAfterMs = 5000;
    // The last chat time shows once the last message is this old.
    static constexpr uint32_t kLastTimeAfterMs = 10000;
    // The history's top edge with the partner's line, and with the member list too.
    static constexpr int32_t kHistoryTopPair = 75;
    static constexpr int32_t kHistoryTopGroup = 115;
    // What a sent message keeps.
    static constexpr size_t kMaxSenderUnits = 63;
    static constexpr size_t kMaxTextUnits = 1023;
    static constexpr size_t kMaxFontTagUnits = 255;

    CRZChatPane();
    ~CRZChatPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnWindowSized() override;

    // The chat's session: registers the view window for its events and shows its state.
    void SetSerialKey(uint32_t serialKey, os::WindowId eventWindow);
    uint32_t GetSessionKey() const { return m_session.GetSerialKey(); }
    // Reads the session's state and members again and shows them (every session event).
    void CheckAndRefreshChatStatus();

    // Sends the input's text (empty included) and clears the input.
    void OnSendChatMessage();
    // The typing notice: 1 typing, 0 idle; only in a chat with a partner.
    void SendNoticeMessage(int typing);
    // A key-down of the chat window: 1 when the pane took it.
    int PreTranslateMessage(const os::Message& message);
    // A message the core delivered (after the view added its row).
    void OnChatMessage(const CRZChatMessageRecord& message);
    void UpdateTypingState(std::u16string_view header);
    void RefreshTypingText();
    void ShowLastChatTime();

    // The chat font and colour (COLORREF, 0x00BBGGRR) as the font dialog gives them:
    // kept for this window and as the user's choice for every chat.
    void SetChatFont(const RZLogFontW& font, uint32_t colour);
    // The input's font and colour and the font tag, from the chat font.
    void ApplyChatFont();
    std::u16string BuildFontTag() const;
    const std::u16string& GetFontTag() const { return m_fontTag; }

    // A pick of the emoticon picker (1 the full one, 0 the small one) and its cell.
    void InsertEmoticon(int full, int cell);
    // Friends chosen by the user join the chat.
    void InviteFriends();
    // The partner of a two-person chat is reported with the recent conversation; a chat
    // without members says that only users online can be reported.
    void ReportUser();

    // The view goes: the timers stop, an open typing notice ends, the session closes.
    void ProcessDestroyMsg();

    void AddChatMessage(std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text);
    void AddNotice(std::u16string_view text);
    void SetFocusToInput();

    // What the pane knows, for its view and its tests.
    const std::vector<CRZChatMemberRecord>& GetMembers() const { return m_members; }
    uint32_t GetOwnState() const { return m_ownState; }
    bool IsConnecting() const { return m_connecting; }
    bool IsReported() const { return m_reported; }
    int32_t GetLastConnectingStatus() const { return m_lastConnectingStatus; }
    const CRZChatTranscript& GetTranscript() const { return m_transcript; }
    CRZChatSession& GetSession() { return m_session; }
    CRZChatEditCtrl* GetInput() const { return m_input; }
    CRZChatWebBrowserCtrl* GetHistory() const { return m_history; }
    std::u16string GetStatusText() const;
    CRZEmoticonHolderWnd* GetEmoticonHolder() const { return m_emoticons.get(); }

private:
    void FindControls();
    void SetStatusText(const char16_t* text);
    void ShowMemberList(bool shown);
    void SetHistoryTop(int32_t top);
    void SetReportState(int32_t state);
    void ShowFontDialog();
    void ShowEmoticonPicker();
    os::WindowId ViewWindow() const;
    CRZChatMemberRecord* FindMember(uint64_t serial);

    CRZChatSession m_session;
    RZLogFontW m_chatFont;
    uint32_t m_textColour { 0 };
    std::u16string m_fontTag;
    std::vector<CRZChatMemberRecord> m_members;

    // Controls of the pane's own tree: they go with it.
    CRZChatWebBrowserCtrl* m_history { nullptr };
    CRZChatEditCtrl* m_input { nullptr };
    CSkinTextCtrl* m_status { nullptr };
    CSkinTextCtrl* m_opponent { nullptr };
    CSkinCtrl* m_memberRegion { nullptr };
    CSkinMemberPanelCtrl* m_memberPanel { nullptr };
    CSkinButtonCtrl* m_report { nullptr };

    uint32_t m_lastKeyTick { 0 };
    uint32_t m_lastMessageTick { 0 };
    os::CalendarTime m_lastMessageTime;
    bool m_lastTimeShown { false };
    uint32_t m_ownState { 0 };
    uint32_t m_tickTimer { 0 };
    uint32_t m_reportTimer { 0 };
    bool m_connecting { false };
    bool m_reported { false };
    int32_t m_lastConnectingStatus { -1 };
    CRZChatTranscript m_transcript;
    std::unique_ptr<CRZEmoticonHolderWnd> m_emoticons;
};
