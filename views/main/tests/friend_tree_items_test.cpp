// The friend tree's group headers and friend items with the shipped skin: their look,
// order, saved expanded state, menus and the command data they post, drags and drops.
#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/text/collate.h"
#include "os/text/encoding.h"
#include "portal/game_descriptor.h"
#include "protocol/friend_requests.h"
#include "protocol/game_catalogue.h"
#include "protocol/session_requests.h"
#include "shell/local_settings.h"
#include "shell/message_pool.h"
#include "skin/controls/sprite_icon.h"
#include "skin/drag_drop.h"
#include "skin/popup_menu.h"
#include "skin/resource_manager.h"
#include "stream/records/category_records.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"
#include "views/main/friend_tree_items.h"
#include "views/main/game_marks.h"
#include "views/main/group_state_store.h"
#include "views/main/main_commands.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A game with a descriptor that shows levels (the racing game), and a code of no game.
constexpr uint32_t kRacing = 0x17005;
constexpr uint32_t kNoGame = 0x1FFFF;

CRZFriendInfoRecord Friend(const char16_t* name, uint32_t status, uint64_t serial = 7, uint32_t flags = 0,
    uint32_t gameCode = kRZHomePortalGameCode, uint8_t inGame = 0)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_nickname, name);
    RZCopyWide(record.m_loginId, name);
    record.m_status = status;
    record.m_serial = CRZSerial64::FromValue(serial);
    record.m_key.m_serial = record.m_serial;
    record.m_key.m_ownerGameCode = kRZHomePortalGameCode;
    record.m_key.m_ownerCharacterKey = 1;
    record.m_key.m_gameCode = gameCode;
    record.m_key.m_characterKey = 1;
    record.m_stateFlags = flags;
    record.m_inGame = inGame;
    record.m_classLevel = UINT32_MAX;
    return record;
}

