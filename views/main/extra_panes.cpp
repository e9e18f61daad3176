#include "views/main/extra_panes.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/text/format.h"
#include "os/ui/window.h"
#include "platform/system_info.h"
#include "portal/game_descriptor.h"
#include "portal/game_info.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/elements/element.h"
#include "skin/host_ctrl.h"
#include "views/main/extra_view.h"

#include <algorithm>

namespace {

// The games whose operators' ids may not be asked for.
constexpr GameCode kOperatorGames[] = { 0x17005, 0x1F003 };
// What an edit without a limit of its own cuts a name or an id to.
constexpr size_t kUnlimitedCut = 30;
constexpr int32_t kNoServerIdLimit = 127;

void SetText(const CSkinCtrl& parent, const char16_t* name, const std::u16string& text)
{
    if (auto* control = parent.FindChild<CSkinTextCtrl>(name))
        control->SetText(text.c_str(), SkinRepaint::Later);
}

void Show(const CSkinCtrl& parent, const char16_t* name, bool shown)
{
    if (CSkinCtrl* control = parent.FindChild(name))
        control->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
}

// The text cut to the edit's limit (or to kUnlimitedCut), never inside a pair.
std::u16string CutToLimit(std::u16string text, const CSkinEditCtrl* edit)
{
    const int32_t limit = edit ? edit->GetLimitText() : -1;
    size_t cut = limit > 0 ? static_cast<size_t>(limit) : kUnlimitedCut;
    if (text.size() <= cut)
        return text;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    text.resize(cut);
    return text;
}

std::u16string Trimmed(std::u16string_view text)
{
    constexpr std::u16string_view kBlanks = u" \t\r\n\u3000";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return std::u16string(text.substr(first, last - first + 1));
}

std::u16string WithGame(const std::u16string& id, uint32_t gameCode)
{
    return os::Format(u"%s@%s", id, GetGameShortName(gameCode));
}

bool Clicked(uint32_t code, const CSkinCtrl* sender, const char16_t* name)
{
    return code == kSkinNotifyClicked && sender && sender->GetName() == name;
}

} // namespace

// --- the base ---

void CRZExtraPane::End(int32_t answer) const
{
    m_view.End(answer);
}

void CRZExtraPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (CSkinHostCtrl* host = GetHost())
        host->SetPlainPress(SkinPlainPress::KeepsFocus);
}

void CRZExtraPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    const SkinWeakPtr<CSkinCtrl> self(this);
    OnDialogNotify(code, sender, value);
    if (self)
        CSkinPane::OnNotify(code, sender, value);
}

void CRZExtraPane::Focus(CSkinCtrl* control)
{
    if (CSkinHostCtrl* host = GetHost(); host && control)
        host->SetFocusCtrl(control);
}

