// The friend model alone: each friend held once, refreshes that keep or replace what is
// held, one friend's change told once with what it changed, and the online count of the
// game key.
#include "protocol/game_catalogue.h"
#include "stream/wide_text.h"
#include "views/main/friend_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRacing = 0x17005;

CRZFriendInfoRecord Friend(
    uint64_t serial, uint32_t status, const char16_t* name = u"하늘", uint32_t listGame = kRZHomePortalGameCode)
{
    CRZFriendInfoRecord record;
    RZCopyWide(record.m_nickname, name);
    record.m_status = status;
    record.m_serial = CRZSerial64::FromValue(serial);
    record.m_key.m_serial = record.m_serial;
    record.m_key.m_ownerGameCode = listGame;
    record.m_key.m_ownerCharacterKey = 1;
    record.m_key.m_gameCode = kRZHomePortalGameCode;
    return record;
}

CRZCategoryFriendsRecord Category(
    uint32_t id, std::vector<CRZFriendInfoRecord> friends, uint32_t listGame = kRZHomePortalGameCode)
{
    CRZCategoryFriendsRecord category;
    category.m_categoryId = id;
    category.m_ownerGameCode = listGame;
    category.m_ownerCharacterKey = 1;
    RZCopyWide(category.m_name, u"친구들");
    category.m_friends = std::move(friends);
    return category;
}

// Writes down what it is told.
class Recorder : public CRZFriendModelObserver {
public:
    void OnFriendsReplaced() override { events.push_back("replaced"); }
    void OnFriendChanged(const RZFriendChange& change) override
    {
        events.push_back("changed " + std::to_string(change.before.m_status) + "->"
            + std::to_string(change.after.m_status) + (change.relevant ? " relevant" : ""));
    }
    void OnOnlineCountChanged(uint32_t count) override { events.push_back("count " + std::to_string(count)); }

    std::vector<std::string> events;
};

class FriendModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_model.SetGameKey(kRZHomePortalGameCode, 1);
        m_model.AddObserver(&m_recorder);
    }
    // Two friends online, one offline; friend 2 outside every category and in one.
    bool Load(uint32_t secondStatus = 10)
    {
        return m_model.Replace(
            { Category(5, { Friend(2, secondStatus), Friend(3, 13) }) }, { Friend(1, 10), Friend(2, secondStatus) });
    }

    CRZFriendModel m_model;
    Recorder m_recorder;
};

TEST_F(FriendModelTest, EachFriendIsHeldOnceAndTheCountCountsHimOnce)
{
    EXPECT_TRUE(Load());
    EXPECT_EQ(m_model.GetFriendCount(), 3u);
    ASSERT_EQ(m_model.GetCategories().size(), 1u);
    EXPECT_EQ(m_model.GetUngrouped()[1], m_model.GetCategories()[0].friends[0]) << "one record for both places";
    EXPECT_EQ(m_model.GetOnlineCount(), 2u);
    EXPECT_EQ(m_recorder.events, (std::vector<std::string> { "replaced", "count 2" }));

    // Another list's friends are not counted: those outside every category by their own
    // key, those in a category by the category's.
    m_recorder.events.clear();
    m_model.SetGameKey(kRacing, 1);
    EXPECT_EQ(m_model.GetOnlineCount(), 0u);
    m_model.SetGameKey(kRZHomePortalGameCode, 1);
    EXPECT_EQ(m_recorder.events, (std::vector<std::string> { "count 0", "count 2" }));
}

