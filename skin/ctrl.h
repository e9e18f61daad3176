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

// Whether a change is drawn at once (the control, or what it belongs to, is invalidated)
// or left for a repaint that the caller asks for when it has done more.
enum class SkinRepaint { Later, Now };
// Whether SetFlag sets its bits or clears them.
enum class SkinFlagState { Clear, Set };
// A control's timer fires once, or every interval until it is killed.
enum class SkinTimerKind { Repeating, OneShot };
// Whether a change is told to the ancestors (OnNotify) or left quiet for a caller that
// does more first.
enum class SkinNotify { Quiet, Tell };
// A check mark's state.
enum class SkinCheck { Unchecked, Checked };
// Whether the controls a call names are visible or hidden.
enum class SkinVisibility { Hidden, Shown };
// Whether rows added or taken out are stacked again at once (the change told) or left
// for the caller, who lays them out once after many.
enum class SkinRelayout { Later, Now };
// A picture drawn in its own colours, or greyed.
enum class SkinTint { Natural, Grey };
// Whether a row, or a drop-down list's answer, is selected.
enum class SkinSelection { Unselected, Selected };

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
// How a tree is owned:
// - A parent owns its children, as std::unique_ptr in its child list. A control enters
//   a tree only by being handed over: AddChild, Attach and the Create forms that take a
//   std::unique_ptr and a parent. They give back a plain pointer, which only borrows.
//   A root (a host inside its view, the shared resources, a test's tree) is built in
//   place with the Create forms without a parent, and whoever created it owns it.
// - RemoveChild hands a child back to the caller. Destroy takes a control's subtree
//   down (each descendant destroyed, then deleted) and hands the control itself back
//   from its parent, so `child->Destroy();` destroys and deletes a child; a root's
//   creator deletes it (or lets it go out of scope) after Destroy.
// - A control may keep plain pointers to its own descendants (a pane to the buttons it
//   found by name): they go with it. Anything else that remembers a control which may
//   go first (the host's focus, hover, capture and the like, a group's selection)
//   keeps a SkinWeakPtr, which reads null once the control is deleted.
// For example:
//   auto* item = CSkinCtrl::CreateAt(*this, std::make_unique<CItemCtrl>(), 0, y, 100, 20);
//   auto* pane = CSkinCtrl::CreateFromTemplate(host, std::make_unique<CLoginPane>(), u"login_pane");
//   CSkinCtrl::Attach(element->CreateControl(), *this, element);  // what OnAttach does per child
//   item->Destroy();                                               // gone, with its subtree
// A tree belongs to its window's UI thread.
class CSkinCtrl {
public:
    CSkinCtrl() = default;
    // Children still held (a control deleted without Destroy) are deleted too, so a
    // forgotten Destroy cannot leak a subtree; weak pointers to the control clear.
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
    // Takes `child` (null is ignored), placed among the children by z-order, and gives
    // it this control's host; returns it.
    virtual CSkinCtrl* AddChild(std::unique_ptr<CSkinCtrl> child);
    // Hands the child back to the caller; null when it is not a child of this control.
    virtual std::unique_ptr<CSkinCtrl> RemoveChild(CSkinCtrl* child);
    // Completes a control once it has its place (its parent, or none for a root): with
    // an element, sets the anchors from it and builds its child elements' controls
    // under this one. Subclasses extend it; the Create forms and Attach call it.
    virtual void OnAttach(CSkinElement* element);
    virtual void OnDestroy() { }
    virtual void OnMove(int32_t, int32_t, int32_t, int32_t, SkinRepaint) { }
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

    // Hands `control` (null is ignored) to `parent`, which owns it from then on, and
    // completes it (OnAttach) from `element`. Returns the control, borrowed.
    static CSkinCtrl* Attach(std::unique_ptr<CSkinCtrl> control, CSkinCtrl& parent, CSkinElement* element);

    // Building a root: this control, in place, with no parent. 0 when it refuses.
    // From an element: its properties (LoadProperties), then OnAttach.
    int CreateFromElement(CSkinElement* element);
    // The template of that name from the resource manager; a missing one shows the
    // "RSC Error!" box and gives 0.
    int CreateFromTemplate(std::u16string_view templateName);
    int CreateAt(int32_t x, int32_t y, int32_t width, int32_t height);
    int CreateAtRect(const CSkinRect& rect);
    int CreateWithAnchors(
        const CSkinAnchor& left, const CSkinAnchor& top, const CSkinAnchor& right, const CSkinAnchor& bottom);

    // Building under a parent: the same builds, after which `control` goes to `parent`
    // (Attach). The control, borrowed; null when it refused (it is then deleted).
    template <class T> static T* CreateFromElement(CSkinCtrl& parent, std::unique_ptr<T> control, CSkinElement* element)
    {
        if (!control || !control->CSkinCtrl::Loads(element))
            return nullptr;
        return static_cast<T*>(Attach(std::move(control), parent, element));
    }
    template <class T>
    static T* CreateFromTemplate(CSkinCtrl& parent, std::unique_ptr<T> control, std::u16string_view templateName)
    {
        CSkinElement* element = FindTemplateOrReport(templateName);
        return element ? CreateFromElement(parent, std::move(control), element) : nullptr;
    }
    template <class T>
    static T* CreateAt(
        CSkinCtrl& parent, std::unique_ptr<T> control, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return Placed(parent, std::move(control), [&](CSkinCtrl& c) { c.PlaceAt(x, y, width, height); });
    }
    template <class T> static T* CreateAtRect(CSkinCtrl& parent, std::unique_ptr<T> control, const CSkinRect& rect)
    {
        return Placed(parent, std::move(control), [&](CSkinCtrl& c) { c.PlaceAtRect(rect); });
    }
    template <class T>
    static T* CreateWithAnchors(CSkinCtrl& parent, std::unique_ptr<T> control, const CSkinAnchor& left,
        const CSkinAnchor& top, const CSkinAnchor& right, const CSkinAnchor& bottom)
    {
        return Placed(parent, std::move(control), [&](CSkinCtrl& c) { c.PlaceWithAnchors(left, top, right, bottom); });
    }

