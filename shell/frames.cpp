#include "shell/frames.h"

#include "client/client.h"
#include "os/base/clock.h"
#include "os/gfx/image.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "protocol/status.h"
#include "shell/local_settings.h"
#include "shell/message_box.h"
#include "shell/options.h"
#include "shell/shell_services.h"
#include "shell/window_manager.h"
#include "skin/controls/image_ctrl.h"
#include "skin/host_ctrl.h"

#include <algorithm>

#include <malloc.h>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Stored = RZFrameClass::Stored;
using Hook = RZFrameClass::Hook;

// caption, layered, remembers, stored, centring, closesWithCode, fillsOnSize, idleHandler, hook[, icons]
constexpr RZFrameClass kMainFrameClass { u"ZelvoQuil", true, false, Stored::kNone, RZCentring::kStandard, false, true,
    true, Hook::kNone };
constexpr RZFrameClass kLoginFrameClass { u"QUIL LOGIN", true, false, Stored::kNone, RZCentring::kMainMonitor, false,
    true, false, Hook::kLogin };
constexpr RZFrameClass kNoteBoxFrameClass { u"쪽지함", false, true, Stored::kNoteBoxRect, RZCentring::kStandard, false,
    true, false, Hook::kNoteBox };
constexpr RZFrameClass kChatFrameClass { u"대화창", false, true, Stored::kChatRect, RZCentring::kNone, false, true,
    true, Hook::kNone, RZFrameClass::Icons::kChat };
constexpr RZFrameClass kGuildChatFrameClass { u"길드 대화창", false, true, Stored::kChatRect, RZCentring::kNone, false,
    true, true, Hook::kNone, RZFrameClass::Icons::kChat };
constexpr RZFrameClass kClanChatFrameClass { u"길드 대화창", false, true, Stored::kChatRect, RZCentring::kNone, false,
    true, true, Hook::kNone, RZFrameClass::Icons::kChat };
constexpr RZFrameClass kNoteFrameClass { nullptr, false, true, Stored::kNoteWindowRect, RZCentring::kNone, false, true,
    false, Hook::kNone };
constexpr RZFrameClass kFileFrameClass { u"파일전송", true, false, Stored::kNone, RZCentring::kCursorMonitor, false,
    true, false, Hook::kNone };
constexpr RZFrameClass kExtraFrameClass { nullptr, true, false, Stored::kNone, RZCentring::kMainMonitor, true, true,
    false, Hook::kNone };
constexpr RZFrameClass kConfigFrameClass { nullptr, true, false, Stored::kNone, RZCentring::kMainMonitor, true, true,
    false, Hook::kConfig };
// The boxes are sized by their thread after creation: their views follow that size too.
constexpr RZFrameClass kMessageBoxFrameClass { u"알림", true, false, Stored::kNone, RZCentring::kNone, true, true,
    false, Hook::kNone };
constexpr RZFrameClass kInviteNoteFrameClass { u"초청 알림", true, false, Stored::kNone, RZCentring::kNone, true, true,
    false, Hook::kNone };
constexpr RZFrameClass kNewsFrameClass { u"젤보퀼 소식", false, false, Stored::kNone, RZCentring::kStandard, false,
    true, true, Hook::kNone };
constexpr RZFrameClass kHtmlPopupFrameClass { nullptr, false, false, Stored::kNone, RZCentring::kNone, false, true,
    false, Hook::kNone };
constexpr RZFrameClass kPopupMenuFrameClass { nullptr, true, false, Stored::kNone, RZCentring::kNone, false, false,
    false, Hook::kNone, RZFrameClass::Icons::kNone };
constexpr RZFrameClass kBubbleFrameClass { nullptr, true, false, Stored::kNone, RZCentring::kNone, false, false, false,
    Hook::kNone, RZFrameClass::Icons::kNone };

