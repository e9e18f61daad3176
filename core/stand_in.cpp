// The stand-in messenger core's engine: the library's exports, the calls and their
// scripts, the blocks it lends, the event thread and the registrations of windows.
#include "core/stand_in.h"

#include "core/exports.h"
#include "os/base/clock.h"
#include "os/shell/crash_handler.h"
#include "os/shell/end_request.h"
#include "os/ui/message_queue.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "stream/stream_buffer.h"
#include "stream/wide_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>

namespace zqcore {

namespace {

// A request frame larger than this is taken for a damaged header.
constexpr uint32_t kMaxRequestPayload = 64u << 20;
constexpr size_t kMaxRecordedRequests = 4096;

std::vector<RZFamilyFactory>& FamilyFactories()
{
    static std::vector<RZFamilyFactory> factories;
    return factories;
}

// The requests the core answers without its world: those a program makes first, while a
// world file may still be read.
bool IsWorldFree(uint32_t code)
{
    constexpr uint32_t kCodes[] = { CRZInitFunc::kCode, CRZAttachToRZCOServerFunc::kCode,
        CRZDetachFromRZCOServerFunc::kCode, CRZBringForwardStandAloneMsgFunc::kCode, CRZStartStandAloneMsgFunc::kCode,
        CRZInitClientObjectFunc::kCode, CRZInitializeFunc::kCode, CRZSetLocaleFunc::kCode,
        CRZRegisterCallbackFunc::kCode, CRZResetCallbackFunc::kCode };
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// The world file the process was started with, read on a thread of its own from the
// moment the library loads: a large one takes a good part of a second, which the program
// spends meanwhile on its own start until its first request reaches the core.
class WorldPrefetch {
public:
    struct Read {
        bool loaded { false };
        RZWorld world;
        std::string error;
    };

    WorldPrefetch()
    {
        const char* path = std::getenv(kRZWorldFileSetting);
        if (!path || !*path)
            return;
        m_path = path;
        // Started before main holds the end signals: this thread holds them itself.
        const os::EndSignalsHeldHere held;
        m_read = std::async(std::launch::async, [path = m_path] {
            Read read;
            read.loaded = LoadRZWorldFile(path, read.world, read.error);
            return read;
        });
    }
    // An exit before the first request waits for the reading thread.
    ~WorldPrefetch() = default;
    WorldPrefetch(const WorldPrefetch&) = delete;
    WorldPrefetch& operator=(const WorldPrefetch&) = delete;

    // What was read of `path`, once: a later start reads the file again, as does one
    // that names another file than the process started with.
    std::optional<Read> Take(const std::string& path)
    {
        std::lock_guard lock(m_lock);
        if (!m_read.valid() || path != m_path)
            return std::nullopt;
        return m_read.get();
    }

private:
    std::mutex m_lock;
    std::string m_path;
    std::future<Read> m_read;
};

WorldPrefetch& Prefetch()
{
    static WorldPrefetch prefetch;
    return prefetch;
}

// Started as the library loads.
[[maybe_unused]] const bool g_prefetchStarted = (Prefetch(), true);

} // namespace

void RZAnswerTable::Add(uint32_t code, RZAnswer answer)
{
    if (!m_answers.emplace(code, std::move(answer)).second) {
        std::fprintf(stderr, "messenger core: two families answer request 0x%X\n", code);
        std::abort();
    }
}

RZFamilyRegistration::RZFamilyRegistration(RZFamilyFactory factory)
{
    FamilyFactories().push_back(factory);
}

std::vector<uint8_t> FrameOf(CRZSerializable& object)
{
    CRZStreamBuffer stream;
    object.Serialize(stream);
    const uint8_t* frame = stream.Finalize();
    if (!frame)
        return {};
    return std::vector<uint8_t>(frame, frame + stream.GetTotalSize());
}

std::u16string WideText(const char16_t* text, size_t capacity)
{
    return std::u16string(text, RZWideLength(text, capacity));
}

CRZCoreStandIn& CRZCoreStandIn::Get()
{
    static CRZCoreStandIn* core = new CRZCoreStandIn(); // lives until the process ends
    return *core;
}

CRZCoreStandIn::CRZCoreStandIn()
{
    for (RZFamilyFactory factory : FamilyFactories()) {
        m_families.push_back(factory(*this));
        m_families.back()->AddAnswers(m_answers);
    }
    // A virtual clock that moves makes delayed events due at once, so that a test
    // that advanced it can wait for the core to go idle.
    os::AddClockListener([this] {
        std::lock_guard lock(m_queueLock);
        if (MoveDueEvents())
            m_queueChanged.notify_all();
    });
}

void CRZCoreStandIn::EnsureWorld()
{
    std::call_once(m_worldMade, [this] {
        std::string worldFile;
        RZWorld world = InitialWorld(&worldFile);
        std::lock_guard lock(m_lock);
        m_world = std::move(world);
        m_accountState.Rebase(m_world, worldFile);
        LoadKeptState();
    });
}

RZWorld CRZCoreStandIn::InitialWorld(std::string* worldFile)
{
    if (worldFile)
        worldFile->clear();
    const char* path = std::getenv(kRZWorldFileSetting);
    if (path && *path) {
        RZWorld world;
        std::string error;
        bool loaded = false;
        if (std::optional<WorldPrefetch::Read> read = Prefetch().Take(path)) {
            loaded = read->loaded;
            world = std::move(read->world);
            error = std::move(read->error);
        } else {
            loaded = LoadRZWorldFile(path, world, error);
        }
        if (loaded) {
            if (worldFile)
                *worldFile = path;
            return world;
        }
        std::fprintf(stderr, "messenger core: world file %s; using the demo world\n", error.c_str());
    }
    return MakeDemoRZWorld();
}

void CRZCoreStandIn::Reset()
{
    StartAgain(false);
}

void CRZCoreStandIn::Restart()
{
    StartAgain(true);
}

void CRZCoreStandIn::StartAgain(bool readKept)
{
    EnsureWorld();
    std::string worldFile;
    RZWorld world = InitialWorld(&worldFile);
    {
        std::lock_guard lock(m_lock);
        ResetLocked(std::move(world), worldFile);
        if (readKept)
            LoadKeptState();
    }
    ResetQueues();
}

void CRZCoreStandIn::ResetLocked(RZWorld world, const std::string& worldFile)
{
    m_world = std::move(world);
    m_accountState.Rebase(m_world, worldFile);
    m_loginNotices.clear();
    m_damagedFiles.clear();
    m_toldUnsaved = false;
    m_authenticated = false;
    m_messengerOnline = false;
    m_scripts.clear();
    m_requests.clear();
    for (auto& family : m_families)
        family->Reset();
}

void CRZCoreStandIn::ResetQueues()
{
    {
        std::lock_guard lock(m_queueLock);
        m_registrations.clear();
        m_heldEvents.clear();
        m_timedEvents.clear();
    }
    std::lock_guard lock(m_blockLock);
    m_badFrees = 0;
}

void CRZCoreStandIn::NotifyMessengerLoggedOut()
{
    for (auto& family : m_families)
        family->MessengerLoggedOut();
}

void CRZCoreStandIn::SetWorld(const RZWorld& world)
{
    EnsureWorld();
    std::lock_guard lock(m_lock);
    m_world = world;
    // What is kept from now on belongs to this world.
    m_accountState.Rebase(m_world, {});
}

RZWorld CRZCoreStandIn::GetWorld()
{
    EnsureWorld();
    std::lock_guard lock(m_lock);
    return m_world;
}

bool CRZCoreStandIn::IsAuthenticated()
{
    EnsureWorld();
    std::lock_guard lock(m_lock);
    return m_authenticated;
}

bool CRZCoreStandIn::IsMessengerOnline()
{
    EnsureWorld();
    std::lock_guard lock(m_lock);
    return m_messengerOnline;
}

void CRZCoreStandIn::Script(uint32_t code, const RZScript& script)
{
    std::lock_guard lock(m_lock);
    m_scripts[code] = script;
}

std::vector<RZRecordedRequest> CRZCoreStandIn::Requests()
{
    std::lock_guard lock(m_lock);
    return { m_requests.begin(), m_requests.end() };
}

void* CRZCoreStandIn::NewBlock(const uint8_t* bytes, size_t size)
{
    auto* block = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(block, bytes, size);
    std::lock_guard lock(m_blockLock);
    m_blocks.insert(block);
    return block;
}

int CRZCoreStandIn::FreeBlock(void* block)
{
    if (!block)
        return 0;
    {
        std::lock_guard lock(m_blockLock);
        if (!m_blocks.erase(block)) {
            ++m_badFrees;
            return 0;
        }
    }
    delete[] static_cast<uint8_t*>(block);
    return 1;
}

size_t CRZCoreStandIn::OutstandingBlocks()
{
    std::lock_guard lock(m_blockLock);
    return m_blocks.size();
}

size_t CRZCoreStandIn::BadFrees()
{
    std::lock_guard lock(m_blockLock);
    return m_badFrees;
}

size_t CRZCoreStandIn::HeldEventCount(RZScope scope, uint32_t key)
{
    std::lock_guard lock(m_queueLock);
    auto it = m_heldEvents.find({ scope, key });
    return it == m_heldEvents.end() ? 0 : it->second.size();
}

size_t CRZCoreStandIn::HeldCallCount()
{
    std::lock_guard lock(m_holdLock);
    return m_heldCalls;
}

void CRZCoreStandIn::WaitForHeldCalls(size_t count)
{
    std::unique_lock lock(m_holdLock);
    m_holdChanged.wait(lock, [&] { return m_heldCalls >= count; });
}

void CRZCoreStandIn::ReleaseHeld()
{
    std::lock_guard lock(m_holdLock);
    ++m_releaseGeneration;
    m_holdChanged.notify_all();
}

int CRZCoreStandIn::Call(uint32_t code, const void* request, void** reply, uint32_t* replyLength)
{
    if (!request || !reply || !replyLength)
        return 0;
    // The request frame carries its own length; trust it only behind a good start mark.
    const auto* bytes = static_cast<const uint8_t*>(request);
    if (RZLoad32(bytes) != kRZStreamStartMark)
        return 0;
    const uint32_t payload = RZLoad32(bytes + 4);
    if (payload > kMaxRequestPayload)
        return 0;
    const size_t frameSize = payload + kRZStreamFrameExtra;

    if (!IsWorldFree(code))
        EnsureWorld();
    RZScript script;
    bool scripted = false;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back({ code, std::vector<uint8_t>(bytes, bytes + frameSize) });
        if (m_requests.size() > kMaxRecordedRequests)
            m_requests.pop_front();
        auto it = m_scripts.find(code);
        if (it != m_scripts.end()) {
            script = it->second;
            scripted = true;
            if (it->second.times > 0 && --it->second.times == 0)
                m_scripts.erase(it);
        }
    }
    if (script.hold)
        HoldCall();
    if (script.fail)
        return 0;

