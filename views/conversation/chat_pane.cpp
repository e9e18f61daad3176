#include "views/conversation/chat_pane.h"

#include "client/client.h"
#include "client/event_handler.h"
#include "os/shell/font_dialog.h"
#include "os/text/ascii.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "platform/report_uploader.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/member_panel.h"
#include "skin/host_ctrl.h"
#include "stream/wide_text.h"
#include "views/conversation/emoticon_picker.h"
#include "views/conversation/emoticons.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/input_ctrls.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char16_t kConnecting[] = u"연결중...";
constexpr char16_t kWaiting[] = u"기다리는 중...";
constexpr char16_t kNoPartner[] = u"상대없음";
constexpr char16_t kGroupCaption[] = u"대화창";
constexpr char16_t kPairCaptionEnd[] = u"님과의 대화창";
constexpr char16_t kTypingEnd[] = u" 님이 글을 쓰고 있습니다.";
constexpr char16_t kSystemSender[] = u"_SYSTEM_";
constexpr char16_t kNoticeSender[] = u"_NOTICE_";
// The connection-failure report: error type, the portal's code of region 1 and game 2,
// and the error code.
constexpr uint32_t kReportErrorType = 1;
constexpr uint32_t kReportGameCode = 65538;
constexpr int32_t kReportConnectionFailed = 5002;
constexpr uint16_t kLogCategory = 1;
constexpr int32_t kReportChat = 5;
constexpr size_t kRecentTextBudget = 15000;
constexpr char16_t kDefaultFace[] = u"돋움";
constexpr int32_t kDefaultFontHeight = 12;

// A message of a person (not a notice of the system or a typing notice).
bool IsNoticeSender(const char16_t* sender)
{
    return os::AsciiEqualNoCase(sender, kSystemSender) || os::AsciiEqualNoCase(sender, kNoticeSender);
}

// The number at the start of a header ("123,typing"); 0 without one.
uint64_t LeadingSerial(std::u16string_view header)
{
    uint64_t serial = 0;
    for (char16_t c : header) {
        if (c < u'0' || c > u'9')
            break;
        serial = serial * 10 + static_cast<uint64_t>(c - u'0');
    }
    return serial;
}

os::Argb ArgbOf(uint32_t colour)
{
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The other way: a COLORREF of the colour, without its alpha.
uint32_t ColourRefOf(os::Argb argb)
{
    return static_cast<uint32_t>(os::RedOf(argb)) | static_cast<uint32_t>(os::GreenOf(argb)) << 8
        | static_cast<uint32_t>(os::BlueOf(argb)) << 16;
}

std::u16string SerialHeader(uint64_t serial, const char16_t* state)
{
    char16_t header[64] {};
    os::FormatTo(header, u"%I64d,%s", static_cast<int64_t>(serial), state);
    return header;
}

} // namespace

CRZChatPane::CRZChatPane() = default;

CRZChatPane::~CRZChatPane() = default;

void CRZChatPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    FindControls();
    SetStatusText(u"");
    GetChatFont(0, m_chatFont);
    // Settings never stored (or stored without a font) give the default chat font.
    if (!m_chatFont.faceName[0])
        RZCopyWide(m_chatFont.faceName, kDefaultFace);
    if (!m_chatFont.height)
        m_chatFont.height = kDefaultFontHeight;
    m_textColour = static_cast<uint32_t>(GetLocalInt(kLocalIntChatFontColour));
    ApplyChatFont();
    m_transcript.NewLogFile();
    m_lastKeyTick = os::TickCount();
    m_lastMessageTick = 0;
    m_lastTimeShown = false;
    m_lastMessageTime = os::LocalTime();
    m_tickTimer = SetTimer(kTimerTick, kTimerTickMs, 0);
    SetFocusToInput();
}

