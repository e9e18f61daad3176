#pragma once

#include "skin/anchor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Bitmap;
class Graphics;
class Region;
} // namespace os

class CSkinElement;
class CSkinHostCtrl;
class CSkinPopupMenu;
// The data format and storage of a drag and drop (defined with drag and drop).
struct SkinDataFormat;
struct SkinDataMedium;

// A rectangle as the skin code passes it, in window client pixels. Width and height
// count pixels inclusively: edges 10 and 19 give x 10 and width 10.
struct CSkinRect {
    int32_t x { 0 };
    int32_t y { 0 };
    int32_t width { 0 };
    int32_t height { 0 };

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const CSkinRect&) const = default;
};

// The overlap of two rectangles; empty (width or height not positive) when none.
CSkinRect IntersectSkinRect(const CSkinRect& a, const CSkinRect& b);

// Control flag bits (template field "flags").
enum SkinCtrlFlags : uint32_t {
    kSkinVisible = 0x1,
    kSkinRepaintWindow = 0x2, // invalidation repaints the window area, not the control alone
    kSkinActivatable = 0x4,
    kSkinTabStop = 0x8,
    kSkinWindowDrag = 0x10,
    kSkinHitOpaque = 0x20,
    kSkinMouseTransparent = 0x40,
    kSkinClipOwnRegion = 0x80,
    kSkinWheel = 0x100,
    kSkinNoChildPaint = 0x200,
    kSkinNoClip = 0x400,
    kSkinNotifyState = 0x800,
    kSkinOverlay = 0x1000,
    kSkinDragSource = 0x2000,
    kSkinInitialFocus = 0x4000,
    kSkinPaintLate = 0x8000,
    kSkinEditable = 0x10000, // single-line edit
};

// Codes of CSkinCtrl::OnNotify; they climb from a control through its ancestors.
enum SkinNotifyCode : uint32_t {
    kSkinNotifyClicked = 1,
    kSkinNotifySizeChanged = 2,
    kSkinNotifyShowDone = 3,
    kSkinNotifyHideDone = 4,
    kSkinNotifyGripBegin = 5,
    kSkinNotifyGripMove = 6,
    kSkinNotifyGripEnd = 7,
    kSkinNotifyNextTab = 8,
    kSkinNotifyEnter = 9,
    kSkinNotifyPageDone = 10,
    kSkinNotifyCommand = 11,
    kSkinNotifyValueChanged = 12,
    kSkinNotifyGotFocus = 13,
    kSkinNotifyKeyDown = 14,
    kSkinNotifyKeyUp = 15,
    kSkinNotifyChar = 16,
};

// The base of every skinned control. A window's content is one tree of controls under
// its host; a control's rectangle is worked out on demand from its four anchors.
//
// A control owns its children, but only Destroy takes them down (deleting each after
// its own Destroy); the owner of a control deletes it after calling Destroy. A tree
// belongs to its window's UI thread.
class CSkinCtrl {
public:
    CSkinCtrl() = default;
    // Children still held (a control deleted without Destroy) are deleted too, so a
    // forgotten Destroy cannot leak a subtree.
    virtual ~CSkinCtrl();
    CSkinCtrl(const CSkinCtrl&) = delete;
    CSkinCtrl& operator=(const CSkinCtrl&) = delete;

