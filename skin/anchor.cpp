#include "skin/anchor.h"

#include "os/text/ascii.h"
#include "skin/ctrl.h"
#include "skin/elements/element.h"
#include "skin/guide_ctrl.h"

#include <vector>

namespace {

// Templates never tie edges in a circle; one that does evaluates to 0 at this depth
// instead of exhausting the stack.
constexpr int kMaxAnchorDepth = 1000;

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

int32_t CSkinAnchor::Evaluate(int depth) const
{
    if (depth >= kMaxAnchorDepth)
        return 0;
    const auto valueOf
        = [depth](const CSkinAnchor* anchor) -> int64_t { return anchor ? anchor->Evaluate(depth + 1) : 0; };
    switch (m_kind) {
    case kAbsolute: return m_value;
    case kRelative: return SkinWrap32(valueOf(m_first) + m_value);
    case kProportional: {
        const int64_t mixed = valueOf(m_first) * (100 - int64_t { m_value }) + valueOf(m_second) * m_value;
        return SkinWrap32(mixed / 100);
    }
    default: return 0;
    }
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
