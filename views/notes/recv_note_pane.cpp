#include "views/notes/recv_note_pane.h"

#include "client/client.h"
#include "os/text/format.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "portal/game_descriptor.h"
#include "protocol/note_type.h"
#include "protocol/status.h"
#include "shell/app_utilities.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/popup_menu.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/friend_tree_items.h"
#include "views/main/game_marks.h"
#include "views/main/main_commands.h"
#include "views/notes/note_actions.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr char16_t kBlockQuestion[] = u"쪽지수신 차단 리스트에 추가하시면\n%s@%s 님이 발송하는 쪽지를\n받지 않게 "
                                      u"됩니다. 차단하시겠습니까?\n\n(쪽지수신 "
                                      u"차단 리스트는 통합메시지함에서 관리할 수 있습니다.)";
constexpr char16_t kGeneralCaption[] = u"받은 쪽지";

// What a kind of note shows: its text bar, and its buttons (besides those of a general
// note, which ShowNote handles itself).
struct NoteLook {
    const char16_t* bar { nullptr };
    std::vector<const char16_t*> buttons;
    bool general { false };
};

NoteLook LookOf(uint32_t type, uint32_t subType)
{
    switch (AsNoteType(type)) {
    case RZNoteType::GameInvitation:
    case RZNoteType::Gift:
    case RZNoteType::GuildChatInvitation: return {};
    case RZNoteType::GuildGroup: return { u"img_textbar_fromid3", { u"btn_accuse", u"btn_guildhome1" } };
    case RZNoteType::OperatorWarning: return { u"img_textbar_fromid2", { u"btn_punishment" } };
    case RZNoteType::GuildNotice:
        switch (AsGuildNoticeType(subType)) {
        case RZGuildNoticeType::GuildGroup: return { u"img_textbar_fromid3", { u"btn_accuse", u"btn_guildhome1" } };
        case RZGuildNoticeType::Notice:
        case RZGuildNoticeType::ClanWarChallenge:
        case RZGuildNoticeType::Other: return { u"img_textbar_fromid2", { u"btn_guildhome2" } };
        case RZGuildNoticeType::GuildWarInvitation: return {};
        default: return { u"img_textbar_fromid2", {} };
        }
    case RZNoteType::OperatorNotice: return { u"img_textbar_fromid2", {} };
    default: return { u"img_textbar_fromid1", { u"btn_noteblock", u"btn_accuse", u"btn_replynote" }, true };
    }
}

} // namespace

CRZRecvNotePane::CRZRecvNotePane() = default;

CRZRecvNotePane::~CRZRecvNotePane() = default;

void CRZRecvNotePane::ShowNote(const CRZNoteInfo2Record& note)
{
    m_note = note;
    m_textBar = nullptr;
    auto* from = FindChild<CSkinTextCtrl>(u"txt_fromid");
    auto* to = FindChild<CSkinTextCtrl>(u"txt_toid");
    auto* body = FindChild<CRZNoteWebBrowserCtrl>(u"note_webbrowser");
    auto* caption = FindChild<CSkinTextCtrl>(u"txt_caption");
    if (!from || !to || !body || !caption)
        return;

    const RZSystemTime t = NoteLocalTime(m_note.m_noteTime);
    from->SetText(FormatNoteSender(m_note).c_str(), SkinRepaint::Later);
    to->SetText((FormatReceiverList(m_note)
                    + os::Format(u" (%02d-%02d %02d:%02d:%02d)", int { t.month }, int { t.day }, int { t.hour },
                        int { t.minute }, int { t.second }))
                    .c_str(),
        SkinRepaint::Later);
    body->SetText(HtmlEscape(m_note.m_noteText));
    body->Relayout();
    caption->SetText(GetNoteTypeName(m_note).c_str(), SkinRepaint::Later);

    const NoteLook look = LookOf(m_note.m_type, m_note.m_subType);
    CSkinImageCtrl* bar = nullptr;
    if (look.bar) {
        bar = FindChild<CSkinImageCtrl>(look.bar);
        if (bar) {
            bar->SetFlag(kSkinVisible, SkinFlagState::Set);
            m_textBar = look.bar;
        }
    }
    if (look.general) {
        caption->SetText(kGeneralCaption, SkinRepaint::Later);
        if (auto* info = FindChild<CSkinButtonCtrl>(u"btn_info")) {
            const bool hasInfo
                = CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(m_note.m_sender.m_serial.GetLow());
            info->SetState(hasInfo ? CSkinButtonCtrl::kNormal : CSkinButtonCtrl::kDisabled, SkinRepaint::Later);
            info->SetFlag(kSkinVisible, SkinFlagState::Set);
        }
    }
    for (const char16_t* name : look.buttons)
        if (CSkinCtrl* button = FindChild(name))
            button->SetFlag(kSkinVisible, SkinFlagState::Set);

    if (m_host)
        SetImeNativeMode(m_host->GetWindowHandle(), true);
    FitSenderLine(*from, bar);
    Invalidate();
    CRZClient::GetInstance().ProcessNoteRead(m_note.m_noteSerial);
}