void CRZChatPane::FindControls()
{
    m_history = dynamic_cast<CRZChatWebBrowserCtrl*>(FindChild(u"chat_webbrowser"));
    m_input = dynamic_cast<CRZChatEditCtrl*>(FindChild(u"edit_chat"));
    m_status = dynamic_cast<CSkinTextCtrl*>(FindChild(u"txt_status"));
    m_opponent = dynamic_cast<CSkinTextCtrl*>(FindChild(u"txt_opponent"));
    m_memberRegion = FindChild(u"rgn_member");
    m_memberPanel = dynamic_cast<CSkinMemberPanelCtrl*>(FindChild(u"member_panel"));
    m_report = dynamic_cast<CSkinButtonCtrl*>(FindChild(u"btn_report"));
}

os::WindowId CRZChatPane::ViewWindow() const
{
    return m_host ? m_host->GetWindowHandle() : 0;
}

void CRZChatPane::SetSerialKey(uint32_t serialKey, os::WindowId eventWindow)
{
    CRZCategoryLog::GetInstance().Write(
        kLogCategory, u"%s, SetSerialKey (%d)", u"CRZChatPane::SetSerialKey", serialKey);
    m_session.SetSerialKey(serialKey);
    m_session.RegisterCallback(static_cast<uint32_t>(eventWindow), WM_RZ_EVENT);
    CheckAndRefreshChatStatus();
}

CRZChatMemberRecord* CRZChatPane::FindMember(uint64_t serial)
{
    for (CRZChatMemberRecord& member : m_members) {
        if (member.member.m_memberSerial == serial)
            return &member;
    }
    return nullptr;
}

void CRZChatPane::CheckAndRefreshChatStatus()
{
    m_session.RefreshSessionInfo();
    std::vector<CRZSessionMemberRecord> list;
    m_session.GetMemberList(list);
    // Typing marks are dropped with the old list; a typing text shown for them goes too.
    const bool someoneTyped = std::any_of(m_members.begin(), m_members.end(),
        [](const CRZChatMemberRecord& member) { return (member.state & CRZChatMemberRecord::kTyping) != 0; });
    m_members.clear();
    for (const CRZSessionMemberRecord& member : list)
        m_members.push_back({ member, 0 });
    if (someoneTyped)
        RefreshTypingText();
    ShowMemberList(false);

    const uint32_t status = m_session.GetCachedInfo().m_sessionWord11;
    const size_t count = m_members.size();
    std::u16string text;
    const os::WindowId frame = GetFrameWindow();
    if (status <= 1) {
        text = kConnecting;
        m_lastConnectingStatus = static_cast<int32_t>(status);
        m_connecting = true;
    } else if (status == kStatusWaiting) {
        text = kWaiting;
        m_lastConnectingStatus = kStatusWaiting;
        m_connecting = true;
    } else if (status == kStatusNoPartner || (status >= kStatusConnected && status <= 5 && count < 2)) {
        text = kNoPartner;
        if (m_connecting) {
            // The chat fell from connecting to nobody: the report follows unless the
            // partner comes after all.
            if (!m_reported && !m_reportTimer)
                m_reportTimer = SetTimer(kTimerReport, kTimerReportMs, 1);
            m_connecting = false;
            CRZCategoryLog::GetInstance().Dump(kLogCategory, true);
        }
        SetReportState(CSkinButtonCtrl::kDisabled);
    } else if (status >= kStatusConnected && status <= 5 && count == 2) {
        m_connecting = false;
        CRZSessionMemberRecord partner;
        m_session.GetPartnerInfo(partner);
        text = std::u16string(partner.m_displayName, RZWideLength(partner.m_displayName, 32)) + u"@"
            + GetGameShortName(partner.m_memberWord1);
        if (frame)
            os::SetCaption(frame, text + kPairCaptionEnd);
        SetHistoryTop(kHistoryTopPair);
    } else if (status >= kStatusConnected && status <= 5) {
        m_connecting = false;
        char16_t members[32] {};
        os::FormatTo(members, u"참가자 %d명", static_cast<int32_t>(count));
        text = members;
        if (frame)
            os::SetCaption(frame, kGroupCaption);
        ShowMemberList(true);
        SetReportState(CSkinButtonCtrl::kDisabled);
        std::u16string names;
        for (const CRZChatMemberRecord& member : m_members) {
            if (!names.empty())
                names += u" | ";
            names.append(member.member.m_displayName, RZWideLength(member.member.m_displayName, 32));
        }
        if (m_memberPanel)
            m_memberPanel->SetText(names.c_str());
        SetHistoryTop(kHistoryTopGroup);
    } else if (status == kStatusUnchanged) {
        CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, uStatus = %d(%s)",
            u"CRZChatPane::CheckAndRefreshChatStatus", static_cast<int32_t>(status), u"");
    }
    if (!text.empty()) {
        CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, uStatus = %d(%s)",
            u"CRZChatPane::CheckAndRefreshChatStatus", static_cast<int32_t>(status), text.c_str());
        if (m_opponent)
            m_opponent->SetText(text.c_str(), 1);
    }
    Invalidate();
}

