// What the stand-in core keeps between runs: the account's changes to its world and the
// core's local configuration, read back by the next run; damaged files set aside.
#include "core/note_controls.h"
#include "core/state_file.h"
#include "core/tests/core_calls.h"
#include "os/text/encoding.h"
#include "protocol/friend_requests.h"
#include "protocol/login_requests.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "protocol/note_requests.h"
#include "protocol/status.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zqcoretest::Call;

// Demo world people and groups the changes name.
constexpr uint64_t kMinsu = 100003;
constexpr uint64_t kHaneul = 100002;
constexpr uint32_t kFriendsGroup = 1;
constexpr uint32_t kGameFriendsGroup = 2;
// Local-configuration keys as the client's options use them.
constexpr uint32_t kKeepChatHistory = 2;
constexpr uint32_t kHistoryFolder = 3;
constexpr uint32_t kAdToastDate = 7;
constexpr uint32_t kNewsPauseDate = 8;

class KeptStateTest : public zqcoretest::CoreCallTest {
protected:
    void SetUp() override
    {
        // A fresh home, kept on disk as the program keeps it (tests run in memory).
        m_home.emplace();
        m_storage.emplace(zqcore::kRZCoreStorageSetting, std::nullopt);
        m_worldFile.emplace("ZQ_CORE_WORLD", std::nullopt);
        zqcore::Restart();
        CoreCallTest::SetUp();
    }
    void TearDown() override
    {
        CoreCallTest::TearDown();
        // Back to the core the other tests know.
        m_worldFile.reset();
        m_storage.reset();
        zqcore::Reset();
        m_home.reset();
    }