TEST_F(FriendModelTest, ARefreshShowingTheSameKeepsTheRecordsAndOnlyAChangeReplacesThem)
{
    Load();
    const RZFriendPtr held = m_model.Find(Friend(1, 10).m_key);
    ASSERT_NE(held, nullptr);
    m_recorder.events.clear();

    // A field the list does not show changes: same records, new value, nobody told. The
    // records that did not change are not even copied (a list of a hundred thousand is
    // read again a while after the login).
    const RZFriendPtr unchanged = m_model.Find(Friend(3, 13).m_key);
    const char16_t* name = unchanged->m_nickname.Get();
    CRZFriendInfoRecord renamed = Friend(1, 10);
    RZCopyWide(renamed.m_loginId, u"sky");
    EXPECT_FALSE(m_model.Replace({ Category(5, { Friend(2, 10), Friend(3, 13) }) }, { renamed, Friend(2, 10) }));
    EXPECT_EQ(m_model.Find(Friend(1, 10).m_key), held);
    EXPECT_EQ(std::u16string_view(held->m_loginId), u"sky");
    EXPECT_EQ(m_model.Find(Friend(3, 13).m_key), unchanged);
    EXPECT_EQ(unchanged->m_nickname.Get(), name) << "the same text, not a copy";
    EXPECT_TRUE(m_recorder.events.empty());

    // A status changes: everything is replaced and told, the count with it.
    EXPECT_TRUE(Load(13));
    EXPECT_NE(m_model.Find(Friend(1, 10).m_key), held);
    EXPECT_EQ(m_recorder.events, (std::vector<std::string> { "replaced", "count 1" }));
    EXPECT_FALSE(m_model.IsStale()) << "read: stale only when the core says so";
}

TEST_F(FriendModelTest, AFriendsChangeIsAppliedOnceAndToldWithWhatItChanged)
{
    Load();
    const RZFriendPtr shared = m_model.GetCategories()[0].friends[0];
    struct Case {
        const char* what;
        CRZFriendInfoRecord record;
        std::vector<std::string> told;
    };
    CRZFriendInfoRecord playing = Friend(2, 10);
    playing.m_inGame = 1;
    CRZFriendInfoRecord offlinePlaying = Friend(2, 13);
    offlinePlaying.m_inGame = 1;
    const Case cases[] = {
        { "nothing changes (the core repeats online friends)", Friend(2, 10), {} },
        { "away: still online", Friend(2, 12), { "changed 10->12" } },
        { "a game starts",
            [&] {
                auto r = playing;
                r.m_status = 12;
                return r;
            }(),
            { "changed 12->12 relevant" } },
        { "offline: his game flag goes with him", offlinePlaying, { "changed 12->13 relevant", "count 1" } },
        { "back online", Friend(2, 10), { "changed 13->10 relevant", "count 2" } },
        { "a friend not held", Friend(99, 10), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.events.clear();
        m_model.ApplyFriendChange(c.record);
        EXPECT_EQ(m_recorder.events, c.told);
    }
    EXPECT_EQ(shared->m_status, 10u) << "every place sees the change";
    EXPECT_EQ(m_model.Find(Friend(2, 10).m_key), shared);
    m_model.ApplyFriendChange(offlinePlaying);
    EXPECT_EQ(shared->m_inGame, 0u) << "an offline friend plays nothing";
}

TEST_F(FriendModelTest, ObserversAndTheModelMayGoInEitherOrder)
{
    auto early = std::make_unique<Recorder>();
    m_model.AddObserver(early.get());
    early.reset(); // goes first: no longer told
    Load();
    EXPECT_EQ(m_recorder.events.size(), 2u);

    Recorder late;
    {
        CRZFriendModel gone;
        gone.AddObserver(&late);
        EXPECT_EQ(late.GetFriendModel(), &gone);
    }
    EXPECT_EQ(late.GetFriendModel(), nullptr) << "the model let it go";
}

// An observer whose call destroys another observer still to be told this round.
class Destroyer : public CRZFriendModelObserver {
public:
    void OnFriendsReplaced() override { victim.reset(); }
    std::unique_ptr<Recorder> victim;
};

TEST_F(FriendModelTest, AnObserverDestroyedDuringARoundIsNotToldAnyMore)
{
    Destroyer destroyer;
    destroyer.victim = std::make_unique<Recorder>();
    m_model.AddObserver(&destroyer);
    m_model.AddObserver(destroyer.victim.get());
    Load();
    EXPECT_EQ(destroyer.victim, nullptr);
    EXPECT_EQ(m_recorder.events, (std::vector<std::string> { "replaced", "count 2" })) << "the others still told";
}

} // namespace
