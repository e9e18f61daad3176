#pragma once

#include "os/gfx/graphics.h"
#include "skin/controls/list_support.h"
#include "skin/ctrl.h"
#include "skin/elements/element.h"

#include <cstdint>
#include <memory>

class CSkinListCtrl;

// One row of a list box. Its children are its cells, placed under the header's
// columns; application rows derive from it (and may keep their cells where their own
// template puts them). The base active flag is the selected flag.
class CSkinListItemCtrl : public CSkinCtrl {
public:
    CSkinListItemCtrl();
    ~CSkinListItemCtrl() override;

    // Accepts only list item elements (type 28).
    int LoadProperties(CSkinElement* element) override;
    // Cells only, as by AddCell without repaint.
    CSkinCtrl* AddChild(std::unique_ptr<CSkinCtrl> child) override;
    std::unique_ptr<CSkinCtrl> RemoveChild(CSkinCtrl* child) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // 1 when this row lies lower than the other one (its top is greater); rows of the
    // application order themselves.
    virtual int Compare(CSkinListItemCtrl* other);
    virtual int32_t GetHeight();
    // Each cell under its column of the header; nothing without a list or a header.
    virtual void AlignColumns();
    // The order for a click on a column's header: <0, 0 or >0. Here the texts of the
    // two rows' cells of that column (text controls) in the user's collation.
    virtual int CompareColumn(CSkinListItemCtrl* other, uint32_t column);

    // The cell, placed under the next column when the row is in a list.
    CSkinCtrl* AddCell(std::unique_ptr<CSkinCtrl> cell, SkinRepaint repaint);
    std::unique_ptr<CSkinCtrl> RemoveCell(CSkinCtrl* cell, SkinRepaint repaint);
    void DeleteAllCells();
    size_t GetCellCount() const { return m_children.size(); }
    CSkinCtrl* GetCell(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }

    // Repaints when the flag changes.
    void SetActive(SkinSelection selection);

    CSkinListCtrl* GetList() const { return m_list; }
    void SetList(CSkinListCtrl* list) { m_list = list; }
    void SetBackColor(os::Argb color) { m_backColor = color; }
    void SetSeparatorColor(os::Argb color) { m_separatorColor = color; }

protected:
    // The cell's edges under column `index`, cut at the row's right edge.
    void PlaceCell(CSkinCtrl& cell, size_t index);

    os::Argb m_backColor { 0 };
    os::Argb m_separatorColor { 0 };
    SkinWeakPtr<CSkinListCtrl> m_list;
};

// The rows of a list box, stacked top-down by their heights; the content of the
// list's scroll panel ("inner_content").
class CSkinListContentCtrl : public CSkinRowsCtrl<CSkinListItemCtrl, kSkinTypeListItem> {
public:
    CSkinListContentCtrl();
    ~CSkinListContentCtrl() override;

    // Its own rectangle: the scroll panel measures the stacked rows.
    void GetChildrenBounds(CSkinRect& out) override;
    void OnAttach(CSkinElement* element) override;
    // A row that changed its height (kSkinNotifySizeChanged) is stacked again here.
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The row as the last one, across the content and in the content's list.
    CSkinListItemCtrl* AddItem(std::unique_ptr<CSkinListItemCtrl> item, SkinRelayout relayout) override;
    std::unique_ptr<CSkinListItemCtrl> RemoveItem(CSkinListItemCtrl* item, SkinRelayout relayout);
    // Stacks the rows in order; when told, a change of the total height climbs as
    // kSkinNotifySizeChanged (else the content repaints).
    void Relayout(SkinNotify notify);
    void AlignColumns(SkinRepaint repaint);

    CSkinListCtrl* GetList() const { return m_list; }

private:
    SkinWeakPtr<CSkinListCtrl> m_list;
};

// A column header: its children are the columns, in the order added. Dragging the
// line at a column's right edge resizes it (the columns after it follow); a click on a
// column sorts the list by it, a second click the other way round.
class CSkinListHeaderCtrl : public CSkinCtrl {
public:
    // How near a column's right edge a press grabs it, and the narrowest column.
    static constexpr int32_t kGrabDistance = 3;
    static constexpr int32_t kMinColumnWidth = 8;

    CSkinListHeaderCtrl();
    ~CSkinListHeaderCtrl() override;