    // Between two runs of the program (the core's thread ended with the first): what the
    // next one is told.
    void GiveWorldFile(std::optional<std::string> path)
    {
        zqcore::StopEventThread();
        m_worldFile.emplace("ZQ_CORE_WORLD", std::move(path));
    }
    void KeepInMemory()
    {
        zqcore::StopEventThread();
        m_storage.emplace(zqcore::kRZCoreStorageSetting, "memory");
    }
    // The program ends and starts again in the same home: the core as a new run finds it,
    // logged in again.
    void RestartAndLogIn()
    {
        zqcore::Restart();
        LogIn();
    }
    uint32_t Result(CRZFunc& request)
    {
        EXPECT_EQ(Call(request).answer, 1);
        return request.GetResult();
    }
    std::u16string LocalConfig(uint32_t key)
    {
        CRZGetLocalConfigFunc get(key);
        EXPECT_EQ(Result(get), 1u);
        return std::u16string(get.m_value, RZWideLength(get.m_value, std::size(get.m_value)));
    }
    fs::path CoreFolder() const { return m_home->Path() / "data" / "zelvoquil" / "core"; }
    std::vector<std::string> CoreFiles() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(zqcore::CoreStateFolder(), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The boxes the main window would show, among the events since the last pump.
    std::vector<std::u16string> Boxes()
    {
        m_recorder.Pump();
        std::vector<std::u16string> texts;
        for (const CRZServerMessageEvent* box : m_recorder.Of<CRZServerMessageEvent>())
            texts.push_back(box->m_record.m_messageText);
        m_recorder.events.clear();
        return texts;
    }
    void LogInKeepingEvents()
    {
        Register();
        const RZWorld world = zqcore::GetWorld();
        CRZLoginAuthFunc auth(world.m_loginId.c_str(), world.m_password.c_str(), 0);
        ASSERT_EQ(Call(auth).answer, 1);
        CRZLoginMessengerFunc login(0x7FFFFFFF);
        ASSERT_EQ(Call(login).answer, 1);
    }
    void LogOut()
    {
        CRZLogoutMessengerFunc logout;
        ASSERT_EQ(Call(logout).answer, 1);
        CRZLogoutAuthFunc auth(0, 0);
        ASSERT_EQ(Call(auth).answer, 1);
    }

    std::optional<zqtest::TempHome> m_home;
    std::optional<zqtest::ScopedEnv> m_storage;
    std::optional<zqtest::ScopedEnv> m_worldFile;
};

const RZWorldCategory* Category(const RZWorld& world, uint32_t id)
{
    for (const RZWorldCategory& c : world.m_categories)
        if (c.m_id == id)
            return &c;
    return nullptr;
}

const RZWorldFriend* Friend(const RZWorld& world, uint64_t serial)
{
    for (const RZWorldFriend& f : world.m_friends)
        if (f.m_serial == serial)
            return &f;
    return nullptr;
}

const RZWorld::Note* Note(const RZWorld& world, const std::u16string& text)
{
    for (const RZWorld::Note& n : world.m_notes)
        if (n.m_text == text)
            return &n;
    return nullptr;
}

uint32_t Flags(const RZWorld& world, uint64_t serial)
{
    const auto it = world.m_friendFlags.find(serial);
    return it == world.m_friendFlags.end() ? 0 : it->second;
}

TEST_F(KeptStateTest, WhatTheUserChangedIsThereAfterARestart)
{
    LogIn();
    const RZWorld demo = zqcore::GetWorld();
    ASSERT_TRUE(Note(demo, u"민수야, 빌려준 아이템 잘 쓰고 있어. 고마워!"));
    const uint32_t sentNote = Note(demo, u"민수야, 빌려준 아이템 잘 쓰고 있어. 고마워!")->m_serial;

    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<bool(const RZWorld&)> kept;
    };
    const std::u16string folder = u"/home/데모/채팅 기록";
    const Change changes[] = {
        { "the keep-chat-history switch and its folder",
            [&] {
                CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
                CRZChangeLocalConfigFunc where(kHistoryFolder, folder.c_str());
                EXPECT_EQ(Result(on), 1u);
                EXPECT_EQ(Result(where), 1u);
            },
            [&](const RZWorld&) {
                return LocalConfig(kKeepChatHistory) == u"1" && LocalConfig(kHistoryFolder) == folder;
            } },
        { "the dates of the news popup and the advertising toast",
            [&] {
                CRZChangeLocalConfigFunc news(kNewsPauseDate, u"2031-01-02 00:00:00");
                CRZChangeLocalConfigFunc toast(kAdToastDate, u"2031-01-03 00:00:00");
                EXPECT_EQ(Result(news), 1u);
                EXPECT_EQ(Result(toast), 1u);
            },
            [&](const RZWorld&) {
                return LocalConfig(kNewsPauseDate) == u"2031-01-02 00:00:00"
                    && LocalConfig(kAdToastDate) == u"2031-01-03 00:00:00";
            } },
        { "the privacy choices",
            [&] {
                CRZChangeMyInfoFunc privacy(0, nullptr, nullptr, 0x0A504000, 0);
                EXPECT_EQ(Result(privacy), 1u);
            },
            [](const RZWorld& w) { return w.m_disclosureFlags == 0x0A504000u; } },
        { "the reception settings",
            [&] {
                CRZChangeConfigFunc reception(0, 3, 3, 3, nullptr);
                EXPECT_EQ(Result(reception), 1u);
            },
            [](const RZWorld& w) { return w.m_config.at(1) == 3 && w.m_config.at(2) == 3 && w.m_config.at(3) == 3; } },
        { "a blocked friend",
            [&] {
                CRZBlockFriendFunc block(static_cast<uint32_t>(kMinsu), 0, 0, 0, 0, 0, 1);
                EXPECT_EQ(Result(block), 1u);
            },
            [](const RZWorld& w) { return (Flags(w, kMinsu) & 1) != 0; } },
        { "a renamed group",
            [&] {
                CRZChangeCategoryNameFunc rename(kFriendsGroup, u"오랜 친구들", 0);
                EXPECT_EQ(Result(rename), 1u);
            },
            [](const RZWorld& w) { return Category(w, kFriendsGroup)->m_name == u"오랜 친구들"; } },
        { "a friend moved to another group",
            [&] {
                CRZMoveFriendCategoryFunc move(
                    static_cast<uint32_t>(kHaneul), 0, 0, 0, 0, 0, kFriendsGroup, kGameFriendsGroup, 0);
                EXPECT_EQ(Result(move), 1u);
            },
            [](const RZWorld& w) { return Friend(w, kHaneul)->m_categoryId == kGameFriendsGroup; } },
        { "a friend asked and not yet confirmed",
            [&] {
                CRZNewFriendRequestRecord ask;
                RZCopyWide(ask.m_loginId, u"yuna");
                CRZRequestNewFriendFunc request(ask);
                EXPECT_EQ(Result(request), 1u);
            },
            [](const RZWorld& w) {
                // Still not connected as far as the account can tell.
                const RZWorldFriend* yuna = Friend(w, 100007);
                return yuna && yuna->m_nickname == u"유나" && (Flags(w, 100007) & 2) != 0
                    && yuna->m_status == StatusWord(RZStatus::NotConnected);
            } },
        { "a note received and read",
            [&] {
                ASSERT_TRUE(zqcore::SendNoteToAccount(u"jiwoo", u"내일 길드전 잊지 마!"));
                const RZWorld world = zqcore::GetWorld();
                const RZWorld::Note* note = Note(world, u"내일 길드전 잊지 마!");
                ASSERT_TRUE(note);
                CRZProcessNoteFunc read(CRZProcessNoteFunc::kMarkRead, note->m_serial);
                EXPECT_EQ(Result(read), 1u);
            },
            [](const RZWorld& w) {
                const RZWorld::Note* note = Note(w, u"내일 길드전 잊지 마!");
                return note && note->m_read && note->m_peers == std::vector<std::u16string> { u"jiwoo" };
            } },
        { "a note deleted",
            [&] {
                CRZProcessNoteFunc remove(CRZProcessNoteFunc::kDelete, sentNote);
                EXPECT_EQ(Result(remove), 1u);
            },
            [](const RZWorld& w) { return !Note(w, u"민수야, 빌려준 아이템 잘 쓰고 있어. 고마워!"); } },
        { "a refused sender",
            [&] {
                CRZAppendRejectedUserFunc refuse(
                    CRZRejectedUserRecord(CRZUserRefRecord(kRZHomePortalGameCode, u"소라", nullptr, 0), u"그만"));
                EXPECT_EQ(Result(refuse), 1u);
            },
            [](const RZWorld& w) {
                return std::any_of(w.m_rejectedUsers.begin(), w.m_rejectedUsers.end(),
                    [](const auto& r) { return r.m_nickname == u"소라" && r.m_memo == u"그만"; });
            } },
    };

