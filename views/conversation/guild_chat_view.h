#pragma once

// The guild chat room window's view ("GuildChatFrame UI"): an opaque skinned view
// holding one CRZGuildChatPane. It receives the core's events of its room: the room set
// up, members coming and going, the room's information, its messages, and the room's
// failure, which the user is told of before the window closes. The window manager finds
// an open room by its key and closes the rooms of a game that starts, asking each view
// (from any thread).

#include "views/conversation/chat_view_base.h"
#include "views/conversation/guild_chat_pane.h"

#include <atomic>
#include <cstdint>

class CRZGuildChatView final : public CRZChatFrameView<IRZGuildChatView, CRZChatRoomEventHandler> {
public:
    CRZGuildChatView();
    ~CRZGuildChatView() override;

    // IRZGuildChatView
    void SetChatRoom(uint32_t roomKey) override;
    uint32_t GetChatRoomKey() override { return m_roomKey.load(); }
    uint32_t GetGameCode() override { return m_gameCode.load(); }

    CRZGuildChatPane* GetPane() const { return static_cast<CRZGuildChatPane*>(GetChatPane()); }

    // The room's events.
    void OnCRChatRoomEstablishedExEvent(CRZCRChatRoomEstablishedExEvent& event) override;
    void OnCRChatRoomErrorEvent(CRZCRChatRoomErrorEvent& event) override;
    void OnCRChatRoomMemberEvent(CRZCRChatRoomMemberEvent& event) override;
    void OnCRChatRoomInfoExEvent(CRZCRChatRoomInfoExEvent& event) override;
    void OnCRChatRoomMessageReceivedEvent(CRZCRChatRoomMessageReceivedEvent& event) override;

protected:
    std::u16string_view GetTemplateName() const override { return u"guildchat_pane"; }
    std::unique_ptr<CRZChatPaneBase> MakePane() override { return std::make_unique<CRZGuildChatPane>(); }

private:
    // Shows the room again, and keeps its game for other threads.
    void Refresh();

    std::atomic<uint32_t> m_roomKey { 0 };
    std::atomic<uint32_t> m_gameCode { 0 };
};

// Registers the guild chat room window's view with the frames.
void RegisterGuildChatWindow();
