#include "views/conversation/web_view_document.h"

namespace {

std::u16string CellCss(const RZHtmlCellStyle& style)
{
    std::u16string css;
    const auto add = [&css](std::u16string_view name, const std::u16string& value) {
        if (!value.empty())
            css.append(name).append(value).append(u";");
    };
    add(u"padding-left:", style.paddingLeft);
    add(u"border:", style.border);
    add(u"padding:", style.padding);
    return css;
}

} // namespace

std::unique_ptr<CRZWebViewDocument> CRZWebViewDocument::Create(os::WindowId parent, IRZHtmlDocumentSite& site)
{
    if (!parent)
        return nullptr;
    std::unique_ptr<CRZWebViewDocument> document(new CRZWebViewDocument(site));
    document->SetContextMenuMode(kMenuModeSelection);
    os::WebViewOptions options;
    options.menus = document->MenuPolicy();
    document->m_view = os::WebView::Create(parent, {}, document.get(), options);
    if (!document->m_view)
        return nullptr;
    document->Attach(*document->m_view);
    return document;
}

CRZWebViewDocument::CRZWebViewDocument(IRZHtmlDocumentSite& site)
    : m_site(site)
{
}

CRZWebViewDocument::~CRZWebViewDocument() = default;

void CRZWebViewDocument::SetBounds(const os::Rect& rect)
{
    m_view->Move(rect);
}

void CRZWebViewDocument::SetVisible(bool visible)
{
    if (visible)
        m_view->Show();
    else
        m_view->Hide();
}

void CRZWebViewDocument::LoadHtml(std::u16string_view html)
{
    m_ready = false;
    m_loading = true;
    m_view->LoadHtml(html);
}

void CRZWebViewDocument::OnLoadFinished(const std::u16string&, bool succeeded)
{
    if (!m_loading)
        return;
    m_loading = false;
    m_ready = succeeded;
    if (succeeded)
        m_site.OnDocumentReady();
}

os::NewWindowAnswer CRZWebViewDocument::OnNewWindow(const std::u16string& url)
{
    return m_site.OnNewWindow(url) ? os::NewWindowAnswer::Cancel : os::NewWindowAnswer::Allow;
}

void CRZWebViewDocument::AppendRow(
    std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style)
{
    m_view->AppendTableRow(
        tableId, { os::WebTableCell { std::u16string(cellHtml), CellCss(style), style.backgroundColor } });
}

void CRZWebViewDocument::SetInnerHtml(std::u16string_view id, std::u16string_view html)
{
    m_view->SetInnerHtml(id, html);
}

void CRZWebViewDocument::SetOuterHtml(std::u16string_view id, std::u16string_view html)
{
    m_view->SetOuterHtml(id, html);
}

void CRZWebViewDocument::ReadBodyScroll(std::function<void(const RZHtmlScroll&)> done)
{
    m_view->ReadScrollMetrics([done = std::move(done)](const os::WebScrollMetrics& metrics) {
        done({ .scrollHeight = metrics.scrollHeight,
            .clientHeight = metrics.clientHeight,
            .scrollTop = metrics.scrollTop });
    });
}

void CRZWebViewDocument::ReadBodyScrollAttribute(std::function<void(const std::u16string&)> done)
{
    m_view->ReadBodyScroll(std::move(done));
}

void CRZWebViewDocument::SetBodyScrollAttribute(std::u16string_view value)
{
    m_view->SetBodyScroll(value);
}

void CRZWebViewDocument::SetBodyScrollTop(int32_t top)
{
    m_view->SetScrollTop(top);
}

void CRZWebViewDocument::ReadPicturesLoading(std::function<void(bool)> done)
{
    m_view->RunScript(u"[...document.images].some(i => !i.complete)",
        [done = std::move(done)](const os::WebScriptResult& result) { done(result.ok && result.value == u"true"); });
}

void CRZWebViewDocument::CopySelection()
{
    m_view->CopySelection();
}