bool CRZExtraPane::Tell(const char16_t* text)
{
    // The dialog may be closed while the box waits (a close-all): then the pane is gone.
    const SkinWeakPtr<CSkinCtrl> self(this);
    CRZWindowManager::GetInstance().ShowModalBox(text, RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
    return self.Get() != nullptr;
}

// --- kind 1: add a friend ---

std::unique_ptr<CSkinPane> BuildAddFriendPane(CRZExtraView& view)
{
    const auto* request = view.RequestAs<RZAddFriendRequest>();
    return request ? std::make_unique<CRZAddFriendPane>(view, *request) : nullptr;
}

CRZAddFriendPane::CRZAddFriendPane(CRZExtraView& view, const RZAddFriendRequest& request)
    : CRZExtraPane(view)
    , m_gameCode(request.gameCode)
    , m_characterKey(request.characterKey)
    , m_presetId(request.presetId)
{
}

void CRZAddFriendPane::OnAttach(CSkinElement* element)
{
    CRZExtraPane::OnAttach(element);
    m_id = FindChild<CSkinEditCtrl>(u"edit_toid");
    m_message = FindChild<CSkinEditCtrl>(u"edit_msg");
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    if (const char16_t* label = games.GetResourceName(m_gameCode, kGameIdLabel))
        SetText(*this, u"txt_toid", label);

    m_hasServers = games.HasServerList(m_gameCode);
    if (!m_hasServers) {
        if (m_id)
            m_id->SetLimitText(kNoServerIdLimit);
        for (const char16_t* name : { u"txt_server", u"img_servername", u"txt_servername", u"btn_down_servername" })
            Show(*this, name, false);
    } else {
        games.GetServerNames(m_gameCode, m_serverNames);
        CRZVirtualUserRecord character;
        if (FindMyCharacter(m_gameCode, m_characterKey, character)) {
            m_characterFound = true;
            std::u16string server = games.GetServerName(m_gameCode, static_cast<int32_t>(character.m_serverCode));
            SetServer(server.empty() ? std::u16string(character.m_characterText1) : server);
        }
        m_serverChoice.SetOnChosen([this] {
            const auto index = static_cast<size_t>(m_serverChoice.GetIndex());
            if (index < m_serverNames.size())
                SetServer(m_serverNames[index]);
        });
    }

    // A preset id (a guild member, a note's sender) is shown without its server.
    if (!m_presetId.empty() && m_id) {
        m_id->SetText(games.StripServerPrefix(m_gameCode, m_presetId));
        Focus(m_message);
    } else {
        Focus(m_id);
    }
}

void CRZAddFriendPane::SetServer(const std::u16string& name)
{
    m_serverText = name.empty() ? std::u16string() : os::Format(u"[%s]", name);
    if (auto* text = FindChild<CSkinTextCtrl>(u"txt_servername"))
        text->SetText(m_serverText.c_str(), SkinRepaint::Now);
}

void CRZAddFriendPane::OpenServerList()
{
    CSkinCtrl* anchor = FindChild(u"txt_servername");
    CSkinHostCtrl* host = GetHost();
    if (!anchor || !host || m_serverNames.empty())
        return;
    // Below the server's name.
    const CSkinRect r = anchor->GetRect();
    const os::Point at = os::ClientToScreen(host->GetWindowHandle(), { r.x, r.y + r.height });
    CRZShellServices::GetInstance().ShowPopupMenu(kServerMenuId, this, at.x, at.y, true);
}

void CRZAddFriendPane::OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu)
{
    if (menuId != kServerMenuId || !menu) {
        CRZExtraPane::OnMenuPopup(menuId, menu);
        return;
    }
    m_serverChoice.SetSelected(SkinSelection::Unselected);
    for (size_t i = 0; i < m_serverNames.size(); ++i) {
        auto item = std::make_unique<CSkinMenuItemCtrl>();
        item->SetDropDownItem(
            CSkinMenuItemCtrl::kCommand, &m_serverChoice, static_cast<int32_t>(i), m_serverNames[i].c_str(), nullptr);
        menu->AddItem(std::move(item), SkinRelayout::Later);
    }
}

void CRZAddFriendPane::Submit()
{
    std::u16string id = m_id ? m_id->GetText() : std::u16string();
    if (id.empty()) {
        Focus(m_id);
        return;
    }
    if (std::ranges::find(kOperatorGames, m_gameCode) != std::end(kOperatorGames)
        && id.find(kOperatorWord) != std::u16string::npos) {
        // Refused: the dialog stays for another id.
        if (Tell(u"입력할 수 없는 아이디 입니다."))
            Focus(m_id);
        return;
    }
    if (m_hasServers && m_characterFound)
        id = m_serverText + id;
    id = CutToLimit(std::move(id), m_id);
    const std::u16string message = m_message ? m_message->GetText() : std::u16string();
    // The game key goes twice: as the asking identity and as the list the friend joins.
    if (!CRZClient::GetInstance().RequestNewFriend(
            id.c_str(), message.c_str(), 0, m_gameCode, m_characterKey, m_gameCode, m_characterKey)) {
        // Refused (an id nobody has, say; the core tells why in a box of its own): the
        // dialog stays with the id as typed, to be put right.
        Focus(m_id);
        return;
    }
    End(kExtraAnswerDone);
}

void CRZAddFriendPane::OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t)
{
    if (Clicked(code, sender, u"btn_ok") || (code == kSkinNotifyEnter && (sender == m_id || sender == m_message)))
        Submit();
    else if (Clicked(code, sender, u"btn_cancel") || Clicked(code, sender, u"btn_close"))
        End(kExtraAnswerCancel);
    else if (Clicked(code, sender, u"btn_down_servername"))
        OpenServerList();
}

// --- kind 2: a friend request ---

std::unique_ptr<CSkinPane> BuildConfirmFriendPane(CRZExtraView& view)
{
    const auto* request = view.RequestAs<RZConfirmFriendRequest>();
    return request ? std::make_unique<CRZConfirmFriendPane>(view, request->record) : nullptr;
}

uint32_t CRZConfirmFriendPane::RequesterGame() const
{
    // The core names the requester's game in the record's third word.
    const uint32_t game = m_record.m_gameCode;
    return game ? game : kRZHomePortalGameCode;
}

void CRZConfirmFriendPane::OnAttach(CSkinElement* element)
{
    CRZExtraPane::OnAttach(element);
    const CRZNewFriendRequestRecord& record = m_record;
    const uint32_t game = RequesterGame();
    SetText(*this, u"txt_fromid", WithGame(record.m_loginId, game));
    SetText(*this, u"txt_msg", record.m_message);
    if (auto* profile = FindChild<CSkinButtonCtrl>(u"btn_profile"))
        profile->SetState(CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(game) ? 1 : 0, SkinRepaint::Later);
}

