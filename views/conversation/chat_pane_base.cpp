#include "views/conversation/chat_pane_base.h"

#include "client/client.h"
#include "os/shell/file_dialog.h"
#include "os/shell/font_dialog.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "platform/report_uploader.h"
#include "shell/local_settings.h"
#include "shell/window_manager.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/member_panel.h"
#include "skin/host_ctrl.h"
#include "stream/records/channel_records.h"
#include "stream/wide_text.h"
#include "views/conversation/chat_html.h"
#include "views/conversation/emoticon_picker.h"
#include "views/conversation/emoticons.h"
#include "views/conversation/history_ctrls.h"
#include "views/conversation/input_ctrls.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr char16_t kTypingEnd[] = u" 님이 글을 쓰고 있습니다.";
// The connection-failure report: error type and the portal's code of region 1 and game 2.
constexpr uint32_t kReportErrorType = 1;
constexpr uint32_t kReportGameCode = 65538;
constexpr char16_t kDefaultFace[] = u"돋움";
constexpr int32_t kDefaultFontHeight = 12;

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
    return os::Format(u"%I64d,%s", static_cast<int64_t>(serial), state);
}

} // namespace

uint64_t ChatMemberSerial(const CRZSessionMemberRecord& member)
{
    return member.m_memberSerial;
}

uint64_t ChatMemberSerial(const CRZChatRoomMemberRecord& member)
{
    return member.m_serial.GetValue();
}

uint64_t ChatMemberSerial(const CRZGuildMemberRecord& member)
{
    return member.m_memberSerial.GetValue();
}

std::u16string_view ChatMemberName(const CRZSessionMemberRecord& member)
{
    return RZWideView(member.m_displayName);
}

std::u16string_view ChatMemberName(const CRZChatRoomMemberRecord& member)
{
    return RZWideView(member.m_name);
}

std::u16string_view ChatMemberName(const CRZGuildMemberRecord& member)
{
    return RZWideView(member.m_memberName);
}

bool IsNoticeSender(std::u16string_view sender)
{
    return os::AsciiEqualNoCase(sender, kRZSystemSender) || os::AsciiEqualNoCase(sender, kRZNoticeSender);
}

std::u16string TranscriptFileName(std::u16string_view name, const os::CalendarTime& lastMessage)
{
    return os::Format(u"%s_%04d%02d%02d", std::u16string(name), lastMessage.year, lastMessage.month, lastMessage.day);
}

CRZChatPaneBase::CRZChatPaneBase(std::u16string_view historyName, RZTypingNotices typing)
    : m_historyName(historyName)
    , m_typingNotices(typing)
{
}

CRZChatPaneBase::~CRZChatPaneBase() = default;

void CRZChatPaneBase::OnAttach(CSkinElement* element)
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
    // A size the font dialog does not offer (stored by an older version) as the nearest.
    m_chatFont.height = static_cast<int32_t>(ChatFontSizeWithin(std::abs(int64_t(m_chatFont.height))));
    m_textColour = static_cast<uint32_t>(GetLocalInt(kLocalIntChatFontColour));
    ApplyChatFont();
    m_transcript.NewLogFile();
    m_lastKeyTick = os::TickCount();
    m_lastMessageTick = 0;
    m_lastTimeShown = false;
    m_lastMessageTime = os::LocalTime();
    m_tickTimer = SetTimer(kTimerTick, kTimerTickMs, SkinTimerKind::Repeating);
    SetFocusToInput();
}

void CRZChatPaneBase::FindControls()
{
    m_history = FindChild<CRZChatWebBrowserCtrl>(m_historyName);
    m_input = FindChild<CRZChatEditCtrl>(u"edit_chat");
    m_status = FindChild<CSkinTextCtrl>(u"txt_status");
    m_opponent = FindChild<CSkinTextCtrl>(u"txt_opponent");
    m_memberRegion = FindChild(u"rgn_member");
    m_historyFrame = FindChild(u"rgn_history");
    m_memberPanel = FindChild<CSkinMemberPanelCtrl>(u"member_panel");
}

os::WindowId CRZChatPaneBase::ViewWindow() const
{
    return m_host ? m_host->GetWindowHandle() : 0;
}

void CRZChatPaneBase::SetStatusText(const char16_t* text)
{
    if (m_status)
        m_status->SetText(text, SkinRepaint::Now);
}

std::u16string CRZChatPaneBase::GetStatusText() const
{
    std::u16string text;
    if (m_status)
        m_status->GetText(text);
    return text;
}

