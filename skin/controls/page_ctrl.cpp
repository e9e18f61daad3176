#include "skin/controls/page_ctrl.h"

#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "skin/controls/image_ctrl.h"
#include "skin/elements/element_types.h"

#include <utility>

CSkinPageCtrl::CSkinPageCtrl()
{
    m_typeId = kSkinTypePage;
    m_flags |= kSkinMouseTransparent;
}

CSkinPageCtrl::~CSkinPageCtrl() = default;

int CSkinPageCtrl::LoadProperties(CSkinElement* element)
{
    if (!element || element->m_typeId != kSkinTypePage)
        return 0;
    return CSkinCtrl::LoadProperties(element);
}

CSkinCtrl* CSkinPageCtrl::PageAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_children.size() ? m_children[index].get() : nullptr;
}

void CSkinPageCtrl::OnAttach(CSkinElement* element)
{
    CSkinCtrl::OnAttach(element);
    for (const auto& page : m_children)
        page->SetFlag(kSkinVisible, SkinFlagState::Clear);
    auto* pages = dynamic_cast<CSkinPageElement*>(element);
    if (!pages || m_transitioning)
        return;
    // The first page as the template says; the template's index is an outside
    // number and is used only when it names a page.
    const int64_t first = pages->m_firstPage;
    if (m_current && m_currentIndex == first)
        return;
    if (m_current)
        m_current->SetFlag(kSkinVisible, SkinFlagState::Clear);
    m_current = first < int64_t(m_children.size()) ? m_children[static_cast<size_t>(first)].get() : nullptr;
    if (m_current) {
        m_currentIndex = static_cast<int32_t>(first);
        m_current->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
}

int CSkinPageCtrl::SelectPage(int32_t index, SkinRepaint repaint, Switch change)
{
    CSkinCtrl* page = PageAt(index);
    if (m_transitioning || !page || (m_current && m_currentIndex == index))
        return 0;
    if (m_current)
        m_current->SetFlag(kSkinVisible, SkinFlagState::Clear);
    if (change == Switch::AtOnce) {
        m_current = page;
        m_currentIndex = index;
        page->SetFlag(kSkinVisible, SkinFlagState::Set);
        if (repaint == SkinRepaint::Now)
            Invalidate();
        return 1;
    }
    m_oldPage = m_current.Get();
    m_newPage = page;
    m_fade = 0;
    m_currentIndex = index;
    m_transitioning = 1;
    m_timerId = SetTimer(kFadeTimerValue, kFadeIntervalMs, SkinTimerKind::Repeating);
    // Outside a window no timer runs: the new page shows at once.
    if (!m_timerId)
        EndFade();
    return 1;
}

void CSkinPageCtrl::EndFade()
{
    m_fade = 0;
    m_transitioning = 0;
    m_current = m_newPage.Get();
    if (m_current)
        m_current->SetFlag(kSkinVisible, SkinFlagState::Set);
    m_oldPage = nullptr;
    m_newPage = nullptr;
    if (m_timerId)
        KillTimer(std::exchange(m_timerId, 0));
    Notify(kSkinNotifyPageDone, 0);
}

void CSkinPageCtrl::OnTimer(uint32_t timerId, uint32_t)
{
    if (!m_transitioning || timerId != m_timerId)
        return;
    m_fade += kFadeStep;
    if (m_fade >= 100)
        EndFade();
    Invalidate();
}

void CSkinPageCtrl::SetGrey(SkinTint tint)
{
    for (const auto& page : m_children)
        if (page->GetType() == kSkinTypeImage)
            if (auto* image = dynamic_cast<CSkinImageCtrl*>(page.get()))
                image->SetGrey(tint);
    m_tint = tint;
}

void CSkinPageCtrl::GetPageTooltip(std::u16string& out, int32_t index) const
{
    const CSkinCtrl* page = PageAt(index);
    out = page ? page->GetTooltipText() : std::u16string();
}

void CSkinPageCtrl::Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect& clip)
{
    if (!m_transitioning)
        return;
    const CSkinRect r = GetRect();
    const CSkinRect k = IntersectSkinRect(r, clip);
    if (k.IsEmpty())
        return;
    os::ColorMatrix matrix = m_tint == SkinTint::Grey ? os::ColorMatrix::Grey() : os::ColorMatrix::Identity();
    const auto draw = [&](CSkinCtrl* page, uint32_t percent) {
        auto* image = dynamic_cast<CSkinImageCtrl*>(page);
        if (!image || !image->GetImage())
            return;
        matrix.m[3][3] = static_cast<float>(percent) / 100.0f;
        os::ImageAttributes attributes;
        attributes.SetColorMatrix(matrix);
        graphics.DrawImage(image->GetImage()->Current(), os::RectF(k.x, k.y, k.width, k.height),
            os::RectF(k.x - r.x, k.y - r.y, k.width, k.height), &attributes);
    };
    draw(m_oldPage, 100 - m_fade);
    draw(m_newPage, m_fade);
}
