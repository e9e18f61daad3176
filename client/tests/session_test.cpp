#include "client/session.h"

#include "client/client.h"
#include "client/tests/fake_core.h"
#include "os/text/encoding.h"
#include "protocol/chat_session.h"
#include "protocol/game_launch_requests.h"
#include "protocol/game_session.h"
#include "protocol/login_requests.h"
#include "protocol/my_info_requests.h"
#include "protocol/utility_requests.h"

#include <gtest/gtest.h>
#include <string>

namespace {

CRZSessionMemberRecord Member(uint64_t serial, const char16_t* name)
{
    CRZSessionMemberRecord member;
    member.m_memberSerial = serial;
    RZCopyWide(member.m_displayName, name);
    return member;
}

class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_client.ResetCaches();
        // The user is serial 42 and named "me" in the own record.
        m_core.ReplyWith([](CRZFunc& reply) {
            reply.m_result = 1;
            if (auto* info = dynamic_cast<CRZGetMyInfoFunc*>(&reply)) {
                info->m_info.m_serial = CRZSerial64(0, 42);
                RZCopyWide(info->m_info.m_detailText1, u"me");
            }
        });
        CRZUserDetailRecord me;
        m_client.GetMyInfo(me);
        m_core.answer = nullptr;
    }
    void TearDown() override { m_client.ResetCaches(); }

    // The core answers member-list requests with `members`, session-info requests with
    // `info`, and fails everything else.
    void Answer(std::vector<CRZSessionMemberRecord> members, CRZSessionInfoRecord info = {})
    {
        m_core.ReplyWith([=](CRZFunc& reply) {
            if (auto* list = dynamic_cast<CRZGSGetMemberListFunc*>(&reply)) {
                list->m_list = members;
                reply.m_result = 1;
            } else if (auto* query = dynamic_cast<CRZGSGetSessionInfoFunc*>(&reply)) {
                query->m_info = info;
                reply.m_result = 1;
            }
        });
    }

    FakeCore m_core;
    CRZClient& m_client = CRZClient::GetInstance();
    CRZChatSession m_session;
};

TEST_F(Session, PartnerIsTheOtherOfTwoMembers)
{
    m_session.SetSerialKey(5);
    struct Case {
        const char* what;
        std::vector<CRZSessionMemberRecord> members;
        std::u16string partner;
    };
    const Case cases[] = {
        { "user first", { Member(42, u"me"), Member(7, u"you") }, u"you" },
        { "user second", { Member(7, u"you"), Member(42, u"me") }, u"you" },
        { "three members", { Member(42, u"me"), Member(7, u"you"), Member(8, u"they") }, u"없음" },
        { "alone", { Member(42, u"me") }, u"없음" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.members);
        EXPECT_EQ(std::u16string(m_session.GetPartnerName(false)), c.partner);
        CRZSessionMemberRecord partner = Member(99, u"stale");
        m_session.GetPartnerInfo(partner);
        EXPECT_EQ(std::u16string(partner.m_displayName), c.partner == u"없음" ? u"" : c.partner);
    }
    m_core.answer = nullptr;
    EXPECT_EQ(std::u16string(m_session.GetPartnerName(false)), u"없음") << "a failed list request";
}

TEST_F(Session, FailedShortNameKeepsThePreviousDisplayName)
{
    m_session.SetSerialKey(5);
    EXPECT_EQ(std::u16string(m_session.GetMyName(true)), u"") << "nothing to keep on the first call";
    EXPECT_EQ(std::u16string(m_session.GetMyName(false)), u"me");
    EXPECT_EQ(std::u16string(m_session.GetMyName(true)), u"me");
    Answer({ Member(42, u"me"), Member(7, u"you") });
    EXPECT_EQ(std::u16string(m_session.GetPartnerName(true)), u"me") << "the partner's name is not shown either";

    m_core.ReplyWith([](CRZFunc& reply) {
        if (auto* name = dynamic_cast<CRZGetGameShortNameFunc*>(&reply)) {
            RZCopyWide(name->m_name, u"SG");
            reply.m_result = 1;
        }
    });
    EXPECT_EQ(std::u16string(m_session.GetMyName(true)), u"me@SG");
}

