#include "client/region_table.h"

#include <gtest/gtest.h>

namespace {

CRZRegionTable& Table()
{
    return CRZRegionTable::GetInstance();
}

// Restores the selection and the note service that a test changed.
struct SelectionGuard {
    ~SelectionGuard()
    {
        Table().SetCurrentRegion(CRZRegionTable::kHomeRegion);
        Table().SetCurrentSubKey(0);
    }
};

TEST(RegionTable, HomeEditionAndFallbacks)
{
    CRZRegionTable& table = Table();
    EXPECT_EQ(table.GetDisplayName(), u"Zelvo");
    EXPECT_EQ(table.GetCountryCode(), u"KR");
    EXPECT_EQ(table.GetSubFolderName(), u"Common");
    EXPECT_TRUE(table.UseSharedFolder());
    EXPECT_EQ(table.GetRegionCode16(), 1);
    EXPECT_EQ(table.GetReportConfigUrl(), table.GetPlatformBaseUrl() + u"/common/pfrpt_config.xml");
    EXPECT_EQ(table.GetVersionFileUrl(), table.GetPlatformBaseUrl() + u"/Messenger/version.xml");
    EXPECT_EQ(table.GetUserIdPrefix().size(), 5u);
    EXPECT_EQ(table.GetUserIdPrefix().back(), u':');
    EXPECT_EQ(table.GetOptionFlag2(), 1);
    EXPECT_EQ(table.GetOptionValue1(), 5);

    // Missing edition: names from the home edition, flags and options fixed defaults.
    EXPECT_EQ(table.GetDisplayName(0x999), u"Zelvo");
    EXPECT_FALSE(table.UseSharedFolder(0x999));
    EXPECT_EQ(table.GetOptionValue3(0x999, 0), 0);
    EXPECT_EQ(table.GetOptionFlag1(0x999, 0), 1);
    EXPECT_EQ(table.GetOptionFlag2(0x999, 0), 0);
    EXPECT_EQ(table.GetNoteUrl(0x999, 0, 0), u"");
    // Edition present, sub-key missing: the home edition's sub-configuration 0.
    EXPECT_EQ(table.GetSubFolderName(0x100, 9), u"Common");
    EXPECT_EQ(&table.GetSubConfig(0x100, 9), table.GetHomeSubConfig());
    EXPECT_EQ(table.FindSubConfig(0x100, 9), nullptr);
    EXPECT_FALSE(table.SetVersionFileUrl(0x100, 9, u"x"));
    EXPECT_FALSE(table.SetPlatformBaseUrl(0x999, u"x"));
}

TEST(RegionTable, EveryEditionWithItsSubKeysAndPartition)
{
    struct Edition {
        int32_t code;
        std::vector<int32_t> subKeys;
        bool crcShard;
        bool sharedFolder;
    };
    const Edition editions[] = {
        { 1, { 0 }, false, true },
        { 0x100, { 0, 500, 501, 502, 503, 504 }, false, true },
        { 0x101, { 0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16 }, false, true },
        { 0x102, { 0, 300 }, false, true },
        { 0x103, { 0, 400 }, false, true },
        { 0x104, { 0, 700 }, false, true },
        { 0x105, { 1000 }, false, true },
        { 0x200, { 0, 200, 201, 202, 203 }, true, true },
        { 0x300, { 600 }, true, true },
        { 0x301, { 0, 800 }, false, true },
        { 0x400, { 900 }, false, false },
    };
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.code);
        const CRZRegionInfo* info = Table().GetRegionInfo(e.code);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_regionCode, e.code);
        EXPECT_EQ(info->m_regionCode16, static_cast<uint16_t>(e.code));
        EXPECT_EQ(info->m_useSharedFolder, e.sharedFolder);
        EXPECT_EQ(info->m_subConfigs.size(), e.subKeys.size());
        for (int32_t key : e.subKeys)
            EXPECT_TRUE(Table().HasSubConfig(e.code, key)) << key;
        EXPECT_EQ(info->ShardById(0), e.crcShard ? 28 : 0);
        EXPECT_EQ(info->ShardById(1), e.crcShard ? 121 : 0);
        EXPECT_EQ(info->m_reportConfigUrl.empty(), e.code != 1);
    }
}

