#include "skin/elements/element.h"

#include "skin/controls/button_ctrl.h"
#include "skin/controls/control_bar.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/controls/grip_ctrl.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/controls/member_panel.h"
#include "skin/controls/multi_edit_ctrl.h"
#include "skin/controls/page_ctrl.h"
#include "skin/controls/scroll_ctrl.h"
#include "skin/controls/shape_ctrl.h"
#include "skin/controls/sprite_icon.h"
#include "skin/controls/stack_ctrl.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/guide_ctrl.h"
#include "skin/pane.h"
#include "skin/popup_menu.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

template <class Control> std::unique_ptr<CSkinCtrl> NewControl()
{
    return std::make_unique<Control>();
}

std::unique_ptr<CSkinCtrl> NewPlainCtrl()
{
    return std::make_unique<CSkinCtrl>();
}

std::unique_ptr<CSkinCtrl> NewGuideCtrl()
{
    return std::make_unique<CSkinGuideCtrl>();
}

std::unique_ptr<CSkinCtrl> NewPane()
{
    return std::make_unique<CSkinPane>();
}

// Filled at start-up by each layer and read by every UI thread afterwards.
struct FactoryTable {
    FactoryTable()
    {
        slots[kSkinTypeCtrl].store(&NewPlainCtrl);
        slots[kSkinTypeGuide].store(&NewGuideCtrl);
        slots[kSkinTypePane].store(&NewPane);
        slots[kSkinTypeText].store(&NewControl<CSkinTextCtrl>);
        slots[kSkinTypeLink].store(&NewControl<CSkinLinkCtrl>);
        slots[kSkinTypeRect].store(&NewControl<CSkinRectCtrl>);
        slots[kSkinTypeGrip].store(&NewControl<CSkinGripCtrl>);
        slots[kSkinTypeProgress].store(&NewControl<CSkinProgressCtrl>);
        slots[kSkinTypeImage].store(&NewControl<CSkinImageCtrl>);
        slots[kSkinTypeAniImage].store(&NewControl<CSkinAniImageCtrl>);
        slots[kSkinTypeButton].store(&NewControl<CSkinButtonCtrl>);
        slots[kSkinTypeCheck].store(&NewControl<CSkinCheckCtrl>);
        slots[kSkinTypeRadioGroup].store(&NewControl<CSkinRadioGroupCtrl>);
        slots[kSkinTypeRadio].store(&NewControl<CSkinRadioCtrl>);
        slots[kSkinTypeEdit].store(&NewControl<CSkinEditCtrl>);
        slots[kSkinTypeMultiEdit].store(&NewControl<CSkinMultiEditCtrl>);
        slots[kSkinTypePage].store(&NewControl<CSkinPageCtrl>);
        slots[kSkinTypeScroll].store(&NewControl<CSkinScrollCtrl>);
        slots[kSkinTypeScrollEx].store(&NewControl<CSkinScrollExCtrl>);
        slots[kSkinTypeStack].store(&NewControl<CSkinStackCtrl>);
        slots[kSkinTypeGroup].store(&NewControl<CSkinGroupCtrl>);
        slots[kSkinTypeGroupItem].store(&NewControl<CSkinGroupItemCtrl>);
        slots[kSkinTypeList].store(&NewControl<CSkinListCtrl>);
        slots[kSkinTypeListHeader].store(&NewControl<CSkinListHeaderCtrl>);
        slots[kSkinTypeListContent].store(&NewControl<CSkinListContentCtrl>);
        slots[kSkinTypeListItem].store(&NewControl<CSkinListItemCtrl>);
        slots[kSkinTypePopupMenu].store(&NewControl<CSkinPopupMenu>);
        slots[kSkinTypeControlBar].store(&NewControl<CSkinControlBarCtrl>);
        slots[kSkinTypeMemberPanel].store(&NewControl<CSkinMemberPanelCtrl>);
        slots[kSkinTypeSpriteIcon].store(&NewControl<CSkinSpriteIconCtrl>);
    }
    std::array<std::atomic<SkinControlFactory>, kSkinLastType + 1> slots {};
};

std::array<std::atomic<SkinControlFactory>, kSkinLastType + 1>& Factories()
{
    static FactoryTable table;
    return table.slots;
}

// Nesting depth of the children being read on this thread.
thread_local int t_readDepth = 0;
// The budget of the templates read on this thread; none outside a load.
thread_local CSkinReadBudget* t_readBudget = nullptr;

// What a heap block costs beyond the bytes asked for.
constexpr uint64_t kHeapOverhead = 16;

} // namespace

SkinControlFactory RegisterSkinControl(uint32_t classType, SkinControlFactory factory)
{
    if (classType == 0 || classType > kSkinLastType)
        return nullptr;
    return Factories()[classType].exchange(factory);
}