bool IsInside(const os::Rect& inner, const os::Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

os::Rect PrimaryWorkArea()
{
    return SkinAreaOrPrimaryWork({});
}

// One axis of a centring: the start that centres `size` on the area, kept within the limit.
int CentredStart(int areaStart, int areaEnd, int size, int limitStart, int limitEnd)
{
    int start = (areaStart + areaEnd) / 2 - size / 2;
    if (start < limitStart)
        start = limitStart;
    else if (start + size > limitEnd)
        start = limitEnd - size;
    return start;
}

// A copy of a shared picture of the skin package; null when the package lacks it.
std::shared_ptr<const os::Bitmap> SharedPicture(const char16_t* name)
{
    CSkinImageCtrl* image = FindSharedImage(name);
    if (!image || !image->GetImage())
        return nullptr;
    return std::make_shared<const os::Bitmap>(image->GetImage()->Current().Clone());
}

} // namespace

void SetFrameIcons(os::WindowId window, RZFrameClass::Icons icons)
{
    if (icons == RZFrameClass::Icons::kNone)
        return;
    const RZFrameIconNames& names = icons == RZFrameClass::Icons::kChat ? kChatIconNames : kProgramIconNames;
    os::SetWindowIcon(window, os::IconSize::Small, SharedPicture(names.small));
    os::SetWindowIcon(window, os::IconSize::Big, SharedPicture(names.big));
}

os::Rect MonitorAreaOf(const os::Rect& rect)
{
    return SkinAreaOrPrimaryWork(os::MonitorFromRect(rect).work);
}

os::Rect MainMonitorArea()
{
    const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow();
    return main ? MonitorAreaOf(os::GetWindowRect(main)) : PrimaryWorkArea();
}

namespace {

enum class RZSide { kRight, kLeft };

// Where a window of the size stands beside the main window on that side, level with its
// top (kept within the area); nothing when that side lacks the room.
std::optional<os::Rect> BesideMainWindowOn(
    RZSide side, const os::Rect& main, const os::Rect& area, int width, int height)
{
    int left = 0;
    if (side == RZSide::kRight && main.right + width <= area.right)
        left = main.right;
    else if (side == RZSide::kLeft && main.left - width >= area.left)
        left = main.left - width;
    else
        return std::nullopt;
    const int top = std::clamp(main.top, area.top, std::max(area.top, area.bottom - height));
    return os::Rect { left, top, left + width, top + height };
}

// Whether the main window shows (not hidden, not minimised): its rectangle then.
std::optional<os::Rect> ShownMainWindow()
{
    const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow();
    if (!main || !os::IsWindowVisible(main) || os::IsMinimized(main))
        return std::nullopt;
    return os::GetWindowRect(main);
}

} // namespace

os::Rect BesideMainWindow(int width, int height)
{
    const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow();
    const os::Rect area = MainMonitorArea();
    const auto middle = [&](int start, int end, int size) { return start + std::max(0, (end - start - size) / 2); };
    const int left = middle(area.left, area.right, width);
    const int top = middle(area.top, area.bottom, height);
    if (!main || !os::IsWindowVisible(main))
        return { left, top, left + width, top + height };
    const os::Rect at = os::GetWindowRect(main);
    for (const RZSide side : { RZSide::kRight, RZSide::kLeft })
        if (const std::optional<os::Rect> beside = BesideMainWindowOn(side, at, area, width, height))
            return *beside;
    return { left, top, left + width, top + height };
}

bool OverMainWindow(os::WindowId window, const os::Rect& rect)
{
    const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow();
    if (main == window)
        return false;
    const std::optional<os::Rect> at = ShownMainWindow();
    return at && !rect.Intersect(*at).IsEmpty();
}

bool UnderMainWindow(os::WindowId window, const os::Rect& rect)
{
    const os::WindowId main = CRZFrameRegistry::GetInstance().MainWindow();
    return OverMainWindow(window, rect) && os::GetZBand(main) == os::ZBand::Topmost
        && os::GetZBand(window) != os::ZBand::Topmost;
}