    CSkinCtrl* GetParent() const { return m_parent; }
    CSkinHostCtrl* GetHost() const { return m_host; }
    const std::u16string& GetName() const { return m_name; }
    const std::u16string& GetTooltipText() const { return m_tooltip; }
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetType() const { return m_typeId; }
    int32_t GetZOrder() const { return m_zOrder; }
    int IsActive() const { return m_active; }
    int IsFocused() const { return m_focused; }
    const std::vector<std::unique_ptr<CSkinCtrl>>& Children() const { return m_children; }

    CSkinAnchor& LeftAnchor() { return m_left; }
    CSkinAnchor& RightAnchor() { return m_right; }
    CSkinAnchor& TopAnchor() { return m_top; }
    CSkinAnchor& BottomAnchor() { return m_bottom; }

    void GetRect(CSkinRect& out) const;
    CSkinRect GetRect() const;
    // OnMove first, then absolute anchors; with repaint, the parent (or the control
    // itself at a root) is invalidated.
    void Move(int32_t x, int32_t y, int32_t width, int32_t height, SkinRepaint repaint);
    void SetFlag(uint32_t mask, SkinFlagState state);
    void SetZOrder(int32_t z);
    void SetTooltipText(const char16_t* text);
    void SetName(std::u16string name) { m_name = std::move(name); }
    // The first direct child of that name, ignoring case (ASCII).
    CSkinCtrl* FindChild(std::u16string_view name) const;
    // That child when it is a T; null when there is none or it is of another kind.
    template <class T> T* FindChild(std::u16string_view name) const { return dynamic_cast<T*>(FindChild(name)); }
    void Notify(uint32_t code, uintptr_t value);
    // Takes the control out of its host and parent and destroys and deletes every
    // descendant. Returns the control itself when a parent owned it (dropping the
    // result deletes it); null for a root, which its creator deletes.
    std::unique_ptr<CSkinCtrl> Destroy();
    uint32_t SetTimer(uint32_t userValue, uint32_t intervalMs, SkinTimerKind kind);
    void KillTimer(uint32_t timerId);
    void SetCapture();
    void ReleaseCapture();
    int IsShown() const;

protected:
    // The position of `child` in m_children; m_children.size() when it is not there.
    size_t IndexOfChild(const CSkinCtrl* child) const;
    // Takes `child` (null is ignored) as the last child, whatever its z-order, for the
    // controls whose children form a list in the order added; it and its descendants
    // get this control's host. Returns it.
    CSkinCtrl* AppendChild(std::unique_ptr<CSkinCtrl> child);
    // The children that painting and hit testing look at for the rows `top` to `bottom`
    // (window coordinates): the index range [first, end) of m_children. All of them
    // here; a control that keeps thousands of children in rows names only those that
    // can meet the rows.
    virtual void GetChildRows(int32_t top, int32_t bottom, size_t& first, size_t& end) const;
    // CSkinCtrl::OnAttach with this width and height in place of the element's: for a
    // control whose size comes from its picture. Templates are shared by every window
    // that builds them, on their own threads, and stay as loaded.
    void AttachSized(CSkinElement* element, int32_t width, int32_t height);

    CSkinCtrl* m_parent { nullptr };
    CSkinHostCtrl* m_host { nullptr };
    std::vector<std::unique_ptr<CSkinCtrl>> m_children;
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

private:
    template <class T> friend class SkinWeakPtr;
    friend class CSkinHostCtrl;

    // The first halves of the builds: the properties from an element (false when it is
    // refused), or the place.
    bool Loads(CSkinElement* element) { return element && LoadProperties(element); }
    static CSkinElement* FindTemplateOrReport(std::u16string_view templateName);
    void PlaceAt(int32_t x, int32_t y, int32_t width, int32_t height);
    void PlaceAtRect(const CSkinRect& rect);
    void PlaceWithAnchors(
        const CSkinAnchor& left, const CSkinAnchor& top, const CSkinAnchor& right, const CSkinAnchor& bottom);
    template <class T, class Place> static T* Placed(CSkinCtrl& parent, std::unique_ptr<T> control, Place place)
    {
        if (!control)
            return nullptr;
        place(static_cast<CSkinCtrl&>(*control));
        return static_cast<T*>(Attach(std::move(control), parent, nullptr));
    }

    // Shared with the weak pointers to this control; emptied when it is deleted.
    std::shared_ptr<CSkinCtrl*> WeakLink();
    std::shared_ptr<CSkinCtrl*> m_weakLink;
};

// A pointer to a control that someone else owns and that may be deleted first: it
// reads null from then on. For what a host or a control remembers (the focus, the
// hovered control, a selection), never for ownership. Like the tree it points into,
// it belongs to one UI thread.
template <class T> class SkinWeakPtr {
public:
    SkinWeakPtr() = default;
    SkinWeakPtr(T* control) // NOLINT(google-explicit-constructor): assigned like the plain pointer it replaces
        : m_link(control ? static_cast<CSkinCtrl*>(control)->WeakLink() : nullptr)
    {
    }

    T* Get() const { return m_link && *m_link ? static_cast<T*>(*m_link) : nullptr; }
    operator T*() const { return Get(); } // NOLINT(google-explicit-constructor)
    T* operator->() const { return Get(); }

private:
    std::shared_ptr<CSkinCtrl*> m_link;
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