    // The virtual operations, in their fixed order. Coordinates are window client
    // coordinates unless named local (relative to the control's top-left corner).
    virtual CSkinCtrl* HitTest(int32_t x, int32_t y, uint32_t required);
    virtual CSkinCtrl* HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y);
    // With no visible child, (0, 0, 0, 0).
    virtual void GetChildrenBounds(CSkinRect& out);
    // 0 for a null element or a type id outside 1 to 38; else name, tooltip, flags and
    // z-order from the element, and 1. Subclasses first check the type id is theirs.
    virtual int LoadProperties(CSkinElement* element);
    virtual void Paint(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip);
    virtual void InvalidateRect(const CSkinRect& local);
    virtual void Invalidate();
    virtual void AddChild(CSkinCtrl* child);
    virtual void RemoveChild(CSkinCtrl* child);
    // Adds this control to `parent` (when given); with an element, sets the anchors
    // from it and builds its child elements' controls under this one.
    virtual void Attach(CSkinCtrl* parent, CSkinElement* element);
    virtual void OnDestroy() { }
    virtual void OnMove(int32_t, int32_t, int32_t, int32_t, int) { }
    virtual void Draw(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) { }
    virtual void DrawOverlay(os::Graphics&, const CSkinRect&, const CSkinRect&, const CSkinRect&) { }
    virtual void GetClipRegion(os::Region&) { }
    virtual void OnTimer(uint32_t, uint32_t) { }
    virtual void OnActiveChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl);
    virtual void OnFocusChanged(CSkinCtrl* oldCtrl, CSkinCtrl* newCtrl);
    virtual void Copy() { }
    virtual void Cut() { }
    virtual void Paste() { }
    virtual void OnMouseEnter() { }
    virtual void OnMouseLeave() { }
    virtual void OnMouseMove(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y);
    virtual void OnMouseLButtonUp(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseLButtonDblClick(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseRButtonDown(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseRButtonUp(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseRButtonDblClick(uint32_t, int32_t, int32_t) { }
    virtual void OnMouseWheel(uint32_t, int32_t, int32_t, int32_t) { }
    virtual int OnSetCursor(int32_t, int32_t) { return 0; }
    virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous);
    virtual void OnKeyUp(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous);
    virtual void OnImeStartComposition() { }
    virtual void OnImeComposition(uintptr_t, intptr_t) { }
    virtual void OnImeEndComposition() { }
    virtual void OnChar(uint32_t character);
    virtual void OnMenuPopup(uint32_t, CSkinPopupMenu*) { }
    virtual void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value);
    virtual int CanAcceptDrop(const SkinDataFormat&) { return 0; }
    virtual int OnDragEnter(const SkinDataFormat&, const SkinDataMedium&, uint32_t&) { return 0; }
    virtual void OnDragOver(const SkinDataFormat&, int32_t, int32_t, uint32_t&) { }
    virtual void OnDragLeave() { }
    virtual int OnDrop(const SkinDataFormat&, const SkinDataMedium&, uint32_t&) { return 0; }
    virtual int GetDragData(SkinDataFormat&, std::vector<uint8_t>&) { return 0; }
    // The control painted on a transparent bitmap of its size; owned by the caller.
    virtual std::unique_ptr<os::Bitmap> CreateDragImage();

    // Building.
    int CreateFromElement(CSkinCtrl* parent, CSkinElement* element);
    // The template of that name from the resource manager; a missing one shows the
    // "RSC Error!" box and gives 0.
    int CreateFromTemplate(CSkinCtrl* parent, std::u16string_view templateName);
    int CreateAt(CSkinCtrl* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    int CreateAtRect(CSkinCtrl* parent, const CSkinRect& rect);
    int CreateWithAnchors(CSkinCtrl* parent, const CSkinAnchor& left, const CSkinAnchor& top, const CSkinAnchor& right,
        const CSkinAnchor& bottom);

    CSkinCtrl* GetParent() const { return m_parent; }
    CSkinHostCtrl* GetHost() const { return m_host; }
    const std::u16string& GetName() const { return m_name; }
    const std::u16string& GetTooltipText() const { return m_tooltip; }
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetType() const { return m_typeId; }
    int32_t GetZOrder() const { return m_zOrder; }
    int IsActive() const { return m_active; }
    int IsFocused() const { return m_focused; }
    const std::vector<CSkinCtrl*>& Children() const { return m_children; }

    CSkinAnchor& LeftAnchor() { return m_left; }
    CSkinAnchor& RightAnchor() { return m_right; }
    CSkinAnchor& TopAnchor() { return m_top; }
    CSkinAnchor& BottomAnchor() { return m_bottom; }

    void GetRect(CSkinRect& out) const;
    CSkinRect GetRect() const;
    // OnMove first, then absolute anchors; with repaint, the parent (or the control
    // itself at a root) is invalidated.
    void Move(int32_t x, int32_t y, int32_t width, int32_t height, int repaint);
    void SetFlag(uint32_t mask, int on);
    void SetZOrder(int32_t z);
    void SetTooltipText(const char16_t* text);
    void SetName(std::u16string name) { m_name = std::move(name); }
    // The first direct child of that name, ignoring case (ASCII).
    CSkinCtrl* FindChild(std::u16string_view name) const;
    void Notify(uint32_t code, uintptr_t value);
    // Takes the control out of its host and parent and destroys and deletes every
    // descendant; the control itself is deleted by its owner.
    void Destroy();
    uint32_t SetTimer(uint32_t userValue, uint32_t intervalMs, int oneShot);
    void KillTimer(uint32_t timerId);
    void SetCapture();
    void ReleaseCapture();
    int IsShown() const;

protected:
    CSkinCtrl* m_parent { nullptr };
    CSkinHostCtrl* m_host { nullptr };
    std::vector<CSkinCtrl*> m_children;
    std::u16string m_name;
    std::u16string m_tooltip;
    int32_t m_typeId { 1 };
    uint32_t m_flags { 2 };
    int32_t m_zOrder { 2147483647 };
    int m_active { 0 };
    int m_focused { 0 };
    CSkinAnchor m_left;
    CSkinAnchor m_right;
    CSkinAnchor m_top;
    CSkinAnchor m_bottom;

    friend class CSkinHostCtrl;
};

// Services of higher layers that building from templates calls on: the resource
// manager's template lookup and the system message box. Set at start-up; until then a
// lookup finds nothing and the box is not shown.
using SkinTemplateFinder = CSkinElement* (*)(std::u16string_view name);
using SkinSystemMessageBox = void (*)(std::u16string_view text, std::u16string_view caption);
void SetSkinTemplateFinder(SkinTemplateFinder finder);
void SetSkinSystemMessageBox(SkinSystemMessageBox box);
// Tells the user that a template is missing: "Loading Control <name> failed!" in the
// system box titled "RSC Error!".
void ReportMissingSkinTemplate(std::u16string_view templateName);