void CRZChatPane::ShowMemberList(bool shown)
{
    if (m_memberRegion)
        m_memberRegion->SetFlag(kSkinVisible, shown ? 1 : 0);
    if (m_memberPanel) {
        m_memberPanel->SetFlag(kSkinVisible, shown ? 1 : 0);
        if (shown)
            m_memberPanel->Relayout();
    }
}

void CRZChatPane::SetHistoryTop(int32_t top)
{
    if (!m_history)
        return;
    m_history->TopAnchor().SetAbsolute(top);
    m_history->Relayout();
}

void CRZChatPane::SetReportState(int32_t state)
{
    if (m_report)
        m_report->SetState(state, 1);
}

void CRZChatPane::SetStatusText(const char16_t* text)
{
    if (m_status)
        m_status->SetText(text, 1);
}

std::u16string CRZChatPane::GetStatusText() const
{
    std::u16string text;
    if (m_status)
        m_status->GetText(text);
    return text;
}

void CRZChatPane::OnSendChatMessage()
{
    std::u16string text;
    if (m_input) {
        text = m_input->GetText();
        m_input->Clear();
    }
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, kMaxSenderUnits + 1, m_session.GetMyName(true));
    RZCopyWide(message.m_chatHeader, SerialHeader(CRZClient::GetInstance().GetMySerial(), u"idle").c_str());
    RZCopyWide(message.m_text, kMaxTextUnits + 1, text.c_str());
    RZCopyWide(message.m_fontTag, kMaxFontTagUnits + 1, m_fontTag.c_str());
    CRZCategoryLog::GetInstance().Write(kLogCategory,
        u"%s, SendChatMessage\r\n\tszSenderName = %s\r\n\tszChatHeader = %s", u"CRZChatPane::OnSendChatMessage",
        message.m_senderName, message.m_chatHeader);
    m_session.SendChatMessage(message);
    // The message's "idle" header ends the typing state at the receivers.
    m_ownState &= ~CRZChatMemberRecord::kTyping;
}

void CRZChatPane::SendNoticeMessage(int typing)
{
    if (m_members.size() <= 1)
        return;
    if (typing)
        m_ownState |= CRZChatMemberRecord::kTyping;
    else
        m_ownState &= ~CRZChatMemberRecord::kTyping;
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, kNoticeSender);
    RZCopyWide(message.m_chatHeader,
        SerialHeader(CRZClient::GetInstance().GetMySerial(), typing ? u"typing" : u"idle").c_str());
    CRZCategoryLog::GetInstance().Write(kLogCategory,
        u"%s, SendChatMessage\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatHeader = %s",
        u"CRZChatPane::SendNoticeMessage", m_session.GetSerialKey(), message.m_senderName, message.m_chatHeader);
    m_session.SendChatMessage(message);
}

