#include "os/base/page_block.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Whether each page of the block is in memory.
std::vector<bool> Resident(const os::PageBlock& block)
{
    std::vector<unsigned char> pages((block.Size() + kPage - 1) / kPage);
    EXPECT_EQ(mincore(block.Data(), block.Size(), pages.data()), 0);
    std::vector<bool> resident;
    for (unsigned char page : pages)
        resident.push_back(page & 1);
    return resident;
}

TEST(PageBlock, StartsZeroAndTakesNoMemoryUntilWritten)
{
    os::PageBlock block(8 * kPage);
    ASSERT_NE(block.Data(), nullptr);
    EXPECT_EQ(block.Size(), 8 * kPage);
    EXPECT_EQ(Resident(block), std::vector<bool>(8, false));
    block.Data()[3 * kPage + 5] = 1;
    EXPECT_EQ(Resident(block), std::vector<bool>({ false, false, false, true, false, false, false, false }));
    EXPECT_EQ(block.Data()[3 * kPage + 4], 0);
}

TEST(PageBlock, ReleaseGivesBackOnlyThePagesWhollyInside)
{
    struct Case {
        const char* name;
        size_t from;
        size_t to;
        std::vector<bool> kept; // of 6 pages, all written before
    };
    const size_t p = kPage;
    const Case cases[] = {
        { "whole pages", 2 * p, 4 * p, { true, true, false, false, true, true } },
        { "partial ends kept", 1 * p + 1, 4 * p - 1, { true, true, false, true, true, true } },
        { "to the end and past it", 4 * p, 100 * p, { true, true, true, true, false, false } },
        { "a partial last page at the block's end", 5 * p + 1, 6 * p, { true, true, true, true, true, true } },
        { "within one page", p + 1, p + 9, { true, true, true, true, true, true } },
        { "empty range", 3 * p, 3 * p, { true, true, true, true, true, true } },
        { "backwards", 4 * p, 2 * p, { true, true, true, true, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::PageBlock block(6 * p);
        ASSERT_NE(block.Data(), nullptr);
        for (size_t i = 0; i < 6 * p; ++i)
            block.Data()[i] = static_cast<uint8_t>(i % 251 + 1);
        block.Release(c.from, c.to);
        EXPECT_EQ(Resident(block), c.kept);
        for (size_t page = 0; page < 6; ++page) {
            // A page given back reads as zero; a kept one kept every byte.
            const uint8_t first = block.Data()[page * p];
            const uint8_t last = block.Data()[page * p + p - 1];
            EXPECT_EQ(first, c.kept[page] ? static_cast<uint8_t>(page * p % 251 + 1) : 0) << page;
            EXPECT_EQ(last, c.kept[page] ? static_cast<uint8_t>((page * p + p - 1) % 251 + 1) : 0) << page;
        }
        // Still usable afterwards.
        block.Data()[4 * p] = 7;
        EXPECT_EQ(block.Data()[4 * p], 7);
    }
}

} // namespace