SkinControlFactory FindSkinControl(uint32_t classType)
{
    if (classType == 0 || classType > kSkinLastType)
        return nullptr;
    return Factories()[classType].load();
}

void TransferSkinText(CRZArchive& ar, std::u16string& text, uint32_t capacity)
{
    ar.Text(text);
    if (ar.IsWriting())
        return;
    // A template string is kept as a terminated buffer of `capacity` units holds it:
    // up to its first terminator, and at most capacity - 1 units.
    const size_t end = text.find(u'\0');
    const size_t kept = std::min<size_t>(std::min(end, text.size()), capacity ? capacity - 1 : 0);
    if (kept < text.size()) {
        text.resize(kept);
        text.shrink_to_fit();
    }
    if (t_readBudget)
        (void)t_readBudget->ChargeText(text);
}

bool ChargeSkinRead(uint64_t bytes)
{
    return !t_readBudget || t_readBudget->Charge(bytes);
}

CSkinReadBudget::CSkinReadBudget(uint64_t limit)
    : m_limit(limit)
    , m_outer(t_readBudget)
{
    t_readBudget = this;
}

CSkinReadBudget::~CSkinReadBudget()
{
    t_readBudget = m_outer;
}

bool CSkinReadBudget::Charge(uint64_t bytes)
{
    if (m_spent || bytes > m_limit - m_used) {
        m_spent = true;
        return false;
    }
    m_used += bytes;
    return true;
}

bool CSkinReadBudget::ChargeText(const std::u16string& text)
{
    static const size_t kInline = std::u16string().capacity();
    if (text.capacity() <= kInline)
        return !m_spent;
    return Charge((uint64_t { text.capacity() } + 1) * sizeof(char16_t) + kHeapOverhead);
}

CSkinElement::CSkinElement()
    : CRZSerializable(kSkinElementTag, 1, 1)
{
}

CSkinElement::~CSkinElement()
{
    Clear();
}

void CSkinElement::Clear()
{
    m_children.clear();
    m_name.clear();
    m_imageFile.clear();
    m_leftAnchor.clear();
    m_rightAnchor.clear();
    m_topAnchor.clear();
    m_bottomAnchor.clear();
    m_width = -1;
    m_height = -1;
    m_flags = 0;
    m_zOrder = 2147483647;
    m_parent = nullptr;
}

CSkinElement* CSkinElement::AddChild(std::unique_ptr<CSkinElement> child)
{
    if (!child)
        return nullptr;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void CSkinElement::Transfer(CRZArchive& ar)
{
    if (ar.IsReading())
        Clear();
    ar.U32(m_typeId);
    TransferSkinText(ar, m_name);
    TransferSkinText(ar, m_imageFile);
    TransferSkinText(ar, m_leftAnchor);
    TransferSkinText(ar, m_rightAnchor);
    TransferSkinText(ar, m_topAnchor);
    TransferSkinText(ar, m_bottomAnchor);
    TransferSkinText(ar, m_tooltip);
    ar.U32(m_width);
    ar.U32(m_height);
    ar.U32(m_flags);
    ar.U32(m_zOrder);

    if (ar.IsWriting()) {
        CRZStreamWriter& writer = *ar.Writer();
        writer.WriteU32(static_cast<uint32_t>(m_children.size()));
        for (const auto& child : m_children) {
            writer.WriteU32(child->m_typeId);
            child->Serialize(ar.Stream());
        }
        return;
    }

    CRZObjectReader& reader = *ar.Reader();
    const int32_t count = static_cast<int32_t>(reader.ReadU32());
    if (t_readDepth >= kSkinMaxDepth)
        return;
    ++t_readDepth;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t childType = reader.ReadU32();
        // A child must lie whole inside this body, and within what the load may hold;
        // anything else ends the list.
        if (!reader.NextBlockFits() || !ChargeSkinRead(SkinElementFootprint(childType)))
            break;
        std::unique_ptr<CSkinElement> child = CreateSkinElement(childType);
        if (!child) {
            // A type without a template class: step over its object and go on.
            CRZObjectReader skip(&ar.Stream(), kSkinElementTag);
            if (!skip.IsValid())
                break;
            continue;
        }
        if (!child->Deserialize(ar.Stream()))
            break; // not an element: the rest of the body is not ours to read
        child->m_parent = this;
        m_children.push_back(std::move(child));
    }
    --t_readDepth;
}

CSkinElement* CSkinElement::FindByName(std::u16string_view name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child.get();
    for (const auto& child : m_children)
        if (CSkinElement* found = child->FindByName(name))
            return found;
    return nullptr;
}

std::unique_ptr<CSkinCtrl> CSkinElement::CreateControl()
{
    const SkinControlFactory factory = FindSkinControl(ClassType());
    std::unique_ptr<CSkinCtrl> control = factory ? factory() : nullptr;
    if (!control || !control->LoadProperties(this))
        return nullptr;
    return control;
}
