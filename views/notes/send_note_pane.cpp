#include "views/notes/send_note_pane.h"

#include "client/client.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/note_type.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/window_manager.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "views/conversation/input_ctrls.h"
#include "views/notes/note_actions.h"

#include <algorithm>

namespace {

constexpr char16_t kForwardFormat[] = u"\r\n-----------------------------------------------\r\n보낸 사람 : %s\r\n받은 "
                                      u"사람 : %s\r\n받은 시각 : %s\r\n\r\n%s";
constexpr char16_t kSenderUnusable[] = u"보내는 사람 정보가 올바르지 않습니다.\n[보내는 사람]을 다시 선택하세요.";
constexpr char16_t kWindowUnusable[] = u"쪽지 창을 불러오지 못해 쪽지를 보낼 수 없습니다.";
constexpr char16_t kTooLongFormat[] = u"쪽지는 %d자까지 보낼 수 있습니다.\n앞의 %d자만 보낼까요?";
constexpr char16_t kNotSentFormat[] = u"다음 받는 사람에게 쪽지를 보내지 못했습니다.\n%s";

} // namespace

CRZSendNotePane::CRZSendNotePane() = default;

CRZSendNotePane::~CRZSendNotePane() = default;

void CRZSendNotePane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    m_edit = FindChild<CRZNoteEditCtrl>(u"edit_note");
    // What is typed belongs in the text: a press on a label or a button leaves it there.
    if (m_host)
        m_host->SetPlainPress(SkinPlainPress::KeepsFocus);
}

std::vector<std::u16string> CRZSendNotePane::ParseReceivers(std::u16string_view shown)
{
    const std::u16string text = std::u16string(shown) + u";";
    std::vector<std::u16string> names;
    size_t start = 0;
    size_t end = text.find(u';', start);
    while (end != std::u16string::npos) {
        const size_t at = text.find(u'@', start);
        if (at == std::u16string::npos)
            break;
        std::u16string name = TrimBlanks(std::u16string_view(text).substr(start, at - start));
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + 1;
        end = text.find(u';', start);
    }
    return names;
}

std::u16string CRZSendNotePane::ReceiversText() const
{
    std::u16string text;
    if (auto* to = FindChild<CSkinTextCtrl>(u"txt_toid"))
        to->GetText(text);
    return text;
}

void CRZSendNotePane::SetupNewNote(uint32_t gameCode, uint32_t characterKey, const std::u16string& receivers)
{
    std::vector<CRZVirtualUserRecord> characters;
    GetMyCharacters(characters, gameCode);
    const auto mine = std::find_if(characters.begin(), characters.end(),
        [&](const CRZVirtualUserRecord& c) { return c.m_gameCode == gameCode && c.m_characterKey == characterKey; });
    if (mine != characters.end()) {
        m_sender = CRZUserRefRecord(
            gameCode, mine->m_characterName, CRZClient::GetInstance().GetMyLoginId().Get(), characterKey);
        m_senderChosen = true;
        if (auto* from = FindChild<CSkinTextCtrl>(u"txt_fromid"))
            from->SetText(
                os::Format(u"%s@%s", mine->m_characterName, GetGameShortName(gameCode)).c_str(), SkinRepaint::Later);
    }
    if (!receivers.empty())
        if (auto* to = FindChild<CSkinTextCtrl>(u"txt_toid"))
            to->SetText(receivers.c_str(), SkinRepaint::Later);
    if (m_edit) {
        m_edit->AppendText(u"");
        m_edit->SetLimit(kShortLimit);
    }
    if (m_host)
        SetImeNativeMode(m_host->GetWindowHandle(), true);
    m_lengthTimer = SetTimer(kLengthValue, kLengthMs, SkinTimerKind::Repeating);
}

void CRZSendNotePane::SetupResend(const CRZNoteInfo2Record& note)
{
    SetupNewNote(note.m_sender.m_serial.GetLow(), note.m_sender.m_serial.GetHigh(), FormatReceiverList(note));
    auto* caption = FindChild<CSkinTextCtrl>(u"txt_caption");
    if (!m_edit || !caption)
        return;
    m_edit->AppendText(note.m_noteText);
    caption->SetText(u"쪽지 보내기", SkinRepaint::Later);
    m_longNote = false;
}

