#pragma once

// Drag and drop between the windows of this process: a drag session runs on the thread
// that starts it, follows the mouse with a picture of what is dragged, and tells the
// window under the pointer that accepts drops (enter, over, leave, drop), on that
// window's own thread.

#include "os/ui/window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

class Bitmap;

// What a drop does, as flags of what a source allows and a target answers.
enum DropEffect : uint32_t {
    kDropNone = 0,
    kDropCopy = 1,
    kDropMove = 2,
    kDropLink = 4,
};

// The kind of data dragged: a name registered in the process, or one of the built-in
// formats below.
using DataFormat = uint32_t;
constexpr DataFormat kFormatText = 13; // UTF-16 text, without a terminator
constexpr DataFormat kFormatFileList = 15; // paths: EncodeFileList
// The same name gives the same format (names compare exactly); 0 for an empty name.
// Registered formats start at 0xC000.
DataFormat RegisterDataFormat(std::u16string_view name);
// Empty for a format that was never registered.
std::u16string DataFormatName(DataFormat format);

// A list of paths as bytes: each path in UTF-16 units followed by a 0 unit, then one
// more 0 unit.
std::vector<uint8_t> EncodeFileList(const std::vector<std::u16string>& paths);
// Nothing unless the bytes are such a list (an even length, ending in the empty path).
std::optional<std::vector<std::u16string>> DecodeFileList(const std::vector<uint8_t>& bytes);

// What a drag carries: one block of bytes per format, in the order they were set.
class DataObject {
public:
    // Replaces what the format held.
    void Set(DataFormat format, std::vector<uint8_t> bytes);
    bool Has(DataFormat format) const;
    // A copy of the bytes; nothing when the format is not there.
    std::optional<std::vector<uint8_t>> Get(DataFormat format) const;
    std::vector<DataFormat> Formats() const;

    void SetFiles(const std::vector<std::u16string>& paths) { Set(kFormatFileList, EncodeFileList(paths)); }

private:
    std::vector<std::pair<DataFormat, std::vector<uint8_t>>> m_entries;
};

// A window's part in drags: every call comes on the window's own thread, with the
// pointer in screen coordinates, the mouse message flags (buttons, Shift, Ctrl) and
// the effects the source allows. Enter and over answer the effect a drop there would
// have (kDropNone refuses); a drag that leaves, or ends where the last answer was
// kDropNone, gets DragLeave instead of Drop. The data is valid during the call only.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual uint32_t DragEnter(const DataObject& data, WParam keys, Point screen, uint32_t allowed) = 0;
    virtual uint32_t DragOver(WParam keys, Point screen, uint32_t allowed) = 0;
    virtual void DragLeave() = 0;
    virtual uint32_t Drop(const DataObject& data, WParam keys, Point screen, uint32_t allowed) = 0;
};

// The window that takes drags at the point: the one under it, or its nearest parent
// with a target; 0 for none.
WindowId DragTargetWindowAt(Point screen);
// A drag of files from another program (a file manager), fed in by the display: the
// windows under the pointer that take drags hear enter, over, leave and drop with the
// file list, on their own threads, as in a drag of ours (a copy, without a picture).
// Number each step where the display sees it happen; the steps may then run on any
// thread: they run one at a time in the order of their numbers, and one that comes after
// a later one has run is dropped.
uint64_t NextOutsideDragStep();
void OutsideDragOver(uint64_t step, Point screen, const std::vector<std::u16string>& paths);
// The drag went away, or was called off.
void OutsideDragLeave(uint64_t step);
void OutsideDrop(uint64_t step, Point screen, const std::vector<std::u16string>& paths);

// Drops over the window (or its children without a target of their own) go to the
// target, which must stay until revoked. False when the window is gone or has one.
bool RegisterDropTarget(WindowId window, DropTarget* target);
// On the window's thread, so that no call is under way. False when none was registered.
bool RevokeDropTarget(WindowId window);

// Runs a drag on the calling thread (a UI thread, with the mouse button that started it
// pressed) and returns when it ends: the buttons released over a target drop there (at
// once where the pointer is, when they were released before the drag began), Escape or a
// lost capture cancel. Meanwhile the thread's other messages are handled.
// The picture, when given, follows the pointer with the pointer at `hotspot` in it.
// Returns the effect the target reported for the drop, kDropNone for none or a cancel;
// one drag runs at a time (a second one returns kDropNone at once).
uint32_t DoDragDrop(const DataObject& data, uint32_t allowed, const Bitmap* picture = nullptr, Point hotspot = {});
// The window showing the picture of the drag under way; 0 when there is none.
WindowId DragImageWindow();
bool IsDragRunning();

} // namespace os
