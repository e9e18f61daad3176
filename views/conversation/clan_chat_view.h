#pragma once

// The clan chat window's view ("ClanChatFrame UI"): an opaque skinned view holding one
// CRZClanChatPane. While it is open it hears the messenger's general events beside the
// main view: every guild's online information (the member list follows) and the guild
// chat messages of its own clan. The window manager finds an open clan chat by its key
// (from any thread).

#include "views/conversation/chat_view_base.h"
#include "views/conversation/clan_chat_pane.h"

#include <atomic>
#include <cstdint>

class CRZClanChatView final : public CRZChatFrameView<IRZClanChatView, CRZMessengerEventHandler> {
public:
    CRZClanChatView();
    ~CRZClanChatView() override;

    // IRZClanChatView
    void SetClanKey(uint32_t keyLow, uint32_t keyHigh) override;
    uint64_t GetClanKey() override { return m_clanKey.load(); }

    CRZClanChatPane* GetPane() const { return static_cast<CRZClanChatPane*>(GetChatPane()); }

    // The messenger's events it takes.
    void OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent& event) override;
    void OnGuildChatMessageEvent(CRZGuildChatMessageEvent& event) override;

protected:
    std::u16string_view GetTemplateName() const override { return u"guildchat_pane"; }
    std::unique_ptr<CRZChatPaneBase> MakePane() override { return std::make_unique<CRZClanChatPane>(); }

private:
    std::atomic<uint64_t> m_clanKey { 0 };
};

// Registers the clan chat window's view with the frames.
void RegisterClanChatWindow();