namespace {

// The places given to windows not shown yet: windows opened at once place themselves on
// their own threads before either is shown, and each must see where the other goes.
struct RZPlacesGiven {
    std::mutex lock;
    std::map<os::WindowId, os::Rect> places;
};

RZPlacesGiven& PlacesGiven()
{
    static RZPlacesGiven given;
    return given;
}

// AwayFromTwins under the lock of the places given, without giving the place.
os::Rect StepAwayFromTwins(
    RZPlacesGiven& given, os::WindowId window, os::Rect rect, const os::Rect& area, os::WindowId owner, RZCascade way)
{
    // Once shown (or gone), a window's own place counts.
    std::erase_if(
        given.places, [](const auto& entry) { return !os::IsWindow(entry.first) || os::IsWindowVisible(entry.first); });
    std::vector<std::pair<os::WindowId, os::Rect>> others;
    for (const os::WindowId shown : os::TopLevelWindowsInZOrder())
        others.emplace_back(shown, os::GetWindowRect(shown));
    others.insert(others.end(), given.places.begin(), given.places.end());
    const auto taken = [&](const os::Rect& place) {
        return std::any_of(others.begin(), others.end(), [&](const auto& other) {
            const auto& [id, at] = other;
            const bool sameCorner = at.left == place.left && at.top == place.top;
            const bool covered = !at.IsEmpty() && place.Intersect(at) == at;
            // Its owner aside: a dialog stands over what it belongs to.
            return id != window && (sameCorner || (covered && id != owner));
        });
    };
    const bool leftward = way == RZCascade::kLeftward;
    // As many steps as there are windows find a free corner, or there is none to find.
    for (size_t step = 0; step <= others.size() && taken(rect); ++step) {
        rect = rect.Offset(leftward ? -kCascadeStep : kCascadeStep, kCascadeStep);
        const bool out = leftward ? rect.left < area.left : rect.right > area.right;
        if (out || rect.bottom > area.bottom)
            rect = rect.Offset(leftward ? area.right - rect.right : area.left - rect.left, area.top - rect.top);
    }
    return rect;
}

} // namespace

bool MoveBesideMainWindow(os::WindowId window)
{
    const os::Rect rect = os::GetWindowRect(window);
    const int width = rect.Width(), height = rect.Height();
    std::vector<std::pair<os::Rect, RZCascade>> places;
    if (const std::optional<os::Rect> main = ShownMainWindow()) {
        const os::Rect area = MonitorAreaOf(*main);
        // Each side steps away from the main window.
        if (auto right = BesideMainWindowOn(RZSide::kRight, *main, area, width, height))
            places.emplace_back(*right, RZCascade::kRightward);
        if (auto left = BesideMainWindowOn(RZSide::kLeft, *main, area, width, height))
            places.emplace_back(*left, RZCascade::kLeftward);
    } else {
        places.emplace_back(BesideMainWindow(width, height), RZCascade::kRightward);
    }
    RZPlacesGiven& given = PlacesGiven();
    std::unique_lock hold(given.lock);
    for (const auto& [beside, way] : places) {
        const os::Rect placed = StepAwayFromTwins(given, window, beside, MonitorAreaOf(beside), 0, way);
        if (OverMainWindow(window, placed))
            continue;
        if (!os::IsWindowVisible(window))
            given.places[window] = placed;
        hold.unlock();
        os::MoveWindow(window, placed);
        return true;
    }
    return false; // no room on either side
}

os::Rect AwayFromTwins(os::WindowId window, os::Rect rect, const os::Rect& area, os::WindowId owner, RZCascade way)
{
    RZPlacesGiven& given = PlacesGiven();
    std::lock_guard hold(given.lock);
    rect = StepAwayFromTwins(given, window, rect, area, owner, way);
    if (!os::IsWindowVisible(window))
        given.places[window] = rect;
    return rect;
}

