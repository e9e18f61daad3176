#include "shell/html_popup_view.h"

#include "client/client.h"
#include "os/gfx/font.h"
#include "os/gfx/graphics.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"
#include "platform/app_util.h"
#include "protocol/utility_requests.h"
#include "shell/frame_requests.h"
#include "shell/frames.h"
#include "shell/options.h"
#include "shell/web_launcher.h"
#include "stream/wide_text.h"

#include <algorithm>

namespace {

// Posted to the view once its dialog is sized and shown: the dialog is then placed.
constexpr uint32_t kMsgPlaceDialog = os::kMsgUser + 0x201;

constexpr uint32_t kBackground = 0xFFFFFFFF;
constexpr uint32_t kFrameColour = 0xFF3A4452;
constexpr uint32_t kCaptionTextColour = 0xFFFFFFFF;
constexpr float kCaptionFontSize = 12;
constexpr size_t kMaxCompletedUnits = 1024;

// The page's own world reads the hidden fields: the value of the last one of that name.
constexpr char16_t kReadSizeField[] = u"(function () {"
                                      u"  var value = 'error';"
                                      u"  var fields = document.getElementsByTagName('input');"
                                      u"  for (var i = 0; i < fields.length; ++i) {"
                                      u"    var field = fields[i];"
                                      u"    if (field.type === 'hidden' && field.getAttribute('name') === 'popup_size')"
                                      u"      value = field.value;"
                                      u"  }"
                                      u"  return value;"
                                      u"})()";

// What the dialog shows when its page cannot be loaded.
constexpr char16_t kFailurePage[] = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                    u"<title>페이지를 열 수 없습니다</title></head>"
                                    u"<body style=\"font-family: sans-serif; font-size: 13px; color: #1F2933;"
                                    u" margin: 24px;\"><p><b>페이지를 열 수 없습니다.</b></p>"
                                    u"<p>인터넷 연결을 확인한 뒤 잠시 후 다시 열어 주세요.</p></body></html>";

} // namespace

void CRZHtmlPopupView::Register()
{
    CRZFrameViews::Register<IRZHtmlPopupView>([] { return std::make_unique<CRZHtmlPopupView>(); });
}

CRZHtmlPopupView::~CRZHtmlPopupView() = default;

void CRZHtmlPopupView::SetRequest(const RZHtmlPopupRequest& request)
{
    m_caption = RZWideString(request.title);
    m_url = RZWideString(request.url);
    m_scroll = request.scroll != 0;
    m_openOutside = true;
}

void CRZHtmlPopupView::SetSyncRequest(int32_t, int32_t, std::function<void(int32_t)> answer)
{
    // The caller waits for the dialog's browser: it gets the dialog once the blank page is in.
    m_url = u"about:blank";
    m_scroll = true;
    m_openOutside = true;
    m_answer = std::move(answer);
}

os::Rect CRZHtmlPopupView::PageRect(const os::Rect& client)
{
    const int32_t right = std::max(kBorder, client.right - kBorder);
    const int32_t bottom = std::max(kBorder + kCaptionHeight, client.bottom - kBorder);
    return { kBorder, kBorder + kCaptionHeight, right, bottom };
}

os::Rect CRZHtmlPopupView::CloseBoxRect(const os::Rect& client)
{
    const int32_t right = std::max(kBorder, client.right - kBorder);
    return { std::max(kBorder, right - kCaptionHeight), kBorder, right, kBorder + kCaptionHeight };
}

os::WindowId CRZHtmlPopupView::Dialog() const
{
    return m_window ? os::GetParent(m_window) : 0;
}

bool CRZHtmlPopupView::PreTranslateMessage(os::Message& message)
{
    // Escape closes the dialog, as its close box does.
    if (message.message == os::kMsgKeyDown && message.wParam == os::kVkEscape && m_window
        && (message.window == m_window || message.window == Dialog())) {
        os::Post(Dialog(), os::kMsgClose);
        return true;
    }
    return false;
}

void CRZHtmlPopupView::Redraw()
{
    if (m_window)
        os::InvalidateWindow(m_window);
}

os::LResult CRZHtmlPopupView::OnMessage(os::WindowId window, uint32_t message, os::WParam, os::LParam lParam)
{
    switch (message) {
    case os::kMsgCreate:
        m_window = window;
        OnCreate();
        return 0;
    case os::kMsgSize:
        if (m_web)
            m_web->Move(PageRect({ 0, 0, os::LowWord(lParam), os::HighWord(lParam) }));
        return 0;
    case os::kMsgPaint: Paint(); return 0;
    case os::kMsgLButtonDown:
    case os::kMsgMouseMove:
    case os::kMsgLButtonUp: OnMouse(message, { os::LowWord(lParam), os::HighWord(lParam) }); return 0;
    case kMsgPlaceDialog: Place(); return 0;
    case os::kMsgDestroy:
        // Nothing more of the page reaches us once the dialog goes.
        if (m_dragging)
            os::ReleaseCapture();
        m_web.reset();
        m_window = 0;
        return 0;
    default: return 0;
    }
}