TEST_F(Session, GameCharacterNameIsLookedUpUntilFound)
{
    CRZSessionInfoRecord info;
    info.m_sessionKind = RZSessionChat;
    info.m_gameCode = 300; // game code
    info.m_gameWord = 4;
    info.m_status = 3; // a session of a game character
    m_session.SetSerialKey(5);
    Answer({}, info);
    ASSERT_EQ(m_session.RefreshSessionInfo(), 1);
    const size_t before = m_core.RequestCount();

    std::vector<CRZVirtualUserRecord> characters(2);
    characters[0].m_gameCode = 300;
    characters[0].m_characterKey = 5; // another server
    RZCopyWide(characters[0].m_characterName, u"other");
    characters[1].m_gameCode = 300;
    characters[1].m_characterKey = 4;
    RZCopyWide(characters[1].m_characterName, u"hero");

    m_core.ReplyWith([&](CRZFunc& reply) {
        if (auto* list = dynamic_cast<CRZGetMyVirtualUserListFunc*>(&reply)) {
            list->m_virtualUsers.assign(characters.begin(), characters.begin() + 1);
            reply.m_result = 1;
        }
    });
    EXPECT_EQ(std::u16string(m_session.GetMyName(false)), u"me") << "no character of this game and server";
    EXPECT_EQ(std::u16string(m_session.GetMyName(false)), u"me");
    const size_t asked = m_core.RequestCount();
    EXPECT_EQ(asked, before + 2) << "the list is asked for on every call until a character matches";

    m_core.ReplyWith([&](CRZFunc& reply) {
        if (auto* list = dynamic_cast<CRZGetMyVirtualUserListFunc*>(&reply)) {
            list->m_virtualUsers = characters;
            reply.m_result = 1;
        }
    });
    EXPECT_EQ(std::u16string(m_session.GetMyName(false)), u"hero");
    EXPECT_EQ(std::u16string(m_session.GetMyName(false)), u"hero");
    EXPECT_EQ(m_core.RequestCount(), asked + 1) << "found once, never asked again";
}

TEST_F(Session, SessionInfoCache)
{
    CRZSession query(0);
    EXPECT_EQ(query.GetKind(), 0u);
    EXPECT_EQ(CRZFileDownloadSession().GetKind(), 3u);

    CRZSessionInfoRecord info;
    info.m_sessionKind = RZSessionChat;
    info.m_gameCode = 300;
    info.m_gameWord = 4;
    info.m_sessionByte = 9;
    info.m_sessionKey2 = 0x0000000B0000000Aull;
    info.m_partnerGameCode = 12;
    info.m_partnerCharacterKey = 13;
    info.m_sessionWord12 = 14;
    query.SetSerialKey(77);
    Answer({}, info);
    uint32_t low = 0, high = 0, word1 = 0, word2 = 0, game = 0, gameWord = 0;
    query.GetSessionInfoKey(low, high, word1, word2);
    EXPECT_EQ(std::vector<uint32_t>({ low, high, word1, word2 }), std::vector<uint32_t>({ 10, 11, 12, 13 }));

    m_core.answer = nullptr; // later calls fail and return the cached values
    query.GetSessionInfoGame(game, gameWord);
    EXPECT_EQ(game, 300u);
    EXPECT_EQ(gameWord, 4u);
    EXPECT_EQ(query.GetSessionInfoByte(), 9u);
    EXPECT_EQ(query.GetSessionInfoLast(), 14u);
    EXPECT_EQ(query.RefreshSessionInfo(), 0);
    EXPECT_EQ(query.GetKind(), 1u) << "a failed refresh keeps the cache";

    const size_t calls = m_core.RequestCount();
    query.SetSerialKey(0);
    EXPECT_EQ(query.RefreshSessionInfo(), 1);
    EXPECT_EQ(m_core.RequestCount(), calls) << "key 0 asks the core nothing";
    EXPECT_EQ(query.GetKind(), 0u) << "and empties the cache, kind included";
    EXPECT_EQ(query.GetSessionInfoLast(), 0u);
}

