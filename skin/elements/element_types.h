#pragma once

#include "skin/elements/element.h"

#include <cstdint>
#include <string>
#include <vector>

// The element class of every control type, with the fields it adds after the base part
// in stream order and their defaults. A class derived from another element class
// writes that class's whole body first. Colours are ARGB; booleans are u32.

// An element class of one level below CSkinElement (or below `Base`), of type `Type`.
template <uint32_t Type, class Base = CSkinElement> class CSkinElementOf : public Base {
public:
    CSkinElementOf()
    {
        this->RaiseVersion();
        this->m_typeId = Type;
    }
    uint32_t ClassType() const override { return Type; }

protected:
    // The base class's body: inline, or as a block of its own when the flags say so.
    void TransferBase(CRZArchive& ar) { ar.Base<Base>(*this); }
};

class CSkinGuideElement : public CSkinElementOf<kSkinTypeGuide> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_guideAnchor; // read into 256 units
};

class CSkinPaneElement : public CSkinElementOf<kSkinTypePane> {
public:
    void Transfer(CRZArchive& ar) override;
    int32_t m_windowWidth { 0 };
    int32_t m_windowHeight { 0 };
    int32_t m_minWidth { 0 };
    int32_t m_minHeight { 0 };
    int32_t m_value5 { 2147483647 };
    int32_t m_value6 { 2147483647 };
    uint32_t m_resizable { 0 };
};

class CSkinRectElement : public CSkinElementOf<kSkinTypeRect> {
public:
    CSkinRectElement() { m_flags |= 0x40; }
    void Transfer(CRZArchive& ar) override;
    uint32_t m_fillColor { 0 };
    uint32_t m_borderColor { 0 };
    uint32_t m_borderWidth { 0 };
};

class CSkinImageElement : public CSkinElementOf<kSkinTypeImage> {
public:
    CSkinImageElement() { m_flags |= 0x40; }
    void Transfer(CRZArchive& ar) override;
    std::u16string m_sharedImage;
    std::u16string m_secondName;
    uint32_t m_leftBorder { 0 };
    uint32_t m_rightBorder { 0 };
    uint32_t m_topBorder { 0 };
    uint32_t m_bottomBorder { 0 };
    uint32_t m_centerColor { 0 };
};

class CSkinPageElement : public CSkinElementOf<kSkinTypePage> {
public:
    CSkinPageElement() { m_flags |= 0x40; }
    void Transfer(CRZArchive& ar) override;
    uint32_t m_firstPage { 0 };
};

class CSkinAniImageElement : public CSkinElementOf<kSkinTypeAniImage> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_sharedImage;
    std::u16string m_secondName;
    uint32_t m_backgroundColor { 0 };
    uint32_t m_autoplay { 0 };
    uint32_t m_keepSize { 0 };
    // One duration (ms) per frame; the frame count is its size.
    std::vector<uint32_t> m_frameDurations;
    uint32_t FrameCount() const { return static_cast<uint32_t>(m_frameDurations.size()); }
};

class CSkinButtonElement : public CSkinElementOf<kSkinTypeButton, CSkinAniImageElement> {
public:
    CSkinButtonElement() { m_frameDurations.assign(4, 0); }
    void Transfer(CRZArchive& ar) override;
    int32_t m_normalFirst { 0 };
    int32_t m_normalLast { 0 };
    int32_t m_hoverFirst { 1 };
    int32_t m_hoverLast { 1 };
    int32_t m_pressedFirst { 2 };
    int32_t m_pressedLast { 2 };
    int32_t m_disabledFirst { -1 };
    int32_t m_disabledLast { -1 };
    int32_t m_toggledFirst { 3 };
    int32_t m_toggledLast { 3 };
    uint32_t m_startDisabled { 0 };
    uint32_t m_loop { 0 };
};

class CSkinCheckElement : public CSkinElementOf<kSkinTypeCheck> {
public:
    CSkinCheckElement() { m_flags |= 0x4; }
    void Transfer(CRZArchive& ar) override;
    uint32_t m_initialState { 0 };
    uint32_t m_disabled { 0 };
    std::u16string m_thirdValue;
    std::u16string m_sharedImage;
};

