#include "views/conversation/chat_view.h"
#include "portal/announcements.h"

#include "os/text/ascii.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "portal/game_toast.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/sound_manager.h"
#include "shell/window_manager.h"
#include "stream/wide_text.h"
#include "views/main/friend_tree_items.h"

namespace {

constexpr uint16_t kLogCategory = 1;

} // namespace

CRZChatView::CRZChatView() = default;

CRZChatView::~CRZChatView() = default;

void CRZChatView::SetSerialKey(uint32_t serialKey)
{
    m_serialKey = serialKey;
    if (CRZChatPane* pane = GetPane())
        pane->SetSerialKey(serialKey, m_hWnd);
}

os::LResult CRZChatView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    // Files and friends dragged onto the chat.
    if (!GetPane() && m_host.GetDropTarget().Register(m_hWnd)) {
        m_host.GetDropTarget().AddFormat(os::kFormatFileList);
        m_host.GetDropTarget().AddFormat(FriendItemFormat());
    }
    return CRZChatFrameView::OnCreate(message, wParam, lParam, handled);
}

os::LResult CRZChatView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    m_host.GetDropTarget().Revoke();
    return CRZChatFrameView::OnDestroy(message, wParam, lParam, handled);
}

void CRZChatView::Refresh(const char16_t* handler, const char16_t* eventName, uint32_t serialKey)
{
    CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, %s\r\n\tuSerialKey = %d", handler, eventName, serialKey);
    if (CRZChatPane* pane = GetPane())
        pane->CheckAndRefreshChatStatus();
}

void CRZChatView::OnGSSessionEstablishedEvent(CRZGSSessionEstablishedEvent& event)
{
    Refresh(u"CRZChatView::OnGSSessionEstablishedEvent", u"CRZGSSessionEstablishedEvent", event.GetKey());
}

void CRZChatView::OnGSSessionFailedEvent(CRZGSSessionFailedEvent& event)
{
    Refresh(u"CRZChatView::OnGSSessionFailedEvent", u"CRZGSSessionFailedEvent", event.GetKey());
}

void CRZChatView::OnGSSessionClosedEvent(CRZGSSessionClosedEvent& event)
{
    Refresh(u"CRZChatView::OnGSSessionClosedEvent", u"CRZGSSessionClosedEvent", event.GetKey());
}

void CRZChatView::OnGSSessionInfoChangedEvent(CRZGSSessionInfoChangedEvent& event)
{
    Refresh(u"CRZChatView::OnGSSessionInfoChangedEvent", u"CRZGSSessionInfoChangedEvent", event.GetKey());
}

void CRZChatView::OnGSNewMemberJoinedEvent(CRZGSNewMemberJoinedEvent& event)
{
    Refresh(u"CRZChatView::OnGSNewMemberJoinedEvent", u"CRZGSNewMemberJoinedEvent", event.GetKey());
}

void CRZChatView::OnGSMemberLeavedEvent(CRZGSMemberLeavedEvent& event)
{
    Refresh(u"CRZChatView::OnGSMemberLeavedEvent", u"CRZGSMemberLeavedEvent", event.GetKey());
}

void CRZChatView::OnGSMemberInfoChangedEvent(CRZGSMemberInfoChangedEvent& event)
{
    CRZCategoryLog::GetInstance().Write(kLogCategory,
        u"%s, CRZGSMemberInfoChangedEvent - Warning!! Unused event arrived.\r\n\tuSerialKey = %d",
        u"CRZChatView::OnGSMemberInfoChangedEvent", event.GetKey());
}

void CRZChatView::NotifyFirstMessage(const CRZChatMessageRecord& message)
{
    CRZCategoryLog::GetInstance().Write(
        kLogCategory, u"%s, CRZCSChatMessageReceivedEvent with Toast", u"CRZChatView::OnCSChatMessageReceivedEvent");
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    manager.StartMainBlink(kRZTrayBlinkChat);
    if (GetOptionFlag(kOptionChatSound)) {
        if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
            sounds->PlayByIndex(kRZSoundChat);
        m_notifyOnFirstMessage = false;
    }
    if (GetOptionFlag(kOptionChatMessage)) {
        m_notifyOnFirstMessage = false;
        uint32_t gameCode = 0;
        uint32_t gameWord = 0;
        if (CRZChatPane* pane = GetPane())
            pane->GetSession().GetSessionInfoGame(gameCode, gameWord);
        // A click on the toast brings this chat forward.
        ShowGameToast(kRZToastChatMessage, message.m_senderName, u"님의 말:", message.m_text, u"",
            GetGameToastImage(gameCode), nullptr, RZGameToastData { nullptr, m_serialKey.load() });
    }
}

void CRZChatView::OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent& event)
{
    const CRZChatMessageRecord& message = event.m_message;
    const bool notice = IsNoticeSender(RZWideView(message.m_senderName));
    const bool hasText = message.m_text[0] != 0;
    const int32_t serialKey = static_cast<int32_t>(event.GetKey());
    CRZCategoryLog& log = CRZCategoryLog::GetInstance();
    if (!notice && hasText) {
        if (m_notifyOnFirstMessage)
            NotifyFirstMessage(message);
        // The text itself is never logged.
        log.Write(kLogCategory,
            u"%s, CRZCSChatMessageReceivedEvent\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatMessage = **",
            u"CRZChatView::OnCSChatMessageReceivedEvent", serialKey, message.m_senderName);
    } else if (notice && hasText) {
        log.Write(kLogCategory,
            u"%s, CRZCSChatMessageReceivedEvent\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatMessage = %s",
            u"CRZChatView::OnCSChatMessageReceivedEvent", serialKey, message.m_senderName, message.m_text);
    }
    ShowReceived(message, notice);
}

void RegisterChatWindow()
{
    CRZFrameViews::Register<IRZChatView>([] { return std::make_unique<CRZChatView>(); });
}
