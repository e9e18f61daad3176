#include "os/ui/window.h"

#include "os/base/process.h"
#include "os/ui/message_queue.h"
#include "os/ui/post_task.h"
#include "os/ui/thread_queue.h"
#include "os/ui/window_registry.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace os {

namespace detail {

namespace {

std::mutex g_windowsLock;
std::unordered_map<WindowId, std::shared_ptr<WindowRecord>> g_windows;
WindowId g_nextId = 0x0001'0000;

// Ids are not reused while a window holds them; 0 is never one.
WindowId AddWindowLocked(std::shared_ptr<WindowRecord> record)
{
    while (g_nextId == 0 || g_windows.contains(g_nextId))
        ++g_nextId;
    record->id = g_nextId++;
    g_windows.emplace(record->id, record);
    return record->id;
}

template <class Keep> std::vector<WindowId> WindowsWhere(Keep keep)
{
    std::vector<WindowId> result;
    std::lock_guard lock(g_windowsLock);
    for (const auto& [id, record] : g_windows) {
        if (keep(*record))
            result.push_back(id);
    }
    return result;
}

} // namespace

std::shared_ptr<WindowRecord> FindWindow(WindowId id)
{
    std::lock_guard lock(g_windowsLock);
    auto it = g_windows.find(id);
    return it == g_windows.end() ? nullptr : it->second;
}

void ReleaseSparePictures()
{
    std::vector<std::shared_ptr<WindowRecord>> records;
    {
        std::lock_guard lock(g_windowsLock);
        for (const auto& [id, record] : g_windows)
            records.push_back(record);
    }
    std::vector<std::shared_ptr<Bitmap>> released;
    {
        std::lock_guard lock(StateLock());
        for (const std::shared_ptr<WindowRecord>& record : records) {
            if (record->spare)
                released.push_back(std::move(record->spare));
            record->spareDiffers.Clear();
        }
    }
    // Freed as `released` goes, outside the lock.
}

std::vector<WindowId> WindowsOfThread(uint32_t threadId)
{
    return WindowsWhere([&](const WindowRecord& record) { return record.threadId == threadId; });
}

std::vector<WindowId> ChildWindows(WindowId parent)
{
    auto children = WindowsWhere([&](const WindowRecord& record) { return record.parent == parent; });
    std::sort(children.begin(), children.end()); // creation order
    return children;
}

std::vector<WindowId> OwnedWindows(WindowId owner)
{
    return WindowsWhere([&](const WindowRecord& record) { return record.owner == owner; });
}

LResult CallHandler(const WindowRecord& window, uint32_t message, WParam wParam, LParam lParam)
{
    if (message == kMsgRunFunction) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    if (message == kMsgRunPosted) {
        std::unique_ptr<std::function<void()>> function(reinterpret_cast<std::function<void()>*>(lParam));
        (*function)();
        return 1;
    }
    if (message == kMsgPaint)
        return CallPaintHandler(window);
    return window.handler->OnMessage(window.id, message, wParam, lParam);
}

} // namespace detail

WindowId CreateWindow(WindowHandler& handler, const CreateParams& params)
{
    auto record = std::make_shared<detail::WindowRecord>();
    record->threadId = CurrentThreadId();
    record->queue = detail::CurrentQueue();
    record->handler = &handler;
    record->parent = params.parent;
    record->owner = params.parent ? 0 : params.owner;
    record->layered = params.layered;
    record->doubleClicks = params.doubleClicks;
    record->mouseTransparent = params.mouseTransparent;
    record->rect = params.rect;
    record->band = params.band;
    record->caption = params.caption;
    WindowId id;
    {
        std::lock_guard lock(detail::g_windowsLock);
        id = detail::AddWindowLocked(record);
    }
    detail::AddToZOrder(*record);
    if (detail::CallHandler(*record, kMsgCreate, 0, reinterpret_cast<LParam>(&params)) == -1) {
        DestroyWindow(id);
        return 0;
    }
    if (params.visible)
        ShowWindow(id, params.parent ? ShowCommand::ShowNoActivate : ShowCommand::Show);
    return id;
}

bool DestroyWindow(WindowId window)
{
    auto record = detail::FindWindow(window);
    if (!record || record->threadId != CurrentThreadId() || record->destroying)
        return false;
    record->destroying = true;
    detail::ForgetWindow(window);
    detail::CallHandler(*record, kMsgDestroy, 0, 0);
    for (WindowId child : detail::ChildWindows(window))
        DestroyWindow(child);
    for (WindowId owned : detail::OwnedWindows(window))
        DestroyWindow(owned);
    {
        std::lock_guard lock(detail::g_windowsLock);
        detail::g_windows.erase(window);
    }
    record->queue->DropWindow(*record);
    detail::CallHandler(*record, kMsgNcDestroy, 0, 0);
    detail::WindowChanged(record->parent ? record->parent : window); // the display lets it go
    return true;
}

bool IsWindow(WindowId window)
{
    return detail::FindWindow(window) != nullptr;
}

uint32_t WindowThreadId(WindowId window)
{
    auto record = detail::FindWindow(window);
    return record ? record->threadId : 0;
}

WindowId GetParent(WindowId window)
{
    auto record = detail::FindWindow(window);
    return record ? record->parent : 0;
}

WindowId GetOwner(WindowId window)
{
    auto record = detail::FindWindow(window);
    return record ? record->owner : 0;
}

bool RunOnOwnerThread(WindowId window, const std::function<void()>& function)
{
    auto record = detail::FindWindow(window);
    if (!record)
        return false;
    if (record->threadId == CurrentThreadId()) {
        function();
        return true;
    }
    return Send(window, detail::kMsgRunFunction, 0, reinterpret_cast<LParam>(&function)) == 1;
}

bool PostToOwnerThread(WindowId window, std::function<void()> function)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(function));
    if (!Post(window, detail::kMsgRunPosted, 0, reinterpret_cast<LParam>(owned.get())))
        return false;
    owned.release(); // the queue owns it now
    return true;
}

bool PostTaskToThread(uint32_t threadId, Task task)
{
    auto owned
        = std::make_unique<std::function<void()>>([held = std::make_shared<Task>(std::move(task))] { held->Run(); });
    if (!PostToThread(threadId, detail::kMsgRunPosted, 0, reinterpret_cast<LParam>(owned.get())))
        return false;
    owned.release(); // the queue owns it now
    return true;
}

bool SetTimer(WindowId window, uint32_t id, uint32_t intervalMs)
{
    auto record = detail::FindWindow(window);
    return record && record->queue->SetTimer(*record, id, intervalMs);
}

bool KillTimer(WindowId window, uint32_t id)
{
    auto record = detail::FindWindow(window);
    return record && record->queue->KillTimer(window, id);
}

} // namespace os