int CRZChatPane::PreTranslateMessage(const os::Message& message)
{
    if (message.message != os::kMsgKeyDown)
        return 0;
    if (message.wParam == os::kVkReturn) {
        // Ctrl+Enter with the left Ctrl key starts a new line; with the right one it
        // sends. A display that does not tell the two apart reports the left one.
        constexpr uint32_t kVkLControl = 0xA2;
        constexpr uint32_t kVkRControl = 0xA3;
        const bool leftControl = os::GetKeyState(kVkLControl) < 0
            || (os::GetKeyState(os::kVkControl) < 0 && os::GetKeyState(kVkRControl) >= 0);
        if (!leftControl) {
            OnSendChatMessage();
            return 1;
        }
    } else if (message.wParam == os::kVkEscape) {
        if (const os::WindowId frame = GetFrameWindow())
            os::Post(frame, os::kMsgClose);
        return 1;
    }
    if (!(m_ownState & CRZChatMemberRecord::kTyping))
        SendNoticeMessage(1);
    m_lastKeyTick = os::TickCount();
    return 0;
}

void CRZChatPane::OnChatMessage(const CRZChatMessageRecord& message)
{
    if (!IsNoticeSender(message.m_senderName) && message.m_text[0]) {
        if (m_report && (m_report->GetFlags() & kSkinVisible) && m_report->GetState() == CSkinButtonCtrl::kDisabled
            && m_members.size() == 2)
            SetReportState(CSkinButtonCtrl::kNormal);
        m_transcript.AddLine(message.m_senderName, message.m_text);
        m_lastMessageTick = os::TickCount();
        m_lastMessageTime = os::LocalTime();
    }
    UpdateTypingState(std::u16string_view(message.m_chatHeader, RZWideLength(message.m_chatHeader, 256)));
}

void CRZChatPane::UpdateTypingState(std::u16string_view header)
{
    if (header.empty())
        return;
    bool typing = false;
    if (header.find(u"typing") != std::u16string_view::npos)
        typing = true;
    else if (header.find(u"idle") == std::u16string_view::npos)
        return;
    const uint64_t serial = LeadingSerial(header);
    if (serial == CRZClient::GetInstance().GetMySerial())
        return;
    CRZChatMemberRecord* member = FindMember(serial);
    if (!member)
        return;
    const uint32_t state
        = typing ? (member->state | CRZChatMemberRecord::kTyping) : (member->state & ~CRZChatMemberRecord::kTyping);
    if (state == member->state)
        return;
    member->state = state;
    RefreshTypingText();
    m_lastTimeShown = false;
}

void CRZChatPane::RefreshTypingText()
{
    std::u16string names;
    for (const CRZChatMemberRecord& member : m_members) {
        if (!(member.state & CRZChatMemberRecord::kTyping))
            continue;
        if (!names.empty())
            names += u",";
        names.append(member.member.m_displayName, RZWideLength(member.member.m_displayName, 32));
    }
    SetStatusText(names.empty() ? u"" : (names + kTypingEnd).c_str());
}

void CRZChatPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (userValue == kTimerTick) {
        const uint32_t now = os::TickCount();
        if (now - m_lastKeyTick > kIdleAfterMs && (m_ownState & CRZChatMemberRecord::kTyping))
            SendNoticeMessage(0);
        if (m_lastMessageTick && now - m_lastMessageTick > kLastTimeAfterMs) {
            ShowLastChatTime();
        } else if (m_lastTimeShown) {
            SetStatusText(u"");
            m_lastTimeShown = false;
        }
    } else if (userValue == kTimerReport) {
        KillTimer(timerId);
        if (m_members.size() < 2) {
            CRZReportUploader::GetInstance().Enqueue(kReportErrorType, kReportGameCode,
                CRZClient::GetInstance().GetMySerialHigh(), kReportConnectionFailed, m_lastConnectingStatus, nullptr);
        }
        m_reported = true;
        m_reportTimer = 0;
    }
}

