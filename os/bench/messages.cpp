// Message queues between threads, beside their plain peers in the same binary:
//   RoundTrip   a post to a window of another thread, whose handler posts back
//   Burst       64 posts to another thread's window, the last one answered by a post back
//   Send        a blocking send to another thread's window and its result
// The peers: two mutex-and-condition-variable queues for the posts, an eventfd ping-pong
// for the send. Each runs with both threads pinned to one core (cores:1) and to two
// cores (cores:2). A same-thread post and dispatch comes first.
#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kPing = os::kMsgUser + 1;
constexpr uint32_t kPong = os::kMsgUser + 2;
constexpr uint32_t kStop = os::kMsgUser + 3;
constexpr int kBurst = 64;

class Counter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam) override
    {
        if (message == kPing)
            ++handled;
        return static_cast<os::LResult>(wParam) + 1;
    }
    int64_t handled { 0 };
};

// Post a batch to a window of the same thread, then take and dispatch it.
void PostAndHandle(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    Counter counter;
    const os::WindowId window = os::CreateWindow(counter);
    os::Message message;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            os::Post(window, kPing, static_cast<os::WParam>(i));
        while (os::Peek(message, os::PeekMode::Remove))
            os::Dispatch(message);
    }
    os::DestroyWindow(window);
    state.SetItemsProcessed(counter.handled);
}
BENCHMARK(PostAndHandle)->Arg(1)->Arg(64);

// Pins the calling thread to one CPU for the life of the object, then puts its former
// CPU set back.
class Pinned {
public:
    explicit Pinned(int cpu)
    {
        pthread_getaffinity_np(pthread_self(), sizeof m_old, &m_old);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
    ~Pinned() { pthread_setaffinity_np(pthread_self(), sizeof m_old, &m_old); }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    cpu_set_t m_old;
};

// The CPUs this process may run on, the first two at most.
std::vector<int> AllowedCpus()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    return cpus;
}

// Both threads on one core (cores:1) and, where the process may use two, on two.
void Placements(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("cores")->Arg(1);
    if (AllowedCpus().size() >= 2)
        benchmark->Arg(2);
    benchmark->UseRealTime();
}

// The CPUs of our thread and of the other one.
std::pair<int, int> Placement(const benchmark::State& state)
{
    const std::vector<int> cpus = AllowedCpus();
    return { cpus.front(), state.range(0) == 1 ? cpus.front() : cpus.back() };
}

// The other thread of our benchmarks: a window on a thread of its own whose handler
// answers pings. With burst 1 each ping is answered by a pong posted to `reply`; with a
// larger burst only every burst-th one is.
class Server : public os::WindowHandler {
public:
    Server(int cpu, os::WindowId reply, int burst)
        : m_reply(reply)
        , m_burst(burst)
    {
        os::Event ready;
        m_thread.Start([this, cpu, &ready] {
            Pinned pin(cpu);
            m_window = os::CreateWindow(*this);
            ready.Set();
            os::Message message;
            while (os::Get(message))
                os::Dispatch(message);
            return 0;
        });
        ready.Wait();
    }
    ~Server()
    {
        os::Post(m_window, kStop);
        m_thread.Join();
    }
    os::WindowId Window() const { return m_window; }

    os::LResult OnMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam) override
    {
        if (message == kStop) {
            os::DestroyWindow(window);
            os::PostQuit(0);
        } else if (message == kPing && ++m_count % m_burst == 0 && m_reply) {
            os::Post(m_reply, kPong, wParam);
        }
        return static_cast<os::LResult>(wParam) + 1;
    }

private:
    os::WindowId m_reply;
    const int m_burst;
    int64_t m_count { 0 };
    os::Thread m_thread;
    std::atomic<os::WindowId> m_window { 0 };
};

