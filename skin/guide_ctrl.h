#pragma once

#include "skin/anchor.h"
#include "skin/ctrl.h"

#include <string>

// An invisible control that carries one extra anchor for its siblings to refer to.
class CSkinGuideCtrl : public CSkinCtrl {
public:
    CSkinGuideCtrl();

    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void Draw(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) override { }

    CSkinAnchor& GuideAnchor() { return m_guideAnchor; }
    const std::u16string& GetExpression() const { return m_expression; }

private:
    std::u16string m_expression;
    CSkinAnchor m_guideAnchor;
};