void CRZChatPane::ShowLastChatTime()
{
    if (!GetStatusText().empty())
        return;
    const int hour = m_lastMessageTime.hour;
    const char16_t* half = hour <= 11 ? u"오전" : u"오후";
    const int shownHour = hour > 12 ? hour - 12 : hour;
    char16_t text[96] {};
    os::FormatTo(text, u"마지막 대화 시간 : %04d-%02d-%02d %s %02d:%02d:%02d", m_lastMessageTime.year,
        m_lastMessageTime.month, m_lastMessageTime.day, half, shownHour, m_lastMessageTime.minute,
        m_lastMessageTime.second);
    SetStatusText(text);
    m_lastTimeShown = true;
}

std::u16string CRZChatPane::BuildFontTag() const
{
    char16_t tag[256] {};
    const std::u16string face(m_chatFont.faceName, RZWideLength(m_chatFont.faceName, 32));
    os::FormatTo(tag, u"<font face=\"%s\" color=#%02x%02x%02x style=\"font-size:%dpx;%s%s%s\">", face.c_str(),
        m_textColour & 0xFF, (m_textColour >> 8) & 0xFF, (m_textColour >> 16) & 0xFF, std::abs(m_chatFont.height),
        m_chatFont.weight == 700 ? u"font-weight:bold;" : u"", m_chatFont.italic ? u"font-style:italic;" : u"",
        m_chatFont.underline ? u"text-decoration:underline;" : u"");
    return tag;
}

void CRZChatPane::ApplyChatFont()
{
    if (m_input) {
        int style = os::FontStyleRegular;
        if (m_chatFont.weight >= 600)
            style |= os::FontStyleBold;
        if (m_chatFont.italic)
            style |= os::FontStyleItalic;
        if (m_chatFont.underline)
            style |= os::FontStyleUnderline;
        if (m_chatFont.strikeOut)
            style |= os::FontStyleStrikeout;
        const float size = static_cast<float>(std::abs(m_chatFont.height));
        m_input->SetFont(
            os::Font(std::u16string_view(m_chatFont.faceName, RZWideLength(m_chatFont.faceName, 32)), size, style), 1);
        // The input writes in the chosen colour on white.
        m_input->SetBrush(os::Brush(ArgbOf(m_textColour)));
        m_input->SetBackColor(0xFFFFFFFF);
    }
    m_fontTag = BuildFontTag();
}

void CRZChatPane::SetChatFont(const RZLogFontW& font, uint32_t colour)
{
    m_chatFont = font;
    m_textColour = colour & 0x00FFFFFF;
    ApplyChatFont();
    ::SetChatFont(0, m_chatFont);
    SetLocalInt(kLocalIntChatFontColour, static_cast<int32_t>(m_textColour));
}

void CRZChatPane::ShowFontDialog()
{
    constexpr int32_t kBold = 700;
    constexpr int32_t kNormal = 400;
    os::FontDialogRequest request;
    request.owner = GetFrameWindow();
    request.initial.face.assign(m_chatFont.faceName, RZWideLength(m_chatFont.faceName, 32));
    request.initial.pixelSize = std::abs(m_chatFont.height);
    request.initial.bold = m_chatFont.weight >= 600;
    request.initial.italic = m_chatFont.italic != 0;
    request.initial.underline = m_chatFont.underline != 0;
    request.initial.strikeOut = m_chatFont.strikeOut != 0;
    request.initial.color = ArgbOf(m_textColour);
    const std::optional<os::FontChoice> choice = os::ShowFontDialog(request);
    if (!choice)
        return;
    RZLogFontW font = m_chatFont;
    RZCopyWide(font.faceName, choice->face.c_str());
    font.height = choice->pixelSize;
    font.weight = choice->bold ? kBold : kNormal;
    font.italic = choice->italic ? 1 : 0;
    font.underline = choice->underline ? 1 : 0;
    font.strikeOut = choice->strikeOut ? 1 : 0;
    SetChatFont(font, ColourRefOf(choice->color));
}

void CRZChatPane::ShowEmoticonPicker()
{
    const os::WindowId view = ViewWindow();
    m_emoticons = std::make_unique<CRZEmoticonHolderWnd>();
    if (!m_emoticons->Create(view, os::GetCursorPos())) {
        m_emoticons.reset();
        return;
    }
    m_emoticons->GetView().SetTargetWindow(view);
    m_emoticons->Show();
}