void CRZHtmlPopupView::OnCreate()
{
    if (const os::WindowId dialog = Dialog(); dialog && !m_caption.empty())
        os::SetCaption(dialog, m_caption);
    os::WebViewOptions options;
    // Portal pages run their own scripts (closing their window among them); no context menus.
    options.pageScripts = true;
    for (size_t context = 0; context < os::kWebMenuContextCount; ++context)
        options.menus.Set(static_cast<os::WebMenuContext>(context), os::WebMenuAction::Nothing);
    m_web = os::WebView::Create(m_window, PageRect(os::GetClientRect(m_window)), this, options);
    if (m_web)
        m_web->Navigate(m_url);
    os::Post(m_window, kMsgPlaceDialog);
}

void CRZHtmlPopupView::Paint()
{
    os::PaintContext paint(m_window);
    os::Graphics graphics(paint.Surface());
    const os::Rect client = os::GetClientRect(m_window);
    graphics.Clear(kFrameColour);
    const os::Rect page = PageRect(client);
    graphics.FillRectangle(
        os::Brush(kBackground), { float(page.left), float(page.top), float(page.Width()), float(page.Height()) });
    const os::Brush text(kCaptionTextColour);
    const os::Font font(u"Dotum", kCaptionFontSize);
    os::StringFormat format;
    format.flags = os::StringFormatFlagsNoWrap;
    format.lineAlignment = os::StringAlignment::Center;
    format.trimming = os::StringTrimming::EllipsisCharacter;
    const os::Rect box = CloseBoxRect(client);
    const std::u16string caption = os::GetCaption(Dialog());
    graphics.DrawString(caption, font,
        { float(kBorder + 3), float(kBorder), float(std::max(0, box.left - kBorder - 6)), float(kCaptionHeight) },
        format, text);
    format.alignment = os::StringAlignment::Center;
    graphics.DrawString(u"\u00D7", font.WithStyle(os::FontStyleBold),
        { float(box.left), float(box.top), float(box.Width()), float(box.Height()) }, format, text);
}

void CRZHtmlPopupView::OnMouse(uint32_t message, os::Point point)
{
    const os::WindowId dialog = Dialog();
    if (!dialog)
        return;
    const os::Point screen = os::ClientToScreen(m_window, point);
    if (message == os::kMsgLButtonDown) {
        const os::Rect client = os::GetClientRect(m_window);
        if (CloseBoxRect(client).Contains(point)) {
            os::Post(dialog, os::kMsgClose);
        } else if (point.y < PageRect(client).top) {
            m_dragging = true;
            m_dragFrom = screen;
            m_dragStart = os::GetWindowRect(dialog);
            os::SetCapture(m_window);
        }
    } else if (message == os::kMsgMouseMove && m_dragging) {
        os::MoveWindow(dialog, m_dragStart.Offset(screen.x - m_dragFrom.x, screen.y - m_dragFrom.y));
    } else if (message == os::kMsgLButtonUp && m_dragging) {
        m_dragging = false;
        os::ReleaseCapture();
    }
}

void CRZHtmlPopupView::Place()
{
    const os::WindowId dialog = Dialog();
    if (!dialog)
        return;
    CenterOnOwnerOrMonitor(dialog, os::GetOwner(dialog), RZCentring::kMainMonitor);
    os::SetZBand(dialog, GetOptionFlag(kOptionTopWindow) ? os::ZBand::Topmost : os::ZBand::Normal);
}

os::Point CRZHtmlPopupView::FrameSize() const
{
    const os::WindowId dialog = Dialog();
    const os::Rect outer = os::GetWindowRect(dialog);
    const os::Rect client = os::GetClientRect(dialog);
    // What the system adds around the client area (nothing where windows are ours alone).
    return { outer.Width() - client.Width() + kFrameWidth, outer.Height() - client.Height() + kFrameHeight };
}

void CRZHtmlPopupView::ResizeClient(int32_t width, int32_t height)
{
    const os::WindowId dialog = Dialog();
    if (!dialog)
        return;
    const os::Rect page = PageRect(os::GetClientRect(dialog));
    if (page.Width() == width && page.Height() == height)
        return;
    const os::Rect outer = os::GetWindowRect(dialog);
    const os::Point frame = FrameSize();
    os::MoveWindow(dialog, { outer.left, outer.top, outer.left + width + frame.x, outer.top + height + frame.y });
    os::InvalidateWindow(dialog);
}

