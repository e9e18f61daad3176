#pragma once

// What the three chat windows share: the one-to-one chat, the guild chat room and the
// clan chat. Each shows a history and takes input, keeps the chat font the user chose for
// every chat, sends what the user writes (the subclass says through what), shows who is
// typing and when the last message came, opens the emoticon picker and keeps the
// transcript of what it received. Sending adds nothing to the history: the core delivers
// every message, the user's own included, back to the window, and the view shows it then.
// Everything runs on the window's thread.

#include "os/base/clock.h"
#include "os/ui/message_queue.h"
#include "shell/local_settings.h"
#include "skin/pane.h"
#include "stream/records/guild_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"
#include "views/conversation/chat_transcript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRZChatEditCtrl;
class CRZChatWebBrowserCtrl;
class CRZEmoticonHolderWnd;
class CSkinMemberPanelCtrl;
class CSkinTextCtrl;

// A member of a chat as its pane keeps him: the core's record of him and a state word
// whose bit kTyping marks a member who is typing. Kept in memory only.
template <class Record> struct RZChatMember {
    static constexpr uint32_t kTyping = 0x8000;

    Record member;
    uint32_t state { 0 };
};
using CRZChatMemberRecord = RZChatMember<CRZSessionMemberRecord>;
using CRZGuildChatMemberRecord = RZChatMember<CRZChatRoomMemberRecord>;
using CRZClanChatMemberRecord = RZChatMember<CRZGuildMemberRecord>;

// A member's serial and the name he is shown by, whichever record the core keeps of him.
uint64_t ChatMemberSerial(const CRZSessionMemberRecord& member);
uint64_t ChatMemberSerial(const CRZChatRoomMemberRecord& member);
uint64_t ChatMemberSerial(const CRZGuildMemberRecord& member);
std::u16string_view ChatMemberName(const CRZSessionMemberRecord& member);
std::u16string_view ChatMemberName(const CRZChatRoomMemberRecord& member);
std::u16string_view ChatMemberName(const CRZGuildMemberRecord& member);

// Whether a sender name is the core's own (a notice or a typing notice), not a person's.
bool IsNoticeSender(std::u16string_view sender);

// The file name a saved transcript is offered under: "<name>_YYYYMMDD" with the date of
// the last message.
std::u16string TranscriptFileName(std::u16string_view name, const os::CalendarTime& lastMessage);

class CRZChatPaneBase : public CSkinPane {
public:
    // The pane's timers, by their user values.
    static constexpr uint32_t kTimerTick = 100;
    static constexpr uint32_t kTimerTickMs = 1000;
    static constexpr uint32_t kTimerReport = 200;
    static constexpr uint32_t kTimerReportMs = 5000;
    // After this long without a key an open typing notice is ended.
    static constexpr uint32_t kIdleAfterMs = 5000;
    // The last chat time shows once the last message is this old.
    static constexpr uint32_t kLastTimeAfterMs = 10000;
    // What a sent message keeps.
    static constexpr size_t kMaxSenderUnits = 63;
    static constexpr size_t kMaxTextUnits = 1023;
    static constexpr size_t kMaxFontTagUnits = 255;
    // The title of the chooser that saves the chat (the save button's own words).
    static constexpr char16_t kSaveDialogTitle[] = u"대화 내용 저장";

    ~CRZChatPaneBase() override;

    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnWindowSized() override;

    // Sends the input's text (empty included) and clears the input; nothing without an
    // input.
    void OnSendChatMessage();
    // The typing notice: 1 typing, 0 idle; only in a window that sends them, and only
    // with somebody else in the chat.
    void SendNoticeMessage(int typing);
    // A key-down of the window: 1 when the pane took it (Enter sends unless the left
    // Ctrl key is down, Escape closes); any other key counts as typing.
    int PreTranslateMessage(const os::Message& message);
    // A message the core delivered, after the view added its row; `ordinary` for a
    // person's message (not a notice). A person's message with a text enters the
    // transcript and dates the last chat; every message's header may carry a typing state.
    void OnChatMessage(const CRZChatMessageRecord& message, bool ordinary);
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
    // The history and the transcript start again.
    void ClearChat();
    // The transcript to a text file the user chooses, first offered in the documents'
    // folder for transcripts; a file that cannot be written is reported.
    void SaveChat();

    // The view goes: the timers stop, an open typing notice ends, the conversation closes.
    void ProcessDestroyMsg();

    void AddChatMessage(std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text);
    void AddNotice(std::u16string_view text);
    void SetFocusToInput();

    // What the pane knows, for its view and its tests.
    uint32_t GetOwnState() const { return m_ownState; }
    bool IsConnecting() const { return m_connecting; }
    bool IsReported() const { return m_reported; }
    int32_t GetLastConnectingStatus() const { return m_lastConnectingStatus; }
    // The pending connection-failure check's timer; 0 when none is pending.
    uint32_t GetReportTimer() const { return m_reportTimer; }
    const CRZChatTranscript& GetTranscript() const { return m_transcript; }
    CRZChatEditCtrl* GetInput() const { return m_input; }
    CRZChatWebBrowserCtrl* GetHistory() const { return m_history; }
    std::u16string GetStatusText() const;
    CRZEmoticonHolderWnd* GetEmoticonHolder() const { return m_emoticons.get(); }
    const os::CalendarTime& GetLastMessageTime() const { return m_lastMessageTime; }

protected:
    enum class RZTypingNotices { kSent, kNone };

