#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CSkinCtrl;

// Edge arithmetic is done in 64 bits and cut back to 32, so that a hostile template can
// never make it undefined; real coordinates stay far from the limits.
inline int32_t SkinWrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// One edge of a control: a constant, another anchor plus an offset, or a weighted mix
// of two anchors. Evaluated every time a rectangle is needed; nothing is cached, so an
// edge follows whatever it is tied to. References are borrowed: the referenced control
// must outlive the referring one (templates tie edges to ancestors, earlier siblings
// and the control itself).
class CSkinAnchor {
public:
    enum Kind : int32_t { kNone = 0, kAbsolute = 1, kRelative = 2, kProportional = 3 };

    CSkinAnchor() = default;
    explicit CSkinAnchor(int32_t value) { SetAbsolute(value); }
    CSkinAnchor(int32_t offset, CSkinAnchor* reference) { SetRelative(offset, reference); }
    CSkinAnchor(int32_t percent, CSkinAnchor* first, CSkinAnchor* second) { SetProportional(percent, first, second); }

    void SetAbsolute(int32_t value);
    void SetRelative(int32_t offset, CSkinAnchor* reference);
    void SetProportional(int32_t percent, CSkinAnchor* first, CSkinAnchor* second);
    void Clear() { *this = CSkinAnchor(); }

    int32_t GetValue() const;

    int32_t GetKind() const { return m_kind; }
    int32_t GetRawValue() const { return m_value; }
    CSkinAnchor* GetFirst() const { return m_first; }
    CSkinAnchor* GetSecond() const { return m_second; }

private:
    int32_t Evaluate(int depth) const;

    int32_t m_kind { kNone };
    int32_t m_value { 0 };
    int32_t m_reserved { 0 };
    CSkinAnchor* m_first { nullptr };
    CSkinAnchor* m_second { nullptr };
    mutable bool m_evaluating { false };
};

// "absolute:n", "relative:n:path" or "proportional:p:path1:path2" (keyword in any
// case; tokens beyond those needed are ignored). Paths resolve from `control`.
// 1 and `out` set, or 0 and `out` untouched.
int ParseAnchorExpression(CSkinAnchor& out, std::u16string_view expression, CSkinCtrl* control);

// Words separated by '.', walked from `control`: "parent", "this", one of the four
// "*_anchor" names, or the name of a direct child (a guide child selects its guide
// anchor). The walk stops at the first empty word. The anchor selected last, or null.
CSkinAnchor* ResolveAnchorPath(std::u16string_view path, CSkinCtrl* control);
