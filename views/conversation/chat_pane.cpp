#include "views/conversation/chat_pane.h"

#include "client/client.h"
#include "client/event_handler.h"
#include "os/text/ascii.h"
#include "os/ui/drag_drop.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "shell/app_utilities.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "stream/wide_text.h"
#include "views/main/file_sending.h"
#include "views/main/friend_tree_items.h"

#include <algorithm>

namespace {

constexpr char16_t kConnecting[] = u"연결중...";
constexpr char16_t kWaiting[] = u"기다리는 중...";
constexpr char16_t kNoPartner[] = u"상대없음";
constexpr char16_t kGroupCaption[] = u"대화창";
constexpr char16_t kPairCaptionEnd[] = u"님과의 대화창";
constexpr char16_t kNoFilesInGroups[] = u"3명 이상 대화 시에는 파일을 전송할 수 없습니다.";
// The error code of a chat whose connection was never made.
constexpr int32_t kReportConnectionFailed = 5002;
constexpr uint16_t kLogCategory = 1;
constexpr size_t kRecentTextBudget = 15000;

} // namespace

CRZChatPane::CRZChatPane()
    : CRZMemberChatPane(u"chat_webbrowser", RZTypingNotices::kSent)
{
}

CRZChatPane::~CRZChatPane() = default;

void CRZChatPane::OnAttach(CSkinElement* element)
{
    CRZMemberChatPane::OnAttach(element);
    m_report = FindChild<CSkinButtonCtrl>(u"btn_report");
}

void CRZChatPane::SetSerialKey(uint32_t serialKey, os::WindowId eventWindow)
{
    CRZCategoryLog::GetInstance().Write(
        kLogCategory, u"%s, SetSerialKey (%d)", u"CRZChatPane::SetSerialKey", serialKey);
    m_session.SetSerialKey(serialKey);
    m_session.RegisterCallback(static_cast<uint32_t>(eventWindow), WM_RZ_EVENT);
    CheckAndRefreshChatStatus();
}

void CRZChatPane::CheckAndRefreshChatStatus()
{
    m_session.RefreshSessionInfo();
    std::vector<CRZSessionMemberRecord> list;
    m_session.GetMemberList(list);
    // Typing marks are dropped with the old list; a typing text shown for them goes too.
    const bool someoneTyped = std::any_of(m_members.begin(), m_members.end(),
        [](const CRZChatMemberRecord& member) { return (member.state & CRZChatMemberRecord::kTyping) != 0; });
    SetMembers(list);
    if (someoneTyped)
        RefreshTypingText();
    ShowMemberList(false);

    const uint32_t status = m_session.GetCachedInfo().m_status;
    const size_t count = m_members.size();
    std::u16string text;
    const os::WindowId frame = GetFrameWindow();
    if (IsSessionConnecting(status)) {
        text = kConnecting;
        SetConnecting(static_cast<int32_t>(status));
    } else if (status == kRZSessionWaiting) {
        text = kWaiting;
        SetConnecting(kRZSessionWaiting);
    } else if (status == kRZSessionNoPartner || (IsSessionConnected(status) && count < 2)) {
        text = kNoPartner;
        if (IsConnecting()) {
            // The chat fell from connecting to nobody: the report follows unless the
            // partner comes after all.
            FellFromConnecting();
            CRZCategoryLog::GetInstance().Dump(kLogCategory, true);
        }
        SetReportState(CSkinButtonCtrl::kDisabled);
    } else if (IsSessionConnected(status) && count == 2) {
        SetConnected();
        CRZSessionMemberRecord partner;
        m_session.GetPartnerInfo(partner);
        text = std::u16string(ChatMemberName(partner)) + u"@" + GetGameShortName(partner.m_gameCode);
        if (frame)
            os::SetCaption(frame, text + kPairCaptionEnd);
        SetHistoryTop(kHistoryTopPair);
    } else if (IsSessionConnected(status)) {
        SetConnected();
        text = os::Format(u"참가자 %d명", static_cast<int32_t>(count));
        if (frame)
            os::SetCaption(frame, kGroupCaption);
        ShowMemberList(true);
        SetReportState(CSkinButtonCtrl::kDisabled);
        SetMemberPanelText(JoinedNames());
        SetHistoryTop(kHistoryTopGroup);
    } else if (status == kRZSessionEnded) {
        CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, uStatus = %d(%s)",
            u"CRZChatPane::CheckAndRefreshChatStatus", static_cast<int32_t>(status), u"");
    }
    if (!text.empty()) {
        CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, uStatus = %d(%s)",
            u"CRZChatPane::CheckAndRefreshChatStatus", static_cast<int32_t>(status), text.c_str());
        SetTitleText(text);
    }
    Invalidate();
}

