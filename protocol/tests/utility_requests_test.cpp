#include "protocol/tests/protocol_helpers.h"
#include "protocol/tests/round_trip.h"
#include "protocol/utility_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace prototest;

namespace {

// The fields behind the kind-specific one: word 5, text "t", flags 1 0 0 (and the portal code).
constexpr const char* kUrlTail = " | 05 00 00 00 | 04 74 00 | 01 00 00";

TEST(UtilityRequests, UrlRequestsCarryOnlyTheKeyFieldOfTheirKind)
{
    CRZGetUrlExFunc url;
    url.m_id = 0x11;
    url.m_gameCode = 0x22;
    url.m_guildSerial = 0x0000000200000001ull;
    RZCopyWide(url.m_pageUrl, u"a/b");
    url.m_word = 5;
    RZCopyWide(url.m_text, u"t");
    url.m_flag1 = 1;
    url.SetRequest();
    struct Case {
        uint32_t kind;
        const char* header;
        const char* key;
    };
    const Case cases[] = {
        { 1, "01 01 6F 66  1A 00 00 00", "01 00 00 00 | 11 00 00 00" },
        { 2, "01 01 6F 66  1A 00 00 00", "02 00 00 00 | 22 00 00 00" },
        { 3, "01 01 6F 66  1E 00 00 00", "03 00 00 00 | 01 00 00 00  02 00 00 00" },
        { 4, "01 01 6F 66  1D 00 00 00", "04 00 00 00 | 0C 61 00 2F 00 62 00" },
        { 7, "01 01 6F 66  16 00 00 00", "07 00 00 00" },
    };
    for (const Case& c : cases) {
        url.m_kind = c.kind;
        EXPECT_EQ(Written(url), Hex(std::string(c.header) + " | 00 00 00 00 | " + c.key + kUrlTail + " | 00 00 01 00"))
            << "kind " << c.kind;
    }

    // The narrower form: a u32 third key, no portal code.
    CRZGetUrlFunc narrow;
    narrow.m_kind = 3;
    narrow.m_thirdKey = 0x33;
    narrow.m_word = 5;
    RZCopyWide(narrow.m_text, u"t");
    narrow.m_flag1 = 1;
    narrow.SetRequest();
    EXPECT_EQ(Written(narrow),
        Hex(std::string("01 01 6F 66  16 00 00 00 | 00 00 00 00 | 03 00 00 00 | 33 00 00 00") + kUrlTail));

    // The reply is the address alone.
    EXPECT_EQ(ReadReply(url, "01 01 6F 66  0B 00 00 00 | 01 00 00 00 | 08 68 00 74 00 | 00 00"), 1);
    EXPECT_EQ(std::u16string(url.m_url), u"ht");
    EXPECT_EQ(url.m_kind, 7u);
}

TEST(UtilityRequests, RestrictedWordsReplyCarriesTheTextOnlyInReplaceMode)
{
    CRZRestrictedWordsFunc check(CRZRestrictedWordsFunc::kCheck, 0, u"bad");
    check.SetRequest();
    EXPECT_EQ(Written(check),
        Hex("01 01 6F 66  13 00 00 00 | 00 00 00 00 | 01 00 00 00 | 00 00 00 00 | 0C 62 00 61 00 64 00"));
    check.m_result = 1;
    check.m_answer = 1;
    check.SetReply();
    EXPECT_EQ(Written(check), Hex("01 01 6F 66  08 00 00 00 | 01 00 00 00 | 01 00 00 00"));
    // In check mode a text behind the answer is not the caller's: it stays "bad".
    EXPECT_EQ(ReadReply(check, "01 01 6F 66  0F 00 00 00 | 01 00 00 00 | 02 00 00 00 | 0C 2A 00 2A 00 2A 00"), 1);
    EXPECT_EQ(check.m_answer, 2u);
    EXPECT_EQ(std::u16string(check.m_text.Get()), u"bad");

    CRZRestrictedWordsFunc replace(CRZRestrictedWordsFunc::kReplace, 0, u"bad");
    EXPECT_EQ(ReadReply(replace, "01 01 6F 66  0F 00 00 00 | 01 00 00 00 | 01 00 00 00 | 0C 2A 00 2A 00 2A 00"), 1);
    EXPECT_EQ(replace.m_answer, 1u);
    EXPECT_EQ(std::u16string(replace.m_text.Get()), u"***");
    replace.m_text = u"";
    EXPECT_EQ(Written(replace), Hex("01 01 6F 66  09 00 00 00 | 01 00 00 00 | 01 00 00 00 | 00"));

    // A text never assigned travels empty.
    CRZRestrictedWordsFunc unassigned;
    unassigned.SetRequest();
    EXPECT_EQ(Written(unassigned), Hex("01 01 6F 66  0D 00 00 00 | 00 00 00 00 | 01 00 00 00 | 00 00 00 00 | 00"));
}

TEST(UtilityRequests, SmallRequestsWriteTheirExactWidths)
{
    CRZLogReportSyncFunc log(0x1234);
    log.SetRequest();
    EXPECT_EQ(Written(log), Hex("01 01 6F 66  06 00 00 00 | 00 00 00 00 | 34 12"));

    CRZMinimizeAllFunc minimize(0x101);
    minimize.SetRequest();
    EXPECT_EQ(Written(minimize), Hex("01 01 6F 66  05 00 00 00 | 00 00 00 00 | 01"));

    CRZGetPathFunc path(CRZGetPathFunc::kBannerFolder);
    path.SetRequest();
    EXPECT_EQ(Written(path), Hex("01 01 6F 66  08 00 00 00 | 00 00 00 00 | 02 00 00 00"));
    EXPECT_EQ(ReadReply(path, "01 01 6F 66  07 00 00 00 | 01 00 00 00 | 04 43 00"), 1);
    EXPECT_EQ(std::u16string(path.m_path), u"C");
    EXPECT_EQ(path.m_kind, 2u);

    CRZDownloadGuildMarkFileFunc mark(1, 0x22, 0x33, u"m");
    mark.SetRequest();
    EXPECT_EQ(Written(mark),
        Hex("01 01 6F 66  13 00 00 00 | 00 00 00 00 | 01 00 00 00 | 22 00 00 00  33 00 00 00 | 04 6D 00"));
}

TEST(UtilityRequests, ServerListsAppendButNeverMoreThanTheBodyHolds)
{
    CRZSetServerInfoFunc none;
    none.SetRequest();
    EXPECT_EQ(Written(none), Hex("01 01 6F 66  08 00 00 00 | 00 00 00 00 | 00 00 00 00"));
    CRZSetServerInfoFunc one({ CRZServerAddress(1, 2, u"h", 80) });
    one.SetRequest();
    EXPECT_EQ(Written(one),
        Hex("01 01 6F 66  15 00 00 00 | 00 00 00 00 | 01 00 00 00 | 01 00 00 00  02 00 00 00  04 68 00  50 00"));

    const std::string entryA = " | 01 00 00 00  02 00 00 00  04 61 00  50 00";
    const std::string entryB = " | 03 00 00 00  04 00 00 00  04 62 00  51 00";
    CRZGetServerInfoFunc servers(1, 2);
    for (int reply = 0; reply < 2; ++reply)
        ASSERT_EQ(ReadReply(servers, "01 01 6F 66  22 00 00 00 | 01 00 00 00 | 02 00 00 00" + entryA + entryB), 1);
    ASSERT_EQ(servers.m_servers.size(), 4u);
    EXPECT_EQ(servers.m_servers[1].GetKind(), 4u);
    EXPECT_EQ(servers.m_servers[2].GetFirst(), 1u);
    EXPECT_EQ(std::u16string(servers.m_servers[3].GetHost()), u"b");

    // A count of a billion with one entry present adds one entry.
    ASSERT_EQ(ReadReply(servers, "01 01 6F 66  15 00 00 00 | 01 00 00 00 | 00 CA 9A 3B" + entryA), 1);
    EXPECT_EQ(servers.m_servers.size(), 5u);

    // A long host keeps its first 31 characters; the port behind it still reads.
    std::string host = "A0";
    for (int i = 0; i < 40; ++i)
        host += " 68 00";
    CRZGetServerInfoFunc longHost;
    ASSERT_EQ(
        ReadReply(longHost,
            "01 01 6F 66  63 00 00 00 | 01 00 00 00 | 01 00 00 00 | 01 00 00 00 02 00 00 00 | " + host + " | 50 00"),
        1);
    ASSERT_EQ(longHost.m_servers.size(), 1u);
    EXPECT_EQ(std::u16string(longHost.m_servers[0].GetHost()), std::u16string(31, u'h'));
    EXPECT_EQ(longHost.m_servers[0].GetPort(), 80);
}

TEST(UtilityFamily, EveryClassRoundTripsPopulated)
{
    auto url = std::make_unique<CRZGetUrlFunc>();
    url->m_kind = 4;
    RZCopyWide(url->m_pageText, u"page");
    url->m_word = 1;
    RZCopyWide(url->m_text, u"text");
    url->m_flag1 = url->m_flag2 = url->m_flag3 = 1;
    RZCopyWide(url->m_url, u"https://example.invalid/");
    auto urlEx = std::make_unique<CRZGetUrlExFunc>();
    urlEx->m_kind = 3;
    urlEx->m_guildSerial = 0x0102030405060708ull;
    urlEx->m_flag2 = 1;
    urlEx->m_portalCode = 0x10002;
    RZCopyWide(urlEx->m_url, u"u");
    CRZGetPathFunc path(2);
    RZCopyWide(path.m_path, u"/tmp/x");
    auto download = std::make_unique<CRZDownloadFileFunc>(u"http://a/b.png", u"/tmp/b.png");
    auto upload = std::make_unique<CRZUploadFileFunc>(u"1", u"2", u"3", 1);
    RZCopyWide(upload->m_replyText, u"done");
    CRZDownloadGuildMarkFileFunc mark(1, 2, 3, u"mark");
    CRZConnConfigRecord config;
    RZCopyWide(config.m_host1, u"h1");
    config.m_port1 = 1;
    config.m_host3 = u"h3";
    config.m_port3 = 3;
    CRZGetConnConfigFunc getConfig;
    getConfig.m_config = config;
    CRZSetConnConfigFunc setConfig(config);
    CRZGetServerInfoFunc getServers(1, 2);
    getServers.m_servers = { CRZServerAddress(1, 2, u"a", 3), CRZServerAddress(4, 5, u"b", 6) };
    CRZSetServerInfoFunc setServers(getServers.m_servers);
    CRZRestrictedWordsFunc words(2, 3, u"text");
    words.m_answer = 1;
    CRZMinimizeAllFunc minimize(1);
    CRZLogReportSyncFunc log(7);
    auto guest = std::make_unique<CRZIsGuestIDPassportFunc>(u"passport");
    CRZWriteToVivirozFunc viviroz(u"line");
    for (CRZFunc* func : std::initializer_list<CRZFunc*> { url.get(), urlEx.get(), &path, download.get(), upload.get(),
             &mark, &getConfig, &setConfig, &getServers, &setServers, &words, &minimize, &log, guest.get(), &viviroz })
        func->m_result = 1;
    ExpectRoundTrip(*url);
    ExpectRoundTrip(*urlEx);
    ExpectRoundTrip(path);
    ExpectRoundTrip(*download);
    ExpectRoundTrip(*upload);
    ExpectRoundTrip(mark);
    ExpectRoundTrip(getConfig);
    ExpectRoundTrip(setConfig);
    ExpectRoundTrip(getServers);
    ExpectRoundTrip(setServers);
    ExpectRoundTrip(*guest);
    // The reply of the replace mode carries the text only into an object asking in that mode.
    CRZRestrictedWordsFunc wordsRequest;
    ExpectSameAfterReading(words, wordsRequest, 1);
    CRZRestrictedWordsFunc wordsReply(CRZRestrictedWordsFunc::kReplace, 0, nullptr);
    ExpectSameAfterReading(words, wordsReply, 0);
    ExpectRoundTrip(minimize);
    ExpectRoundTrip(log);
    ExpectRoundTrip(viviroz);
}

} // namespace
