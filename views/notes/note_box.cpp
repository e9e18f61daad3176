#include "views/notes/note_box.h"

#include "client/client.h"
#include "os/base/process.h"
#include "os/gfx/graphics.h"
#include "os/text/format.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "protocol/game_catalogue.h"
#include "protocol/note_type.h"
#include "shell/app_utilities.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/game_marks.h"
#include "views/main/list_items.h"
#include "views/main/main_commands.h"
#include "views/notes/note_actions.h"
#include "views/notes/note_item.h"

#include <algorithm>
#include <set>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kSelectorReceivedAndSent = 2;
constexpr uint32_t kSelectorSaved = 3;
constexpr uint32_t kAnyNote = static_cast<uint32_t>(-1);
constexpr int kFadeSteps = 7;
// The id and memo fields hold no more than the records do.
constexpr int32_t kDefaultFieldLimit = 30;
constexpr int32_t kMaxFieldLimit = 31;

constexpr char16_t kBadIdText[] = u"아이디를 정확히 입력해 주세요.";

// The id field of the refused senders' form holds its hint as text until it takes the
// focus: drawn grey, it does not pass for something typed.
constexpr os::Argb kIdHintInk = 0xFFA9B1BA;
constexpr os::Argb kIdInk = 0xFF1F2933;

// Per box: its tab, its tab while current, its caption, the name column's header and the
// count text.
struct BoxLook {
    const char16_t* tab;
    const char16_t* currentTab;
    const char16_t* caption;
    const char16_t* nameHeader;
    const char16_t* count;
};
constexpr BoxLook kBoxes[] = {
    { u"btn_tempnotebox_recv", u"btn_tempnotebox_recv_selected", u"받은 쪽지함", u"보낸 사람", u"(%d)" },
    { u"btn_tempnotebox_send", u"btn_tempnotebox_send_selected", u"보낸 쪽지함", u"받은 사람", u"(%d)" },
    { u"btn_permnotebox", u"btn_permbox_selected", u"보관함", u"보낸/받은 사람", u"(%d/200)" },
    { u"btn_rejected", u"btn_rejected_selected", nullptr, nullptr, u"(%d/30)" },
};

// The eight note buttons that the shown note's kind chooses among.
constexpr const char16_t* kNoteButtons[] = { u"btn_reply", u"btn_forward", u"btn_accuse", u"btn_guildhome",
    u"btn_punishment", u"btn_camp", u"btn_newnote", u"btn_resend" };

// The buttons of a received note by its kind, and of a sent note, right to left.
constexpr const char16_t* kGeneralButtons[] = { u"btn_accuse", u"btn_forward", u"btn_reply" };
constexpr const char16_t* kGuildButtons[] = { u"btn_accuse", u"btn_forward", u"btn_guildhome" };
constexpr const char16_t* kWarningButtons[] = { u"btn_forward", u"btn_punishment" };
constexpr const char16_t* kGuildNoticeButtons[] = { u"btn_forward", u"btn_guildhome" };
constexpr const char16_t* kForwardButton[] = { u"btn_forward" };

std::span<const char16_t* const> ReceivedButtons(uint32_t type, uint32_t subType)
{
    switch (AsNoteType(type)) {
    case RZNoteType::General: return kGeneralButtons;
    case RZNoteType::GuildGroup: return kGuildButtons;
    case RZNoteType::OperatorWarning: return kWarningButtons;
    case RZNoteType::GuildNotice:
        return AsGuildNoticeType(subType) == RZGuildNoticeType::GuildGroup
            ? std::span<const char16_t* const>(kGuildButtons)
            : kGuildNoticeButtons;
    case RZNoteType::OperatorNotice: return kForwardButton;
    default: return {};
    }
}

int32_t FieldLimit(const CSkinEditCtrl& edit)
{
    const int32_t limit = edit.GetLimitText();
    return limit > 0 ? std::min(limit, kMaxFieldLimit) : kDefaultFieldLimit;
}

} // namespace

// ---------------------------------------------------------------------------------
// The pane

CRZNoteBoxPane::CRZNoteBoxPane() = default;

CRZNoteBoxPane::~CRZNoteBoxPane() = default;