    // Accepts only list header elements (type 25).
    int LoadProperties(CSkinElement* element) override;
    CSkinCtrl* AddChild(std::unique_ptr<CSkinCtrl> child) override;
    std::unique_ptr<CSkinCtrl> RemoveChild(CSkinCtrl* child) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // A point on a column that does not take the mouse itself (a label, a picture)
    // is the header's, so that it can be clicked and resized.
    CSkinCtrl* HitTest(int32_t x, int32_t y, uint32_t required) override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    int OnSetCursor(int32_t x, int32_t y) override;

    CSkinCtrl* AddColumn(std::unique_ptr<CSkinCtrl> column, SkinRepaint repaint);
    std::unique_ptr<CSkinCtrl> RemoveColumn(CSkinCtrl* column, SkinRepaint repaint);
    void DeleteAllColumns();
    size_t GetColumnCount() const { return m_children.size(); }
    CSkinCtrl* GetColumn(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
    // The column's width; 0 for an index out of range.
    int32_t GetColumnWidth(size_t index) const;
    // The column takes this width (at least kMinColumnWidth); the columns after it
    // move with its right edge. The list's rows follow.
    void SetColumnWidth(size_t index, int32_t width);

    // The column the list is sorted by (-1: none) and the direction, for the mark.
    void SetSortMark(int32_t column, SkinSortOrder order);
    int32_t GetSortColumn() const { return m_sortColumn; }
    SkinSortOrder GetSortOrder() const { return m_sortOrder; }

private:
    // The column whose right edge is within reach of the window x; -1 when none.
    int32_t EdgeAt(int32_t x) const;
    // The column under the window x; -1 when none.
    int32_t ColumnAt(int32_t x) const;

    os::Argb m_backColor { 0x00FFFFFF };
    os::Argb m_bottomLineColor { 0xFFC9C9C9 };
    os::Argb m_dividerColor1 { 0xFFB1B1B1 };
    os::Argb m_dividerColor2 { 0xFFFFFFFF };
    int32_t m_dividerTop { 3 };
    int32_t m_dividerLength { 12 };
    int32_t m_sortColumn { -1 };
    SkinSortOrder m_sortOrder { SkinSortOrder::Ascending };
    // A press: on a column's edge (resizing it) or on a column (a click).
    int32_t m_resizing { -1 };
    int32_t m_pressed { -1 };
    int32_t m_pressX { 0 };
    int32_t m_pressWidth { 0 };
};

// A list box ("list_" templates): a scroll panel "list_scroll" whose content
// "inner_content" holds the rows, and optionally a column header "list_title".
class CSkinListCtrl : public CSkinCtrl {
public:
    static constexpr int32_t kDefaultColumnWidth = 98; // columns without a header

    CSkinListCtrl();
    ~CSkinListCtrl() override;

    // Accepts only list elements (type 24).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;

    // After adding or removing rows: stacks them again (quietly) when asked to now,
    // aligns the cells and re-lays the scroll bar.
    void UpdateScroll(SkinRelayout relayout);
    // The row, last, without relayout; null (and the row deleted) without content.
    CSkinListItemCtrl* AddItem(std::unique_ptr<CSkinListItemCtrl> item);
    std::unique_ptr<CSkinListItemCtrl> RemoveItem(CSkinListItemCtrl* item);
    void DeleteAllItems();
    // By the rows' Compare.
    void SortItems(SkinSortOrder order, SkinNotify notify);
    // By the rows' CompareColumn, and the header shows the mark.
    void SortByColumn(uint32_t column, SkinSortOrder order, SkinNotify notify);
    size_t GetItemCount() const;
    CSkinListItemCtrl* GetItem(size_t index) const;
    // The row as the kind of row it is; null for a row of another kind.
    template <class T> T* GetItem(size_t index) const { return dynamic_cast<T*>(GetItem(index)); }
    void SetAllActive(SkinSelection selection);
    int HasActiveItem() const;
    // The column's window x and width: from the header, or without one the default
    // width side by side. (x, 0, width, 0).
    void GetColumnRect(CSkinRect& out, size_t index);
    // The header's columns changed: the cells follow.
    void OnColumnsChanged();

    CSkinListContentCtrl* GetContent() const { return m_content; }
    CSkinListHeaderCtrl* GetHeader() const;

private:
    os::Argb m_borderColor { 0x00FFFFFF };
    uint32_t m_borderWidth { 2 };
    SkinWeakPtr<CSkinListContentCtrl> m_content;
};
