#include "os/ui/drag_drop.h"

#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/system.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace os {

namespace {

constexpr DataFormat kFirstNamedFormat = 0xC000;
// How opaque the picture of what is dragged is.
constexpr float kDragImageOpacity = 0.75f;

std::mutex g_lock;
std::map<std::u16string, DataFormat, std::less<>> g_formats;
std::vector<std::u16string> g_formatNames; // by format - kFirstNamedFormat
std::unordered_map<WindowId, DropTarget*> g_targets;
bool g_dragRunning = false;
WindowId g_imageWindow = 0;

bool HasTarget(WindowId window)
{
    std::lock_guard lock(g_lock);
    return g_targets.contains(window);
}

DropTarget* TargetOf(WindowId window)
{
    std::lock_guard lock(g_lock);
    auto it = g_targets.find(window);
    return it == g_targets.end() ? nullptr : it->second;
}

class QuietWindow final : public WindowHandler {
public:
    LResult OnMessage(WindowId, uint32_t, WParam, LParam) override { return 0; }
};

// One drag: the hidden window that has the mouse captured, the target under the
// pointer and what it last answered.
class Session final : public WindowHandler {
public:
    Session(const DataObject& data, uint32_t allowed, WindowId image, const Bitmap* picture, Point hotspot)
        : m_data(data)
        , m_allowed(allowed)
        , m_image(image)
        , m_picture(picture)
        , m_hotspot(hotspot)
    {
    }

    bool Done() const { return m_done; }
    uint32_t Result() const { return m_result; }

    // The pointer is at the point: the picture follows, the target under it hears of it.
    void Track(Point screen, WParam keys)
    {
        if (m_done)
            return;
        MoveImage(screen);
        const WindowId under = DragTargetWindowAt(screen);
        if (under != m_target) {
            Leave();
            m_target = under;
            m_effect = m_target
                ? Call([&](DropTarget& target) { return target.DragEnter(m_data, keys, screen, m_allowed); })
                : kDropNone;
        } else if (m_target) {
            m_effect = Call([&](DropTarget& target) { return target.DragOver(keys, screen, m_allowed); });
        }
    }

    // The pointer tells whether a drop here would do anything.
    void ShowEffect() const { SetCursorShape(m_effect != kDropNone ? CursorShape::Arrow : CursorShape::No); }

    // The buttons are up at the point.
    void Finish(Point screen, WParam keys)
    {
        if (m_done)
            return;
        // Released somewhere the last move did not reach: that target hears of it first.
        if (DragTargetWindowAt(screen) != m_target)
            Track(screen, keys);
        if (m_target && m_effect != kDropNone)
            m_result = Call([&](DropTarget& target) { return target.Drop(m_data, keys, screen, m_allowed); });
        else
            Leave();
        m_target = 0;
        m_done = true;
    }

    void Cancel()
    {
        if (m_done)
            return;
        Leave();
        m_result = kDropNone;
        m_done = true;
    }

    LResult OnMessage(WindowId, uint32_t message, WParam wParam, LParam lParam) override
    {
        const Point point { LowWord(lParam), HighWord(lParam) };
        switch (message) {
        case kMsgMouseMove:
            Track(point, wParam);
            ShowEffect();
            break;
        case kMsgLButtonUp:
        case kMsgRButtonUp:
            if (!(wParam & (kMouseLButton | kMouseRButton)))
                Finish(point, wParam);
            break;
        case kMsgCaptureChanged: Cancel(); break;
        default: break;
        }
        return 0;
    }

private:
    // Runs the call on the target's thread; kDropNone when the target or its window went.
    template <class F> uint32_t Call(F call)
    {
        uint32_t effect = kDropNone;
        const WindowId window = m_target;
        const bool ran = RunOnOwnerThread(window, [&] {
            if (DropTarget* target = TargetOf(window))
                effect = call(*target);
        });
        if (!ran)
            m_target = 0;
        return effect & m_allowed;
    }

    void Leave()
    {
        if (!m_target)
            return;
        const WindowId window = m_target;
        m_target = 0;
        m_effect = kDropNone;
        RunOnOwnerThread(window, [&] {
            if (DropTarget* target = TargetOf(window))
                target->DragLeave();
        });
    }

    void MoveImage(Point screen)
    {
        if (!m_image || !m_picture)
            return;
        UpdateLayeredWindow(m_image, *m_picture, { screen.x - m_hotspot.x, screen.y - m_hotspot.y });
        if (!IsWindowVisible(m_image))
            ShowWindow(m_image, ShowCommand::ShowNoActivate);
    }

