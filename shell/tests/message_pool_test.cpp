#include "shell/message_pool.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Payload(const CRZMessagePool& pool, uint32_t slot)
{
    uint32_t length = 99;
    const uint8_t* data = pool.Get(slot, &length);
    return data ? std::string(reinterpret_cast<const char*>(data), length) : "<null " + std::to_string(length) + ">";
}

TEST(MessagePool, SlotsGoRoundStartingAtOne)
{
    CRZMessagePool pool;
    std::vector<uint32_t> slots;
    for (int i = 1; i <= 33; ++i) {
        const std::string text = "payload " + std::to_string(i);
        slots.push_back(pool.Store(text.data(), static_cast<uint32_t>(text.size())));
    }
    EXPECT_EQ(slots[0], 1u);
    EXPECT_EQ(slots[1], 2u);
    EXPECT_EQ(slots[2], 3u);
    EXPECT_EQ(slots[30], 31u);
    EXPECT_EQ(slots[31], 0u);
    EXPECT_EQ(slots[32], 1u);
    EXPECT_EQ(Payload(pool, 1), "payload 33") << "the 33rd store took the first one's slot";
    EXPECT_EQ(Payload(pool, 2), "payload 2");
    EXPECT_EQ(Payload(pool, 2), "payload 2") << "reading leaves the payload in place";
    EXPECT_EQ(Payload(pool, 0), "payload 32");
}

TEST(MessagePool, EmptyStoresAndBadSlots)
{
    CRZMessagePool pool;
    EXPECT_EQ(Payload(pool, 5), "<null 0>") << "a fresh pool is empty";
    ASSERT_EQ(pool.Store("abc", 3), 1u);
    for (int i = 0; i < 31; ++i)
        pool.Store("x", 1);
    EXPECT_EQ(Payload(pool, 1), "abc");
    EXPECT_EQ(pool.Store("zzz", 0), 1u);
    EXPECT_EQ(Payload(pool, 1), "<null 0>") << "a store of nothing empties its slot";

    EXPECT_EQ(Payload(pool, 32), "<null 0>");
    EXPECT_EQ(Payload(pool, static_cast<uint32_t>(-1)), "<null 0>");
    EXPECT_EQ(pool.Get(40, nullptr), nullptr);
    EXPECT_EQ(pool.Store("y", 1), 2u) << "looking at bad slots stored nothing";
}

TEST(MessagePool, ConcurrentStoresTakeDifferentSlots)
{
    CRZMessagePool& pool = CRZMessagePool::GetInstance();
    EXPECT_EQ(&pool, &CRZMessagePool::GetInstance());
    constexpr int kThreads = 4, kEach = 8; // 32 stores: every slot exactly once
    std::vector<uint32_t> slots(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const uint8_t tag[2] = { static_cast<uint8_t>(t), static_cast<uint8_t>(i) };
                slots[t * kEach + i] = pool.Store(tag, 2);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<uint32_t>(slots.begin(), slots.end()).size(), 32u);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            uint32_t length = 0;
            const uint8_t* data = pool.Get(slots[t * kEach + i], &length);
            ASSERT_EQ(length, 2u);
            EXPECT_EQ(data[0], t);
            EXPECT_EQ(data[1], i);
        }
    }
}

} // namespace

namespace {

// A ticket names one store: after 32 more stores its slot holds another payload, and the
// ticket then gets nothing rather than that payload; no bytes give no ticket at all.
TEST(MessagePool, TicketsNeverHandOverAnotherPayload)
{
    CRZMessagePool pool;
    EXPECT_EQ(pool.StoreTicket(nullptr, 4), 0u);
    EXPECT_EQ(pool.StoreTicket("x", 0), 0u);
    std::vector<uint8_t> out { 1 };
    EXPECT_FALSE(pool.Take(0, out)) << "0 is \"no payload\", not slot 0";
    EXPECT_TRUE(out.empty());

    const uint32_t first = pool.StoreTicket("first", 5);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(pool.Take(first, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "first");
    ASSERT_TRUE(pool.Take(first, out)) << "taking leaves the payload for the next 31 stores";

    for (int i = 0; i < 31; ++i)
        pool.StoreTicket("other", 5);
    EXPECT_TRUE(pool.Take(first, out));
    const uint32_t wrapped = pool.Store("later", 5); // the plain form shares the slots
    EXPECT_EQ(wrapped, first % CRZMessagePool::kSlotCount);
    EXPECT_FALSE(pool.Take(first, out)) << "the slot came round again";
    EXPECT_TRUE(out.empty());
}

} // namespace
