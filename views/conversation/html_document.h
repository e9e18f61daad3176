#pragma once

#include "os/ui/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The page of a history control and the few things the control does with it. A web
// view implements it over its own document (each call one document operation,
// run in order); without one, the page lives in process (in_process_document.h),
// which is also what the tests of the controls' own logic read back.

// The styles the histories give a cell; empty ones are not set.
struct RZHtmlCellStyle {
    std::u16string paddingLeft; // "10px"
    std::u16string backgroundColor; // "#F5FAE7"
    std::u16string border; // "1px solid #DEF197"
    std::u16string padding; // "3px"

    bool operator==(const RZHtmlCellStyle&) const = default;
};

// The body's heights and its scroll position, in pixels.
struct RZHtmlScroll {
    int32_t scrollHeight { 0 };
    int32_t clientHeight { 0 };
    int32_t scrollTop { 0 };
};

// What a document tells the control that shows it, on the control's thread.
class IRZHtmlDocumentSite {
public:
    virtual ~IRZHtmlDocumentSite() = default;
    // The page written by LoadHtml can now be changed.
    virtual void OnDocumentReady() = 0;
    // A link asks for a new window: true when the control dealt with it, and the new
    // window is not opened.
    virtual bool OnNewWindow(std::u16string_view url) = 0;
    // The user clicked into the page: the control takes the keyboard focus.
    virtual void OnDocumentClicked() = 0;
};

class IRZHtmlDocument {
public:
    virtual ~IRZHtmlDocument() = default;

    // Where the view shows, in its parent window's client coordinates, and whether.
    virtual void SetBounds(const os::Rect& rect) = 0;
    virtual void SetVisible(bool visible) = 0;

    // Starts loading a page given whole. The page can be changed once IsReady says so
    // (the site hears OnDocumentReady); until then changes are lost.
    virtual void LoadHtml(std::u16string_view html) = 0;
    virtual bool IsReady() const = 0;

    // The document operations run in the order they are asked for; one whose element
    // is missing changes nothing. The reads answer on the control's thread, in order
    // with the operations, and never once the document is gone.
    //
    // A row of one cell at the end of the table of that id, with the cell's styles and
    // inner HTML.
    virtual void AppendRow(std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style) = 0;
    // The inner or outer HTML of the element of that id.
    virtual void SetInnerHtml(std::u16string_view id, std::u16string_view html) = 0;
    virtual void SetOuterHtml(std::u16string_view id, std::u16string_view html) = 0;

    virtual void ReadBodyScroll(std::function<void(const RZHtmlScroll&)> done) = 0;
    // The body's "scroll" attribute: "yes" shows a scroll bar, "no" none.
    virtual void ReadBodyScrollAttribute(std::function<void(const std::u16string&)> done) = 0;
    virtual void SetBodyScrollAttribute(std::u16string_view value) = 0;
    virtual void SetBodyScrollTop(int32_t top) = 0;
    // Whether a picture of the page is still loading (its size may change the page's).
    virtual void ReadPicturesLoading(std::function<void(bool)> done) = 0;

    // The selected text onto the clipboard (nothing when nothing is selected).
    virtual void CopySelection() = 0;
};

// Builds the document of a history control: its view a child of `parent`, telling
// `site` what happens. A page in a web view (web_view_document.h); where none can be
// made (no display connection), the page lives in process, unseen. A factory set here
// comes first (tests hold their pages in process), and the defaults follow where it
// gives none.
using RZHtmlDocumentFactory
    = std::function<std::unique_ptr<IRZHtmlDocument>(os::WindowId parent, IRZHtmlDocumentSite& site)>;
// Returns the factory it replaces; an empty one restores the defaults.
RZHtmlDocumentFactory SetHtmlDocumentFactory(RZHtmlDocumentFactory factory);
std::unique_ptr<IRZHtmlDocument> CreateHtmlDocument(os::WindowId parent, IRZHtmlDocumentSite& site);
