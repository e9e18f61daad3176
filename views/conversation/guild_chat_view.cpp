#include "views/conversation/guild_chat_view.h"

#include "os/ui/window.h"
#include "protocol/chat_room.h"
#include "shell/frame_requests.h"
#include "shell/window_manager.h"
#include "stream/wide_text.h"

CRZGuildChatView::CRZGuildChatView() = default;

CRZGuildChatView::~CRZGuildChatView() = default;

void CRZGuildChatView::SetChatRoom(uint32_t roomKey)
{
    m_roomKey = roomKey;
    if (CRZGuildChatPane* pane = GetPane()) {
        pane->SetChatRoom(roomKey, m_hWnd);
        m_gameCode = pane->GetGameCode();
    }
}

void CRZGuildChatView::Refresh()
{
    if (CRZGuildChatPane* pane = GetPane()) {
        pane->RefreshRoom();
        m_gameCode = pane->GetGameCode();
    }
}

void CRZGuildChatView::OnCRChatRoomEstablishedExEvent(CRZCRChatRoomEstablishedExEvent&)
{
    Refresh();
}

void CRZGuildChatView::OnCRChatRoomMemberEvent(CRZCRChatRoomMemberEvent&)
{
    Refresh();
}

void CRZGuildChatView::OnCRChatRoomInfoExEvent(CRZCRChatRoomInfoExEvent&)
{
    Refresh();
}

void CRZGuildChatView::OnCRChatRoomErrorEvent(CRZCRChatRoomErrorEvent&)
{
    // The room cannot be used: the window goes once the user has read why.
    CRZWindowManager::GetInstance().ShowModalBox(
        u"채팅방 생성에 실패하였습니다.\n잠시 후에 다시 참여해주세요.", RZMODAL_NOTICE, m_hWnd, -1, -1);
    if (const os::WindowId frame = FrameWindow())
        os::Post(frame, os::kMsgClose);
}

void CRZGuildChatView::OnCRChatRoomMessageReceivedEvent(CRZCRChatRoomMessageReceivedEvent& event)
{
    const CRZChatMessageRecord& message = event.m_message;
    ShowReceived(message,
        IsNoticeSender({ message.m_senderName, RZWideLength(message.m_senderName, std::size(message.m_senderName)) }));
}

void RegisterGuildChatWindow()
{
    CRZFrameViews::Register<IRZGuildChatView>([] { return std::make_unique<CRZGuildChatView>(); });
}