// Elements whose only addition is a reserved u32, written as 0 and dropped when read.
template <uint32_t Type, class Base = CSkinElement> class CSkinReservedElement : public CSkinElementOf<Type, Base> {
public:
    void Transfer(CRZArchive& ar) override
    {
        this->TransferBase(ar);
        ar.ZeroU32();
    }
};

using CSkinRadioGroupElement = CSkinReservedElement<kSkinTypeRadioGroup>;

class CSkinRadioElement : public CSkinElementOf<kSkinTypeRadio> {
public:
    CSkinRadioElement() { m_flags |= 0x4; }
    void Transfer(CRZArchive& ar) override;
    uint32_t m_initialState { 0 };
    uint32_t m_disabled { 0 };
    std::u16string m_sharedImage;
    uint32_t m_key { 0 };
};

class CSkinTextElement : public CSkinElementOf<kSkinTypeText> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_text;
    std::u16string m_fontFace { u"굴림" };
    uint32_t m_fontSize { 9 };
    uint32_t m_fontStyle { 0 };
    uint32_t m_textColor { 0xFF000000 };
    uint32_t m_formatFlags { 0 };
    uint32_t m_alignment { 0 };
    uint32_t m_lineAlignment { 0 };
    uint32_t m_trimming { 0 };
    uint32_t m_insetX { 0 };
    uint32_t m_insetY { 0 };
    uint32_t m_backgroundColor { 0 };
};

class CSkinEditElement : public CSkinElementOf<kSkinTypeEdit> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_text;
    uint32_t m_maxLength { 0 };
    uint32_t m_visibleChars { 0 };
    std::u16string m_fontFace { u"굴림" };
    uint32_t m_fontSize { 10 };
    uint32_t m_fontStyle { 0 };
    uint32_t m_textColor { 0xFF000000 };
    uint32_t m_formatFlags { 0x1000 };
    uint32_t m_alignment { 0 };
    uint32_t m_lineAlignment { 0 };
    uint32_t m_borderWidth { 0 };
    uint32_t m_borderColor { 0xFF000000 };
    uint32_t m_password { 0 };
    uint32_t m_latinInput { 0 };
    uint32_t m_digitsOnly { 0 };
    uint32_t m_insetX { 2 };
    uint32_t m_insetY { 2 };
    uint32_t m_backgroundColor { 0 };
};

class CSkinMultiEditElement : public CSkinElementOf<kSkinTypeMultiEdit> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_text;
    uint32_t m_maxLength { 0 };
    std::u16string m_fontFace { u"굴림" };
    uint32_t m_fontSize { 10 };
    uint32_t m_fontStyle { 0 };
    uint32_t m_textColor { 0xFF000000 };
    uint32_t m_formatFlags { 0 };
    uint32_t m_alignment { 0 };
    uint32_t m_lineAlignment { 0 };
    uint32_t m_borderWidth { 0 };
    uint32_t m_borderColor { 0xFF000000 };
    uint32_t m_password { 0 };
    uint32_t m_insetX { 2 };
    uint32_t m_insetY { 2 };
    uint32_t m_backgroundColor { 0 };
};

using CSkinLinkElement = CSkinReservedElement<kSkinTypeLink, CSkinTextElement>;

class CSkinPopupMenuElement : public CSkinElementOf<kSkinTypePopupMenu, CSkinImageElement> {
public:
    CSkinPopupMenuElement() { m_flags &= ~0x40u; }
    void Transfer(CRZArchive& ar) override;
    uint32_t m_topMargin { 0 };
    uint32_t m_bottomMargin { 0 };
    uint32_t m_leftMargin { 0 };
    uint32_t m_rightMargin { 0 };
};

class CSkinMyStatusElement : public CSkinElementOf<kSkinTypeMyStatus> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_text;
};

class CSkinGripElement : public CSkinElementOf<kSkinTypeGrip> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_gripKind { 5 };
};