    std::unique_ptr<CRZFunc> func = CreateFuncByCode(code);
    if (!func)
        return 0;
    CRZStreamBuffer stream;
    if (!stream.Attach(request, frameSize, 1))
        return 0;
    func->SetRequest();
    if (!func->Deserialize(stream))
        return 0;

    std::vector<uint8_t> frame;
    if (scripted && script.reply) {
        script.reply->SetReply();
        frame = FrameOf(*script.reply);
    } else {
        if (!Answer(*func))
            return 0;
        AfterAnswer(code);
        func->SetReply();
        frame = FrameOf(*func);
    }
    if (frame.empty())
        return 0;
    if (script.corrupt)
        frame[frame.size() - 1] ^= 0xFF;
    size_t size = frame.size();
    if (script.truncateTo && script.truncateTo < size)
        size = script.truncateTo;

    if (!script.ownBlock && *reply && *replyLength >= frame.size()) {
        std::memcpy(*reply, frame.data(), size);
        // A cut frame must not end in whatever a previous reply left in the buffer.
        std::memset(static_cast<uint8_t*>(*reply) + size, 0, frame.size() - size);
    } else {
        *reply = NewBlock(frame.data(), size);
    }
    *replyLength = static_cast<uint32_t>(size);
    return 1;
}

void CRZCoreStandIn::HoldCall()
{
    std::unique_lock lock(m_holdLock);
    const uint64_t generation = m_releaseGeneration;
    ++m_heldCalls;
    m_holdChanged.notify_all();
    m_holdChanged.wait(lock, [&] { return m_releaseGeneration != generation; });
    --m_heldCalls;
}

bool CRZCoreStandIn::Answer(CRZFunc& request)
{
    request.m_result = 1;
    const RZAnswer* answer = m_answers.Find(request.GetCode());
    if (!answer) {
        request.m_result = 0;
        return false;
    }
    return (*answer)(request);
}

void CRZCoreStandIn::DropScope(RZScope scope, uint32_t key)
{
    std::lock_guard lock(m_queueLock);
    std::erase_if(m_registrations, [&](const Registration& r) { return r.scope == scope && r.key == key; });
    m_heldEvents.erase({ scope, key });
    std::erase_if(
        m_timedEvents, [&](const auto& timed) { return timed.second.scope == scope && timed.second.key == key; });
}

void CRZCoreStandIn::Enqueue(RZScope scope, uint32_t key, CRZEvent& event)
{
    PendingEvent pending { scope, key, event.GetCode(), FrameOf(event), {} };
    if (pending.frame.empty())
        return;
    std::lock_guard lock(m_queueLock);
    m_queue.push_back(std::move(pending));
    StartEventThread();
    m_queueChanged.notify_all();
}

void CRZCoreStandIn::TellNow(const std::u16string& text)
{
    // The server message kind that the main window shows in a box.
    constexpr uint32_t kRZServerMessageBox = 1;
    CRZServerMessageEvent box(CRZServerMessageRecord(kRZServerMessageBox, text.c_str()));
    Enqueue(RZScope::Messenger, 0, box);
}

// Posts the event once the process clock has moved on by the delay.
void CRZCoreStandIn::EnqueueAfter(uint64_t delayMs, RZScope scope, uint32_t key, CRZEvent& event)
{
    PendingEvent pending { scope, key, event.GetCode(), FrameOf(event), {} };
    if (pending.frame.empty())
        return;
    std::lock_guard lock(m_queueLock);
    m_timedEvents.emplace(os::SteadyMs() + delayMs, std::move(pending));
    StartEventThread();
    m_queueChanged.notify_all();
}

void CRZCoreStandIn::RunAfter(uint64_t delayMs, RZScope scope, uint32_t key, std::function<void()> action)
{
    PendingEvent pending { scope, key, 0, {}, std::move(action) };
    std::lock_guard lock(m_queueLock);
    if (delayMs)
        m_timedEvents.emplace(os::SteadyMs() + delayMs, std::move(pending));
    else
        m_queue.push_back(std::move(pending));
    StartEventThread();
    m_queueChanged.notify_all();
}

// Runs with the queue lock held.
void CRZCoreStandIn::StartEventThread()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<os::Thread>();
    m_thread->Start([this] {
        os::SetCurrentThreadName(kRZEventThreadName);
        RunEvents();
        return 0;
    });
}