os::Rect CRZHtmlPopupView::FitPageRequest(const os::Rect& outer, os::Point frame, std::optional<int32_t> width,
    std::optional<int32_t> height, const os::Rect& work)
{
    // One axis: the size asked for (or the one it has), no larger than the area, and a
    // start that keeps the place while the window fits.
    const auto fit = [](int32_t start, int32_t size, int32_t areaStart, int32_t areaEnd) {
        size = std::min(size, std::max(areaEnd - areaStart, 0));
        start = std::max(std::min(start, areaEnd - size), areaStart);
        return std::make_pair(start, size);
    };
    const auto [left, outerWidth]
        = fit(outer.left, width && *width > 0 ? *width + frame.x : outer.Width(), work.left, work.right);
    const auto [top, outerHeight]
        = fit(outer.top, height && *height > 0 ? *height + frame.y : outer.Height(), work.top, work.bottom);
    return { left, top, left + outerWidth, top + outerHeight };
}

void CRZHtmlPopupView::ResizeForPage(std::optional<int32_t> width, std::optional<int32_t> height)
{
    const os::WindowId dialog = Dialog();
    if (!dialog)
        return;
    const os::Rect outer = os::GetWindowRect(dialog);
    const os::Rect fitted = FitPageRequest(outer, FrameSize(), width, height, os::MonitorFromRect(outer).work);
    if (fitted == outer)
        return;
    os::MoveWindow(dialog, fitted);
    os::InvalidateWindow(dialog);
}

void CRZHtmlPopupView::OnWindowSetWidth(int width)
{
    ResizeForPage(width, std::nullopt);
}

void CRZHtmlPopupView::OnWindowSetHeight(int height)
{
    ResizeForPage(std::nullopt, height);
}

bool CRZHtmlPopupView::ParseSize(std::u16string_view value, int32_t& width, int32_t& height)
{
    if (value == kNoField)
        return false;
    const size_t comma = value.find(u',');
    const std::u16string_view first = value.substr(0, comma);
    const std::u16string_view second
        = comma == std::u16string_view::npos ? std::u16string_view() : value.substr(comma + 1);
    width = StrToIntAuto(first);
    height = StrToIntAuto(second);
    // A size is positive: anything else leaves the dialog as it is.
    return width > 0 && height > 0;
}

void CRZHtmlPopupView::ApplySizeField(const std::u16string& value)
{
    int32_t width = 0;
    int32_t height = 0;
    if (ParseSize(value, width, height))
        ResizeClient(width, height);
}

os::NewWindowAnswer CRZHtmlPopupView::OnNewWindow(const std::u16string& url)
{
    if (url == u"about:blank" || !m_openOutside)
        return os::NewWindowAnswer::Allow;
    // The user's browser shows it, logged in through the address the core completes; when
    // the core cannot complete it, nothing opens.
    char16_t completed[kMaxCompletedUnits] {};
    if (CRZClient::GetInstance().GetUrlExByUrl(url.c_str(), 0, 0, kRZUrlCompletionPortal, completed))
        CRZWebLauncher::GetInstance().OpenUrl(completed);
    return os::NewWindowAnswer::Cancel;
}

void CRZHtmlPopupView::OnTitleChanged(const std::u16string& title)
{
    if (const os::WindowId dialog = Dialog()) {
        os::SetCaption(dialog, title);
        os::InvalidateWindow(m_window);
    }
}

void CRZHtmlPopupView::OnCloseRequested()
{
    if (const os::WindowId dialog = Dialog())
        os::Post(dialog, os::kMsgClose);
}

void CRZHtmlPopupView::OnLoadFinished(const std::u16string&, bool succeeded)
{
    if (!m_web)
        return;
    if (m_answer) {
        // Answered once: with the dialog, whose browser the caller may then use.
        std::function<void(int32_t)> answer = std::move(m_answer);
        m_answer = nullptr;
        answer(static_cast<int32_t>(Dialog()));
    }
    if (!succeeded && !m_showingFailure) {
        // A blank page would leave the user guessing: say what happened. The dialog keeps
        // its size, its close box and Escape.
        m_showingFailure = true;
        m_web->LoadHtml(kFailurePage);
        return;
    }
    if (!succeeded || m_showingFailure) {
        OnPageSettled();
        return;
    }
    if (!m_scroll)
        m_web->SetBodyScroll(u"no");
    m_web->RunScript(kReadSizeField, [this](const os::WebScriptResult& result) {
        ApplySizeField(result.ok ? result.value : std::u16string(kNoField));
        OnPageSettled();
    });
}
