#pragma once

#include "os/web/web_view.h"
#include "skin/doc_host_ui_handler.h"
#include "views/conversation/html_document.h"

#include <memory>
#include <string>

// A history page in a web view: the view a child of the skin window, the page's own
// scripts off, no context menu but the view's one of a selection (the skin's browser
// UI handler in its selection mode). Links that ask for a new window go to the control
// first.
class CRZWebViewDocument final : public IRZHtmlDocument, private CSkinDocHostUIHandler {
public:
    // Null when no web view can be made (no display connection).
    static std::unique_ptr<CRZWebViewDocument> Create(os::WindowId parent, IRZHtmlDocumentSite& site);
    ~CRZWebViewDocument() override;

    // IRZHtmlDocument
    void SetBounds(const os::Rect& rect) override;
    void SetVisible(bool visible) override;
    void LoadHtml(std::u16string_view html) override;
    bool IsReady() const override { return m_ready; }
    void AppendRow(std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style) override;
    void SetInnerHtml(std::u16string_view id, std::u16string_view html) override;
    void SetOuterHtml(std::u16string_view id, std::u16string_view html) override;
    void ReadBodyScroll(std::function<void(const RZHtmlScroll&)> done) override;
    void ReadBodyScrollAttribute(std::function<void(const std::u16string&)> done) override;
    void SetBodyScrollAttribute(std::u16string_view value) override;
    void SetBodyScrollTop(int32_t top) override;
    void ReadPicturesLoading(std::function<void(bool)> done) override;
    void CopySelection() override;

    os::WebView& View() { return *m_view; }

private:
    explicit CRZWebViewDocument(IRZHtmlDocumentSite& site);
    // CSkinDocHostUIHandler
    os::NewWindowAnswer OnNewWindow(const std::u16string& url) override;
    void OnLoadFinished(const std::u16string& url, bool succeeded) override;

    IRZHtmlDocumentSite& m_site;
    std::unique_ptr<os::WebView> m_view;
    bool m_loading { false };
    bool m_ready { false };
};
