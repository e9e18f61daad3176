#include "portal/game_toast.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "platform/category_log.h"
#include "platform/helpers.h"
#include "portal/game_descriptor.h"
#include "protocol/game_catalogue.h"
#include "protocol/status.h"
#include "shell/frame_requests.h"
#include "shell/options.h"
#include "shell/portal_services.h"
#include "shell/window_manager.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/host_ctrl.h"
#include "skin/resource_manager.h"

#include <algorithm>

namespace {

constexpr int32_t kStatShown = 70;
constexpr int32_t kStatClicked = 71;
constexpr os::WParam kMainCommandSettings = 104;
constexpr os::LParam kNotificationSettingsTab = 5;
constexpr uint32_t kFriendBlocked = 0x01; // of a friend's first user word
constexpr const char16_t* kButtons[] = { u"btn_close", u"btn_setting" };

// The shared image each event kind shows in place of the request's (none for the others).
const char16_t* EventImageOfKind(int32_t kind)
{
    switch (kind) {
    case kRZToastLevelUp: return u"img_toast_levelup";
    case kRZToastLicence: return u"img_toast_license";
    case kRZToastPvpLevelUp: return u"img_toast_pvp";
    case kRZToastNoticeClear: return u"img_toast_clear";
    case kRZToastNoticeItem: return u"img_toast_item";
    case kRZToastDungeonGradeUp: return u"img_toast_grade";
    case kRZToastJobChange: return u"img_toast_class";
    default: return nullptr;
    }
}

// The picture of a shared image control; null for none.
const os::Image* PictureOf(CSkinCtrl* control)
{
    auto* image = dynamic_cast<CSkinImageCtrl*>(control);
    return image ? image->GetImage() : nullptr;
}

os::RectF ToRectF(const CSkinRect& r)
{
    return os::RectF(
        static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height));
}

} // namespace

// --- the pane ---

CRZGameToastPane::CRZGameToastPane()
    : CRZToastPane(RZToastStack::kGame)
{
}

CRZGameToastPane::~CRZGameToastPane() = default;

void CRZGameToastPane::SetData(Content content)
{
    m_content = std::move(content);
}

void CRZGameToastPane::OnAttach(CSkinElement* element)
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    m_overLimit = manager.OpenGameToasts().load() >= kMaxOpen;
    CRZToastPane::OnAttach(element); // places the window (FitWindow)
    if (m_overLimit) {
        m_currentTimer = SetTimer(kTimerOverLimit, 0, SkinTimerKind::OneShot);
        return;
    }
    StartPhaseTimer(kTimerRise, kFrameMs, SkinTimerKind::Repeating);

    m_panel = FindChild(u"img_panel_bg");
    m_gameRegion = FindChild(u"rgn_game_image");
    if (m_panel) {
        static constexpr const char16_t* kLineNames[] = { u"txt_line1", u"txt_line2", u"txt_line3" };
        const std::u16string* texts[] = { &m_content.line1, &m_content.line2, &m_content.line3 };
        if (auto* name = m_panel->FindChild<CSkinTextCtrl>(u"txt_name"))
            name->SetText(m_content.name.c_str(), SkinRepaint::Later);
        for (int i = 0; i < 3; ++i) {
            m_lines[i] = m_panel->FindChild(kLineNames[i]);
            if (auto* line = dynamic_cast<CSkinTextCtrl*>(m_lines[i]))
                line->SetText(texts[i]->c_str(), SkinRepaint::Later);
        }
        m_iconRegion = m_panel->FindChild(u"rgn_icon_image");
        if (auto* first = dynamic_cast<CSkinTextCtrl*>(m_lines[0])) {
            m_normalFont = std::make_unique<os::Font>(first->GetFont());
            m_underlineFont
                = std::make_unique<os::Font>(m_normalFont->WithStyle(m_normalFont->Style() | os::FontStyleUnderline));
        }
        m_panel->SetFlag(kSkinVisible, SkinFlagState::Clear);
    }
    for (const char16_t* button : kButtons)
        if (CSkinCtrl* control = FindChild(button))
            control->SetFlag(kSkinVisible, SkinFlagState::Clear);

    SendStatInfo(kStatShown, kRZProgramGameCode, m_content.kind, 0);
    if (m_content.kind == kRZToastFriendOnline || m_content.kind == kRZToastChatMessage) {
        m_underlineOnHover = true;
    } else if (const char16_t* name = EventImageOfKind(m_content.kind)) {
        const CSkinResourceManager* resources = CSkinResourceManager::GetInstance();
        m_content.eventImage = resources ? resources->FindSharedResource(name) : nullptr;
    }
    SetFlag(kSkinOverlay, SkinFlagState::Set);
    if (m_gameRegion)
        m_gameRegion->TopAnchor().SetProportional(0, &BottomAnchor(), &TopAnchor());
    if (m_content.eventImage && m_panel)
        for (CSkinCtrl* line : m_lines)
            if (line)
                line->LeftAnchor().SetRelative(kEventIndent, &m_panel->LeftAnchor());
}