void CenterOnOwnerOrMonitor(os::WindowId window, os::WindowId owner, RZCentring fallback)
{
    if (!os::IsWindow(window))
        return;
    const os::WindowId parent = os::GetParent(window);
    if (!owner)
        owner = parent ? parent : os::GetOwner(window);
    const os::Rect rect = os::GetWindowRect(window);
    os::Rect area;
    os::Rect limit;
    if (parent) {
        // A child centres in its parent's client area, in the parent's coordinates.
        area = limit = os::GetClientRect(parent);
        const int left = CentredStart(area.left, area.right, rect.Width(), limit.left, limit.right);
        const int top = CentredStart(area.top, area.bottom, rect.Height(), limit.top, limit.bottom);
        os::MoveWindow(window, { left, top, left + rect.Width(), top + rect.Height() });
        return;
    }
    if (owner && os::IsWindowVisible(owner) && !os::IsMinimized(owner)) {
        area = os::GetWindowRect(owner);
        limit = MonitorAreaOf(area);
    } else if (fallback == RZCentring::kStandard) {
        area = limit = PrimaryWorkArea();
    } else if (fallback == RZCentring::kMainMonitor) {
        // Without a main frame: the primary monitor.
        area = limit = MainMonitorArea();
    } else {
        const os::Point cursor = os::GetCursorPos();
        area = limit = MonitorAreaOf({ cursor.x, cursor.y, cursor.x + 1, cursor.y + 1 });
    }
    const int left = CentredStart(area.left, area.right, rect.Width(), limit.left, limit.right);
    const int top = CentredStart(area.top, area.bottom, rect.Height(), limit.top, limit.bottom);
    os::MoveWindow(
        window, AwayFromTwins(window, { left, top, left + rect.Width(), top + rect.Height() }, limit, owner));
}

// --- CRZFrame ---

CRZFrame::CRZFrame(const RZFrameClass& frameClass, std::unique_ptr<IRZFrameView> view)
    : m_class(frameClass)
    , m_view(std::move(view))
{
}

CRZFrame::~CRZFrame()
{
    // A window still there when its frame goes (its thread is ending) goes first, so
    // that no message reaches the frame afterwards.
    if (const os::WindowId window = GetHandle())
        os::DestroyWindow(window);
}

os::WindowId CRZFrame::Create(os::WindowId owner)
{
    if (!m_view)
        return 0;
    os::CreateParams params;
    params.owner = owner;
    params.layered = m_class.layered;
    return os::CreateWindow(*this, params);
}

bool CRZFrame::CreateView()
{
    const os::WindowId frame = GetHandle();
    const os::Rect client = os::GetClientRect(frame);
    const os::WindowId view
        = os::CreateWindow(m_view->ViewHandler(), { .parent = frame, .rect = client, .visible = true });
    if (!view)
        return false;
    m_viewWindow.store(view);
    m_loop = os::MessageLoop::Current();
    if (m_loop) {
        m_loop->AddMessageFilter(this);
        if (m_class.idleHandler)
            m_loop->AddIdleHandler(this);
    }
    return true;
}

void CRZFrame::DestroyView()
{
    if (const os::WindowId view = m_viewWindow.exchange(0))
        os::DestroyWindow(view);
    if (m_loop) {
        m_loop->RemoveMessageFilter(this);
        m_loop->RemoveIdleHandler(this);
        m_loop = nullptr;
    }
}

void CRZFrame::OnViewIdle()
{
    if (m_view && GetViewHandle())
        m_view->Redraw();
}

void CRZFrame::StoreRect()
{
    if (m_rect.IsEmpty())
        return;
    const os::Rect& r = m_rect;
    switch (m_class.stored) {
    case Stored::kChatRect: SetLocalRect(kLocalRectChat, r.left, r.top, r.right, r.bottom); break;
    case Stored::kNoteBoxRect: SetNoteBoxRect(r.left, r.top, r.right, r.bottom); break;
    case Stored::kNoteWindowRect: SetNoteWindowRect(r.left, r.top, r.right, r.bottom); break;
    case Stored::kNone: break;
    }
}

int CRZFrame::OnCreate()
{
    if (!CreateView())
        return -1;
    const os::WindowId frame = GetHandle();
    SetFrameIcons(frame, m_class.icons);
    if (m_class.caption)
        os::SetCaption(frame, m_class.caption);
    if (m_class.centring != RZCentring::kNone)
        CenterOnOwnerOrMonitor(frame, 0, m_class.centring);
    OnViewIdle();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (m_class.hook) {
    case Hook::kLogin: manager.SetLoginFrame(static_cast<CRZLoginFrame*>(this)); break;
    case Hook::kNoteBox: manager.SetNoteBoxFrame(static_cast<CRZNoteBoxFrame*>(this)); break;
    case Hook::kConfig: manager.SetConfigFrame(static_cast<CRZConfigFrame*>(this)); break;
    case Hook::kNone: break;
    }
    return 0;
}