// Runs with the queue lock held: queues the delayed events that are due, in time order.
bool CRZCoreStandIn::MoveDueEvents()
{
    const uint64_t now = os::SteadyMs();
    bool moved = false;
    while (!m_timedEvents.empty() && m_timedEvents.begin()->first <= now) {
        m_queue.push_back(std::move(m_timedEvents.begin()->second));
        m_timedEvents.erase(m_timedEvents.begin());
        moved = true;
    }
    return moved;
}

// The receiving program gives back the buffers of events its windows never took (its
// message loop's drop hook), as it does for every other event buffer.
void CRZCoreStandIn::Register(RZScope scope, uint32_t key, uint32_t window, uint32_t message)
{
    std::lock_guard lock(m_queueLock);
    for (const Registration& r : m_registrations)
        if (r.scope == scope && r.key == key && r.window == window)
            return;
    m_registrations.push_back({ scope, key, window, message });
    // Events that came before the session's or room's window registered follow now.
    auto held = m_heldEvents.find({ scope, key });
    if (held != m_heldEvents.end()) {
        for (PendingEvent& e : held->second)
            m_queue.push_back(std::move(e));
        m_heldEvents.erase(held);
        m_queueChanged.notify_all();
    }
}

void CRZCoreStandIn::Unregister(uint32_t window)
{
    std::lock_guard lock(m_queueLock);
    std::erase_if(m_registrations, [&](const Registration& r) { return !window || r.window == window; });
}

