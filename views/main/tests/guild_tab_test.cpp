// The guild tab: which guild it shows, its member lines with their menu and double click.
#include "client/client.h"
#include "core/room_controls.h"
#include "core/test_controls.h"
#include "os/text/encoding.h"
#include "portal/game_descriptor.h"
#include "protocol/game_catalogue.h"
#include "protocol/guild_requests.h"
#include "protocol/session_requests.h"
#include "shell/message_pool.h"
#include "shell/tests/frame_test_support.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/sprite_icon.h"
#include "skin/popup_menu.h"
#include "skin/resource_manager.h"
#include "stream/stream_writer.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/main/friend_list_pane.h"
#include "views/main/friend_tree_items.h"
#include "views/main/game_marks.h"
#include "views/main/guild_tab.h"
#include "views/main/main_commands.h"
#include "views/main/main_pane.h"
#include "views/main/tests/main_window_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr uint32_t kPuzzle = 0x17004; // guilds, one identity for all servers
constexpr uint32_t kLegend = 0x1200B; // guilds, an identity per server, levels
constexpr uint64_t kPortalHigh = uint64_t { 0x10000000 } << 32;
constexpr uint64_t kLegendHigh = uint64_t { 0x1000000F } << 32;

CRZGuildInfoRecord Guild(uint64_t serial, uint32_t gameCode)
{
    CRZGuildInfoRecord guild;
    guild.m_guildSerial = CRZSerial64::FromValue(serial);
    guild.m_gameCode = gameCode;
    return guild;
}

CRZGuildMemberRecord Member(
    uint64_t serial, const char16_t* name, uint32_t characterKey, uint8_t inGame = 0, uint32_t classLevel = 0xFFFFFFFF)
{
    CRZGuildMemberRecord member;
    member.m_memberSerial = CRZSerial64::FromValue(serial);
    RZCopyWide(member.m_loginId, name);
    RZCopyWide(member.m_memberName, name);
    member.m_inGame = inGame;
    member.m_classLevel = classLevel;
    member.m_characterKey = characterKey;
    return member;
}

constexpr uint64_t kOwnSerial = 100001;

// Authenticated as the demo world's account, whose serial the client then knows.
void LogIn()
{
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();
    ASSERT_EQ(client.LoginAuth(u"demo", u"zelvo1234", 0, nullptr, 0), 0u);
    CRZUserDetailRecord me;
    client.GetMyInfo(me);
    ASSERT_EQ(client.GetMySerial(), kOwnSerial);
}