void CRZConfirmFriendPane::OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t)
{
    const CRZNewFriendRequestRecord& record = m_record;
    if (Clicked(code, sender, u"btn_accept") || Clicked(code, sender, u"btn_reject")) {
        constexpr uint32_t kAccept = 1;
        constexpr uint32_t kReject = 2;
        CRZClient::GetInstance().ConfirmNewFriend(
            record.m_requestId, sender->GetName() == u"btn_accept" ? kAccept : kReject);
        End(kExtraAnswerDone);
    } else if (Clicked(code, sender, u"btn_profile")) {
        CRZWindowManager::GetInstance().OpenGameProfile(RequesterGame(), nullptr, record.m_loginId, 0);
    } else if (Clicked(code, sender, u"btn_close")) {
        End(kExtraAnswerCancel);
    }
}

// --- kinds 3 and 4: a friend group's name ---

std::unique_ptr<CSkinPane> BuildAddGroupPane(CRZExtraView& view)
{
    const auto* request = view.RequestAs<RZAddGroupRequest>();
    return request ? std::make_unique<CRZGroupNamePane>(view, *request) : nullptr;
}

std::unique_ptr<CSkinPane> BuildEditGroupPane(CRZExtraView& view)
{
    const auto* request = view.RequestAs<RZRenameGroupRequest>();
    return request ? std::make_unique<CRZGroupNamePane>(view, *request) : nullptr;
}

void CRZGroupNamePane::OnAttach(CSkinElement* element)
{
    CRZExtraPane::OnAttach(element);
    m_name = FindChild<CSkinEditCtrl>(u"edit_group");
    if (m_rename && m_name) {
        // The group's current name, from the friend data.
        const uint32_t category = m_categoryId;
        std::vector<CRZCategoryFriendsRecord> categories;
        std::vector<CRZFriendInfoRecord> friends;
        if (CRZClient::GetInstance().GetFriendList(true, categories, friends)) {
            const auto found = std::ranges::find_if(
                categories, [&](const CRZCategoryFriendsRecord& c) { return c.m_categoryId == category; });
            if (found != categories.end())
                m_name->SetText(found->m_name);
        }
        m_name->SelectAll();
    }
    Focus(m_name);
}

void CRZGroupNamePane::Submit()
{
    const std::u16string name = CutToLimit(Trimmed(m_name ? m_name->GetText() : u""), m_name);
    if (name.empty()) {
        if (Tell(u"잘못된 그룹이름 입니다."))
            Focus(m_name);
        return;
    }
    CRZClient& client = CRZClient::GetInstance();
    if (m_rename)
        client.ChangeCategoryName(m_categoryId, name.c_str(), 0);
    else
        client.AddCategory(m_gameCode, m_characterKey, name.c_str(), 0, 1);
    End(kExtraAnswerDone);
}

void CRZGroupNamePane::OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t)
{
    if (Clicked(code, sender, u"btn_ok") || (code == kSkinNotifyEnter && sender == m_name))
        Submit();
    else if (Clicked(code, sender, u"btn_cancel") || Clicked(code, sender, u"btn_close"))
        End(kExtraAnswerCancel);
}

// --- kind 6: the abuse report ---

namespace {

// The reason radios and the reasons they stand for; the last one takes a typed text.
struct AccuseReason {
    const char16_t* radio;
    uint32_t reason;
};
constexpr AccuseReason kAccuseReasons[] = {
    { u"chk_1", 1 },
    { u"chk_2", 11 },
    { u"chk_3", 16 },
    { u"chk_4", CRZAccusePane::kReasonOther },
};

} // namespace

std::unique_ptr<CSkinPane> BuildAccusePane(CRZExtraView& view)
{
    const auto* request = view.RequestAs<RZAbuseReportRequest>();
    if (!request)
        return nullptr;
    view.UseTemplate(request->reportKind == kRZReportNote ? u"accuse_note_pane" : u"accuse_pane");
    return std::make_unique<CRZAccusePane>(view, *request);
}

CRZAccusePane::CRZAccusePane(CRZExtraView& view, const RZAbuseReportRequest& request)
    : CRZExtraPane(view)
    , m_reportKind(request.reportKind)
    , m_strings(request.strings)
{
}