void CRZChatPane::SetReportState(int32_t state)
{
    if (m_report)
        m_report->SetState(state, SkinRepaint::Now);
}

std::u16string CRZChatPane::GetSenderName()
{
    return m_session.GetMyName(true);
}

void CRZChatPane::SendRecord(const CRZChatMessageRecord& message, bool notice)
{
    if (notice)
        CRZCategoryLog::GetInstance().Write(kLogCategory,
            u"%s, SendChatMessage\r\n\tuSerialKey = %d\r\n\tszSenderName = %s\r\n\tszChatHeader = %s",
            u"CRZChatPane::SendNoticeMessage", m_session.GetSerialKey(), message.m_senderName, message.m_chatHeader);
    else
        CRZCategoryLog::GetInstance().Write(kLogCategory,
            u"%s, SendChatMessage\r\n\tszSenderName = %s\r\n\tszChatHeader = %s", u"CRZChatPane::OnSendChatMessage",
            message.m_senderName, message.m_chatHeader);
    m_session.SendChatMessage(message);
}

void CRZChatPane::OnPersonMessage()
{
    if (m_report && (m_report->GetFlags() & kSkinVisible) && m_report->GetState() == CSkinButtonCtrl::kDisabled
        && m_members.size() == 2)
        SetReportState(CSkinButtonCtrl::kNormal);
}

void CRZChatPane::OnFailureCheck()
{
    if (m_members.size() < 2)
        ReportConnectionFailure(kReportConnectionFailed);
    MarkReported();
}

bool CRZChatPane::OnButton(const std::u16string& name)
{
    if (name == u"btn_report")
        ReportUser();
    else if (name == u"btn_invite")
        InviteFriends();
    else if (name == u"btn_file")
        SendFiles();
    else
        return false;
    return true;
}

void CRZChatPane::InviteFriends()
{
    const CRZChatMemberRecord* own = FindMember(CRZClient::GetInstance().GetMySerial());
    if (!own)
        return;
    // Those in the chat already are not offered.
    std::vector<uint64_t> members;
    for (const CRZChatMemberRecord& m : GetMembers())
        members.push_back(m.member.m_memberSerial);
    CRZWindowManager::GetInstance().AskSelectFriend(
        own->member.m_gameCode, own->member.m_characterKey, true, GetFrameWindow(),
        [this](const std::vector<CRZFriendInfoRecord>& chosen) {
            for (const CRZFriendInfoRecord& f : chosen)
                m_session.InviteUserEx(f.m_key);
        },
        std::move(members));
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
    strings.reportedId = RZWideView(partner.m_loginId);
    strings.reportedName = ChatMemberName(partner);
    strings.evidence = recent;
    strings.gameCode = partner.m_gameCode;
    CRZWindowManager::GetInstance().AskAbuseReport(kRZReportChat, std::move(strings), GetFrameWindow());
}

CRZUserKey CRZChatPane::PartnerKey(const CRZSessionMemberRecord& partner)
{
    CRZUserKey key;
    key.m_serial = CRZSerial64::FromValue(partner.m_memberSerial);
    m_session.GetSessionInfoGame(key.m_ownerGameCode, key.m_ownerCharacterKey);
    key.m_gameCode = partner.m_gameCode;
    key.m_characterKey = partner.m_characterKey;
    return key;
}

int CRZChatPane::CheckFileForSend(const std::u16string& path)
{
    return CheckFileWithNotice(path);
}

bool CRZChatPane::CheckAll(const std::vector<std::u16string>& paths) const
{
    return std::all_of(paths.begin(), paths.end(), [](const std::u16string& path) { return CheckFileForSend(path); });
}

