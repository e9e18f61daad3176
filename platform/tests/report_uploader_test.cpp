#include "platform/report_uploader.h"

#include "os/http/http_client.h"
#include "os/text/encoding.h"
#include "platform/system_info.h"
#include "testing/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr char kConfigOn[] = R"(<?xml version="1.0" encoding="utf-8"?>
<pfrpt><config><msg enable="true"/></config></pfrpt>)";

// An uploader that reads its configuration from, and reports to, the loopback server.
class LoopbackUploader final : public CRZReportUploader {
public:
    LoopbackUploader(std::string configUrl, std::string postUrl)
        : m_configUrl(os::Utf8ToUtf16(configUrl))
        , m_postUrl(os::Utf8ToUtf16(postUrl))
    {
    }

protected:
    std::u16string GetReportConfigUrl() const override { return m_configUrl; }
    std::u16string GetReportPostUrl() const override { return m_postUrl; }

private:
    std::u16string m_configUrl;
    std::u16string m_postUrl;
};

// The machine id comes from the loopback adapter, whose address is all zeros.
class ReportUploader : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousProbe = GetAdapterProbeAddress();
        SetAdapterProbeAddress("127.0.0.1");
        m_server.Route("/common/pfrpt_config.xml", zqtest::HttpReply { .body = kConfigOn });
    }
    void TearDown() override { SetAdapterProbeAddress(m_previousProbe); }

    LoopbackUploader MakeUploader(const std::string& postPath = "/ifc/msg.aspx")
    {
        return LoopbackUploader(
            m_server.Url("/common/pfrpt_config.xml"), postPath.empty() ? "" : m_server.Url(postPath));
    }

    zqtest::HttpServer m_server;
    std::string m_previousProbe;
};

std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

TEST(ReportConfig, DecidesWhetherReportingIsOn)
{
    const struct {
        const char* xml;
        bool on;
    } cases[] = {
        { R"(<r><config><msg enable="true"/></config></r>)", true },
        { R"(<r><config version="1"><msg enable="true"/></config></r>)", false },
        { R"(<r><config version="0x0"><msg enable="1"/></config></r>)", true },
        { R"(<r><config version="-1"><msg enable="1"/></config></r>)", true },
        { R"(<r><config><msg enable="FALSE "/></config></r>)", false },
        { R"(<r><config><msg enable="0"/></config></r>)", false },
        { R"(<r><config><msg enable="no"/></config></r>)", true },
        { R"(<r><config><msg enable=""/></config></r>)", true },
        { R"(<r><config><msg/></config></r>)", true },
        // Without "msg" the next "config" decides; without any, reporting is off.
        { R"(<r><config/><config><msg enable="false"/></config></r>)", false },
        { R"(<r><config/><config><msg enable="true"/></config></r>)", true },
        { R"(<r><config/><other><msg enable="true"/></other></r>)", false },
        { R"(<config><msg enable="true"/></config>)", false },
        { "not xml", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRZReportUploader::ParseReportConfig(Bytes(c.xml)), c.on) << c.xml;
}

TEST_F(ReportUploader, ReportCarriesQueryCookiesAndAgent)
{
    m_server.Route("/ifc/msg.aspx", zqtest::HttpReply { .body = "ok" });
    LoopbackUploader uploader = MakeUploader();
    EXPECT_EQ(uploader.GetMachineId(), u"AAAAAAAA");
    ASSERT_EQ(uploader.Start(3, nullptr), 1);
    EXPECT_EQ(uploader.Start(1, nullptr), 0); // a second start changes nothing

    EXPECT_EQ(uploader.Enqueue(3, 65538, 7, 5001, 12, nullptr), 1);
    EXPECT_EQ(uploader.Enqueue(1, 0, 8, -1, 0, u"a b&ec1=9/가"), 1);
    ASSERT_TRUE(m_server.WaitForRequests(3)); // the configuration, then both reports
    uploader.Stop();

    const auto requests = m_server.Requests();
    const zqtest::HttpRecord& first = requests[1];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, "/ifc/msg.aspx");
    // Program 1.0.0.5, as the test program declares.
    EXPECT_EQ(first.query, "ct=3&&ver=0001000000000005&&et=3&&gc=65538&&sn=7&&ec1=5001&&ec2=12");
    EXPECT_EQ(first.Header("User-Agent"), "Quil");
    EXPECT_EQ(first.cookies,
        (std::map<std::string, std::string> {
            { "md", "AAAAAAAA" }, { "sn", "7" }, { "cType", "3" }, { "eType", "3" } }));

    const zqtest::HttpRecord& second = requests[2];
    EXPECT_EQ(second.query,
        "ct=3&&ver=0001000000000005&&et=1&&gc=0&&sn=8&&ec1=-1&&ec2=0&&comment=a%20b%26ec1%3D9%2F%EA%B0%80");
    EXPECT_EQ(second.cookies.at("sn"), "8");
    EXPECT_EQ(second.cookies.at("eType"), "1");
}

