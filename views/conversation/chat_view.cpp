#include "views/conversation/chat_view.h"

#include "os/text/ascii.h"
#include "os/ui/input.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/sound_manager.h"
#include "shell/window_manager.h"
#include "stream/wide_text.h"
#include "views/conversation/emoticons.h"

namespace {

constexpr uint16_t kLogCategory = 1;
constexpr int kOptionChatMessage = kOptionFirstNotification + 4; // 7: a toast for a chat message
constexpr int kOptionChatSound = kOptionFirstNotification + 5; // 8: its sound
constexpr int kSoundChat = 2;
constexpr int32_t kToastChatMessage = 2;
constexpr int kTrayBlinkMessage = 0;

bool IsNoticeSender(const char16_t* sender)
{
    return os::AsciiEqualNoCase(sender, u"_SYSTEM_") || os::AsciiEqualNoCase(sender, u"_NOTICE_");
}

std::u16string_view TextOf(const char16_t* text, size_t capacity)
{
    return { text, RZWideLength(text, capacity) };
}

} // namespace

CRZChatView::CRZChatView() = default;

CRZChatView::~CRZChatView() = default;

void CRZChatView::SetSerialKey(uint32_t serialKey)
{
    m_serialKey = serialKey;
    if (CRZChatPane* pane = m_pane.Get())
        pane->SetSerialKey(serialKey, m_hWnd);
}

os::LResult CRZChatView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    if (m_pane.Get())
        return 0;
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZChatPane>(), u"chat_pane");
    FillFrame();
    if (CRZChatPane* pane = m_pane.Get())
        pane->SetFlag(kSkinVisible, 1);
    return 0;
}

os::LResult CRZChatView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZChatPane* pane = m_pane.Get()) {
        pane->ProcessDestroyMsg();
        pane->Destroy();
    }
    return CSkinView::OnDestroy(message, wParam, lParam, handled);
}

bool CRZChatView::IsOurs(os::WindowId window) const
{
    const os::WindowId frame = m_hWnd ? os::GetParent(m_hWnd) : 0;
    for (os::WindowId at = window; at; at = os::GetParent(at)) {
        if (at == m_hWnd || at == frame)
            return true;
    }
    return false;
}

bool CRZChatView::PreTranslateMessage(os::Message& message)
{
    // The display follows a key-down of Enter with its character: once the pane took
    // the key (and sent the message), the character must not put a line break into the
    // emptied input.
    if (message.message == os::kMsgChar && m_dropEnterCharacter) {
        m_dropEnterCharacter = false;
        if (message.wParam == u'\r')
            return true;
    }
    if (message.message == os::kMsgKeyDown && IsOurs(message.window)) {
        m_dropEnterCharacter = false;
        if (CRZChatPane* pane = m_pane.Get(); pane && pane->PreTranslateMessage(message)) {
            m_dropEnterCharacter = message.wParam == os::kVkReturn;
            return true;
        }
    }
    return CSkinView::PreTranslateMessage(message);
}

bool CRZChatView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0) {
        switch (message) {
        case os::kMsgSetFocus:
            if (CRZChatPane* pane = m_pane.Get())
                pane->SetFocusToInput();
            result = 0;
            return true;
        case WM_RZ_EVENT:
            HandleEventMessage(static_cast<uint32_t>(wParam), reinterpret_cast<const void*>(lParam));
            result = 0;
            return true;
        case WM_RZ_INSERTEMOTICON:
            if (CRZChatPane* pane = m_pane.Get())
                pane->InsertEmoticon(static_cast<int>(wParam), static_cast<int>(lParam));
            result = 0;
            return true;
        default: break;
        }
    }
    return CSkinView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}

void CRZChatView::Refresh(const char16_t* handler, const char16_t* eventName, uint32_t serialKey)
{
    CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, %s\r\n\tuSerialKey = %d", handler, eventName, serialKey);
    if (CRZChatPane* pane = m_pane.Get())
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
    manager.StartMainBlink(kTrayBlinkMessage);
    if (GetOptionFlag(kOptionChatSound)) {
        if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
            sounds->PlayByIndex(kSoundChat);
        m_notifyOnFirstMessage = false;
    }
    if (GetOptionFlag(kOptionChatMessage)) {
        m_notifyOnFirstMessage = false;
        uint32_t gameCode = 0;
        uint32_t gameWord = 0;
        if (CRZChatPane* pane = m_pane.Get())
            pane->GetSession().GetSessionInfoGame(gameCode, gameWord);
        // A click on the toast brings this chat forward.
        manager.ShowGameToast(kToastChatMessage, message.m_senderName, u"님의 말:", message.m_text, u"",
            GetGameToastImage(gameCode), nullptr, RZGameToastData { nullptr, m_serialKey.load() });
    }
}

void CRZChatView::OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent& event)
{
    const CRZChatMessageRecord& message = event.m_message;
    CRZChatPane* pane = m_pane.Get();
    const bool notice = IsNoticeSender(message.m_senderName);
    const std::u16string_view sender = TextOf(message.m_senderName, std::size(message.m_senderName));
    const std::u16string_view text = TextOf(message.m_text, std::size(message.m_text));
    const int32_t serialKey = static_cast<int32_t>(event.GetKey());
    CRZCategoryLog& log = CRZCategoryLog::GetInstance();
    if (!notice && !text.empty()) {
        if (m_notifyOnFirstMessage)
            NotifyFirstMessage(message);
        const os::WindowId frame = m_hWnd ? os::GetParent(m_hWnd) : 0;
        if (frame && os::GetForegroundWindow() != frame)
            os::FlashWindow(frame);
        // The text itself is never logged.
        log.Write(kLogCategory,
            u"%s, CRZCSChatMessageReceivedEvent\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatMessage = **",
            u"CRZChatView::OnCSChatMessageReceivedEvent", serialKey, message.m_senderName);
        if (pane)
            pane->AddChatMessage(sender, TextOf(message.m_fontTag, std::size(message.m_fontTag)), text);
    } else if (notice && !text.empty()) {
        log.Write(kLogCategory,
            u"%s, CRZCSChatMessageReceivedEvent\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatMessage = %s",
            u"CRZChatView::OnCSChatMessageReceivedEvent", serialKey, message.m_senderName, message.m_text);
        if (pane)
            pane->AddNotice(text);
    }
    if (pane)
        pane->OnChatMessage(message);
}

void RegisterChatWindow()
{
    CRZFrameViews::Register<IRZChatView>([] { return std::make_unique<CRZChatView>(); });
}