    for (const Change& change : changes)
        EXPECT_FALSE(change.kept(demo)) << change.what << ": already so in the demo world";
    for (const Change& change : changes)
        change.make();

    RestartAndLogIn();
    const RZWorld after = zqcore::GetWorld();
    for (const Change& change : changes)
        EXPECT_TRUE(change.kept(after)) << change.what;
    // The friends' own states stay the world's.
    EXPECT_EQ(Friend(after, kHaneul)->m_status, Friend(demo, kHaneul)->m_status);
    EXPECT_EQ(Friend(after, 100004)->m_gameCode, Friend(demo, 100004)->m_gameCode);
    EXPECT_EQ(CoreFiles(), std::vector<std::string>({ "demo-world.state", "local-config.state" }));
    EXPECT_EQ(zqcore::CoreStateFolder(), CoreFolder());
    EXPECT_TRUE(Boxes().empty()) << "nothing to tell";
}

TEST_F(KeptStateTest, ADamagedFileIsSetAsideTheWorldStartsFromItselfAndTheUserIsToldOnce)
{
    const auto flip = [](std::vector<char>& bytes) { bytes.back() ^= 0x40; };
    const auto cut = [](std::vector<char>& bytes) { bytes.resize(bytes.size() - 9); };
    const auto foreign = [](std::vector<char>& bytes) {
        const std::string text = "group=오랜 친구들\n";
        bytes.assign(text.begin(), text.end());
    };
    const auto empty = [](std::vector<char>& bytes) { bytes.clear(); };
    const auto huge = [](std::vector<char>& bytes) { bytes.resize(zqcore::kMaxRZStateFileBytes + 64, '\0'); };
    const struct {
        const char* file;
        const char* damage;
        std::function<void(std::vector<char>&)> make;
    } cases[] = {
        { "demo-world.state", "a byte changed", flip },
        { "demo-world.state", "cut short", cut },
        { "demo-world.state", "another program's text", foreign },
        { "demo-world.state", "empty", empty },
        { "demo-world.state", "larger than the cap", huge },
        { "local-config.state", "a byte changed", flip },
        { "local-config.state", "cut short", cut },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.damage);
        fs::remove_all(CoreFolder());
        zqcore::Restart();
        LogIn();
        CRZChangeCategoryNameFunc rename(kFriendsGroup, u"오랜 친구들", 0);
        ASSERT_EQ(Result(rename), 1u);
        CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
        ASSERT_EQ(Result(on), 1u);

        const fs::path path = CoreFolder() / c.file;
        std::vector<char> bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_FALSE(bytes.empty());
        c.make(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

        zqcore::Restart();
        LogInKeepingEvents();
        const std::vector<std::u16string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << "told once, after the login";
        EXPECT_NE(boxes[0].find(u"손상"), std::u16string::npos);
        // Only the damaged file's part starts afresh.
        const bool worldDamaged = std::string(c.file) == "demo-world.state";
        EXPECT_EQ(Category(zqcore::GetWorld(), kFriendsGroup)->m_name == u"친구", worldDamaged);
        EXPECT_EQ(LocalConfig(kKeepChatHistory) == u"", !worldDamaged);

        // Kept aside under another name, its bytes untouched; the box names it.
        const std::vector<std::string> files = CoreFiles();
        const auto aside = std::find_if(files.begin(), files.end(),
            [&](const std::string& name) { return name.starts_with(std::string(c.file) + ".damaged-"); });
        ASSERT_NE(aside, files.end());
        EXPECT_EQ(fs::file_size(CoreFolder() / *aside), bytes.size());
        EXPECT_NE(boxes[0].find(os::Utf8ToUtf16(*aside)), std::u16string::npos);

        // Once: neither the next login nor the next run tells it again.
        LogOut();
        LogInKeepingEvents();
        EXPECT_TRUE(Boxes().empty());
        zqcore::Restart();
        LogInKeepingEvents();
        EXPECT_TRUE(Boxes().empty());
    }
}

