#pragma once

// The content of a one-to-one or small-group chat window ("chat_pane"). It owns the
// window's chat session: it shows who the chat is with and how its connection stands,
// sends what the user writes and the typing notices through the session, sends files to
// the partner, invites friends and reports the partner. Everything runs on the chat
// window's thread.

#include "client/session.h"
#include "skin/drag_drop.h"
#include "views/conversation/chat_pane_base.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CSkinButtonCtrl;

class CRZChatPane : public CRZMemberChatPane<CRZSessionMemberRecord> {
public:
    // The history's top edge with the partner's line, and with the member list too.
    static constexpr int32_t kHistoryTopPair = 75;
    static constexpr int32_t kHistoryTopGroup = 115;
    // At most this many files of one drop are sent.
    static constexpr size_t kMaxDroppedFiles = 128;

    CRZChatPane();
    ~CRZChatPane() override;

    void OnAttach(CSkinElement* element) override;

    // The chat's session: registers the view window for its events and shows its state.
    void SetSerialKey(uint32_t serialKey, os::WindowId eventWindow);
    uint32_t GetSessionKey() const { return m_session.GetSerialKey(); }
    // Reads the session's state and members again and shows them (every session event).
    void CheckAndRefreshChatStatus();

    // Friends chosen by the user join the chat.
    void InviteFriends();
    // The partner of a two-person chat is reported with the recent conversation; a chat
    // without members says that only users online can be reported.
    void ReportUser();
    // Files for the partner of a two-person chat: an open send window with him takes
    // them, else the user picks them and a transfer is asked for.
    void SendFiles();
    // 1 when the file can be sent; else the user is told why, and 0.
    static int CheckFileForSend(const std::u16string& path);

    // Drags: files while the chat has exactly two members, friends anywhere on the pane,
    // only while the session is connected.
    CSkinCtrl* HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y) override;
    int CanAcceptDrop(const SkinDataFormat& format) override;
    int OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;

    CRZChatSession& GetSession() { return m_session; }

protected:
    std::u16string GetSenderName() override;
    void SendRecord(const CRZChatMessageRecord& message, bool notice) override;
    void OnPersonMessage() override;
    void OnFailureCheck() override;
    bool OnButton(const std::u16string& name) override;
    void CloseConversation() override;

private:
    void SetReportState(int32_t state);
    // The partner of a two-person chat and his key in this chat (the session's game key,
    // his own game key).
    CRZUserKey PartnerKey(const CRZSessionMemberRecord& partner);
    // Every path checked (the first that fails ends it), then one transfer request.
    bool CheckAll(const std::vector<std::u16string>& paths) const;
    void DropFiles(const std::vector<std::u16string>& paths);
    void DropFriend(const std::vector<uint8_t>& bytes);

    CRZChatSession m_session;
    CSkinButtonCtrl* m_report { nullptr };
};