void CRZCoreStandIn::WaitIdle()
{
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait(lock, [&] { return m_queue.empty() && !m_delivering; });
}

void CRZCoreStandIn::StopEventThread()
{
    {
        std::lock_guard lock(m_queueLock);
        if (!m_thread)
            return;
        m_stopping = true;
        m_queueChanged.notify_all();
    }
    // Only this call drops the thread, so it stays while it ends (what it runs may queue more).
    m_thread->Join();
    std::lock_guard lock(m_queueLock);
    m_thread.reset();
    m_stopping = false;
    m_queue.clear();
    m_timedEvents.clear();
    m_queueChanged.notify_all();
}

void CRZCoreStandIn::RunEvents()
{
    std::unique_lock lock(m_queueLock);
    for (;;) {
        if (m_stopping)
            return;
        MoveDueEvents();
        if (m_queue.empty()) {
            // A virtual clock's listener wakes this thread when the clock moves.
            if (m_timedEvents.empty() || os::IsClockVirtual()) {
                m_queueChanged.wait(lock);
            } else {
                const uint64_t due = m_timedEvents.begin()->first;
                const uint64_t now = os::SteadyMs();
                if (due > now)
                    m_queueChanged.wait_for(lock, std::chrono::milliseconds(due - now));
            }
            continue;
        }
        PendingEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        if (event.action) {
            // Actions take the world lock, which comes before this one.
            lock.unlock();
            event.action();
            lock.lock();
        } else {
            Deliver(event);
        }
        m_delivering = false;
        m_queueChanged.notify_all();
    }
}