std::vector<uint8_t> PayloadBytes(uint32_t category, const CRZUserKey& key)
{
    const auto bytes = EncodeFriendItemPayload({ category, key });
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class FriendTreeItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCoreApi(nullptr);
        zqcore::Reset();
        CRZClient::GetInstance().ResetCaches();
        ClearLocalSettings();
        ClearGroupStates();
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        ASSERT_EQ(m_stack.CreateAt(0, 0, 250, 10), 1);
    }
    void TearDown() override
    {
        m_stack.Destroy();
        if (m_loggedIn) {
            CRZClient::GetInstance().LogoutMessenger();
            CRZClient::GetInstance().LogoutAuth();
            zqcore::WaitIdle();
        }
        CRZClient::GetInstance().ResetCaches();
        CSkinResourceManager::GetInstance()->Clear();
        ClearGroupStates();
        zqcore::StopEventThread();
    }

    void Login(const std::function<void(RZWorld&)>& change = {})
    {
        RZWorld world = zqcore::GetWorld();
        if (change)
            change(world);
        zqcore::SetWorld(world);
        CRZClient& client = CRZClient::GetInstance();
        ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
        ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
        CRZUserDetailRecord info;
        client.GetMyInfo(info);
        m_loggedIn = true;
    }
    // The friend as the client lists him, by login id.
    CRZFriendInfoRecord Listed(const char16_t* loginId)
    {
        std::vector<CRZCategoryFriendsRecord> categories;
        std::vector<CRZFriendInfoRecord> friends;
        CRZClient::GetInstance().GetFriendList(true, categories, friends);
        for (const CRZCategoryFriendsRecord& category : categories)
            friends.insert(friends.end(), category.m_friends.begin(), category.m_friends.end());
        for (const CRZFriendInfoRecord& f : friends)
            if (std::u16string_view(f.m_loginId) == loginId)
                return f;
        ADD_FAILURE() << "no friend " << os::Utf16ToUtf8(loginId);
        return {};
    }

    CRZFriendGroupHeaderCtrl* Header(
        const char16_t* title, uint32_t kind, uint32_t groupType, uint32_t category, uint8_t flags = 0)
    {
        auto header = std::make_unique<CRZFriendGroupHeaderCtrl>();
        header->SetAttributes(kind, groupType, category, flags, kRZHomePortalGameCode, 1);
        return CRZFriendGroupHeaderCtrl::AddToStack(m_stack, std::move(header), title);
    }
    CRZFriendGroupItemCtrl* Item(CRZFriendGroupHeaderCtrl* header, const CRZFriendInfoRecord& record)
    {
        return CRZFriendGroupItemCtrl::AddToGroup(
            *header, std::make_unique<CRZFriendGroupItemCtrl>(record, header->GetCategoryId()));
    }

    // The rows a menu was filled with.
    struct Row {
        uint32_t id;
        std::string text;
        bool disabled;
        std::vector<uint8_t> data;
    };
    static std::vector<Row> Menu(CSkinCtrl& owner, uint32_t menuId)
    {
        CSkinPopupMenu menu;
        owner.OnMenuPopup(menuId, &menu);
        std::vector<Row> rows;
        for (CSkinMenuItemCtrl* item : menu.Items())
            rows.push_back({ item->GetKind() == CSkinMenuItemCtrl::kSeparator ? 0 : item->GetId(),
                os::Utf16ToUtf8(item->GetText()), item->IsDisabled() != 0, item->GetData() });
        menu.Destroy();
        return rows;
    }
    static const Row* Find(const std::vector<Row>& rows, uint32_t id)
    {
        for (const Row& row : rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    zqtest::TempHome m_home;
    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    CSkinStackCtrl m_stack;
    bool m_loggedIn { false };
};

// The command data as the main view reads it: through a message-pool ticket.
struct ReadBack {
    explicit ReadBack(const std::vector<uint8_t>& data)
        : payload(CRZMessagePool::GetInstance().StoreTicket(data.data(), static_cast<uint32_t>(data.size())))
    {
    }
    CRZCommandPayload payload;
};

TEST(FriendTreeTitles, LongGroupTitlesAreShortenedByTheirColumns)
{
    struct Case {
        std::u16string title;
        std::u16string shown;
    };
    const Case cases[] = {
        { u"ABCDEFGHIJKL", u"ABCDEFGHIJKL" },
        { u"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLMNO" },
        { u"ABCDEFGHIJKLMNOPQRSTU", u"ABCDEFGHIJKLMNOPQRST..." },
        { u"ABCDEFGHIJKLMNOPQRSTUVWXY", u"ABCDEFGHIJKLMNOPQRST..." },
        { u"가나다라마바사아자차카타", u"가나다라마바사아자차카타" },
        { u"가나다라마바사아자차카타파", u"가나다라마바사아자차카..." },
        // 10 + 6 x 2 columns fill 22 and the title ends: whole; one more is cut before it.
        { u"ABCDEFGHIJ가나다라마바", u"ABCDEFGHIJ가나다라마바" },
        { u"ABCDEFGHIJ가나다라마바사", u"ABCDEFGHIJ가나다라마바..." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::Utf16ToUtf8(ShortenGroupTitle(c.title)), os::Utf16ToUtf8(c.shown)) << os::Utf16ToUtf8(c.title);
}

TEST_F(FriendTreeItemsTest, AHeaderShortensItsTitleOnceACountFollowsIt)
{
    CRZFriendGroupHeaderCtrl* header = Header(u"ABCDEFGHIJKLMNOPQRSTUVWXY", 2, kGroupCategory, 5);
    ASSERT_NE(header, nullptr);
    os::Bitmap bitmap(250, 60);
    os::Graphics graphics(bitmap);
    const CSkinRect all { 0, 0, 250, 60 };
    header->Draw(graphics, all, all, all);
    EXPECT_EQ(os::Utf16ToUtf8(header->GetTitle()), "ABCDEFGHIJKLMNOPQRSTUVWXY") << "no count, no cut";
    header->SetCountText(u"(3/10)");
    header->Draw(graphics, all, all, all);
    EXPECT_EQ(os::Utf16ToUtf8(header->GetTitle()), "ABCDEFGHIJKLMNOPQRST...");
    EXPECT_EQ(header->GetCountText(), u"(3/10)");
}

TEST_F(FriendTreeItemsTest, TheDragPayloadIsTheCategoryAndTheUserKeyInTwentyEightBytes)
{
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 0x0A0B0C0D);
    CRZFriendInfoRecord record = Friend(u"하늘", 10, 0x1122334455667788);
    record.m_key.m_ownerGameCode = kRZHomePortalGameCode;
    record.m_key.m_ownerCharacterKey = 2;
    record.m_key.m_gameCode = 0x10001;
    record.m_key.m_characterKey = 3;
    CRZFriendGroupItemCtrl* item = Item(header, record);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetFlags() & kSkinDragSource);

    SkinDataFormat format;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(item->GetDragData(format, bytes), 1);
    EXPECT_EQ(format.format, FriendItemFormat());
    EXPECT_EQ(os::DataFormatName(format.format), u"RZFriendItemFormat");
    EXPECT_EQ(zqtest::ToHex(bytes),
        zqtest::ToHex(zqtest::FromHex("0d0c0b0a | 88776655 44332211 | 00000100 02000000 "
                                      "| 01000100 03000000")));
    const std::optional<RZFriendItemPayload> back = DecodeFriendItemPayload(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->categoryId, 0x0A0B0C0Du);
    EXPECT_EQ(back->key, record.m_key);
    bytes.push_back(0);
    EXPECT_FALSE(DecodeFriendItemPayload(bytes));
    bytes.resize(27);
    EXPECT_FALSE(DecodeFriendItemPayload(bytes));
}

