#pragma once

#include "os/ui/drag_drop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CSkinCtrl;
class CSkinHostCtrl;

// The format of dragged data, as the controls' drag and drop operations see it.
struct SkinDataFormat {
    os::DataFormat format { 0 };
    bool operator==(const SkinDataFormat&) const = default;
};

// The dragged data itself: a copy of the bytes that the format carries.
struct SkinDataMedium {
    std::vector<uint8_t> bytes;
};

// The effect a drop would have, from the keys held and what the source allows: Ctrl
// asks for a copy, Ctrl with Shift a link, Shift alone a move, each only when allowed.
// Without either key, the first allowed of move, copy and link (`preferCopy`: copy, move,
// link).
uint32_t SkinDropEffect(os::WParam keys, uint32_t allowed, bool preferCopy = false);

class CSkinDropTarget;

// What the window registers for drags: it matches the drag's data against the formats
// the window accepts and tells its owning drop target, on the window's thread.
class CSkinDropTargetImpl final : public os::DropTarget {
public:
    CSkinDropTargetImpl(CSkinDropTarget& owner, os::WindowId window);

    void AddFormat(os::DataFormat format) { m_formats.push_back(format); }

    uint32_t DragEnter(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed) override;
    uint32_t DragOver(os::WParam keys, os::Point screen, uint32_t allowed) override;
    void DragLeave() override;
    // Every drop answers kDropNone to the source, so that a source never deletes what it
    // moved into one of our windows.
    uint32_t Drop(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed) override;

    int IsAccepting() const { return m_accepting; }

private:
    os::Point ToClient(os::Point screen) const;

    CSkinDropTarget& m_owner;
    os::WindowId m_window;
    int m_accepting { 0 };
    std::vector<os::DataFormat> m_formats;
    std::optional<os::DataFormat> m_matched;
};

// The drop target of one window: registered for it, with the formats it accepts, it
// receives enter, over, leave and drop in the window's client coordinates, and keeps a
// copy of the current drag's format and data between enter and leave.
class CSkinDropTarget {
public:
    CSkinDropTarget();
    // Revokes the registration.
    virtual ~CSkinDropTarget();
    CSkinDropTarget(const CSkinDropTarget&) = delete;
    CSkinDropTarget& operator=(const CSkinDropTarget&) = delete;

    // On the window's thread. 0 when the window is gone or has a target already.
    int Register(os::WindowId window);
    // 0 when nothing was registered.
    int Revoke();
    // One accepted format; nothing before Register.
    void AddFormat(os::DataFormat format);

    // 1 keeps the drag's data: the base stores copies of the format and the data.
    virtual int OnDragEnter(
        const SkinDataFormat& format, int32_t x, int32_t y, const SkinDataMedium& medium, uint32_t& effect);
    virtual void OnDragOver(int32_t, int32_t, uint32_t&) { }
    // The base lets the stored copies go.
    virtual void OnDragLeave();
    virtual int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) = 0;

    os::WindowId GetWindow() const { return m_window; }
    const SkinDataFormat* GetStoredFormat() const { return m_format ? &*m_format : nullptr; }
    const SkinDataMedium* GetStoredMedium() const { return m_medium ? &*m_medium : nullptr; }

protected:
    std::optional<SkinDataFormat> m_format;
    std::optional<SkinDataMedium> m_medium;

private:
    std::unique_ptr<CSkinDropTargetImpl> m_impl;
    os::WindowId m_window { 0 };
};

// The host's drop target: drags over the window go to the deepest control under the
// pointer that accepts the format (CSkinCtrl::HitTestDrop), which answers enter, over,
// leave and drop.
class CSkinHostDropTarget final : public CSkinDropTarget {
public:
    explicit CSkinHostDropTarget(CSkinHostCtrl& host)
        : m_host(host)
    {
    }

    int OnDragEnter(
        const SkinDataFormat& format, int32_t x, int32_t y, const SkinDataMedium& medium, uint32_t& effect) override;
    void OnDragOver(int32_t x, int32_t y, uint32_t& effect) override;
    void OnDragLeave() override;
    // The control's answer; it hears leave afterwards, and the stored copies go.
    int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;

private:
    CSkinHostCtrl& m_host;
};

// A window's drop target of the simpler kind: it takes the first accepted format the
// drag carries, prefers copying, and hands only the drop itself to OnDrop.
class CSkinOleDropTarget : public os::DropTarget {
public:
    CSkinOleDropTarget();
    ~CSkinOleDropTarget() override;
    CSkinOleDropTarget(const CSkinOleDropTarget&) = delete;
    CSkinOleDropTarget& operator=(const CSkinOleDropTarget&) = delete;

    int Register(os::WindowId window);
    int Revoke();
    void AddFormat(os::DataFormat format) { m_formats.push_back(format); }

    virtual int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) = 0;

    uint32_t DragEnter(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed) override;
    uint32_t DragOver(os::WParam keys, os::Point screen, uint32_t allowed) override;
    void DragLeave() override;
    uint32_t Drop(const os::DataObject& data, os::WParam keys, os::Point screen, uint32_t allowed) override;

private:
    os::WindowId m_window { 0 };
    std::vector<os::DataFormat> m_formats;
    std::optional<os::DataFormat> m_matched;
};
