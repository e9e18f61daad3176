#include "skin/ctrl.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/ascii.h"
#include "os/text/format.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "skin/elements/element.h"
#include "skin/host_ctrl.h"
#include "skin/owner_thread.h"
#include "skin/resource_manager.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<SkinTemplateFinder> g_templateFinder { nullptr };
std::atomic<SkinSystemMessageBox> g_messageBox { nullptr };

// Debug builds stop a change to a control tree made from another thread than its window's.
void CheckOwner(const CSkinHostCtrl* host, const char* call)
{
    if (host)
        CheckSkinOwnerThread(host->GetWindowHandle(), call);
}

} // namespace

void SetSkinTemplateFinder(SkinTemplateFinder finder)
{
    g_templateFinder.store(finder);
}

void SetSkinSystemMessageBox(SkinSystemMessageBox box)
{
    g_messageBox.store(box);
}

void ReportMissingSkinTemplate(std::u16string_view templateName)
{
    char16_t text[1024];
    os::FormatTo(text, u"Loading Control %s failed!", std::u16string(templateName));
    if (const SkinSystemMessageBox box = g_messageBox.load())
        box(text, u"RSC Error!");
}

void ReportDamagedSkinPackage()
{
    constexpr char16_t kText[] = u"스킨 파일이 손상되었습니다. 프로그램을 다시 설치해 주세요.";
    CRZCategoryLog::GetInstance().Write(1, u"%s", std::u16string(kText));
    if (const SkinSystemMessageBox box = g_messageBox.load())
        box(kText, u"에러");
}

CSkinRect IntersectSkinRect(const CSkinRect& a, const CSkinRect& b)
{
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t { a.x } + a.width, int64_t { b.x } + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t { a.y } + a.height, int64_t { b.y } + b.height);
    if (right <= left || bottom <= top)
        return {};
    return { SkinWrap32(left), SkinWrap32(top), SkinWrap32(right - left), SkinWrap32(bottom - top) };
}

CSkinCtrl::~CSkinCtrl()
{
    if (m_weakLink)
        *m_weakLink = nullptr;
    while (!m_children.empty()) {
        std::unique_ptr<CSkinCtrl> child = std::move(m_children.back());
        m_children.pop_back();
        child->m_parent = nullptr;
    }
}

std::shared_ptr<CSkinCtrl*> CSkinCtrl::WeakLink()
{
    if (!m_weakLink)
        m_weakLink = std::make_shared<CSkinCtrl*>(this);
    return m_weakLink;
}

size_t CSkinCtrl::IndexOfChild(const CSkinCtrl* child) const
{
    // From the end: a parent destroys its children from the last one.
    for (size_t at = m_children.size(); at-- > 0;)
        if (m_children[at].get() == child)
            return at;
    return m_children.size();
}

void CSkinCtrl::GetChildRows(int32_t, int32_t, size_t& first, size_t& end) const
{
    first = 0;
    end = m_children.size();
}

CSkinCtrl* CSkinCtrl::AppendChild(std::unique_ptr<CSkinCtrl> child)
{
    if (!child)
        return nullptr;
    child->m_parent = this;
    std::vector<CSkinCtrl*> pending { child.get() };
    while (!pending.empty()) {
        CSkinCtrl* at = pending.back();
        pending.pop_back();
        at->m_host = m_host;
        for (const auto& below : at->m_children)
            pending.push_back(below.get());
    }
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

CSkinCtrl* CSkinCtrl::HitTest(int32_t x, int32_t y, uint32_t required)
{
    if (x < m_left.GetValue() || x > m_right.GetValue() || y < m_top.GetValue() || y > m_bottom.GetValue())
        return nullptr;
    size_t first = 0, end = 0;
    GetChildRows(y, y, first, end);
    for (size_t i = std::min(end, m_children.size()); i-- > first;) {
        CSkinCtrl* child = m_children[i].get();
        if ((child->m_flags & kSkinVisible) && !(child->m_flags & kSkinMouseTransparent))
            if (CSkinCtrl* found = child->HitTest(x, y, required))
                return found;
    }
    if ((m_flags & kSkinVisible) && (m_flags & required) == required && !(m_flags & kSkinMouseTransparent))
        return this;
    return nullptr;
}

CSkinCtrl* CSkinCtrl::HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y)
{
    if (x < m_left.GetValue() || x > m_right.GetValue() || y < m_top.GetValue() || y > m_bottom.GetValue())
        return nullptr;
    size_t first = 0, end = 0;
    GetChildRows(y, y, first, end);
    for (size_t i = std::min(end, m_children.size()); i-- > first;) {
        CSkinCtrl* child = m_children[i].get();
        if (child->m_flags & kSkinVisible)
            if (CSkinCtrl* found = child->HitTestDrop(format, x, y))
                return found;
    }
    if ((m_flags & kSkinVisible) && CanAcceptDrop(format))
        return this;
    return nullptr;
}

