#pragma once

#include "views/conversation/html_document.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A history page held in process, for running without a web view and for the tests:
// the tables of the page with their rows and cells (each cell's inner HTML kept as it
// was set), the body's scroll attribute and position, a selection of whole rows, and
// a child window where the view would show. The page is taken in on the window's
// thread after LoadHtml returns, as a web view loads it.
//
// Only what the histories' pages hold is understood: tables, rows and cells with their
// ids, and the body's margins and scroll attribute. Heights follow a fixed measure: a
// line of text is kLineHeight pixels, a character is kCharWidth pixels wide (twice as
// wide beyond U+1100) and a picture two characters; cells wrap at the body's width
// (less a scroll bar of kScrollBarWidth when the attribute is "yes").
class CRZInProcessHtmlDocument final : public IRZHtmlDocument, private os::WindowHandler {
public:
    static constexpr int32_t kLineHeight = 16;
    static constexpr int32_t kCharWidth = 7;
    static constexpr int32_t kScrollBarWidth = 17;
    static constexpr int32_t kCellPadding = 2;

    struct Cell {
        std::u16string id;
        std::u16string innerHtml;
        RZHtmlCellStyle style;
    };
    struct Row {
        std::u16string id;
        std::vector<Cell> cells;
        // The height at the width it was last measured at (-1: not yet).
        mutable int32_t measuredWidth { -1 };
        mutable int32_t height { 0 };
    };
    struct Table {
        std::u16string id;
        std::vector<Row> rows;
    };

    CRZInProcessHtmlDocument(os::WindowId parent, IRZHtmlDocumentSite& site);
    ~CRZInProcessHtmlDocument() override;

    // IRZHtmlDocument
    void SetBounds(const os::Rect& rect) override;
    void SetVisible(bool visible) override;
    void LoadHtml(std::u16string_view html) override;
    bool IsReady() const override { return m_ready; }
    void AppendRow(std::u16string_view tableId, std::u16string_view cellHtml, const RZHtmlCellStyle& style) override;
    void SetInnerHtml(std::u16string_view id, std::u16string_view html) override;
    void SetOuterHtml(std::u16string_view id, std::u16string_view html) override;
    // The reads answer at once.
    void ReadBodyScroll(std::function<void(const RZHtmlScroll&)> done) override;
    void ReadBodyScrollAttribute(std::function<void(const std::u16string&)> done) override;
    void SetBodyScrollAttribute(std::u16string_view value) override;
    void SetBodyScrollTop(int32_t top) override;
    // Pictures take their place at once.
    void ReadPicturesLoading(std::function<void(bool)> done) override;
    void CopySelection() override;

    // What the page holds, for reading back.
    const std::vector<Table>& Tables() const { return m_tables; }
    const Table* FindTable(std::u16string_view id) const;
    const std::u16string& LoadedHtml() const { return m_html; }
    RZHtmlScroll Scroll() const;
    const std::u16string& ScrollAttribute() const { return m_scrollAttribute; }
    os::WindowId GetWindow() const { return m_window; }
    // The text of a cell's HTML as a browser shows it: tags gone, "<br>" as a line
    // break, the entities we write decoded.
    static std::u16string VisibleText(std::u16string_view html);

    // What a user does: select rows (first, count; all rows of the first table with
    // count -1) and click a link.
    void SelectRows(size_t first, size_t count);
    std::u16string SelectedText() const;
    void ClickLink(std::u16string_view url);
    // The addresses that opened a window of their own, in order.
    const std::vector<std::u16string>& OpenedWindows() const { return m_openedWindows; }

private:
    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam) override;
    void TakeInPage();
    Cell* FindCell(std::u16string_view id);
    int32_t ContentHeight() const;
    int32_t RowHeight(const Row& row, int32_t width) const;

    IRZHtmlDocumentSite& m_site;
    os::WindowId m_window { 0 };
    std::u16string m_html;
    bool m_ready { false };
    std::vector<Table> m_tables;
    std::u16string m_scrollAttribute { u"no" };
    int32_t m_margin { 0 };
    int32_t m_scrollTop { 0 };
    size_t m_selectionFirst { 0 };
    size_t m_selectionCount { 0 };
    std::vector<std::u16string> m_openedWindows;
};