void CRZAccusePane::OnAttach(CSkinElement* element)
{
    CRZExtraPane::OnAttach(element);
    const bool note = m_reportKind == kRZReportNote;
    SetText(*this, u"txt_help", note ? u"불건전 쪽지를 신고합니다." : u"불건전 대화를 신고합니다.");
    SetText(*this, u"txt_evidence", note ? u"쪽지 내용이 첨부됩니다.." : u"대화 내용이 첨부됩니다..");
    SetText(*this, u"txt_accuser", WithGame(m_strings.reporterId, m_strings.gameCode));
    SetText(*this, u"txt_victim", WithGame(m_strings.reportedId, m_strings.gameCode));
    const os::CalendarTime now = os::LocalTime();
    SetText(*this, u"txt_time",
        os::Format(u"%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute));
    m_reasons = FindChild<CSkinRadioGroupCtrl>(u"rg_accuse_type");
    if (m_reasons) {
        m_other = m_reasons->FindChild<CSkinEditCtrl>(u"edit_etc_type");
        m_reasons->SelectByKey(1);
    }
    ShowOtherReason(false);
}

uint32_t CRZAccusePane::GetReason() const
{
    const CSkinRadioCtrl* chosen = m_reasons ? m_reasons->GetSelected() : nullptr;
    for (const AccuseReason& row : kAccuseReasons)
        if (chosen && chosen->GetName() == row.radio)
            return row.reason;
    return kAccuseReasons[0].reason;
}

void CRZAccusePane::ShowOtherReason(bool show)
{
    if (!m_other)
        return;
    m_other->SetFlag(kSkinVisible, show ? SkinFlagState::Set : SkinFlagState::Clear);
    if (show)
        Focus(m_other);
    else if (CSkinHostCtrl* host = GetHost(); host && host->GetFocusCtrl() == m_other)
        host->SetFocusCtrl(nullptr); // nothing is typed into a field that does not show
    Invalidate();
}

void CRZAccusePane::Submit()
{
    const uint32_t reason = GetReason();
    const std::u16string other = reason == kReasonOther && m_other ? m_other->GetText() : std::u16string();
    if (reason == kReasonOther && Trimmed(other).empty()) {
        if (Tell(u"기타 신고사유를 입력해 주세요."))
            Focus(m_other);
        return;
    }
    CRZClient& client = CRZClient::GetInstance();
    if (m_reportKind == kRZReportNote) {
        client.SendAccuseNoteMsg(reason, other.c_str(), m_strings.serial);
        End(kExtraAnswerDone);
        return;
    }
    const bool sent
        = client.SendReportMsg(m_reportKind, reason, m_strings.reportedName.c_str(), other.c_str(),
              m_strings.evidence.c_str(), m_strings.gameCode, m_strings.gameCode, m_strings.reporterName.c_str())
        != 0;
    const SkinWeakPtr<CSkinCtrl> self(this);
    const int32_t answer = CRZWindowManager::GetInstance().ShowModalBox(
        sent ? u"정상적으로 신고가 접수되었습니다." : u"신고하는데 실패하였습니다.", RZMODAL_NOTICE, GetFrameWindow(),
        -1, -1);
    // A failed report is no confirmation for the caller.
    if (self && answer != 0)
        End(sent ? kExtraAnswerDone : kExtraAnswerCancel);
}

void CRZAccusePane::OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifyValueChanged && sender && value && sender->GetType() == kSkinTypeRadio)
        ShowOtherReason(GetReason() == kReasonOther);
    else if (Clicked(code, sender, u"btn_ok"))
        Submit();
    else if (Clicked(code, sender, u"btn_cancel") || Clicked(code, sender, u"btn_close"))
        End(kExtraAnswerCancel);
}

// --- kind 7: about ---

std::unique_ptr<CSkinPane> BuildAboutPane(CRZExtraView& view)
{
    return std::make_unique<CRZAboutPane>(view);
}

void CRZAboutPane::OnAttach(CSkinElement* element)
{
    CRZExtraPane::OnAttach(element);
    const uint64_t v = GetModuleVersion64(nullptr);
    SetText(*this, u"txt_version",
        CRZGameInfoTable::GetInstance().GetTitle(kRZProgramGameCode)
            + os::Format(u" Ver. %d.%d.%d.%d", static_cast<int>(v >> 48 & 0xFFFF), static_cast<int>(v >> 32 & 0xFFFF),
                static_cast<int>(v >> 16 & 0xFFFF), static_cast<int>(v & 0xFFFF)));
}

void CRZAboutPane::OnDialogNotify(uint32_t code, CSkinCtrl* sender, uintptr_t)
{
    if (Clicked(code, sender, u"btn_ok"))
        End(kExtraAnswerDone);
    else if (Clicked(code, sender, u"btn_close"))
        End(kExtraAnswerCancel);
}