void CRZChatPaneBase::SetTitleText(const std::u16string& text)
{
    if (m_opponent)
        m_opponent->SetText(text.c_str(), SkinRepaint::Now);
}

void CRZChatPaneBase::ShowMemberList(bool shown)
{
    if (m_memberRegion)
        m_memberRegion->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
    if (m_memberPanel) {
        m_memberPanel->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
        if (shown)
            m_memberPanel->Relayout();
    }
}

void CRZChatPaneBase::SetMemberPanelText(const std::u16string& names)
{
    if (m_memberPanel)
        m_memberPanel->SetText(names.c_str());
}

void CRZChatPaneBase::SetHistoryTop(int32_t top)
{
    if (!m_history)
        return;
    m_history->TopAnchor().SetAbsolute(top);
    m_history->Relayout();
    // Its box goes with it, a pixel around it: the member list shows in the place it left,
    // not under the box as a blank band.
    if (m_historyFrame) {
        m_historyFrame->TopAnchor().SetAbsolute(top - 1);
        Invalidate();
    }
}

void CRZChatPaneBase::SetConnecting(int32_t status)
{
    m_lastConnectingStatus = status;
    m_connecting = true;
}

void CRZChatPaneBase::FellFromConnecting()
{
    if (!m_connecting)
        return;
    // The partners may still come: the check waits, and runs once.
    if (!m_reported && !m_reportTimer)
        m_reportTimer = SetTimer(kTimerReport, kTimerReportMs, SkinTimerKind::OneShot);
    m_connecting = false;
}

void CRZChatPaneBase::ReportConnectionFailure(int32_t errorCode)
{
    CRZReportUploader::GetInstance().Enqueue(kReportErrorType, kReportGameCode,
        CRZClient::GetInstance().GetMySerialHigh(), errorCode, m_lastConnectingStatus, nullptr);
    m_reported = true;
}

std::u16string CRZChatPaneBase::GetSentHeader()
{
    return SerialHeader(CRZClient::GetInstance().GetMySerial(), u"idle");
}

void CRZChatPaneBase::OnSendChatMessage()
{
    if (!m_input)
        return;
    const std::u16string text = m_input->GetText();
    m_input->Clear();
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, kMaxSenderUnits + 1, GetSenderName().c_str());
    RZCopyWide(message.m_chatHeader, GetSentHeader().c_str());
    RZCopyWide(message.m_text, kMaxTextUnits + 1, text.c_str());
    RZCopyWide(message.m_fontTag, kMaxFontTagUnits + 1, m_fontTag.c_str());
    SendRecord(message, false);
    // The message's "idle" header ends the typing state at the receivers.
    m_ownState &= ~CRZChatMemberRecord::kTyping;
}

void CRZChatPaneBase::SendNoticeMessage(int typing)
{
    if (m_typingNotices != RZTypingNotices::kSent || GetMemberCount() <= 1)
        return;
    if (typing)
        m_ownState |= CRZChatMemberRecord::kTyping;
    else
        m_ownState &= ~CRZChatMemberRecord::kTyping;
    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, kRZNoticeSender);
    RZCopyWide(message.m_chatHeader,
        SerialHeader(CRZClient::GetInstance().GetMySerial(), typing ? u"typing" : u"idle").c_str());
    SendRecord(message, true);
}

int CRZChatPaneBase::PreTranslateMessage(const os::Message& message)
{
    if (message.message != os::kMsgKeyDown)
        return 0;
    if (message.wParam == os::kVkReturn) {
        // Ctrl+Enter with the left Ctrl key starts a new line; with the right one it
        // sends. A display that does not tell the two apart reports the left one.
        const bool leftControl = os::GetKeyState(os::kVkLControl) < 0
            || (os::GetKeyState(os::kVkControl) < 0 && os::GetKeyState(os::kVkRControl) >= 0);
        if (!leftControl) {
            OnSendChatMessage();
            return 1;
        }
    } else if (message.wParam == os::kVkEscape) {
        if (const os::WindowId frame = GetFrameWindow())
            os::Post(frame, os::kMsgClose);
        return 1;
    }
    if (m_typingNotices == RZTypingNotices::kSent) {
        if (!(m_ownState & CRZChatMemberRecord::kTyping))
            SendNoticeMessage(1);
        m_lastKeyTick = os::TickCount();
    }
    return 0;
}