TEST(GuildChoice, PortalGuildsFollowTheRememberedChoiceAndGameGuildsTheOnlineCharacter)
{
    CRZGuildListRecord guilds;
    guilds.m_guilds = { Guild(kLegendHigh | 1, kLegend), Guild(kPortalHigh | 2, kRZHomePortalGameCode),
        Guild(kPortalHigh | 3, kRZHomePortalGameCode), Guild(kPuzzle, kPuzzle), Guild(kPuzzle + 1, kPuzzle),
        Guild(kLegendHigh | 4, kLegend), Guild(kLegendHigh | 5, kLegend) };
    // Guilds 1 and 4 of the legend are known, each with character 7 online; 5 is not known yet.
    const RZGuildInfoLookup lookup = [](uint64_t serial, CRZGuildOnlineInfoExRecord& info) {
        if (serial != (kLegendHigh | 1) && serial != (kLegendHigh | 4))
            return false;
        info.m_members = { Member(900, u"x", 7) };
        return true;
    };
    struct Case {
        const char* what;
        uint32_t gameCode;
        uint32_t characterKey;
        std::map<uint32_t, uint64_t> choices;
        uint64_t chosen; // 0: none
        std::vector<uint64_t> watch;
    } const cases[] = {
        { "no choice yet: the first portal guild", kRZHomePortalGameCode, 0, {}, kPortalHigh | 2, {} },
        { "the remembered second one", kRZHomePortalGameCode, 0, { { 0x10000000, kPortalHigh | 3 } }, kPortalHigh | 3,
            {} },
        { "a remembered guild no longer listed", kRZHomePortalGameCode, 0, { { 0x10000000, kPortalHigh | 9 } },
            kPortalHigh | 2, {} },
        { "one identity: the game's first guild", kPuzzle, 1, {}, kPuzzle, {} },
        { "the last known guild with the character online", kLegend, 7, {}, kLegendHigh | 4, { kLegendHigh | 5 } },
        { "the character online in none", kLegend, 8, {}, 0, { kLegendHigh | 5 } },
        { "a game without guilds of the user", 0x12101, 1, {}, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RZGuildChoice choice = ChooseGuild(guilds, c.gameCode, c.characterKey, c.choices, lookup);
        EXPECT_EQ(choice.guild ? choice.guild->m_guildSerial.GetValue() : 0, c.chosen);
        EXPECT_EQ(choice.watch, c.watch);
    }
    EXPECT_TRUE(HasSeveralPortalGuilds(guilds));
    guilds.m_guilds.erase(guilds.m_guilds.begin() + 2);
    EXPECT_FALSE(HasSeveralPortalGuilds(guilds));
    guilds.m_guilds.erase(guilds.m_guilds.begin() + 1);
    EXPECT_FALSE(ChooseGuild(guilds, kRZHomePortalGameCode, 0, {}, lookup).guild) << "no portal guild at all";
}

// Member lines on the shipped skin, the user logged in to the stand-in core as "demo".
class GuildMemberTest : public ::testing::Test {
protected:
    static constexpr uint64_t kGuild = kLegendHigh | 0x3003;

    void SetUp() override
    {
        zqcore::Reset();
        LogIn();
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        ASSERT_EQ(m_stack.CreateAt(0, 0, 200, 300), 1);
        m_header = CRZGuildGroupHeaderCtrl::AddToStack(
            m_stack, std::make_unique<CRZGuildGroupHeaderCtrl>(), u"온라인 길드원");
        ASSERT_NE(m_header, nullptr);
    }
    void TearDown() override
    {
        m_stack.Destroy();
        CSkinResourceManager::GetInstance()->Clear();
        CRZClient::GetInstance().ResetCaches();
        zqcore::StopEventThread();
    }

    CRZGuildMemberItemCtrl* Add(const CRZGuildMemberRecord& member, uint32_t gameCode, uint32_t characterKey)
    {
        return CRZGuildMemberItemCtrl::AddToGroup(
            *m_header, std::make_unique<CRZGuildMemberItemCtrl>(kGuild, member, gameCode, characterKey));
    }
    static std::vector<std::string> MenuOf(CRZGuildMemberItemCtrl& item, std::vector<uint8_t>* data = nullptr)
    {
        CSkinPopupMenu menu;
        item.OnMenuPopup(kGuildMemberMenu, &menu);
        std::vector<std::string> rows;
        for (CSkinMenuItemCtrl* row : menu.Items()) {
            rows.push_back(row->GetKind() == CSkinMenuItemCtrl::kSeparator
                    ? "-"
                    : std::to_string(row->GetId()) + " " + os::Utf16ToUtf8(row->GetText()));
            if (data && row->GetKind() == CSkinMenuItemCtrl::kCommand) {
                EXPECT_TRUE(data->empty() || *data == row->GetData()) << "every row carries the same data";
                *data = row->GetData();
            }
        }
        return rows;
    }
    static size_t SessionRequests()
    {
        size_t count = 0;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            count += request.code == CRZRequestSessionToOtherFunc::kCode;
        return count;
    }

    zqtest::TempHome m_home;
    CSkinStackCtrl m_stack;
    CRZGuildGroupHeaderCtrl* m_header { nullptr };
};

TEST_F(GuildMemberTest, TheOwnEntryOffersOnlyItsInformationAndDoubleClickingItDoesNothing)
{
    CRZGuildMemberItemCtrl* self = Add(Member(kOwnSerial, u"데모", 3), kLegend, 3);
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->IsSelf());
    EXPECT_EQ(MenuOf(*self), std::vector<std::string> { "131 내 정보 보기" });
    self->OnMouseLButtonDblClick(0, 0, 0);
    EXPECT_EQ(SessionRequests(), 0u);
}