class CSkinScrollElement : public CSkinElementOf<kSkinTypeScroll> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_trackImage;
    std::u16string m_thumbImage;
    std::u16string m_thirdName;
    std::u16string m_fourthName;
    uint32_t m_topMargin { 10 };
    uint32_t m_bottomMargin { 10 };
    std::u16string m_barLeftAnchor;
    std::u16string m_barRightAnchor;
    std::u16string m_barTopAnchor;
    std::u16string m_barBottomAnchor;
};

// Plain elements that add nothing.
template <uint32_t Type> class CSkinBareElement : public CSkinElementOf<Type> {
public:
    void Transfer(CRZArchive& ar) override { this->TransferBase(ar); }
};

using CSkinStackElement = CSkinBareElement<kSkinTypeStack>;

class CSkinGroupElement : public CSkinElementOf<kSkinTypeGroup> {
public:
    CSkinGroupElement() { m_flags |= 0x4; }
    void Transfer(CRZArchive& ar) override;
    std::u16string m_firstName;
    std::u16string m_checkImage;
    std::u16string m_arrowImage;
    std::u16string m_headerText;
    uint32_t m_expanded { 0 };
};

class CSkinGroupItemElement : public CSkinElementOf<kSkinTypeGroupItem> {
public:
    void Transfer(CRZArchive& ar) override;
    std::u16string m_firstName;
    std::u16string m_checkImage;
    std::u16string m_rankImage;
    std::u16string m_nameText;
};

class CSkinListElement : public CSkinElementOf<kSkinTypeList> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_borderColor { 0x00FFFFFF };
    uint32_t m_borderWidth { 2 };
};

class CSkinListHeaderElement : public CSkinElementOf<kSkinTypeListHeader> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_backgroundColor { 0xFFEBEBEB };
    uint32_t m_bottomLineColor { 0xFFC9C9C9 };
    uint32_t m_dividerColor1 { 0xFFB1B1B1 };
    uint32_t m_dividerColor2 { 0xFFFFFFFF };
    uint32_t m_dividerTop { 3 };
    uint32_t m_dividerLength { 12 };
};

class CSkinScrollExElement : public CSkinElementOf<kSkinTypeScrollEx, CSkinScrollElement> {
public:
    CSkinScrollExElement()
    {
        m_topMargin = 0;
        m_bottomMargin = 0;
    }
    void Transfer(CRZArchive& ar) override { TransferBase(ar); }
};

using CSkinListContentElement = CSkinBareElement<kSkinTypeListContent>;

class CSkinListItemElement : public CSkinElementOf<kSkinTypeListItem> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_backgroundColor { 0 };
    uint32_t m_separatorColor { 0xFFF6F6F6 };
};

class CSkinProgressElement : public CSkinElementOf<kSkinTypeProgress> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_backgroundColor { 0xFFFAFAFA };
    uint32_t m_borderColor { 0xFFE8E8E8 };
    uint32_t m_textColor { 0xFFAAAAAA };
    std::u16string m_fourthValue;
    std::u16string m_fontFace { u"돋움" };
    uint32_t m_fontSize { 11 };
    uint32_t m_fontStyle { 0 };
    std::u16string m_barImage;
};

using CSkinChatWebBrowserElement = CSkinReservedElement<kSkinTypeChatWebBrowser>;
using CSkinNoteWebBrowserElement = CSkinReservedElement<kSkinTypeNoteWebBrowser>;
using CSkinChatEditElement = CSkinReservedElement<kSkinTypeChatEdit>;
using CSkinControlBarElement = CSkinReservedElement<kSkinTypeControlBar>;

class CSkinMemberPanelElement : public CSkinElementOf<kSkinTypeMemberPanel> {
public:
    void Transfer(CRZArchive& ar) override;
    uint32_t m_backgroundColor { 0xFFE0F1FB };
};

using CSkinInfoPanelElement = CSkinReservedElement<kSkinTypeInfoPanel, CSkinTextElement>;
using CSkinSpriteIconElement = CSkinBareElement<kSkinTypeSpriteIcon>;
using CSkinGameSelectElement = CSkinBareElement<kSkinTypeGameSelect>;
using CSkinNoteEditElement = CSkinReservedElement<kSkinTypeNoteEdit>;