TEST(RegionTable, HomeServersInOrder)
{
    const CRZRegionSubConfig* home = Table().GetHomeSubConfig();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->m_servers.size(), 26u);
    struct Group {
        size_t first, count;
        uint32_t type;
        uint16_t port;
    };
    for (const Group& g : { Group { 0, 8, 16, 47611 }, Group { 8, 10, 1, 36567 }, Group { 18, 4, 2, 36456 },
             Group { 22, 4, 3, 36210 } }) {
        for (size_t i = g.first; i < g.first + g.count; ++i) {
            EXPECT_EQ(home->m_servers[i].GetFirst(), 0u);
            EXPECT_EQ(home->m_servers[i].GetKind(), g.type) << i;
            EXPECT_EQ(home->m_servers[i].GetPort(), g.port) << i;
        }
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(home->m_servers[18 + i].GetHost()), home->m_servers[22 + i].GetHost());
}

TEST(RegionTable, Partitions)
{
    const CRZRegionInfo& home = Table().GetHomeRegionInfo();
    struct NameCase {
        const char16_t* name;
        uint8_t shard;
    };
    for (const NameCase& c : { NameCase { u"abc", 13 }, NameCase { u"ABC", 13 }, NameCase { u"aBc", 13 },
             NameCase { u"a", 0 }, NameCase { u"", 0 }, NameCase { nullptr, 0 } })
        EXPECT_EQ(home.ShardByName(c.name), c.shard) << (c.name ? "named" : "null");
    EXPECT_EQ(home.ShardById(0x12345678), 18);
    EXPECT_EQ(home.ShardById(0x80000000u), 0);
    EXPECT_EQ(home.ShardById(0xFF000000u), 127);
    EXPECT_EQ(home.ShardBySerial(0x0000000100000085ull), 5);
    EXPECT_EQ(Table().ShardBySerial(0x85), 5);
}

TEST(RegionTable, NoteServiceUrls)
{
    CRZRegionSubConfig config;
    config.SetNoteServiceUrl(u"http://n.invalid/ajax/default.aspx");
    EXPECT_EQ(config.GetNoteUrl(0), u"http://n.invalid/ajax/default.aspx?_vb=GetNoteUserInfo&_cs=0");
    EXPECT_EQ(config.GetNoteUrl(9), u"http://n.invalid/ajax/default.aspx?_vb=CreateReport&nts=%u&rrc=%d&rre=%s");
    config.SetNoteServiceUrl(nullptr);
    for (int i = 0; i < CRZRegionSubConfig::kNoteUrlCount; ++i)
        EXPECT_EQ(config.GetNoteUrl(i), u"");
    EXPECT_EQ(config.GetNoteUrl(10), u"");
    config.SetNoteUrl(10, u"extra");
    EXPECT_EQ(config.GetNoteUrl(10), u"extra");

    // The home edition has a note service; an edition without one answers false.
    EXPECT_TRUE(Table().HasNoteService());
    EXPECT_FALSE(Table().HasNoteService(0x102, 300));
}

TEST(RegionTable, GameCodesAndServerTypes)
{
    SelectionGuard guard;
    uint32_t game = 0x0123;
    uint32_t count = 0;
    EXPECT_EQ(Table().AddRegionCode(&game, &count), 1u);
    EXPECT_EQ(game, 0x00010123u);
    count = 3;
    EXPECT_EQ(Table().AddRegionCode(&game, &count), 3u);

    struct Case {
        int32_t region, subKey, type;
    };
    for (const Case& c : { Case { 0x101, 15, 1 }, Case { 0x101, 16, 2 }, Case { 0x101, 7, 3 }, Case { 0x101, 3, 0 },
             Case { 0x101, 1, 1 }, Case { 0x101, 12, 2 }, Case { 1, 15, 0 }, Case { 1, 7, 0 } }) {
        Table().SetCurrentRegion(c.region);
        Table().SetCurrentSubKey(c.subKey);
        EXPECT_EQ(Table().GetServerTypeOfSubKey(), c.type) << c.region << "/" << c.subKey;
    }
}

} // namespace