TEST_F(Session, RepliesAreCopiedOutOnlyAfterSuccess)
{
    CRZFileDownloadSession download;
    download.SetSerialKey(3);
    const std::u16string longFolder(300, u'f');
    m_core.ReplyWith([&](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* dir = dynamic_cast<CRZFDSGetDownloadDirFunc*>(&reply))
            RZCopyWide(dir->m_path, longFolder.c_str());
        if (auto* events = dynamic_cast<CRZFUDSGetFileEventFunc*>(&reply))
            events->m_files.resize(2);
    });
    char16_t folder[260];
    ASSERT_EQ(download.GetDownloadDir(folder), 1);
    EXPECT_EQ(std::u16string(folder), longFolder.substr(0, 259));
    std::vector<CRZFileEventRecord> events(5);
    ASSERT_EQ(download.GetFileEvents(events), 1);
    EXPECT_EQ(events.size(), 2u) << "the list is replaced, not appended to";

    CRZWhiteBoardSession board;
    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* key = dynamic_cast<CRZWSGetAssocSerialKeyFunc*>(&reply))
            key->m_assocSerialKey = 0x55;
    });
    EXPECT_EQ(board.GetAssocSerialKey(), 0x55u);
}

TEST_F(Session, FolderPathsNeverFallBackToTheRoot)
{
    char16_t path[260] = u"old";
    EXPECT_EQ(std::u16string(m_client.GetBannerFilePath(u"http://127.0.0.1/img/b.png", path)), u"")
        << "without the base folder nothing is built";
    EXPECT_EQ(std::u16string(m_client.GetGameButtonFolder(path)), u"");

    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* query = dynamic_cast<CRZGetPathFunc*>(&reply))
            RZCopyWide(query->m_path, u"/data");
    });
    EXPECT_EQ(std::u16string(m_client.GetBannerFilePath(u"http://127.0.0.1/img/b.png", path)), u"/data/Banner/b.png");
    EXPECT_EQ(std::u16string(m_client.GetGameButtonFilePath(u"plain.png", path)), u"/data/GameButton/plain.png");
    EXPECT_EQ(std::u16string(m_client.GetBannerFolder(path)), u"/data/Banner");

    // The file part comes from outside: only a plain name may join the folder.
    const char16_t* notPlain[] = { u"", u".", u"..", u"http://127.0.0.1/img/", u"http://127.0.0.1/img/..",
        u"http://127.0.0.1/img/.", u"..\\..\\b.png", u"http://127.0.0.1/a\\b.png" };
    for (const char16_t* url : notPlain) {
        SCOPED_TRACE(os::Utf16ToUtf8(url));
        RZCopyWide(path, u"old");
        EXPECT_EQ(std::u16string(m_client.GetBannerFilePath(url, path)), u"");
        EXPECT_EQ(std::u16string(m_client.GetGameButtonFilePath(url, path)), u"");
    }
    EXPECT_EQ(std::u16string(m_client.GetGameButtonFilePath(nullptr, path)), u"");
    EXPECT_EQ(std::u16string(m_client.GetBannerFilePath(u"http://127.0.0.1/..b.png", path)), u"/data/Banner/..b.png");
}

TEST_F(Session, FilteredTextRespectsTheCallersCapacity)
{
    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* words = dynamic_cast<CRZRestrictedWordsFunc*>(&reply)) {
            words->m_answer = words->m_mode == CRZRestrictedWordsFunc::kReplace ? 1 : 0;
            words->m_text = u"***** text";
        }
    });
    char16_t text[16] = u"bad text";
    EXPECT_EQ(m_client.FilterRestrictedWords(text, 0), 1);
    EXPECT_EQ(std::u16string(text), u"bad text") << "capacity 0 copies nothing";
    EXPECT_EQ(m_client.FilterRestrictedWords(text, -1), 1);
    EXPECT_EQ(std::u16string(text), u"bad text");
    EXPECT_EQ(m_client.FilterRestrictedWords(text, 6), 1);
    EXPECT_EQ(std::u16string(text), u"*****");
    EXPECT_EQ(m_client.CheckRestrictedWords(u"fine"), 0u);
}

} // namespace