    const DataObject& m_data;
    const uint32_t m_allowed;
    const WindowId m_image;
    const Bitmap* m_picture;
    const Point m_hotspot;
    WindowId m_target { 0 };
    uint32_t m_effect { kDropNone };
    uint32_t m_result { kDropNone };
    bool m_done { false };
};

// One step of a drag from another program.
struct OutsideStep {
    enum Kind { Over, Leave, Drop } kind;
    uint64_t number;
    Point screen;
    std::vector<std::u16string> paths;
};

// The drag from another program under way. Steps come on the threads of the windows the
// display saw them over; they run one at a time, in order: the thread that brings a step
// while none runs takes every step waiting, the others leave theirs and go on (so that no
// thread waits for another while it may be the one a target call is sent to).
class OutsideDrags {
public:
    void Add(OutsideStep step)
    {
        {
            std::lock_guard lock(m_lock);
            if (step.number <= m_last)
                return; // a later step has run already
            m_last = step.number;
            m_waiting.push_back(std::move(step));
            if (m_running)
                return;
            m_running = true;
        }
        for (;;) {
            OutsideStep next;
            {
                std::lock_guard lock(m_lock);
                if (m_waiting.empty()) {
                    m_running = false;
                    return;
                }
                next = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            Run(next);
        }
    }

private:
    // Only the thread running the steps touches the session.
    void Run(const OutsideStep& step)
    {
        if (step.kind == OutsideStep::Leave) {
            End();
            return;
        }
        // Another drag (other files) starts afresh.
        if (m_session && m_paths != step.paths)
            End();
        if (!m_session) {
            m_paths = step.paths;
            m_data.SetFiles(m_paths);
            m_session = std::make_unique<Session>(m_data, kDropCopy, 0, nullptr, Point {});
        }
        if (step.kind == OutsideStep::Over) {
            m_session->Track(step.screen, 0);
        } else {
            m_session->Finish(step.screen, 0);
            m_session.reset();
        }
    }

    void End()
    {
        if (m_session)
            m_session->Cancel();
        m_session.reset();
    }

    std::mutex m_lock;
    uint64_t m_last { 0 };
    std::deque<OutsideStep> m_waiting;
    bool m_running { false };
    std::vector<std::u16string> m_paths;
    DataObject m_data;
    std::unique_ptr<Session> m_session;
};

std::atomic<uint64_t> g_outsideSteps { 0 };
OutsideDrags g_outside;

// The picture as the drag shows it: a little see-through.
Bitmap FadedCopy(const Bitmap& picture)
{
    Bitmap faded(picture.Width(), picture.Height());
    Graphics graphics(faded);
    graphics.Clear(0);
    ImageAttributes attributes;
    attributes.SetColorMatrix(ColorMatrix::AlphaScale(kDragImageOpacity));
    const RectF all(0, 0, picture.Width(), picture.Height());
    graphics.DrawImage(picture, all, all, &attributes);
    return faded;
}

} // namespace

DataFormat RegisterDataFormat(std::u16string_view name)
{
    if (name.empty())
        return 0;
    std::lock_guard lock(g_lock);
    if (auto it = g_formats.find(name); it != g_formats.end())
        return it->second;
    const auto format = static_cast<DataFormat>(kFirstNamedFormat + g_formatNames.size());
    g_formatNames.emplace_back(name);
    g_formats.emplace(std::u16string(name), format);
    return format;
}

std::u16string DataFormatName(DataFormat format)
{
    std::lock_guard lock(g_lock);
    if (format < kFirstNamedFormat || format - kFirstNamedFormat >= g_formatNames.size())
        return {};
    return g_formatNames[format - kFirstNamedFormat];
}

std::vector<uint8_t> EncodeFileList(const std::vector<std::u16string>& paths)
{
    std::u16string units;
    for (const std::u16string& path : paths) {
        units += path;
        units += u'\0';
    }
    units += u'\0';
    std::vector<uint8_t> bytes(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

std::optional<std::vector<std::u16string>> DecodeFileList(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::u16string> paths;
    std::u16string path;
    const size_t count = bytes.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        const auto unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit != u'\0') {
            path += unit;
            continue;
        }
        if (path.empty())
            // The empty path ends the list, and must be the last unit.
            return i + 1 == count ? std::optional(std::move(paths)) : std::nullopt;
        paths.push_back(std::move(path));
        path.clear();
    }
    return std::nullopt;
}

void DataObject::Set(DataFormat format, std::vector<uint8_t> bytes)
{
    for (auto& [existing, held] : m_entries) {
        if (existing == format) {
            held = std::move(bytes);
            return;
        }
    }
    m_entries.emplace_back(format, std::move(bytes));
}

bool DataObject::Has(DataFormat format) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) { return entry.first == format; });
}