// A run killed while it saved leaves the temporary file of that save; the next run
// removes those of its own files at its start, and nothing else: not the files it keeps,
// not a file of another name, nothing through a link.
TEST_F(KeptStateTest, TheNextStartRemovesTheTemporaryFilesOfAKilledSave)
{
    LogIn();
    CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
    ASSERT_EQ(Result(on), 1u);
    CRZChangeMyInfoFunc privacy(0, nullptr, nullptr, 0x0A504000, 0);
    ASSERT_EQ(Result(privacy), 1u);
    const std::vector<std::string> kept = CoreFiles();
    ASSERT_EQ(kept, (std::vector<std::string> { "demo-world.state", "local-config.state" }));
    // What kills in the middle of saves leave behind, beside what is not ours to remove.
    const fs::path elsewhere = m_home->Path() / "elsewhere.state.Ab12Cd";
    std::ofstream(elsewhere) << "not in our folder";
    for (const char* left : { "demo-world.state.Ab12Cd", "demo-world.state.x9Y8z7", "local-config.state.QQQQQQ" })
        std::ofstream(CoreFolder() / left) << std::string(4096, 'x');
    std::ofstream(CoreFolder() / "notes.txt.Ab12Cd") << "another file's";
    fs::create_symlink(elsewhere, CoreFolder() / "demo-world.state.L1nk00");
    LogOut();

    RestartAndLogIn();
    EXPECT_EQ(CoreFiles(),
        (std::vector<std::string> {
            "demo-world.state", "demo-world.state.L1nk00", "local-config.state", "notes.txt.Ab12Cd" }));
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_EQ(LocalConfig(kKeepChatHistory), u"1") << "the kept files were read";
    EXPECT_EQ(zqcore::GetWorld().m_disclosureFlags, 0x0A504000u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeptStateTest, TwoDamagedFilesAreToldInOneBox)
{
    LogIn();
    CRZChangeCategoryNameFunc rename(kFriendsGroup, u"오랜 친구들", 0);
    ASSERT_EQ(Result(rename), 1u);
    CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
    ASSERT_EQ(Result(on), 1u);
    for (const char* name : { "demo-world.state", "local-config.state" })
        std::ofstream(CoreFolder() / name, std::ios::binary | std::ios::trunc) << "damaged";

    zqcore::Restart();
    LogInKeepingEvents();
    const std::vector<std::u16string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    size_t named = 0;
    for (const std::string& name : CoreFiles())
        if (name.find(".damaged-") != std::string::npos) {
            EXPECT_NE(boxes[0].find(os::Utf8ToUtf16(name)), std::u16string::npos) << name;
            ++named;
        }
    EXPECT_EQ(named, 2u);
}

TEST_F(KeptStateTest, AStateThatCannotBeSavedIsToldOnceARun)
{
    // A file stands where the core's folder belongs: nothing can be kept.
    fs::create_directories(CoreFolder().parent_path());
    std::ofstream(CoreFolder()) << "not a folder";
    const std::u16string folder = os::Utf8ToUtf16(CoreFolder().string());

    LogIn();
    CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
    ASSERT_EQ(Result(on), 1u);
    std::vector<std::u16string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << "told while online, at once";
    EXPECT_NE(boxes[0].find(folder), std::u16string::npos) << "naming where it was to go";
    EXPECT_EQ(boxes[0].find(u"손상"), std::u16string::npos) << "not a damaged file";

    // Neither the other file's failure nor later ones, nor the next login, tell it again.
    CRZChangeCategoryNameFunc rename(kFriendsGroup, u"오랜 친구들", 0);
    ASSERT_EQ(Result(rename), 1u);
    CRZChangeLocalConfigFunc where(kHistoryFolder, u"/home/데모");
    ASSERT_EQ(Result(where), 1u);
    EXPECT_TRUE(Boxes().empty());
    LogOut();
    LogInKeepingEvents();
    EXPECT_TRUE(Boxes().empty());

    // The next run lost them, and tells its own failure, here made before the login, at
    // the login.
    zqcore::Restart();
    EXPECT_EQ(Category(zqcore::GetWorld(), kFriendsGroup)->m_name, u"친구");
    ASSERT_EQ(Result(on), 1u);
    LogInKeepingEvents();
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(folder), std::u16string::npos);
}