TEST_F(FriendTreeItemsTest, AFriendLooksAsHisStatusAndFlagsSay)
{
    struct Case {
        const char* what;
        CRZFriendInfoRecord record;
        std::u16string text;
        const char16_t* badge;
        bool online;
    };
    const Case cases[] = {
        { "online", Friend(u"하늘", 10), u"", nullptr, true },
        { "busy", Friend(u"하늘", 11), u"(바쁨)", u"icon_status_busy", true },
        { "away", Friend(u"하늘", 12), u"(자리비움)", u"icon_status_away", true },
        { "shown offline", Friend(u"하늘", 13), u"", u"icon_status_offline", false },
        { "logged out", Friend(u"하늘", 14), u"", u"icon_status_offline", false },
        { "not connected", Friend(u"하늘", 0), u"", nullptr, false },
        { "in a game", Friend(u"하늘", 10, 7, 0, kRacing, 1), u"(게임중)", u"icon_status_game", true },
        { "busy in a game", Friend(u"하늘", 11, 7, 0, kRacing, 1), u"(게임중)", u"icon_status_game", true },
        { "in the portal", Friend(u"하늘", 10, 7, 0, kRZHomePortalGameCode, 1), u"", nullptr, true },
        { "offline with a stale game flag", Friend(u"하늘", 13, 7, 0, kRacing, 1), u"", u"icon_status_offline", false },
        { "unconfirmed and blocked", Friend(u"하늘", 10, 7, 0x03), u"(등록 대기중)(차단됨)", nullptr, true },
        { "away and blocked", Friend(u"하늘", 12, 7, 0x01), u"(자리비움)(차단됨)", u"icon_status_away", true },
    };
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRZFriendGroupItemCtrl* item = Item(header, c.record);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(os::Utf16ToUtf8(item->GetItemName()), "하늘");
        EXPECT_EQ(os::Utf16ToUtf8(item->GetStatus()), os::Utf16ToUtf8(c.text));
        EXPECT_EQ(item->GetBadge(), c.badge ? SharedSkinImage(c.badge) : nullptr);
        if (c.badge) {
            EXPECT_NE(item->GetBadge(), nullptr) << "the skin has the picture";
        }
        EXPECT_EQ(item->IsOnline(), c.online);
        EXPECT_EQ(item->IsTitleBold(), c.online);
        EXPECT_EQ(item->GetTitleColor(), c.online ? kOnlineTitleColor : kOfflineColor);
        EXPECT_EQ(item->GetTextColor(), c.online ? kOnlineTextColor : kOfflineColor);
        if (!c.online) {
            EXPECT_EQ(item->GetRecord().m_inGame, 0) << "an offline friend plays nothing";
        }
        if (c.record.m_key.m_gameCode == kRZHomePortalGameCode) {
            EXPECT_EQ(item->GetIconCell(), c.online ? 0u : 1u) << "the portal's icon: colour or grey";
        }
    }

    struct EventCase {
        uint32_t flags;
        const char16_t* icon;
    };
    const EventCase events[] = {
        { 0x30, u"icon_license" },
        { 0x210, u"icon_pvp" },
        { 0x510, u"icon_class" },
        { 0x900, u"icon_levelup" },
        { 0x810, u"icon_gradeup" },
        { 0x10, u"icon_levelup" },
        { 0x03, nullptr },
    };
    for (const EventCase& e : events) {
        CRZFriendGroupItemCtrl* item = Item(header, Friend(u"하늘", 10, 7, e.flags));
        EXPECT_EQ(item->GetEventIcon(), e.icon ? SharedSkinImage(e.icon) : nullptr) << std::hex << e.flags;
        if (e.icon) {
            EXPECT_NE(item->GetEventIcon(), nullptr);
        }
    }
}

TEST_F(FriendTreeItemsTest, HeadersAndFriendsSortByRankOnlineStateAndText)
{
    CRZFriendGroupHeaderCtrl* later = Header(u"가", 2, kGroupCategory, 3);
    CRZFriendGroupHeaderCtrl* second = Header(u"하", 1, kGroupDefault, 0);
    CRZFriendGroupHeaderCtrl* first = Header(u"게임중", 1, kGroupDefault, 0);
    m_stack.Sort(SkinSortOrder::Ascending, SkinNotify::Quiet);
    EXPECT_EQ(m_stack.GetItem(0), first);
    EXPECT_EQ(m_stack.GetItem(1), second);
    EXPECT_EQ(m_stack.GetItem(2), later);

    CRZFriendGroupItemCtrl* offline = Item(later, Friend(u"가람", 13, 1));
    CRZFriendGroupItemCtrl* onlineLate = Item(later, Friend(u"하늘", 10, 2));
    CRZFriendGroupItemCtrl* busy = Item(later, Friend(u"나래", 11, 3));
    CRZFriendGroupItemCtrl* onlineEarly = Item(later, Friend(u"나래", 10, 4));
    later->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    const std::vector<CRZFriendGroupItemCtrl*> expected { onlineEarly, busy, onlineLate, offline };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(later->GetFriendItem(i), expected[i]) << i;
}