void CSkinCtrl::GetChildrenBounds(CSkinRect& out)
{
    int64_t minX = 2147483647, minY = 2147483647;
    int64_t maxX = -2147483647 - 1, maxY = -2147483647 - 1;
    bool any = false;
    for (const auto& child : m_children) {
        if (!(child->m_flags & kSkinVisible))
            continue;
        const CSkinRect r = child->GetRect();
        minX = std::min<int64_t>(minX, r.x);
        minY = std::min<int64_t>(minY, r.y);
        maxX = std::max<int64_t>(maxX, int64_t { r.x } + r.width);
        maxY = std::max<int64_t>(maxY, int64_t { r.y } + r.height);
        any = true;
    }
    if (!any) {
        out = {};
        return;
    }
    out = { SkinWrap32(minX), SkinWrap32(minY), SkinWrap32(maxX - minX + 1), SkinWrap32(maxY - minY + 1) };
}

int CSkinCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId < 1 || element->m_typeId > kSkinLastType)
        return 0;
    m_name = element->m_name;
    m_tooltip = element->m_tooltip;
    m_flags = element->m_flags;
    m_zOrder = element->m_zOrder;
    return 1;
}

void CSkinCtrl::Paint(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clipRect)
{
    const CSkinRect own = GetRect();
    CSkinRect clip = IntersectSkinRect(window, parent);
    if (clip.IsEmpty())
        return;
    clip = IntersectSkinRect(clip, own);
    if (clip.IsEmpty())
        return;
    clip = IntersectSkinRect(clip, clipRect);
    if (clip.IsEmpty())
        return;

    const bool ownRegion = m_flags & kSkinClipOwnRegion;
    const bool noClip = !ownRegion && (m_flags & kSkinNoClip);
    os::Region saved;
    if (ownRegion) {
        saved = graphics.GetClip();
        os::Region region(own.x, own.y, own.width, own.height);
        GetClipRegion(region);
        graphics.SetClip(region);
    } else if (noClip) {
        saved = graphics.GetClip();
        graphics.SetClip(os::Region::Infinite());
    }

    Draw(graphics, window, parent, clip);
    size_t first = 0, end = 0;
    GetChildRows(clip.y, SkinWrap32(int64_t { clip.y } + clip.height - 1), first, end);
    // By index: a child may take itself out of the list while it paints.
    if (!(m_flags & kSkinNoChildPaint))
        for (size_t i = first; i < std::min(end, m_children.size()); ++i)
            if (CSkinCtrl* child = m_children[i].get();
                (child->m_flags & kSkinVisible) && !(child->m_flags & kSkinPaintLate))
                child->Paint(graphics, window, own, clip);
    if (m_flags & kSkinOverlay)
        DrawOverlay(graphics, window, parent, clip);
    if (!(m_flags & kSkinNoChildPaint))
        for (size_t i = first; i < std::min(end, m_children.size()); ++i)
            if (CSkinCtrl* child = m_children[i].get();
                (child->m_flags & kSkinVisible) && (child->m_flags & kSkinPaintLate))
                child->Paint(graphics, window, own, clip);

    if (ownRegion || noClip)
        graphics.SetClip(saved);
}

