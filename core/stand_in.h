#pragma once

// The stand-in core's engine as its answer families see it: the world and its lock, the
// event queue and the registrations of windows by scope. Each family of requests (account,
// sessions, rooms, notes, ...) lives in a file of its own and registers itself with
// ZQ_CORE_ANSWER_FAMILY.
#include "core/test_controls.h"
#include "core/world.h"
#include "core/world_state.h"
#include "os/sync/thread.h"
#include "protocol/event.h"
#include "protocol/func.h"
#include "protocol/status.h"
#include "stream/records/category_records.h"
#include "stream/records/user_records.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zqcore {

class CRZCoreStandIn;

// A handler fills the reply fields and m_result (preset to 1) of a request read back from
// its frame; false makes the call fail (the export answers 0).
using RZAnswer = std::function<bool(CRZFunc& request)>;

class RZAnswerTable {
public:
    // One family answers each code: a second answer is a mistake of the build and stops
    // the program at once rather than letting one family silently shadow another.
    void Add(uint32_t code, RZAnswer answer);
    const RZAnswer* Find(uint32_t code) const
    {
        auto it = m_answers.find(code);
        return it == m_answers.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<uint32_t, RZAnswer> m_answers;
};

// One family of requests with the state it keeps beyond the world.
class RZAnswerFamily {
public:
    explicit RZAnswerFamily(CRZCoreStandIn& core)
        : m_core(core)
    {
    }
    virtual ~RZAnswerFamily() = default;
    virtual void AddAnswers(RZAnswerTable& table) = 0;
    // Back to the fresh world; runs with the world lock held.
    virtual void Reset() { }
    // The messenger went offline (messenger or authentication logout); runs without locks.
    virtual void MessengerLoggedOut() { }
    // The messenger came online, its login's own events queued; runs without locks.
    virtual void MessengerLoggedIn() { }
    // What the family keeps between runs (state_file.h), when the stand-in keeps anything:
    // read at the start and at Restart with the world lock held, written without locks
    // after every request that may have changed it (MayChangeKeptState).
    virtual void LoadKept() { }
    virtual void SaveKept() { }

protected:
    CRZCoreStandIn& m_core;
};

using RZFamilyFactory = std::unique_ptr<RZAnswerFamily> (*)(CRZCoreStandIn& core);

// Adds a family to every core; used through ZQ_CORE_ANSWER_FAMILY at namespace scope.
struct RZFamilyRegistration {
    explicit RZFamilyRegistration(RZFamilyFactory factory);
};

#define ZQ_CORE_ANSWER_FAMILY(Class)                                                                                   \
    static const ::zqcore::RZFamilyRegistration kRegistration##Class(                                                  \
        [](::zqcore::CRZCoreStandIn& core) -> std::unique_ptr<::zqcore::RZAnswerFamily> {                              \
            return std::make_unique<Class>(core);                                                                      \
        })

class CRZCoreStandIn {
public:
    static CRZCoreStandIn& Get();

    // The world, the login state and every family's state are guarded by this lock.
    // A family may enqueue events or register windows while holding it (never the reverse).
    // The world is ready once the lock is had.
    std::mutex& Lock()
    {
        EnsureWorld();
        return m_lock;
    }
    RZWorld& World() { return m_world; } // with Lock() held
    bool Authenticated() const { return m_authenticated; } // with Lock() held
    bool MessengerOnline() const { return m_messengerOnline; } // with Lock() held
    void SetAuthenticated(bool on) { m_authenticated = on; } // with Lock() held
    void SetMessengerOnline(bool on) { m_messengerOnline = on; } // with Lock() held
    // Tells every family that the messenger went offline; call without locks.
    void NotifyMessengerLoggedOut();
    // A text the user sees once, after the next messenger login; with Lock() held. What
    // is told at one login shares one box.
    void TellAtNextLogin(std::u16string text);
    // A kept file found damaged and set aside there (empty: left in place), told at the
    // next login with the others; with Lock() held.
    void TellDamagedAtNextLogin(std::filesystem::path aside);
    // What was changed could not be kept in that file: told once a run, at once while the
    // messenger is online, else at the next login; call without the world lock.
    void TellUnsaved(const std::filesystem::path& file);
    // A text the main window shows in a box now (a server message).
    void TellNow(const std::u16string& text);

    // Events: queued for the scope's windows and posted from the core's own thread in order;
    // an event for a session or room whose window has not registered yet is held for it.
    void Enqueue(RZScope scope, uint32_t key, CRZEvent& event);
    // Queued once the process clock has moved on by the delay.
    void EnqueueAfter(uint64_t delayMs, RZScope scope, uint32_t key, CRZEvent& event);
    // Runs the action on the core's thread without locks: after the events queued before it
    // were posted (delay 0), or once the process clock has moved on by the delay. A DropScope
    // of its scope cancels a delayed action that is not yet due.
    void RunAfter(uint64_t delayMs, RZScope scope, uint32_t key, std::function<void()> action);
    void Register(RZScope scope, uint32_t key, uint32_t window, uint32_t message);
    void Unregister(uint32_t window); // 0: every window
    // A session or room that ended: its registrations, held and delayed events go.
    void DropScope(RZScope scope, uint32_t key);