TEST_F(GuildMemberTest, AnotherMemberOffersChatFriendNoteAndInformationWithDataTheMainViewReads)
{
    // Character key 0 goes out as 1, in the menu data as in the chat request.
    CRZGuildMemberItemCtrl* other = Add(Member(200004, u"누리", 0, 1, 0x0A00002A), kLegend, 0);
    ASSERT_NE(other, nullptr);
    std::vector<uint8_t> data;
    EXPECT_EQ(MenuOf(*other, &data),
        (std::vector<std::string> {
            "129 대화하기", "132 친구 추가", "-", "130 쪽지보내기", "-", "131 길드원 정보 보기" }));

    // What the main view's commands 129 to 132 read from the menu's data.
    const uint32_t ticket = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
    CRZCommandPayload payload(static_cast<os::LParam>(ticket));
    CRZGuildMemberRecord member;
    uint32_t gameCode = 0;
    uint32_t characterKey = 0;
    uint64_t guild = 0;
    ASSERT_TRUE(payload.Read(member));
    ASSERT_TRUE(payload.ReadU32(gameCode));
    ASSERT_TRUE(payload.ReadU32(characterKey));
    ASSERT_TRUE(payload.ReadU64(guild));
    EXPECT_EQ(member.m_memberSerial.GetValue(), 200004u);
    EXPECT_EQ(os::Utf16ToUtf8(member.m_memberName), "누리");
    EXPECT_EQ(member.m_classLevel, 0x0A00002Au);
    EXPECT_EQ(gameCode, kLegend);
    EXPECT_EQ(characterKey, 1u);
    EXPECT_EQ(guild, kGuild);
    uint32_t extra = 0;
    EXPECT_FALSE(payload.ReadU32(extra)) << "nothing follows the guild serial";

    other->OnMouseLButtonDblClick(0, 0, 0);
    ASSERT_EQ(SessionRequests(), 1u);
    auto request = zqcore::LastRequest(CRZRequestSessionToOtherFunc::kCode);
    auto* toOther = dynamic_cast<CRZRequestSessionToOtherFunc*>(request.get());
    ASSERT_NE(toOther, nullptr);
    EXPECT_EQ(os::Utf16ToUtf8(toOther->m_targetId), "누리");
    EXPECT_EQ(toOther->m_gameCode, kLegend);
    EXPECT_EQ(toOther->m_gameWord, 1u);
}

TEST_F(GuildMemberTest, LinesShowTheGameClassLevelAndTheInGameMarkOnlyInAGame)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    CRZGuildMemberItemCtrl* player = Add(Member(200004, u"누리", 5, 1, 0x0A00002A), kLegend, 5);
    CRZGuildMemberItemCtrl* unknown = Add(Member(200005, u"가람", 5, 0), kLegend, 5);
    CRZGuildMemberItemCtrl* portal = Add(Member(200001, u"별빛", 1, 1, 7), kRZHomePortalGameCode, 1);
    ASSERT_TRUE(player && unknown && portal);

    EXPECT_EQ(os::Utf16ToUtf8(player->GetStatus()), "(게임중)");
    EXPECT_NE(player->GetBadge(), nullptr);
    EXPECT_EQ(player->GetIconCell(), static_cast<uint32_t>(games.GetClassIndex(kLegend, 0x0A00002A)));
    EXPECT_EQ(player->GetLevel(), 42);
    EXPECT_NE(player->GetLevelDigits(), nullptr);
    EXPECT_EQ(player->GetTitleColor(), kOnlineTitleColor);

    // An unknown class and level reads as 0 in a game that shows levels.
    EXPECT_EQ(unknown->GetStatus(), u"");
    EXPECT_EQ(unknown->GetBadge(), nullptr);
    EXPECT_EQ(unknown->GetLevel(), games.GetLevel(kLegend, 0));

    // The portal is no game: no in-game mark, the first cell, no level.
    EXPECT_EQ(portal->GetStatus(), u"");
    EXPECT_EQ(portal->GetBadge(), nullptr);
    EXPECT_EQ(portal->GetIconCell(), 0u);
    EXPECT_EQ(portal->GetLevelDigits(), nullptr);

    m_header->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    m_header->SetCountText(u"(3)");
    EXPECT_EQ(os::Utf16ToUtf8(m_header->GetShownTitle()), "온라인 길드원 (3)");
    ASSERT_EQ(m_header->GetItemCount(), 3u);
    EXPECT_EQ(m_header->GetItem(0), unknown) << "by name in the user's collation: 가람, 누리, 별빛";
    EXPECT_TRUE(m_header->IsExpanded());
}