void CRZSendNotePane::SetupForward(const CRZNoteInfo2Record& note)
{
    const CRZUserRefRecord& owner = note.m_sentByte == 1 ? note.m_sender : GetNoteFirstEntry(note);
    SetupNewNote(owner.m_serial.GetLow(), owner.m_serial.GetHigh(), u"");
    auto* caption = FindChild<CSkinTextCtrl>(u"txt_caption");
    if (!m_edit || !caption)
        return;
    const RZSystemTime t = NoteLocalTime(note.m_noteTime);
    const std::u16string time = os::Format(u"%02d-%02d %02d:%02d:%02d", int { t.month }, int { t.day }, int { t.hour },
        int { t.minute }, int { t.second });
    const std::u16string block
        = os::Format(kForwardFormat, FormatNoteSender(note), FormatReceiverList(note), time, note.m_noteText);
    m_edit->SetLimit(kLongLimit);
    m_edit->AppendText(std::u16string_view(block).substr(0, kLongLimit));
    m_edit->SetSel(0, 0);
    caption->SetText(u"쪽지 전달", SkinRepaint::Later);
    m_longNote = true;
    ShowLength();
}

void CRZSendNotePane::ShowLength()
{
    auto* length = FindChild<CSkinTextCtrl>(u"txt_length");
    if (!length || !m_edit)
        return;
    length->SetText(
        os::Format(u"%d/%d", m_edit->GetTextLength(), m_longNote ? kLongLimit : kShortLimit).c_str(), SkinRepaint::Now);
}

void CRZSendNotePane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (timerId == m_lengthTimer && userValue == kLengthValue)
        ShowLength();
    CSkinPane::OnTimer(timerId, userValue);
}

void CRZSendNotePane::KillLengthTimer()
{
    if (m_lengthTimer)
        KillTimer(m_lengthTimer);
    m_lengthTimer = 0;
}

void CRZSendNotePane::Close()
{
    if (const os::WindowId frame = GetFrameWindow())
        os::Post(frame, os::kMsgClose);
}

int32_t CRZSendNotePane::Box(const char16_t* text)
{
    // The window may close while the box waits (a close-all): then nothing is left here.
    const SkinWeakPtr<CRZSendNotePane> self(this);
    const int32_t answer = NoteBox(text, RZMODAL_NOTICE, GetFrameWindow());
    if (self)
        FocusText();
    return answer;
}

void CRZSendNotePane::FocusText()
{
    // Our skin's text is "edit_note"; a skin with an "edit_content" names its own.
    CSkinCtrl* content = FindChild(u"edit_content");
    if (!content)
        content = m_edit;
    if (content && (content->GetFlags() & kSkinInitialFocus) && m_host)
        m_host->SetFocusCtrl(content);
}

std::u16string CRZSendNotePane::EntriesOf(const std::vector<std::u16string>& names) const
{
    const std::u16string game = GetGameShortName(m_sender.m_serial.GetLow());
    std::u16string text;
    for (const std::u16string& name : names)
        text += name + u"@" + game + u";";
    return text;
}

