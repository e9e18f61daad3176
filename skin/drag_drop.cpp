#include "skin/drag_drop.h"

#include "skin/ctrl.h"
#include "skin/host_ctrl.h"

namespace {

// The first of the formats that the data carries.
std::optional<os::DataFormat> FirstCarried(const std::vector<os::DataFormat>& formats, const os::DataObject& data)
{
    for (os::DataFormat format : formats)
        if (data.Has(format))
            return format;
    return std::nullopt;
}

} // namespace

uint32_t SkinDropEffect(os::WParam keys, uint32_t allowed, bool preferCopy)
{
    const bool ctrl = keys & os::kMouseControl;
    const bool shift = keys & os::kMouseShift;
    if (ctrl || shift) {
        const uint32_t asked = ctrl ? (shift ? os::kDropLink : os::kDropCopy) : os::kDropMove;
        return allowed & asked ? asked : os::kDropNone;
    }
    const uint32_t order[]
        = { preferCopy ? os::kDropCopy : os::kDropMove, preferCopy ? os::kDropMove : os::kDropCopy, os::kDropLink };
    for (uint32_t effect : order)
        if (allowed & effect)
            return effect;
    return os::kDropNone;
}

// ---------------------------------------------------------------------------------
// Registered part

CSkinDropTargetImpl::CSkinDropTargetImpl(CSkinDropTarget& owner, os::WindowId window)
    : m_owner(owner)
    , m_window(window)
{
}

os::Point CSkinDropTargetImpl::ToClient(os::Point screen) const
{
    return os::ScreenToClient(m_window, screen);
}

uint32_t CSkinDropTargetImpl::DragEnter(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed)
{
    m_matched = FirstCarried(m_formats, data);
    m_accepting = m_matched ? 1 : 0;
    uint32_t effect = m_accepting ? SkinDropEffect(keys, allowed) : os::kDropNone;
    if (m_accepting && effect != os::kDropNone) {
        if (std::optional<std::vector<uint8_t>> bytes = data.Get(*m_matched)) {
            const os::Point at = ToClient(screen);
            const SkinDataMedium medium { std::move(*bytes) };
            if (!m_owner.OnDragEnter({ *m_matched }, at.x, at.y, medium, effect)) {
                m_accepting = 0;
                m_matched.reset();
                effect = os::kDropNone;
            }
        }
    }
    return effect;
}

uint32_t CSkinDropTargetImpl::DragOver(os::WParam keys, os::Point screen, uint32_t allowed)
{
    uint32_t effect = m_accepting ? SkinDropEffect(keys, allowed) : os::kDropNone;
    const os::Point at = ToClient(screen);
    m_owner.OnDragOver(at.x, at.y, effect);
    return effect;
}

void CSkinDropTargetImpl::DragLeave()
{
    if (m_accepting)
        m_owner.OnDragLeave();
    m_accepting = 0;
    m_matched.reset();
}

uint32_t CSkinDropTargetImpl::Drop(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed)
{
    uint32_t effect = SkinDropEffect(keys, allowed);
    // The drop goes where it lands: the window's controls may have been built again
    // since the last move reached them (a list refreshed under a resting pointer).
    if (effect != os::kDropNone && m_accepting) {
        const os::Point at = ToClient(screen);
        m_owner.OnDragOver(at.x, at.y, effect);
    }
    if (effect != os::kDropNone && m_accepting && m_matched) {
        if (std::optional<std::vector<uint8_t>> bytes = data.Get(*m_matched)) {
            const SkinDataMedium medium { std::move(*bytes) };
            m_owner.OnDrop({ *m_matched }, medium, effect);
        }
    } else if (m_accepting) {
        m_owner.OnDragLeave(); // nothing there takes it: nothing of the drag stays
    }
    m_accepting = 0;
    m_matched.reset();
    return os::kDropNone;
}

// ---------------------------------------------------------------------------------
// Drop target

CSkinDropTarget::CSkinDropTarget() = default;

CSkinDropTarget::~CSkinDropTarget()
{
    Revoke();
}

int CSkinDropTarget::Register(os::WindowId window)
{
    auto impl = std::make_unique<CSkinDropTargetImpl>(*this, window);
    if (m_impl || !os::RegisterDropTarget(window, impl.get()))
        return 0;
    m_window = window;
    m_impl = std::move(impl);
    return 1;
}

int CSkinDropTarget::Revoke()
{
    if (!m_impl)
        return 0;
    os::RevokeDropTarget(m_window);
    m_impl.reset();
    m_window = 0;
    return 1;
}