void CRZChatPaneBase::OnChatMessage(const CRZChatMessageRecord& message, bool ordinary)
{
    if (ordinary && message.m_text[0]) {
        OnPersonMessage();
        m_transcript.AddLine(RZWideView(message.m_senderName), RZWideView(message.m_text));
        m_lastMessageTick = os::TickCount();
        m_lastMessageTime = os::LocalTime();
    }
    if (m_typingNotices == RZTypingNotices::kSent)
        UpdateTypingState(RZWideView(message.m_chatHeader));
}

void CRZChatPaneBase::UpdateTypingState(std::u16string_view header)
{
    if (!TakesTypingHeader(header))
        return;
    bool typing = false;
    if (header.find(u"typing") != std::u16string_view::npos)
        typing = true;
    else if (header.find(u"idle") == std::u16string_view::npos)
        return;
    const uint64_t serial = LeadingSerial(header);
    if (serial == CRZClient::GetInstance().GetMySerial())
        return;
    if (!MarkTyping(serial, typing))
        return;
    RefreshTypingText();
    m_lastTimeShown = false;
}

void CRZChatPaneBase::RefreshTypingText()
{
    const std::u16string names = GetTypingNames();
    SetStatusText(names.empty() ? u"" : (names + kTypingEnd).c_str());
}

void CRZChatPaneBase::OnTimer(uint32_t timerId, uint32_t userValue)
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
        // The check runs once: its timer goes with it.
        KillTimer(timerId);
        m_reportTimer = 0;
        OnFailureCheck();
    }
}

void CRZChatPaneBase::ShowLastChatTime()
{
    if (!GetStatusText().empty())
        return;
    const int hour = m_lastMessageTime.hour;
    const char16_t* half = hour <= 11 ? u"오전" : u"오후";
    const int shownHour = hour > 12 ? hour - 12 : hour;
    const std::u16string text = os::Format(u"마지막 대화 시간 : %04d-%02d-%02d %s %02d:%02d:%02d",
        m_lastMessageTime.year, m_lastMessageTime.month, m_lastMessageTime.day, half, shownHour,
        m_lastMessageTime.minute, m_lastMessageTime.second);
    SetStatusText(text.c_str());
    m_lastTimeShown = true;
}

std::u16string CRZChatPaneBase::BuildFontTag() const
{
    char16_t tag[256] {};
    const std::u16string face(RZWideView(m_chatFont.faceName));
    os::FormatTo(tag, u"<font face=\"%s\" color=#%02x%02x%02x style=\"font-size:%dpx;%s%s%s\">", face.c_str(),
        m_textColour & 0xFF, (m_textColour >> 8) & 0xFF, (m_textColour >> 16) & 0xFF, std::abs(m_chatFont.height),
        m_chatFont.weight == 700 ? u"font-weight:bold;" : u"", m_chatFont.italic ? u"font-style:italic;" : u"",
        m_chatFont.underline ? u"text-decoration:underline;" : u"");
    return tag;
}

void CRZChatPaneBase::ApplyChatFont()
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
        m_input->SetFont(os::Font(RZWideView(m_chatFont.faceName), size, style), 1);
        // The input writes in the chosen colour on white.
        m_input->SetBrush(os::Brush(ArgbOf(m_textColour)));
        m_input->SetBackColor(0xFFFFFFFF);
    }
    m_fontTag = BuildFontTag();
}

void CRZChatPaneBase::SetChatFont(const RZLogFontW& font, uint32_t colour)
{
    m_chatFont = font;
    m_textColour = colour & 0x00FFFFFF;
    ApplyChatFont();
    ::SetChatFont(0, m_chatFont);
    SetLocalInt(kLocalIntChatFontColour, static_cast<int32_t>(m_textColour));
}

void CRZChatPaneBase::ShowFontDialog()
{
    constexpr int32_t kBold = 700;
    constexpr int32_t kNormal = 400;
    os::FontDialogRequest request;
    request.owner = GetFrameWindow();
    request.title = u"글꼴";
    request.initial.face.assign(RZWideView(m_chatFont.faceName));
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
    font.height = static_cast<int32_t>(ChatFontSizeWithin(choice->pixelSize));
    font.weight = choice->bold ? kBold : kNormal;
    font.italic = choice->italic ? 1 : 0;
    font.underline = choice->underline ? 1 : 0;
    font.strikeOut = choice->strikeOut ? 1 : 0;
    SetChatFont(font, ColourRefOf(choice->color));
}

