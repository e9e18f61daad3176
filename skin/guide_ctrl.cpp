#include "skin/guide_ctrl.h"

#include "skin/elements/element_types.h"

CSkinGuideCtrl::CSkinGuideCtrl()
{
    m_typeId = kSkinTypeGuide;
}

int CSkinGuideCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypeGuide)
        return 0;
    CSkinCtrl::LoadProperties(element);
    // The type id says guide, but only the guide class carries the expression.
    if (auto* guide = dynamic_cast<CSkinGuideElement*>(element))
        m_expression = guide->m_guideAnchor;
    SetFlag(kSkinVisible, SkinFlagState::Clear);
    return 1;
}

void CSkinGuideCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    // Parsed after the children exist, so the guide may refer to them; no default
    // reference is appended.
    if (!m_expression.empty())
        ParseAnchorExpression(m_guideAnchor, m_expression, this);
}