void CSkinCtrl::InvalidateRect(const CSkinRect& local)
{
    CheckOwner(m_host, "CSkinCtrl::InvalidateRect");
    // Nothing draws a control that is not in a window.
    if (!m_host)
        return;
    const CSkinRect own = GetRect();
    const CSkinRect window { SkinWrap32(int64_t { local.x } + own.x), SkinWrap32(int64_t { local.y } + own.y),
        local.width, local.height };
    if (m_flags & kSkinRepaintWindow)
        m_host->InvalidateRect(window);
    else
        m_host->RepaintCtrl(this, window);
}

void CSkinCtrl::Invalidate()
{
    const CSkinRect own = GetRect();
    InvalidateRect({ 0, 0, own.width, own.height });
}

CSkinCtrl* CSkinCtrl::AddChild(std::unique_ptr<CSkinCtrl> child)
{
    CheckOwner(m_host, "CSkinCtrl::AddChild");
    if (!child)
        return nullptr;
    child->m_host = m_host;
    child->m_parent = this;
    const uint32_t z = static_cast<uint32_t>(child->m_zOrder);
    auto at = std::find_if(m_children.begin(), m_children.end(),
        [z](const auto& existing) { return static_cast<uint32_t>(existing->m_zOrder) < z; });
    return m_children.insert(at, std::move(child))->get();
}

std::unique_ptr<CSkinCtrl> CSkinCtrl::RemoveChild(CSkinCtrl* child)
{
    CheckOwner(m_host, "CSkinCtrl::RemoveChild");
    const size_t at = IndexOfChild(child);
    if (at == m_children.size())
        return nullptr;
    std::unique_ptr<CSkinCtrl> owned = std::move(m_children[at]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(at));
    owned->m_parent = nullptr;
    return owned;
}

namespace {

void ParseWithDefault(
    CSkinAnchor& anchor, const std::u16string& expression, std::u16string_view reference, CSkinCtrl* self)
{
    std::u16string full = expression;
    full += reference;
    ParseAnchorExpression(anchor, full, self);
}

} // namespace

CSkinCtrl* CSkinCtrl::Attach(std::unique_ptr<CSkinCtrl> control, CSkinCtrl& parent, CSkinElement* element)
{
    CSkinCtrl* added = parent.AddChild(std::move(control));
    if (added)
        added->OnAttach(element);
    return added;
}

void CSkinCtrl::OnAttach(CSkinElement* element)
{
    if (element)
        AttachSized(element, element->m_width, element->m_height);
}

void CSkinCtrl::AttachSized(CSkinElement* element, int32_t width, int32_t height)
{
    if (!element)
        return;
    CSkinCtrl* const parent = m_parent;

    if (!element->m_leftAnchor.empty())
        ParseWithDefault(m_left, element->m_leftAnchor, u":parent.left_anchor", this);
    else if (parent)
        m_left.SetRelative(0, &parent->m_left);

    if (!element->m_rightAnchor.empty())
        ParseWithDefault(m_right, element->m_rightAnchor, u":parent.right_anchor", this);
    else if (parent && width == -1)
        m_right.SetRelative(0, &parent->m_right);
    else
        m_right.SetRelative(SkinWrap32(int64_t { width } - 1), &m_left);

    if (!element->m_topAnchor.empty())
        ParseWithDefault(m_top, element->m_topAnchor, u":parent.top_anchor", this);
    else if (parent)
        m_top.SetRelative(0, &parent->m_top);

    if (!element->m_bottomAnchor.empty())
        ParseWithDefault(m_bottom, element->m_bottomAnchor, u":parent.bottom_anchor", this);
    else if (parent && height == -1)
        m_bottom.SetRelative(0, &parent->m_bottom);
    else
        m_bottom.SetRelative(SkinWrap32(int64_t { height } - 1), &m_top);

    for (const auto& child : element->Children())
        Attach(child->CreateControl(), *this, child.get());
}

void CSkinCtrl::OnActiveChanged(CSkinCtrl*, CSkinCtrl* newCtrl)
{
    m_active = newCtrl == this;
    Invalidate();
}

void CSkinCtrl::OnFocusChanged(CSkinCtrl*, CSkinCtrl* newCtrl)
{
    m_focused = newCtrl == this;
    Invalidate();
}

