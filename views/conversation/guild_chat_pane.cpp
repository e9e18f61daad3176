#include "views/conversation/guild_chat_pane.h"

#include "client/event_handler.h"
#include "os/text/format.h"
#include "os/ui/window.h"
#include "stream/wide_text.h"

namespace {

constexpr char16_t kConnecting[] = u"연결중...";
constexpr char16_t kNobody[] = u"상대없음";
constexpr char16_t kCaption[] = u"길드 대화창";
// The error code of a room whose members never came.
constexpr int32_t kReportRoomFailed = 5003;
constexpr char16_t kNoTypingMark = 0x00CC;

std::u16string RoomName(const CRZChatRoomInfoExRecord& room)
{
    return std::u16string(room.m_roomName, RZWideLength(room.m_roomName, std::size(room.m_roomName)));
}

} // namespace

CRZGuildChatPane::CRZGuildChatPane()
    : CRZMemberChatPane(u"guildchat_webbrowser", RZTypingNotices::kSent)
{
}

CRZGuildChatPane::~CRZGuildChatPane() = default;

void CRZGuildChatPane::SetChatRoom(uint32_t roomKey, os::WindowId eventWindow)
{
    m_room.SetSerialKey(roomKey);
    m_room.RegisterCallback(static_cast<uint32_t>(eventWindow), WM_RZ_EVENT);
    RefreshRoom();
}

void CRZGuildChatPane::RefreshRoom()
{
    // Typing marks go with the old list; a failed request leaves the room without members.
    std::vector<CRZChatRoomMemberRecord> list;
    if (!m_room.GetMemberList(list))
        list.clear();
    SetMembers(list);
    // A failed request reads as a room still connecting, of no game.
    CRZChatRoomInfoExRecord info;
    m_room.GetRoomInfoEx(info);
    m_gameCode = info.m_gameCode;

    const uint32_t state = info.m_state;
    std::u16string text;
    if (state == kRoomOpen) {
        SetConnected();
        text = os::Format(u"%s(%d명)", RoomName(info), static_cast<int32_t>(m_members.size()));
        if (const os::WindowId frame = GetFrameWindow())
            os::SetCaption(frame, kCaption);
        SetMemberPanelText(JoinedNames());
    } else if (state == kRoomAlone || state == kRoomAloneToo) {
        text = kNobody;
        FellFromConnecting();
    } else if (state < kRoomOpen) {
        text = kConnecting;
        SetConnecting(static_cast<int32_t>(state));
    }
    if (!text.empty())
        SetTitleText(text);
    Invalidate();
}

std::u16string CRZGuildChatPane::GetSenderName()
{
    // Without the own entry the message goes without a name.
    CRZChatRoomMemberRecord own;
    m_room.GetMemberInfo(own);
    return std::u16string(ChatMemberName(own));
}

void CRZGuildChatPane::SendRecord(const CRZChatMessageRecord& message, bool)
{
    m_room.SendChatMessage(nullptr, message);
}

bool CRZGuildChatPane::TakesTypingHeader(std::u16string_view header) const
{
    return !header.empty() && header.front() != kNoTypingMark;
}

void CRZGuildChatPane::OnFailureCheck()
{
    CRZChatRoomInfoExRecord info;
    m_room.GetRoomInfoEx(info);
    if (m_members.empty())
        ReportConnectionFailure(kReportRoomFailed);
}

std::u16string CRZGuildChatPane::GetTranscriptName()
{
    CRZChatRoomInfoExRecord info;
    m_room.GetRoomInfoEx(info);
    return RoomName(info);
}

void CRZGuildChatPane::CloseConversation()
{
    m_room.Close();
}