void CRZRecvNotePane::FitSenderLine(CSkinTextCtrl& sender, CSkinImageCtrl* bar)
{
    if (bar) {
        // As far inside the bar's right end as the text starts inside its left end,
        // following the pane's right edge as the window grows.
        const int64_t inset = int64_t { sender.LeftAnchor().GetValue() } - bar->LeftAnchor().GetValue();
        const int64_t offset = int64_t { bar->RightAnchor().GetValue() } - inset - RightAnchor().GetValue();
        sender.RightAnchor().SetRelative(SkinWrap32(offset), &RightAnchor());
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    sender.MeasureText(width, height, 0);
    sender.RightAnchor().SetRelative(width + 1, &sender.LeftAnchor());
}

void CRZRecvNotePane::OnWindowSized()
{
    if (auto* body = FindChild<CRZNoteWebBrowserCtrl>(u"note_webbrowser"))
        body->Relayout();
}

void CRZRecvNotePane::Close()
{
    if (const os::WindowId frame = GetFrameWindow())
        os::Post(frame, os::kMsgClose);
}

void CRZRecvNotePane::ReportNote()
{
    ::ReportNote(m_note, GetFrameWindow());
}

std::u16string CRZRecvNotePane::BlockQuestion(const CRZNoteInfo2Record& note)
{
    return os::Format(
        kBlockQuestion, note.m_sender.m_nickname, GetGameShortName(note.m_sender.m_serial.GetLow()).c_str());
}

void CRZRecvNotePane::BlockSender()
{
    if (NoteBox(BlockQuestion(m_note), RZMODAL_QUESTION, GetFrameWindow()) != 1)
        return;
    CRZRejectedUserRecord record;
    record.m_user = m_note.m_sender;
    CRZClient::GetInstance().AppendRejectedUser(record);
}

void CRZRecvNotePane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code == kSkinNotifyEnter) {
        Close();
        return;
    }
    if (code != kSkinNotifyClicked || !sender)
        return;
    const std::u16string& name = sender->GetName();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZClient& client = CRZClient::GetInstance();
    if (name == u"btn_close" || name == u"btn_close2" || name == u"btn_cancel") {
        Close();
    } else if (name == u"btn_minimize") {
        if (const os::WindowId frame = GetFrameWindow())
            os::ShowWindow(frame, os::ShowCommand::Minimize);
    } else if (name == u"btn_savenote") {
        client.ProcessNoteSave(m_note.m_noteSerial);
        Close();
    } else if (name == u"btn_deletenote") {
        client.ProcessNoteDelete(m_note.m_noteSerial);
        Close();
    } else if (name == u"btn_replynote") {
        if (RefusedWhileLoggingIn(GetFrameWindow()))
            return;
        const CRZUserRefRecord& me = GetNoteFirstEntry(m_note);
        manager.OpenSendNote(me.m_serial.GetLow(), me.m_serial.GetHigh(), m_note.m_sender.m_nickname);
        Close();
    } else if (name == u"btn_forwardnote") {
        if (!RefusedWhileLoggingIn(GetFrameWindow()))
            manager.OpenForwardNote(m_note);
    } else if (name == u"btn_info") {
        CRZShellServices::GetInstance().ShowPopupMenu(kNoteSenderMenu, this, 0, 0, false);
    } else if (name == u"btn_noteblock") {
        BlockSender();
    } else if (name == u"btn_accuse") {
        ReportNote();
    } else if (name == u"btn_punishment") {
        OpenPenaltyPage();
        Close();
    } else if (name == u"btn_guildhome1" || name == u"btn_guildhome2") {
        OpenNoteGuildHome(m_note);
        Close();
    }
}

void CRZRecvNotePane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId != kNoteSenderMenu || !menu)
        return;
    CRZUserRefRecord sender = m_note.m_sender;
    CRZUserRefRecord me = GetNoteFirstEntry(m_note);
    CRZFriendInfoRecord friendRecord;
    const bool isFriend = FindFriendByKey(sender, me.m_serial.GetLow(), me.m_serial.GetHigh(), friendRecord) == 1;
    // The commands name a character by a key of at least 1.
    for (CRZUserRefRecord* user : { &me, &sender })
        if (user->m_serial.GetHigh() == 0)
            user->m_serial = CRZSerial64(1, user->m_serial.GetLow());
    const std::vector<uint8_t> data = CRZCommandData().Record(sender).Record(me).Record(friendRecord).Bytes();

    const bool hasInfo = CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(m_note.m_sender.m_serial.GetLow());
    const bool noChat = !isFriend || !IsOnlineStatus(friendRecord.m_status)
        || !IsOnlineStatus(CRZClient::GetInstance().GetMyStatus()) || (friendRecord.m_stateFlags & kFriendBlocked) != 0;
    const bool noAdd = isFriend || IsMyIdentity(m_note.m_sender);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_USER_INFO, u"회원정보보기", nullptr, !hasInfo, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_USER_SENDNOTE, u"쪽지보내기", nullptr, false, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_USER_CHAT, u"대화하기", nullptr, noChat, data);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kSeparator, 0, nullptr);
    AddMenuItem(*menu, CSkinMenuItemCtrl::kCommand, RZCMD_USER_ADDFRIEND, u"친구추가하기", nullptr, noAdd, data);
}