TEST_F(KeptStateTest, AWorldFileKeepsItsOwnStateAndAnEditedOneStartsFromItself)
{
    // The example the documentation ships, copied where the test may edit it.
    const fs::path worldPath = m_home->Path() / "example.world";
    fs::copy_file(zqtest::SourceDir() / "docs" / "example.world", worldPath);
    GiveWorldFile(worldPath.string());
    zqcore::Restart();
    ASSERT_EQ(zqcore::GetWorld().m_loginId, u"bora") << "the example world loads";
    LogIn();
    CRZChangeCategoryNameFunc rename(1, u"단짝", 0);
    ASSERT_EQ(Result(rename), 1u);

    RestartAndLogIn();
    EXPECT_EQ(Category(zqcore::GetWorld(), 1)->m_name, u"단짝");
    const std::vector<std::string> files = CoreFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("world-") && files[0].ends_with(".state")) << files[0];

    // The demo world keeps nothing of it.
    GiveWorldFile(std::nullopt);
    RestartAndLogIn();
    EXPECT_EQ(zqcore::GetWorld().m_loginId, u"demo");
    EXPECT_EQ(Category(zqcore::GetWorld(), kFriendsGroup)->m_name, u"친구");

    // The world file edited since: the world as the file now says.
    std::ofstream(worldPath, std::ios::app) << "category 9 새 그룹\n";
    GiveWorldFile(worldPath.string());
    RestartAndLogIn();
    EXPECT_EQ(Category(zqcore::GetWorld(), 1)->m_name, u"친구");
    EXPECT_TRUE(Category(zqcore::GetWorld(), 9));
}

TEST_F(KeptStateTest, InMemoryTheCoreReadsAndWritesNothing)
{
    LogIn();
    CRZChangeCategoryNameFunc rename(kFriendsGroup, u"오랜 친구들", 0);
    ASSERT_EQ(Result(rename), 1u);
    ASSERT_TRUE(fs::exists(CoreFolder() / "demo-world.state"));

    KeepInMemory();
    RestartAndLogIn();
    EXPECT_EQ(Category(zqcore::GetWorld(), kFriendsGroup)->m_name, u"친구") << "the file is not read";
    fs::remove_all(CoreFolder());
    CRZChangeLocalConfigFunc on(kKeepChatHistory, u"1");
    ASSERT_EQ(Result(on), 1u);
    ASSERT_EQ(Result(rename), 1u);
    EXPECT_FALSE(fs::exists(CoreFolder()));
}

} // namespace