CSkinCtrl* CRZNoteBoxPane::Control(std::u16string_view name) const
{
    if (CSkinCtrl* control = FindChild(name))
        return control;
    for (CSkinCtrl* page : { m_notePage, m_configPage })
        if (page)
            if (CSkinCtrl* control = page->FindChild(name))
                return control;
    return nullptr;
}

CSkinListCtrl* CRZNoteBoxPane::NoteList() const
{
    return Control<CSkinListCtrl>(u"list_note");
}

CSkinListCtrl* CRZNoteBoxPane::RejectList() const
{
    return Control<CSkinListCtrl>(u"list_rejected");
}

CRZNoteItemCtrl* CRZNoteBoxPane::NoteItem(size_t index) const
{
    CSkinListCtrl* list = NoteList();
    return list ? list->GetItem<CRZNoteItemCtrl>(index) : nullptr;
}

void CRZNoteBoxPane::SetShown(std::u16string_view name, bool shown)
{
    if (CSkinCtrl* control = Control(name))
        control->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
}

void CRZNoteBoxPane::SetText(std::u16string_view name, const std::u16string& text)
{
    if (auto* label = Control<CSkinTextCtrl>(name))
        label->SetText(text.c_str(), SkinRepaint::Later);
}

void CRZNoteBoxPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    m_notePage = FindChild(u"pane_notebox");
    m_configPage = FindChild(u"pane_noteconfig");
    for (size_t i = 0; i < kBoxCount; ++i) {
        m_tabs[i] = FindChild(kBoxes[i].tab);
        m_currentTabs[i] = FindChild(kBoxes[i].currentTab);
        m_blueDots[i] = FindChild(os::Format(u"icon_dot_blue%d", static_cast<int>(i + 1)));
        m_grayDots[i] = FindChild(os::Format(u"icon_dot_gray%d", static_cast<int>(i + 1)));
    }
    SetFilter(kRZHomePortalGameCode);
    SelectBox(kReceived);
    m_pollTimer = SetTimer(kPollValue, kPollMs, SkinTimerKind::Repeating);
    m_scroll.fill(0);
}

void CRZNoteBoxPane::KillPollTimer()
{
    if (m_pollTimer)
        KillTimer(m_pollTimer);
    m_pollTimer = 0;
}

void CRZNoteBoxPane::OnWindowSized()
{
    for (CSkinListCtrl* list : { NoteList(), RejectList() })
        if (list)
            list->UpdateScroll(SkinRelayout::Later);
    if (auto* body = Control<CRZNoteWebBrowserCtrl>(u"note_webbrowser"))
        body->Relayout();
}

void CRZNoteBoxPane::SelectBox(int box)
{
    if (box < kReceived || box > kRefused)
        return;
    CSkinListCtrl* list = NoteList();
    auto* scroll = list ? list->FindChild<CSkinScrollCtrl>(u"list_scroll") : nullptr;
    if (scroll)
        m_scroll[static_cast<size_t>(m_box)] = scroll->GetScrollPos();
    {
        m_box = box;
        m_selected[static_cast<size_t>(box)] = -1;
        for (size_t i = 0; i < kBoxCount; ++i) {
            const bool current = static_cast<int>(i) == box;
            for (auto [control, shown] : { std::pair { m_tabs[i], !current }, std::pair { m_currentTabs[i], current },
                     std::pair { m_grayDots[i], !current }, std::pair { m_blueDots[i], current } })
                if (control)
                    control->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
        }
        const bool refused = box == kRefused;
        if (m_notePage)
            m_notePage->SetFlag(kSkinVisible, refused ? SkinFlagState::Clear : SkinFlagState::Set);
        if (m_configPage)
            m_configPage->SetFlag(kSkinVisible, refused ? SkinFlagState::Set : SkinFlagState::Clear);
        if (auto* body = Control<CRZNoteWebBrowserCtrl>(u"note_webbrowser"))
            body->SetFlag(1, refused ? SkinFlagState::Clear : SkinFlagState::Set);
        if (box == kReceived || box == kSent) {
            if (box == kSent)
                ShowBox();
            SetShown(u"btn_save_selected", true);
            if (auto* save = Control<CSkinButtonCtrl>(u"btn_save_selected"))
                save->SetState(CSkinButtonCtrl::kNormal, SkinRepaint::Later);
            ShowNote();
        } else if (box == kSaved) {
            SetShown(u"btn_save_selected", false);
            ShowNote();
        } else {
            SetFilter(m_filterGame);
        }
    }
    if (box == kRefused)
        FillRejectList();
    else
        FillNoteList();
    if (scroll)
        scroll->ScrollTo(m_scroll[static_cast<size_t>(box)], SkinRepaint::Now);
}

