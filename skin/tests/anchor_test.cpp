#include "skin/anchor.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/guide_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A parent spanning (10, 10)-(109, 209) and the controls built under it.
struct Layout {
    Layout() { parent.CreateAt(10, 10, 100, 200); }
    ~Layout() { parent.Destroy(); }

    // Builds a plain control from an element with the given anchor expressions.
    CSkinCtrl* Build(const char16_t* name, std::u16string left, std::u16string right, std::u16string top = u"",
        std::u16string bottom = u"", int32_t width = -1, int32_t height = -1)
    {
        auto element = CreateSkinElement(kSkinTypeCtrl);
        element->m_name = name;
        element->m_leftAnchor = std::move(left);
        element->m_rightAnchor = std::move(right);
        element->m_topAnchor = std::move(top);
        element->m_bottomAnchor = std::move(bottom);
        element->m_width = width;
        element->m_height = height;
        return CSkinCtrl::Attach(element->CreateControl(), parent, element.get());
    }

    CSkinCtrl parent;
};

TEST(SkinAnchor, EvaluationOfEachKind)
{
    CSkinAnchor three(3);
    CSkinAnchor six(6);
    EXPECT_EQ(CSkinAnchor(5, &three).GetValue(), 8);
    EXPECT_EQ(CSkinAnchor(33, &three, &six).GetValue(), 3); // 399 / 100 truncated
    EXPECT_EQ(CSkinAnchor(0, &three, &six).GetValue(), 3);
    EXPECT_EQ(CSkinAnchor(100, &three, &six).GetValue(), 6);
    CSkinAnchor minus(-7);
    CSkinAnchor zero(0);
    EXPECT_EQ(CSkinAnchor(50, &zero, &minus).GetValue(), -3); // toward zero
    EXPECT_EQ(CSkinAnchor().GetValue(), 0);

    // Nothing is cached: a relative anchor follows its reference.
    CSkinAnchor follower(2, &three);
    three.SetAbsolute(40);
    EXPECT_EQ(follower.GetValue(), 42);

    // Circles (no template ties one) are cut where they close, and a web of shared
    // references stops after a bounded number of steps instead of taking forever.
    CSkinAnchor loop;
    loop.SetRelative(1, &loop);
    EXPECT_EQ(loop.GetValue(), 1);
    EXPECT_EQ(loop.GetValue(), 1);
    std::vector<CSkinAnchor> web(200);
    web[0].SetAbsolute(10);
    for (size_t i = 1; i < web.size(); ++i)
        web[i].SetProportional(50, &web[i - 1], &web[i - 1]);
    web.back().GetValue();
    EXPECT_EQ(web[10].GetValue(), 10); // 2047 steps
}

TEST(SkinAnchor, DefaultsFollowTheParentOrTheGivenSize)
{
    Layout l;
    CSkinCtrl* sized = l.Build(u"sized", u"", u"", u"", u"", 50, -1);
    EXPECT_EQ(sized->GetRect(), (CSkinRect { 10, 10, 50, 200 }));
    CSkinCtrl* tall = l.Build(u"tall", u"", u"", u"", u"", -1, 30);
    EXPECT_EQ(tall->GetRect(), (CSkinRect { 10, 10, 100, 30 }));

    // Edges follow the parent when it moves.
    l.parent.Move(0, 0, 300, 300, SkinRepaint::Later);
    EXPECT_EQ(sized->GetRect(), (CSkinRect { 0, 0, 50, 300 }));

    // Without a parent the size still holds: right = left + width - 1.
    CSkinCtrl loose;
    CSkinElement element;
    element.m_typeId = 1;
    element.m_width = 20;
    element.m_height = 10;
    loose.CreateFromElement(&element);
    EXPECT_EQ(loose.GetRect(), (CSkinRect { 0, 0, 20, 10 }));
}

