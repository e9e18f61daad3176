#include "views/conversation/history_ctrls.h"

#include "client/client.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/shell/popup_menu.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "protocol/utility_requests.h"
#include "shell/web_launcher.h"
#include "skin/controls/image_ctrl.h"
#include "skin/elements/element.h"
#include "skin/host_ctrl.h"
#include "views/conversation/chat_html.h"
#include "views/conversation/emoticons.h"
#include "views/conversation/input_ctrls.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The flags every completion of an address by the core passes.
constexpr size_t kCompletedUrlCapacity = 1024;
// The core takes a page address of at most this many characters.
constexpr size_t kMaxPageUrl = 511;
// The shared pictures of scroll bars, and the bar's width without them.
constexpr std::u16string_view kScrollTrack = u"img_scroll_track";
constexpr std::u16string_view kScrollThumb = u"img_scroll_thumb";
constexpr int32_t kFallbackBarWidth = 12;
constexpr int32_t kMinThumb = 16;

} // namespace

// ---- CRZHtmlViewCtrl ----

CRZHtmlViewCtrl::CRZHtmlViewCtrl(int32_t typeId, std::u16string_view pageTemplate)
    : m_template(pageTemplate)
{
    m_typeId = typeId;
}

CRZHtmlViewCtrl::~CRZHtmlViewCtrl() = default;

int CRZHtmlViewCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || static_cast<int32_t>(element->m_typeId) != m_typeId || element->ClassType() != element->m_typeId)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

void CRZHtmlViewCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    m_flags |= kSkinWheel;
    if (CSkinImageCtrl* track = FindSharedImage(kScrollTrack)) {
        m_track = track->GetImage();
        m_trackEdge = track->GetTopBorder();
    }
    if (CSkinImageCtrl* thumb = FindSharedImage(kScrollThumb)) {
        m_thumb = thumb->GetImage();
        m_thumbEdge = thumb->GetTopBorder();
    }
    m_document = std::make_unique<CRZHtmlDocument>(m_template);
    m_document->SetScrollBarWidth(m_track ? m_track->Width() : kFallbackBarWidth);
    Relayout();
}

void CRZHtmlViewCtrl::OnDestroy()
{
    m_document.reset();
    m_track = nullptr;
    m_thumb = nullptr;
}

void CRZHtmlViewCtrl::OnMove(int32_t, int32_t, int32_t width, int32_t height, SkinRepaint)
{
    // Called before the anchors take the new rectangle: it comes from the arguments. No
    // repaint from here, which would draw at the old rectangle; Move repaints.
    if (!m_document)
        return;
    m_document->SetViewSize(width, height);
    m_document->ScrollToEnd();
}

void CRZHtmlViewCtrl::Relayout()
{
    if (!m_document)
        return;
    const CSkinRect r = GetRect();
    m_document->SetViewSize(r.width, r.height);
    UpdateScroll();
}

void CRZHtmlViewCtrl::UpdateScroll()
{
    if (!m_document)
        return;
    m_document->ScrollToEnd();
    Invalidate();
}

void CRZHtmlViewCtrl::ScrollTo(int64_t top)
{
    m_document->ScrollTo(top);
    Invalidate();
}

CSkinRect CRZHtmlViewCtrl::GetBarRect() const
{
    if (!m_document || m_document->ScrollAttribute() != u"yes")
        return {};
    const CSkinRect r = GetRect();
    const int32_t width = m_track ? m_track->Width() : kFallbackBarWidth;
    return { r.x + r.width - width, r.y, width, r.height };
}

CSkinRect CRZHtmlViewCtrl::GetThumbRect() const
{
    const CSkinRect bar = GetBarRect();
    if (bar.IsEmpty())
        return {};
    const RZHtmlScroll scroll = m_document->Scroll();
    const int64_t content = std::max<int64_t>(scroll.scrollHeight, 1);
    // A bar shorter than the smallest thumb is all thumb.
    const int32_t length = int32_t(std::clamp<int64_t>(
        int64_t(bar.height) * scroll.clientHeight / content, std::min(kMinThumb, bar.height), bar.height));
    const int64_t range = std::max<int64_t>(scroll.scrollHeight - scroll.clientHeight, 1);
    const int32_t y = int32_t(int64_t(bar.height - length) * scroll.scrollTop / range);
    return { bar.x, bar.y + y, bar.width, length };
}