void CRZGameToastPane::FitWindow()
{
    if (!m_overLimit)
        PlaceStacked();
}

void CRZGameToastPane::ShowCard()
{
    if (m_panel) {
        m_panel->LeftAnchor().SetProportional(0, &RightAnchor(), &LeftAnchor());
        m_panel->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    for (const char16_t* button : kButtons)
        if (CSkinCtrl* control = FindChild(button))
            control->SetFlag(kSkinVisible, SkinFlagState::Set);
}

void CRZGameToastPane::OnTimer(uint32_t timerId, uint32_t userValue)
{
    if (timerId != m_currentTimer)
        return;
    const int32_t p = Progress();
    switch (userValue) {
    case kTimerRise:
        if (m_gameRegion)
            m_gameRegion->TopAnchor().SetProportional(p, &BottomAnchor(), &TopAnchor());
        if (p >= 100) {
            const uint32_t rise = m_currentTimer;
            StartPhaseTimer(kTimerSlideIn, kFrameMs, SkinTimerKind::Repeating);
            KillTimer(rise);
            ShowCard();
        }
        Invalidate();
        break;
    case kTimerSlideIn: {
        const int32_t rest = 100 - p;
        const int32_t q = 100 - rest * rest * rest / 10'000;
        if (m_panel)
            m_panel->LeftAnchor().SetProportional(q, &RightAnchor(), &LeftAnchor());
        if (q >= 100) {
            const uint32_t slide = m_currentTimer;
            m_currentTimer = SetTimer(kTimerHold, kHoldMs, SkinTimerKind::OneShot);
            KillTimer(slide);
        }
        Invalidate();
        break;
    }
    case kTimerHold: StartPhaseTimer(kTimerCollapse, kFrameMs, SkinTimerKind::Repeating); break;
    case kTimerCollapse: {
        const int32_t height = (100 - p) * m_windowHeight / 100;
        ShowRows(height);
        if (height <= 0) {
            KillTimer(m_currentTimer);
            m_currentTimer = 0;
            PostClose();
        }
        break;
    }
    case kTimerOverLimit:
        m_currentTimer = 0;
        PostClose();
        break;
    default: break;
    }
}

void CRZGameToastPane::DrawOverlay(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&)
{
    if (const os::Image* picture = PictureOf(m_content.gameImage); picture && m_gameRegion) {
        const CSkinRect region = m_gameRegion->GetRect();
        const CSkinRect cut { region.x, region.y, std::min(region.width, picture->Width()),
            std::min(region.height, picture->Height()) };
        if (!cut.IsEmpty())
            graphics.DrawImage(picture->Current(), ToRectF(cut), ToRectF({ 0, 0, cut.width, cut.height }));
    }
    if (const os::Image* picture = PictureOf(m_content.eventImage);
        picture && m_iconRegion && m_panel && (m_panel->GetFlags() & kSkinVisible)) {
        const CSkinRect icon = m_iconRegion->GetRect();
        if (!icon.IsEmpty())
            graphics.DrawImage(picture->Current(), ToRectF(icon),
                os::RectF(0, 0, static_cast<float>(picture->Width()), static_cast<float>(picture->Height())));
    }
}

void CRZGameToastPane::SetLinesFont(const os::Font* font)
{
    if (!font || !m_underlineOnHover || !m_lines[0] || !m_lines[1] || !m_lines[2])
        return;
    for (CSkinCtrl* control : m_lines)
        if (auto* line = dynamic_cast<CSkinTextCtrl*>(control))
            line->SetFont(*font);
    Invalidate();
}

void CRZGameToastPane::OnMouseEnter()
{
    SetLinesFont(m_underlineFont.get());
}

void CRZGameToastPane::OnMouseLeave()
{
    SetLinesFont(m_normalFont.get());
}

void CRZGameToastPane::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    SendStatInfo(kStatClicked, kRZProgramGameCode, m_content.kind, 0);
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    CRZClient& client = CRZClient::GetInstance();
    const CRZFriendInfoRecord* friendRecord = m_content.data.friendRecord.get();
    const int32_t kind = m_content.kind;
    if (kind == kRZToastFriendOnline && friendRecord && IsOnlineStatus(client.GetMyStatus())) {
        if (friendRecord->m_stateFlags & kFriendBlocked) {
            if (manager.ShowModalBox(u"차단된 친구와는 대화할 수 없습니다.", RZMODAL_NOTICE, 0, -1, -1) == 0)
                return;
        } else {
            CRZCategoryLog::GetInstance().Write(1, u"%s, RequestChatSession\r\n\tszLoginID = %s\r\n\tszNickName = %s",
                u"CRZGameToastPane::OnMouseLButtonDown", friendRecord->m_loginId, friendRecord->m_nickname);
            client.RequestChatSessionEx(friendRecord->m_key);
        }
    } else if (kind == kRZToastChatMessage && m_content.data.chatSerialKey) {
        manager.OpenChat(*m_content.data.chatSerialKey, false);
    } else if (kind >= kRZToastLevelUp && kind <= kRZToastJobChange && friendRecord
        && CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(friendRecord->m_key.m_gameCode)) {
        manager.OpenGameProfile(friendRecord->m_key.m_gameCode, friendRecord->m_loginId, friendRecord->m_nickname, 0);
    }
    PostClose();
}

void CRZGameToastPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (code != kSkinNotifyClicked || !sender)
        return;
    if (sender->GetName() == u"btn_close") {
        PostClose();
    } else if (sender->GetName() == u"btn_setting") {
        if (const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow())
            os::Post(main, WM_RZ_MAINCOMMAND, kMainCommandSettings, kNotificationSettingsTab);
        PostClose();
    }
}

void CRZGameToastPane::OnDestroy()
{
    m_content.data = {};
    m_content.gameImage = nullptr;
    m_content.eventImage = nullptr;
    m_iconRegion = m_gameRegion = m_panel = nullptr;
    std::fill(std::begin(m_lines), std::end(m_lines), nullptr);
    CRZToastPane::OnDestroy(); // no longer counted
}

int ShowGameToast(int32_t kind, const char16_t* name, const char16_t* line1, const char16_t* line2,
    const char16_t* line3, CSkinCtrl* gameImage, CSkinCtrl* eventImage, RZGameToastData data)
{
    IRZToastSink* sink = GetToastSink();
    if (IsFullScreenAppActive() || !sink)
        return 1; // the data goes with it
    auto item = std::make_unique<RZGameToastItem>();
    item->kind = kind;
    item->name = name ? name : u"";
    item->line1 = line1 ? line1 : u"";
    item->line2 = line2 ? line2 : u"";
    item->line3 = line3 ? line3 : u"";
    item->gameImage = gameImage;
    item->eventImage = eventImage;
    item->data = std::move(data);
    sink->EnqueueGameToast(std::move(item));
    return 1;
}
