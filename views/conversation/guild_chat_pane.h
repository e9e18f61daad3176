#pragma once

// The content of a guild chat room window ("guildchat_pane"): one chat room of the core
// in which the online members of a guild talk. It shows the room's state, name and
// members, sends messages and typing notices through the room, and checks once that a
// room which fell from connecting to nobody got its members. Everything runs on the
// window's thread.

#include "client/chat_room.h"
#include "views/conversation/chat_pane_base.h"

#include <atomic>
#include <cstdint>
#include <string>

class CRZGuildChatPane : public CRZMemberChatPane<CRZChatRoomMemberRecord> {
public:
    // The room's state word.
    enum RZRoomState : uint32_t {
        kRoomConnecting = 0, // 0 and 1
        kRoomOpen = 2,
        kRoomAlone = 3, // 3 and 4: nobody else in the room
        kRoomAloneToo = 4,
    };

    CRZGuildChatPane();
    ~CRZGuildChatPane() override;

    // The window's room: registers the view window for its events and shows it.
    void SetChatRoom(uint32_t roomKey, os::WindowId eventWindow);
    uint32_t GetChatRoomKey() const { return m_room.GetSerialKey(); }
    // The room's game, as its information last gave it.
    uint32_t GetGameCode() const { return m_gameCode; }
    // Reads the room's members and information again and shows them (the room's events).
    void RefreshRoom();

    CRZChatRoom& GetChatRoom() { return m_room; }

protected:
    std::u16string GetSenderName() override;
    void SendRecord(const CRZChatMessageRecord& message, bool notice) override;
    // A header that starts with U+00CC is no typing state, whatever it holds.
    bool TakesTypingHeader(std::u16string_view header) const override;
    void OnFailureCheck() override;
    std::u16string GetTranscriptName() override;
    void CloseConversation() override;

private:
    CRZChatRoom m_room;
    uint32_t m_gameCode { 0 };
};
