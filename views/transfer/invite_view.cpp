#include "views/transfer/invite_view.h"

#include "client/client.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/invitation_kind.h"
#include "shell/version_files.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"

#include <limits>

namespace {

constexpr int kShowSteps = 10;
// The web launcher's kind of a game's home page.
constexpr int kGameHomePage = 2;

// The value after the key, searched from `at`; a value that does not run to the end
// ends at the next "&", where the next search starts. Nothing when either is missing.
std::optional<std::u16string_view> ValueOf(std::u16string_view text, std::u16string_view key, size_t& at, bool toEnd)
{
    const size_t found = text.find(key, at);
    if (found == std::u16string_view::npos)
        return std::nullopt;
    const size_t start = found + key.size();
    if (toEnd) {
        at = text.size();
        return text.substr(start);
    }
    const size_t end = text.find(u'&', start);
    if (end == std::u16string_view::npos)
        return std::nullopt;
    at = end;
    return text.substr(start, end - start);
}

// The leading digits of the base, as far as they go (wrapping as an unsigned number would).
uint64_t LeadingNumber(std::u16string_view text, int base)
{
    uint64_t value = 0;
    for (char16_t c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

} // namespace

std::optional<RZChatRoomInvitation> ParseChatRoomInvitation(std::u16string_view text)
{
    size_t at = 0;
    const auto room = ValueOf(text, u"cs=", at, false);
    const auto word = room ? ValueOf(text, u"rs=", at, false) : std::nullopt;
    const auto password = word ? ValueOf(text, u"pw=", at, false) : std::nullopt;
    const auto address = password ? ValueOf(text, u"ip=", at, false) : std::nullopt;
    const auto port = address ? ValueOf(text, u"port=", at, true) : std::nullopt;
    if (!port)
        return std::nullopt;
    const uint64_t portNumber = LeadingNumber(*port, 10);
    // A port the connection cannot carry would reach another one.
    if (portNumber > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    RZChatRoomInvitation invitation;
    invitation.room = LeadingNumber(*room, 16);
    invitation.roomWord = static_cast<uint32_t>(LeadingNumber(*word, 10));
    invitation.password = *password;
    invitation.address = *address;
    invitation.port = static_cast<uint32_t>(portNumber);
    return invitation;
}

// ---------------------------------------------------------------------------------
// The pane

CRZInvitePane::CRZInvitePane() = default;

CRZInvitePane::~CRZInvitePane() = default;

void CRZInvitePane::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    if (!element)
        return;
    for (const char16_t* name : { u"btn_ok", u"btn_cancel", u"btn_invite_close" })
        if (CSkinCtrl* button = FindChild(name))
            button->SetFlag(kSkinVisible, SkinFlagState::Clear);
    for (const char16_t* name : { u"btn_invite_ok", u"btn_invite_cancel" })
        if (CSkinCtrl* button = FindChild(name))
            button->SetFlag(kSkinVisible, SkinFlagState::Set);
}

void CRZInvitePane::OnDestroy()
{
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    CSkinCtrl::OnDestroy();
}

std::u16string CRZInvitePane::InvitationText(const CRZNoteInfo2Record& note)
{
    const char16_t* sender = note.m_sender.GetNickname();
    switch (InvitationKindOf(note)) {
    case RZInvitationKind::Game:
        return os::Format(u"%s 님이 %s 게임에 초대하셨습니다.\n초대에 응하시겠습니까?", sender,
            GetGameFullName(note.m_sender.m_serial.GetLow()));
    case RZInvitationKind::GuildChatRoom:
        return os::Format(u"%s 님이 길드 채팅방에 초대하셨습니다.\n초대에 응하시겠습니까?", sender);
    case RZInvitationKind::GuildWar:
        return os::Format(u"%s 님이 길드전에 초대하셨습니다.\n초대에 응하시겠습니까?", sender);
    case RZInvitationKind::None: break;
    }
    return {};
}

void CRZInvitePane::SetInvitation(const CRZNoteInfo2Record& note)
{
    m_note = note;
    if (auto* content = FindChild<CSkinTextCtrl>(u"txt_content"))
        content->SetText(InvitationText(note).c_str(), SkinRepaint::Later);
    // A note that invites to nothing we know has nothing to accept: it can only be declined.
    if (InvitationKindOf(note) == RZInvitationKind::None)
        if (CSkinCtrl* accept = FindChild(u"btn_invite_ok"))
            accept->SetFlag(kSkinVisible, SkinFlagState::Clear);
    m_remaining = kCountdownSeconds;
    if (m_timer)
        KillTimer(m_timer);
    m_timer = SetTimer(kCountdownValue, kCountdownMs, SkinTimerKind::Repeating);
}

void CRZInvitePane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue != kCountdownValue) {
        CSkinCtrl::OnTimer(timerId, userValue);
        return;
    }
    if (auto* timer = FindChild<CSkinTextCtrl>(u"txt_timer"))
        timer->SetText(os::Format(u"(남은 시간 : %02d초)", m_remaining).c_str(), SkinRepaint::Now);
    if (m_remaining > 0) {
        --m_remaining;
        return;
    }
    // Time is up: only closing is left.
    for (const char16_t* name : { u"btn_invite_ok", u"btn_invite_cancel" })
        if (CSkinCtrl* button = FindChild(name))
            button->SetFlag(kSkinVisible, SkinFlagState::Clear);
    if (CSkinCtrl* close = FindChild(u"btn_invite_close"))
        close->SetFlag(kSkinVisible, SkinFlagState::Set);
    Invalidate();
    KillTimer(m_timer);
    m_timer = 0;
}