void CRZChatPane::SendFiles()
{
    if (m_members.size() >= 3) {
        CRZWindowManager::GetInstance().ShowModalBox(kNoFilesInGroups, RZMODAL_NOTICE, 0, -1, -1);
        return;
    }
    CRZSessionMemberRecord partner;
    m_session.GetPartnerInfo(partner);
    // Nobody to send to while the partner has not come or has left.
    if (!partner.m_memberSerial)
        return;
    const CRZUserKey key = PartnerKey(partner);
    if (BringSendWindowForward(key))
        return;
    const SkinWeakPtr<CRZChatPane> self(this);
    const std::vector<std::u16string> paths = PickFilesToSend();
    if (!self || paths.empty() || !CheckAll(paths))
        return;
    const std::vector<CRZFilePathRecord> files = ToFilePathRecords(paths);
    // A friend is sent to by his key; anybody else by his name in the session's game.
    std::vector<CRZCategoryFriendsRecord> categories;
    std::vector<CRZFriendInfoRecord> friends;
    CRZClient& client = CRZClient::GetInstance();
    client.GetFriendListByKey(0, 0, categories, friends);
    for (const CRZCategoryFriendsRecord& category : categories)
        friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
    const std::u16string_view name = ChatMemberName(partner);
    const bool isFriend = std::any_of(friends.begin(), friends.end(), [&](const CRZFriendInfoRecord& f) {
        return f.m_key.m_gameCode == partner.m_gameCode && os::AsciiEqualNoCase(f.m_nickname.View(), name);
    });
    if (isFriend) {
        client.RequestFileUploadSessionEx(key, files);
        return;
    }
    uint32_t gameCode = 0;
    uint32_t gameWord = 0;
    m_session.GetSessionInfoGame(gameCode, gameWord);
    client.RequestFileSessionToOther(std::u16string(name).c_str(), files, gameCode, gameWord);
}

CSkinCtrl* CRZChatPane::HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y)
{
    const CSkinRect r = GetRect();
    const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    if (!inside || !(GetFlags() & kSkinVisible) || !CanAcceptDrop(format))
        return nullptr;
    if (format.format == os::kFormatFileList)
        return m_members.size() == 2 ? this : nullptr;
    return this;
}

int CRZChatPane::CanAcceptDrop(const SkinDataFormat& format)
{
    const bool known = format.format == os::kFormatFileList || format.format == FriendItemFormat();
    return known && m_session.GetCachedInfo().m_status == kRZSessionConnected ? 1 : 0;
}

int CRZChatPane::OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t&)
{
    int accepted = format.format == os::kFormatFileList ? 1 : 0;
    if (format.format == FriendItemFormat()) {
        // Only a friend the core would let into this chat.
        const std::optional<RZFriendItemPayload> dragged = DecodeFriendItemPayload(medium.bytes);
        std::vector<CRZFriendInfoRecord> candidates;
        if (dragged && m_session.GetInviteCandidateList(candidates))
            accepted = std::any_of(candidates.begin(), candidates.end(),
                [&](const CRZFriendInfoRecord& f) { return f.m_key == dragged->key; });
    }
    Invalidate();
    return accepted;
}

int CRZChatPane::OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t&)
{
    if (format.format == os::kFormatFileList) {
        if (std::optional<std::vector<std::u16string>> paths = os::DecodeFileList(medium.bytes))
            DropFiles(*paths);
    } else if (format.format == FriendItemFormat()) {
        DropFriend(medium.bytes);
    }
    Invalidate();
    return 1;
}

void CRZChatPane::DropFiles(const std::vector<std::u16string>& paths)
{
    CRZSessionMemberRecord partner;
    m_session.GetPartnerInfo(partner);
    const CRZUserKey key = PartnerKey(partner);
    if (CRZWindowManager::GetInstance().AddFilesToSendWindow(key, paths))
        return;
    const std::vector<std::u16string> first(paths.begin(), paths.begin() + std::min(paths.size(), kMaxDroppedFiles));
    if (first.empty() || !CheckAll(first))
        return;
    CRZClient::GetInstance().RequestFileUploadSessionEx(key, ToFilePathRecords(first));
}

void CRZChatPane::DropFriend(const std::vector<uint8_t>& bytes)
{
    const std::optional<RZFriendItemPayload> dragged = DecodeFriendItemPayload(bytes);
    if (!dragged || dragged->key.m_serial.GetValue() == 0)
        return;
    uint32_t gameCode = 0;
    uint32_t gameWord = 0;
    m_session.GetSessionInfoGame(gameCode, gameWord);
    if (dragged->key.m_gameCode == gameCode)
        m_session.InviteUserEx(dragged->key);
}

void CRZChatPane::CloseConversation()
{
    CRZCategoryLog::GetInstance().Write(kLogCategory, u"%s, WantClose", u"CRZChatPane::ProcessDestroyMsg");
    m_session.WantClose();
}
