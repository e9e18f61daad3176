#pragma once

// The content of a clan chat window ("guildchat_pane"): the common chat of a clan guild,
// carried by the messenger's general events rather than a chat room. It shows the
// guild's online members as the client's guild cache holds them and sends what the user
// writes to the guild; there are no typing notices and no connection states. Everything
// runs on the window's thread.

#include "views/conversation/chat_pane_base.h"

#include <cstdint>
#include <string>

// The name of the user's guild that a clan key stands for: the last one in the guild list
// whose serial has the key's upper half; empty when none has.
std::u16string ClanGuildName(uint64_t clanKey);

class CRZClanChatPane : public CRZMemberChatPane<CRZGuildMemberRecord> {
public:
    // The history's top edge, under the member list.
    static constexpr int32_t kHistoryTop = 115;

    CRZClanChatPane();
    ~CRZClanChatPane() override;

    // The clan: the view window hears the messenger's events from now on, and the guild's
    // names and members show.
    void SetClanKey(uint32_t keyLow, uint32_t keyHigh, os::WindowId eventWindow);
    uint64_t GetClanKey() const { return m_clanKey; }
    // The guild's name and the user's name in it, read once.
    void LoadNames();
    // The guild's online members from the cache (every guild's online information).
    void Refresh();

    const std::u16string& GetGuildName() const { return m_guildName; }
    const std::u16string& GetOwnNickname() const { return m_ownNickname; }

protected:
    std::u16string GetSenderName() override { return m_ownNickname; }
    std::u16string GetSentHeader() override { return {}; }
    void SendRecord(const CRZChatMessageRecord& message, bool notice) override;
    std::u16string GetTranscriptName() override { return ClanGuildName(m_clanKey); }
    void CloseConversation() override;

private:
    uint64_t m_clanKey { 0 };
    os::WindowId m_eventWindow { 0 };
    std::u16string m_guildName;
    std::u16string m_ownNickname;
};