int CRZSendNotePane::Send()
{
    if (!m_senderChosen) {
        Box(u"[보내는 사람]을 먼저 선택하세요");
        return 0;
    }
    // Whatever stops the note, the window stays with what the user wrote, and says why.
    const uint32_t gameCode = m_sender.m_serial.GetLow();
    const uint32_t characterKey = m_sender.m_serial.GetHigh();
    if (!gameCode || !characterKey) {
        Box(kSenderUnusable);
        return 0;
    }
    auto* to = FindChild<CSkinTextCtrl>(u"txt_toid");
    if (!m_edit || !to) {
        Box(kWindowUnusable);
        return 0;
    }
    const std::u16string receivers = ReceiversText();
    if (receivers + u";" == std::u16string(kReceiversHint) + u";") {
        Box(u"[받는 사람]을 선택하세요.");
        return 0;
    }
    std::u16string text = m_edit->GetText();
    while (!text.empty() && IsNoteBlank(text.back()))
        text.pop_back();
    if (text.empty()) {
        Box(u"내용이 없습니다.");
        return 0;
    }
    const std::vector<std::u16string> names = ParseReceivers(receivers);
    if (names.empty()) {
        Box(u"받는 사람이 없습니다.");
        return 0;
    }
    // A text past the limit goes only cut, and only once the user has seen where.
    const int32_t limit = m_edit->GetLimit();
    if (limit > 0 && text.size() > static_cast<size_t>(limit)) {
        const SkinWeakPtr<CRZSendNotePane> self(this);
        const int32_t answer = NoteBox(os::Format(kTooLongFormat, limit, limit), RZMODAL_QUESTION, GetFrameWindow());
        if (!self || answer != 1)
            return 0;
        text.resize(static_cast<size_t>(limit));
        m_edit->SetText(text);
    }
    CRZClient& client = CRZClient::GetInstance();
    std::vector<std::u16string> failed;
    std::vector<std::u16string> batch;
    const auto sendBatch = [&] {
        std::u16string list;
        for (const std::u16string& name : batch)
            list += name + u";";
        if (!client.SendNoteMsg(NoteTypeWord(RZNoteType::General), 0, 0, list.c_str(), text.c_str(), nullptr, nullptr,
                gameCode, characterKey))
            failed.insert(failed.end(), batch.begin(), batch.end());
        batch.clear();
    };
    for (const std::u16string& name : names) {
        batch.push_back(name);
        if (batch.size() == kBatch)
            sendBatch();
    }
    if (!batch.empty())
        sendBatch();
    if (failed.empty())
        return 1;
    // The window stays for those the core refused: sending again goes to them alone.
    to->SetText(EntriesOf(failed).c_str(), SkinRepaint::Now);
    std::u16string list;
    for (const std::u16string& name : failed)
        list += (list.empty() ? u"" : u", ") + name;
    Box(os::Format(kNotSentFormat, list).c_str());
    return 0;
}

void CRZSendNotePane::PickSender()
{
    CRZUserRefRecord chosen;
    if (!CRZWindowManager::GetInstance().AskSelectCharacter(
            GetFrameWindow(), [&chosen](const CRZUserRefRecord& character) { chosen = character; }))
        return;
    const uint32_t gameCode = chosen.m_serial.GetLow();
    const uint32_t characterKey = chosen.m_serial.GetHigh();
    if (!gameCode || !characterKey)
        return;
    const bool sameIdentity
        = m_senderChosen && m_sender.m_serial.GetLow() == gameCode && m_sender.m_serial.GetHigh() == characterKey;
    m_sender = chosen;
    m_senderChosen = true;
    if (auto* from = FindChild<CSkinTextCtrl>(u"txt_fromid"))
        from->SetText(os::Format(u"%s@%s", chosen.m_nickname, GetGameShortName(gameCode)).c_str(), SkinRepaint::Now);
    // Receivers of another identity do not carry over.
    if (!sameIdentity)
        if (auto* to = FindChild<CSkinTextCtrl>(u"txt_toid"))
            to->SetText(kReceiversHint, SkinRepaint::Now);
}

void CRZSendNotePane::PickReceivers()
{
    if (!m_senderChosen) {
        Box(u"보내는 사람을 선택하세요.");
        return;
    }
    std::vector<std::u16string> names;
    if (!CRZWindowManager::GetInstance().AskSelectReceivers(m_sender.m_serial.GetLow(), m_sender.m_serial.GetHigh(),
            false, ParseReceivers(ReceiversText()), GetFrameWindow(),
            [&names](std::vector<std::u16string> listed) { names = std::move(listed); }))
        return;
    if (auto* to = FindChild<CSkinTextCtrl>(u"txt_toid"))
        to->SetText(EntriesOf(names).c_str(), SkinRepaint::Now);
    // Back to the text, so that what the user types next is the note's.
    FocusText();
}

void CRZSendNotePane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    if (name == u"btn_close" || name == u"btn_close2" || name == u"btn_cancel") {
        Close();
    } else if (name == u"btn_minimize") {
        if (const os::WindowId frame = GetFrameWindow())
            os::ShowWindow(frame, os::ShowCommand::Minimize);
    } else if (name == u"btn_recv") {
        PickReceivers();
    } else if (name == u"btn_sent") {
        PickSender();
    } else if (name == u"btn_sendnote") {
        if (Send())
            Close();
    }
}
