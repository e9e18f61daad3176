#include "views/conversation/history_ctrls.h"

#include "client/client.h"
#include "shell/web_launcher.h"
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
constexpr uint32_t kUrlFlags = 0x10000;
constexpr size_t kCompletedUrlCapacity = 1024;
// The core takes a page address of at most this many characters.
constexpr size_t kMaxPageUrl = 511;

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
    RegisterSkinScheme();
    m_document = CreateHtmlDocument(m_host ? m_host->GetWindowHandle() : 0, *this);
    m_document->LoadHtml(m_template);
    Relayout();
}

void CRZHtmlViewCtrl::OnDestroy()
{
    if (m_pictureTimer)
        KillTimer(std::exchange(m_pictureTimer, 0));
    m_pending.clear();
    m_document.reset();
}

void CRZHtmlViewCtrl::OnMove(int32_t x, int32_t y, int32_t width, int32_t height, int)
{
    // Called before the anchors take the new rectangle: it comes from the arguments.
    if (!m_document)
        return;
    m_document->SetBounds({ x, y, x + std::max(width, 0), y + std::max(height, 0) });
    UpdateScroll();
}

void CRZHtmlViewCtrl::Relayout()
{
    if (!m_document)
        return;
    const CSkinRect r = GetRect();
    m_document->SetBounds({ r.x, r.y, r.x + std::max(r.width, 0), r.y + std::max(r.height, 0) });
    UpdateScroll();
}

void CRZHtmlViewCtrl::UpdateScroll()
{
    if (!m_document || !m_document->IsReady())
        return;
    // One look at a time: changes made meanwhile are seen by one more look once it is
    // done (a burst of rows costs two, not one each).
    if (m_scrollBusy) {
        m_scrollAgain = true;
        return;
    }
    m_scrollBusy = true;
    // Asked first: when no picture is loading now, the heights read next are final.
    m_document->ReadPicturesLoading([this](bool loading) {
        if (loading && !m_pictureTimer)
            m_pictureTimer = SetTimer(0, kPictureWaitMs, 1);
    });
    m_document->ReadBodyScroll([this](const RZHtmlScroll& scroll) {
        if (scroll.clientHeight >= scroll.scrollHeight) {
            m_document->SetBodyScrollAttribute(u"no");
            ScrollDone();
            return;
        }
        m_document->ReadBodyScrollAttribute([this, scroll](const std::u16string& before) {
            m_document->SetBodyScrollAttribute(u"yes");
            if (before != u"no") {
                ScrollToEnd(scroll);
                return;
            }
            // The scroll bar takes width from the text, which may wrap into more lines.
            m_document->ReadBodyScroll([this](const RZHtmlScroll& again) { ScrollToEnd(again); });
        });
    });
}

void CRZHtmlViewCtrl::ScrollToEnd(const RZHtmlScroll& scroll)
{
    if (scroll.scrollHeight > scroll.clientHeight)
        m_document->SetBodyScrollTop(scroll.scrollHeight - scroll.clientHeight);
    ScrollDone();
}

void CRZHtmlViewCtrl::ScrollDone()
{
    m_scrollBusy = false;
    if (std::exchange(m_scrollAgain, false))
        UpdateScroll();
}

void CRZHtmlViewCtrl::OnTimer(uint32_t timerId, uint32_t)
{
    if (timerId != m_pictureTimer)
        return;
    m_pictureTimer = 0;
    UpdateScroll();
}

void CRZHtmlViewCtrl::SetFlag(uint32_t mask, int on)
{
    CSkinCtrl::SetFlag(mask, on);
    if ((mask & kSkinVisible) && m_document)
        m_document->SetVisible(on != 0);
}

void CRZHtmlViewCtrl::Copy()
{
    if (m_document && m_document->IsReady())
        m_document->CopySelection();
}

void CRZHtmlViewCtrl::WhenReady(std::function<void(IRZHtmlDocument&)> change)
{
    if (!m_document)
        return;
    if (m_document->IsReady() && m_pending.empty())
        change(*m_document);
    else
        m_pending.push_back(std::move(change));
}

void CRZHtmlViewCtrl::OnDocumentReady()
{
    // A change may add further ones; they queue behind those still waiting.
    std::vector<std::function<void(IRZHtmlDocument&)>> pending;
    pending.swap(m_pending);
    for (auto& change : pending)
        if (m_document)
            change(*m_document);
    Relayout();
}

void CRZHtmlViewCtrl::OnDocumentClicked()
{
    if (m_host && (m_flags & kSkinTabStop))
        m_host->SetFocusCtrl(this);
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
        && CRZClient::GetInstance().GetUrlExByUrl(std::u16string(url).c_str(), 0, 0, kUrlFlags, completed))
        CRZWebLauncher::GetInstance().OpenUrl(completed.data());
    return 1;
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
    WhenReady([this, header = std::move(header), body = std::move(body)](IRZHtmlDocument& page) {
        page.AppendRow(kTableId, header, {});
        page.AppendRow(kTableId, body, { .paddingLeft = u"10px" });
        UpdateScroll();
    });
}

void CRZChatWebBrowserCtrl::AddNotice(std::u16string_view text)
{
    std::u16string cell = ::FormatMessageHtml(text);
    WhenReady([this, cell = std::move(cell)](IRZHtmlDocument& page) {
        const RZHtmlCellStyle style {
            .backgroundColor = u"#F5FAE7", .border = u"1px solid #DEF197", .padding = u"3px"
        };
        page.AppendRow(kTableId, cell, style);
        UpdateScroll();
    });
}

void CRZChatWebBrowserCtrl::Clear()
{
    WhenReady([this](IRZHtmlDocument& page) {
        page.SetOuterHtml(kTableId, kEmptyTable);
        UpdateScroll();
    });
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
    WhenReady([this, html = std::move(html)](IRZHtmlDocument& page) {
        page.SetInnerHtml(kCellId, html);
        UpdateScroll();
    });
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