void CRZFrame::OnClose(os::WParam wParam)
{
    StoreRect();
    m_closeCode = m_class.closesWithCode ? wParam : 0;
    os::DestroyWindow(GetHandle());
}

void CRZFrame::OnDestroy()
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (m_class.hook) {
    case Hook::kLogin: manager.CloseLogin(true); break;
    case Hook::kNoteBox: manager.CloseNoteBox(true); break;
    case Hook::kConfig: manager.CloseSettings(true); break;
    case Hook::kNone: break;
    }
    DestroyView();
}

os::LResult CRZFrame::HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    switch (message) {
    case os::kMsgCreate: return OnCreate();
    case os::kMsgClose: OnClose(wParam); return 0;
    case os::kMsgDestroy: OnDestroy(); return 0;
    case os::kMsgSize:
        if (m_class.fillsOnSize && wParam != os::kSizeMinimized && GetViewHandle())
            os::MoveWindow(GetViewHandle(), { 0, 0, os::LowWord(lParam) & 0xFFFF, os::HighWord(lParam) & 0xFFFF });
        handled = false;
        return 0;
    case os::kMsgSetFocus:
        // The view takes the keys.
        if (GetViewHandle())
            os::SetFocus(GetViewHandle());
        return 0;
    case os::kMsgWindowPosChanged:
        // The rectangle the window has after the move.
        if (m_class.remembers && lParam && !os::IsMinimized(GetHandle()))
            m_rect = reinterpret_cast<const os::WindowPos*>(lParam)->rect;
        handled = false;
        return 0;
    default: handled = false; return 0;
    }
}

os::LResult CRZFrame::OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam)
{
    if (message == os::kMsgCreate)
        m_hWnd.store(window);
    bool handled = true;
    const os::LResult result = HandleMessage(message, wParam, lParam, handled);
    if (message == os::kMsgNcDestroy) {
        m_hWnd.store(0);
        m_viewWindow.store(0);
        // Destroying a frame ends its thread's loop, with the code it was closed with.
        if (EndsLoop())
            os::PostQuit(static_cast<int>(m_closeCode));
    }
    return handled ? result : 0;
}

bool CRZFrame::PreTranslateMessage(os::Message& message)
{
    // No accelerator table is loaded, so only the view can take a message.
    return m_view && m_view->PreTranslateMessage(message);
}

// --- CRZMainFrame ---

CRZMainFrame::CRZMainFrame(std::unique_ptr<IRZMainView> view)
    : CRZFrameWith(kMainFrameClass, std::move(view))
{
}

CRZMainFrame::~CRZMainFrame()
{
    if (const os::WindowId window = GetHandle())
        os::DestroyWindow(window);
}

int CRZMainFrame::OnCreate()
{
    CRZWindowManager::GetInstance().SetMainFrame(this);
    if (!CreateView())
        return -1;
    const os::WindowId frame = GetHandle();
    SetFrameIcons(frame, m_class.icons);
    CenterOnOwnerOrMonitor(frame, 0, RZCentring::kStandard);
    os::SetCaption(frame, m_class.caption);
    OnViewIdle();
    ComputeAcceptedArea();
    m_listUpward = GetOptionFlag(kOptionListUpward);
    os::SetTimer(frame, RZTIMER_AUTOAWAY, kAutoAwayCheckMs);
    os::SetTimer(frame, RZTIMER_TRIMMEMORY, kTrimFirstMs);
    return 0;
}