namespace {

// A bar picture cut in three: the caps at their height, the middle stretched.
void DrawBarPicture(os::Graphics& graphics, const os::Image* image, int32_t edge, const CSkinRect& at)
{
    if (!image || at.IsEmpty())
        return;
    const os::Bitmap& picture = image->Current();
    const int32_t w = picture.Width(), h = picture.Height();
    edge = std::min({ edge, h / 2, at.height / 2 });
    graphics.DrawImage(picture, os::RectF(at.x, at.y, at.width, edge), os::RectF(0, 0, w, edge));
    graphics.DrawImage(
        picture, os::RectF(at.x, at.y + edge, at.width, at.height - 2 * edge), os::RectF(0, edge, w, h - 2 * edge));
    graphics.DrawImage(
        picture, os::RectF(at.x, at.y + at.height - edge, at.width, edge), os::RectF(0, h - edge, w, edge));
}

} // namespace

void CRZHtmlViewCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (!m_document)
        return;
    const CSkinRect r = GetRect();
    m_document->SetViewSize(r.width, r.height);
    m_document->Draw(graphics, r.x, r.y, os::RectF(clip.x, clip.y, clip.width, clip.height));
    const CSkinRect bar = GetBarRect();
    if (bar.IsEmpty())
        return;
    if (m_track)
        DrawBarPicture(graphics, m_track, m_trackEdge, bar);
    else
        graphics.FillRectangle(os::Brush(0xFFE8E8E8), os::RectF(bar.x, bar.y, bar.width, bar.height));
    const CSkinRect thumb = GetThumbRect();
    if (m_thumb)
        DrawBarPicture(graphics, m_thumb, m_thumbEdge, { thumb.x + 1, thumb.y + 1, thumb.width - 2, thumb.height - 2 });
    else
        graphics.FillRectangle(os::Brush(0xFFA0A0A0), os::RectF(thumb.x, thumb.y, thumb.width, thumb.height));
}

bool CRZHtmlViewCtrl::InBar(int32_t x) const
{
    const CSkinRect bar = GetBarRect();
    return !bar.IsEmpty() && x >= bar.x - GetRect().x;
}

void CRZHtmlViewCtrl::OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y)
{
    CSkinCtrl::OnMouseLButtonDown(keys, x, y);
    if (!m_document)
        return;
    m_pressX = x;
    m_pressY = y;
    m_moved = false;
    if (InBar(x)) {
        const CSkinRect thumb = GetThumbRect();
        const int32_t thumbY = thumb.y - GetRect().y;
        const RZHtmlScroll scroll = m_document->Scroll();
        if (y >= thumbY && y < thumbY + thumb.height) {
            m_drag = Drag::Thumb;
            m_pressTop = scroll.scrollTop;
            SetCapture();
        } else {
            // A press on the track pages towards it.
            ScrollTo(scroll.scrollTop + (y < thumbY ? -scroll.clientHeight : scroll.clientHeight));
        }
        return;
    }
    const RZHtmlTextPos at = m_document->PositionAt(x, y);
    m_document->Select((keys & os::kMouseShift) ? m_document->SelectionAnchor() : at, at);
    m_drag = Drag::Select;
    SetCapture();
    Invalidate();
}

void CRZHtmlViewCtrl::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    if (!m_document || m_drag == Drag::None)
        return;
    m_moved |= std::abs(x - m_pressX) > 2 || std::abs(y - m_pressY) > 2;
    if (m_drag == Drag::Thumb) {
        const CSkinRect bar = GetBarRect();
        const CSkinRect thumb = GetThumbRect();
        const RZHtmlScroll scroll = m_document->Scroll();
        const int32_t travel = std::max(bar.height - thumb.height, 1);
        ScrollTo(m_pressTop + int64_t(y - m_pressY) * (scroll.scrollHeight - scroll.clientHeight) / travel);
        return;
    }
    // Dragging past the top or the bottom scrolls that way.
    const RZHtmlScroll scroll = m_document->Scroll();
    if (y < 0)
        m_document->ScrollTo(scroll.scrollTop + y);
    else if (y >= scroll.clientHeight)
        m_document->ScrollTo(scroll.scrollTop + y - scroll.clientHeight + 1);
    m_document->Select(m_document->SelectionAnchor(), m_document->PositionAt(x, y));
    Invalidate();
}