void CSkinDropTarget::AddFormat(os::DataFormat format)
{
    if (m_impl)
        m_impl->AddFormat(format);
}

int CSkinDropTarget::OnDragEnter(
    const SkinDataFormat& format, int32_t, int32_t, const SkinDataMedium& medium, uint32_t&)
{
    m_format = format;
    m_medium = medium;
    return 1;
}

void CSkinDropTarget::OnDragLeave()
{
    m_format.reset();
    m_medium.reset();
}

// ---------------------------------------------------------------------------------
// Host

int CSkinHostDropTarget::OnDragEnter(
    const SkinDataFormat& format, int32_t x, int32_t y, const SkinDataMedium& medium, uint32_t& effect)
{
    CSkinDropTarget::OnDragEnter(format, x, y, medium, effect);
    m_host.SetDropTargetCtrl(nullptr);
    if (CSkinCtrl* control = m_host.HitTestDrop(*m_format, x, y))
        if (control->OnDragEnter(*m_format, *m_medium, effect))
            m_host.SetDropTargetCtrl(control);
    if (!m_host.GetDropTargetCtrl())
        effect = os::kDropNone;
    return 1;
}

void CSkinHostDropTarget::OnDragOver(int32_t x, int32_t y, uint32_t& effect)
{
    if (m_format && m_medium) {
        CSkinCtrl* under = m_host.HitTestDrop(*m_format, x, y);
        CSkinCtrl* current = m_host.GetDropTargetCtrl();
        if (under && under == current) {
            current->OnDragOver(*m_format, x, y, effect);
        } else {
            // Leave the old one before the new one hears of the drag.
            m_host.SetDropTargetCtrl(nullptr);
            if (current)
                current->OnDragLeave();
            if (under && under->OnDragEnter(*m_format, *m_medium, effect)) {
                m_host.SetDropTargetCtrl(under);
                under->OnDragOver(*m_format, x, y, effect);
            }
        }
    }
    if (!m_host.GetDropTargetCtrl())
        effect = os::kDropNone;
}

void CSkinHostDropTarget::OnDragLeave()
{
    if (CSkinCtrl* current = m_host.GetDropTargetCtrl()) {
        m_host.SetDropTargetCtrl(nullptr);
        current->OnDragLeave();
    }
    CSkinDropTarget::OnDragLeave();
}

int CSkinHostDropTarget::OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect)
{
    CSkinCtrl* current = m_host.GetDropTargetCtrl();
    int result = 0;
    if (current) {
        result = current->OnDrop(format, medium, effect);
        // The drop may have taken the control down.
        if (CSkinCtrl* still = m_host.GetDropTargetCtrl()) {
            m_host.SetDropTargetCtrl(nullptr);
            still->OnDragLeave();
        }
    }
    // Nothing of the drag stays behind.
    CSkinDropTarget::OnDragLeave();
    return result;
}

// ---------------------------------------------------------------------------------
// The simpler target

CSkinOleDropTarget::CSkinOleDropTarget() = default;

CSkinOleDropTarget::~CSkinOleDropTarget()
{
    Revoke();
}

int CSkinOleDropTarget::Register(os::WindowId window)
{
    if (m_window || !os::RegisterDropTarget(window, this))
        return 0;
    m_window = window;
    return 1;
}

int CSkinOleDropTarget::Revoke()
{
    if (!m_window)
        return 0;
    os::RevokeDropTarget(m_window);
    m_window = 0;
    return 1;
}

uint32_t CSkinOleDropTarget::DragEnter(const os::DataObject& data, os::WParam keys, os::Point, uint32_t allowed)
{
    m_matched = FirstCarried(m_formats, data);
    return m_matched ? SkinDropEffect(keys, allowed, true) : os::kDropNone;
}

uint32_t CSkinOleDropTarget::DragOver(os::WParam keys, os::Point, uint32_t allowed)
{
    return m_matched ? SkinDropEffect(keys, allowed, true) : os::kDropNone;
}

void CSkinOleDropTarget::DragLeave()
{
    m_matched.reset();
}

uint32_t CSkinOleDropTarget::Drop(const os::DataObject& data, os::WParam keys, os::Point, uint32_t allowed)
{
    uint32_t effect = SkinDropEffect(keys, allowed, true);
    if (m_matched && effect != os::kDropNone) {
        if (std::optional<std::vector<uint8_t>> bytes = data.Get(*m_matched)) {
            const SkinDataMedium medium { std::move(*bytes) };
            if (!OnDrop({ *m_matched }, medium, effect))
                effect = os::kDropNone;
        }
    }
    m_matched.reset();
    return effect;
}