void CRZMainFrame::OnClose(os::WParam how)
{
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    const os::WindowId frame = GetHandle();
    if (!manager.IsExiting()) {
        // The user closed the window: it goes to the tray.
        if (os::IsWindowVisible(frame) && !os::IsMinimized(frame))
            GetView()->StartHideToTray();
        else
            manager.HideMainFrame(true);
        return;
    }
    manager.CloseLogin(false);
    manager.CloseSettings(false);
    manager.CloseNoteBox(false);
    CRZShellServices::GetInstance().HideBubble();
    CRZShellServices::GetInstance().HidePopupMenus();
    if (!m_rect.IsEmpty()) {
        const os::Rect stored = StoredRect(m_rect);
        SetLocalRect(kLocalRectMain, stored.left, stored.top, stored.right, stored.bottom);
    }
    if (os::IsWindowVisible(frame) && how != kCloseAtOnce)
        GetView()->StartHideAnimation();
    else
        os::Post(frame, WM_RZ_QUITMAINFRAME);
}

void CRZMainFrame::OnDestroy()
{
    CRZWindowManager::GetInstance().DestroyShellFrames();
    DestroyView();
}

os::LResult CRZMainFrame::HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    const os::WindowId view = GetViewHandle();
    switch (message) {
    case WM_RZ_QUITMAINFRAME: os::DestroyWindow(GetHandle()); return 0;
    case os::kMsgTimer: OnTimer(static_cast<uint32_t>(wParam)); return 0;
    case os::kMsgShowWindow:
        if (wParam)
            GetView()->OnFrameShown();
        handled = false;
        return 0;
    case os::kMsgWindowPosChanged:
        OnWindowPosChanged(reinterpret_cast<const os::WindowPos*>(lParam));
        handled = false;
        return 0;
    case kMsgDisplayChange:
        if (lParam)
            ComputeAcceptedArea();
        handled = false;
        return 0;
    case kMsgEndSession:
        if (wParam) {
            const os::Rect stored = StoredRect(os::GetWindowRect(GetHandle()));
            SetLocalRect(kLocalRectMain, stored.left, stored.top, stored.right, stored.bottom);
            SaveLocalSettings();
        }
        return 0;
    case kSkinMsgCommand: os::Post(view, message, wParam, lParam); return 0;
    case kMsgSysCommand:
        if ((wParam & 0xFFF0) == kSysCommandRestore) {
            GetView()->ShowMainWindow();
            return 0;
        }
        handled = false;
        return 0;
    case WM_RZ_MAINCOMMAND: return os::Send(view, message, wParam, lParam);
    case os::kMsgTaskbarCreated: os::Post(view, message, wParam, lParam); return 0;
    case os::kMsgSize:
        if (wParam == os::kSizeMinimized)
            m_minimised = true;
        else if (std::exchange(m_minimised, false))
            GetView()->OnFrameRestored();
        return CRZFrame::HandleMessage(message, wParam, lParam, handled);
    default: return CRZFrame::HandleMessage(message, wParam, lParam, handled);
    }
}

void CRZMainFrame::OnTimer(uint32_t id)
{
    const os::WindowId frame = GetHandle();
    if (id == RZTIMER_TRIMMEMORY) {
        malloc_trim(0);
        os::SetTimer(frame, RZTIMER_TRIMMEMORY, kTrimAgainMs);
        return;
    }
    if (id != RZTIMER_AUTOAWAY || !GetOptionFlag(kOptionAutoAway))
        return;
    const uint32_t status = CRZClient::GetInstance().GetMyStatus();
    const uint32_t lastInput = os::LastInputTick();
    const uint32_t now = os::TickCount();
    if (status == StatusWord(RZStatus::Online) && !m_away) {
        const uint32_t idleLimit = static_cast<uint32_t>(GetOptionInt(kOptionAwayMinutes)) * 60'000u;
        if (now - lastInput > idleLimit) {
            os::Post(GetViewHandle(), WM_RZ_MAINCOMMAND, kMainCommandSetAway, 0);
            m_away = true;
            m_awayTick = now;
            os::SetTimer(frame, RZTIMER_AUTOAWAY, kAutoAwayBackCheckMs);
        }
    } else if (m_away && static_cast<int32_t>(lastInput - m_awayTick) > 0) {
        os::Post(GetViewHandle(), WM_RZ_MAINCOMMAND, kMainCommandSetOnline, 0);
        m_away = false;
        os::SetTimer(frame, RZTIMER_AUTOAWAY, kAutoAwayCheckMs);
    }
}

