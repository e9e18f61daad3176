#pragma once

// The chat window's view ("ChatFrame UI"): an opaque skinned view holding one
// CRZChatPane. It receives the core's events of its chat session and turns them into
// history rows, status refreshes and alerts, takes dropped files and friends, and hands
// the emoticon picks to the pane. The window manager finds an open chat by the session
// key each view gives (from any thread).

#include "views/conversation/chat_pane.h"
#include "views/conversation/chat_view_base.h"

#include <atomic>
#include <cstdint>

class CRZChatView final : public CRZChatFrameView<IRZChatView, CRZChatSessionEventHandler> {
public:
    CRZChatView();
    ~CRZChatView() override;

    // IRZChatView
    void SetSerialKey(uint32_t serialKey) override;
    uint32_t GetSession() override { return m_serialKey.load(); }
    void SetNotifyOnFirstMessage() override { m_notifyOnFirstMessage = true; }

    CRZChatPane* GetPane() const { return static_cast<CRZChatPane*>(GetChatPane()); }
    bool IsNotifyOnFirstMessage() const { return m_notifyOnFirstMessage; }

    // The chat session's events.
    void OnGSSessionEstablishedEvent(CRZGSSessionEstablishedEvent& event) override;
    void OnGSSessionFailedEvent(CRZGSSessionFailedEvent& event) override;
    void OnGSSessionClosedEvent(CRZGSSessionClosedEvent& event) override;
    void OnGSSessionInfoChangedEvent(CRZGSSessionInfoChangedEvent& event) override;
    void OnGSNewMemberJoinedEvent(CRZGSNewMemberJoinedEvent& event) override;
    void OnGSMemberLeavedEvent(CRZGSMemberLeavedEvent& event) override;
    void OnGSMemberInfoChangedEvent(CRZGSMemberInfoChangedEvent& event) override;
    void OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent& event) override;

protected:
    std::u16string_view GetTemplateName() const override { return u"chat_pane"; }
    std::unique_ptr<CRZChatPaneBase> MakePane() override { return std::make_unique<CRZChatPane>(); }
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    // Logs the event and shows the session's state again.
    void Refresh(const char16_t* handler, const char16_t* eventName, uint32_t serialKey);
    // The first ordinary message of a chat opened minimised: tray, sound, toast.
    void NotifyFirstMessage(const CRZChatMessageRecord& message);

    std::atomic<uint32_t> m_serialKey { 0 };
    bool m_notifyOnFirstMessage { false };
};

// Registers the chat window's view with the frames.
void RegisterChatWindow();