// A group of ten thousand holds rows: lines are made for the rows painting or a click
// reaches, each in its row's place, and a friend's change out of view makes none.
TEST_F(FriendTreeItemsTest, ALongGroupMakesOnlyTheLinesInView)
{
    constexpr size_t kFriends = 10'000;
    constexpr int32_t kRow = CSkinGroupItemCtrl::kDefaultHeight;
    CRZFriendGroupHeaderCtrl* group = Header(u"가", 2, kGroupCategory, 3);
    // Added out of order: every third online, names zero-padded so that they sort as numbers.
    std::vector<std::u16string> online, offline;
    for (size_t n = 0; n < kFriends; ++n) {
        const size_t i = (n * 7'919) % kFriends;
        char name[16];
        std::snprintf(name, sizeof name, "f%05zu", i);
        const std::u16string wide = os::Utf8ToUtf16(name);
        (i % 3 == 0 ? online : offline).push_back(wide);
        group->AddFriend(std::make_shared<CRZFriendInfoRecord>(Friend(wide.c_str(), i % 3 == 0 ? 10 : 13, i + 1)), 3);
    }
    group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    m_stack.Relayout(SkinNotify::Quiet);
    ASSERT_EQ(group->GetItemCount(), kFriends);
    EXPECT_EQ(group->GetOnlineItemCount(), online.size());
    EXPECT_EQ(group->GetMadeItemCount(), 0u);
    std::sort(online.begin(), online.end());
    std::sort(offline.begin(), offline.end());
    std::vector<std::u16string> order = online;
    order.insert(order.end(), offline.begin(), offline.end());

    const int32_t firstRow = group->GetFriendItem(0)->GetRect().y;
    EXPECT_EQ(group->GetFriendItem(0)->GetItemName(), order[0]);
    EXPECT_EQ(group->GetRect().height, group->GetHeight());
    EXPECT_GE(group->GetHeight(), static_cast<int32_t>(kFriends) * kRow);

    // A band of 300 pixels in the middle of the list, painted.
    constexpr int32_t kBand = 300;
    const int32_t bandTop = firstRow + 5'000 * kRow + 7;
    os::Bitmap shot(250, 400);
    {
        os::Graphics graphics(shot);
        const CSkinRect all = m_stack.GetRect();
        m_stack.Paint(graphics, all, all, { 0, bandTop, 250, kBand });
    }
    const size_t made = group->GetMadeItemCount();
    EXPECT_GE(made, 1u + kBand / kRow);
    EXPECT_LE(made, 1u + kBand / kRow + 4) << "only the rows of the band and the one asked for";

    // Every row hit is the friend of that place, in the list's order; far rows too.
    for (const size_t row : { size_t { 5'000 }, size_t { 5'010 }, online.size() - 1, online.size(), kFriends - 1 }) {
        auto* hit = dynamic_cast<CRZFriendGroupItemCtrl*>(
            m_stack.HitTest(100, firstRow + static_cast<int32_t>(row) * kRow + kRow / 2, 0));
        ASSERT_NE(hit, nullptr) << row;
        EXPECT_EQ(hit->GetItemName(), order[row]) << row;
        EXPECT_EQ(hit->GetRect().y, firstRow + static_cast<int32_t>(row) * kRow) << row;
        EXPECT_EQ(hit->IsOnline(), row < online.size()) << row;
    }
    EXPECT_LE(group->GetMadeItemCount(), made + 3);

    // A friend far from the band goes online: the row changes, no line is made.
    const size_t before = group->GetMadeItemCount();
    CRZFriendInfoRecord far = *group->GetFriendRecord(kFriends - 100);
    far.m_status = 10;
    EXPECT_TRUE(group->UpdateFriend(far));
    group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    EXPECT_EQ(group->GetOnlineItemCount(), online.size() + 1);
    EXPECT_EQ(group->GetMadeItemCount(), before);
}

// A friend's change moves his row where a full stable sort of the group puts it. Names
// and status texts are drawn from a few so that rows tie often: among equal rows the
// changed one keeps the place it had. Lines made before the changes follow their rows,
// and the group's online count stays that of its rows.
TEST_F(FriendTreeItemsTest, AChangedFriendTakesThePlaceAFullSortGivesHim)
{
    constexpr size_t kFriends = 400;
    constexpr int32_t kRow = CSkinGroupItemCtrl::kDefaultHeight;
    const char16_t* const names[] = { u"가람", u"나래", u"다온", u"ㄱ", u"A", u"a", u"가람 ", u"하늘" };
    constexpr uint32_t statuses[] = { 10, 11, 12, 13, 14, 15 };
    std::mt19937 random(20'251'217);
    const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    const auto draw = [&](CRZFriendInfoRecord& record) {
        RZCopyWide(record.m_nickname, names[pick(std::size(names))]);
        record.m_status = statuses[pick(std::size(statuses))];
        record.m_stateFlags = static_cast<uint32_t>(pick(4)) & (kFriendBlocked | kFriendUnconfirmed);
        record.m_inGame = pick(3) == 0 ? 1 : 0;
        record.m_key.m_gameCode = pick(2) ? kRacing : kRZHomePortalGameCode;
    };

    CRZFriendGroupHeaderCtrl* group = Header(u"가", 2, kGroupCategory, 3);
    // The records as the model holds them: changed in place, shared with the rows.
    std::vector<std::shared_ptr<CRZFriendInfoRecord>> records;
    for (size_t i = 0; i < kFriends; ++i) {
        auto record = std::make_shared<CRZFriendInfoRecord>(Friend(u"", 10, i + 1));
        draw(*record);
        records.push_back(record);
        group->AddFriend(record, 3);
    }
    group->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    m_stack.Relayout(SkinNotify::Quiet);
    const int32_t firstRow = group->GetFriendItem(0)->GetRect().y;
    for (size_t i = 0; i < kFriends; i += 7)
        group->GetFriendItem(i); // some lines made, spread over the list

    // The group's order by a full stable sort, from the order it had: online first, then
    // the names' and status texts' collation keys.
    const auto before = [](const CRZFriendInfoRecord& a, const CRZFriendInfoRecord& b) {
        if (IsOnlineStatus(a.m_status) != IsOnlineStatus(b.m_status))
            return IsOnlineStatus(a.m_status);
        const std::string nameA = os::CollationKey(a.m_nickname.String());
        const std::string nameB = os::CollationKey(b.m_nickname.String());
        if (nameA != nameB)
            return nameA < nameB;
        return os::CollationKey(FriendStatusText(a)) < os::CollationKey(FriendStatusText(b));
    };
    // The friends' serials in the group's order, and by what the records say.
    const auto shown = [&] {
        std::vector<uint64_t> serials;
        for (size_t i = 0; i < group->GetItemCount(); ++i)
            serials.push_back(group->GetFriendRecord(i)->m_key.m_serial.GetValue());
        return serials;
    };
    const auto bySerial = [&](uint64_t serial) -> const CRZFriendInfoRecord& {
        for (size_t i = 0; i < group->GetItemCount(); ++i)
            if (group->GetFriendRecord(i)->m_key.m_serial.GetValue() == serial)
                return *group->GetFriendRecord(i);
        ADD_FAILURE() << "no friend " << serial;
        return *records.front();
    };
    std::vector<uint64_t> expected = shown();
    ASSERT_TRUE(std::is_sorted(
        expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) { return before(bySerial(a), bySerial(b)); }));

    for (int change = 0; change < 300; ++change) {
        const size_t who = pick(kFriends);
        if (change % 3 == 0) {
            // A record of the caller's own: the row takes a copy.
            CRZFriendInfoRecord copy = bySerial(who + 1);
            draw(copy);
            copy.m_key.m_gameCode = records[who]->m_key.m_gameCode; // the key stays his
            ASSERT_TRUE(group->UpdateFriend(copy)) << change;
        } else {
            const uint32_t game = records[who]->m_key.m_gameCode;
            draw(*records[who]);
            records[who]->m_key.m_gameCode = game;
            ASSERT_TRUE(group->UpdateFriend(*records[who])) << change;
        }
        std::stable_sort(
            expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) { return before(bySerial(a), bySerial(b)); });
        ASSERT_EQ(shown(), expected) << "after change " << change;
        size_t online = 0;
        for (size_t i = 0; i < group->GetItemCount(); ++i)
            online += IsOnlineStatus(group->GetFriendRecord(i)->m_status) ? 1 : 0;
        ASSERT_EQ(group->GetOnlineItemCount(), online) << "after change " << change;
    }

    // Every line, made before or now, stands in its row's place and a click there finds it.
    for (size_t row = 0; row < kFriends; row += 3) {
        const int32_t y = firstRow + static_cast<int32_t>(row) * kRow;
        auto* hit = dynamic_cast<CRZFriendGroupItemCtrl*>(m_stack.HitTest(100, y + kRow / 2, 0));
        ASSERT_NE(hit, nullptr) << row;
        EXPECT_EQ(hit->GetRecord().m_key, group->GetFriendRecord(row)->m_key) << row;
        EXPECT_EQ(hit->GetRect().y, y) << row;
        EXPECT_EQ(hit->GetItemName(), group->GetFriendRecord(row)->m_nickname.String()) << row;
    }
}