    CRZChatPaneBase(std::u16string_view historyName, RZTypingNotices typing);

    // The window's view, which the core's events and the emoticon picks reach.
    os::WindowId ViewWindow() const;
    void SetStatusText(const char16_t* text);
    // The title line ("txt_opponent"), repainted.
    void SetTitleText(const std::u16string& text);
    // The member list under the header: shown or hidden, and its names.
    void ShowMemberList(bool shown);
    void SetMemberPanelText(const std::u16string& names);
    void SetHistoryTop(int32_t top);

    // The connection's watch, for the chats whose connection the core sets up: the chat
    // was seen connecting in this state, or fell from it (the check follows five seconds
    // later unless one ran already), or reached its partners.
    void SetConnecting(int32_t status);
    void FellFromConnecting();
    void SetConnected() { m_connecting = false; }
    // The check found the connection failed: the failure goes to the report uploader.
    void ReportConnectionFailure(int32_t errorCode);
    void MarkReported() { m_reported = true; }

    // What the subclass adds.
    // The name a sent message carries, and its header (the typing state, or nothing).
    virtual std::u16string GetSenderName() = 0;
    virtual std::u16string GetSentHeader();
    // Sends a message or a typing notice through the window's conversation.
    virtual void SendRecord(const CRZChatMessageRecord& message, bool notice) = 0;
    // Members: how many, whether one of them changed his typing mark, who is typing.
    virtual size_t GetMemberCount() const = 0;
    virtual bool MarkTyping(uint64_t serial, bool typing) = 0;
    virtual std::u16string GetTypingNames() const = 0;
    // Whether a received header may carry a typing state at all.
    virtual bool TakesTypingHeader(std::u16string_view header) const { return !header.empty(); }
    // A person's message with a text arrived (before the transcript takes it).
    virtual void OnPersonMessage() { }
    // The connection-failure check, five seconds after the chat fell from connecting.
    virtual void OnFailureCheck() { }
    // Buttons the shared ones leave: true when taken.
    virtual bool OnButton(const std::u16string&) { return false; }
    // The name a transcript is offered under.
    virtual std::u16string GetTranscriptName() { return {}; }
    // Closes the conversation in the core as the window goes.
    virtual void CloseConversation() = 0;

    // Controls of the pane's own tree: they go with it.
    CRZChatWebBrowserCtrl* m_history { nullptr };
    CRZChatEditCtrl* m_input { nullptr };
    CSkinTextCtrl* m_status { nullptr };
    CSkinTextCtrl* m_opponent { nullptr };
    CSkinCtrl* m_memberRegion { nullptr };
    CSkinCtrl* m_historyFrame { nullptr }; // the white box with its border behind the history
    CSkinMemberPanelCtrl* m_memberPanel { nullptr };

    CRZChatTranscript m_transcript;
    uint32_t m_ownState { 0 };

private:
    void FindControls();
    void ShowFontDialog();
    void ShowEmoticonPicker();

    std::u16string m_historyName;
    RZTypingNotices m_typingNotices;
    RZLogFontW m_chatFont;
    uint32_t m_textColour { 0 };
    std::u16string m_fontTag;

    uint32_t m_lastKeyTick { 0 };
    uint32_t m_lastMessageTick { 0 };
    os::CalendarTime m_lastMessageTime;
    bool m_lastTimeShown { false };
    uint32_t m_tickTimer { 0 };
    uint32_t m_reportTimer { 0 };
    bool m_connecting { false };
    bool m_reported { false };
    int32_t m_lastConnectingStatus { -1 };
    std::unique_ptr<CRZEmoticonHolderWnd> m_emoticons;
};

// A chat pane with its members as the core lists them, in the core's order.
template <class Record> class CRZMemberChatPane : public CRZChatPaneBase {
public:
    using Member = RZChatMember<Record>;

    const std::vector<Member>& GetMembers() const { return m_members; }

protected:
    using CRZChatPaneBase::CRZChatPaneBase;

    // The members from the core's list, every typing mark dropped.
    void SetMembers(const std::vector<Record>& list);
    Member* FindMember(uint64_t serial);
    // The members' names in order, joined for the member panel.
    std::u16string JoinedNames() const;

    size_t GetMemberCount() const override { return m_members.size(); }
    bool MarkTyping(uint64_t serial, bool typing) override;
    std::u16string GetTypingNames() const override;

    std::vector<Member> m_members;
};

extern template class CRZMemberChatPane<CRZSessionMemberRecord>;
extern template class CRZMemberChatPane<CRZChatRoomMemberRecord>;
extern template class CRZMemberChatPane<CRZGuildMemberRecord>;