void CRZNoteBoxPane::FillNoteList()
{
    CSkinListCtrl* list = NoteList();
    if (!list)
        return;
    {
        std::set<uint32_t> ticked;
        for (size_t i = 0; i < list->GetItemCount(); ++i)
            if (CRZNoteItemCtrl* item = NoteItem(i); item && item->GetName() != u"item1" && item->IsChecked())
                ticked.insert(item->GetNote().m_noteSerial);
        list->DeleteAllItems();

        std::vector<CRZNoteInfo2Record> notes;
        CRZClient& client = CRZClient::GetInstance();
        const auto add = [list](const CRZNoteInfo2Record& note, int sentBox, bool tick) {
            auto item = std::make_unique<CRZNoteItemCtrl>();
            if (!item->Create(note, sentBox, 0))
                return;
            if (tick)
                item->SetChecked(SkinCheck::Checked);
            list->AddItem(std::move(item));
        };
        if (m_box == kReceived || m_box == kSent) {
            if (client.GetNoteBox2(kSelectorReceivedAndSent, kAnyNote, notes))
                for (const CRZNoteInfo2Record& note : notes)
                    if (note.m_sentByte == (m_box == kSent ? 1u : 0u))
                        add(note, m_box == kSent ? 1 : 0, m_box == kReceived && ticked.contains(note.m_noteSerial));
        } else if (m_box == kSaved) {
            if (client.GetNoteBox2(kSelectorSaved, kAnyNote, notes))
                for (CRZNoteInfo2Record& note : notes) {
                    note.m_read = 1;
                    add(note, 0, false);
                }
        }
        list->SortItems(SkinSortOrder::Descending, SkinNotify::Quiet);
        ShowBox();
        list->UpdateScroll(SkinRelayout::Now);
    }
    Invalidate();
}

void CRZNoteBoxPane::FillRejectList()
{
    CSkinListCtrl* list = RejectList();
    if (!list)
        return;
    {
        list->DeleteAllItems();
        std::vector<CRZRejectedUserRecord> users;
        if (CRZClient::GetInstance().GetRejectedUserList(users))
            for (const CRZRejectedUserRecord& user : users) {
                auto item = std::make_unique<CRZRejectListItem2Ctrl>();
                if (item->Create(user))
                    list->AddItem(std::move(item));
            }
        list->SortItems(SkinSortOrder::Ascending, SkinNotify::Quiet);
        ShowBox();
        list->UpdateScroll(SkinRelayout::Now);
    }
    Invalidate();
}

void CRZNoteBoxPane::ShowBox()
{
    const BoxLook& look = kBoxes[static_cast<size_t>(m_box)];
    if (m_box == kRefused) {
        CSkinListCtrl* list = RejectList();
        if (list && Control(u"txt_rejectcount"))
            SetText(u"txt_rejectcount", os::Format(look.count, static_cast<int>(list->GetItemCount())));
        return;
    }
    CSkinListCtrl* list = NoteList();
    auto* name = Control<CSkinTextCtrl>(u"txt_boxname");
    auto* count = Control<CSkinTextCtrl>(u"txt_notecount");
    CSkinListHeaderCtrl* header = list ? list->GetHeader() : nullptr;
    auto* nameColumn = header ? dynamic_cast<CSkinTextCtrl*>(header->GetColumn(2)) : nullptr;
    if (!list || !name || !count || !nameColumn)
        return;
    name->SetText(look.caption, SkinRepaint::Later);
    nameColumn->SetText(look.nameHeader, SkinRepaint::Later);
    count->SetText(os::Format(look.count, static_cast<int>(list->GetItemCount())).c_str(), SkinRepaint::Later);
    int32_t width = 0;
    int32_t height = 0;
    name->MeasureText(width, height, 0);
    count->LeftAnchor().SetAbsolute(SkinWrap32(int64_t { name->LeftAnchor().GetValue() } + width + 2));
}

void CRZNoteBoxPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (timerId == m_pollTimer && userValue == kPollValue)
        Poll();
    CSkinPane::OnTimer(timerId, userValue);
}

void CRZNoteBoxPane::Poll()
{
    if (m_box == kRefused)
        return;
    CSkinListCtrl* list = NoteList();
    if (!list)
        return;
    int& selected = m_selected[static_cast<size_t>(m_box)];
    const int before = selected;
    const size_t count = list->GetItemCount();
    CRZNoteItemCtrl* row = selected >= 0 ? NoteItem(static_cast<size_t>(selected)) : nullptr;
    if (selected < 0 || static_cast<size_t>(selected) >= count || !row || !row->IsActive()) {
        for (size_t i = 0; i < count; ++i) {
            CRZNoteItemCtrl* item = NoteItem(i);
            if (item && (item->IsActive() || (item->GetCheckBox() && item->GetCheckBox()->IsActive()))) {
                selected = static_cast<int>(i);
                m_shown = item->GetNote();
                break;
            }
        }
    }
    // After a refill another note may stand at the selected row: a click on it shows it,
    // although the row's number did not change.
    CRZNoteItemCtrl* now = selected >= 0 ? NoteItem(static_cast<size_t>(selected)) : nullptr;
    const bool otherNote = now && now->IsActive() && now->GetNote().m_noteSerial != m_shown.m_noteSerial;
    if (selected == before && !otherNote)
        return;
    if (otherNote)
        m_shown = now->GetNote();
    CRZClient::GetInstance().ProcessNoteRead(m_shown.m_noteSerial);
    ShowNote();
    Invalidate();
}

void CRZNoteBoxPane::ShowNote()
{
    auto* from = Control<CSkinTextCtrl>(u"txt_fromid");
    auto* to = Control<CSkinTextCtrl>(u"txt_toid");
    auto* time = Control<CSkinTextCtrl>(u"txt_timestamp");
    auto* type = Control<CSkinTextCtrl>(u"txt_type");
    auto* body = Control<CRZNoteWebBrowserCtrl>(u"note_webbrowser");
    if (!from || !to || !time || !type || !body)
        return;
    for (const char16_t* button : kNoteButtons)
        SetShown(button, false);
    if (m_selected[static_cast<size_t>(m_box)] < 0) {
        from->SetText(u"보낸 사람 :", SkinRepaint::Later);
        to->SetText(u"받는 사람 :", SkinRepaint::Later);
        time->SetText(u"받은 시간 :", SkinRepaint::Later);
        type->SetText(u"", SkinRepaint::Later);
        body->SetText(HtmlEscape(u""));
        body->Relayout();
        SetShown(u"btn_save", false);
        SetShown(u"btn_delete", false);
        return;
    }
    const CRZNoteInfo2Record& note = m_shown;
    const bool sent = note.m_sentByte == 1;
    const RZSystemTime t = NoteLocalTime(note.m_noteTime);
    from->SetText(os::Format(u"보낸 사람 : %s", FormatNoteSender(note)).c_str(), SkinRepaint::Later);
    to->SetText(os::Format(u"받는 사람 : %s", FormatReceiverList(note)).c_str(), SkinRepaint::Later);
    time->SetText(os::Format(u"%s : %04d-%02d-%02d %02d:%02d:%02d", sent ? u"보낸 시간" : u"받은 시간", int { t.year },
                      int { t.month }, int { t.day }, int { t.hour }, int { t.minute }, int { t.second })
                      .c_str(),
        SkinRepaint::Later);
    type->SetText(os::Format(u"(%s)", GetNoteTypeName(note)).c_str(), SkinRepaint::Later);
    int32_t width = 0;
    int32_t height = 0;
    from->MeasureText(width, height, 0);
    type->LeftAnchor().SetAbsolute(SkinWrap32(int64_t { from->LeftAnchor().GetValue() } + width));
    body->SetText(HtmlEscape(note.m_noteText));
    body->Relayout();

    SetShown(u"btn_save", m_box != kSaved);
    SetShown(u"btn_delete", true);
    if (sent) {
        const bool supported = IsSenderGameSupported(note);
        PlaceNoteButtons(kForwardButton, supported);
        SetShown(u"btn_resend", supported);
        SetShown(u"btn_newnote", supported);
    } else {
        PlaceNoteButtons(ReceivedButtons(note.m_type, note.m_subType), IsReceiverGameSupported(note));
    }
}