// The friend list pane's guild tab, its controls made here as the template names them;
// the shell runs with stand-in views, the user logged in to the stand-in core as "demo".
class GuildTabTest : public shelltest::ShellFixture {
protected:
    static constexpr uint64_t kExplorers = kPortalHigh | 0x1001; // "젤보 탐험대"
    static constexpr uint64_t kAnglers = kPortalHigh | 0x1002; // "주말 낚시회"
    static constexpr uint64_t kWolves = uint64_t { kRZClanLauncherCode } << 32 | 0x3003; // "푸른 늑대", a clan

    void SetUp() override
    {
        ShellFixture::SetUp();
        LogIn();
        ASSERT_EQ(m_pane.CreateAt(0, 0, 300, 400), 1);
        Add(m_pane, u"content_friend_pane", true);
        m_guildPane = Add(m_pane, u"content_guild_pane", false);
        m_noGuildPane = Add(m_pane, u"content_noguild_pane", false);
        Add(m_pane, u"btn_tab_guild", true);
        Add(m_pane, u"img_btn_guild_disabled", false);
        Add(*m_guildPane, u"guildname_text", true, std::make_unique<CSkinTextCtrl>());
        for (const char16_t* name : { u"btn_guildselect", u"btn_guildhome", u"btn_guildmain", u"btn_joinchat" })
            Add(*m_guildPane, name, true);
        CSkinCtrl* members = Add(*m_guildPane, u"content_guild_memberList", true);
        m_stack
            = static_cast<CSkinStackCtrl*>(Add(*members, u"inner_content", true, std::make_unique<CSkinStackCtrl>()));
        m_help = Add(*members, u"txt_helpstring", false);
        Add(m_pane, u"btn_tab_friends", true);
        // The user looks at the guild tab: its member lines are made only while it shows.
        OpenTab(u"btn_tab_guild");
    }
    void OpenTab(const char16_t* button) { m_pane.OnNotify(kSkinNotifyClicked, m_pane.FindChild(button), 0); }
    void TearDown() override
    {
        m_pane.Destroy();
        CRZClient::GetInstance().ResetCaches();
        ShellFixture::TearDown();
    }

    static CSkinCtrl* Add(CSkinCtrl& parent, const char16_t* name, bool shown,
        std::unique_ptr<CSkinCtrl> control = std::make_unique<CSkinCtrl>())
    {
        CSkinCtrl* added = CSkinCtrl::CreateAt(parent, std::move(control), 0, 0, 60, 20);
        added->SetName(name);
        added->SetFlag(kSkinVisible, shown ? SkinFlagState::Set : SkinFlagState::Clear);
        return added;
    }
    bool Shown(const char16_t* name) const
    {
        CSkinCtrl* control = m_pane.FindChild(name);
        if (!control)
            control = m_guildPane->FindChild(name);
        return control && (control->GetFlags() & kSkinVisible);
    }
    // What the core reports of a guild, as the client caches it: the demo guild with
    // these members online.
    static void Report(uint64_t serial, const char16_t* name, std::vector<CRZGuildMemberRecord> members)
    {
        CRZGuildOnlineInfoExRecord info;
        info.m_guildSerial = CRZSerial64::FromValue(serial);
        RZCopyWide(info.m_guildName, name);
        info.m_guildWordB = 1;
        info.m_members = std::move(members);
        info.m_guildWordC = static_cast<uint32_t>(info.m_members.size());
        CRZClient::GetInstance().StoreGuildOnlineInfo(info);
    }
    static std::vector<uint64_t> Watched()
    {
        std::vector<uint64_t> watched;
        for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
            if (request.code == CRZMonitorGuildOnlineInfoExFunc::kCode) {
                CRZMonitorGuildOnlineInfoExFunc monitor;
                CRZStreamBuffer stream;
                monitor.SetRequest();
                if (stream.Attach(request.frame.data(), request.frame.size(), 0) && monitor.Deserialize(stream))
                    watched.push_back(monitor.m_guildSerial);
            }
        return watched;
    }
    // The home button's left edge in the guild pane.
    int32_t HomeLeft() const
    {
        return m_guildPane->FindChild(u"btn_guildhome")->GetRect().x - m_guildPane->GetRect().x;
    }
    std::string GuildName() const
    {
        std::u16string text;
        static_cast<CSkinTextCtrl*>(m_guildPane->FindChild(u"guildname_text"))->GetText(text);
        return os::Utf16ToUtf8(text);
    }
    std::vector<std::string> MemberNames() const
    {
        std::vector<std::string> names;
        if (m_stack->GetItemCount() == 1)
            for (size_t i = 0; i < m_stack->GetItem(0)->GetItemCount(); ++i)
                names.push_back(os::Utf16ToUtf8(m_stack->GetItem(0)->GetItem(i)->GetItemName()));
        return names;
    }

