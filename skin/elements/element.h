#pragma once

#include "stream/serializable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSkinCtrl;

// The control type a template element describes; also the element's class.
enum SkinElementType : uint32_t {
    kSkinTypeCtrl = 1,
    kSkinTypeGuide = 2,
    kSkinTypePane = 3,
    kSkinTypeRect = 4,
    kSkinTypeImage = 5,
    kSkinTypePage = 6,
    kSkinTypeAniImage = 7,
    kSkinTypeButton = 8,
    kSkinTypeCheck = 9,
    kSkinTypeRadioGroup = 10,
    kSkinTypeRadio = 11,
    kSkinTypeText = 12,
    kSkinTypeEdit = 13,
    kSkinTypeMultiEdit = 14,
    kSkinTypeLink = 15,
    kSkinTypePopupMenu = 16,
    kSkinTypeMenuItem = 17, // built by the popup menu itself, never from a template
    kSkinTypeMyStatus = 18,
    kSkinTypeGrip = 19,
    kSkinTypeScroll = 20,
    kSkinTypeStack = 21,
    kSkinTypeGroup = 22,
    kSkinTypeGroupItem = 23,
    kSkinTypeList = 24,
    kSkinTypeListHeader = 25,
    kSkinTypeScrollEx = 26,
    kSkinTypeListContent = 27,
    kSkinTypeListItem = 28,
    kSkinTypeProgress = 29,
    kSkinTypeChatWebBrowser = 30,
    kSkinTypeNoteWebBrowser = 31,
    kSkinTypeChatEdit = 32,
    kSkinTypeControlBar = 33,
    kSkinTypeMemberPanel = 34,
    kSkinTypeInfoPanel = 35,
    kSkinTypeSpriteIcon = 36,
    kSkinTypeGameSelect = 37,
    kSkinTypeNoteEdit = 38,
};
constexpr uint32_t kSkinLastType = 38;

constexpr uint16_t kSkinElementTag = 0x5249; // "RI"
// Strings of a template are read through a buffer of this many units (one for the
// terminator), so longer ones are cut.
constexpr uint32_t kSkinTextCapacity = 1024;
// Templates nest a dozen levels deep; a file that nests deeper than this is not ours,
// and its deeper children are not read (the reading recurses once per level).
constexpr int kSkinMaxDepth = 100;

// One node of a template tree: the description of one control and of the controls
// nested in it. Serialised as an object block of tag "RI"; each subclass (one per
// control type, element_types.h) adds its fields after the base part and raises the
// version by one, so the version in a header is the depth of the element's class.
//
// An element owns its children. Controls read their settings from it while they are
// built and keep no pointer to it afterwards.
class CSkinElement : public CRZSerializable {
public:
    CSkinElement();
    ~CSkinElement() override;
    CSkinElement(const CSkinElement&) = delete;
    CSkinElement& operator=(const CSkinElement&) = delete;

    // Deletes the children and resets the base part (flags become 0). Reading into an
    // element starts with it, so a read replaces the whole subtree.
    void Clear();

    // The element below this one (not itself) whose name equals `name` exactly: the
    // direct children first, then child by child a search of that child's subtree.
    CSkinElement* FindByName(std::u16string_view name) const;

    // A new control of this element's class (through the control registry), loaded
    // from the element and not yet in any tree: CSkinCtrl::Attach hands it to a
    // parent. Null when no control is registered for the class, on allocation
    // failure, or when the control refuses the element.
    std::unique_ptr<CSkinCtrl> CreateControl();

    // The control type of the element's class (its constructor's type); `m_typeId` is
    // what the file says and may differ.
    virtual uint32_t ClassType() const { return kSkinTypeCtrl; }

    void Transfer(CRZArchive& ar) override;

    // Tree access.
    CSkinElement* GetParent() const { return m_parent; }
    const std::vector<std::unique_ptr<CSkinElement>>& Children() const { return m_children; }
    // Takes ownership; sets the child's parent. For building trees in code.
    CSkinElement* AddChild(std::unique_ptr<CSkinElement> child);

    // The base part, in stream order.
    uint32_t m_typeId { 0 };
    std::u16string m_name;
    std::u16string m_imageFile;
    std::u16string m_leftAnchor;
    std::u16string m_rightAnchor;
    std::u16string m_topAnchor;
    std::u16string m_bottomAnchor;
    std::u16string m_tooltip;
    int32_t m_width { -1 };
    int32_t m_height { -1 };
    uint32_t m_flags { 2 };
    int32_t m_zOrder { 2147483647 };

private:
    CSkinElement* m_parent { nullptr };
    std::vector<std::unique_ptr<CSkinElement>> m_children;
};

// The element class of a type id, with that class's defaults; type 1 gives a plain
// element of type 1. Null for 0, 17 and anything above 38.
std::unique_ptr<CSkinElement> CreateSkinElement(uint32_t typeId);
// The bytes one element of that type id takes in a tree (the object, its allocation
// and its place in the parent's list), texts aside; 0 for a type without a class.
size_t SkinElementFootprint(uint32_t typeId);

// A bound on what reading skin data may make us hold, shared by the steps of one load.
// While it lives it is also the bound of every template read on its thread: each
// element, its texts and its lists count as they are read, and a tree stops growing at
// the first element that no longer fits (the budget is then spent).
class CSkinReadBudget {
public:
    explicit CSkinReadBudget(uint64_t limit);
    ~CSkinReadBudget();
    CSkinReadBudget(const CSkinReadBudget&) = delete;
    CSkinReadBudget& operator=(const CSkinReadBudget&) = delete;

    // Counts `bytes`: false, and spent from then on, when they do not fit.
    [[nodiscard]] bool Charge(uint64_t bytes);
    bool IsSpent() const { return m_spent; }

    // Charges the heap block of a text (nothing for one kept inside the string).
    [[nodiscard]] bool ChargeText(const std::u16string& text);

private:
    uint64_t m_limit;
    uint64_t m_used { 0 };
    bool m_spent { false };
    CSkinReadBudget* m_outer;
};
// Counts `bytes` against the budget of this thread's reading, when there is one; false
// when they do not fit.
[[nodiscard]] bool ChargeSkinRead(uint64_t bytes);

// One template string, cut to `capacity` - 1 units and at an embedded terminator (the
// reader's buffer is a terminated one). A string whose units are not in the body keeps
// the field's value.
void TransferSkinText(CRZArchive& ar, std::u16string& text, uint32_t capacity = kSkinTextCapacity);

// Controls of the higher layers (the main window, conversations, portal) cannot be
// linked from here: each layer registers, at start-up, the constructor of the control
// that an element class builds. Types 1 to 3 are registered by the skin engine itself.
using SkinControlFactory = std::unique_ptr<CSkinCtrl> (*)();
// Returns the factory it replaces. Types outside 1 to 38 are ignored.
SkinControlFactory RegisterSkinControl(uint32_t classType, SkinControlFactory factory);
SkinControlFactory FindSkinControl(uint32_t classType);