void CRZNoteBoxPane::PlaceNoteButtons(std::span<const char16_t* const> buttons, bool shown)
{
    if (!m_notePage)
        return;
    CSkinAnchor* previous = nullptr;
    for (const char16_t* name : buttons) {
        CSkinCtrl* button = Control(name);
        if (!button)
            continue;
        const int32_t width = button->GetRect().width;
        if (previous)
            button->LeftAnchor().SetRelative(-3 - width, previous);
        else
            button->LeftAnchor().SetRelative(-9 - width, &m_notePage->RightAnchor());
        button->RightAnchor().SetRelative(width - 1, &button->LeftAnchor());
        button->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
        previous = &button->LeftAnchor();
    }
}

void CRZNoteBoxPane::SetFilter(uint32_t gameCode)
{
    auto* game = Control<CSkinTextCtrl>(u"txt_selectgame");
    auto* id = Control<CSkinEditCtrl>(u"edit_id");
    auto* memo = Control<CSkinEditCtrl>(u"edit_memo");
    if (!game || !id || !memo)
        return;
    m_filterGame = gameCode;
    game->SetText(GetGameFullName(gameCode).c_str(), SkinRepaint::Now);
    memo->SetText(u"");
    id->SetBrush(os::Brush(kIdHintInk));
    id->SetText(IdHint(gameCode));
    // An edit's SetText leaves the repaint to its caller.
    memo->Invalidate();
    id->Invalidate();
}

const char16_t* CRZNoteBoxPane::IdHint(uint32_t gameCode)
{
    if (CRZGameDescriptorRegistry::IsPortalCode(gameCode))
        return u"젤보 닉네임을 입력하세요";
    if (CRZGameDescriptorRegistry::GetInstance().HasServerList(gameCode))
        return u"[서버명]캐릭터명을 입력하세요";
    return u"게임 아이디를 입력하세요";
}

void CRZNoteBoxPane::SaveSelected()
{
    CSkinListCtrl* list = NoteList();
    if (!list || (m_box != kReceived && m_box != kSent))
        return;
    for (size_t i = 0; i < list->GetItemCount(); ++i)
        if (CRZNoteItemCtrl* item = NoteItem(i); item && item->IsChecked())
            CRZClient::GetInstance().ProcessNoteSave(item->GetNote().m_noteSerial);
}

void CRZNoteBoxPane::DeleteSelected()
{
    CSkinListCtrl* list = NoteList();
    if (!list || m_box == kRefused)
        return;
    int& selected = m_selected[static_cast<size_t>(m_box)];
    for (size_t i = 0; i < list->GetItemCount(); ++i) {
        CRZNoteItemCtrl* item = NoteItem(i);
        if (!item || !item->IsChecked())
            continue;
        CRZClient::GetInstance().ProcessNoteDelete(item->GetNote().m_noteSerial);
        if (selected == static_cast<int>(i))
            selected = -1;
    }
}

void CRZNoteBoxPane::AddRejectedUser()
{
    auto* id = Control<CSkinEditCtrl>(u"edit_id");
    auto* memo = Control<CSkinEditCtrl>(u"edit_memo");
    if (!id || !memo)
        return;
    std::u16string name = TrimBlanks(id->GetText());
    if (name == IdHint(m_filterGame))
        name.clear();
    if (name.empty() || name.size() > static_cast<size_t>(FieldLimit(*id))) {
        NoteBox(kBadIdText, RZMODAL_NOTICE, GetFrameWindow());
        return;
    }
    const std::u16string note = memo->GetText().substr(0, static_cast<size_t>(FieldLimit(*memo)));
    CRZRejectedUserRecord record(CRZUserRefRecord(m_filterGame, name.c_str(), u"", 0), note.c_str());
    CRZClient::GetInstance().AppendRejectedUser(record);
    id->SetText(u"");
    memo->SetText(u"");
    FillRejectList();
}

void CRZNoteBoxPane::RemoveRejectedUsers()
{
    CSkinListCtrl* list = RejectList();
    if (!list)
        return;
    {
        for (size_t i = 0; i < list->GetItemCount(); ++i)
            if (auto* item = list->GetItem<CRZRejectListItem2Ctrl>(i); item && item->GetCheck())
                CRZClient::GetInstance().RemoveRejectedUser(item->GetRecord());
    }
    FillRejectList();
}