void CRZHtmlViewCtrl::OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y)
{
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::None || !m_document)
        return;
    ReleaseCapture();
    if (drag != Drag::Select)
        return;
    OnMouseMove(keys, x, y);
    // A click, not a drag: a link under it opens.
    if (!m_moved) {
        m_document->Select({}, {});
        Invalidate();
        const std::u16string link = m_document->LinkAt(x, y);
        if (!link.empty())
            OpenLink(link);
    }
}

void CRZHtmlViewCtrl::OnMouseLButtonDblClick(uint32_t, int32_t x, int32_t y)
{
    // The word under the pointer.
    if (!m_document || InBar(x))
        return;
    m_document->SelectWordAt(x, y);
    Invalidate();
}

void CRZHtmlViewCtrl::OnMouseWheel(uint32_t, int32_t, int32_t, int32_t delta)
{
    if (!m_document)
        return;
    ScrollTo(m_document->Scroll().scrollTop - delta * kWheelStep / 120);
}

void CRZHtmlViewCtrl::OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous)
{
    if (!m_document) {
        CSkinCtrl::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
        return;
    }
    // The keys a reader pages with; a page keeps one line of the last in view.
    const RZHtmlScroll scroll = m_document->Scroll();
    const int64_t page = std::max<int64_t>(scroll.clientHeight - kKeyLineStep, kKeyLineStep);
    switch (virtualKey) {
    case os::kVkPrior: ScrollTo(scroll.scrollTop - page); return;
    case os::kVkNext: ScrollTo(scroll.scrollTop + page); return;
    case os::kVkUp: ScrollTo(scroll.scrollTop - kKeyLineStep); return;
    case os::kVkDown: ScrollTo(scroll.scrollTop + kKeyLineStep); return;
    case os::kVkHome: ScrollTo(0); return;
    case os::kVkEnd: ScrollTo(scroll.scrollHeight); return;
    case 'A':
        if (SkinCtrlKeyHeld()) {
            m_document->SelectRows(0, size_t(-1));
            Invalidate();
            return;
        }
        break;
    default: break;
    }
    CSkinCtrl::OnKeyDown(virtualKey, repeat, scanCode, extended, previous);
}

void CRZHtmlViewCtrl::SetFlag(uint32_t mask, SkinFlagState state)
{
    CSkinCtrl::SetFlag(mask, state);
    // Shown or hidden, the place it takes is drawn again.
    if (mask & kSkinVisible) {
        if (m_parent)
            m_parent->Invalidate();
        else
            Invalidate();
    }
}

void CRZHtmlViewCtrl::OnMouseRButtonUp(uint32_t, int32_t x, int32_t y)
{
    if (!m_document || InBar(x) || !m_document->IsSelected(m_document->PositionAt(x, y)))
        return;
    const os::PopupMenuRequest menu { m_host ? m_host->GetWindowHandle() : 0, os::GetCursorPos(),
        { { kMenuCopy, u"복사" } } };
    if (os::TrackPopupMenu(menu) == kMenuCopy)
        Copy();
}

int CRZHtmlViewCtrl::OnSetCursor(int32_t windowX, int32_t windowY)
{
    // The host gives window coordinates here.
    const CSkinRect r = GetRect();
    const int32_t x = windowX - r.x, y = windowY - r.y;
    if (!m_document || InBar(x) || m_document->LinkAt(x, y).empty())
        return 0;
    os::SetCursorShape(os::CursorShape::Hand);
    return 1;
}

void CRZHtmlViewCtrl::Copy()
{
    if (!m_document)
        return;
    std::u16string text = m_document->SelectedText();
    if (!text.empty())
        os::SetClipboardText(std::move(text));
}

int CRZHtmlViewCtrl::OnNewWindow3(std::u16string_view url)
{
    if (!IsPortalAddress(url, PortalDomain()))
        return 0;
    // The portal's pages open in the user's browser, completed by the core with the
    // user's login; when the core cannot complete the address, nothing opens rather
    // than the page without the login.
    std::array<char16_t, kCompletedUrlCapacity> completed {};
    if (url.size() <= kMaxPageUrl
        && CRZClient::GetInstance().GetUrlExByUrl(std::u16string(url).c_str(), 0, 0, kRZUrlCompletionPortal, completed))
        CRZWebLauncher::GetInstance().OpenUrl(completed.data());
    return 1;
}