TEST_F(FriendTreeItemsTest, AHeaderKeepsItsExpandedStateInTheStore)
{
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 5);
    header->LoadExpandedState();
    int stored = -1;
    ASSERT_EQ(GetGroupExpanded(header->GetStateKey(), stored), 1) << "an unknown group is stored expanded";
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(header->IsExpanded());

    header->SetExpanded(CSkinGroupCtrl::Expansion::Collapsed);
    header->OnNotify(kSkinNotifySizeChanged, header, 0);
    ASSERT_EQ(GetGroupExpanded(header->GetStateKey(), stored), 1);
    EXPECT_EQ(stored, 0);

    // The next build's header of the same group opens closed; another category's does not.
    CRZFriendGroupHeaderCtrl* again = Header(u"친구", 2, kGroupCategory, 5);
    again->LoadExpandedState();
    EXPECT_FALSE(again->IsExpanded());
    CRZFriendGroupHeaderCtrl* other = Header(u"친구", 2, kGroupCategory, 6);
    other->LoadExpandedState();
    EXPECT_TRUE(other->IsExpanded());
}

TEST_F(FriendTreeItemsTest, TheGroupMenuOffersWhatTheGroupAllows)
{
    struct Case {
        const char* what;
        uint32_t category;
        uint8_t flags;
        bool withFriend;
        bool rename;
        bool remove;
    };
    const Case cases[] = {
        { "a status or default group", 0, 0, false, false, false },
        { "an empty category", 5, 0, false, true, true },
        { "a category with a friend", 5, 0, true, true, false },
        { "a category that cannot be deleted", 5, kCategoryNoDelete, false, true, false },
        { "a category that cannot be renamed", 5, kCategoryNoRename, false, false, true },
        { "a category that takes no friends", 5, kCategoryNoTarget, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRZFriendGroupHeaderCtrl* header
            = Header(u"그룹", 2, c.category ? kGroupCategory : kGroupDefault, c.category, c.flags);
        if (c.withFriend)
            Item(header, Friend(u"하늘", 10));
        const std::vector<Row> rows = Menu(*header, kFriendGroupMenu);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0].id, RZCMD_GROUP_RENAME);
        EXPECT_EQ(rows[0].text, "그룹 이름 바꾸기");
        EXPECT_EQ(!rows[0].disabled, c.rename);
        EXPECT_EQ(rows[1].id, RZCMD_GROUP_DELETE);
        EXPECT_EQ(rows[1].text, "그룹 삭제");
        EXPECT_EQ(!rows[1].disabled, c.remove);
        EXPECT_EQ(rows[3].id, RZCMD_GROUP_ADD);
        EXPECT_FALSE(rows[3].disabled);
        EXPECT_EQ(rows[5].id, RZCMD_SORT_BY_STATUS);
        EXPECT_EQ(rows[5].text, "상태로 정렬");
        EXPECT_TRUE(rows[5].data.empty());
        EXPECT_EQ(rows[6].id, RZCMD_SORT_BY_GROUP);
        EXPECT_TRUE(rows[6].data.empty());
        // The main view reads the group's id from the data.
        ReadBack back(rows[1].data);
        uint32_t group = 99;
        EXPECT_TRUE(back.payload.ReadU32(group));
        EXPECT_EQ(group, c.category);
    }
}