    // Exports and test controls.
    int Call(uint32_t code, const void* request, void** reply, uint32_t* replyLength);
    void* NewBlock(const uint8_t* bytes, size_t size);
    int FreeBlock(void* block);
    size_t OutstandingBlocks();
    size_t BadFrees();
    void Reset();
    // As a new run of the program finds the core: the world and what was kept of it.
    void Restart();
    void SetWorld(const RZWorld& world);
    RZWorld GetWorld();
    bool IsAuthenticated();
    bool IsMessengerOnline();
    void Script(uint32_t code, const RZScript& script);
    std::vector<RZRecordedRequest> Requests();
    void WaitIdle();
    void StopEventThread();
    size_t HeldEventCount(RZScope scope, uint32_t key);
    size_t HeldCallCount();
    void WaitForHeldCalls(size_t count);
    void ReleaseHeld();
    template <class Family> Family* FindFamily()
    {
        for (auto& family : m_families)
            if (auto* f = dynamic_cast<Family*>(family.get()))
                return f;
        return nullptr;
    }

private:
    struct PendingEvent {
        RZScope scope;
        uint32_t key;
        uint32_t code;
        std::vector<uint8_t> frame;
        std::function<void()> action; // set for a timed action instead of an event
    };
    struct Registration {
        RZScope scope;
        uint32_t key;
        uint32_t window;
        uint32_t message;
    };
    using ScopeKey = std::pair<RZScope, uint32_t>;

    CRZCoreStandIn();
    // The world a run starts from; the world file it was read from goes to worldFile
    // (empty for the built-in world).
    static RZWorld InitialWorld(std::string* worldFile = nullptr);
    // The world a run starts from, and with readKept what was kept of it (Reset, Restart).
    void StartAgain(bool readKept);
    void ResetLocked(RZWorld world, const std::string& worldFile); // with m_lock held
    void ResetQueues();
    bool Answer(CRZFunc& request);
    // What follows a request's answer: keeping what it changed, the login's boxes.
    void AfterAnswer(uint32_t code);
    void LoadKeptState(); // with m_lock held
    // The world and what was kept of it, made by the first call that needs them: the
    // core's first requests (its initialisation, the windows' callbacks) do not, and a
    // world file read as the process starts (stand_in.cpp) goes on meanwhile. Without locks.
    void EnsureWorld();
    void SaveKeptState(); // without locks
    void HoldCall();
    void StartEventThread();
    bool MoveDueEvents();
    void RunEvents();
    void Deliver(PendingEvent& event);

    std::mutex m_lock; // world, login state, scripts, recorded requests, family state
    std::once_flag m_worldMade;
    RZWorld m_world;
    bool m_authenticated { false };
    bool m_messengerOnline { false };
    std::map<uint32_t, RZScript> m_scripts;
    std::deque<RZRecordedRequest> m_requests;
    std::vector<std::unique_ptr<RZAnswerFamily>> m_families;
    RZAnswerTable m_answers;
    RZAccountStateStore m_accountState; // its world and snapshots under m_lock, its file under m_saveLock
    std::vector<std::u16string> m_loginNotices; // with m_lock held
    std::vector<std::filesystem::path> m_damagedFiles; // with m_lock held
    bool m_toldUnsaved { false }; // with m_lock held
    std::mutex m_saveLock; // taken before m_lock

    std::mutex m_blockLock;
    std::set<void*> m_blocks;
    size_t m_badFrees { 0 };

    std::mutex m_queueLock; // registrations, the event queue, held events
    std::condition_variable m_queueChanged;
    std::vector<Registration> m_registrations;
    std::deque<PendingEvent> m_queue;
    std::map<ScopeKey, std::deque<PendingEvent>> m_heldEvents;
    std::multimap<uint64_t, PendingEvent> m_timedEvents; // by the steady time they are due
    bool m_delivering { false };
    bool m_stopping { false }; // the thread ends at its next look at the queue
    std::unique_ptr<os::Thread> m_thread;

    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    size_t m_heldCalls { 0 };
    uint64_t m_releaseGeneration { 0 };
};

// Small helpers the families share.
std::vector<uint8_t> FrameOf(CRZSerializable& object);
// Compares a password or ticket in constant time for equal lengths, so that the time of a
// refusal tells nothing.
bool SameSecret(const std::u16string& expected, const char16_t* given);
std::u16string WideText(const char16_t* text, size_t capacity); // up to the first 0 or the capacity
CRZFriendInfoRecord FriendRecord(const RZWorldFriend& f);
// The local-configuration keys under which the client keeps its received-files folder,
// its chat-history switch ("1" on) and the chat-history folder.
constexpr uint32_t kRZLocalConfigReceivedFiles = 1;
constexpr uint32_t kRZLocalConfigChatHistory = 2;
constexpr uint32_t kRZLocalConfigHistoryFolder = 3;
// The text the client keeps in the core under a local-configuration key, empty when it
// never set one; with the world lock held.
std::u16string LocalConfigValue(uint32_t key);
// The same with what the account keeps about the friend (flags, memo); with the world lock held.
CRZFriendInfoRecord FriendRecord(const RZWorld& world, const RZWorldFriend& f);
// A category's flag byte and allow type as the world keeps them; with the world lock held.
void FillCategoryBytes(const RZWorld& world, CRZCategoryInfoRecord& record);
// The world's friend with that serial, or null; with the world lock held.
RZWorldFriend* FindFriend(RZWorld& world, uint64_t serial);

} // namespace zqcore