void CRZChatPane::InsertEmoticon(int full, int cell)
{
    const std::u16string_view code = EmoticonCodeOfCell(full, cell);
    if (code.empty() || !m_input)
        return;
    m_input->AppendText(code);
}

void CRZChatPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    const os::WindowId frame = GetFrameWindow();
    if (name == u"btn_close") {
        if (frame)
            os::Post(frame, os::kMsgClose);
    } else if (name == u"btn_minimize") {
        if (frame)
            os::ShowWindow(frame, os::ShowCommand::Minimize);
    } else if (name == u"btn_report") {
        ReportUser();
    } else if (name == u"btn_invite") {
        InviteFriends();
    } else if (name == u"btn_sendmsg") {
        OnSendChatMessage();
    } else if (name == u"btn_font") {
        ShowFontDialog();
    } else if (name == u"btn_emoticon") {
        ShowEmoticonPicker();
    }
}

void CRZChatPane::InviteFriends()
{
    const CRZChatMemberRecord* own = FindMember(CRZClient::GetInstance().GetMySerial());
    if (!own)
        return;
    std::vector<CRZFriendInfoRecord> chosen;
    if (!CRZWindowManager::GetInstance().AskSelectFriend(own->member.m_memberWord1, own->member.m_memberWord2,
            reinterpret_cast<uintptr_t>(&chosen), 1, GetFrameWindow()))
        return;
    for (const CRZFriendInfoRecord& f : chosen)
        m_session.InviteUserEx(f.m_key);
}

void CRZChatPane::ReportUser()
{
    const std::u16string recent = m_transcript.GetRecentText(kRecentTextBudget);
    if (m_members.empty()) {
        CRZWindowManager::GetInstance().ShowModalBox(
            u"온라인에 있는 유저만 신고할 수 있습니다.", RZMODAL_NOTICE, 0, -1, -1);
        return;
    }
    if (m_members.size() != 2)
        return;
    CRZSessionMemberRecord partner;
    m_session.GetPartnerInfo(partner);
    CRZAccuseRequestStrings strings;
    strings.reporterId = CRZClient::GetInstance().GetMyLoginId().Get();
    strings.reporterName = m_session.GetMyName(false);
    strings.reportedId.assign(partner.m_memberText1, RZWideLength(partner.m_memberText1, 32));
    strings.reportedName.assign(partner.m_displayName, RZWideLength(partner.m_displayName, 32));
    strings.evidence = recent;
    strings.gameCode = partner.m_memberWord1;
    CRZWindowManager::GetInstance().AskAbuseReport(
        kReportChat, reinterpret_cast<uintptr_t>(&strings), GetFrameWindow());
}

void CRZChatPane::ProcessDestroyMsg()
{
    if (m_tickTimer) {
        KillTimer(m_tickTimer);
        m_tickTimer = 0;
    }
    if (m_reportTimer) {
        KillTimer(m_reportTimer);
        m_reportTimer = 0;
    }
    m_emoticons.reset();
    if (m_ownState & CRZChatMemberRecord::kTyping)
        SendNoticeMessage(0);
    CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, WantClose", u"CRZChatPane::ProcessDestroyMsg");
    m_session.WantClose();
}

void CRZChatPane::OnWindowSized()
{
    if (m_history)
        m_history->Relayout();
    if (m_memberPanel && (m_memberPanel->GetFlags() & kSkinVisible))
        m_memberPanel->Relayout();
}

void CRZChatPane::AddChatMessage(std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text)
{
    if (m_history)
        m_history->AddChatMessage(sender, fontTag, text);
}

void CRZChatPane::AddNotice(std::u16string_view text)
{
    if (m_history)
        m_history->AddNotice(text);
}

void CRZChatPane::SetFocusToInput()
{
    if (m_input)
        m_input->SetFocus();
}