os::WindowId CRZInvitePane::FrameWindow() const
{
    const CSkinHostCtrl* host = GetHost();
    return host && host->GetWindowHandle() ? os::GetParent(host->GetWindowHandle()) : 0;
}

void CRZInvitePane::CloseFrame()
{
    if (const os::WindowId frame = FrameWindow())
        os::Post(frame, os::kMsgClose);
}

void CRZInvitePane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code != kSkinNotifyClicked || !sender) {
        CSkinCtrl::OnNotify(code, sender, value);
        return;
    }
    const std::u16string& name = sender->GetName();
    if (name == u"btn_close" || name == u"btn_invite_cancel" || name == u"btn_invite_close")
        CloseFrame();
    else if (name == u"btn_invite_ok")
        Accept();
}

void CRZInvitePane::Accept()
{
    switch (InvitationKindOf(m_note)) {
    case RZInvitationKind::Game:
    case RZInvitationKind::GuildWar: AcceptGame(); return;
    case RZInvitationKind::GuildChatRoom: break;
    case RZInvitationKind::None: return; // nothing to join or start
    }
    // A guild chat room: its window opens once the core reports the room.
    const std::u16string arguments(m_note.m_linkText, RZWideLength(m_note.m_linkText, std::size(m_note.m_linkText)));
    const std::optional<RZChatRoomInvitation> room = ParseChatRoomInvitation(arguments);
    if (!room)
        return;
    CRZClient::GetInstance().JoinToChatRoomEx(static_cast<uint32_t>(room->room),
        static_cast<uint32_t>(room->room >> 32), room->roomWord, room->password.c_str(), room->address.c_str(),
        static_cast<uint16_t>(room->port), 0, 1);
    CloseFrame();
}

void CRZInvitePane::AcceptGame()
{
    CRZClient& client = CRZClient::GetInstance();
    const uint32_t game = m_note.m_sender.m_serial.GetLow();
    const int32_t limit = GetGameAgeLimit(game);
    if (client.GetMyAge() < static_cast<uint32_t>(limit)) {
        CRZWindowManager& manager = CRZWindowManager::GetInstance();
        const SkinWeakPtr<CRZInvitePane> self(this);
        manager.ShowModalBox(os::Format(u"%s은(는) %d세 미만 유저는 플레이 할 수 없습니다.\n\n홈페이지로 이동합니다.",
                                 GetGameFullName(game), limit),
            RZMODAL_NOTICE, CRZFrameRegistry::GetInstance().MainWindow(), -1, -1);
        CRZWebLauncher::GetInstance().OpenServiceUrl(kGameHomePage, game, 0, 1, nullptr);
        if (self)
            CloseFrame();
        return;
    }
    PrepareGameLaunch(true, true);
    const char16_t* key = CRZGameDescriptorRegistry::GetInstance().GetResourceName(game, kInviteKeyResource);
    if (key && *key) {
        client.SetSessionValue(key, m_note.m_sessionValue, 0);
        client.ExecuteLauncher(game, 2, m_note.m_linkText, 0);
    }
    CloseFrame();
}

// ---------------------------------------------------------------------------------
// The view

CRZInviteView::CRZInviteView() = default;

CRZInviteView::~CRZInviteView() = default;

void CRZInviteView::Register()
{
    CRZFrameViews::Register<IRZInviteView>([] { return std::make_unique<CRZInviteView>(); });
}

void CRZInviteView::SetText(const CRZNoteInfo2Record& note)
{
    if (CRZInvitePane* pane = m_pane.Get())
        pane->SetInvitation(note);
}

void CRZInviteView::GetKey(uint32_t& width, uint32_t& height)
{
    width = height = 0;
    CRZInvitePane* pane = m_pane.Get();
    auto* content = pane ? pane->FindChild<CSkinTextCtrl>(u"txt_content") : nullptr;
    if (!content)
        return;
    int32_t w = 0, h = 0;
    content->MeasureText(w, h, 0);
    width = static_cast<uint32_t>(std::max(w, 0));
    height = static_cast<uint32_t>(std::max(h, 0));
}

os::LResult CRZInviteView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZInvitePane>(), u"messagebox_pane");
    if (CRZInvitePane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeIn, kShowSteps, 0);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    return 0;
}

os::LResult CRZInviteView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZInvitePane* pane = m_pane.Get())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}