void CRZHtmlViewCtrl::OpenLink(std::u16string_view url)
{
    if (!OnNewWindow3(url))
        CRZWebLauncher::GetInstance().OpenUrl(std::u16string(url).c_str());
}

// ---- CRZChatWebBrowserCtrl ----

CRZChatWebBrowserCtrl::CRZChatWebBrowserCtrl()
    : CRZHtmlViewCtrl(kSkinTypeChatWebBrowser, kPage)
{
}

std::u16string CRZChatWebBrowserCtrl::FormatMessageHtml(std::u16string_view text)
{
    return ::FormatMessageHtml(text);
}

std::u16string CRZChatWebBrowserCtrl::LinkifyUrls(std::u16string_view text)
{
    return ::LinkifyUrls(text);
}

void CRZChatWebBrowserCtrl::AddChatMessage(
    std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text)
{
    std::u16string header = u"<b><font color='#258BAA'>" + ReplaceEmoticons(sender) + u"</font>님의 말:</b>";
    std::u16string body = SafeChatFontTag(fontTag) + u" " + ::FormatMessageHtml(text) + u" </font>";
    if (CRZHtmlDocument* page = GetDocument()) {
        page->AppendRow(kTableId, header, {});
        page->AppendRow(kTableId, body, { .paddingLeft = u"10px" });
        Added(2);
        UpdateScroll();
    }
}

void CRZChatWebBrowserCtrl::AddNotice(std::u16string_view text)
{
    std::u16string cell = ::FormatMessageHtml(text);
    if (CRZHtmlDocument* page = GetDocument()) {
        const RZHtmlCellStyle style {
            .backgroundColor = u"#F5FAE7", .border = u"1px solid #DEF197", .padding = u"3px"
        };
        page->AppendRow(kTableId, cell, style);
        Added(1);
        UpdateScroll();
    }
}

void CRZChatWebBrowserCtrl::Clear()
{
    if (CRZHtmlDocument* page = GetDocument()) {
        page->SetOuterHtml(kTableId, kEmptyTable);
        m_entryRows.clear();
        UpdateScroll();
    }
}

void CRZChatWebBrowserCtrl::Added(size_t rows)
{
    CRZHtmlDocument* page = GetDocument();
    const CRZHtmlDocument::Table* table = page->FindTable(kTableId);
    if (!table)
        return;
    m_entryRows.push_back(uint8_t(rows));
    while (table->rows.size() > kMaxRows && !m_entryRows.empty()) {
        page->RemoveFirstRows(kTableId, m_entryRows.front());
        m_entryRows.pop_front();
    }
}

// ---- CRZNoteWebBrowserCtrl ----

CRZNoteWebBrowserCtrl::CRZNoteWebBrowserCtrl()
    : CRZHtmlViewCtrl(kSkinTypeNoteWebBrowser, kPage)
{
}

std::u16string CRZNoteWebBrowserCtrl::LinkifyUrls(std::u16string_view text)
{
    return ::LinkifyUrls(text);
}

void CRZNoteWebBrowserCtrl::SetText(std::u16string_view escapedText)
{
    std::u16string html = u"<span style=\"font-size:12px;color:#686567;\">" + ::LinkifyUrls(escapedText) + u"</span>";
    if (CRZHtmlDocument* page = GetDocument()) {
        page->SetInnerHtml(kCellId, html);
        UpdateScroll();
    }
}

// ---- registration ----

namespace {

template <class T> std::unique_ptr<CSkinCtrl> Make()
{
    return std::make_unique<T>();
}

} // namespace

void RegisterConversationControls()
{
    RegisterSkinControl(kSkinTypeChatWebBrowser, &Make<CRZChatWebBrowserCtrl>);
    RegisterSkinControl(kSkinTypeNoteWebBrowser, &Make<CRZNoteWebBrowserCtrl>);
    RegisterSkinControl(kSkinTypeChatEdit, &Make<CRZChatEditCtrl>);
    RegisterSkinControl(kSkinTypeNoteEdit, &Make<CRZNoteEditCtrl>);
}