// Posts `burst` pings per iteration and waits for the pong.
void QueuePosts(benchmark::State& state, int burst)
{
    const auto [here, other] = Placement(state);
    Pinned pin(here);
    Counter mine;
    const os::WindowId reply = os::CreateWindow(mine);
    {
        Server server(other, reply, burst);
        os::Message message;
        for (auto _ : state) {
            for (int i = 0; i < burst; ++i)
                os::Post(server.Window(), kPing, static_cast<os::WParam>(i));
            os::Get(message);
        }
    }
    os::DestroyWindow(reply);
    state.SetItemsProcessed(state.iterations() * burst);
}

void QueueRoundTrip(benchmark::State& state)
{
    QueuePosts(state, 1);
}
BENCHMARK(QueueRoundTrip)->Apply(Placements);

void QueueBurst(benchmark::State& state)
{
    QueuePosts(state, kBurst);
}
BENCHMARK(QueueBurst)->Apply(Placements);

// A send from this thread to a window served by another thread's loop, and back.
void QueueSend(benchmark::State& state)
{
    const auto [here, other] = Placement(state);
    Pinned pin(here);
    Server server(other, 0, 1);
    os::WParam value = 0;
    for (auto _ : state)
        value = static_cast<os::WParam>(os::Send(server.Window(), kPing, value));
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueSend)->Apply(Placements);

// The peer of the posts: a deque under a mutex, a condition variable woken after each push.
class MutexQueue {
public:
    void Push(uint32_t message)
    {
        {
            std::lock_guard guard(m_lock);
            m_items.push_back(message);
        }
        m_ready.notify_one();
    }
    uint32_t Pop()
    {
        std::unique_lock guard(m_lock);
        m_ready.wait(guard, [this] { return !m_items.empty(); });
        const uint32_t message = m_items.front();
        m_items.pop_front();
        return message;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<uint32_t> m_items;
};

void MutexQueuePosts(benchmark::State& state, int burst)
{
    const auto [here, other] = Placement(state);
    Pinned pin(here);
    MutexQueue toServer;
    MutexQueue toClient;
    std::thread server([&, cpu = other] {
        Pinned serverPin(cpu);
        int64_t count = 0;
        for (;;) {
            const uint32_t message = toServer.Pop();
            if (message == kStop)
                return;
            if (++count % burst == 0)
                toClient.Push(kPong);
        }
    });
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i)
            toServer.Push(kPing);
        benchmark::DoNotOptimize(toClient.Pop());
    }
    toServer.Push(kStop);
    server.join();
    state.SetItemsProcessed(state.iterations() * burst);
}

void MutexQueueRoundTrip(benchmark::State& state)
{
    MutexQueuePosts(state, 1);
}
BENCHMARK(MutexQueueRoundTrip)->Apply(Placements);

void MutexQueueBurst(benchmark::State& state)
{
    MutexQueuePosts(state, kBurst);
}
BENCHMARK(MutexQueueBurst)->Apply(Placements);

// The peer of the send: two eventfds, a blocking write and read each way.
void EventfdPingPong(benchmark::State& state)
{
    const auto [here, other] = Placement(state);
    Pinned pin(here);
    const int toServer = eventfd(0, EFD_CLOEXEC);
    const int toClient = eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> stop { false };
    std::thread server([&, cpu = other] {
        Pinned serverPin(cpu);
        uint64_t value = 0;
        while (read(toServer, &value, sizeof value) == sizeof value && !stop.load()) {
            ++value;
            if (write(toClient, &value, sizeof value) != sizeof value)
                return;
        }
    });
    uint64_t value = 1;
    for (auto _ : state) {
        if (write(toServer, &value, sizeof value) != sizeof value
            || read(toClient, &value, sizeof value) != sizeof value)
            state.SkipWithError("eventfd failed");
    }
    stop = true;
    const uint64_t one = 1;
    benchmark::DoNotOptimize(write(toServer, &one, sizeof one));
    server.join();
    close(toServer);
    close(toClient);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EventfdPingPong)->Apply(Placements);

} // namespace