os::Rect CRZMainFrame::ControlPanelStrip(const os::Rect& rect)
{
    if (!GetViewHandle())
        return rect;
    const int32_t height = GetView()->GetControlPanelHeight();
    os::Rect strip = rect;
    if (m_listUpward)
        strip.top = strip.bottom - height;
    else
        strip.bottom = strip.top + height;
    return strip;
}

os::Rect CRZMainFrame::StoredRect(const os::Rect& rect)
{
    os::Rect stored = rect;
    stored.top = ControlPanelStrip(rect).top;
    return stored;
}

void CRZMainFrame::OnWindowPosChanged(const os::WindowPos* pos)
{
    if (!pos || os::IsMinimized(GetHandle()))
        return;
    const os::Rect rect = os::GetWindowRect(GetHandle());
    // A window whose control panel is dragged far off every monitor keeps the last
    // rectangle from which it could be brought back.
    if (IsInside(ControlPanelStrip(rect), m_acceptedArea))
        m_rect = rect;
}

void CRZMainFrame::ComputeAcceptedArea()
{
    os::Rect screen;
    for (const os::MonitorInfo& monitor : os::GetMonitors())
        screen = screen.Union(monitor.full);
    m_acceptedArea = { screen.left - screen.Width(), screen.top - screen.Height(), screen.left + 2 * screen.Width(),
        screen.top + 2 * screen.Height() };
}

void CRZMainFrame::SetListUpward(bool on)
{
    if (!GetViewHandle())
        return;
    GetView()->SetListUpward(on);
    m_listUpward = on;
    KeepOnScreen();
}

void CRZMainFrame::KeepOnScreen()
{
    os::Rect full = m_rect.IsEmpty() ? os::GetWindowRect(GetHandle()) : m_rect;
    const os::Rect strip = ControlPanelStrip(full);
    const os::Rect monitor = MonitorAreaOf(strip);
    if (!IsInside(strip, monitor)) {
        int dx = 0;
        int dy = 0;
        if (strip.top < monitor.top)
            dy = monitor.top - strip.top;
        else if (strip.bottom > monitor.bottom)
            dy = monitor.bottom - strip.bottom;
        if (strip.left < monitor.left)
            dx = monitor.left - strip.left;
        else if (strip.right > monitor.right)
            dx = monitor.right - strip.right;
        full = full.Offset(dx, dy);
    }
    os::MoveWindow(GetHandle(), full);
    m_rect = full;
}

// --- the other frames ---

CRZLoginFrame::CRZLoginFrame(std::unique_ptr<IRZLoginView> view)
    : CRZFrameWith(kLoginFrameClass, std::move(view))
{
}

os::LResult CRZLoginFrame::HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (message == kSkinMsgCommand) {
        os::Post(GetViewHandle(), message, wParam, lParam);
        return 0;
    }
    return CRZFrame::HandleMessage(message, wParam, lParam, handled);
}

CRZNoteBoxFrame::CRZNoteBoxFrame(std::unique_ptr<IRZNoteBoxView> view)
    : CRZFrameWith(kNoteBoxFrameClass, std::move(view))
{
}

CRZChatFrame::CRZChatFrame(std::unique_ptr<IRZChatView> view)
    : CRZFrameWith(kChatFrameClass, std::move(view))
{
}

CRZGuildChatFrame::CRZGuildChatFrame(std::unique_ptr<IRZGuildChatView> view)
    : CRZFrameWith(kGuildChatFrameClass, std::move(view))
{
}

CRZClanChatFrame::CRZClanChatFrame(std::unique_ptr<IRZClanChatView> view)
    : CRZFrameWith(kClanChatFrameClass, std::move(view))
{
}

CRZNoteFrame::CRZNoteFrame(std::unique_ptr<IRZNoteView> view)
    : CRZFrameWith(kNoteFrameClass, std::move(view))
{
}

CRZFileFrame::CRZFileFrame(std::unique_ptr<IRZFileTransferView> view)
    : CRZFrameWith(kFileFrameClass, std::move(view))
{
}