void CRZChatPaneBase::ShowEmoticonPicker()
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

void CRZChatPaneBase::InsertEmoticon(int full, int cell)
{
    const std::u16string_view code = EmoticonCodeOfCell(full, cell);
    if (code.empty() || !m_input)
        return;
    m_input->AppendText(code);
}

void CRZChatPaneBase::ClearChat()
{
    if (m_history)
        m_history->Clear();
    m_transcript.Reset();
}

void CRZChatPaneBase::SaveChat()
{
    os::FileDialogRequest request;
    request.kind = os::FileDialogKind::Save;
    request.title = kSaveDialogTitle;
    request.owner = os::GetActiveWindow();
    request.fileName = TranscriptFileName(GetTranscriptName(), m_lastMessageTime);
    request.defaultExtension = u"txt";
    request.filters = { { u"Text File(*.txt)", u"*.txt" } };
    request.overwritePrompt = true;
    // The folder is made on the first save, so that the chooser opens in it.
    request.folder = ProgramDocumentsFolder();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(os::Utf16ToUtf8(request.folder)), error);
    const SkinWeakPtr<CRZChatPaneBase> self(this);
    const std::vector<std::u16string> chosen = os::ShowFileDialog(request);
    if (!self || chosen.empty())
        return;
    if (!m_transcript.SaveToFile(chosen.front()))
        CRZWindowManager::GetInstance().ShowModalBox(
            CRZChatTranscript::kSaveFailedText, RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
}

void CRZChatPaneBase::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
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
    } else if (name == u"btn_sendmsg") {
        OnSendChatMessage();
        // The press took the focus off the input: the next line is typed there, as after Return.
        SetFocusToInput();
    } else if (name == u"btn_font") {
        ShowFontDialog();
    } else if (name == u"btn_emoticon") {
        ShowEmoticonPicker();
    } else if (name == u"btn_eraser") {
        ClearChat();
    } else if (name == u"btn_save") {
        SaveChat();
    } else {
        OnButton(name);
    }
}

void CRZChatPaneBase::ProcessDestroyMsg()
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
    CloseConversation();
}

void CRZChatPaneBase::OnWindowSized()
{
    if (m_history)
        m_history->Relayout();
    if (m_memberPanel && (m_memberPanel->GetFlags() & kSkinVisible))
        m_memberPanel->Relayout();
}

void CRZChatPaneBase::AddChatMessage(std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text)
{
    if (m_history)
        m_history->AddChatMessage(sender, fontTag, text);
}

void CRZChatPaneBase::AddNotice(std::u16string_view text)
{
    if (m_history)
        m_history->AddNotice(text);
}

void CRZChatPaneBase::SetFocusToInput()
{
    if (m_input)
        m_input->SetFocus();
}

// ---- CRZMemberChatPane ----

template <class Record> void CRZMemberChatPane<Record>::SetMembers(const std::vector<Record>& list)
{
    m_members.clear();
    for (const Record& record : list)
        m_members.push_back({ record, 0 });
}

template <class Record>
typename CRZMemberChatPane<Record>::Member* CRZMemberChatPane<Record>::FindMember(uint64_t serial)
{
    for (Member& member : m_members) {
        if (ChatMemberSerial(member.member) == serial)
            return &member;
    }
    return nullptr;
}

template <class Record> std::u16string CRZMemberChatPane<Record>::JoinedNames() const
{
    std::u16string names;
    for (const Member& member : m_members) {
        if (!names.empty())
            names += u" | ";
        names += ChatMemberName(member.member);
    }
    return names;
}

template <class Record> bool CRZMemberChatPane<Record>::MarkTyping(uint64_t serial, bool typing)
{
    Member* member = FindMember(serial);
    if (!member)
        return false;
    const uint32_t state = typing ? (member->state | Member::kTyping) : (member->state & ~Member::kTyping);
    if (state == member->state)
        return false;
    member->state = state;
    return true;
}

template <class Record> std::u16string CRZMemberChatPane<Record>::GetTypingNames() const
{
    std::u16string names;
    for (const Member& member : m_members) {
        if (!(member.state & Member::kTyping))
            continue;
        if (!names.empty())
            names += u",";
        names += ChatMemberName(member.member);
    }
    return names;
}

template class CRZMemberChatPane<CRZSessionMemberRecord>;
template class CRZMemberChatPane<CRZChatRoomMemberRecord>;
template class CRZMemberChatPane<CRZGuildMemberRecord>;