// Runs with the queue lock held: posting never blocks.
void CRZCoreStandIn::Deliver(PendingEvent& event)
{
    bool delivered = false;
    for (const Registration& r : m_registrations) {
        if (r.scope != event.scope || r.key != event.key)
            continue;
        delivered = true;
        // Every window gets a buffer of its own, since each gives its buffer back.
        void* block = NewBlock(event.frame.data(), event.frame.size());
        if (!os::Post(r.window, r.message, event.code, reinterpret_cast<os::LParam>(block)))
            FreeBlock(block);
    }
    if (!delivered && event.scope != RZScope::Messenger)
        m_heldEvents[{ event.scope, event.key }].push_back(std::move(event));
}

} // namespace zqcore

using zqcore::CRZCoreStandIn;

extern "C" {

__attribute__((visibility("default"))) int RZCO_CallRZFunc(
    uint32_t code, const void* request, void** reply, uint32_t* replyLength)
{
    return CRZCoreStandIn::Get().Call(code, request, reply, replyLength);
}

__attribute__((visibility("default"))) int RZCO_MemoryFree(void* block)
{
    return CRZCoreStandIn::Get().FreeBlock(block);
}

// The settings below lie with the real service; the stand-in records them.
namespace {
std::mutex g_settingsLock;
std::u16string g_versionFileUrl;
int g_locale = 0;
int g_region = 0;
int g_patchOption = 0;
int g_friendModuleOption = 0;
int g_qrtOption = 0;

int Record(int& slot, int value)
{
    std::lock_guard lock(g_settingsLock);
    slot = value;
    return 1;
}
} // namespace

__attribute__((visibility("default"))) int RZCO_SetVersionFileUrlW(const char16_t* url)
{
    std::lock_guard lock(g_settingsLock);
    g_versionFileUrl = url ? url : u"";
    return 1;
}
__attribute__((visibility("default"))) int RZCO_SetLocale(int locale)
{
    return Record(g_locale, locale);
}
__attribute__((visibility("default"))) int RZCO_SetLocaleAndRegion(int locale, int region)
{
    Record(g_region, region);
    return Record(g_locale, locale);
}
__attribute__((visibility("default"))) int RZCO_SetPatchOption(int value)
{
    return Record(g_patchOption, value);
}
__attribute__((visibility("default"))) int RZCO_SetUseFriendModuleOption(int value)
{
    return Record(g_friendModuleOption, value);
}
__attribute__((visibility("default"))) int RZCO_SetUseQRTOption(int value)
{
    return Record(g_qrtOption, value);
}

} // extern "C"