void CRZNoteBoxPane::SelectAll(SkinCheck state)
{
    CSkinListCtrl* list = m_box == kRefused ? RejectList() : NoteList();
    if (!list)
        return;
    for (size_t i = 0; i < list->GetItemCount(); ++i) {
        if (auto* note = list->GetItem<CRZNoteItemCtrl>(i))
            note->SetChecked(state);
        else if (auto* user = list->GetItem<CRZRejectListItem2Ctrl>(i))
            user->SetChecked(state);
    }
    Invalidate();
}

void CRZNoteBoxPane::ClearSelectAll()
{
    CSkinListCtrl* list = m_box == kRefused ? RejectList() : NoteList();
    CSkinListHeaderCtrl* header = list ? list->GetHeader() : nullptr;
    if (auto* all = header ? dynamic_cast<CSkinCheckCtrl*>(header->GetColumn(0)) : nullptr)
        all->SetCheck(SkinCheck::Unchecked, SkinRepaint::Now);
}

void CRZNoteBoxPane::ReportNote()
{
    ::ReportNote(m_shown, GetFrameWindow());
}

void CRZNoteBoxPane::AfterChange()
{
    m_selected[static_cast<size_t>(m_box)] = -1;
    ShowNote();
    FillNoteList();
}

void CRZNoteBoxPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (!sender)
        return;
    const std::u16string& name = sender->GetName();
    if (code == kSkinNotifyValueChanged) {
        if (name == u"head0") {
            SelectAll(value ? SkinCheck::Checked : SkinCheck::Unchecked);
        } else if (value == 0) {
            ClearSelectAll();
        }
        return;
    }
    if (code == kSkinNotifyGotFocus) {
        auto* id = dynamic_cast<CSkinEditCtrl*>(sender);
        if (name == u"edit_id" && id && id->GetText() == IdHint(m_filterGame)) {
            id->SetBrush(os::Brush(kIdInk));
            id->SetText(u"");
        }
        return;
    }
    if (code != kSkinNotifyClicked)
        return;
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZClient& client = CRZClient::GetInstance();
    const os::WindowId frame = GetFrameWindow();
    bool clearAll = true;
    if (name == u"btn_minimize") {
        if (frame)
            os::ShowWindow(frame, os::ShowCommand::Minimize);
    } else if (name == u"btn_close") {
        manager.CloseNoteBox(false);
    } else if (name == u"btn_tempnotebox_recv") {
        SelectBox(kReceived);
    } else if (name == u"btn_tempnotebox_send") {
        SelectBox(kSent);
    } else if (name == u"btn_permnotebox") {
        SelectBox(kSaved);
    } else if (name == u"btn_rejected") {
        SelectBox(kRefused);
    } else if (name == u"btn_sendnote") {
        if (!IsLoggedOut() && !RefusedWhileLoggingIn(frame) && IsLoggedIn()) {
            uint32_t gameCode = 0;
            uint32_t characterKey = 0;
            manager.GetSelectedGameKey(gameCode, characterKey);
            manager.OpenSendNote(gameCode, characterKey, u"");
        }
    } else if (name == u"btn_save_selected") {
        SaveSelected();
        AfterChange();
    } else if (name == u"btn_delete_selected") {
        DeleteSelected();
        AfterChange();
    } else if (name == u"btn_reply") {
        if (!RefusedWhileLoggingIn(frame)) {
            const CRZUserRefRecord& me = GetNoteFirstEntry(m_shown);
            manager.OpenSendNote(me.m_serial.GetLow(), me.m_serial.GetHigh(), m_shown.m_sender.m_nickname);
        }
    } else if (name == u"btn_forward") {
        if (!RefusedWhileLoggingIn(frame))
            manager.OpenForwardNote(m_shown);
    } else if (name == u"btn_accuse") {
        clearAll = ::ReportNote(m_shown, frame);
    } else if (name == u"btn_guildhome") {
        OpenNoteGuildHome(m_shown);
    } else if (name == u"btn_punishment") {
        OpenPenaltyPage();
    } else if (name == u"btn_newnote") {
        if (!RefusedWhileLoggingIn(frame)) {
            CRZNoteInfo2Record blank = m_shown;
            blank.m_noteText[0] = 0;
            manager.OpenNote(blank);
        }
    } else if (name == u"btn_resend") {
        if (!RefusedWhileLoggingIn(frame))
            manager.OpenNote(m_shown);
    } else if (name == u"btn_save") {
        client.ProcessNoteSave(m_shown.m_noteSerial);
        AfterChange();
    } else if (name == u"btn_delete") {
        client.ProcessNoteDelete(m_shown.m_noteSerial);
        AfterChange();
    } else if (name == u"btn_reject") {
        AddRejectedUser();
    } else if (name == u"btn_remove") {
        RemoveRejectedUsers();
    } else if (name == u"btn_down_game") {
        CSkinCtrl* anchor = Control(u"txt_selectgame");
        const CSkinRect r = (anchor ? anchor : sender)->GetRect();
        const os::Point point { anchor ? r.x - 7 : r.x, r.y + r.height };
        const os::Point screen = m_host ? os::ClientToScreen(m_host->GetWindowHandle(), point) : point;
        CRZShellServices::GetInstance().ShowPopupMenu(kNoteBoxGameMenu, this, screen.x, screen.y, true);
    }
    if (clearAll)
        ClearSelectAll();
}

void CRZNoteBoxPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId != kNoteBoxGameMenu || !menu)
        return;
    std::vector<CRZGameCodeRecord> games;
    CRZClient::GetInstance().GetSupportGameList(games);
    for (CRZGameCodeRecord& game : games)
        AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_NOTEBOX_GAME, GetGameFullName(game.m_gameCode).c_str(),
            nullptr, false, CRZCommandData().Record(game).Bytes());
}

// ---------------------------------------------------------------------------------
// The view

CRZNoteBoxView::CRZNoteBoxView() = default;

CRZNoteBoxView::~CRZNoteBoxView() = default;

os::LResult CRZNoteBoxView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinView::OnCreate(message, wParam, lParam, handled);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZNoteBoxPane>(), u"notebox_pane");
    CRZNoteBoxPane* pane = m_pane.Get();
    if (!pane)
        return 0;
    FillFrame();
    m_host.StartShowAnimation(pane, kSkinAnimFadeIn, kFadeSteps, 0);
    pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    return 0;
}

os::LResult CRZNoteBoxView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZNoteBoxPane* pane = m_pane.Get()) {
        pane->KillPollTimer();
        pane->Destroy();
    }
    return CSkinView::OnDestroy(message, wParam, lParam, handled);
}

bool CRZNoteBoxView::PreTranslateMessage(os::Message& message)
{
    if (PostCloseOnKey(message, true))
        return true;
    return CSkinView::PreTranslateMessage(message);
}

os::LResult CRZNoteBoxView::OnSize(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    const os::LResult result = CSkinView::OnSize(message, wParam, lParam, handled);
    UpdateWindowRegion();
    return result;
}

void CRZNoteBoxView::UpdateWindowRegion()
{
    if (const os::WindowId frame = os::GetParent(m_hWnd)) {
        const os::Rect client = os::GetClientRect(frame);
        SetFrameRegion(SkinCardWindowRegion(client.Width(), client.Height(), 4));
    }
}

template <class Work> void CRZNoteBoxView::OnOwnThread(Work work)
{
    const os::WindowId window = m_hWnd;
    if (!window)
        return;
    // The pane may be gone by the time a posted run arrives.
    const auto run = [pane = m_pane, work] {
        if (CRZNoteBoxPane* live = pane.Get())
            work(*live);
    };
    if (os::WindowThreadId(window) == os::CurrentThreadId())
        run();
    else
        os::PostToOwnerThread(window, run);
}

void CRZNoteBoxView::RefreshNoteList()
{
    OnOwnThread([](CRZNoteBoxPane& pane) { pane.FillNoteList(); });
}

void CRZNoteBoxView::RefreshRejectList()
{
    OnOwnThread([](CRZNoteBoxPane& pane) { pane.FillRejectList(); });
}

void CRZNoteBoxView::SetFilter(uint32_t gameCode)
{
    OnOwnThread([gameCode](CRZNoteBoxPane& pane) { pane.SetFilter(gameCode); });
}
