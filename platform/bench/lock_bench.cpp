#include "platform/lock.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

namespace {

// glibc skips the atomic operations of its mutexes while a process has a single
// thread; the client always runs several, so the comparison starts one first.
const bool g_multiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

// The uncontended path: one compare-exchange in, one decrement out.
void CSLockUncontended(benchmark::State& state)
{
    CSLock lock;
    for (auto _ : state) {
        lock.Lock();
        lock.Unlock();
    }
}
BENCHMARK(CSLockUncontended);

void CSLockNested(benchmark::State& state)
{
    CSLock lock;
    lock.Lock();
    for (auto _ : state) {
        lock.Lock();
        lock.Unlock();
    }
    lock.Unlock();
}
BENCHMARK(CSLockNested);

void RecursiveMutexUncontended(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(RecursiveMutexUncontended);

void RecursiveMutexNested(benchmark::State& state)
{
    std::recursive_mutex mutex;
    mutex.lock();
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
    mutex.unlock();
}
BENCHMARK(RecursiveMutexNested);

} // namespace