TEST_F(ReportUploader, ReportingStaysOffWithoutAUsableConfiguration)
{
    m_server.Route("/off.xml", zqtest::HttpReply { .body = R"(<r><config version="1"><msg/></config></r>)" });
    m_server.Route("/missing.xml", zqtest::HttpReply { .status = 404, .body = kConfigOn });
    const struct {
        std::string configPath;
        std::string postPath;
    } cases[] = {
        { "/off.xml", "/ifc/msg.aspx" }, { "/missing.xml", "/ifc/msg.aspx" },
        { "/common/pfrpt_config.xml", "" }, // no report URL
    };
    for (const auto& c : cases) {
        LoopbackUploader uploader(m_server.Url(c.configPath), c.postPath.empty() ? "" : m_server.Url(c.postPath));
        EXPECT_EQ(uploader.Enqueue(1, 0, 0, 0, 0, nullptr), 1); // enabled until the start decides
        EXPECT_EQ(uploader.Start(3, nullptr), 0) << c.configPath;
        EXPECT_FALSE(uploader.IsEnabled());
        EXPECT_EQ(uploader.Enqueue(1, 0, 0, 0, 0, nullptr), 0);
    }
}

TEST_F(ReportUploader, FullQueueRefusesAndStopAbortsAHangingRequest)
{
    m_server.Route("/ifc/msg.aspx", zqtest::HttpReply { .neverAnswer = true });
    LoopbackUploader uploader = MakeUploader();
    ASSERT_EQ(uploader.Start(3, nullptr), 1);
    ASSERT_EQ(uploader.Enqueue(3, 0, 1, 0, 0, nullptr), 1);
    ASSERT_TRUE(m_server.WaitForRequests(2)); // the worker now waits for an answer that never comes

    for (uint32_t serial = 2; serial < 2 + CRZReportUploader::kMaxQueued; ++serial)
        EXPECT_EQ(uploader.Enqueue(3, 0, serial, 0, 0, nullptr), 1);
    EXPECT_EQ(uploader.Enqueue(3, 0, 99, 0, 0, nullptr), 0);

    const auto before = std::chrono::steady_clock::now();
    uploader.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(os::HttpRequest {}.totalTimeoutMs))
        << "not after the hanging request's own time-out";
    EXPECT_FALSE(uploader.IsStarted());
    EXPECT_EQ(m_server.Requests().size(), 2u); // the queued reports were dropped, not sent
}

TEST_F(ReportUploader, StartsAgainAfterStop)
{
    m_server.Route("/ifc/msg.aspx", zqtest::HttpReply { .body = "ok" });
    LoopbackUploader uploader = MakeUploader();
    ASSERT_EQ(uploader.Start(2, nullptr), 1);
    uploader.Stop();
    uploader.Stop(); // a second stop does nothing
    ASSERT_EQ(uploader.Start(1, nullptr), 1);
    EXPECT_EQ(uploader.Enqueue(5, 0, 0, 0, 0, nullptr), 1);
    ASSERT_TRUE(m_server.WaitForRequests(3));
    EXPECT_EQ(m_server.Requests()[2].Header("User-Agent"), "Dll");
} // the destructor stops the worker

} // namespace