    CRZFriendListPane m_pane;
    CSkinCtrl* m_guildPane { nullptr };
    CSkinCtrl* m_noGuildPane { nullptr };
    CSkinStackCtrl* m_stack { nullptr };
    CSkinCtrl* m_help { nullptr };
};

TEST_F(GuildTabTest, TwoPortalGuildsShowTheFirstUntilTheUserChoosesTheSecond)
{
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    EXPECT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), kExplorers);
    EXPECT_EQ(GuildName(), "젤보 탐험대");
    EXPECT_TRUE(Shown(u"btn_guildselect")) << "two portal guilds to choose from";
    EXPECT_FALSE(Shown(u"btn_joinchat")) << "portal guilds have no guild chat";
    const int32_t homeAlone = HomeLeft();
    EXPECT_TRUE(m_help->GetFlags() & kSkinVisible) << "the members are not known yet";
    EXPECT_EQ(Watched(), std::vector<uint64_t> { kExplorers });

    Report(kExplorers, u"젤보 탐험대", { Member(100002, u"하늘", 1), Member(200001, u"별빛", 1, 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    EXPECT_FALSE(m_help->GetFlags() & kSkinVisible);
    EXPECT_EQ(MemberNames(), (std::vector<std::string> { "별빛", "하늘" }));
    EXPECT_EQ(os::Utf16ToUtf8(static_cast<CRZGuildGroupHeaderCtrl*>(m_stack->GetItem(0))->GetShownTitle()),
        "온라인 길드원 (2)");

    // The menu offers the portal's guilds; the second is chosen (command 135).
    CSkinPopupMenu menu;
    m_pane.FillGuildMenu(&menu);
    std::vector<std::string> rows;
    for (CSkinMenuItemCtrl* row : menu.Items()) {
        const std::vector<uint8_t>& data = row->GetData();
        const uint32_t ticket
            = CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size()));
        CRZCommandPayload payload(static_cast<os::LParam>(ticket));
        uint64_t serial = 0;
        EXPECT_TRUE(payload.ReadU64(serial));
        rows.push_back(std::to_string(row->GetId()) + " " + os::Utf16ToUtf8(row->GetText()) + " "
            + std::to_string(serial & 0xFFFF));
    }
    EXPECT_EQ(rows, (std::vector<std::string> { "135 젤보 탐험대 4097", "135 주말 낚시회 4098" }));
    m_pane.SelectGuild(kAnglers);
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, true);
    EXPECT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), kAnglers);
    EXPECT_EQ(GuildName(), "주말 낚시회");
    EXPECT_TRUE(MemberNames().empty()) << "the other guild's members went";

    Report(kAnglers, u"주말 낚시회", { Member(200003, u"바다", 1) });
    for (int build = 0; build < 2; ++build) {
        m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
        EXPECT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), kAnglers);
        EXPECT_EQ(MemberNames(), std::vector<std::string> { "바다" });
    }

    // In a game with guild chat the home button makes room for the chat button.
    Report(kWolves, u"푸른 늑대", { Member(100005, u"서연", 5) });
    m_pane.BuildGuildTab(kLegend, 5, false);
    EXPECT_EQ(homeAlone - HomeLeft(), 254 - 196);
}