void CSkinCtrl::OnMouseLButtonDown(uint32_t, int32_t, int32_t)
{
    if ((m_flags & kSkinWindowDrag) && m_host)
        m_host->BeginWindowDrag();
}

void CSkinCtrl::OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t, int, int)
{
    Notify(kSkinNotifyKeyDown, (virtualKey & 0xFFFF) | (repeat & 0xFFFF) << 16);
}

void CSkinCtrl::OnKeyUp(uint32_t virtualKey, uint32_t repeat, uint32_t, int, int)
{
    Notify(kSkinNotifyKeyUp, (virtualKey & 0xFFFF) | (repeat & 0xFFFF) << 16);
}

void CSkinCtrl::OnChar(uint32_t character)
{
    Notify(kSkinNotifyChar, character & 0xFFFF);
}

void CSkinCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (sender != this && code == kSkinNotifyNextTab) {
        const size_t count = m_children.size();
        const size_t from = IndexOfChild(sender);
        if (from == count)
            return;
        // Value 1 (Shift+Tab) goes backwards.
        for (size_t step = 1; step < count; ++step) {
            const size_t at = value == 1 ? (from + count - step) % count : (from + step) % count;
            CSkinCtrl* next = m_children[at].get();
            if ((next->m_flags & kSkinTabStop) && (next->m_flags & kSkinVisible)) {
                if (m_host)
                    m_host->SetFocusCtrl(next);
                return;
            }
        }
        return;
    }
    if (m_parent)
        m_parent->OnNotify(code, sender, value);
}

std::unique_ptr<os::Bitmap> CSkinCtrl::CreateDragImage()
{
    const CSkinRect own = GetRect();
    auto bitmap = std::make_unique<os::Bitmap>(std::max(own.width, 0), std::max(own.height, 0));
    os::Graphics graphics(*bitmap);
    graphics.Clear(0);
    graphics.TranslateTransform(static_cast<float>(-own.x), static_cast<float>(-own.y));
    Paint(graphics, own, own, own);
    return bitmap;
}

CSkinElement* CSkinCtrl::FindTemplateOrReport(std::u16string_view templateName)
{
    const SkinTemplateFinder finder = g_templateFinder.load();
    CSkinElement* element = finder ? finder(templateName) : nullptr;
    if (!element)
        ReportMissingSkinTemplate(templateName);
    return element;
}

void CSkinCtrl::PlaceAt(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_left.SetAbsolute(x);
    m_top.SetAbsolute(y);
    m_right.SetAbsolute(SkinWrap32(int64_t { x } + width - 1));
    m_bottom.SetAbsolute(SkinWrap32(int64_t { y } + height - 1));
}

void CSkinCtrl::PlaceAtRect(const CSkinRect& rect)
{
    m_left.SetAbsolute(rect.x);
    m_top.SetAbsolute(rect.y);
    m_right.SetAbsolute(SkinWrap32(int64_t { rect.x } + rect.width));
    m_bottom.SetAbsolute(SkinWrap32(int64_t { rect.y } + rect.height));
}

