#include "skin/anchor.h"

#include "os/text/ascii.h"
#include "skin/ctrl.h"
#include "skin/elements/element.h"
#include "skin/guide_ctrl.h"

#include <vector>

namespace {

// Templates never tie edges in a circle or in chains this long; a circle is cut where it
// closes and a longer chain reads 0 from here on, instead of exhausting the stack.
constexpr int kMaxAnchorDepth = 1000;
// Edges shared by many others are evaluated once per path to them; a hostile web of
// shared references could otherwise take exponential time. Real layouts need a few
// hundred steps per edge.
constexpr uint32_t kMaxAnchorSteps = 1u << 16;
thread_local uint32_t t_anchorSteps = 0;

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::u16string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

void CSkinAnchor::SetAbsolute(int32_t value)
{
    m_kind = kAbsolute;
    m_value = value;
    m_first = nullptr;
    m_second = nullptr;
}

void CSkinAnchor::SetRelative(int32_t offset, CSkinAnchor* reference)
{
    m_kind = kRelative;
    m_value = offset;
    m_first = reference;
    m_second = nullptr;
}

void CSkinAnchor::SetProportional(int32_t percent, CSkinAnchor* first, CSkinAnchor* second)
{
    m_kind = kProportional;
    m_value = percent;
    m_first = first;
    m_second = second;
}

int32_t CSkinAnchor::GetValue() const
{
    t_anchorSteps = 0;
    return Evaluate(0);
}

int32_t CSkinAnchor::Evaluate(int depth) const
{
    // An anchor met again while it is being evaluated closes a circle.
    if (depth >= kMaxAnchorDepth || m_evaluating || ++t_anchorSteps > kMaxAnchorSteps)
        return 0;
    m_evaluating = true;
    const auto valueOf
        = [depth](const CSkinAnchor* anchor) -> int64_t { return anchor ? anchor->Evaluate(depth + 1) : 0; };
    int32_t result = 0;
    switch (m_kind) {
    case kAbsolute: result = m_value; break;
    case kRelative: result = SkinWrap32(valueOf(m_first) + m_value); break;
    case kProportional:
        result = SkinWrap32((valueOf(m_first) * (100 - int64_t { m_value }) + valueOf(m_second) * m_value) / 100);
        break;
    default: break;
    }
    m_evaluating = false;
    return result;
}

CSkinAnchor* ResolveAnchorPath(std::u16string_view path, CSkinCtrl* control)
{
    if (!control)
        return nullptr;
    CSkinCtrl* current = control;
    CSkinAnchor* result = nullptr;
    for (std::u16string_view word : Split(path, u'.')) {
        if (word.empty())
            break;
        const std::u16string lower = os::AsciiLower(word);
        if (lower == u"parent")
            current = current->GetParent();
        else if (lower == u"this")
            ;
        else if (lower == u"left_anchor")
            result = &current->LeftAnchor();
        else if (lower == u"right_anchor")
            result = &current->RightAnchor();
        else if (lower == u"top_anchor")
            result = &current->TopAnchor();
        else if (lower == u"bottom_anchor")
            result = &current->BottomAnchor();
        else {
            current = current->FindChild(word);
            if (current && current->GetType() == kSkinTypeGuide)
                if (auto* guide = dynamic_cast<CSkinGuideCtrl*>(current))
                    result = &guide->GuideAnchor();
        }
        if (!current)
            return nullptr;
    }
    return result;
}

int ParseAnchorExpression(CSkinAnchor& out, std::u16string_view expression, CSkinCtrl* control)
{
    const std::vector<std::u16string_view> tokens = Split(expression, u':');
    const auto token
        = [&tokens](size_t index) { return index < tokens.size() ? tokens[index] : std::u16string_view(); };
    const std::u16string keyword = os::AsciiLower(token(0));
    const std::u16string_view number = token(1);
    if (number.empty())
        return 0;
    const int32_t value = os::ParseLong(number);
    if (keyword == u"absolute") {
        out.SetAbsolute(value);
        return 1;
    }
    if (keyword == u"relative") {
        CSkinAnchor* reference = ResolveAnchorPath(token(2), control);
        if (!reference)
            return 0;
        out.SetRelative(value, reference);
        return 1;
    }
    if (keyword == u"proportional") {
        CSkinAnchor* first = ResolveAnchorPath(token(2), control);
        if (!first)
            return 0;
        CSkinAnchor* second = ResolveAnchorPath(token(3), control);
        if (!second)
            return 0;
        out.SetProportional(value, first, second);
        return 1;
    }
    return 0;
}