std::optional<std::vector<uint8_t>> DataObject::Get(DataFormat format) const
{
    for (const auto& [existing, held] : m_entries) {
        if (existing == format)
            return held;
    }
    return std::nullopt;
}

std::vector<DataFormat> DataObject::Formats() const
{
    std::vector<DataFormat> formats;
    for (const auto& entry : m_entries)
        formats.push_back(entry.first);
    return formats;
}

WindowId DragTargetWindowAt(Point screen)
{
    for (WindowId window = WindowFromPoint(screen); window; window = GetParent(window)) {
        if (HasTarget(window))
            return window;
    }
    return 0;
}

uint64_t NextOutsideDragStep()
{
    return g_outsideSteps.fetch_add(1) + 1;
}

void OutsideDragOver(uint64_t step, Point screen, const std::vector<std::u16string>& paths)
{
    g_outside.Add({ OutsideStep::Over, step, screen, paths });
}

void OutsideDragLeave(uint64_t step)
{
    g_outside.Add({ OutsideStep::Leave, step, {}, {} });
}

void OutsideDrop(uint64_t step, Point screen, const std::vector<std::u16string>& paths)
{
    g_outside.Add({ OutsideStep::Drop, step, screen, paths });
}

bool RegisterDropTarget(WindowId window, DropTarget* target)
{
    if (!target || !IsWindow(window))
        return false;
    std::lock_guard lock(g_lock);
    return g_targets.emplace(window, target).second;
}

bool RevokeDropTarget(WindowId window)
{
    std::lock_guard lock(g_lock);
    return g_targets.erase(window) != 0;
}

uint32_t DoDragDrop(const DataObject& data, uint32_t allowed, const Bitmap* picture, Point hotspot)
{
    {
        std::lock_guard lock(g_lock);
        if (g_dragRunning)
            return kDropNone;
        g_dragRunning = true;
    }
    QuietWindow imageHandler;
    std::optional<Bitmap> faded;
    WindowId image = 0;
    if (picture && !picture->IsEmpty()) {
        faded = FadedCopy(*picture);
        image = CreateWindow(
            imageHandler, { .band = ZBand::Topmost, .layered = true, .doubleClicks = false, .mouseTransparent = true });
    }
    {
        std::lock_guard lock(g_lock);
        g_imageWindow = image;
    }
    Session session(data, allowed, image, faded ? &*faded : nullptr, hotspot);
    const WindowId tracker = CreateWindow(session);
    SetCapture(tracker);
    WParam keys = 0;
    for (auto [key, flag] : { std::pair { kVkLButton, kMouseLButton }, std::pair { kVkRButton, kMouseRButton },
             std::pair { kVkShift, kMouseShift }, std::pair { kVkControl, kMouseControl } })
        keys |= GetKeyState(key) < 0 ? flag : 0;
    if (!(keys & (kMouseLButton | kMouseRButton))) {
        // The buttons were let go before this thread came to the drag (a busy thread reads
        // a quick gesture late, its moves and release already queued for the window they
        // reached): it drops where the pointer was let go, as when seen step by step.
        const Point released = GetCursorPos();
        session.Track(released, keys);
        session.Finish(released, keys);
    } else {
        session.Track(GetCursorPos(), keys);
        session.ShowEffect();
    }

    bool quit = false;
    int quitCode = 0;
    Message message;
    while (!session.Done()) {
        if (!Get(message)) {
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            session.Cancel();
            break;
        }
        // Escape goes to the focus, usually the window the drag started from.
        if (message.message == kMsgKeyDown && message.wParam == kVkEscape) {
            session.Cancel();
            continue;
        }
        Dispatch(message);
    }
    if (GetCapture() == tracker)
        ReleaseCapture();
    DestroyWindow(tracker);
    if (image)
        DestroyWindow(image);
    SetCursorShape(CursorShape::Arrow);
    {
        std::lock_guard lock(g_lock);
        g_imageWindow = 0;
        g_dragRunning = false;
    }
    // The loop that runs us ends too.
    if (quit)
        PostQuit(quitCode);
    return session.Result();
}

WindowId DragImageWindow()
{
    std::lock_guard lock(g_lock);
    return g_imageWindow;
}

bool IsDragRunning()
{
    std::lock_guard lock(g_lock);
    return g_dragRunning;
}

} // namespace os
