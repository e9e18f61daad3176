#include "os/sync/thread.h"
#include "os/sync/wait.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

constexpr uint32_t kPing = os::kMsgUser + 1;
constexpr uint32_t kStop = os::kMsgUser + 2;

class Counter : public os::WindowHandler {
public:
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam) override
    {
        if (message == kStop)
            os::PostQuit(0);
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

// A send from this thread to a window served by another thread's loop, and back.
void CrossThreadSend(benchmark::State& state)
{
    std::atomic<os::WindowId> window { 0 };
    os::Event ready;
    Counter counter;
    os::Thread server;
    server.Start([&] {
        window = os::CreateWindow(counter);
        ready.Set();
        os::Message message;
        while (os::Get(message))
            os::Dispatch(message);
        os::DestroyWindow(window);
        return 0;
    });
    ready.Wait();
    os::WParam value = 0;
    for (auto _ : state)
        value = static_cast<os::WParam>(os::Send(window, kPing, value));
    benchmark::DoNotOptimize(value);
    os::Post(window, kStop);
    server.Join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CrossThreadSend)->UseRealTime();

// The same round trip with a bare mutex and condition variable, for comparison.
void ConditionVariablePingPong(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable changed;
    int turn = 0; // 0: the caller's, 1: the server's, 2: stop
    int64_t value = 0;
    std::thread server([&] {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return turn != 0; });
            if (turn == 2)
                return;
            ++value;
            turn = 0;
            changed.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock guard(lock);
        turn = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return turn == 0; });
    }
    {
        std::lock_guard guard(lock);
        turn = 2;
    }
    changed.notify_all();
    server.join();
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConditionVariablePingPong)->UseRealTime();

} // namespace