TEST_F(FriendTreeItemsTest, TheFriendMenuOffersWhatBothSidesAllow)
{
    struct Case {
        const char* what;
        bool ownOnline;
        CRZFriendInfoRecord record;
        bool chat;
        bool file;
        const char* block;
    };
    // Logged out first (own status 0), then logged in as the demo account (online).
    const Case cases[] = {
        { "both online", true, Friend(u"하늘", 10), true, true, "차단" },
        { "friend away", true, Friend(u"하늘", 12), true, true, "차단" },
        { "friend offline", true, Friend(u"하늘", 13), false, false, "차단" },
        { "friend blocked", true, Friend(u"하늘", 10, 7, kFriendBlocked), false, false, "차단 해제" },
        { "own side offline", false, Friend(u"하늘", 10), false, true, "차단" },
        { "a game without a friend page", false, Friend(u"하늘", 10, 7, 0, kNoGame), false, true, "차단" },
    };
    for (bool loggedIn : { false, true }) {
        if (loggedIn)
            Login();
        for (const Case& c : cases) {
            if (c.ownOnline != loggedIn)
                continue;
            SCOPED_TRACE(c.what);
            CRZFriendGroupHeaderCtrl* header = Header(u"그룹", 2, kGroupCategory, 4);
            CRZFriendGroupItemCtrl* item = Item(header, c.record);
            const std::vector<Row> rows = Menu(*item, kFriendItemMenu);
            ASSERT_EQ(rows.size(), 8u);
            EXPECT_EQ(!Find(rows, RZCMD_FRIEND_CHAT)->disabled, c.chat);
            EXPECT_EQ(!Find(rows, RZCMD_FRIEND_SENDFILE)->disabled, c.file);
            EXPECT_FALSE(Find(rows, RZCMD_FRIEND_SENDNOTE)->disabled);
            EXPECT_EQ(Find(rows, RZCMD_FRIEND_BLOCK)->text, c.block);
            EXPECT_FALSE(Find(rows, RZCMD_FRIEND_DELETE)->disabled);
            EXPECT_EQ(Find(rows, kFriendMoveMenu)->text, "다른 그룹으로 이동 ▶");
            EXPECT_EQ(Find(rows, kFriendCopyMenu)->text, "다른 그룹으로 복사 ▶");
            EXPECT_EQ(Find(rows, RZCMD_FRIEND_INFO)->disabled,
                !CRZGameDescriptorRegistry::GetInstance().HasFriendInfo(c.record.m_key.m_gameCode));

            ReadBack back(Find(rows, RZCMD_FRIEND_DELETE)->data);
            CRZFriendInfoRecord record;
            uint32_t group = 0;
            ASSERT_TRUE(back.payload.Read(record));
            EXPECT_TRUE(back.payload.ReadU32(group));
            EXPECT_EQ(record.m_key, c.record.m_key);
            EXPECT_EQ(std::u16string_view(record.m_nickname), u"하늘");
            EXPECT_EQ(group, 4u);
        }
    }
}

TEST_F(FriendTreeItemsTest, TheMoveAndCopyMenusListTheOtherGroupsOfTheList)
{
    Login();
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 1);
    CRZFriendGroupItemCtrl* item = Item(header, Listed(u"haneul"));
    for (uint32_t menu : { kFriendMoveMenu, kFriendCopyMenu }) {
        const std::vector<Row> rows = Menu(*item, menu);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, menu == kFriendMoveMenu ? RZCMD_FRIEND_MOVE : RZCMD_FRIEND_COPY);
        EXPECT_EQ(rows[0].text, "게임 친구");
        ReadBack back(rows[0].data);
        CRZFriendInfoRecord record;
        uint32_t from = 0;
        uint32_t to = 0;
        ASSERT_TRUE(back.payload.Read(record));
        ASSERT_TRUE(back.payload.ReadU32(from));
        ASSERT_TRUE(back.payload.ReadU32(to));
        EXPECT_EQ(record.m_key, item->GetRecord().m_key);
        EXPECT_EQ(from, 1u);
        EXPECT_EQ(to, 2u);
    }
}

TEST_F(FriendTreeItemsTest, AFriendInEveryOpenGroupHasNoTargetGroup)
{
    // The other group takes no moves or copies.
    Login([](RZWorld& world) { world.m_categoryBytes[2] = { kCategoryNoTarget, 0 }; });
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 1);
    CRZFriendGroupItemCtrl* item = Item(header, Listed(u"haneul"));
    const std::vector<Row> rows = Menu(*item, kFriendMoveMenu);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 0u);
    EXPECT_EQ(rows[0].text, "대상 그룹 없음");
    EXPECT_TRUE(rows[0].data.empty());

    // Someone the list does not hold at all.
    CRZFriendGroupItemCtrl* stranger = Item(header, Friend(u"낯선이", 10, 999999));
    EXPECT_EQ(Menu(*stranger, kFriendCopyMenu).at(0).text, "대상 그룹 없음");
}

TEST_F(FriendTreeItemsTest, AHeaderTakesOnlyWholePayloadsOfFriendsItLacks)
{
    CRZFriendGroupHeaderCtrl* group = Header(u"게임 친구", 2, kGroupCategory, 2);
    const CRZFriendInfoRecord member = Friend(u"지우", 10, 0x1004);
    Item(group, member);
    CRZFriendGroupHeaderCtrl* online = Header(u"온라인", 2, kGroupOnline, 0);
    CRZFriendGroupHeaderCtrl* standard = Header(u"기본 친구", 1, kGroupDefault, 0);
    const CRZUserKey newcomer = Friend(u"하늘", 10, 0x1002).m_key;
    CRZUserKey noSerial = newcomer;
    noSerial.m_serial = CRZSerial64::FromValue(0);

    struct Case {
        const char* what;
        CRZFriendGroupHeaderCtrl* header;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<uint8_t> longer = PayloadBytes(1, newcomer);
    longer.push_back(0);
    std::vector<uint8_t> shorter = PayloadBytes(1, newcomer);
    shorter.pop_back();
    const Case cases[] = {
        { "from another group", group, PayloadBytes(1, newcomer), true },
        { "from the default group", group, PayloadBytes(0, newcomer), true },
        { "29 bytes", group, longer, false },
        { "27 bytes", group, shorter, false },
        { "from the same group", group, PayloadBytes(2, newcomer), false },
        { "already there", group, PayloadBytes(1, member.m_key), false },
        { "no serial", group, PayloadBytes(1, noSerial), false },
        { "a status group", online, PayloadBytes(1, newcomer), false },
        { "the default group", standard, PayloadBytes(1, newcomer), false },
    };
    const SkinDataFormat format { FriendItemFormat() };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.header->CanAcceptDrop(format), 1);
        uint32_t effect = os::kDropMove;
        EXPECT_EQ(c.header->OnDragEnter(format, { c.bytes }, effect), c.accepted ? 1 : 0);
        EXPECT_EQ(c.header->IsDropHighlighted(), c.accepted);
        if (c.header->GetItemCount()) {
            EXPECT_EQ(c.header->GetFriendItem(0)->IsDropHighlighted(), c.accepted);
        }
        c.header->OnDragLeave();
        EXPECT_FALSE(c.header->IsDropHighlighted());
        if (c.header->GetItemCount()) {
            EXPECT_FALSE(c.header->GetFriendItem(0)->IsDropHighlighted());
        }
    }
    EXPECT_EQ(group->CanAcceptDrop({ os::kFormatFileList }), 0);
}

