#include "skin/elements/element_types.h"

#include <algorithm>
#include <new>

void CSkinGuideElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_guideAnchor, 256);
}

void CSkinPaneElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_windowWidth);
    ar.U32(m_windowHeight);
    ar.U32(m_minWidth);
    ar.U32(m_minHeight);
    ar.U32(m_value5);
    ar.U32(m_value6);
    ar.U32(m_resizable);
}

void CSkinRectElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_fillColor);
    ar.U32(m_borderColor);
    ar.U32(m_borderWidth);
}

void CSkinImageElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_sharedImage);
    TransferSkinText(ar, m_secondName);
    ar.U32(m_leftBorder);
    ar.U32(m_rightBorder);
    ar.U32(m_topBorder);
    ar.U32(m_bottomBorder);
    ar.U32(m_centerColor);
}

void CSkinPageElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_firstPage);
}

void CSkinAniImageElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_sharedImage);
    TransferSkinText(ar, m_secondName);
    ar.U32(m_backgroundColor);
    ar.U32(m_autoplay);
    ar.U32(m_keepSize);
    if (ar.IsWriting()) {
        ar.Writer()->WriteU32(FrameCount());
        for (uint32_t duration : m_frameDurations)
            ar.Writer()->WriteU32(duration);
        return;
    }
    // The count is not bounded by the format: only durations the body really holds
    // are taken, so a hostile count cannot make a huge list.
    const uint32_t count = ar.Reader()->ReadU32();
    const uint64_t held = ar.Reader()->Remaining() / 4;
    m_frameDurations.assign(static_cast<size_t>(std::min<uint64_t>(count, held)), 0);
    (void)ChargeSkinRead(m_frameDurations.size() * sizeof(uint32_t));
    for (uint32_t& duration : m_frameDurations)
        duration = ar.Reader()->ReadU32();
}

void CSkinButtonElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_normalFirst);
    ar.U32(m_normalLast);
    ar.U32(m_hoverFirst);
    ar.U32(m_hoverLast);
    ar.U32(m_pressedFirst);
    ar.U32(m_pressedLast);
    ar.U32(m_disabledFirst);
    ar.U32(m_disabledLast);
    ar.U32(m_toggledFirst);
    ar.U32(m_toggledLast);
    ar.U32(m_startDisabled);
    ar.U32(m_loop);
}

void CSkinCheckElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_initialState);
    ar.U32(m_disabled);
    TransferSkinText(ar, m_thirdValue);
    TransferSkinText(ar, m_sharedImage);
}

void CSkinRadioElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_initialState);
    ar.U32(m_disabled);
    TransferSkinText(ar, m_sharedImage);
    ar.U32(m_key);
}

void CSkinTextElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_text);
    TransferSkinText(ar, m_fontFace);
    ar.U32(m_fontSize);
    ar.U32(m_fontStyle);
    ar.U32(m_textColor);
    ar.U32(m_formatFlags);
    ar.U32(m_alignment);
    ar.U32(m_lineAlignment);
    ar.U32(m_trimming);
    ar.U32(m_insetX);
    ar.U32(m_insetY);
    ar.U32(m_backgroundColor);
}

void CSkinEditElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_text);
    ar.U32(m_maxLength);
    ar.U32(m_visibleChars);
    TransferSkinText(ar, m_fontFace);
    ar.U32(m_fontSize);
    ar.U32(m_fontStyle);
    ar.U32(m_textColor);
    ar.U32(m_formatFlags);
    ar.U32(m_alignment);
    ar.U32(m_lineAlignment);
    ar.U32(m_borderWidth);
    ar.U32(m_borderColor);
    ar.U32(m_password);
    ar.U32(m_latinInput);
    ar.U32(m_digitsOnly);
    ar.U32(m_insetX);
    ar.U32(m_insetY);
    ar.U32(m_backgroundColor);
}

void CSkinMultiEditElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_text);
    ar.U32(m_maxLength);
    TransferSkinText(ar, m_fontFace);
    ar.U32(m_fontSize);
    ar.U32(m_fontStyle);
    ar.U32(m_textColor);
    ar.U32(m_formatFlags);
    ar.U32(m_alignment);
    ar.U32(m_lineAlignment);
    ar.U32(m_borderWidth);
    ar.U32(m_borderColor);
    ar.U32(m_password);
    ar.U32(m_insetX);
    ar.U32(m_insetY);
    ar.U32(m_backgroundColor);
}

void CSkinPopupMenuElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_topMargin);
    ar.U32(m_bottomMargin);
    ar.U32(m_leftMargin);
    ar.U32(m_rightMargin);
}

void CSkinMyStatusElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_text);
}

void CSkinGripElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_gripKind);
}

void CSkinScrollElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_trackImage);
    TransferSkinText(ar, m_thumbImage);
    TransferSkinText(ar, m_thirdName);
    TransferSkinText(ar, m_fourthName);
    ar.U32(m_topMargin);
    ar.U32(m_bottomMargin);
    TransferSkinText(ar, m_barLeftAnchor);
    TransferSkinText(ar, m_barRightAnchor);
    TransferSkinText(ar, m_barTopAnchor);
    TransferSkinText(ar, m_barBottomAnchor);
}

void CSkinGroupElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_firstName);
    TransferSkinText(ar, m_checkImage);
    TransferSkinText(ar, m_arrowImage);
    TransferSkinText(ar, m_headerText);
    ar.U32(m_expanded);
}

void CSkinGroupItemElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    TransferSkinText(ar, m_firstName);
    TransferSkinText(ar, m_checkImage);
    TransferSkinText(ar, m_rankImage);
    TransferSkinText(ar, m_nameText);
}

void CSkinListElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_borderColor);
    ar.U32(m_borderWidth);
}

void CSkinListHeaderElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_backgroundColor);
    ar.U32(m_bottomLineColor);
    ar.U32(m_dividerColor1);
    ar.U32(m_dividerColor2);
    ar.U32(m_dividerTop);
    ar.U32(m_dividerLength);
}

void CSkinListItemElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_backgroundColor);
    ar.U32(m_separatorColor);
}

void CSkinProgressElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_backgroundColor);
    ar.U32(m_borderColor);
    ar.U32(m_textColor);
    TransferSkinText(ar, m_fourthValue);
    TransferSkinText(ar, m_fontFace);
    ar.U32(m_fontSize);
    ar.U32(m_fontStyle);
    TransferSkinText(ar, m_barImage);
}

void CSkinMemberPanelElement::Transfer(CRZArchive& ar)
{
    TransferBase(ar);
    ar.U32(m_backgroundColor);
}

namespace {

template <class Element> std::unique_ptr<CSkinElement> Make()
{
    auto element = std::unique_ptr<Element>(new (std::nothrow) Element());
    if (element)
        element->m_typeId = element->ClassType();
    return element;
}

// The factory and the size of each element class.
struct ElementKind {
    std::unique_ptr<CSkinElement> (*make)() { nullptr };
    size_t size { 0 };
};

template <class Element> constexpr ElementKind Kind()
{
    return { &Make<Element>, sizeof(Element) };
}

// Indexed by type id; 0 and 17 have no template class.
constexpr ElementKind kElementKinds[kSkinLastType + 1] = {
    {},
    Kind<CSkinElement>(),
    Kind<CSkinGuideElement>(),
    Kind<CSkinPaneElement>(),
    Kind<CSkinRectElement>(),
    Kind<CSkinImageElement>(),
    Kind<CSkinPageElement>(),
    Kind<CSkinAniImageElement>(),
    Kind<CSkinButtonElement>(),
    Kind<CSkinCheckElement>(),
    Kind<CSkinRadioGroupElement>(),
    Kind<CSkinRadioElement>(),
    Kind<CSkinTextElement>(),
    Kind<CSkinEditElement>(),
    Kind<CSkinMultiEditElement>(),
    Kind<CSkinLinkElement>(),
    Kind<CSkinPopupMenuElement>(),
    {},
    Kind<CSkinMyStatusElement>(),
    Kind<CSkinGripElement>(),
    Kind<CSkinScrollElement>(),
    Kind<CSkinStackElement>(),
    Kind<CSkinGroupElement>(),
    Kind<CSkinGroupItemElement>(),
    Kind<CSkinListElement>(),
    Kind<CSkinListHeaderElement>(),
    Kind<CSkinScrollExElement>(),
    Kind<CSkinListContentElement>(),
    Kind<CSkinListItemElement>(),
    Kind<CSkinProgressElement>(),
    Kind<CSkinChatWebBrowserElement>(),
    Kind<CSkinNoteWebBrowserElement>(),
    Kind<CSkinChatEditElement>(),
    Kind<CSkinControlBarElement>(),
    Kind<CSkinMemberPanelElement>(),
    Kind<CSkinInfoPanelElement>(),
    Kind<CSkinSpriteIconElement>(),
    Kind<CSkinGameSelectElement>(),
    Kind<CSkinNoteEditElement>(),
};

// A heap block's own cost, and the element's slot in its parent's list (which may
// hold twice the room it uses).
constexpr size_t kPlacement = 16 + 2 * sizeof(std::unique_ptr<CSkinElement>);

} // namespace

std::unique_ptr<CSkinElement> CreateSkinElement(uint32_t typeId)
{
    if (typeId > kSkinLastType || !kElementKinds[typeId].make)
        return nullptr;
    return kElementKinds[typeId].make();
}

size_t SkinElementFootprint(uint32_t typeId)
{
    if (typeId > kSkinLastType || !kElementKinds[typeId].make)
        return 0;
    return kElementKinds[typeId].size + kPlacement;
}