void CSkinCtrl::PlaceWithAnchors(
    const CSkinAnchor& left, const CSkinAnchor& top, const CSkinAnchor& right, const CSkinAnchor& bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

int CSkinCtrl::CreateFromElement(CSkinElement* element)
{
    if (!Loads(element))
        return 0;
    OnAttach(element);
    return 1;
}

int CSkinCtrl::CreateFromTemplate(std::u16string_view templateName)
{
    CSkinElement* element = FindTemplateOrReport(templateName);
    return element ? CreateFromElement(element) : 0;
}

int CSkinCtrl::CreateAt(int32_t x, int32_t y, int32_t width, int32_t height)
{
    PlaceAt(x, y, width, height);
    OnAttach(nullptr);
    return 1;
}

int CSkinCtrl::CreateAtRect(const CSkinRect& rect)
{
    PlaceAtRect(rect);
    OnAttach(nullptr);
    return 1;
}

int CSkinCtrl::CreateWithAnchors(
    const CSkinAnchor& left, const CSkinAnchor& top, const CSkinAnchor& right, const CSkinAnchor& bottom)
{
    PlaceWithAnchors(left, top, right, bottom);
    OnAttach(nullptr);
    return 1;
}

void CSkinCtrl::GetRect(CSkinRect& out) const
{
    const int32_t left = m_left.GetValue();
    const int32_t top = m_top.GetValue();
    out = { left, top, SkinWrap32(int64_t { m_right.GetValue() } - left + 1),
        SkinWrap32(int64_t { m_bottom.GetValue() } - top + 1) };
}

CSkinRect CSkinCtrl::GetRect() const
{
    CSkinRect rect;
    GetRect(rect);
    return rect;
}

void CSkinCtrl::Move(int32_t x, int32_t y, int32_t width, int32_t height, SkinRepaint repaint)
{
    CheckOwner(m_host, "CSkinCtrl::Move");
    OnMove(x, y, width, height, repaint);
    m_left.SetAbsolute(x);
    m_top.SetAbsolute(y);
    m_right.SetAbsolute(SkinWrap32(int64_t { x } + width - 1));
    m_bottom.SetAbsolute(SkinWrap32(int64_t { y } + height - 1));
    if (repaint == SkinRepaint::Now) {
        if (m_parent)
            m_parent->Invalidate();
        else
            Invalidate();
    }
}

void CSkinCtrl::SetFlag(uint32_t mask, SkinFlagState state)
{
    if (state == SkinFlagState::Set)
        m_flags |= mask;
    else
        m_flags &= ~mask;
}

void CSkinCtrl::SetZOrder(int32_t z)
{
    m_zOrder = z;
    if (CSkinCtrl* parent = m_parent)
        parent->AddChild(parent->RemoveChild(this));
}

void CSkinCtrl::SetTooltipText(const char16_t* text)
{
    m_tooltip = text ? text : u"";
}

CSkinCtrl* CSkinCtrl::FindChild(std::u16string_view name) const
{
    for (const auto& child : m_children)
        if (os::AsciiEqualNoCase(child->m_name, name))
            return child.get();
    return nullptr;
}

void CSkinCtrl::Notify(uint32_t code, uintptr_t value)
{
    OnNotify(code, this, value);
}

std::unique_ptr<CSkinCtrl> CSkinCtrl::Destroy()
{
    CheckOwner(m_host, "CSkinCtrl::Destroy");
    OnDestroy();
    if (m_host)
        m_host->ReleaseCtrl(this);
    std::unique_ptr<CSkinCtrl> self = m_parent ? m_parent->RemoveChild(this) : nullptr;
    // The last child first: each leaves its parent at no cost, however many there are.
    while (!m_children.empty()) {
        CSkinCtrl* child = m_children.back().get();
        std::unique_ptr<CSkinCtrl> gone = child->Destroy();
        // A subclass that does not leave through RemoveChild must not loop forever.
        if (!m_children.empty() && m_children.back().get() == child) {
            gone = std::move(m_children.back());
            m_children.pop_back();
        }
    }
    return self;
}

uint32_t CSkinCtrl::SetTimer(uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind)
{
    return m_host ? m_host->SetTimer(this, userValue, intervalMs, kind) : 0;
}

void CSkinCtrl::KillTimer(uint32_t timerId)
{
    if (m_host)
        m_host->KillTimer(timerId);
}

void CSkinCtrl::SetCapture()
{
    if (m_host)
        m_host->SetCaptureCtrl(this);
}

void CSkinCtrl::ReleaseCapture()
{
    if (m_host)
        m_host->ReleaseCaptureCtrl();
}

int CSkinCtrl::IsShown() const
{
    if (!m_host)
        return 0;
    if (this != m_host) {
        if (!(m_flags & kSkinVisible))
            return 0;
        const CSkinCtrl* at = m_parent;
        for (; at && at != m_host; at = at->m_parent)
            if (!(at->m_flags & kSkinVisible))
                return 0;
        if (at != m_host)
            return 0;
    }
    const os::WindowId view = m_host->GetWindowHandle();
    if (!view || !os::IsWindowVisible(view))
        return 0;
    const os::WindowId frame = os::GetParent(view);
    if (!frame || !os::IsWindowVisible(frame) || os::IsMinimized(frame))
        return 0;
    return 1;
}