TEST(SkinAnchor, ExpressionsGetTheParentsSameEdgeAsDefaultReference)
{
    Layout l;
    struct Case {
        const char16_t* right;
        int32_t expected;
    } cases[] = {
        { u"relative:-5", 104 },
        { u"absolute:12px", 12 },
        { u"ABSOLUTE: 12", 12 },
        { u"proportional:50:parent.left_anchor", 59 }, // (10 + 109) / 2
        { u"proportional:50:parent.left_anchor:parent.right_anchor", 59 },
        { u"Relative:-3:PARENT.LEFT_ANCHOR", 7 },
        { u"relative:x:parent.left_anchor", 10 }, // no digits: offset 0
        { u"relative:+7:this.left_anchor", 17 },
        // Refused: the anchor stays cleared (0).
        { u"relative::parent.left_anchor", 0 },
        { u"absolute:", 0 },
        { u"sideways:5", 0 },
        { u"relative:0:parent..left_anchor", 0 },
        { u"relative:0:parent.missing.left_anchor", 0 },
        { u"relative:0:parent.parent.parent.left_anchor", 0 },
        { u"proportional:50:parent:parent.right_anchor", 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSkinCtrl* control = l.Build(u"c", u"", cases[i].right);
        EXPECT_EQ(control->RightAnchor().GetValue(), cases[i].expected) << "case " << i;
    }
}

TEST(SkinAnchor, PathsResolveFromTheControl)
{
    Layout l;
    CSkinCtrl* ok = l.Build(u"btn_ok", u"absolute:30", u"absolute:39");
    CSkinCtrl* self = l.Build(u"self", u"absolute:1", u"absolute:2", u"absolute:3", u"absolute:4");

    struct Case {
        const char16_t* path;
        CSkinAnchor* expected;
    } cases[] = {
        { u"parent.left_anchor", &l.parent.LeftAnchor() },
        { u"this.top_anchor", &self->TopAnchor() },
        { u"parent.BTN_OK.right_anchor", &ok->RightAnchor() },
        { u"parent.btn_ok.right_anchor.", &ok->RightAnchor() },
        { u"bottom_anchor", &self->BottomAnchor() },
        { u"parent", nullptr }, // selects no anchor
        { u"parent.parent.left_anchor", nullptr },
        { u"parent.btn_ok..right_anchor", nullptr }, // stops at the empty word: no anchor yet
        { u".left_anchor", nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAnchorPath(c.path, self), c.expected);
    EXPECT_EQ(ResolveAnchorPath(u"this.left_anchor", nullptr), nullptr);
}

TEST(SkinAnchor, AttachResolvesOnlyWhatExistsAlready)
{
    Layout l;
    // A later sibling is not there yet when this one is attached.
    CSkinCtrl* early = l.Build(u"early", u"relative:0:parent.btn_later.left_anchor", u"");
    l.Build(u"btn_later", u"absolute:70", u"absolute:80");
    EXPECT_EQ(early->LeftAnchor().GetKind(), CSkinAnchor::kNone);
    // The left edge is set before the right one: a left tied to the own right sees 0.
    CSkinCtrl* crossed = l.Build(u"crossed", u"relative:5:this.right_anchor", u"absolute:50");
    EXPECT_EQ(crossed->LeftAnchor().GetValue(), 55); // the reference is live afterwards
    EXPECT_EQ(crossed->LeftAnchor().GetFirst(), &crossed->RightAnchor());
}

TEST(SkinAnchor, GuideCarriesAnAnchorForItsSiblings)
{
    CSkinElement pane;
    pane.m_typeId = 1;
    auto* guide = static_cast<CSkinGuideElement*>(pane.AddChild(CreateSkinElement(kSkinTypeGuide)));
    guide->m_name = u"anc_mid";
    guide->m_flags = 1;
    guide->m_guideAnchor = u"proportional:50:parent.left_anchor:parent.right_anchor";
    CSkinElement* right = pane.AddChild(CreateSkinElement(kSkinTypeCtrl));
    right->m_name = u"right_half";
    right->m_leftAnchor = u"relative:0:parent.anc_mid";
    // A guide whose expression reaches its own child (built before the expression).
    auto* nested = static_cast<CSkinGuideElement*>(pane.AddChild(CreateSkinElement(kSkinTypeGuide)));
    nested->m_name = u"anc_nested";
    nested->m_guideAnchor = u"relative:1:this.inner.left_anchor";
    CSkinElement* inner = nested->AddChild(CreateSkinElement(kSkinTypeCtrl));
    inner->m_name = u"inner";
    inner->m_leftAnchor = u"absolute:33";

    CSkinCtrl root;
    root.CreateAt(0, 0, 101, 50);
    CSkinCtrl* built = CSkinCtrl::Attach(pane.CreateControl(), root, &pane);
    ASSERT_TRUE(built);
    auto* mid = built->FindChild<CSkinGuideCtrl>(u"anc_mid");
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->GetFlags() & kSkinVisible, 0u);
    EXPECT_EQ(mid->GuideAnchor().GetValue(), 50);
    EXPECT_EQ(built->FindChild(u"right_half")->GetRect().x, 50);
    auto* nestedCtrl = built->FindChild<CSkinGuideCtrl>(u"anc_nested");
    ASSERT_TRUE(nestedCtrl);
    EXPECT_EQ(nestedCtrl->GuideAnchor().GetValue(), 34);

    // A guide's expression gets no default reference: an incomplete one fails.
    CSkinGuideElement bare;
    bare.m_guideAnchor = u"relative:5";
    CSkinCtrl* lone = CSkinCtrl::Attach(bare.CreateControl(), root, &bare);
    EXPECT_EQ(static_cast<CSkinGuideCtrl*>(lone)->GuideAnchor().GetKind(), CSkinAnchor::kNone);
    root.Destroy();
}

} // namespace