TEST_F(FriendTreeItemsTest, DroppingAFriendOnAGroupAddsOrMovesHim)
{
    Login();
    CRZFriendGroupHeaderCtrl* group = Header(u"게임 친구", 2, kGroupCategory, 2);
    const CRZUserKey haneul = Listed(u"haneul").m_key;
    const SkinDataFormat format { FriendItemFormat() };
    struct Case {
        const char* what;
        uint32_t from;
        uint32_t effect;
        uint32_t code;
    };
    const Case cases[] = {
        { "from the default group, moving", 0, os::kDropMove, CRZAddFriendToCategoryFunc::kCode },
        { "between groups, moving", 1, os::kDropMove, CRZMoveFriendCategoryFunc::kCode },
        { "between groups, copying", 1, os::kDropCopy, CRZAddFriendToCategoryFunc::kCode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = zqcore::Requests().size();
        uint32_t effect = c.effect;
        ASSERT_EQ(group->OnDragEnter(format, { PayloadBytes(c.from, haneul) }, effect), 1);
        EXPECT_EQ(group->OnDrop(format, { PayloadBytes(c.from, haneul) }, effect), 1);
        EXPECT_FALSE(group->IsDropHighlighted());
        const std::vector<zqcore::RZRecordedRequest> requests = zqcore::Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().code, c.code);
        if (c.code == CRZMoveFriendCategoryFunc::kCode) {
            auto move = zqcore::LastRequest(c.code);
            auto* request = dynamic_cast<CRZMoveFriendCategoryFunc*>(move.get());
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->m_fromCategory, 1u);
            EXPECT_EQ(request->m_toCategory, 2u);
        } else {
            auto add = zqcore::LastRequest(c.code);
            auto* request = dynamic_cast<CRZAddFriendToCategoryFunc*>(add.get());
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->m_category, 2u);
            EXPECT_EQ(request->m_key, haneul);
        }
    }
    // A payload that is not whole reaches nobody.
    const size_t before = zqcore::Requests().size();
    std::vector<uint8_t> longer = PayloadBytes(1, haneul);
    longer.push_back(0);
    uint32_t effect = os::kDropMove;
    EXPECT_EQ(group->OnDrop(format, { longer }, effect), 0);
    EXPECT_EQ(zqcore::Requests().size(), before);
}

TEST_F(FriendTreeItemsTest, DroppedFilesAreCheckedInOrderBeforeAnythingIsSent)
{
    const std::filesystem::path folder = m_home.Path() / "drop";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "a.txt") << "a";
    std::ofstream(folder / "b.txt") << "b";
    // A socket cannot be opened as a file, whoever runs the test.
    const std::filesystem::path socketPath = folder / "sock";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const auto path = [&folder](const char* name) { return os::Utf8ToUtf16((folder / name).string()); };
    const std::u16string tooLong = path("a.txt") + std::u16string(300, u'x');
    struct Case {
        const char* what;
        std::vector<std::u16string> paths;
        std::optional<std::u16string> failure;
    };
    const Case cases[] = {
        { "files", { path("a.txt"), path("b.txt") }, std::nullopt },
        { "a missing file", { path("a.txt"), path("missing.txt") }, u"존재하지 않는 파일입니다." },
        { "a folder among files", { path("a.txt"), path("sub"), path("missing.txt") }, u"폴더는 전송할 수 없습니다." },
        { "the first failure counts", { path("missing.txt"), path("sub") }, u"존재하지 않는 파일입니다." },
        { "a file that does not open", { path("sock") },
            u"파일(" + path("sock") + u")을 여는데 실패하였습니다.\nError Code = "
                + os::Utf8ToUtf16(std::to_string(ENXIO)) },
        { "a path too long to send", { tooLong },
            u"파일(" + tooLong + u")을 여는데 실패하였습니다.\nError Code = "
                + os::Utf8ToUtf16(std::to_string(ENAMETOOLONG)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::u16string> failure = CRZFriendGroupItemCtrl::CheckDroppedFiles(c.paths);
        ASSERT_EQ(failure.has_value(), c.failure.has_value());
        if (failure) {
            EXPECT_EQ(os::Utf16ToUtf8(*failure), os::Utf16ToUtf8(*c.failure));
        }
    }
    // Only the first 128 paths are looked at.
    std::vector<std::u16string> many(128, path("a.txt"));
    many.push_back(path("missing.txt"));
    EXPECT_FALSE(CRZFriendGroupItemCtrl::CheckDroppedFiles(many));
    close(sock);
}

TEST_F(FriendTreeItemsTest, FilesDroppedOnAnOnlineFriendStartASending)
{
    Login();
    const std::filesystem::path file = m_home.Path() / "photo.png";
    std::ofstream(file) << "png";
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 1);
    CRZFriendGroupItemCtrl* online = Item(header, Listed(u"haneul"));
    CRZFriendGroupItemCtrl* offline = Item(header, Listed(u"dohyun"));
    const SkinDataFormat files { os::kFormatFileList };
    const SkinDataMedium medium { os::EncodeFileList({ os::Utf8ToUtf16(file.string()) }) };

    EXPECT_EQ(offline->CanAcceptDrop(files), 1);
    uint32_t effect = os::kDropCopy;
    EXPECT_EQ(offline->OnDragEnter(files, medium, effect), 0) << "an offline friend takes no files";
    EXPECT_EQ(online->CanAcceptDrop({ FriendItemFormat() }), 0) << "friends go to groups";

    ASSERT_EQ(online->OnDragEnter(files, medium, effect), 1);
    EXPECT_TRUE(online->IsDropHighlighted());
    EXPECT_EQ(online->OnDrop(files, medium, effect), 1);
    EXPECT_FALSE(online->IsDropHighlighted());
    auto sent = zqcore::LastRequest(CRZRequestFileUploadSessionExFunc::kCode);
    auto* request = dynamic_cast<CRZRequestFileUploadSessionExFunc*>(sent.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_target, online->GetRecord().m_key);
    ASSERT_EQ(request->m_files.size(), 1u);
    EXPECT_EQ(os::Utf16ToUtf8(request->m_files[0].m_path), file.string());
}