void CRZFileFrame::ActivateWithRequest(const std::vector<std::u16string>& files)
{
    const os::WindowId frame = GetHandle();
    os::ShowWindow(frame, os::IsMinimized(frame) ? os::ShowCommand::Restore : os::ShowCommand::Show);
    os::SetForegroundWindow(frame);
    GetView()->AddFiles(files);
}

CRZExtraFrame::CRZExtraFrame(std::unique_ptr<IRZExtraView> view)
    : CRZFrameWith(kExtraFrameClass, std::move(view))
{
}

CRZConfigFrame::CRZConfigFrame(std::unique_ptr<IRZConfigView> view)
    : CRZFrameWith(kConfigFrameClass, std::move(view))
{
}

CRZMessageBoxFrame::CRZMessageBoxFrame(std::unique_ptr<CRZMessageBoxView> view)
    : CRZFrame(kMessageBoxFrameClass, std::move(view))
{
}

CRZMessageBoxView* CRZMessageBoxFrame::GetView() const
{
    return static_cast<CRZMessageBoxView*>(GetFrameView());
}

CRZInviteNoteFrame::CRZInviteNoteFrame(std::unique_ptr<IRZInviteView> view)
    : CRZFrameWith(kInviteNoteFrameClass, std::move(view))
{
}

CRZNewsFrame::CRZNewsFrame(std::unique_ptr<IRZNewsView> view)
    : CRZFrameWith(kNewsFrameClass, std::move(view))
{
}

bool MainWindowFree()
{
    const CRZFrameRegistry& frames = CRZFrameRegistry::GetInstance();
    if (frames.AnyOpen({ kMessageBoxFrames, kExtraFrames }) || frames.ConfigWindow())
        return false;
    const os::WindowId main = frames.MainWindow();
    return !main || !os::IsWindow(main) || os::IsWindowEnabled(main);
}

void CRZNewsFrame::ShowWhenMainWindowFree(std::function<void()> show)
{
    m_show = std::move(show);
    ShowIfMainWindowFree();
}

void CRZNewsFrame::ShowIfMainWindowFree()
{
    // A box is asked for by disabling the main window before it opens: one asked for
    // while the news are shown opens over them once they show, or sends them back.
    if (MainWindowFree()) {
        m_show();
        if (MainWindowFree()) {
            m_show = nullptr;
            return;
        }
        os::ShowWindow(m_hWnd, os::ShowCommand::Hide);
    }
    os::SetTimer(m_hWnd, kMainWindowFreeTimer, kMainWindowFreeCheckMs);
}

os::LResult CRZNewsFrame::HandleMessage(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (message == os::kMsgTimer && wParam == kMainWindowFreeTimer) {
        os::KillTimer(m_hWnd, kMainWindowFreeTimer);
        if (m_show)
            ShowIfMainWindowFree();
        return 0;
    }
    return CRZFrame::HandleMessage(message, wParam, lParam, handled);
}

CRZHtmlPopupDlg::CRZHtmlPopupDlg(std::unique_ptr<IRZHtmlPopupView> view)
    : CRZFrameWith(kHtmlPopupFrameClass, std::move(view))
{
}

CRZPopupMenuFrame::CRZPopupMenuFrame()
    : CRZFrame(kPopupMenuFrameClass, std::make_unique<CRZPopupMenuView>())
{
}

void CRZPopupMenuFrame::Show()
{
    // The menu takes the focus: it closes when the focus leaves it.
    GetView()->Host().StartShowAnimation(nullptr, kSkinAnimFadeIn, 20, 0);
    os::ShowWindow(GetHandle(), os::ShowCommand::Show);
    OnViewIdle();
}

void CRZPopupMenuFrame::OnClose(os::WParam)
{
    CRZPopupMenuView* view = GetView();
    if (CSkinPopupMenu* pane = view ? view->PaneFor(view->GetMenuId()) : nullptr)
        pane->HideAll();
    else
        CRZShellServices::GetInstance().HidePopupMenus();
}

CRZBubbleFrame::CRZBubbleFrame()
    : CRZFrame(kBubbleFrameClass, std::make_unique<CRZBubbleView>())
{
}

void CRZBubbleFrame::OnClose(os::WParam)
{
    os::ShowWindow(GetHandle(), os::ShowCommand::Hide);
}
