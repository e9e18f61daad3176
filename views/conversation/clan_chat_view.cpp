#include "views/conversation/clan_chat_view.h"

#include "os/text/ascii.h"
#include "protocol/messenger_events.h"
#include "stream/wide_text.h"

CRZClanChatView::CRZClanChatView() = default;

CRZClanChatView::~CRZClanChatView() = default;

void CRZClanChatView::SetClanKey(uint32_t keyLow, uint32_t keyHigh)
{
    m_clanKey = static_cast<uint64_t>(keyHigh) << 32 | keyLow;
    if (CRZClanChatPane* pane = GetPane())
        pane->SetClanKey(keyLow, keyHigh, m_hWnd);
}

void CRZClanChatView::OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent&)
{
    // Any guild's: the cache holds this clan's members whichever guild changed.
    if (CRZClanChatPane* pane = GetPane())
        pane->Refresh();
}

void CRZClanChatView::OnGuildChatMessageEvent(CRZGuildChatMessageEvent& event)
{
    if (event.m_guildSerial != m_clanKey.load())
        return;
    // In a clan the header, not the sender, marks the core's notices.
    const CRZChatMessageRecord& message = event.m_message;
    ShowReceived(message,
        IsNoticeSender({ message.m_chatHeader, RZWideLength(message.m_chatHeader, std::size(message.m_chatHeader)) }));
}

void RegisterClanChatWindow()
{
    CRZFrameViews::Register<IRZClanChatView>([] { return std::make_unique<CRZClanChatView>(); });
}
