// Run on its own as well (the test "portal_tables_first_use"), so that these are the
// process's first lookups of the game tables.
#include "portal/game_descriptor.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

struct Answers {
    const CRZGameInfoTable* table { nullptr };
    const CRZGameDescriptorRegistry* registry { nullptr };
    const CRZGameInfo* unknown { nullptr };
    GameCode edition { 0 };
    std::u16string title;
    const char16_t* displayName { nullptr };
};

// Two threads make the first lookups together: each table is built once, and both see
// it whole.
TEST(GameTablesFirstUse, TwoThreadsAskTogether)
{
    Answers answers[2];
    std::latch start(2);
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&start, &out = answers[i], i] {
            start.arrive_and_wait();
            // One thread starts with the descriptors, which build on the game table.
            if (i == 0) {
                out.registry = &CRZGameDescriptorRegistry::GetInstance();
                out.table = &CRZGameInfoTable::GetInstance();
            } else {
                out.table = &CRZGameInfoTable::GetInstance();
                out.registry = &CRZGameDescriptorRegistry::GetInstance();
            }
            out.unknown = &out.table->Find(0x01020001);
            out.edition = out.table->GetGameCodeByLauncherCode(0x10000010);
            out.title = out.table->GetTitle(0x1200B);
            out.displayName = out.registry->GetResourceName(0x1200B, kGameDisplayName);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Answers& a : answers) {
        EXPECT_EQ(a.table, &CRZGameInfoTable::GetInstance());
        EXPECT_EQ(a.registry, &CRZGameDescriptorRegistry::GetInstance());
        EXPECT_EQ(a.unknown, &GetUnknownGameInfo());
        EXPECT_EQ(a.edition, 0x1200Bu);
        EXPECT_EQ(a.title, u"바람의 전설");
        EXPECT_EQ(a.displayName, answers[0].displayName);
        EXPECT_EQ(std::u16string(a.displayName), u"바람의 전설");
    }
}

} // namespace
