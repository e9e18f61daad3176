#include "tools/skin_source/skin_schema.h"

#include "os/text/encoding.h"
#include "skin/elements/element_types.h"

#include <charconv>
#include <cstdio>

namespace {

template <class T> struct MemberTraits;
template <class C, class M> struct MemberTraits<M C::*> {
    using Class = C;
};

// The field `Member` of an element whose class derives from the member's class (the
// table below only pairs a field with the element classes that have it).
template <auto Member> SkinFieldRef Access(CSkinElement& element)
{
    using Class = typename MemberTraits<decltype(Member)>::Class;
    return &(static_cast<Class&>(element).*Member);
}

using K = SkinFieldKind;

constexpr SkinField kBaseFields[] = {
    { "name", K::Text, &Access<&CSkinElement::m_name> },
    { "image_file", K::Picture, &Access<&CSkinElement::m_imageFile> },
    { "left", K::Anchor, &Access<&CSkinElement::m_leftAnchor>, u":parent.left_anchor" },
    { "right", K::Anchor, &Access<&CSkinElement::m_rightAnchor>, u":parent.right_anchor" },
    { "top", K::Anchor, &Access<&CSkinElement::m_topAnchor>, u":parent.top_anchor" },
    { "bottom", K::Anchor, &Access<&CSkinElement::m_bottomAnchor>, u":parent.bottom_anchor" },
    { "tooltip", K::Text, &Access<&CSkinElement::m_tooltip> },
    { "width", K::Signed, &Access<&CSkinElement::m_width> },
    { "height", K::Signed, &Access<&CSkinElement::m_height> },
    { "flags", K::Flags, &Access<&CSkinElement::m_flags> },
    { "z_order", K::Signed, &Access<&CSkinElement::m_zOrder> },
};

// The guide's expression is its own: nothing is appended, and it is parsed once the
// guide's children exist.
constexpr SkinField kGuideFields[] = {
    { "guide_anchor", K::Anchor, &Access<&CSkinGuideElement::m_guideAnchor>, u"", true },
};

constexpr SkinField kPaneFields[] = {
    { "window_width", K::Signed, &Access<&CSkinPaneElement::m_windowWidth> },
    { "window_height", K::Signed, &Access<&CSkinPaneElement::m_windowHeight> },
    { "min_width", K::Signed, &Access<&CSkinPaneElement::m_minWidth> },
    { "min_height", K::Signed, &Access<&CSkinPaneElement::m_minHeight> },
    { "fifth_value", K::Signed, &Access<&CSkinPaneElement::m_value5> },
    { "sixth_value", K::Signed, &Access<&CSkinPaneElement::m_value6> },
    { "resizable", K::Unsigned, &Access<&CSkinPaneElement::m_resizable> },
};

constexpr SkinField kRectFields[] = {
    { "fill_color", K::Color, &Access<&CSkinRectElement::m_fillColor> },
    { "border_color", K::Color, &Access<&CSkinRectElement::m_borderColor> },
    { "border_width", K::Unsigned, &Access<&CSkinRectElement::m_borderWidth> },
};

constexpr SkinField kImageFields[] = {
    { "shared_image", K::SharedImage, &Access<&CSkinImageElement::m_sharedImage> },
    { "second_name", K::Text, &Access<&CSkinImageElement::m_secondName> },
    { "left_border", K::Unsigned, &Access<&CSkinImageElement::m_leftBorder> },
    { "right_border", K::Unsigned, &Access<&CSkinImageElement::m_rightBorder> },
    { "top_border", K::Unsigned, &Access<&CSkinImageElement::m_topBorder> },
    { "bottom_border", K::Unsigned, &Access<&CSkinImageElement::m_bottomBorder> },
    { "center_color", K::Color, &Access<&CSkinImageElement::m_centerColor> },
};

constexpr SkinField kPageFields[] = {
    { "first_page", K::Unsigned, &Access<&CSkinPageElement::m_firstPage> },
};

constexpr SkinField kAniImageFields[] = {
    { "shared_image", K::SharedImage, &Access<&CSkinAniImageElement::m_sharedImage> },
    { "second_name", K::Text, &Access<&CSkinAniImageElement::m_secondName> },
    { "background_color", K::Color, &Access<&CSkinAniImageElement::m_backgroundColor> },
    { "autoplay", K::Unsigned, &Access<&CSkinAniImageElement::m_autoplay> },
    { "keep_size", K::Unsigned, &Access<&CSkinAniImageElement::m_keepSize> },
    { "frame_durations", K::Durations, &Access<&CSkinAniImageElement::m_frameDurations> },
};

constexpr SkinField kButtonFields[] = {
    { "normal_first", K::Signed, &Access<&CSkinButtonElement::m_normalFirst> },
    { "normal_last", K::Signed, &Access<&CSkinButtonElement::m_normalLast> },
    { "hover_first", K::Signed, &Access<&CSkinButtonElement::m_hoverFirst> },
    { "hover_last", K::Signed, &Access<&CSkinButtonElement::m_hoverLast> },
    { "pressed_first", K::Signed, &Access<&CSkinButtonElement::m_pressedFirst> },
    { "pressed_last", K::Signed, &Access<&CSkinButtonElement::m_pressedLast> },
    { "disabled_first", K::Signed, &Access<&CSkinButtonElement::m_disabledFirst> },
    { "disabled_last", K::Signed, &Access<&CSkinButtonElement::m_disabledLast> },
    { "toggled_first", K::Signed, &Access<&CSkinButtonElement::m_toggledFirst> },
    { "toggled_last", K::Signed, &Access<&CSkinButtonElement::m_toggledLast> },
    { "start_disabled", K::Unsigned, &Access<&CSkinButtonElement::m_startDisabled> },
    { "loop", K::Unsigned, &Access<&CSkinButtonElement::m_loop> },
};

constexpr SkinField kCheckFields[] = {
    { "initial_state", K::Unsigned, &Access<&CSkinCheckElement::m_initialState> },
    { "disabled", K::Unsigned, &Access<&CSkinCheckElement::m_disabled> },
    { "third_value", K::Text, &Access<&CSkinCheckElement::m_thirdValue> },
    { "shared_image", K::SharedImage, &Access<&CSkinCheckElement::m_sharedImage> },
};

constexpr SkinField kRadioFields[] = {
    { "initial_state", K::Unsigned, &Access<&CSkinRadioElement::m_initialState> },
    { "disabled", K::Unsigned, &Access<&CSkinRadioElement::m_disabled> },
    { "shared_image", K::SharedImage, &Access<&CSkinRadioElement::m_sharedImage> },
    { "key", K::Unsigned, &Access<&CSkinRadioElement::m_key> },
};

constexpr SkinField kTextFields[] = {
    { "text", K::Text, &Access<&CSkinTextElement::m_text> },
    { "font_face", K::Text, &Access<&CSkinTextElement::m_fontFace> },
    { "font_size", K::Unsigned, &Access<&CSkinTextElement::m_fontSize> },
    { "font_style", K::Unsigned, &Access<&CSkinTextElement::m_fontStyle> },
    { "text_color", K::Color, &Access<&CSkinTextElement::m_textColor> },
    { "format_flags", K::Flags, &Access<&CSkinTextElement::m_formatFlags> },
    { "alignment", K::Unsigned, &Access<&CSkinTextElement::m_alignment> },
    { "line_alignment", K::Unsigned, &Access<&CSkinTextElement::m_lineAlignment> },
    { "trimming", K::Unsigned, &Access<&CSkinTextElement::m_trimming> },
    { "inset_x", K::Unsigned, &Access<&CSkinTextElement::m_insetX> },
    { "inset_y", K::Unsigned, &Access<&CSkinTextElement::m_insetY> },
    { "background_color", K::Color, &Access<&CSkinTextElement::m_backgroundColor> },
};

constexpr SkinField kEditFields[] = {
    { "text", K::Text, &Access<&CSkinEditElement::m_text> },
    { "max_length", K::Unsigned, &Access<&CSkinEditElement::m_maxLength> },
    { "visible_chars", K::Unsigned, &Access<&CSkinEditElement::m_visibleChars> },
    { "font_face", K::Text, &Access<&CSkinEditElement::m_fontFace> },
    { "font_size", K::Unsigned, &Access<&CSkinEditElement::m_fontSize> },
    { "font_style", K::Unsigned, &Access<&CSkinEditElement::m_fontStyle> },
    { "text_color", K::Color, &Access<&CSkinEditElement::m_textColor> },
    { "format_flags", K::Flags, &Access<&CSkinEditElement::m_formatFlags> },
    { "alignment", K::Unsigned, &Access<&CSkinEditElement::m_alignment> },
    { "line_alignment", K::Unsigned, &Access<&CSkinEditElement::m_lineAlignment> },
    { "border_width", K::Unsigned, &Access<&CSkinEditElement::m_borderWidth> },
    { "border_color", K::Color, &Access<&CSkinEditElement::m_borderColor> },
    { "password", K::Unsigned, &Access<&CSkinEditElement::m_password> },
    { "latin_input", K::Unsigned, &Access<&CSkinEditElement::m_latinInput> },
    { "digits_only", K::Unsigned, &Access<&CSkinEditElement::m_digitsOnly> },
    { "inset_x", K::Unsigned, &Access<&CSkinEditElement::m_insetX> },
    { "inset_y", K::Unsigned, &Access<&CSkinEditElement::m_insetY> },
    { "background_color", K::Color, &Access<&CSkinEditElement::m_backgroundColor> },
};

constexpr SkinField kMultiEditFields[] = {
    { "text", K::Text, &Access<&CSkinMultiEditElement::m_text> },
    { "max_length", K::Unsigned, &Access<&CSkinMultiEditElement::m_maxLength> },
    { "font_face", K::Text, &Access<&CSkinMultiEditElement::m_fontFace> },
    { "font_size", K::Unsigned, &Access<&CSkinMultiEditElement::m_fontSize> },
    { "font_style", K::Unsigned, &Access<&CSkinMultiEditElement::m_fontStyle> },
    { "text_color", K::Color, &Access<&CSkinMultiEditElement::m_textColor> },
    { "format_flags", K::Flags, &Access<&CSkinMultiEditElement::m_formatFlags> },
    { "alignment", K::Unsigned, &Access<&CSkinMultiEditElement::m_alignment> },
    { "line_alignment", K::Unsigned, &Access<&CSkinMultiEditElement::m_lineAlignment> },
    { "border_width", K::Unsigned, &Access<&CSkinMultiEditElement::m_borderWidth> },
    { "border_color", K::Color, &Access<&CSkinMultiEditElement::m_borderColor> },
    { "password", K::Unsigned, &Access<&CSkinMultiEditElement::m_password> },
    { "inset_x", K::Unsigned, &Access<&CSkinMultiEditElement::m_insetX> },
    { "inset_y", K::Unsigned, &Access<&CSkinMultiEditElement::m_insetY> },
    { "background_color", K::Color, &Access<&CSkinMultiEditElement::m_backgroundColor> },
};

constexpr SkinField kPopupMenuFields[] = {
    { "top_margin", K::Unsigned, &Access<&CSkinPopupMenuElement::m_topMargin> },
    { "bottom_margin", K::Unsigned, &Access<&CSkinPopupMenuElement::m_bottomMargin> },
    { "left_margin", K::Unsigned, &Access<&CSkinPopupMenuElement::m_leftMargin> },
    { "right_margin", K::Unsigned, &Access<&CSkinPopupMenuElement::m_rightMargin> },
};

constexpr SkinField kMyStatusFields[] = {
    { "text", K::Text, &Access<&CSkinMyStatusElement::m_text> },
};

constexpr SkinField kGripFields[] = {
    { "grip_kind", K::Unsigned, &Access<&CSkinGripElement::m_gripKind> },
};

// The bar's expressions are relative to the scroll control itself, parsed once its
// children exist.
constexpr SkinField kScrollFields[] = {
    { "track_image", K::SharedImage, &Access<&CSkinScrollElement::m_trackImage> },
    { "thumb_image", K::SharedImage, &Access<&CSkinScrollElement::m_thumbImage> },
    { "third_name", K::Text, &Access<&CSkinScrollElement::m_thirdName> },
    { "fourth_name", K::Text, &Access<&CSkinScrollElement::m_fourthName> },
    { "top_margin", K::Unsigned, &Access<&CSkinScrollElement::m_topMargin> },
    { "bottom_margin", K::Unsigned, &Access<&CSkinScrollElement::m_bottomMargin> },
    { "bar_left", K::Anchor, &Access<&CSkinScrollElement::m_barLeftAnchor>, u":this.left_anchor", true },
    { "bar_right", K::Anchor, &Access<&CSkinScrollElement::m_barRightAnchor>, u":this.right_anchor", true },
    { "bar_top", K::Anchor, &Access<&CSkinScrollElement::m_barTopAnchor>, u":this.top_anchor", true },
    { "bar_bottom", K::Anchor, &Access<&CSkinScrollElement::m_barBottomAnchor>, u":this.bottom_anchor", true },
};

constexpr SkinField kGroupFields[] = {
    { "first_name", K::Text, &Access<&CSkinGroupElement::m_firstName> },
    { "check_image", K::SharedImage, &Access<&CSkinGroupElement::m_checkImage> },
    { "arrow_image", K::SharedImage, &Access<&CSkinGroupElement::m_arrowImage> },
    { "header_text", K::Text, &Access<&CSkinGroupElement::m_headerText> },
    { "expanded", K::Unsigned, &Access<&CSkinGroupElement::m_expanded> },
};

// The rank image is replaced by the control with a name of its own, so it is plain text.
constexpr SkinField kGroupItemFields[] = {
    { "first_name", K::Text, &Access<&CSkinGroupItemElement::m_firstName> },
    { "check_image", K::SharedImage, &Access<&CSkinGroupItemElement::m_checkImage> },
    { "rank_image", K::Text, &Access<&CSkinGroupItemElement::m_rankImage> },
    { "name_text", K::Text, &Access<&CSkinGroupItemElement::m_nameText> },
};

constexpr SkinField kListFields[] = {
    { "border_color", K::Color, &Access<&CSkinListElement::m_borderColor> },
    { "border_width", K::Unsigned, &Access<&CSkinListElement::m_borderWidth> },
};

constexpr SkinField kListHeaderFields[] = {
    { "background_color", K::Color, &Access<&CSkinListHeaderElement::m_backgroundColor> },
    { "bottom_line_color", K::Color, &Access<&CSkinListHeaderElement::m_bottomLineColor> },
    { "divider_color1", K::Color, &Access<&CSkinListHeaderElement::m_dividerColor1> },
    { "divider_color2", K::Color, &Access<&CSkinListHeaderElement::m_dividerColor2> },
    { "divider_top", K::Unsigned, &Access<&CSkinListHeaderElement::m_dividerTop> },
    { "divider_length", K::Unsigned, &Access<&CSkinListHeaderElement::m_dividerLength> },
};

constexpr SkinField kListItemFields[] = {
    { "background_color", K::Color, &Access<&CSkinListItemElement::m_backgroundColor> },
    { "separator_color", K::Color, &Access<&CSkinListItemElement::m_separatorColor> },
};

constexpr SkinField kProgressFields[] = {
    { "background_color", K::Color, &Access<&CSkinProgressElement::m_backgroundColor> },
    { "border_color", K::Color, &Access<&CSkinProgressElement::m_borderColor> },
    { "text_color", K::Color, &Access<&CSkinProgressElement::m_textColor> },
    { "fourth_value", K::Text, &Access<&CSkinProgressElement::m_fourthValue> },
    { "font_face", K::Text, &Access<&CSkinProgressElement::m_fontFace> },
    { "font_size", K::Unsigned, &Access<&CSkinProgressElement::m_fontSize> },
    { "font_style", K::Unsigned, &Access<&CSkinProgressElement::m_fontStyle> },
    { "bar_image", K::SharedImage, &Access<&CSkinProgressElement::m_barImage> },
};

constexpr SkinField kMemberPanelFields[] = {
    { "background_color", K::Color, &Access<&CSkinMemberPanelElement::m_backgroundColor> },
};

constexpr SkinElementKind kKinds[] = {
    { kSkinTypeCtrl, "control", 0, {} },
    { kSkinTypeGuide, "guide", 0, kGuideFields },
    { kSkinTypePane, "pane", 0, kPaneFields },
    { kSkinTypeRect, "rect", 0, kRectFields },
    { kSkinTypeImage, "image", 0, kImageFields },
    { kSkinTypePage, "page", 0, kPageFields },
    { kSkinTypeAniImage, "ani_image", 0, kAniImageFields },
    { kSkinTypeButton, "button", kSkinTypeAniImage, kButtonFields },
    { kSkinTypeCheck, "check", 0, kCheckFields },
    { kSkinTypeRadioGroup, "radio_group", 0, {} },
    { kSkinTypeRadio, "radio", 0, kRadioFields },
    { kSkinTypeText, "text", 0, kTextFields },
    { kSkinTypeEdit, "edit", 0, kEditFields },
    { kSkinTypeMultiEdit, "multi_edit", 0, kMultiEditFields },
    { kSkinTypeLink, "link", kSkinTypeText, {} },
    { kSkinTypePopupMenu, "popup_menu", kSkinTypeImage, kPopupMenuFields },
    { kSkinTypeMyStatus, "my_status", 0, kMyStatusFields },
    { kSkinTypeGrip, "grip", 0, kGripFields },
    { kSkinTypeScroll, "scroll", 0, kScrollFields },
    { kSkinTypeStack, "stack", 0, {} },
    { kSkinTypeGroup, "group", 0, kGroupFields },
    { kSkinTypeGroupItem, "group_item", 0, kGroupItemFields },
    { kSkinTypeList, "list", 0, kListFields },
    { kSkinTypeListHeader, "list_header", 0, kListHeaderFields },
    { kSkinTypeScrollEx, "scroll_ex", kSkinTypeScroll, {} },
    { kSkinTypeListContent, "list_content", 0, {} },
    { kSkinTypeListItem, "list_item", 0, kListItemFields },
    { kSkinTypeProgress, "progress", 0, kProgressFields },
    { kSkinTypeChatWebBrowser, "chat_browser", 0, {} },
    { kSkinTypeNoteWebBrowser, "note_browser", 0, {} },
    { kSkinTypeChatEdit, "chat_edit", 0, {} },
    { kSkinTypeControlBar, "control_bar", 0, {} },
    { kSkinTypeMemberPanel, "member_panel", 0, kMemberPanelFields },
    { kSkinTypeInfoPanel, "info_panel", kSkinTypeText, {} },
    { kSkinTypeSpriteIcon, "sprite_icon", 0, {} },
    { kSkinTypeGameSelect, "game_select", 0, {} },
    { kSkinTypeNoteEdit, "note_edit", 0, {} },
};

bool ParseNumber(std::string_view text, bool allowNegative, int64_t& out)
{
    bool negative = false;
    if (allowNegative && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (negative ? value > uint64_t { 1 } << 31 : value > UINT32_MAX)
        return false;
    out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

} // namespace

std::span<const SkinElementKind> SkinKinds()
{
    return kKinds;
}

const SkinElementKind* FindSkinKind(uint32_t type)
{
    for (const SkinElementKind& kind : kKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

const SkinElementKind* FindSkinKind(std::string_view tag)
{
    for (const SkinElementKind& kind : kKinds)
        if (kind.tag == tag)
            return &kind;
    return nullptr;
}

std::vector<const SkinField*> SkinFieldsOf(uint32_t type)
{
    std::vector<const SkinElementKind*> chain;
    for (const SkinElementKind* kind = FindSkinKind(type); kind;
         kind = kind->baseType ? FindSkinKind(kind->baseType) : nullptr)
        chain.insert(chain.begin(), kind);
    if (chain.empty())
        return {};
    std::vector<const SkinField*> fields;
    for (const SkinField& field : kBaseFields)
        fields.push_back(&field);
    for (const SkinElementKind* kind : chain)
        for (const SkinField& field : kind->ownFields)
            fields.push_back(&field);
    return fields;
}

std::string FormatSkinField(const SkinField& field, CSkinElement& element)
{
    const SkinFieldRef ref = field.access(element);
    if (auto* text = std::get_if<std::u16string*>(&ref))
        return os::Utf16ToUtf8(**text);
    if (auto* list = std::get_if<std::vector<uint32_t>*>(&ref)) {
        std::string out;
        for (uint32_t value : **list)
            out += (out.empty() ? "" : " ") + std::to_string(value);
        return out;
    }
    if (auto* signedValue = std::get_if<int32_t*>(&ref))
        return std::to_string(**signedValue);
    const uint32_t value = *std::get<uint32_t*>(ref);
    char buffer[16];
    if (field.kind == SkinFieldKind::Color)
        std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    else if (field.kind == SkinFieldKind::Flags)
        std::snprintf(buffer, sizeof buffer, "0x%X", value);
    else
        std::snprintf(buffer, sizeof buffer, "%u", value);
    return buffer;
}

bool ParseSkinField(const SkinField& field, CSkinElement& element, std::string_view value)
{
    const SkinFieldRef ref = field.access(element);
    if (auto* text = std::get_if<std::u16string*>(&ref)) {
        **text = os::Utf8ToUtf16(value);
        return true;
    }
    if (auto* list = std::get_if<std::vector<uint32_t>*>(&ref)) {
        std::vector<uint32_t> values;
        size_t at = 0;
        while (at < value.size()) {
            if (value[at] == ' ') {
                ++at;
                continue;
            }
            const size_t end = std::min(value.find(' ', at), value.size());
            int64_t number = 0;
            if (!ParseNumber(value.substr(at, end - at), false, number))
                return false;
            values.push_back(static_cast<uint32_t>(number));
            at = end;
        }
        **list = std::move(values);
        return true;
    }
    int64_t number = 0;
    if (auto* signedValue = std::get_if<int32_t*>(&ref)) {
        if (!ParseNumber(value, true, number) || number > INT32_MAX)
            return false;
        **signedValue = static_cast<int32_t>(number);
        return true;
    }
    if (!ParseNumber(value, false, number))
        return false;
    *std::get<uint32_t*>(ref) = static_cast<uint32_t>(number);
    return true;
}

bool SameSkinField(const SkinField& field, CSkinElement& a, CSkinElement& b)
{
    const SkinFieldRef left = field.access(a);
    const SkinFieldRef right = field.access(b);
    return std::visit(
        [&right](auto* value) { return *value == *std::get<std::remove_reference_t<decltype(value)>>(right); }, left);
}