namespace zqcore {

void Reset()
{
    CRZCoreStandIn::Get().Reset();
}
void Restart()
{
    CRZCoreStandIn::Get().Restart();
}
void SetWorld(const RZWorld& world)
{
    CRZCoreStandIn::Get().SetWorld(world);
}
RZWorld GetWorld()
{
    return CRZCoreStandIn::Get().GetWorld();
}
bool IsAuthenticated()
{
    return CRZCoreStandIn::Get().IsAuthenticated();
}
bool IsMessengerOnline()
{
    return CRZCoreStandIn::Get().IsMessengerOnline();
}
void Script(uint32_t code, const RZScript& script)
{
    CRZCoreStandIn::Get().Script(code, script);
}
void InjectEvent(const CRZEvent& event, RZScope scope, uint32_t key)
{
    CRZCoreStandIn::Get().Enqueue(scope, key, const_cast<CRZEvent&>(event));
}
void RegisterScope(RZScope scope, uint32_t key, uint32_t window, uint32_t message)
{
    CRZCoreStandIn::Get().Register(scope, key, window, message);
}
void WaitIdle()
{
    CRZCoreStandIn::Get().WaitIdle();
}
void StopEventThread()
{
    CRZCoreStandIn::Get().StopEventThread();
}
size_t HeldEventCount(RZScope scope, uint32_t key)
{
    return CRZCoreStandIn::Get().HeldEventCount(scope, key);
}
size_t HeldCallCount()
{
    return CRZCoreStandIn::Get().HeldCallCount();
}
void WaitForHeldCalls(size_t count)
{
    CRZCoreStandIn::Get().WaitForHeldCalls(count);
}
void ReleaseHeld()
{
    CRZCoreStandIn::Get().ReleaseHeld();
}
std::vector<RZRecordedRequest> Requests()
{
    return CRZCoreStandIn::Get().Requests();
}
std::unique_ptr<CRZFunc> LastRequest(uint32_t code)
{
    const std::vector<RZRecordedRequest> all = Requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->code != code)
            continue;
        std::unique_ptr<CRZFunc> func = CreateFuncByCode(code);
        CRZStreamBuffer stream;
        if (!func || !stream.Attach(it->frame.data(), it->frame.size(), 0))
            return nullptr;
        func->SetRequest();
        return func->Deserialize(stream) ? std::move(func) : nullptr;
    }
    return nullptr;
}
size_t OutstandingBlocks()
{
    return CRZCoreStandIn::Get().OutstandingBlocks();
}
size_t BadFrees()
{
    return CRZCoreStandIn::Get().BadFrees();
}

} // namespace zqcore