TEST_F(GuildTabTest, AnUnchangedGuildLeavesTheMemberListAsItIsAndAChangeRebuildsIt)
{
    Report(kExplorers, u"젤보 탐험대", { Member(100002, u"하늘", 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    ASSERT_EQ(MemberNames(), std::vector<std::string> { "하늘" });
    CSkinGroupItemCtrl* line = m_stack->GetItem(0)->GetItem(0);
    line->SetStatus(u"mark"); // a rebuild would make a new line without it

    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    ASSERT_EQ(m_stack->GetItemCount(), 1u);
    EXPECT_EQ(m_stack->GetItem(0)->GetItem(0)->GetStatus(), u"mark");

    // A member starting a game changes what the tab shows.
    Report(kExplorers, u"젤보 탐험대", { Member(100002, u"하늘", 1, 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    ASSERT_EQ(MemberNames(), std::vector<std::string> { "하늘" });
    EXPECT_EQ(m_stack->GetItem(0)->GetItem(0)->GetStatus(), u"") << "rebuilt (the portal shows no in-game mark)";

    m_stack->GetItem(0)->GetItem(0)->SetStatus(u"mark");
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, true);
    EXPECT_EQ(m_stack->GetItem(0)->GetItem(0)->GetStatus(), u"") << "a forced build rebuilds";
}

// A build while the friends tab shows keeps the guild's members but makes no line for
// them; the guild tab makes them when it opens, and a build while it shows at once.
TEST_F(GuildTabTest, TheMemberLinesAreMadeWhenTheGuildTabShows)
{
    OpenTab(u"btn_tab_friends");
    ASSERT_EQ(m_pane.GetCurrentTab(), 0);
    Report(kExplorers, u"젤보 탐험대", { Member(100002, u"하늘", 1), Member(200001, u"별빛", 1, 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    EXPECT_EQ(m_pane.GetCurrentGuild().m_members.size(), 2u);
    EXPECT_EQ(GuildName(), "젤보 탐험대");
    EXPECT_EQ(m_stack->GetItemCount(), 0u) << "no line while the tab is closed";

    OpenTab(u"btn_tab_guild");
    EXPECT_EQ(MemberNames(), (std::vector<std::string> { "별빛", "하늘" }));
    EXPECT_EQ(os::Utf16ToUtf8(static_cast<CRZGuildGroupHeaderCtrl*>(m_stack->GetItem(0))->GetShownTitle()),
        "온라인 길드원 (2)");

    Report(kExplorers, u"젤보 탐험대", { Member(100002, u"하늘", 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    EXPECT_EQ(MemberNames(), std::vector<std::string> { "하늘" }) << "made at once while the tab shows";
    OpenTab(u"btn_tab_friends");
    OpenTab(u"btn_tab_guild");
    EXPECT_EQ(MemberNames(), std::vector<std::string> { "하늘" }) << "opened again, the same lines";
}

TEST_F(GuildTabTest, AGuildWhereTheCharacterIsNotOnlineIsNotShownInAGameWithAnIdentityPerServer)
{
    // The guild tab is open on the clan guild of character 5.
    Report(kWolves, u"푸른 늑대", { Member(100005, u"서연", 5), Member(200004, u"누리", 9) });
    m_guildPane->SetFlag(kSkinVisible, SkinFlagState::Set);
    m_pane.BuildGuildTab(kLegend, 5, false);
    EXPECT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), kWolves);
    EXPECT_TRUE(Shown(u"btn_joinchat")) << "the legend has guild chat";
    EXPECT_FALSE(Shown(u"btn_guildselect"));
    EXPECT_EQ(MemberNames(), (std::vector<std::string> { "누리", "서연" }));

    // Character 7 is online in none of the user's guilds of the game.
    m_pane.BuildGuildTab(kLegend, 7, false);
    EXPECT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), 0u);
    EXPECT_FALSE(m_guildPane->GetFlags() & kSkinVisible);
    EXPECT_TRUE(m_noGuildPane->GetFlags() & kSkinVisible);
    EXPECT_TRUE(Watched().empty()) << "the guild is known already";

    // A game without guilds hides the tab.
    m_pane.BuildGuildTab(0x17005, 1, false);
    EXPECT_FALSE(Shown(u"btn_tab_guild"));
    EXPECT_TRUE(Shown(u"img_btn_guild_disabled"));
    EXPECT_TRUE(Shown(u"content_friend_pane"));
    EXPECT_FALSE(m_noGuildPane->GetFlags() & kSkinVisible);
    EXPECT_EQ(m_pane.GetCurrentTab(), 0);
}

TEST_F(GuildTabTest, AClanGuildsChatOpensOnlyForAMemberOnlineInIt)
{
    // A clan guild of the portal's list (clan guilds carry the clan launcher code).
    constexpr uint64_t kClan = uint64_t { kRZClanLauncherCode } << 32 | 0x77;
    RZWorld world = zqcore::GetWorld();
    world.m_guilds = { { kClan, kRZHomePortalGameCode, 1, u"clan", u"번개 클랜", {} } };
    zqcore::SetWorld(world);
    LogIn();
    Start();

    Report(kClan, u"번개 클랜", { Member(200009, u"번개", 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    ASSERT_EQ(m_pane.GetCurrentGuild().m_guildSerial.GetValue(), kClan);
    EXPECT_TRUE(m_pane.OnGuildButton(u"btn_joinchat"));
    Settle();
    EXPECT_TRUE(Windows(kClanChatFrames).empty()) << "the user is not online in the clan";
    for (const zqcore::RZRecordedRequest& request : zqcore::Requests())
        EXPECT_NE(request.code, CRZJoinToChatRoomExFunc::kCode) << "nor does a clan join a guild chat room";

    Report(kClan, u"번개 클랜", { Member(200009, u"번개", 1), Member(kOwnSerial, u"데모", 1) });
    m_pane.BuildGuildTab(kRZHomePortalGameCode, 0, false);
    EXPECT_TRUE(m_pane.OnGuildButton(u"btn_joinchat"));
    Settle();
    EXPECT_EQ(Windows(kClanChatFrames).size(), 1u);
    EXPECT_FALSE(m_pane.OnGuildButton(u"btn_adduser")) << "not a guild button";
}

} // namespace

namespace {

// The guild tab of the real main window against the demo world: its guilds, and their
// online members as the core reports them.
class GuildTabWindowTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The game's icon sheet, as the portal hands it to the program's sprites at start-up
        // (looked up afresh: each test loads the skin again).
        m_previousSheets = SetSkinIconSheetLookup([](uint32_t gameCode) -> const os::Image* {
            const char16_t* name = CRZGameDescriptorRegistry::GetInstance().GetResourceName(gameCode, kGameIconSheet);
            return name ? SharedSkinImage(name) : nullptr;
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetSkinIconSheetLookup(m_previousSheets);
    }
    SkinIconSheetLookup m_previousSheets { nullptr };
    struct Look {
        uint64_t guild { 0 };
        std::string name;
        bool selectShown { false };
        bool helpShown { false };
        std::vector<std::string> members;
    };
    Look GuildLook()
    {
        Look look;
        OnMain([&] {
            CRZFriendListPane* list = MainView()->GetPane()->GetFriendList();
            ASSERT_NE(list, nullptr);
            CSkinCtrl* guildPane = list->FindChild(u"content_guild_pane");
            ASSERT_NE(guildPane, nullptr);
            look.guild = list->GetCurrentGuild().m_guildSerial.GetValue();
            look.name = mainwindowtest::TextOf(guildPane, u"guildname_text");
            look.selectShown = mainwindowtest::Shown(guildPane, u"btn_guildselect");
            CSkinCtrl* members = guildPane->FindChild(u"content_guild_memberlist");
            look.helpShown = mainwindowtest::Shown(members, u"txt_helpstring");
            auto* stack = members->FindChild<CSkinStackCtrl>(u"inner_content");
            for (size_t g = 0; stack && g < stack->GetItemCount(); ++g) {
                auto* header = static_cast<CRZGuildGroupHeaderCtrl*>(stack->GetItem(g));
                look.members.push_back(os::Utf16ToUtf8(header->GetShownTitle()));
                for (size_t i = 0; i < header->GetItemCount(); ++i)
                    look.members.push_back(
                        "  " + os::Utf16ToUtf8(header->GetItem(i)->GetItemName() + header->GetItem(i)->GetStatus()));
            }
        });
        return look;
    }
    // The core's events reach the windows.
    void Deliver()
    {
        zqcore::WaitIdle();
        Settle();
    }
};

TEST_F(GuildTabWindowTest, TheDemoGuildsShowTheirOnlineMembersAsTheCoreReportsThem)
{
    std::filesystem::create_directories(zqtest::BuildDir() / "skin_snapshots");
    Start();
    SubmitLogin(u"demo", u"zelvo1234");
    ASSERT_EQ(LoginView(), nullptr);
    m_display.AdvanceTime(600); // the first build of the list
    Settle();
    Deliver();
    OnMain([&] {
        CRZMainPane* pane = MainView()->GetPane();
        pane->ShowFriendList(SkinVisibility::Shown, RZListSlide::Instant);
        CRZFriendListPane* list = pane->GetFriendList();
        list->OnNotify(kSkinNotifyClicked, list->FindChild(u"btn_tab_guild"), 0);
    });
    Settle();
    // The guild's tab starts under the tab buttons, where the friends tab's sorting stands:
    // no empty band is left of that row.
    OnMain([&] {
        CRZFriendListPane* list = MainView()->GetPane()->GetFriendList();
        const CSkinRect tab = list->FindChild(u"btn_tab_guild")->GetRect();
        const CSkinRect guild = list->FindChild(u"content_guild_pane")->GetRect();
        EXPECT_GE(guild.y, tab.y + tab.height);
        EXPECT_LE(guild.y, tab.y + tab.height + 8) << "the guild pane right under the tabs";
        EXPECT_FALSE(mainwindowtest::Shown(list, u"img_friendlist_line")) << "the friends tab's line";
    });

    // The first of the two portal guilds, its members as the core reported them on watch.
    Look look = GuildLook();
    EXPECT_EQ(look.guild, kPortalHigh | 0x1001);
    EXPECT_EQ(look.name, "젤보 탐험대");
    EXPECT_TRUE(look.selectShown);
    EXPECT_FALSE(look.helpShown);
    EXPECT_EQ(look.members, (std::vector<std::string> { "온라인 길드원 (4)", "  데모", "  민수", "  별빛", "  하늘" }));
    EXPECT_TRUE(m_display.SaveSnapshot(zqtest::BuildDir() / "skin_snapshots" / "main_window_guild_tab.png"));
    // The first member's class icon is drawn from the portal's icon sheet.
    os::Point icon;
    OnMain([&] {
        CSkinCtrl* members = MainView()
                                 ->GetPane()
                                 ->GetFriendList()
                                 ->FindChild(u"content_guild_pane")
                                 ->FindChild(u"content_guild_memberlist");
        auto* stack = static_cast<CSkinStackCtrl*>(members->FindChild(u"inner_content"));
        const CSkinRect line = stack->GetItem(0)->GetItem(0)->GetRect();
        icon = os::ClientToScreen(MainWindow(), { line.x + 27, line.y + 10 });
    });
    EXPECT_NE(m_display.Snapshot().ColorAt(icon.x, icon.y) | 0x0F0F0F0F, 0xFFFFFFFFu) << "not the line's white";

    // A member comes online: the guild under watch reports it, and the tab follows.
    ASSERT_TRUE(zqcore::SetGuildMemberState(u"taeyang", 10, 0));
    Deliver();
    EXPECT_EQ(GuildLook().members,
        (std::vector<std::string> { "온라인 길드원 (5)", "  데모", "  민수", "  별빛", "  태양", "  하늘" }));

    // The other portal guild, chosen from the guild menu (command 135).
    CRZStreamBuffer stream;
    CRZStreamWriter writer(&stream);
    writer.WriteU64(kPortalHigh | 0x1002);
    const uint8_t* frame = stream.Finalize();
    ASSERT_NE(frame, nullptr);
    PostCommand(RZCMD_SELECT_GUILD, CRZMessagePool::GetInstance().StoreTicket(frame, stream.GetTotalSize()));
    Deliver();
    look = GuildLook();
    EXPECT_EQ(look.guild, kPortalHigh | 0x1002);
    EXPECT_EQ(look.name, "주말 낚시회");
    EXPECT_EQ(look.members, (std::vector<std::string> { "온라인 길드원 (3)", "  데모", "  바다", "  지우" }));
}

} // namespace
