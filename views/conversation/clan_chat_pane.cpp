#include "views/conversation/clan_chat_pane.h"

#include "client/client.h"
#include "client/event_handler.h"
#include "os/text/format.h"
#include "os/ui/window.h"
#include "stream/wide_text.h"

namespace {

constexpr char16_t kCaption[] = u"길드 대화창";

uint32_t High(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

uint32_t Low(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

} // namespace

std::u16string ClanGuildName(uint64_t clanKey)
{
    CRZGuildListRecord guilds;
    CRZClient::GetInstance().GetMyGuildListEx(guilds);
    std::u16string name;
    for (const CRZGuildInfoRecord& guild : guilds.m_guilds) {
        if (guild.m_guildSerial.GetHigh() == High(clanKey))
            name.assign(guild.m_guildName, RZWideLength(guild.m_guildName, std::size(guild.m_guildName)));
    }
    return name;
}

CRZClanChatPane::CRZClanChatPane()
    : CRZMemberChatPane(u"guildchat_webbrowser", RZTypingNotices::kNone)
{
}

CRZClanChatPane::~CRZClanChatPane() = default;

void CRZClanChatPane::SetClanKey(uint32_t keyLow, uint32_t keyHigh, os::WindowId eventWindow)
{
    m_clanKey = static_cast<uint64_t>(keyHigh) << 32 | keyLow;
    m_eventWindow = eventWindow;
    CRZClient::GetInstance().RegisterCallback(static_cast<uint32_t>(eventWindow), WM_RZ_EVENT);
    LoadNames();
    Refresh();
}

void CRZClanChatPane::LoadNames()
{
    if (std::u16string name = ClanGuildName(m_clanKey); !name.empty())
        m_guildName = std::move(name);
    CRZClient& client = CRZClient::GetInstance();
    CRZGuildOnlineInfoExRecord info;
    client.FindGuildOnlineInfo(Low(m_clanKey), High(m_clanKey), info);
    const uint64_t self = client.GetMySerial();
    for (const CRZGuildMemberRecord& member : info.m_members) {
        if (ChatMemberSerial(member) == self) {
            m_ownNickname = ChatMemberName(member);
            break;
        }
    }
}

void CRZClanChatPane::Refresh()
{
    // A clan the cache does not know has nobody online.
    CRZGuildOnlineInfoExRecord info;
    CRZClient::GetInstance().FindGuildOnlineInfo(Low(m_clanKey), High(m_clanKey), info);
    SetMembers(info.m_members);
    const std::u16string text = os::Format(u"%s(%d명)", m_guildName, static_cast<int32_t>(m_members.size()));
    if (const os::WindowId frame = GetFrameWindow())
        os::SetCaption(frame, kCaption);
    ShowMemberList(true);
    SetMemberPanelText(JoinedNames());
    SetHistoryTop(kHistoryTop);
    SetTitleText(text);
    Invalidate();
}

void CRZClanChatPane::SendRecord(const CRZChatMessageRecord& message, bool)
{
    CRZClient::GetInstance().SendGuildChatMessage(Low(m_clanKey), High(m_clanKey), message);
}

void CRZClanChatPane::CloseConversation()
{
    // The window stops hearing the messenger's events; the main view goes on hearing them.
    if (m_eventWindow)
        CRZClient::GetInstance().ResetCallback(static_cast<uint32_t>(m_eventWindow));
}
