#pragma once

#include "os/gfx/graphics.h"
#include "skin/ctrl.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The order a sort puts rows in: ascending puts the lesser first (A to Z).
enum class SkinSortOrder { Descending, Ascending };

// Which of `rows`, laid out top-down in their order, can meet the band from `top` to
// `bottom` (both included): [first, end), found by two binary searches.
inline void SkinRowsInBand(
    const std::vector<std::unique_ptr<CSkinCtrl>>& rows, int32_t top, int32_t bottom, size_t& first, size_t& end)
{
    const auto begin = rows.begin();
    const auto from = std::partition_point(
        begin, rows.end(), [top](const auto& row) { return row->BottomAnchor().GetValue() < top; });
    const auto to = std::partition_point(
        from, rows.end(), [bottom](const auto& row) { return row->TopAnchor().GetValue() <= bottom; });
    first = static_cast<size_t>(from - begin);
    end = static_cast<size_t>(to - begin);
}

// The base of the controls whose children are rows of one type stacked top-down in the
// order they were added: the list content (rows), the stack (groups) and a group (its
// entries). It adds and takes out rows, stacks and sorts them, and names to painting
// and hit testing only the rows that can meet the band asked for: two binary searches
// over laid-out rows, so that a list of thousands costs what the screen shows.
template <class Row, uint32_t RowType> class CSkinRowsCtrl : public CSkinCtrl {
public:
    // Rows only (controls of RowType), as by AddItem with the layout left for later;
    // anything else is refused.
    CSkinCtrl* AddChild(std::unique_ptr<CSkinCtrl> child) override
    {
        auto* row = dynamic_cast<Row*>(child.get());
        if (!row || static_cast<uint32_t>(row->GetType()) != RowType)
            return nullptr;
        child.release();
        return AddItem(std::unique_ptr<Row>(row), SkinRelayout::Later);
    }

    // The row as the last one, given its place across this control.
    virtual Row* AddItem(std::unique_ptr<Row> row, SkinRelayout relayout) = 0;
    size_t GetItemCount() const { return m_children.size(); }
    Row* GetItem(size_t index) const
    {
        return index < m_children.size() ? static_cast<Row*>(m_children[index].get()) : nullptr;
    }
    // The row as the kind of row it is; null for a row of another kind.
    template <class T> T* GetItem(size_t index) const { return dynamic_cast<T*>(GetItem(index)); }

    // Reorders the rows, stably, so that none comes after a row that `before` puts
    // ahead of it; the caller lays them out again. A merge sort never reads outside the
    // list, whatever an application's order answers.
    template <class Before> void OrderRows(Before before)
    {
        std::stable_sort(m_children.begin(), m_children.end(), [&before](const auto& a, const auto& b) {
            return before(static_cast<Row*>(a.get()), static_cast<Row*>(b.get()));
        });
        m_laidOut = false;
    }
    // By the rows' Compare (1 when a row sorts after the other).
    void SortRows(SkinSortOrder order)
    {
        if (order == SkinSortOrder::Ascending)
            OrderRows([](Row* a, Row* b) { return b->Compare(a) != 0; });
        else
            OrderRows([](Row* a, Row* b) { return a->Compare(b) != 0; });
    }

protected:
    Row* AppendRow(std::unique_ptr<Row> row)
    {
        m_laidOut = false;
        return static_cast<Row*>(AppendChild(std::move(row)));
    }
    // The rows left keep their order (with a gap until the next layout).
    std::unique_ptr<Row> TakeRow(Row* row)
    {
        return std::unique_ptr<Row>(static_cast<Row*>(CSkinCtrl::RemoveChild(row).release()));
    }
    // Each row's top `first` plus the heights of the rows above it below this control's
    // top, and with `bottoms` its bottom after its height; the total height. Rows hang
    // from this control, so moving it moves none of them.
    int64_t StackRows(int64_t first, bool bottoms)
    {
        int64_t y = 0;
        bool ordered = true;
        for (size_t i = 0; i < m_children.size(); ++i) {
            Row* row = GetItem(i);
            const int32_t height = row->GetHeight();
            ordered = ordered && height >= 0;
            row->TopAnchor().SetRelative(SkinWrap32(first + y), &m_top);
            if (bottoms)
                row->BottomAnchor().SetRelative(SkinWrap32(first + y + height - 1), &m_top);
            y += height;
        }
        m_laidOut = ordered;
        return y;
    }
    // After a layout that tells: a changed height climbs as kSkinNotifySizeChanged (the
    // panel around re-lays its bar), an unchanged one repaints.
    void AnnounceLayout(bool heightChanged, SkinNotify notify)
    {
        if (notify == SkinNotify::Quiet)
            return;
        if (heightChanged)
            Notify(kSkinNotifySizeChanged, 0);
        else
            Invalidate();
    }
    void GetChildRows(int32_t top, int32_t bottom, size_t& first, size_t& end) const override
    {
        if (!m_laidOut) {
            CSkinCtrl::GetChildRows(top, bottom, first, end);
            return;
        }
        SkinRowsInBand(m_children, top, bottom, first, end);
    }

private:
    // The rows are in order of their places (laid out since the last addition or sort).
    bool m_laidOut { false };
};

// A one-pixel line between two pixels, both included.
inline void SkinDrawLine(os::Graphics& graphics, os::Argb color, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    graphics.DrawLine(
        os::Pen { os::Brush(color), 1 }, os::PointF { float(x1), float(y1) }, os::PointF { float(x2), float(y2) });
}