TEST_F(FriendTreeItemsTest, ADoubleClickChatsOnlyWhenBothSidesAreOnline)
{
    CRZFriendGroupHeaderCtrl* header = Header(u"친구", 2, kGroupCategory, 1);
    // Logged out: a note, never a chat.
    CRZFriendGroupItemCtrl* item = Item(header, Friend(u"하늘", 10, 100002));
    item->OnMouseLButtonDblClick(0, 30, 5);
    EXPECT_EQ(zqcore::LastRequest(CRZRequestChatSessionExFunc::kCode), nullptr);

    Login();
    CRZFriendGroupItemCtrl* online = Item(header, Listed(u"haneul"));
    online->OnMouseLButtonDblClick(0, 30, 5);
    auto chat = zqcore::LastRequest(CRZRequestChatSessionExFunc::kCode);
    auto* request = dynamic_cast<CRZRequestChatSessionExFunc*>(chat.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->m_target, online->GetRecord().m_key);

    const auto chats = [] {
        size_t n = 0;
        for (const zqcore::RZRecordedRequest& r : zqcore::Requests())
            n += r.code == CRZRequestChatSessionExFunc::kCode ? 1 : 0;
        return n;
    };
    const size_t before = chats();
    Item(header, Listed(u"dohyun"))->OnMouseLButtonDblClick(0, 30, 5);
    EXPECT_EQ(chats(), before) << "an offline friend gets a note";
}

TEST_F(FriendTreeItemsTest, ADropHighlightDrawsTheTitlesInOrange)
{
    CRZFriendGroupHeaderCtrl* header = Header(u"게임 친구", 2, kGroupCategory, 2);
    header->SetCountText(u"(3/4)");
    Item(header, Friend(u"하늘", 10, 0x1004, kGameEventLevelUp));
    Item(header, Friend(u"나래", 11, 0x1005));
    CRZFriendInfoRecord racer = Friend(u"지우", 10, 0x1006, 0, kRacing, 1);
    racer.m_classLevel = 0x00020017; // class 2, level 23
    Item(header, racer);
    Item(header, Friend(u"도현", 13, 0x1007, kFriendBlocked));
    header->Sort(CSkinGroupCtrl::EmptyGroup::Keep, SkinSortOrder::Ascending, SkinNotify::Quiet);
    CRZFriendGroupHeaderCtrl* other = Header(u"기본 친구", 1, kGroupDefault, 0);
    other->SetCountText(u"(0/0)");
    m_stack.Sort(SkinSortOrder::Ascending, SkinNotify::Quiet);
    constexpr int kWidth = 250;
    constexpr int kHeight = 180;
    // The games' icon sheets, looked up in the skin loaded now.
    const SkinIconSheetLookup previous = SetSkinIconSheetLookup([](uint32_t gameCode) {
        const char16_t* name = CRZGameDescriptorRegistry::GetInstance().GetResourceName(gameCode, kGameIconSheet);
        return name ? SharedSkinImage(name) : nullptr;
    });
    struct Restore {
        SkinIconSheetLookup lookup;
        ~Restore() { SetSkinIconSheetLookup(lookup); }
    } restore { previous };
    const auto orangePixels = [this](const char* name) {
        os::Bitmap bitmap(kWidth, kHeight);
        os::Graphics graphics(bitmap);
        graphics.FillRectangle(os::Brush(0xFFFFFFFF), os::RectF(0, 0, kWidth, kHeight));
        const CSkinRect all { 0, 0, kWidth, kHeight };
        m_stack.Paint(graphics, all, all, all);
        int count = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const uint32_t p = bitmap.Row(y)[x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                count += r > 200 && g > 110 && g < 190 && b < 80 ? 1 : 0;
            }
        // Set to look at the pictures.
        if (const char* dir = std::getenv("ZQ_SNAPSHOT_DIR"))
            bitmap.SavePng(std::filesystem::path(dir) / name);
        return count;
    };
    const int calm = orangePixels("friend_tree.png");
    uint32_t effect = os::kDropMove;
    ASSERT_EQ(
        header->OnDragEnter({ FriendItemFormat() }, { PayloadBytes(1, Friend(u"x", 10, 0x1002).m_key) }, effect), 1);
    EXPECT_GT(orangePixels("friend_tree_drop.png"), calm + 100) << "the title and the friends' texts";
    header->OnDragLeave();
    EXPECT_EQ(orangePixels("friend_tree_after.png"), calm);
}

} // namespace
